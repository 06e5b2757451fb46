/*
 * Implements the easing curves and the lookup from a kind to a curve. Each curve converts its
 * frame and duration once through frame(), then applies its formula to u (over the whole duration)
 * or w (over each half). In-out curves branch on w < 1, and out-in curves are assembled by outIn
 * from the matching out and in curves. easingFunction indexes a table whose order must follow
 * EnumEasing exactly.
 */
#include "support/Easing.h"

#include <cmath>
#include <iterator>

namespace easing {

namespace {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = 2.5949094f; // 1.70158 * 1.525 in single precision

// The frame and duration as floats, u = t / d and w = t / (d / 2), the time of an in-out curve.
struct Frame {
    float T, D, u, w;
};
// Frames become floats here, so frame counts above 2^24 lose whole frames. A d of zero makes u and
// w infinite or NaN.
Frame frame(std::int64_t t, std::int64_t d) {
    const float T = static_cast<float>(t);
    const float D = static_cast<float>(d);
    return {T, D, T / D, T / (D / 2.0f)};
}

float p2(float x) { return x * x; }
float p3(float x) { return x * x * x; }
float p4(float x) { return p2(x) * p2(x); }
float p5(float x) { return p4(x) * x; }

// Out-in: the out-curve over the first half, the in-curve over the second, both
// with doubled frames over the full duration. Integer split: an odd middle frame
// already belongs to the second half.
float outIn(EasingFunction out, EasingFunction in, std::int64_t t, float b, float c, std::int64_t d) {
    // With d = 10, t = 3 runs out(6, b, c/2, 10), and t = 5 runs in(0, b + c/2, c/2, 10), so the
    // second half starts from the midpoint value.
    if (t < d / 2) return out(t * 2, b, c / 2.0f, d);
    return in(t * 2 - d, b + c / 2.0f, c / 2.0f, d);
}
} // namespace

// The linear curve: t = 5, b = 0, c = 10, d = 10 gives 5.
float easeNone(std::int64_t t, float b, float c, std::int64_t d) {
    return (c * static_cast<float>(t)) / static_cast<float>(d) + b;
}

// t = 5, c = 10, d = 10 gives u = 0.5 and a value of b + 2.5.
float easeInQuad(std::int64_t t, float b, float c, std::int64_t d) { const auto [T, D, u, w] = frame(t, d); return c * p2(u) + b; }
float easeOutQuad(std::int64_t t, float b, float c, std::int64_t d) { const auto [T, D, u, w] = frame(t, d); return -c * u * (u - 2.0f) + b; }
float easeInOutQuad(std::int64_t t, float b, float c, std::int64_t d) {
    const auto [T, D, u, w] = frame(t, d);
    // At t = 5, d = 10, w is exactly 1, so the second branch runs: -5 * (0 * -2 - 1) gives b + 5 =
    // b + c/2, where the first half ends.
    if (w < 1.0f) return c / 2.0f * p2(w) + b;
    return -c / 2.0f * ((w - 1.0f) * (w - 3.0f) - 1.0f) + b;
}

float easeInCubic(std::int64_t t, float b, float c, std::int64_t d) { const auto [T, D, u, w] = frame(t, d); return c * p3(u) + b; }
float easeOutCubic(std::int64_t t, float b, float c, std::int64_t d) { const auto [T, D, u, w] = frame(t, d); return c * (p3(u - 1.0f) + 1.0f) + b; }
float easeInOutCubic(std::int64_t t, float b, float c, std::int64_t d) {
    const auto [T, D, u, w] = frame(t, d);
    if (w < 1.0f) return c / 2.0f * p3(w) + b;
    return c / 2.0f * (p3(w - 2.0f) + 2.0f) + b;
}

float easeInQuart(std::int64_t t, float b, float c, std::int64_t d) { const auto [T, D, u, w] = frame(t, d); return c * p4(u) + b; }
float easeOutQuart(std::int64_t t, float b, float c, std::int64_t d) { const auto [T, D, u, w] = frame(t, d); return -c * (p4(u - 1.0f) - 1.0f) + b; }
float easeInOutQuart(std::int64_t t, float b, float c, std::int64_t d) {
    const auto [T, D, u, w] = frame(t, d);
    if (w < 1.0f) return c / 2.0f * p4(w) + b;
    return -c / 2.0f * (p4(w - 2.0f) - 2.0f) + b;
}

float easeInQuint(std::int64_t t, float b, float c, std::int64_t d) { const auto [T, D, u, w] = frame(t, d); return c * p5(u) + b; }
float easeOutQuint(std::int64_t t, float b, float c, std::int64_t d) { const auto [T, D, u, w] = frame(t, d); return c * (p5(u - 1.0f) + 1.0f) + b; }
float easeInOutQuint(std::int64_t t, float b, float c, std::int64_t d) {
    const auto [T, D, u, w] = frame(t, d);
    if (w < 1.0f) return c / 2.0f * p5(w) + b;
    return c / 2.0f * (p5(w - 2.0f) + 2.0f) + b;
}

// At u = 0 this gives -c + c + b = b. At u = 1 the cosine is near zero, which gives b + c up to
// float rounding.
float easeInSine(std::int64_t t, float b, float c, std::int64_t d) {
    const auto [T, D, u, w] = frame(t, d);
    return -c * std::cos(u * kPi / 2.0f) + c + b;
}
float easeOutSine(std::int64_t t, float b, float c, std::int64_t d) {
    const auto [T, D, u, w] = frame(t, d);
    return c * std::sin(u * kPi / 2.0f) + b;
}
float easeInOutSine(std::int64_t t, float b, float c, std::int64_t d) {
    const auto [T, D, u, w] = frame(t, d);
    // Uses T / D directly, which is the same value as u.
    return -c / 2.0f * (std::cos(kPi * T / D) - 1.0f) + b;
}

float easeInExpo(std::int64_t t, float b, float c, std::int64_t d) {
    const auto [T, D, u, w] = frame(t, d);
    // The formula at T = 0 would give b + c/1024, so this check returns exactly b.
    if (T == 0.0f) return b;
    return c * std::pow(2.0f, 10.0f * (u - 1.0f)) + b;
}
float easeOutExpo(std::int64_t t, float b, float c, std::int64_t d) {
    const auto [T, D, u, w] = frame(t, d);
    // The formula at T = D would give b + c * (1 - 1/1024), so this check returns exactly b + c.
    if (T == D) return b + c;
    return c * (1.0f - std::pow(2.0f, (-10.0f * T) / D)) + b;
}
float easeInOutExpo(std::int64_t t, float b, float c, std::int64_t d) {
    const auto [T, D, u, w] = frame(t, d);
    if (T == 0.0f) return b;
    if (T == D) return b + c;
    if (w < 1.0f) return c / 2.0f * std::pow(2.0f, 10.0f * (w - 1.0f)) + b;
    return c / 2.0f * (2.0f - std::pow(2.0f, -10.0f * (w - 1.0f))) + b;
}

float easeInCirc(std::int64_t t, float b, float c, std::int64_t d) {
    const auto [T, D, u, w] = frame(t, d);
    return -c * (std::sqrt(1.0f - p2(u)) - 1.0f) + b;
}
float easeOutCirc(std::int64_t t, float b, float c, std::int64_t d) {
    const auto [T, D, u, w] = frame(t, d);
    return c * std::sqrt(1.0f - p2(u - 1.0f)) + b;
}
float easeInOutCirc(std::int64_t t, float b, float c, std::int64_t d) {
    const auto [T, D, u, w] = frame(t, d);
    if (w < 1.0f) return -c / 2.0f * (std::sqrt(1.0f - p2(w)) - 1.0f) + b;
    return c / 2.0f * (std::sqrt(1.0f - p2(w - 2.0f)) + 1.0f) + b;
}

float easeInElastic(std::int64_t t, float b, float c, std::int64_t d) {
    const auto [T, D, u, w] = frame(t, d);
    if (T == 0.0f) return b;
    // p sets the sine's period as a fraction of the duration, and s = p/4 shifts its phase by a
    // quarter period. At v = 0 the sine is therefore -1 and the formula reaches b + c; this check
    // returns that value exactly.
    if (u == 1.0f) return b + c;
    const float p = D * 0.3f;
    const float s = p / 4.0f;
    const float v = u - 1.0f;
    return -(c * std::pow(2.0f, 10.0f * v) * std::sin((v * D - s) * (2.0f * kPi) / p)) + b;
}
float easeOutElastic(std::int64_t t, float b, float c, std::int64_t d) {
    const auto [T, D, u, w] = frame(t, d);
    if (T == 0.0f) return b;
    if (u == 1.0f) return b + c;
    const float p = D * 0.3f;
    const float s = p / 4.0f;
    // At u = 0 the sine is -1, which gives c * 1 * -1 + c + b = b.
    return c * std::pow(2.0f, -10.0f * u) * std::sin((u * D - s) * (2.0f * kPi) / p) + c + b;
}
float easeInOutElastic(std::int64_t t, float b, float c, std::int64_t d) {
    const auto [T, D, u, w] = frame(t, d);
    if (T == 0.0f) return b;
    // w equals 2 exactly when T equals D.
    if (w == 2.0f) return b + c;
    const float p = D * 0.45000002f;
    const float s = p / 4.0f;
    const float v = w - 1.0f;
    if (w < 1.0f) return -0.5f * c * std::pow(2.0f, 10.0f * v) * std::sin((v * D - s) * (2.0f * kPi) / p) + b;
    return 0.5f * c * std::pow(2.0f, -10.0f * v) * std::sin((v * D - s) * (2.0f * kPi) / p) + c + b;
}

float easeInBack(std::int64_t t, float b, float c, std::int64_t d) {
    const auto [T, D, u, w] = frame(t, d);
    // Dips below b before rising: u = 0.5 gives about b - 0.0877c.
    return c * p2(u) * ((kBack + 1.0f) * u - kBack) + b;
}
float easeOutBack(std::int64_t t, float b, float c, std::int64_t d) {
    const auto [T, D, u, w] = frame(t, d);
    const float v = u - 1.0f;
    return c * (p2(v) * ((kBack + 1.0f) * v + kBack) + 1.0f) + b;
}
float easeInOutBack(std::int64_t t, float b, float c, std::int64_t d) {
    const auto [T, D, u, w] = frame(t, d);
    // At w = 1 both branches give b + c/2, so the halves meet.
    if (w < 1.0f) return c / 2.0f * (p2(w) * ((kBackInOut + 1.0f) * w - kBackInOut)) + b;
    const float v = w - 2.0f;
    return c / 2.0f * (p2(v) * ((kBackInOut + 1.0f) * v + kBackInOut) + 2.0f) + b;
}

float easeOutBounce(std::int64_t t, float b, float c, std::int64_t d) {
    const auto [T, D, u, w] = frame(t, d);
    // Four parabolic segments split at 1, 2 and 2.5 over 2.75. At u = 1 the last segment gives
    // 0.015625 + 0.984375 = 1, that is b + c.
    if (u < 1.0f / 2.75f) return c * (7.5625f * p2(u)) + b;
    if (u < 2.0f / 2.75f) return c * (7.5625f * p2(u - 1.5f / 2.75f) + 0.75f) + b;
    if (u < 2.5f / 2.75f) return c * (7.5625f * p2(u - 2.25f / 2.75f) + 0.9375f) + b;
    return c * (7.5625f * p2(u - 2.625f / 2.75f) + 0.984375f) + b;
}
// The frames handed on are computed in single precision and truncated.
float easeInBounce(std::int64_t t, float b, float c, std::int64_t d) {
    const auto [T, D, u, w] = frame(t, d);
    // The out curve run backwards from the end, with b = 0: at t = 0 easeOutBounce(d) is c, so the
    // result is b.
    return c - easeOutBounce(static_cast<std::int64_t>(D - T), 0.0f, c, d) + b;
}
float easeInOutBounce(std::int64_t t, float b, float c, std::int64_t d) {
    const auto [T, D, u, w] = frame(t, d);
    // Each half is scaled by 0.5, and the second half is raised by c/2.
    if (T < D / 2.0f) return easeInBounce(static_cast<std::int64_t>(T * 2.0f), 0.0f, c, d) * 0.5f + b;
    return easeOutBounce(static_cast<std::int64_t>(T * 2.0f - D), 0.0f, c, d) * 0.5f + c * 0.5f + b;
}

// Each out-in curve pairs the out and in curves of one family through outIn.
float easeOutInQuad(std::int64_t t, float b, float c, std::int64_t d) { return outIn(easeOutQuad, easeInQuad, t, b, c, d); }
float easeOutInCubic(std::int64_t t, float b, float c, std::int64_t d) { return outIn(easeOutCubic, easeInCubic, t, b, c, d); }
float easeOutInQuart(std::int64_t t, float b, float c, std::int64_t d) { return outIn(easeOutQuart, easeInQuart, t, b, c, d); }
float easeOutInQuint(std::int64_t t, float b, float c, std::int64_t d) { return outIn(easeOutQuint, easeInQuint, t, b, c, d); }
float easeOutInSine(std::int64_t t, float b, float c, std::int64_t d) { return outIn(easeOutSine, easeInSine, t, b, c, d); }
float easeOutInExpo(std::int64_t t, float b, float c, std::int64_t d) { return outIn(easeOutExpo, easeInExpo, t, b, c, d); }
float easeOutInCirc(std::int64_t t, float b, float c, std::int64_t d) { return outIn(easeOutCirc, easeInCirc, t, b, c, d); }
float easeOutInElastic(std::int64_t t, float b, float c, std::int64_t d) { return outIn(easeOutElastic, easeInElastic, t, b, c, d); }
float easeOutInBack(std::int64_t t, float b, float c, std::int64_t d) { return outIn(easeOutBack, easeInBack, t, b, c, d); }
float easeOutInBounce(std::int64_t t, float b, float c, std::int64_t d) { return outIn(easeOutBounce, easeInBounce, t, b, c, d); }

} // namespace easing

