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

// The kinds of event a file can be made of, each as densely as a file holds it.
enum class DenseKind { notes, programs, controllers, sysEx, metas, emptySysEx };
inline const char* kindName(DenseKind kind) {
    switch (kind) {
    case DenseKind::notes: return "notes";
    case DenseKind::programs: return "programs";
    case DenseKind::controllers: return "controllers";
    case DenseKind::sysEx: return "sysex";
    case DenseKind::metas: return "metas";
    default: return "empty_sysex";
    }
}

// A format-0 file of at most `bytes` bytes (at most three less) with one tick
// between events: note-ons in running status that no note-off ends (three bytes,
// each a note of its own), program changes in running status (two), controllers
// in running status (three), SysEx messages F0 F7 (four), empty text events
// (four) or empty SysEx messages (three: the most events a SysEx file holds).
// `events` receives the number of events.
inline std::vector<std::uint8_t> denseFile(DenseKind kind, std::size_t bytes, std::int64_t& events) {
    constexpr std::size_t FRAME = 14 + 8 + 4; // header, track header, end of track
    std::vector<std::uint8_t> body;
    std::vector<std::uint8_t> first, next;
    switch (kind) {
    case DenseKind::notes: first = {0x90, 36, 100}; next = {37, 100}; break;
    case DenseKind::programs: first = {0xC0, 1}; next = {2}; break;
    case DenseKind::controllers: first = {0xB0, 7, 1}; next = {7, 2}; break;
    case DenseKind::sysEx: first = next = {0xF0, 1, 0xF7}; break;
    case DenseKind::metas: first = next = {0xFF, 0x01, 0}; break;
    case DenseKind::emptySysEx: first = next = {0xF0, 0}; break;
    }
    const std::size_t room = bytes > FRAME ? bytes - FRAME : 0;
    body.reserve(room + 4);
    events = 0;
    for (const std::vector<std::uint8_t>* event = &first; body.size() + 1 + event->size() <= room; event = &next) {
        body.push_back(events == 0 ? 0 : 1);
        body.insert(body.end(), event->begin(), event->end());
        // Notes and values move on, so no two neighbours are the same event.
        if (kind == DenseKind::notes) next[0] = std::uint8_t(36 + (events % 48));
        if (kind == DenseKind::programs) next[0] = std::uint8_t(events % 128);
        if (kind == DenseKind::controllers) next[1] = std::uint8_t(events % 128);
        ++events;
    }
    body.insert(body.end(), {0, 0xFF, 0x2F, 0});
    std::vector<std::uint8_t> f{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
    put32(f, static_cast<std::uint32_t>(body.size()));
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

} // namespace benchsmf
