#pragma once
// Ticks to sample times and back, by one rule for every event, wherever a
// sequence becomes render events or a take becomes a file:
//
//     samples = floor(tick × samples per beat / ticks per beat)
//
// worked out in integers (a double's samples per beat is an exact fraction), so a
// tick that falls on a whole sample lands on it, and everything a file puts at one
// tick, note-ons and note-offs alike, meets at one sample. Positions reach us as
// beats (tick / ticks per beat): the tick is taken back from them first. The way
// back, for a take, is the inverse: the tick whose sample time lies nearest, so a
// take played on the tick grid is saved on it.

#include <cstdint>
#include <optional>

class TickClock {
public:
    // Ticks per beat below 1 count as 480; samples per beat that are not a
    // positive finite number as 24000. A file's tick may be a whole number of the
    // clock's ticks (`ticksPerFileTick`: SMPTE timing, whose ticks a beat are no whole
    // number, is counted in parts of a tick); a note's length is a whole number of them.
    TickClock(std::int64_t ticksPerBeat, double samplesPerBeat, std::int64_t ticksPerFileTick = 1);

    std::int64_t ticksPerBeat() const { return ticksPerBeat_; }

    // The sample time of a tick; beyond the 64-bit range it is held at its end.
    std::int64_t samplesAtTick(std::int64_t tick) const;
    // The tick whose sample time is nearest; halfway between two, the later one.
    std::int64_t tickNearestSamples(std::int64_t samples) const;

    // The tick a position in beats stands for, when it lies on the tick grid.
    std::optional<std::int64_t> tickOf(double beats) const;
    // The sample time of a position in beats: by its tick, or, off the grid (a
    // position no file made), the floor of beats × samples per beat. Not a number: 0.
    std::int64_t samplesAtBeats(double beats) const;
    // The sample time at which a note ends: its start tick plus its length in ticks
    // (a length is kept as a 32-bit float), else as samplesAtBeats of the end.
    std::int64_t samplesAtNoteEnd(double position, float duration) const;

private:
    std::int64_t ticksPerBeat_;
    double samplesPerBeat_;
    std::int64_t ticksPerFileTick_;
    // Samples per tick = num_ / den_ exactly; exact_ false when no 128-bit
    // fraction holds it, and the long double product is used instead.
    __int128 num_ = 0;
    __int128 den_ = 1;
    bool exact_ = false;
};
