/*
 * Tests easing curves, each a function of the frame t, a start value, a change and a total frame
 * count. It also tests the lookup from raw integers to the curve enumeration and from an
 * enumeration to its function. One table holds the halfway value of every curve in raw-value
 * order, checked together with both ends. Other tests pin exact ends, worked sequences, odd
 * durations and the valid raw range.
 */
#include "support/Easing.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Easing, EveryCurveAtStartMiddleAndEnd) {
    // Value at frame 2 of 4 from 0 to 1, in table order (raw values 0...40).
    const float middle[] = {
        0.5f,
        0.25f, 0.75f, 0.5f, 0.5f,                         // quad
        0.125f, 0.875f, 0.5f, 0.5f,                       // cubic
        0.0625f, 0.9375f, 0.5f, 0.5f,                     // quart
        0.03125f, 0.96875f, 0.5f, 0.5f,                   // quint
        0.2928932f, 0.7071068f, 0.5f, 0.5f,               // sine
        0.03125f, 0.96875f, 0.5f, 0.5f,                   // expo
        0.1339746f, 0.8660254f, 0.5f, 0.5f,               // circ
        -0.015625f, 1.015625f, 0.5f, 0.5f,                // elastic
        -0.0876975f, 1.0876975f, 0.5f, 0.5f,              // back
        0.234375f, 0.765625f, 0.5f, 0.5f,                 // bounce
    };
    // The table needs one entry per raw value below easeLast, so adding a curve without a middle
    // value fails to compile.
    static_assert(std::size(middle) == EASING_easeLast);
    for (std::int64_t raw = 0; raw < EASING_easeLast; ++raw) {
        auto curve = easingFunction(*easingFromRawValue(raw));
        // Every curve must start at the start value and end at start plus change; the middle check
        // then tells the curves apart.
        EXPECT_NEAR(curve(0, 0.0f, 1.0f, 4), 0.0f, 1e-5f) << raw;
        EXPECT_NEAR(curve(2, 0.0f, 1.0f, 4), middle[raw], 1e-5f) << raw;
        EXPECT_NEAR(curve(4, 0.0f, 1.0f, 4), 1.0f, 1e-5f) << raw;
    }
}

TEST(Easing, ExactEndsOfTheExponentialAndElasticCurves) {
    using namespace easing;
    // Exact equality rather than near: these ends must be hit exactly, not merely approached.
    EXPECT_EQ(easeInExpo(0, 3.0f, 1.0f, 4), 3.0f);
    EXPECT_EQ(easeOutExpo(4, 3.0f, 1.0f, 4), 4.0f);
    const float inOutExpo[] = {0.0f, 0.015625f, 0.5f, 0.984375f, 1.0f};
    // At frame 1 of 4 the value is 1/64, or 0.015625, and frame 3 mirrors it to 1 − 1/64.
    for (int t = 0; t <= 4; ++t) EXPECT_EQ(easeInOutExpo(t, 0.0f, 1.0f, 4), inOutExpo[t]) << t;
    for (auto curve : {easeInElastic, easeOutElastic, easeInOutElastic}) {
        EXPECT_EQ(curve(0, 2.0f, 3.0f, 7), 2.0f);
        EXPECT_EQ(curve(7, 2.0f, 3.0f, 7), 5.0f);
    }
    EXPECT_EQ(easeOutBounce(4, 0.0f, 1.0f, 4), 1.0f);
}

TEST(Easing, DocumentedSequences) {
    using namespace easing;
    const float linear[] = {10.0f, 7.5f, 5.0f, 2.5f, 0.0f};
    const float inOutQuart[] = {0.0f, 0.03125f, 0.5f, 0.96875f, 1.0f};
    for (int t = 0; t <= 4; ++t) {
        // Start 10 with change −10 over 4 frames steps down by 2.5 each frame: 10, 7.5, 5, 2.5, 0.
        EXPECT_FLOAT_EQ(easeNone(t, 10.0f, -10.0f, 4), linear[t]);
        EXPECT_FLOAT_EQ(easeInOutQuart(t, 0.0f, 1.0f, 4), inOutQuart[t]);
    }
    // Halfway through two frames, the value is 1 − 0.5⁴ = 0.9375.
    EXPECT_FLOAT_EQ(easeOutQuart(1, 0.0f, 1.0f, 2), 0.9375f);
    // An odd duration: the middle frame already belongs to the in-half.
    const std::pair<int, float> outInQuad[] = {{0, 0.0f}, {1, 0.32f}, {2, 0.52f}, {3, 0.52f}, {5, 1.0f}};
    // Frames 2 and 3 both give 0.52. Each is one step of five into the in-half, at −1 and at +1,
    // which starts from 0.5 and adds 0.5 · (1/5)².
    for (auto [t, v] : outInQuad) EXPECT_NEAR(easeOutInQuad(t, 0.0f, 1.0f, 5), v, 1e-6f) << t;
    // The back curves overshoot, going below the start near the beginning and above the end near
    // the finish.
    EXPECT_LT(easeInBack(1, 0.0f, 1.0f, 10), 0.0f);
    EXPECT_GT(easeOutBack(9, 0.0f, 1.0f, 10), 1.0f);
}

TEST(Easing, RawValuesAndTheLastMarker) {
    // Raw values run from 0 to 41. 41 maps to the easeLast marker, and anything outside that range
    // gives no value.
    EXPECT_FALSE(easingFromRawValue(42));
    EXPECT_FALSE(easingFromRawValue(-1));
    EXPECT_EQ(easingFromRawValue(41), EASING_easeLast);
    // The marker has no curve of its own and falls back to the linear easeNone.
    EXPECT_EQ(easingFunction(EASING_easeLast), &easing::easeNone);
    EXPECT_EQ(easingFunction(EASING_easeOutInBounce), &easing::easeOutInBounce);
}
