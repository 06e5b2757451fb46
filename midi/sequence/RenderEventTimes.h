#pragma once
// Tempo bytes of the render events made from a sequence (their sample times: TickClock.h).

#include "midi/events/AUMIDIEventEx.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

// A tempo change in the render stream: 0xFD 0x51, the tempo as one byte, then the
// set-tempo meta event of a file. Microseconds are rounded and kept in three
// bytes; a tempo that is not a positive number stands for 120 beats per minute.
inline AUMIDIEventExRef tempoRenderEvent(double bpm) {
    const bool valid = std::isfinite(bpm) && bpm > 0.0;
    const std::uint8_t tempoByte = bpm > 0.0 && bpm < 255.0 ? static_cast<std::uint8_t>(bpm) : 0x78;
    std::uint32_t us = 500000;
    if (valid) us = static_cast<std::uint32_t>(std::llround(std::clamp(60000000.0 / bpm, 1.0, double(0xFFFFFF))));
    const std::vector<std::uint8_t> bytes{0xFD, 0x51, tempoByte, 0xFF, 0x51, 0x03,
                                          std::uint8_t(us >> 16), std::uint8_t(us >> 8), std::uint8_t(us)};
    return std::make_shared<AUMIDIEventEx>(AURenderEventMIDISysEx, bytes, 9, 0);
}
