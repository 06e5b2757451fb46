#pragma once
// One MIDI file's path together with its render events, as the file player
// makes them. A plain holder: no thread contract of its own.

#include "midi/events/AUMIDIEventEx.h"

#include <string>
#include <vector>

class SequencerFile {
public:
    SequencerFile() = default;
    std::string filePath;
    std::vector<AUMIDIEventExRef> fileEvents;
};
