/*
 * Formats and prints the byte payloads of user and system-exclusive event nodes. toHex and toText
 * render data for the dumps, and setData grows data and brings length back in line with it. A
 * UserEvent dump prints the event-node lines and then the four payload lines, while a
 * system-exclusive dump prints its type and three payload lines.
 */
#include "midi/model/UserEvents.h"

#include "support/Extensions.h"
#include "support/MacRoman.h"
#include "midi/model/NodeText.h"
#include "platform/foundation/CLocale.h"

std::string UserEvent::toHex() const {
    std::string text;
    for (std::uint8_t byte : data) text += foundation::formatC("%2X ", byte);
    return text;
}

std::string UserEvent::toText() const {
    std::string text;
    for (std::uint8_t byte : data) macroman::appendUTF8(text, byte);
    return text;
}

void UserEvent::setData(std::uint32_t /*len*/, const std::vector<std::uint8_t>& bytes) {
    data.insert(data.end(), bytes.begin(), bytes.end());
    // Length counts every byte held, not only the appended ones: a node with 3 bytes that is given
    // 2 more reports 5.
    length = static_cast<std::uint32_t>(data.size());
}

void UserEvent::dumpPayload() const {
    safeprint("\t\tlength: " + std::to_string(length) + ".");
    safeprint("\t\tdata: " + nodetext::byteList(data) + ".");
    safeprint("\t\thexadecimal: " + toHex() + ".");
    safeprint("\t\tverbose: " + toText() + ".");
}

void UserEvent::dumpout() const {
    EventNode::dumpout();
    dumpPayload();
}

void SystemExclusiveEvent::dumpout() const {
    safeprint("\t\ttype: " + std::to_string(type) + ".");
    safeprint("\t\tlength: " + std::to_string(length) + ".");
    safeprint("\t\tdata: " + nodetext::byteList(data) + ".");
    safeprint("\t\thexadecimal: " + toHex() + ".");
}
