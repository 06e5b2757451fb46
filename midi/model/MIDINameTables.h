#pragma once
// Display tables of the MIDI vocabulary, read by row: the four 128-row tables by
// MIDI data value, the two short ones by position only. Their wording is their
// own, independent of the vocabulary enumerations.

#include <cstddef>
#include <string>
#include <vector>

// A read-only table built once, on first access, from any thread.
class NameTable {
public:
    using Rows = std::vector<std::string>;
    constexpr explicit NameTable(const Rows& (*build)()) : build_(build) {}

    const Rows& rows() const { return build_(); }
    const std::string& operator[](std::size_t row) const { return rows()[row]; }
    std::size_t size() const { return rows().size(); }
    Rows::const_iterator begin() const { return rows().begin(); }
    Rows::const_iterator end() const { return rows().end(); }

private:
    const Rows& (*build_)();
};

namespace nametables {
const NameTable::Rows& statusRows();
const NameTable::Rows& controllerRows();
const NameTable::Rows& keyRows();
const NameTable::Rows& patchRows();
const NameTable::Rows& drumRows();
const NameTable::Rows& metaRows();
} // namespace nametables

inline constexpr NameTable MIDIStatusNames{&nametables::statusRows};          // 18 rows, upper case
inline constexpr NameTable MIDIControllerNames{&nametables::controllerRows};  // by controller number
inline constexpr NameTable MIDIKeyNames{&nametables::keyRows};                // by key number
inline constexpr NameTable MIDIPatchNames{&nametables::patchRows};            // General MIDI programs
inline constexpr NameTable MIDIDrumNames{&nametables::drumRows};              // General MIDI percussion keys
inline constexpr NameTable MIDIMetaNames{&nametables::metaRows};              // 18 rows, upper case
