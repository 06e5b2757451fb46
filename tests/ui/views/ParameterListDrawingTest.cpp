/*
 * Runs MOQWrappedViewBase's drawing pass into a recording context and checks the ops it records,
 * along with the geometry it leaves on the base. Each test fills the fake controller's parameters
 * and calls pass, which clears the recorder, makes it the current context, draws one frame and
 * pops it again. The tests then filter the recorded fills, strokes, clips and texts by kind and
 * size, and read the hotspot paths and fields the pass wrote on the base. SetUp hands the shared
 * controller to the base. TearDown drains the main run loop so work queued during a pass runs
 * before the fixture goes away.
 */
#include "tests/common/TestSupport.h"
#include "tests/ui/views/ViewsFixtures.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/UIKit.h"
#include "ui/views/MOQWrappedViewBase.h"

#include <gtest/gtest.h>

using Kind = ui::RecordingContext::Kind;
using Op = ui::RecordingContext::Op;
using viewstest::FakeController;
using viewstest::makeParameter;

namespace {
struct ListDrawing : ::testing::Test {
    // Shared so the base can hold it; tests change its parameters between passes and the next pass
    // reads them.
    std::shared_ptr<FakeController> controller = std::make_shared<FakeController>();
    MOQWrappedViewBase base;
    // Kept across passes; pass clears its ops first, so find and texts only ever see the latest
    // pass.
    ui::RecordingContext rec;

    void SetUp() override { base.viewController = controller; }
    // A draw without a controller queues its log on the main run loop, so draining here keeps
    // queued work from outliving the test.
    void TearDown() override { dispatch::RunLoop::main().drain(); }

    // The 512 by 512 default draws at scale 1; a 1024 square draws at scale 2, as
    // FrameOfTwiceTheDesignDrawsTwiceAsLarge shows.
    void pass(CGRect frame = CGRectMake(0, 0, 512, 512)) {
        rec.clearOps();
        // The push and pop bracket only the draw, so rec is the current context just for this one
        // frame.
        UIGraphicsPushContext(&rec);
        base.draw(frame);
        UIGraphicsPopContext();
    }
    // Returns copies of the matching ops in recorded order, so index 0 is the first one drawn.
    std::vector<Op> find(Kind kind, const std::function<bool(const Op&)>& match) const {
        std::vector<Op> out;
        for (const auto& op : rec.ops())
            if (op.kind == kind && match(op)) out.push_back(op);
        return out;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& op : rec.ops())
            if (op.kind == Kind::Text) out.push_back(op.text);
        return out;
    }
    // The thumb: the 8-unit-wide fill of the scroll bar column.
    Op thumb() const {
        // An exact match on width 8 up to rounding; EXPECT_EQ flags zero or several matches, and a
        // default Op is returned so the test can go on.
        auto ops = find(Kind::Fill, [](const Op& o) { return std::abs(o.deviceRect.size.width - 8) < 1e-9; });
        EXPECT_EQ(ops.size(), 1u);
        return ops.empty() ? Op{} : ops[0];
    }
};
} // namespace

// Rows are 90 units apart: 128 rows give 11520 of content, and row 1's hotspots sit 90 below row
// 0's (89 to 179, 133 to 223).
TEST_F(ListDrawing, GeometryOf128Parameters) {
    controller->parameters = viewstest::genericParameters(128);
    pass();
    EXPECT_EQ(base.scrollviewContentHeight, 11520.0);
    ASSERT_EQ(base.values.size(), 128u); // the pass sized the lists
    // The 346-unit track is scaled by the visible share of the content: 346 * 400 / 11520 is about
    // 12.014.
    const double thumbHeight = 346.0 * 400.0 / 11520.0;
    EXPECT_NEAR(thumbHeight, 12.014, 0.001);
    EXPECT_NEAR(thumb().deviceRect.size.height, thumbHeight, 1e-9);
    // At offset 0 the thumb sits at the top of the track, 28 below the list top of 71.
    EXPECT_NEAR(thumb().deviceRect.origin.y, 71 + 28, 1e-9);
    EXPECT_EQ(base.dynamicHotspotSliderPaths[0].bounds(), CGRectMake(72, 89, 339, 41));
    EXPECT_EQ(base.dynamicHotspotMIDIPaths[0].bounds(), CGRectMake(330, 133, 81, 17));
    EXPECT_EQ(base.dynamicHotspotSliderPaths[1].bounds(), CGRectMake(72, 179, 339, 41));
    EXPECT_EQ(base.dynamicHotspotMIDIPaths[1].bounds(), CGRectMake(330, 223, 81, 17));
    // The scroll bar hotspot is 50 wide and starts at 429, so it overlaps the list's right edge at
    // 440.
    EXPECT_EQ(base.hotspotScrollbarPath.bounds(), CGRectMake(429, 71, 50, 400));
    EXPECT_EQ(base.hotspotScrollviewPath.bounds(), CGRectMake(40, 71, 400, 400));
    EXPECT_TRUE(base.hotspotExpertPath.isEmpty());

    // An offset of 1 scrolls to the end, so the clip at x 440 starts one thumb height above 71 +
    // 340: 411 - 12.014 = 398.986.
    base.valueOffset = 1;
    pass();
    auto barClip = find(Kind::Clip, [](const Op& o) { return o.deviceRect.origin.x == 440; });
    ASSERT_EQ(barClip.size(), 1u);
    EXPECT_NEAR(barClip[0].deviceRect.origin.y, 71 + 340 - thumbHeight, 1e-9);
    EXPECT_NEAR(barClip[0].deviceRect.origin.y, 398.986, 0.001);
    // 381 is 71 + 400 - 90, the top of the bottom row, and 18 is the same slider inset row 0 has
    // at 71 + 18 = 89.
    EXPECT_EQ(base.dynamicHotspotSliderPaths[127].bounds().origin.y, 381 + 18); // last row at the bottom
    // At 0.5 the content moves up by half of 11520 - 400, which is 5560.
    base.valueOffset = 0.5;
    pass();
    EXPECT_EQ(base.dynamicHotspotSliderPaths[0].bounds().origin.y, 71 - 5560 + 18);
}

