/*
 * Covers the parts of MOQWrappedViewBase and the views helpers that need no drawing pass: number
 * and float formatting, ResizingBehavior from raw values, the scaling geometry, filling the
 * per-parameter arrays and the initial colours and sizes. Each test builds its own base, so no
 * state carries between them. The scaling tests use a 512 by 512 design with worked targets. The
 * array test shows the fill needs a controller that has parameters and happens once.
 */
#include "tests/common/TestSupport.h"
#include "tests/ui/views/ViewsFixtures.h"
#include "platform/dispatch/RunLoop.h"
#include "ui/views/MOQWrappedViewBase.h"

#include <clocale>
#include <gtest/gtest.h>

using RB = views::ResizingBehavior;
using viewstest::FakeController;

TEST(ParameterListModel, FormatDigitsPadsAndClamps) {
    MOQWrappedViewBase base;
    // Values are clamped to 0 through 127 and zero-padded to three digits: -1 gives 000 and 143
    // gives 127.
    const std::pair<std::int64_t, const char*> cases[] = {{-1, "000"}, {0, "000"}, {7, "007"},   {10, "010"},
                                                          {99, "099"}, {100, "100"}, {127, "127"}, {143, "127"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(base.formatDigits(value), text) << value;
}

TEST(ParameterListModel, FormatFloat3IsCLocaleFixedPoint) {
    MOQWrappedViewBase base;
    // setlocale with null only queries; a null result falls back to restoring "C".
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    const std::string restore = saved ? saved : "C";
    // If this locale is not installed the call fails and the test runs in the saved locale; either
    // way the output must use a point.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // a decimal comma must not leak in
    EXPECT_EQ(base.formatFloat3(0.5), "0.500");
    EXPECT_EQ(base.formatFloat3(1), "1.000");
    EXPECT_EQ(base.formatFloat3(0.12345), "0.123");
    EXPECT_EQ(base.formatFloat3(-96), "-96.000");
    // Restored so later tests in the process see the locale they started with.
    std::setlocale(LC_NUMERIC, restore.c_str());
}

TEST(ParameterListModel, ShortestFloatTextKeepsAFractionForWholeNumbers) {
    // Whole numbers keep ".0", and 0.1f prints as 0.1 rather than the float's longer exact
    // expansion.
    const std::pair<float, const char*> cases[] = {{0.0f, "0.0"},   {1.0f, "1.0"},         {0.25f, "0.25"},
                                                   {-96.0f, "-96.0"}, {20000.0f, "20000.0"}, {2.7f, "2.7"},
                                                   {0.1f, "0.1"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(views::shortestFloatText(value), text) << value;
}

TEST(ResizingBehaviorTest, RawValuesZeroToThreeOnly) {
    // Only 0 to 3 convert, each to the enumerator with the same value; 4 and -1 give nothing.
    for (std::int64_t raw = 0; raw <= 3; ++raw) {
        auto b = views::resizingBehaviorFromRaw(raw);
        ASSERT_TRUE(b.has_value());
        EXPECT_EQ(std::int64_t(*b), raw);
    }
    EXPECT_FALSE(views::resizingBehaviorFromRaw(4).has_value());
    EXPECT_FALSE(views::resizingBehaviorFromRaw(-1).has_value());
}

// 512 by 512 into 1024 by 768: fit uses min(2, 1.5) = 1.5 for a 768 square at x 128, and fill uses
// max 2 for a 1024 square at y -128. Stretch scales 2 and 1.5, and center keeps 512 at (256, 128).
TEST(ResizingBehaviorTest, WorkedExampleForEveryBehaviourAndBothVariants) {
    struct Case {
        RB behavior;
        CGRect result;
        CGSize scaling;
    } cases[] = {
        {RB::aspectFit, CGRectMake(128, 0, 768, 768), {1.5, 1.5}},
        {RB::aspectFill, CGRectMake(0, -128, 1024, 1024), {2, 2}},
        {RB::stretch, CGRectMake(0, 0, 1024, 768), {2, 1.5}},
        {RB::center, CGRectMake(256, 128, 512, 512), {1, 1}},
    };
    const CGRect design = CGRectMake(0, 0, 512, 512), target = CGRectMake(0, 0, 1024, 768);
    for (const auto& c : cases) {
        MOQWrappedViewBase base;
        // Preset to 9 so the test can see which variant writes the factors.
        base.scaling = CGSize{9, 9};
        EXPECT_EQ(base.applyScaling(design, target, c.behavior), c.result);
        EXPECT_EQ(base.scaling, (CGSize{9, 9})); // the plain variant stores nothing
        EXPECT_EQ(base.applyScalingGlobal(design, target, c.behavior), c.result);
        EXPECT_EQ(base.scaling, c.scaling);
    }
    MOQWrappedViewBase base;
    // The default behaviour fits: min(300, 600) / 512 = 0.5859375 gives a 300 square, centred at
    // (600 - 300) / 2 = 150.
    EXPECT_EQ(base.applyScalingGlobal(design, CGRectMake(0, 0, 300, 600)), CGRectMake(0, 150, 300, 300));
    EXPECT_EQ(base.scaling, (CGSize{0.5859375, 0.5859375}));
    EXPECT_EQ(base.scalingOrigin, (CGPoint{0, 150}));
    // Early returns keep the stored factors.
    EXPECT_EQ(base.applyScalingGlobal(design, design, RB::stretch), design);
    EXPECT_EQ(base.applyScalingGlobal(design, CGRect{}, RB::aspectFill), design);
    EXPECT_EQ(base.scaling, (CGSize{0.5859375, 0.5859375}));
    // A standardised rectangle: negative sizes turn positive.
    EXPECT_EQ(base.applyScaling(CGRectMake(10, 10, -10, -10), CGRectMake(0, 0, 20, 20)), CGRectMake(0, 0, 20, 20));
}

TEST(ParameterListModel, InitializeArraysFillsOnceFromTheViewController) {
    MOQWrappedViewBase base;
    {
        // Scoped so the capture ends before the rest of the test runs; the log is queued, hence
        // the drain.
        moqtest::CaptureStdout out;
        base.initializeArrays();
        dispatch::RunLoop::main().drain();
        EXPECT_EQ(out.finish(), "ERROR: View controller is nil yet.\n");
    }
    EXPECT_TRUE(base.values.empty());

    auto controller = std::make_shared<FakeController>();
    base.viewController = controller;
    // A call is repeated until the controller has parameters; the first non-empty fill sizes all
    // six arrays to the parameter count.
    base.initializeArrays(); // no parameters yet: stays empty, a later call fills
    EXPECT_TRUE(base.dynamicHotspotSliderPaths.empty());
    controller->parameters = viewstest::genericParameters(128);
    base.initializeArrays();
    ASSERT_EQ(base.values.size(), 128u);
    EXPECT_EQ(base.isParameterActive.size(), 128u);
    EXPECT_EQ(base.isMIDIActive.size(), 128u);
    EXPECT_EQ(base.dynamicHotspotSliderPaths.size(), 128u);
    EXPECT_EQ(base.dynamicHotspotMIDIPaths.size(), 128u);
    ASSERT_EQ(base.controllers.size(), 128u);
    for (std::size_t i = 0; i < 128; ++i) {
        // Controller numbers start at 16, so row i gets i + 16, and values and flags start at 0
        // and false.
        EXPECT_EQ(base.controllers[i], std::int64_t(i) + 16);
        EXPECT_EQ(base.values[i], 0.0);
        EXPECT_FALSE(base.isParameterActive[i]);
        EXPECT_FALSE(base.isMIDIActive[i]);
        EXPECT_TRUE(base.dynamicHotspotSliderPaths[i].isEmpty());
    }
    base.values[5] = 0.5;
    controller->parameters = viewstest::genericParameters(3);
    // Once filled, the arrays keep their size and contents even if the parameter count changes.
    base.initializeArrays(); // filled already: nothing changes
    EXPECT_EQ(base.values.size(), 128u);
    EXPECT_EQ(base.values[5], 0.5);
}

TEST(ParameterListModel, InitialValues) {
    MOQWrappedViewBase base;
    EXPECT_EQ(base.colorEmphasize, UIColor(0.489, 0.791, 0.152, 1.0));
    EXPECT_EQ(base.colorContrast, UIColor(0.772, 0.772, 0.772, 1.0));
    EXPECT_EQ(base.colorSignal, UIColor(1.0, 0.3, 0.3, 1.0));
    EXPECT_EQ(base.valueLabelName, "MOQ ORNITONE");
    // 800 is what the content height stays at when a pass has no controller.
    EXPECT_EQ(base.scrollviewContentHeight, 800.0);
    EXPECT_EQ(base.scaling, (CGSize{1, 1}));
    EXPECT_TRUE(base.hotspotScrollviewPath.isEmpty());
}
