#include "midi/model/NoteNames.h"

#include <array>

std::string midiNoteName(int key) {
    static constexpr std::array<const char*, 12> pitches{"C", "C#", "D", "D#", "E", "F",
                                                         "F#", "G", "G#", "A", "A#", "B"};
    return pitches[static_cast<std::size_t>(key % 12)] + std::to_string(key / 12 - 2);
}

NoteNames::NoteNames() {
    values.reserve(128);
    for (int key = 0; key < 128; ++key) values.push_back(midiNoteName(key));
}

std::ptrdiff_t NoteNames::getKeyNumber(const std::string& key) const {
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] == key) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

bool NoteNames::isBlackKey(std::ptrdiff_t key) const {
    if (key < 0 || key >= 128 || static_cast<std::size_t>(key) >= values.size()) return false;
    return values[static_cast<std::size_t>(key)].find('#') != std::string::npos;
}

NoteNames& SharedNoteNames::operator*() const {
    static NoteNames shared;
    return shared;
}
