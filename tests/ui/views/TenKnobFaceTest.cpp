/*
 * Tests the ten-knob face MOQTemplateView and its drawing base. Drawing tests run drawMain or
 * drawSymbolKnob into a recording context and read the ops, the stored scale and origin, and the
 * hotspot paths. The touch tests show a real widget so one paint sets viewScale and viewOrigin,
 * then send QTest mouse events at design points mapped into widget pixels. Each gesture is checked
 * against the knob values, the bypass flags, the controller's touch lock, the delegate's reports
 * and the UIControl signals. The last tests cover the setters, which log each call, and a
 * screenshot.
 */
#include "tests/common/TestSupport.h"
#include "tests/common/qt/UiTestSupport.h"
#include "tests/ui/views/ViewsFixtures.h"
#include "platform/ui/UIKit.h"
#include "ui/views/MOQTemplateView.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using Kind = ui::RecordingContext::Kind;
using Op = ui::RecordingContext::Op;
using RB = views::ResizingBehavior;

namespace {
// Runs one drawMain pass and returns its ops in recorded order; the fit of the frame is stored on
// base as a side effect.
std::vector<Op> drawFace(MOQTemplateViewBase& base, CGRect frame, RB resizing = RB::aspectFit) {
    ui::RecordingContext rec;
    UIGraphicsPushContext(&rec);
    base.drawMain(frame, resizing);
    UIGraphicsPopContext();
    return rec.ops();
}

// Records each (address, value) the view reports, in order, so tests can read the last one.
class Recorder : public MOQTemplateViewDelegate {
public:
    std::vector<std::pair<std::int64_t, float>> reports;
    void onMOQTemplateViewParameter(std::int64_t a, float v) override { reports.emplace_back(a, v); }
};
} // namespace

TEST(TenKnobFace, ValueTextRoundsHalvesAwayFromZero) {
    // The value times 100, with halves rounded away from zero: 0.125 gives 12.5 and so 13, -0.125
    // gives -13. NaN, infinity and 1e300 give an empty string.
    const std::pair<double, const char*> cases[] = {{0, "0"},       {1, "100"}, {0.5, "50"},   {0.125, "13"},
                                                    {-0.125, "-13"}, {0.375, "38"}, {1.5, "150"}, {NAN, ""},
                                                    {INFINITY, ""},  {1e300, ""}};
    for (const auto& [value, text] : cases) EXPECT_EQ(views::knobValueText(value), text) << value;
}

TEST(TenKnobFace, FitStoresTheScaleUnlessItReturnsEarly) {
    struct Case {
        CGRect frame;
        RB resizing;
        CGSize scale;
    } cases[] = {
        {CGRectMake(0, 0, 512, 340), RB::aspectFit, {0, 0}}, // equals the design: scale 1, nothing stored
        {CGRect{}, RB::aspectFit, {0, 0}},
        {CGRectMake(0, 0, 1024, 340), RB::aspectFit, {1, 1}},
        {CGRectMake(0, 0, 512, 680), RB::aspectFit, {1, 1}},
        {CGRectMake(0, 0, 1024, 340), RB::aspectFill, {2, 2}},
        {CGRectMake(0, 0, 1024, 340), RB::stretch, {2, 1}},
    };
    for (const auto& c : cases) {
        MOQTemplateViewBase base;
        drawFace(base, c.frame, c.resizing);
        EXPECT_EQ(base.viewScale, c.scale);
        // The hotspots are design rectangles, whatever the frame.
        EXPECT_EQ(base.hotspotParam1Path.bounds(), CGRectMake(33, 39, 88, 100));
        EXPECT_EQ(base.hotspotParam10Path.bounds(), CGRectMake(385, 153, 88, 100));
        EXPECT_EQ(base.hotspotBypassPath.bounds(), CGRectMake(47, 267, 88, 35));
        EXPECT_EQ(base.hotspotCaptionPath.bounds(), CGRectMake(269, 271, 204, 30));
    }
    // At 512 by 680 the fit is 1, and the face is centred down by (680 - 340) / 2 = 170.
    MOQTemplateViewBase base;
    const auto ops = drawFace(base, CGRectMake(0, 0, 512, 680));
    ASSERT_FALSE(ops.empty());
    // The frame, shifted 170 down.
    EXPECT_NEAR(ops[0].deviceRect.origin.x, 13.5, 1e-9);
    EXPECT_NEAR(ops[0].deviceRect.origin.y, 19.5 + 170, 1e-9);
    EXPECT_NEAR(ops[0].deviceRect.size.width, 480, 1e-9);
    EXPECT_EQ(base.viewOrigin, (CGPoint{0, 170}));
}

