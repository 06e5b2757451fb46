/*
 * Builds MIDI note names from a key number and holds the 128 of them for lookups both ways.
 * midiNoteName computes a name arithmetically. NoteNames fills its public list from it once.
 * getKeyNumber and isBlackKey then work only on that list, so a holder that replaces the list
 * changes what both return.
 */
#include "midi/model/NoteNames.h"

#include <array>

std::string midiNoteName(int key) {
    static constexpr std::array<const char*, 12> pitches{"C", "C#", "D", "D#", "E", "F",
                                                         "F#", "G", "G#", "A", "A#", "B"};
    // Floored division: keys below 0 continue the pattern downwards instead of indexing before
    // the table.
    const int pitch = (key % 12 + 12) % 12;
    // Floored octave: 61 gives 61 / 12 - 0 - 2 = 3 and pitch 1, so "C#3". -13 gives -1 - 1 - 2 =
    // -4 and pitch 11, so "B-4".
    const int octave = key / 12 - (key % 12 < 0 ? 1 : 0) - 2;
    return pitches[static_cast<std::size_t>(pitch)] + std::to_string(octave);
}

NoteNames::NoteNames() {
    values.reserve(128);
    // Index equals key number, so getKeyNumber's answer can be used directly as a note number.
    for (int key = 0; key < 128; ++key) values.push_back(midiNoteName(key));
}

std::ptrdiff_t NoteNames::getKeyNumber(const std::string& key) const {
    // Linear scan with an exact, case-sensitive compare: "c3" is not found.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] == key) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

bool NoteNames::isBlackKey(std::ptrdiff_t key) const {
    // The list is public and may have been shortened, so the size is checked as well as the 0 to
    // 127 range.
    if (key < 0 || key >= 128 || static_cast<std::size_t>(key) >= values.size()) return false;
    // A key counts as black only if its name contains '#', so replaced names spelled without
    // sharps all count as white.
    return values[static_cast<std::size_t>(key)].find('#') != std::string::npos;
}

NoteNames& SharedNoteNames::operator*() const {
    // Function-local static: constructed once, on the first call, and every SharedNoteNames value
    // returns this same object.
    static NoteNames shared;
    return shared;
}
