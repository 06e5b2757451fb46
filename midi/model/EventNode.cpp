/*
 * Formats an event's fields for display and combines its status mask and channel into one status
 * byte.
 */
#include "midi/model/EventNode.h"

#include "support/Extensions.h"
#include "midi/model/NodeText.h"
#include "midi/model/PatternNode.h"
#include "midi/model/TrackNode.h"
#include "platform/foundation/CLocale.h"

std::string EventNode::toHex(std::uint8_t value) const { return foundation::formatC("0x%2X", value); }

std::uint8_t EventNode::getStausByte() const {
    // The sum is taken as unsigned so it cannot wrap. Mask 0x90 with channel 3 gives 0x93; mask
    // 0xF0 with channel 0x10 gives 0x100, so 0xF0 is returned.
    unsigned sum = unsigned{statusMask} + unsigned{channel};
    return sum > 0xFF ? statusMask : static_cast<std::uint8_t>(sum);
}

void EventNode::dumpout() const {
    // The weak back references are printed through nodetext rather than locked here.
    safeprint("\t\tpattern: " + nodetext::reference(pattern) + ".");
    safeprint("\t\ttrack: " + nodetext::reference(track) + ".");
    safeprint("\t\tuid: " + std::to_string(uid) + ".");
    safeprint("\t\tstatus mask: " + std::to_string(statusMask) + ".");
    safeprint("\t\tstatus byte: " + std::to_string(getStausByte()) + ".");
    safeprint("\t\tposition: " + nodetext::decimal(position) + ".");
    safeprint("\t\tchannel: " + std::to_string(channel) + ".");
}
