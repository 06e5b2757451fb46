#pragma once
// The script's MIDI input slots as one render call will fill them, so that a sender
// beside the host (the file player) places each of its messages where it fits. The
// kernel runs one script cycle between two distinct sample times and empties the
// slots after it: messages due at one time share one cycle's slots. The call's first
// cycle also holds what the slots still keep; messages due at the call's end (or
// later) are handled there and meet the next call's first cycle instead, beside the
// host's messages of that call, which this one cannot know: a sender's message due
// there waits for that call, where it is due at its start.
//
// A sender's message takes only a slot the host's messages leave, so the host loses
// none to it, unless the sender found no slot all through the previous call: then what
// it carried over, due at this call's start, takes its place there however full it
// is, and what that pushes out is dropped and counted where the slots or the mixer
// count their drops. So nothing of the sender's waits for ever.
//
// Render thread only; no heap call after construction.

#include "platform/audio/RenderTypes.h"

#include <cstddef>
#include <optional>
#include <vector>

class MIDIInputRoom {
public:
    // `maxTimes` distinct sample times a call may have messages at: the host's and a
    // sender's together. A message that would need one more finds no room.
    explicit MIDIInputRoom(std::size_t maxTimes);

    // A call with no bound (no script cycle empties the slots, so messages meet them
    // as the host's do): every message goes at its own time.
    void beginUnbounded();
    // A call of `frames` frames from `start` whose cycles take `slots` messages each,
    // the first with `taken` of them taken already. With `oneCycle` every message of
    // the call meets in one cycle.
    void begin(AUEventSampleTime start, AUAudioFrameCount frames, std::size_t slots, std::size_t taken,
               bool oneCycle);
    // Counts the host's messages that take a slot (channel messages of one to three
    // bytes), the first `limit` of them: those past it never reach the slots.
    void addHostEvents(const AURenderEvent* events, std::size_t limit);

    // Takes a slot for a message due at `time`: in its own cycle when one is free
    // there, else in the first later cycle of the call with one. The time to stamp
    // the message with (`time` itself when its own cycle had room); none when no
    // cycle of the call from its own on has room left, or `time` is the call's end
    // or later. After a call that gave the sender no slot and refused one, a message due at this call's start
    // that finds no room takes its slot there all the same.
    std::optional<AUEventSampleTime> take(AUEventSampleTime time);
    // Takes a slot for a message to be handled at the call's end (`end`, which an
    // unbounded call gives back), with the slots the next call's first cycle keeps:
    // the call's end; else, after a call that gave none and refused one, the call's
    // start taken all the same; else none.
    std::optional<AUEventSampleTime> takeAtEnd(AUEventSampleTime end);
    // The time up to which a sender's messages go before the host's at equal times:
    // the call's start when some took their place there, else none.
    std::optional<AUEventSampleTime> leadsUpTo() const {
        return leads_ ? std::optional<AUEventSampleTime>(start_) : std::nullopt;
    }
    // The slots still free in the cycle of a message due at `time`.
    std::size_t freeAt(AUEventSampleTime time) const;

private:
    struct Cycle {
        AUEventSampleTime time; // the sample time the cycle's messages are handled at
        std::size_t taken;
    };
    // The time at which the kernel handles a message due at `time`.
    AUEventSampleTime cycleOf(AUEventSampleTime time) const;
    std::vector<Cycle>::iterator find(AUEventSampleTime cycle);
    std::vector<Cycle>::const_iterator find(AUEventSampleTime cycle) const;

    bool takeIn(std::vector<Cycle>::iterator at, AUEventSampleTime cycle, bool overfill);

    std::size_t maxTimes_;
    std::size_t placed_ = 0; // the sender's messages that took a slot in this call
    std::vector<Cycle> cycles_; // ordered by time; reserved up front
    bool bounded_ = false;
    bool oneCycle_ = false;
    bool refused_ = false;  // a sender's message found no room in this call
    bool displace_ = false; // ... in the previous one
    bool leads_ = false;    // some took their place at the start of this call
    std::size_t slots_ = 0;
    AUEventSampleTime start_ = 0;
    AUEventSampleTime end_ = 0;
};