TEST(TenKnobFace, KnobsButtonAndTitle) {
    MOQTemplateViewBase base;
    base.valueParam3 = 0.5;
    base.isParam3Selected = true;
    base.isParam1Active = true;
    base.isBypassSelected = true;
    const auto ops = drawFace(base, CGRectMake(0, 0, 512, 340));
    std::vector<std::string> texts;
    for (const auto& op : ops)
        if (op.kind == Kind::Text) texts.push_back(op.text);
    // One button label, a name and a value for each of the ten knobs, and the title last: 1 + 20 +
    // 1 = 22.
    ASSERT_EQ(texts.size(), 22u);
    EXPECT_EQ(texts[0], "bypass");
    EXPECT_EQ(texts[1], "param 1");
    EXPECT_EQ(texts[2], "50");
    EXPECT_EQ(texts[20], "50");
    EXPECT_EQ(texts.back(), "MOQ 10 PARAMETERS");

    // Rings: knob 1 active (1.5 times), the others 1.1 times, each about its centre.
    std::vector<Op> rings;
    // Rings are the 3-wide strokes narrower than 100; both sizes come from a 50-wide ring, since
    // 75 / 1.5 = 55 / 1.1 = 50.
    for (const auto& op : ops)
        if (op.kind == Kind::Stroke && op.lineWidth == 3 && op.deviceRect.size.width < 100) rings.push_back(op);
    ASSERT_EQ(rings.size(), 10u);
    EXPECT_NEAR(rings[0].deviceRect.size.width, 75, 1e-9);
    EXPECT_NEAR(rings[0].deviceRect.origin.x, 77.5 - 1.5 * 24, 1e-9);
    EXPECT_NEAR(rings[1].deviceRect.size.width, 55, 1e-9);
    EXPECT_EQ(rings[2].color, base.colorActive); // selected knob
    EXPECT_EQ(rings[1].color, base.colorMain);
    for (const auto& op : ops) {
        if (op.kind != Kind::Text) continue;
        // Knob texts keep the main colour when selected; the selected button's label does not.
        EXPECT_EQ(op.color, op.text == "bypass" ? base.colorActive : base.colorMain) << op.text;
    }
}

TEST(TenKnobFace, PointerTurnsWithTheValue) {
    // Draws one 90 by 90 knob and returns the first 4-wide stroke, the pointer, or an empty
    // rectangle if there is none.
    auto pointerOf = [](double value) {
        MOQTemplateViewBase base;
        ui::RecordingContext rec;
        UIGraphicsPushContext(&rec);
        base.drawSymbolKnob(CGRectMake(0, 0, 90, 90), RB::aspectFit, value, "k", false);
        UIGraphicsPopContext();
        for (const auto& op : rec.ops())
            if (op.kind == Kind::Stroke && op.lineWidth == 4) return op.deviceRect;
        return CGRect{};
    };
    const CGRect up = pointerOf(0.5), left = pointerOf(0), right = pointerOf(1);
    // At 0.5 the pointer stands straight up from the centre near (46, 45.5), with its top 18 above
    // it.
    EXPECT_NEAR(up.origin.x, 46, 1e-9);
    EXPECT_NEAR(up.origin.y, 45.5 - 18, 1e-9);
    EXPECT_LT(left.origin.x, 46 - 10); // turned anticlockwise, towards the left end dot
    EXPECT_GT(left.origin.y + left.size.height, 45.5 + 10);
    EXPECT_GT(right.origin.x + right.size.width, 46 + 10);
}

namespace {
// A face of `width` x `height` after one drawing pass; touches in design units.
struct FaceControl : ::testing::Test {
    // The view drives the controller's touchesLocked flag during gestures; the tests check it
    // after each press and release.
    std::shared_ptr<viewstest::FakeController> controller = std::make_shared<viewstest::FakeController>();
    std::shared_ptr<Recorder> delegate = std::make_shared<Recorder>();
    MOQTemplateView view;
    double scale = 1, shiftX = 0;

    // The grab forces a paint, which is what stores viewScale and viewOrigin; at() needs both.
    void show(int width, int height) {
        view.resize(width, height);
        view.show();
        (void)view.grab();
        scale = view.baseClass().viewScale.width;
        shiftX = view.baseClass().viewOrigin.x;
    }
    void wire() {
        view.setViewController(controller);
        view.delegate = delegate;
    }
    // Maps design units to widget pixels; no vertical shift is added, so the tests use heights
    // where the fit has none.
    QPoint at(double x, double y) const { return QPoint(int(x * scale + shiftX), int(y * scale)); }
};
} // namespace