std::optional<EnumEasing> easingFromRawValue(std::int64_t raw) {
    // Accepts 0 through 41 inclusive, so EASING_easeLast passes.
    if (raw < EASING_easeNone || raw > EASING_easeLast) return std::nullopt;
    return static_cast<EnumEasing>(raw);
}

EasingFunction easingFunction(EnumEasing type) {
    using namespace easing;
    // Entry i must be the curve for the EnumEasing value i. The static_assert catches a change in
    // count but not a reordering.
    static constexpr EasingFunction kTable[] = {
        easeNone,
        easeInQuad, easeOutQuad, easeInOutQuad, easeOutInQuad,
        easeInCubic, easeOutCubic, easeInOutCubic, easeOutInCubic,
        easeInQuart, easeOutQuart, easeInOutQuart, easeOutInQuart,
        easeInQuint, easeOutQuint, easeInOutQuint, easeOutInQuint,
        easeInSine, easeOutSine, easeInOutSine, easeOutInSine,
        easeInExpo, easeOutExpo, easeInOutExpo, easeOutInExpo,
        easeInCirc, easeOutCirc, easeInOutCirc, easeOutInCirc,
        easeInElastic, easeOutElastic, easeInOutElastic, easeOutInElastic,
        easeInBack, easeOutBack, easeInOutBack, easeOutInBack,
        easeInBounce, easeOutBounce, easeInOutBounce, easeOutInBounce,
    };
    static_assert(std::size(kTable) == EASING_easeLast);
    // Any kind outside 0 through 40, including EASING_easeLast and negative values cast in, gives
    // the linear curve.
    if (type < EASING_easeNone || type >= EASING_easeLast) return easeNone;
    return kTable[type];
}
