/*
 * Tests MOQWrappedView as a scrolling list of parameter rows: drags change values, the scroll bar
 * moves the list, MIDI fields change controller numbers, and touches lock the window. The fixture
 * gives a fake controller 128 parameters, with rows 0 to 3 set to a Boolean, an Indexed, a
 * read-only and a generic 0..10 parameter. It pushes every value, then sizes the view 512 or 1024
 * wide and grabs it once, so that drawing sets the scale and the hotspots. Touch points are in
 * design units: at() adds the centring margin to x, and rowY gives the middle of a row's slider.
 * The delegate records every report, and the tests mostly check the last one.
 */
#include "tests/common/TestSupport.h"
#include "tests/common/qt/UiTestSupport.h"
#include "tests/ui/views/ViewsFixtures.h"
#include "platform/dispatch/RunLoop.h"
#include "ui/views/MOQWrappedView.h"

#include <QTest>
#include <gtest/gtest.h>

using viewstest::FakeController;
using viewstest::makeParameter;
using viewstest::RecordingDelegate;

namespace {
// A list control of `width` x 512 after one drawing pass; touches in design units.
struct ListControl : ::testing::TestWithParam<int> {
    std::shared_ptr<FakeController> controller = std::make_shared<FakeController>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    MOQWrappedView view;

    void SetUp() override {
        controller->parameters = viewstest::genericParameters(128);
        // Rows 0 to 3 are visible at the top of the list.
        controller->parameters[0] = makeParameter(0, "Bypass", 0, 1, 0, kAudioUnitParameterUnit_Boolean);
        controller->parameters[1] = makeParameter(1, "Wave", 0, 4, 2, kAudioUnitParameterUnit_Indexed);
        // Row 2 is the one the read-only test drags, and its value of 0.25 must survive the drag.
        controller->parameters[2] = makeParameter(2, "Meter", 0, 1, 0.25f, 0, std::nullopt, false);
        controller->parameters[3] = makeParameter(3, "Level", 0, 10, 5);
        view.delegate = delegate;
        view.setViewController(controller);
        for (std::size_t i = 0; i < controller->parameters.size(); ++i)
            view.setParameter(std::int64_t(i), controller->parameters[i]->value());
        view.resize(GetParam(), 512);
        view.show();
        (void)view.grab(); // one drawing pass: scale and hotspots
    }
    // Runs work still queued on the main loop before the view is destroyed.
    void TearDown() override { dispatch::RunLoop::main().drain(); }

    // A design point as a point of the control (the fitted design is centred).
    QPoint at(double x, double y) const { return QPoint(int(x + (GetParam() - 512) / 2), int(y)); }
    void press(double x, double y) { QTest::mousePress(&view, Qt::LeftButton, {}, at(x, y)); }
    void move(double x, double y) { QTest::mouseMove(&view, at(x, y)); }
    void release(double x, double y) { QTest::mouseRelease(&view, Qt::LeftButton, {}, at(x, y)); }
    // The list starts at 71 and each row takes 90 units, so row 3's slider middle is at 71 + 270 +
    // 38 = 379.
    static double rowY(int row) { return 71 + 90 * row + 18 + 20; } // middle of the row's slider
    const MOQWrappedViewBase& base() const { return view.baseClass(); }
    viewstest::Report last() const {
        // An empty report stands in when nothing has been reported yet.
        return delegate->reports.empty() ? viewstest::Report{} : delegate->reports.back();
    }
};
} // namespace

TEST_P(ListControl, DragsMapTheWayOfTheFingerOntoValues) {
    struct Case {
        int row;
        double startValue; // normalised
        double up;         // design units up
        double expectedNormal;
        float reported;
    } cases[] = {
        {3, 0.5, 100, 0.75, 7.5f},  // generic, range 0..10: 400 units span the range
        {3, 0.5, 0, 0.5, 5.0f},     // back at the start point
        {1, 0.5, 100, 1.0, 4.0f},   // Indexed 0..4: 100 units; whole numbers toward zero
        {1, 0.5, 30, 0.8, 3.0f},    // 3.2 reported as 3
        {0, 0.0, 20, 1.0, 1.0f},    // Boolean: 20 units
        {0, 0.0, 5, 0.25, 0.25f},   // not snapped while dragged
        {3, 0.5, -300, 0.0, 0.0f},  // down past the end
    };
    for (const auto& c : cases) {
        // These rows all have a minimum of 0, so start times max is the real value.
        view.setParameter(c.row, float(c.startValue) * controller->parameters[c.row]->maxValue());
        const double y = rowY(c.row);
        press(200, y);
        // A press on a row's slider enters the mode "value" followed by the row number.
        EXPECT_EQ(view.currentEditingMode(), "value" + std::to_string(c.row));
        move(200, y - c.up);
        release(200, y - c.up);
        EXPECT_NEAR(base().values[c.row], c.expectedNormal, 1e-6) << c.row << " up " << c.up;
        EXPECT_EQ(last().kind, "parameter");
        EXPECT_EQ(last().index, c.row);
        EXPECT_NEAR(last().value, c.reported, 1e-5) << c.row << " up " << c.up;
    }
    // Equal movement right and down changes nothing.
    view.setParameter(3, 5);
    // A move of 60 to the right and 60 down leaves the value where it was.
    press(200, rowY(3));
    move(260, rowY(3) + 60);
    release(260, rowY(3) + 60);
    EXPECT_NEAR(base().values[3], 0.5, 1e-9);
}