// Knob 4 sits at design (341, 90). Each case starts at 0.25, and 100 points of travel add 0.5, so
// the range is 200 points. Moving right counts like moving up (50 + 50 acts as 100 up), the value
// is clamped to 0 to 1, and a press without a move keeps 0.25.
TEST_F(FaceControl, KnobDragsFollowTheWaySinceTouchDown) {
    wire();
    show(1024, 340); // scale 1, centred 256 to the right
    struct Case {
        double up, right, expected;
    } cases[] = {{100, 0, 0.75}, {300, 0, 1.0}, {-100, 0, 0.0}, {50, 50, 0.75}, {0, 0, 0.25}};
    for (const auto& c : cases) {
        view.baseClass().valueParam4 = 0.25;
        QTest::mousePress(&view, Qt::LeftButton, {}, at(341, 90));
        EXPECT_EQ(view.hotspotMode(), "param4");
        EXPECT_TRUE(view.baseClass().isParam4Active);
        EXPECT_TRUE(controller->touchesLocked);
        QTest::mouseMove(&view, at(341 + c.right, 90 - c.up));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, at(341 + c.right, 90 - c.up));
        EXPECT_NEAR(view.baseClass().valueParam4, c.expected, 1e-6) << c.up << "," << c.right;
        // The drag and the release each report, so at least two reports arrive per gesture.
        ASSERT_GE(delegate->reports.size(), 2u);
        EXPECT_EQ(delegate->reports.back().first, 4);
        EXPECT_NEAR(delegate->reports.back().second, c.expected, 1e-6);
        EXPECT_FALSE(view.baseClass().isParam4Active);
        EXPECT_FALSE(controller->touchesLocked);
    }
}

// 50 design units up are 100 widget pixels at scale 2; divided by the scale twice they count as
// 25, so 0.25 + 25 / 200 = 0.375.
TEST_F(FaceControl, DragIsDividedByTheScaleTwice) {
    wire();
    show(1024, 680); // scale 2
    ASSERT_EQ(scale, 2);
    view.baseClass().valueParam1 = 0.25;
    QTest::mousePress(&view, Qt::LeftButton, {}, at(77, 90));
    QTest::mouseMove(&view, at(77, 90 - 50)); // 100 points up count as 25
    EXPECT_NEAR(view.baseClass().valueParam1, 0.375, 1e-6);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at(77, 90 - 50));
}

TEST_F(FaceControl, BypassTogglesAndEventsAreSent) {
    wire();
    show(1024, 340);
    QSignalSpy down(&view, &UIControl::touchDown), changed(&view, &UIControl::valueChanged),
        upInside(&view, &UIControl::touchUpInside), upOutside(&view, &UIControl::touchUpOutside);
    // The bypass button sits at design (90, 283); pressing it selects and activates it at once.
    QTest::mousePress(&view, Qt::LeftButton, {}, at(90, 283));
    EXPECT_TRUE(view.baseClass().isBypassSelected);
    EXPECT_TRUE(view.baseClass().isBypassActive);
    QTest::mouseMove(&view, at(120, 250));
    // Releasing away from the button clears the active flag but keeps the selection, and still
    // counts as a release inside the view.
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at(120, 250));
    EXPECT_FALSE(view.baseClass().isBypassActive);
    QTest::mouseClick(&view, Qt::LeftButton, {}, at(90, 283));
    EXPECT_FALSE(view.baseClass().isBypassSelected);
    ASSERT_EQ(delegate->reports.size(), 2u);
    // Address 0 is the bypass; it reports 1 when it turns on and 0 when it turns off.
    EXPECT_EQ(delegate->reports[0], (std::pair<std::int64_t, float>{0, 1.0f}));
    EXPECT_EQ(delegate->reports[1], (std::pair<std::int64_t, float>{0, 0.0f}));
    EXPECT_EQ(down.count(), 2);
    EXPECT_EQ(changed.count(), 3); // the drag and each release's final move
    EXPECT_EQ(upInside.count(), 2);
    EXPECT_EQ(upOutside.count(), 0);

    controller->touchesLocked = true;
    // A press on no hotspot still unlocks the controller's touches but sends no touchDown.
    QTest::mousePress(&view, Qt::LeftButton, {}, at(5, 5)); // no hotspot
    EXPECT_FALSE(controller->touchesLocked);
    EXPECT_EQ(down.count(), 2);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at(5, 5));
    EXPECT_EQ(upInside.count(), 3);
}

