#pragma once
// Helpers for the player and recorder tests: file events, reading a returned
// render-event list, and the log lines an operation prints.

#include "midi/events/AUMIDIEventEx.h"
#include "tests/common/TestSupport.h"
#include "platform/dispatch/RunLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

// A Standard MIDI File of sixteen channels of sixteenth notes with controller
// sweeps, `seconds` long at 120 bpm; written by csvmidi.
inline std::string denseFile(const TempDir& dir, int seconds) {
    std::string csv = "0, 0, Header, 1, 17, 480\n1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, End_track\n";
    const int steps = seconds * 8;
    for (int c = 0; c < 16; ++c) {
        const std::string track = std::to_string(c + 2);
        csv += track + ", 0, Start_track\n";
        for (int i = 0; i < steps; ++i) {
            const std::string at = std::to_string(i * 120), off = std::to_string(i * 120 + 60);
            const std::string ch = std::to_string(c), key = std::to_string(36 + (i + c) % 48);
            csv += track + ", " + at + ", Note_on_c, " + ch + ", " + key + ", 100\n";
            csv += track + ", " + at + ", Control_c, " + ch + ", 1, " + std::to_string(i % 128) + "\n";
            csv += track + ", " + off + ", Note_off_c, " + ch + ", " + key + ", 0\n";
        }
        csv += track + ", " + std::to_string(steps * 120) + ", End_track\n";
    }
    csv += "0, 0, End_of_file\n";
    const auto csvPath = dir.write("dense.csv", csv);
    const std::string mid = dir.str() + "/dense.mid";
    EXPECT_EQ(std::system(("csvmidi '" + csvPath.string() + "' '" + mid + "'").c_str()), 0);
    return mid;
}

} // namespace moqtest
