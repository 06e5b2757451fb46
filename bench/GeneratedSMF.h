#pragma once
// A generated 100,000-event format-1 Standard MIDI File: a tempo chunk, then two
// chunks per MIDI channel whose events interleave in time (loading by channel
// merges them). Note on, note off and a controller in turn.

#include <cstdint>
#include <vector>

namespace benchsmf {

constexpr int CHUNKS = 32;            // two per channel
constexpr int EVENTS_PER_CHUNK = 3125; // 100,000 in all

inline void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

inline const std::vector<std::uint8_t>& generatedFile() {
    static const std::vector<std::uint8_t> file = [] {
        std::vector<std::uint8_t> f{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
        f.push_back(0);
        f.push_back(CHUNKS + 1);
        f.push_back(0x01);
        f.push_back(0xE0);
        const std::vector<std::uint8_t> conductor{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00};
        f.insert(f.end(), {'M', 'T', 'r', 'k'});
        put32(f, static_cast<std::uint32_t>(conductor.size()));
        f.insert(f.end(), conductor.begin(), conductor.end());
        for (int c = 0; c < CHUNKS; ++c) {
            const std::uint8_t channel = static_cast<std::uint8_t>(c / 2);
            std::vector<std::uint8_t> body;
            // Note on, note off and a controller in turn; the second chunk of a
            // channel is offset so that the two interleave in time.
            for (int i = 0; i < EVENTS_PER_CHUNK; ++i) {
                const std::uint8_t key = static_cast<std::uint8_t>(36 + (i / 3) % 48);
                body.push_back(i == 0 && (c % 2) ? 60 : 120);
                switch (i % 3) {
                case 0: body.insert(body.end(), {std::uint8_t(0x90 | channel), key, 100}); break;
                case 1: body.insert(body.end(), {std::uint8_t(0x80 | channel), key, 64}); break;
                default: body.insert(body.end(), {std::uint8_t(0xB0 | channel), 7, std::uint8_t(i % 128)}); break;
                }
            }
            body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
            f.insert(f.end(), {'M', 'T', 'r', 'k'});
            put32(f, static_cast<std::uint32_t>(body.size()));
            f.insert(f.end(), body.begin(), body.end());
        }
        return f;
    }();
    return file;
}

constexpr std::int64_t FILE_EVENTS = std::int64_t(CHUNKS) * EVENTS_PER_CHUNK;

// A format-0 file of `bytes` bytes (give or take two) as dense as a file gets:
// notes one tick apart in running status, each ended by a note-on of velocity 0,
// three bytes an event. `events` receives the number of channel events.
inline std::vector<std::uint8_t> runningStatusNotes(std::size_t bytes, std::int64_t& events) {
    std::vector<std::uint8_t> body{0, 0x90, 36, 100};
    const std::size_t room = bytes > 30 ? bytes - 30 : 0;
    events = 1;
    while (body.size() + 3 <= room) {
        body.insert(body.end(), {1, std::uint8_t(36 + (events / 2) % 48), std::uint8_t(events % 2 ? 0 : 100)});
        ++events;
    }
    body.insert(body.end(), {0, 0xFF, 0x2F, 0});
    std::vector<std::uint8_t> f{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
    put32(f, static_cast<std::uint32_t>(body.size()));
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

} // namespace benchsmf
