/*
 * Converts property-list values to fixed-width numbers, accepting both integer and real entries
 * and returning nullopt instead of a wrapped or clipped value. toUInt32 builds on toInt64, while
 * toUInt64 has its own ranges.
 */
#include "audiounit/PresetValues.h"

#include "support/Extensions.h"

#include <cmath>
#include <limits>

namespace presetvalues {

std::optional<std::int64_t> toInt64(const PropertyList& value) {
    if (const auto* i = value.integer()) return *i;
    if (const auto* r = value.real()) {
        if (!std::isfinite(*r)) return std::nullopt;
        // Truncation is towards zero: 3.9 becomes 3 and -2.7 becomes -2; NaN and infinities were
        // refused above, so the checked cast cannot overflow.
        double t = std::trunc(*r);
        // 2^63 is exactly representable; anything at or above it does not fit.
        if (t < -9223372036854775808.0 || t >= 9223372036854775808.0) return std::nullopt;
        return static_cast<std::int64_t>(t);
    }
    return std::nullopt;
}

std::optional<std::uint32_t> toUInt32(const PropertyList& value) {
    auto v = toInt64(value);
    // Going through toInt64 truncates a real first: 4294967295.9 gives 4294967295, 4294967296.0 is
    // refused, and -0.5 truncates to zero and is accepted.
    if (!v || *v < 0 || *v > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(*v);
}

std::optional<std::uint64_t> toUInt64(const PropertyList& value) {
    if (const auto* i = value.integer()) {
        if (*i < 0) return std::nullopt;
        return static_cast<std::uint64_t>(*i);
    }
    if (const auto* r = value.real()) {
        if (!std::isfinite(*r)) return std::nullopt;
        double t = std::trunc(*r);
        if (t < 0.0 || t >= 18446744073709551616.0) return std::nullopt;
        return static_cast<std::uint64_t>(t);
    }
    return std::nullopt;
}

std::optional<float> toFloat(const PropertyList& value) {
    double d;
    if (const auto* i = value.integer())
        d = static_cast<double>(*i);
    else if (const auto* r = value.real())
        d = *r;
    else
        return std::nullopt;
    // The magnitude test refuses values beyond float's range, such as 1e39; smaller values convert
    // but may lose precision.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(d);
}

void skipPresetEntry(const std::string& key, const std::string& reason) {
    safeprint("MOQPreset::fromDictionary() : ERROR: Skipping the entry '" + key + "': " + reason + ".");
}

} // namespace presetvalues
