#pragma once
// One event of a phrase: a note's start or end, or a controller change. Shared
// by reference between a phrase, its detected chords and an arranger's merged
// list; only the phrase that made it changes it.

#include <cstdint>

class PhraseEvent {
public:
    // What `type` holds.
    enum : std::int64_t { NOTE_ON = 1, NOTE_OFF = 2, CONTROLLER = 3, PROGRAM_CHANGE = 4, PITCH_BEND = 5, CHANNEL_PRESSURE = 6 };

    std::int64_t id = -1;       // a note's start and end share it
    std::int64_t type = 0;      // 0: not set
    std::uint8_t channel = 0;
    std::uint8_t number = 0;    // note or controller number
    double position = 0.0;      // beats from the start of the phrase
    double duration = 0.0;      // beats
    std::uint8_t value = 100;   // velocity or controller value
    std::uint8_t value2 = 0;    // release velocity
};
