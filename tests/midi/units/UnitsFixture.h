#pragma once
// Helpers for the player and recorder tests: file events, reading a returned
// render-event list, and the log lines an operation prints.

#include "midi/events/AUMIDIEventEx.h"
#include "tests/common/TestSupport.h"
#include "platform/dispatch/RunLoop.h"

#include <memory>
#include <string>
#include <vector>

namespace moqtest {

using Bytes = std::vector<std::uint8_t>;

// One node of a returned list: stamp, the bytes its length names, cable.
struct Sent {
    std::int64_t time;
    Bytes bytes;
    std::uint8_t cable;
    bool operator==(const Sent&) const = default;
};

inline std::vector<Sent> sentOf(const AURenderEvent* head) {
    std::vector<Sent> sent;
    for (const AURenderEvent* e = head; e; e = e->head.next) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&e->MIDI) + offsetof(AUMIDIEvent, data);
        sent.push_back({e->MIDI.eventSampleTime, Bytes(bytes, bytes + e->MIDI.length), e->MIDI.cable});
    }
    return sent;
}

// A file event as the loader makes it: cable 1, its position in beats.
inline AUMIDIEventExRef fileEvent(std::int64_t time, Bytes bytes, double beats = 0.0) {
    const auto n = static_cast<std::uint32_t>(bytes.size());
    auto e = std::make_shared<AUMIDIEventEx>(AURenderEventType::MIDI, bytes, n, time);
    e->pEvent()->cable = 1;
    e->beats = beats;
    return e;
}

// What `body` prints through the logging functions, once the main loop ran.
template <typename Body>
std::string logOf(Body&& body) {
    dispatch::RunLoop::main().drain();
    CaptureStdout out;
    body();
    dispatch::RunLoop::main().drain();
    return out.finish();
}

} // namespace moqtest