TEST_P(ListControl, ReadOnlyParametersReportTheirValueAndKeepIt) {
    press(200, rowY(2));
    move(200, rowY(2) - 80);
    move(200, rowY(2) - 90);
    release(200, rowY(2) - 90);
    // Two moves give two reports, both of kind "readonly" carrying the unchanged value.
    ASSERT_EQ(delegate->reports.size(), 2u);
    EXPECT_EQ(delegate->reports[0].kind, "readonly");
    EXPECT_EQ(delegate->reports[0].index, 2);
    EXPECT_EQ(delegate->reports[0].value, 0.25f);
    EXPECT_NEAR(base().values[2], 0.25, 1e-9);
}

TEST_P(ListControl, ScrollBarDragMovesTheListAndOverflowSelectsScroll) {
    // x 435 lies inside both the list and the scroll bar.
    press(435, 200); // inside both the list and the scroll bar: the scroll bar wins
    EXPECT_EQ(view.currentEditingMode(), "scroll");
    EXPECT_TRUE(base().isScrollbarActive);
    // 500 units down gives an offset of 0.5, so 1000 units span the whole list; 1500 clamps at 1,
    // and moving back above the start clamps at 0.
    move(435, 200 + 500);
    EXPECT_NEAR(base().valueOffset, 0.5, 1e-9);
    move(435, 200 + 1500);
    EXPECT_NEAR(base().valueOffset, 1.0, 1e-9);
    move(435, 100);
    EXPECT_NEAR(base().valueOffset, 0.0, 1e-9);
    release(435, 100);
    EXPECT_FALSE(base().isScrollbarActive);
    // Each of the three moves reports an option with index 0 and value 0.
    ASSERT_EQ(delegate->reports.size(), 3u);
    for (const auto& r : delegate->reports) {
        EXPECT_EQ(r.kind, "option");
        EXPECT_EQ(r.index, 0);
        EXPECT_EQ(r.value, 0.0f);
    }
}

TEST_P(ListControl, MidiFieldDragChangesTheControllerNumber) {
    // The MIDI field of row 3, 62 + 8 units below the top of the row.
    const double y = 71 + 90 * 3 + 62 + 8;
    press(370, y);
    EXPECT_EQ(view.currentEditingMode(), "midi3");
    EXPECT_TRUE(base().isMIDIActive[3]);
    EXPECT_TRUE(base().isParameterActive[3]);
    move(370, y - 400);
    EXPECT_EQ(base().controllers[3], 82); // 19/127 + 0.5 = 0.6496
    // The reverse lookup finds row 3 from the new controller number.
    EXPECT_EQ(view.getParameterForController(82), 3);
    release(370, y - 400);
    EXPECT_FALSE(base().isMIDIActive[3]);
    EXPECT_EQ(last().kind, "option");
}

TEST_P(ListControl, TouchesLockTheWindowOnlyOnHotspotsAndIgnorePushes) {
    press(200, rowY(3));
    EXPECT_TRUE(controller->touchesLocked);
    EXPECT_TRUE(view.isLocked());
    EXPECT_TRUE(base().isParameterActive[3]);
    move(200, rowY(3) - 100);
    view.setParameter(3, 1.0f); // pushed during the touch: ignored
    // While a touch holds a row, pushed values for that row are dropped.
    EXPECT_NEAR(base().values[3], 0.75, 1e-9);
    release(200, rowY(3) - 100);
    EXPECT_FALSE(controller->touchesLocked);
    EXPECT_FALSE(base().isParameterActive[3]);
    EXPECT_NEAR(base().values[3], 0.75, 1e-9); // kept until the next push
    view.setParameter(3, 1.0f);
    // After release, the push applies: 1.0 on the range 0..10 is 0.1.
    EXPECT_NEAR(base().values[3], 0.1, 1e-6);

    controller->touchesLocked = true;
    // A press on no hotspot clears the lock that was set by hand and enters no mode, yet pushes
    // are still dropped until the finger is lifted.
    press(5, 5); // no hotspot
    EXPECT_EQ(view.currentEditingMode(), "");
    EXPECT_FALSE(controller->touchesLocked);
    view.setParameter(3, 5.0f); // still ignored until the finger is lifted
    EXPECT_NEAR(base().values[3], 0.1, 1e-6);
    release(5, 5);

    press(200, rowY(3));
    ASSERT_TRUE(controller->touchesLocked);
    // Hiding the view ends the touch and clears the lock, the active flag and the mode.
    view.hide(); // cancels the touch
    EXPECT_FALSE(controller->touchesLocked);
    EXPECT_FALSE(view.isLocked());
    EXPECT_FALSE(base().isParameterActive[3]);
    EXPECT_EQ(view.currentEditingMode(), "");
}

