#pragma once
// Sample times and tempo bytes of the render events made from a sequence.

#include "midi/events/AUMIDIEventEx.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

// A position in samples, truncated toward zero; a value no 64-bit integer holds
// is kept at the nearest end of the range (NaN at 0).
inline std::int64_t sampleTimeOf(double samples) {
    if (std::isnan(samples)) return 0;
    if (samples >= 0x1p63) return std::numeric_limits<std::int64_t>::max();
    if (samples < -0x1p63) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(samples);
}

// A tempo change in the render stream: 0xFD 0x51, the tempo as one byte, then the
// set-tempo meta event of a file. Microseconds are rounded and kept in three
// bytes; a tempo that is not a positive number stands for 120 beats per minute.
// The note-off distance: the duration times the samples per beat, both as 32-bit floats.
inline std::int64_t noteLengthInSamples(float duration, double samplesPerBeat) {
    return sampleTimeOf(static_cast<double>(duration * static_cast<float>(samplesPerBeat)));
}

// A sum of sample times that stays inside the 64-bit range.
inline std::int64_t addSamples(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

inline AUMIDIEventExRef tempoRenderEvent(double bpm) {
    const bool valid = std::isfinite(bpm) && bpm > 0.0;
    const std::uint8_t tempoByte = bpm > 0.0 && bpm < 255.0 ? static_cast<std::uint8_t>(bpm) : 0x78;
    std::uint32_t us = 500000;
    if (valid) us = static_cast<std::uint32_t>(std::llround(std::clamp(60000000.0 / bpm, 1.0, double(0xFFFFFF))));
    const std::vector<std::uint8_t> bytes{0xFD, 0x51, tempoByte, 0xFF, 0x51, 0x03,
                                          std::uint8_t(us >> 16), std::uint8_t(us >> 8), std::uint8_t(us)};
    return std::make_shared<AUMIDIEventEx>(AURenderEventMIDISysEx, bytes, 9, 0);
}
