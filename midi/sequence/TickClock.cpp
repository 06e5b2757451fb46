#include "midi/sequence/TickClock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr std::int64_t TICK_CLOCK_MIN = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t TICK_CLOCK_MAX = std::numeric_limits<std::int64_t>::max();

std::int64_t clampedToInt64(__int128 value) {
    if (value > TICK_CLOCK_MAX) return TICK_CLOCK_MAX;
    if (value < TICK_CLOCK_MIN) return TICK_CLOCK_MIN;
    return static_cast<std::int64_t>(value);
}

std::int64_t clampedToInt64(long double value) {
    if (std::isnan(value)) return 0;
    if (value >= 0x1p63L) return TICK_CLOCK_MAX;
    if (value < -0x1p63L) return TICK_CLOCK_MIN;
    return static_cast<std::int64_t>(value);
}

// Quotients rounded down and up; the divisor is positive.
__int128 floorQuotient(__int128 a, __int128 b) {
    __int128 q = a / b;
    if (a % b != 0 && a < 0) --q;
    return q;
}
__int128 ceilQuotient(__int128 a, __int128 b) {
    __int128 q = a / b;
    if (a % b != 0 && a > 0) ++q;
    return q;
}

// A tick within `relative` of its own size (at least one tick) of a whole number.
std::optional<std::int64_t> wholeTicks(double ticks, double relative) {
    if (!std::isfinite(ticks) || std::fabs(ticks) > 0x1p62) return std::nullopt;
    const double whole = std::round(ticks);
    if (std::fabs(ticks - whole) > std::max(1.0, std::fabs(whole)) * relative) return std::nullopt;
    return static_cast<std::int64_t>(whole);
}

} // namespace

TickClock::TickClock(std::int64_t ticksPerBeat, double samplesPerBeat, std::int64_t ticksPerFileTick)
    : ticksPerBeat_(ticksPerBeat >= 1 ? ticksPerBeat : 480),
      samplesPerBeat_(std::isfinite(samplesPerBeat) && samplesPerBeat > 0.0 ? samplesPerBeat : 24000.0),
      ticksPerFileTick_(ticksPerFileTick >= 1 && ticksPerBeat_ % ticksPerFileTick == 0 ? ticksPerFileTick : 1) {
    // samples per beat = mantissa × 2^exponent, the mantissa a whole number of at most 53 bits.
    int exponent = 0;
    const double fraction = std::frexp(samplesPerBeat_, &exponent);
    auto mantissa = static_cast<std::int64_t>(std::ldexp(fraction, 53));
    exponent -= 53;
    while (exponent < 0 && (mantissa & 1) == 0) {
        mantissa >>= 1;
        ++exponent;
    }
    if (exponent > 60 || exponent < -60) return;
    const __int128 power = static_cast<__int128>(1) << (exponent < 0 ? -exponent : exponent);
    __int128 den = 0;
    if (__builtin_mul_overflow(static_cast<__int128>(ticksPerBeat_), exponent < 0 ? power : 1, &den)) return;
    num_ = static_cast<__int128>(mantissa) * (exponent < 0 ? 1 : power);
    den_ = den;
    exact_ = true;
}

std::int64_t TickClock::samplesAtTick(std::int64_t tick) const {
    __int128 product = 0;
    if (exact_ && !__builtin_mul_overflow(static_cast<__int128>(tick), num_, &product))
        return clampedToInt64(floorQuotient(product, den_));
    return clampedToInt64(std::floor(static_cast<long double>(tick) * samplesPerBeat_ / ticksPerBeat_));
}

std::int64_t TickClock::tickNearestSamples(std::int64_t samples) const {
    __int128 scaled = 0;
    if (!exact_ || __builtin_mul_overflow(static_cast<__int128>(samples), den_, &scaled))
        return clampedToInt64(std::floor(static_cast<long double>(samples) * ticksPerBeat_ / samplesPerBeat_ + 0.5L));
    // The first tick at or after `samples`, and the one before it.
    const std::int64_t later = clampedToInt64(ceilQuotient(scaled, num_));
    if (later == TICK_CLOCK_MIN) return later;
    const std::int64_t earlier = later - 1;
    const __int128 after = static_cast<__int128>(samplesAtTick(later)) - samples;
    const __int128 before = static_cast<__int128>(samples) - samplesAtTick(earlier);
    return before < after ? earlier : later;
}

std::optional<std::int64_t> TickClock::tickOf(double beats) const {
    // A position is a tick divided in double precision: it comes back within a few units
    // of the last place.
    return wholeTicks(beats * static_cast<double>(ticksPerBeat_), 0x1p-40);
}

std::int64_t TickClock::samplesAtBeats(double beats) const {
    if (const auto tick = tickOf(beats)) return samplesAtTick(*tick);
    return clampedToInt64(std::floor(static_cast<long double>(beats) * samplesPerBeat_));
}

std::int64_t TickClock::samplesAtNoteEnd(double position, float duration) const {
    const auto start = tickOf(position);
    // A length in ticks kept as a float comes back within a few units of a float's last
    // place: it is rounded to whole file ticks, the coarsest whole it is made of.
    const auto fileTicks = wholeTicks(static_cast<double>(duration) *
                                          (static_cast<double>(ticksPerBeat_) / static_cast<double>(ticksPerFileTick_)),
                                      0x1p-21);
    std::int64_t length = 0;
    std::int64_t end = 0;
    if (start && fileTicks && !__builtin_mul_overflow(*fileTicks, ticksPerFileTick_, &length) &&
        !__builtin_add_overflow(*start, length, &end))
        return samplesAtTick(end);
    return samplesAtBeats(position + static_cast<double>(duration));
}