TEST_F(FaceControl, WithoutControllerOrDelegateTouchesDoLittle) {
    // With neither controller nor delegate a click changes nothing and sends no signal.
    show(1024, 340);
    QSignalSpy down(&view, &UIControl::touchDown), upInside(&view, &UIControl::touchUpInside),
        cancel(&view, &UIControl::touchCancel);
    QTest::mouseClick(&view, Qt::LeftButton, {}, at(90, 283));
    EXPECT_FALSE(view.baseClass().isBypassSelected);
    EXPECT_EQ(down.count() + upInside.count(), 0);

    // With a controller but no delegate a press still does not select, yet the release unlocks
    // touches and sends touchUpInside.
    view.setViewController(controller); // a controller but no delegate
    QTest::mousePress(&view, Qt::LeftButton, {}, at(90, 283));
    EXPECT_FALSE(view.baseClass().isBypassSelected);
    controller->touchesLocked = true;
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at(90, 283));
    EXPECT_FALSE(controller->touchesLocked);
    EXPECT_EQ(down.count(), 0);
    EXPECT_EQ(upInside.count(), 1);
    QTest::mousePress(&view, Qt::LeftButton, {}, at(90, 283));
    // Hiding the view in the middle of a press sends touchCancel.
    view.hide();
    EXPECT_EQ(cancel.count(), 1);
}

TEST_F(FaceControl, NothingIsHitBeforeTheFaceHasAScale) {
    wire();
    // Here the scale stays 0, so at() would map every point to the origin; raw widget points are
    // used instead.
    view.resize(512, 340); // the design size: the fit returns early and the scale stays zero
    view.show();
    (void)view.grab();
    EXPECT_EQ(view.baseClass().viewScale, (CGSize{0, 0}));
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(90, 283));
    EXPECT_EQ(view.hotspotMode(), "");
    EXPECT_FALSE(view.baseClass().isBypassSelected);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(90, 283));
}

TEST(FaceSetters, ParametersAndContrast) {
    // No controller or delegate is set; each setter call still logs one line.
    MOQTemplateView view;
    moqtest::CaptureStdout out;
    view.setParameter(0, 1.0f);
    const bool on = view.baseClass().isBypassSelected;
    // Only 1.0 turned the bypass on; 0.999 turns it off again.
    view.setParameter(0, 0.999f);
    view.setParameter(3, 1.5f);
    view.setParameter(11, 1.0f);
    EXPECT_EQ(out.finish(),
              "editor received parameter : address: 0, value: 1.0\n"
              "editor received parameter : address: 0, value: 0.999\n"
              "editor received parameter : address: 3, value: 1.5\n"
              "editor received parameter : address: 11, value: 1.0\n");
    EXPECT_TRUE(on);
    EXPECT_FALSE(view.baseClass().isBypassSelected);
    EXPECT_EQ(view.baseClass().valueParam3, 1.5); // not clamped
    // The contrast colour's red is 1 - 0.15 = 0.85, the inverted one's is 0.15, and colorMain
    // takes the contrast colour.
    view.setContrast(0.15);
    CGFloat r, g, b, a;
    view.baseClass().colorContrast.getRed(&r, &g, &b, &a);
    EXPECT_DOUBLE_EQ(r, 0.85);
    view.baseClass().colorContrastInverted.getRed(&r, &g, &b, &a);
    EXPECT_DOUBLE_EQ(r, 0.15);
    EXPECT_EQ(view.baseClass().colorMain, view.baseClass().colorContrast);
}

// 1024 by 680 fits the face at scale 2; the flags set before showing are what the picture shows.
TEST(FaceScreenshot, TenKnobFace) {
    UIView window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(30, 30, 30));
    window.setPalette(palette);
    window.resize(1024, 680);
    auto* face = ui::makeChild<MOQTemplateView>(static_cast<QWidget*>(&window));
    face->setGeometry(0, 0, 1024, 680);
    face->baseClass().valueParam2 = 0;
    face->baseClass().valueParam3 = 1;
    face->baseClass().valueParam4 = 0.125;
    face->baseClass().isParam7Active = true;
    face->baseClass().isParam9Selected = true;
    face->baseClass().isBypassSelected = true;
    window.show();
    EXPECT_TRUE(moqtest::saveScreenshot(window, "ten-knob-face.png").has_value());
}
