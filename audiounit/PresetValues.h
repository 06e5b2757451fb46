#pragma once
// Reading the numbers and texts of a preset dictionary. Values come from files
// that anyone may have written: a value of the wrong kind or out of range is
// refused (nullopt) instead of converted, and the reader skips the entry with one
// line (skipPresetEntry).

#include "platform/foundation/PropertyList.h"

#include <cstdint>
#include <optional>
#include <string>

namespace presetvalues {

using foundation::PropertyList;

// Whole numbers: an integer, or a finite real truncated towards zero, that fits.
std::optional<std::int64_t> toInt64(const PropertyList& value);
std::optional<std::uint32_t> toUInt32(const PropertyList& value);
// An integer must not be negative (it would wrap to some other address); a real must
// be finite and lie in [0, 2^64) once truncated.
std::optional<std::uint64_t> toUInt64(const PropertyList& value);
// Any number that is finite as a 32-bit float.
std::optional<float> toFloat(const PropertyList& value);

// Logs "MOQPreset::fromDictionary() : ERROR: Skipping the entry '<key>': <reason>."
void skipPresetEntry(const std::string& key, const std::string& reason);

} // namespace presetvalues