// Three rows take 270 of content, less than the 400-unit list, so the thumb fills the whole
// 346-unit track and no scroll bar hotspot is made.
TEST_F(ListDrawing, FewOrNoParametersFitAndKeepTheScrollBarHotspot) {
    base.isScrollbarActive = true;
    controller->parameters = viewstest::genericParameters(3);
    pass();
    EXPECT_EQ(base.scrollviewContentHeight, 270.0);
    EXPECT_EQ(thumb().color, base.colorContrast); // all rows fit: never drawn active
    EXPECT_NEAR(thumb().deviceRect.size.height, 346, 1e-9);
    EXPECT_TRUE(base.hotspotScrollbarPath.isEmpty());

    controller->parameters.clear();
    pass();
    // With no rows the content height becomes 400, the list's own height, so visible over content
    // is exactly 1.
    EXPECT_EQ(base.scrollviewContentHeight, 400.0);
    EXPECT_EQ(thumb().color, base.colorEmphasize); // ratio exactly 1 follows the flag
    EXPECT_NEAR(thumb().deviceRect.size.height, 346, 1e-9);
    EXPECT_TRUE(base.hotspotScrollbarPath.isEmpty());
}

// With no controller the pass logs, keeps the initial content height of 800 and draws only the two
// title texts.
TEST_F(ListDrawing, WithoutViewControllerLogsAndDrawsTheFrameOnly) {
    base.viewController.reset();
    moqtest::CaptureStdout out;
    pass();
    // The log line is queued on the main run loop, so it is drained before the captured output is
    // read.
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(out.finish(), "WrappedViewBase::ERROR: View controller is nil.\n");
    EXPECT_EQ(base.scrollviewContentHeight, 800.0);
    EXPECT_EQ(texts(), (std::vector<std::string>{"MOQ ORNITONE", "MOQ LABORATORY : "}));
}

// One row of each kind: generic with a unit, indexed with strings, indexed past its strings,
// generic without a unit, a wide range, and two booleans.
TEST_F(ListDrawing, LabelsOfEveryRowKind) {
    const std::vector<std::string> three{"first", "second", "third"};
    controller->parameters = {
        makeParameter(3, "Gain", 0, 1, 0.5f, kAudioUnitParameterUnit_Generic, "dB"),
        makeParameter(4, "Wave", 0, 4, 2.7f, kAudioUnitParameterUnit_Indexed, "st", true, three),
        makeParameter(5, "Step", 0, 4, 3.0f, kAudioUnitParameterUnit_Indexed, "st", true, three),
        makeParameter(6, "Plain", 0, 1, 0.5f),
        makeParameter(7, "Level", -96, 20000, 0, kAudioUnitParameterUnit_Generic, "Hz"),
        makeParameter(8, "Bypass", 0, 1, 0, kAudioUnitParameterUnit_Boolean),
        makeParameter(9, "Mute", 0, 1, 1, kAudioUnitParameterUnit_Boolean),
    };
    // The arrays are filled before the pass so values[6] can be set; a later fill from the pass
    // leaves them as they are.
    base.initializeArrays();
    base.values[6] = 0.5; // any value but 0 shows the switch on
    pass(CGRectMake(0, 0, 512, 512));
    // Slider rows give min, max, address and name, then the value; Wave's 2.7 picks index 2 of
    // three, the third string, while 3.0 is past the strings and shows the number with its unit. A
    // missing unit leaves its space behind, boolean rows show only the name and ON or OFF, and the
    // two titles come last.
    const std::vector<std::string> expected{
        "(min) 0.0 dB", "1.0 dB (max)", "3 : Gain", "0.500 dB",   // min, max, parameter, value
        "(min) 0.0 st", "4.0 st (max)", "4 : Wave", "2.7 (third)",
        "(min) 0.0 st", "4.0 st (max)", "5 : Step", "3.0 st",      // index 3 is past the strings
        "(min) 0.0 ",   "1.0  (max)",   "6 : Plain", "0.500 ",
        "(min) -96.0 Hz", "20000.0 Hz (max)", "7 : Level", "0.000 Hz",
        "8 : Bypass", "OFF",
        "9 : Mute", "ON",
        "MOQ ORNITONE", "MOQ LABORATORY : "};
    EXPECT_EQ(texts(), expected);
    const auto midi = find(Kind::Text, [](const Op& o) { return o.text.rfind("MIDI", 0) == 0; });
    EXPECT_TRUE(midi.empty()); // useMIDI is off
    // Each of the seven rows then gets a MIDI label; row 0's controller is 0 + 16, printed with
    // three digits.
    base.useMIDI = true;
    pass();
    const auto shown = find(Kind::Text, [](const Op& o) { return o.text.rfind("MIDI", 0) == 0; });
    ASSERT_EQ(shown.size(), 7u);
    EXPECT_EQ(shown[0].text, "MIDI : CC 016");
}

