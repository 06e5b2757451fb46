#pragma once
// The shapes of the sequence's failure lines: a class prefix, the platform
// status, ". ", a line break and the German sentence.

#include "platform/audio/RenderTypes.h"
#include "support/Extensions.h"

#include <string>

namespace sequencelines {

inline void error(OSStatus status, const char* sentence) {
    safeprint("MIDISequence::Fehler: " + std::to_string(status) + ". \n" + sentence);
}

inline void warning(OSStatus status, const char* sentence) {
    safeprint("MIDISequence::Warnung: " + std::to_string(status) + ". \n" + sentence);
}

inline const char* const NO_SEQUENCE = "MIDISequence::Fehler: Die Sequenz ist undefiniert.";

} // namespace sequencelines