TEST_P(ListControl, BetweenRowsTheListIsHitButNoRow) {
    // At y 76, between the top of the list and row 0's slider, the list takes the touch and locks
    // the window but reports nothing.
    press(200, 71 + 5); // above row 0's slider
    EXPECT_EQ(view.currentEditingMode(), "view");
    EXPECT_TRUE(controller->touchesLocked);
    move(200, 20);
    release(200, 20);
    EXPECT_TRUE(delegate->reports.empty());
}

// At 512 wide there is no margin; at 1024 the design is shifted 256 to the right.
INSTANTIATE_TEST_SUITE_P(SquareAndWide, ListControl, ::testing::Values(512, 1024));

TEST(ListControlErrors, TheThreeErrorLines) {
    auto controller = std::make_shared<FakeController>();
    controller->parameters = viewstest::genericParameters(3);
    MOQWrappedView view;
    view.setViewController(controller);
    view.resize(512, 512);
    view.show(); // a hidden list draws nothing, so it would have no hotspots
    // The push before the grab builds the lists for 3 parameters.
    view.setParameter(0, 0.5f);
    (void)view.grab();
    moqtest::CaptureStdout out;
    controller->parameters = viewstest::genericParameters(4);
    // With 4 parameters against lists built for 3, the next touches give the count errors.
    view.setParameter(0, 0.5f); // lists of 3, parameters 4
    // Raw touches use design points directly, which is correct here because the width is 512 and
    // there is no margin.
    view.touchesBegan(UITouch{{200, 71 + 38}});
    view.touchesMoved(UITouch{{200, 71}});
    view.touchesEnded(UITouch{{200, 71}});
    controller->parameters = viewstest::genericParameters(3);
    int reads = 0;
    controller->onGetParameters = [&] {
        // The second read of the parameters during a move empties them, so the index no longer
        // fits.
        if (++reads == 2) controller->parameters.resize(0); // the list shrinks inside one move
    };
    view.touchesBegan(UITouch{{200, 71 + 38}});
    reads = 0;
    view.touchesMoved(UITouch{{200, 71}});
    view.touchesEnded(UITouch{{200, 71}});
    dispatch::RunLoop::main().drain();
    const std::string text = out.finish();
    SCOPED_TRACE(text);
    EXPECT_NE(text.find("MOQWrappedView::ERROR: There is a problem with the arrays count.\n"), std::string::npos);
    EXPECT_NE(text.find("MOQWrappedView::ERROR: The parameter count does not fit the controls count.\n"),
              std::string::npos);
    EXPECT_NE(text.find("MOQWrappedView::ERROR: The parameter index exceeds the available count.\n"),
              std::string::npos);
    // The view also prints every change of editing mode.
    EXPECT_NE(text.find("Current editing mode is 'view'.\nMOQWrappedView: Current editing mode is 'value0'.\n"),
              std::string::npos);
}

TEST(ListControlBasics, ContrastNormalsControllersAndSilentPushes) {
    MOQWrappedView view;
    view.setContrast(0.15);
    CGFloat r, g, b, a;
    view.baseClass().colorContrast.getRed(&r, &g, &b, &a);
    // setContrast 0.15 gives components of 1 - 0.15 = 0.85, with alpha 1.
    EXPECT_DOUBLE_EQ(r, 0.85);
    EXPECT_DOUBLE_EQ(b, 0.85);
    EXPECT_EQ(a, 1.0);

    struct Case {
        float in, min, max, toNormal, toReal;
    } cases[] = {{5, 0, 10, 0.5f, 10}, {15, 0, 10, 1, 10}, {-1, 0, 10, 0, 0},
                 {0.5f, 0, 10, 0.05f, 5}, {1.5f, 0, 10, 0.15f, 10}, {7, 3, 3, 0, 0}};
    // Both conversions clamp: 15 becomes a normal of 1, 1.5 a real value of 10, -1 zero; with min
    // equal to max, both give 0.
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(MOQWrappedView::realValueToNormal(c.in, c.min, c.max), c.toNormal) << c.in;
        EXPECT_FLOAT_EQ(MOQWrappedView::normalValueToReal(c.in, c.min, c.max), c.toReal) << c.in;
    }

    moqtest::CaptureStdout out;
    // With no view controller, the push does nothing and prints nothing.
    view.setParameter(0, 1.0f); // no view controller: nothing, silently
    auto controller = std::make_shared<FakeController>();
    controller->parameters = viewstest::genericParameters(128);
    view.setViewController(controller);
    view.setParameter(128, 1.0f); // index equal to the count
    view.setParameter(-1, 1.0f);  // negative
    // Indices of 128 and -1 are dropped silently and build no values.
    EXPECT_TRUE(view.baseClass().values.empty());
    view.setParameter(0, 1.0f);
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(out.finish(), "");
    EXPECT_EQ(view.baseClass().values[0], 1.0);
    // By default, controller 19 maps to row 3, while 0 and 15 map to no row, -1.
    EXPECT_EQ(view.getParameterForController(19), 3);
    EXPECT_EQ(view.getParameterForController(0), -1);
    EXPECT_EQ(view.getParameterForController(15), -1);
}