// Row 1 is made read-only by the last argument of makeParameter; the six extra rows push the list
// past its visible height.
TEST_F(ListDrawing, KnobOutlineColoursAndIntersectedClips) {
    controller->parameters = {makeParameter(0, "A", 0, 1, 0), makeParameter(1, "B", 0, 1, 1, 0, std::nullopt, false)};
    for (int i = 2; i < 8; ++i) controller->parameters.push_back(makeParameter(AUParameterAddress(i), "X", 0, 1, 0));
    base.initializeArrays();
    base.values[0] = 0;
    base.values[1] = 1;
    pass();
    const UIColor knob = base.colorEmphasize;
    // Knobs are the 14-wide fills in the emphasis colour, one per row.
    auto knobs = find(Kind::Fill, [&](const Op& o) { return o.color == knob && o.deviceRect.size.width == 14; });
    ASSERT_EQ(knobs.size(), 8u); // every row is drawn; the clip hides those below the list
    // The knob travels 321 units, from 2 at value 0 to 323 at value 1, measured from the slider's
    // left edge at 40 + 33.
    EXPECT_EQ(knobs[0].deviceRect.origin.x, 40 + 33 + 2);
    EXPECT_EQ(knobs[0].deviceRect.origin.y, 71 + 30 + 1);
    EXPECT_EQ(knobs[1].deviceRect.origin.x, 40 + 33 + 323);
    // The clip is the slider group's rectangle intersected with the row, the canvas and the list.
    EXPECT_EQ(knobs[0].clipRect, CGRectMake(73, 101, 339, 30)); // slider group within row, canvas and list
    // Row 7 starts at 71 + 7 * 90 = 701, below the list's bottom at 471, so its intersected clip
    // has no height.
    EXPECT_EQ(knobs[7].clipRect.size.height, 0);                 // row 7 lies below the visible list

    // The 388-wide strokes are the row outlines, one per row.
    auto outlines = find(Kind::Stroke, [](const Op& o) { return o.deviceRect.size.width == 388; });
    ASSERT_EQ(outlines.size(), 8u);
    EXPECT_EQ(outlines[0].deviceRect, CGRectMake(47, 76, 388, 80));
    EXPECT_EQ(outlines[0].color, base.colorEmphasize);
    EXPECT_EQ(outlines[1].color, base.colorContrast); // read-only row
    EXPECT_EQ(outlines[0].lineCap, kCGLineCapRound);
    EXPECT_EQ(outlines[0].lineJoin, kCGLineJoinRound);
    base.isParameterActive[1] = true;
    pass();
    outlines = find(Kind::Stroke, [](const Op& o) { return o.deviceRect.size.width == 388; });
    // Setting isParameterActive on the read-only row turns its outline to the signal colour.
    EXPECT_EQ(outlines[1].color, base.colorSignal); // active wins over read-only
}

// A 1024 square is twice the 512 design: the 448-wide outline becomes 896, at twice (31.5, 58).
TEST_F(ListDrawing, FrameOfTwiceTheDesignDrawsTwiceAsLarge) {
    controller->parameters = viewstest::genericParameters(3);
    pass(CGRectMake(0, 0, 1024, 1024));
    EXPECT_EQ(base.scaling, (CGSize{2, 2}));
    auto frame = find(Kind::Stroke, [](const Op& o) { return o.deviceRect.size.width == 896; });
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].deviceRect, CGRectMake(63, 116, 896, 853));
    // 1024 by 512 fits the design at scale 1 and centres it, (1024 - 512) / 2 = 256 across.
    pass(CGRectMake(0, 0, 1024, 512));
    EXPECT_EQ(base.scaling, (CGSize{1, 1}));
    EXPECT_EQ(base.scalingOrigin, (CGPoint{256, 0}));
    frame = find(Kind::Stroke, [](const Op& o) { return o.deviceRect.size.width == 448; });
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].deviceRect.origin.x, 256 + 31.5);
}
