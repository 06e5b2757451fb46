#pragma once
// The 128 MIDI note names ("C-2" to "G8", sharps only) with a reverse lookup
// and a black-key test, and the one instance the process shares.

#include <cstddef>
#include <string>
#include <vector>

// Name of MIDI key n (0 to 127): pitch name (sharps only) and octave n / 12 - 2
// ("C3" is 60). Other keys follow the same pattern (-1 is "B-3").
std::string midiNoteName(int key);

class NoteNames {
public:
    NoteNames();
    std::vector<std::string> values;   // index = note number; holders may replace it

    // First index whose name equals key exactly, or -1.
    std::ptrdiff_t getKeyNumber(const std::string& key) const;
    // Keys outside 0 to 127, or past the end of a shortened list, are not black.
    bool isBlackKey(std::ptrdiff_t key) const;
};

// The shared instance, built on first access: noteNames->getKeyNumber("C3").
struct SharedNoteNames {
    NoteNames& operator*() const;
    NoteNames* operator->() const { return &**this; }
};
inline constexpr SharedNoteNames noteNames{};
