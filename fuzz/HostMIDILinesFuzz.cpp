// Feeds arbitrary text to the headless host's MIDI input parser: every line is
// either refused with a usage error or becomes a well-formed message.

#include "tools/HostMIDIEvents.h"
#include "tools/HostOptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const auto events = parseHostMIDIEvents(text, "fuzz");
        AUEventSampleTime previous = 0;
        for (const HostMIDIEvent& e : events) {
            // Accepted messages start with a status byte and come in time order.
            if (e.bytes.empty() || e.bytes[0] < 0x80 || e.sampleOffset < previous) std::abort();
            previous = e.sampleOffset;
            hexBytes(e.bytes.data(), e.bytes.size());
        }
    } catch (const HostUsageError&) {
        // refused input is fine
    }
    return 0;
}
