#pragma once
// Listener of the file player. Each call comes synchronously on the thread of
// the operation that causes it: the render thread for the end and loop calls.

#include <cstdint>
#include <string>
#include <vector>

#include "midi/events/AUMIDIEventEx.h"

class AUMIDISequencerDelegate {
public:
    virtual ~AUMIDISequencerDelegate() = default;
    // The last event of a player that does not loop was played; the player stopped.
    virtual void onSequencerEnd() = 0;
    // A looping player went back to the start; `count` wraps since playback began.
    virtual void onSequencerLoop(std::int64_t count) = 0;
    // New file events are in place.
    virtual void onSequencerLoaded() = 0;
};

// One file's path together with its render events.
struct SequencerFile {
    std::string filePath;
    std::vector<AUMIDIEventExRef> fileEvents;
};
