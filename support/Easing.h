/*
 * Numbers the easing kinds and maps them to curves. A stored raw integer becomes an EnumEasing
 * through easingFromRawValue, and easingFunction turns that kind into an EasingFunction pointer to
 * one of the easing:: curves. Each curve takes frame t of d frames and starts at b, ending at or
 * near b + c; back and elastic curves leave that range on the way.
 */
#pragma once
// Penner's easing curves over whole frames: in, out, in-out and out-in of ten
// families plus the linear curve. All arithmetic is single precision.

#include <cstdint>
#include <optional>

// After easeNone = 0 the kinds come in groups of four per family, in the order in, out, in-out,
// out-in: EASING_easeInCubic is 5 and EASING_easeOutInBounce is 40. The int64 base lets raw stored
// numbers compare directly.
enum EnumEasing : std::int64_t {
    EASING_easeNone = 0,
    EASING_easeInQuad, EASING_easeOutQuad, EASING_easeInOutQuad, EASING_easeOutInQuad,
    EASING_easeInCubic, EASING_easeOutCubic, EASING_easeInOutCubic, EASING_easeOutInCubic,
    EASING_easeInQuart, EASING_easeOutQuart, EASING_easeInOutQuart, EASING_easeOutInQuart,
    EASING_easeInQuint, EASING_easeOutQuint, EASING_easeInOutQuint, EASING_easeOutInQuint,
    EASING_easeInSine, EASING_easeOutSine, EASING_easeInOutSine, EASING_easeOutInSine,
    EASING_easeInExpo, EASING_easeOutExpo, EASING_easeInOutExpo, EASING_easeOutInExpo,
    EASING_easeInCirc, EASING_easeOutCirc, EASING_easeInOutCirc, EASING_easeOutInCirc,
    EASING_easeInElastic, EASING_easeOutElastic, EASING_easeInOutElastic, EASING_easeOutInElastic,
    EASING_easeInBack, EASING_easeOutBack, EASING_easeInOutBack, EASING_easeOutInBack,
    EASING_easeInBounce, EASING_easeOutBounce, EASING_easeInOutBounce, EASING_easeOutInBounce,
    // One past the last curve, not a curve of its own. The table in easingFunction has exactly
    // this many entries.
    EASING_easeLast = 41,
};

// No case for raw values outside 0...41.
std::optional<EnumEasing> easingFromRawValue(std::int64_t raw);

// (currentFrame t, sourceValue b, amount c, numFrames d) -> value at frame t.
using EasingFunction = float (*)(std::int64_t t, float b, float c, std::int64_t d);

// The curve of a kind; EASING_easeLast selects the linear curve.
EasingFunction easingFunction(EnumEasing type);

namespace easing {
// Every curve divides by d, so callers need d > 0. Out-in curves call the plain out and in curves
// of their family.
float easeNone(std::int64_t t, float b, float c, std::int64_t d);
float easeInQuad(std::int64_t t, float b, float c, std::int64_t d);
float easeOutQuad(std::int64_t t, float b, float c, std::int64_t d);
float easeInOutQuad(std::int64_t t, float b, float c, std::int64_t d);
float easeOutInQuad(std::int64_t t, float b, float c, std::int64_t d);
float easeInCubic(std::int64_t t, float b, float c, std::int64_t d);
float easeOutCubic(std::int64_t t, float b, float c, std::int64_t d);
float easeInOutCubic(std::int64_t t, float b, float c, std::int64_t d);
float easeOutInCubic(std::int64_t t, float b, float c, std::int64_t d);
float easeInQuart(std::int64_t t, float b, float c, std::int64_t d);
float easeOutQuart(std::int64_t t, float b, float c, std::int64_t d);
float easeInOutQuart(std::int64_t t, float b, float c, std::int64_t d);
float easeOutInQuart(std::int64_t t, float b, float c, std::int64_t d);
float easeInQuint(std::int64_t t, float b, float c, std::int64_t d);
float easeOutQuint(std::int64_t t, float b, float c, std::int64_t d);
float easeInOutQuint(std::int64_t t, float b, float c, std::int64_t d);
float easeOutInQuint(std::int64_t t, float b, float c, std::int64_t d);
float easeInSine(std::int64_t t, float b, float c, std::int64_t d);
float easeOutSine(std::int64_t t, float b, float c, std::int64_t d);
float easeInOutSine(std::int64_t t, float b, float c, std::int64_t d);
float easeOutInSine(std::int64_t t, float b, float c, std::int64_t d);
float easeInExpo(std::int64_t t, float b, float c, std::int64_t d);
float easeOutExpo(std::int64_t t, float b, float c, std::int64_t d);
float easeInOutExpo(std::int64_t t, float b, float c, std::int64_t d);
float easeOutInExpo(std::int64_t t, float b, float c, std::int64_t d);
float easeInCirc(std::int64_t t, float b, float c, std::int64_t d);
float easeOutCirc(std::int64_t t, float b, float c, std::int64_t d);
float easeInOutCirc(std::int64_t t, float b, float c, std::int64_t d);
float easeOutInCirc(std::int64_t t, float b, float c, std::int64_t d);
float easeInElastic(std::int64_t t, float b, float c, std::int64_t d);
float easeOutElastic(std::int64_t t, float b, float c, std::int64_t d);
float easeInOutElastic(std::int64_t t, float b, float c, std::int64_t d);
float easeOutInElastic(std::int64_t t, float b, float c, std::int64_t d);
float easeInBack(std::int64_t t, float b, float c, std::int64_t d);
float easeOutBack(std::int64_t t, float b, float c, std::int64_t d);
float easeInOutBack(std::int64_t t, float b, float c, std::int64_t d);
float easeOutInBack(std::int64_t t, float b, float c, std::int64_t d);
float easeInBounce(std::int64_t t, float b, float c, std::int64_t d);
float easeOutBounce(std::int64_t t, float b, float c, std::int64_t d);
float easeInOutBounce(std::int64_t t, float b, float c, std::int64_t d);
float easeOutInBounce(std::int64_t t, float b, float c, std::int64_t d);
} // namespace easing
