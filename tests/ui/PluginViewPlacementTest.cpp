// Where the plug-in view goes on layout passes, and what the gestures do to it:
// first the rules as plain functions, then through the controller's recognisers.

#include "tests/ui/ControllerFixture.h"

#include "ui/PluginViewPlacement.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

using namespace vctest;

TEST(PluginViewPlacementTest, FramesForAreasAndInsets) {
    struct Case {
        const char* what;
        CGFloat w, h, inset;
        bool fitToHeight;
        CGRect expected;
    } cases[] = {
        {"landscape layout pass", 1000, 800, 100, true, CGRectMake(300, 100, 600, 600)},
        {"portrait layout pass", 800, 1000, 100, true, CGRectMake(100, 200, 600, 600)},
        {"double tap", 1000, 800, 0, true, CGRectMake(100, 0, 800, 800)},
        {"fit to width in landscape", 1000, 800, 100, false, CGRectMake(100, 0, 800, 800)},
    };
    // Take the double-tap case: 800 high on a 1000-wide area with no inset gives an 800 square,
    // leaving 100 on each side.
    for (const Case& c : cases)
        EXPECT_EQ(placement::pluginViewFrame(c.w, c.h, c.inset, {c.w, c.h}, 1.0, c.fitToHeight), c.expected) << c.what;
    // The ratio is height over width.
    EXPECT_EQ(placement::pluginViewFrame(1000, 800, 0, {1000, 800}, 2.0, true), CGRectMake(300, 0, 400, 800));
}

TEST(PluginViewPlacementTest, PinchAcceptsWidthsFrom128To2048) {
    struct Case {
        CGFloat scale;
        bool accepted;
    } cases[] = {{127.0 / 64, false}, {2.0, true}, {32.0, true}, {2049.0 / 64, false}};
    for (const Case& c : cases) {
        // Locked starts true so the check after Began can show that a pinch clears it.
        bool locked = true, lockLayout = false;
        CGRect control = CGRectMake(100, 100, 64, 64);
        // The flags act on these locals, as the later checks on locked and lockLayout show; the
        // last member, true here, lets the gestures act.
        placement::GestureFlags flags{locked, lockLayout, control, true};
        placement::pinch(flags, UIGestureRecognizerStateBegan, 1.0, control);
        EXPECT_TRUE(lockLayout);
        EXPECT_FALSE(locked) << "a pinch clears the touch lock";
        // The rectangle passed on Changed is a dummy; the result scales the frame stored at Began.
        // The centre stays at 100 + 64/2 = 132.
        const auto r = placement::pinch(flags, UIGestureRecognizerStateChanged, c.scale, CGRectMake(0, 0, 1, 1));
        EXPECT_EQ(r.has_value(), c.accepted) << c.scale;
        if (r) {
            EXPECT_EQ(r->size.width, 64 * c.scale);
            EXPECT_EQ(r->origin.x + r->size.width / 2, 132.0) << "scaled about its centre";
        }
    }
}

TEST(PluginViewPlacementTest, PanMovesFromTheFrameAtItsStartAndRespectsTheLocks) {
    bool locked = false, lockLayout = false;
    CGRect control{};
    const CGRect start = CGRectMake(10, 20, 300, 300);
    placement::GestureFlags flags{locked, lockLayout, control, true};
    // Began returns no frame, but it stores the start frame in control and holds off layout.
    EXPECT_FALSE(placement::pan(flags, UIGestureRecognizerStateBegan, {}, start));
    EXPECT_TRUE(lockLayout);
    EXPECT_EQ(control, start);
    // Adding (5, -5) to the origin (10, 20) gives (15, 15).
    EXPECT_EQ(placement::pan(flags, UIGestureRecognizerStateChanged, {5, -5}, start), CGRectMake(15, 15, 300, 300));
    EXPECT_EQ(placement::pan(flags, UIGestureRecognizerStateChanged, {50, 0}, start), CGRectMake(60, 20, 300, 300))
        << "the translation is the total since the pan began";
    // Ended stores the final frame in control and releases the layout lock.
    placement::pan(flags, UIGestureRecognizerStateEnded, {}, CGRectMake(60, 20, 300, 300));
    EXPECT_FALSE(lockLayout);
    EXPECT_EQ(control, CGRectMake(60, 20, 300, 300));

    locked = true;
    EXPECT_FALSE(placement::pan(flags, UIGestureRecognizerStateBegan, {}, start));
    EXPECT_FALSE(lockLayout) << "a locked pan does nothing at all";
    // Frozen is built while locked is still true; clearing locked afterwards shows that the false
    // last member alone stops both gestures.
    placement::GestureFlags frozen{locked, lockLayout, control, false};
    locked = false;
    EXPECT_FALSE(placement::pan(frozen, UIGestureRecognizerStateBegan, {}, start));
    EXPECT_FALSE(placement::pinch(frozen, UIGestureRecognizerStateBegan, 1.0, start));
    EXPECT_FALSE(lockLayout);
}

using Placement = ControllerFixture;

TEST_F(Placement, LayoutPassesPlaceTheViewExceptDuringAPan) {
    show();
    // At 1000 x 800 the layout pass gives the same frame as the landscape case above.
    EXPECT_EQ(vc->currentView->frame(), CGRectMake(300, 100, 600, 600));
    vc->panGesture->setState(UIGestureRecognizerStateBegan);
    vc->panGesture->setTranslation({40, 30});
    vc->panGesture->setState(UIGestureRecognizerStateChanged);
    // The translation of (40, 30) moves the origin from (300, 100) to (340, 130).
    EXPECT_EQ(vc->currentView->frame(), CGRectMake(340, 130, 600, 600));
    vc->view()->resize(1000, 801); // a layout pass during the pan
    settle();
    EXPECT_EQ(vc->currentView->frame(), CGRectMake(340, 130, 600, 600));
    vc->panGesture->setState(UIGestureRecognizerStateEnded);
    // Once the pan has ended, the next layout pass places the view again.
    vc->view()->resize(1000, 800);
    settle();
    EXPECT_EQ(vc->currentView->frame(), CGRectMake(300, 100, 600, 600));
}

// A double click on the window fills the area between the buttons along the top
// and the log along the bottom at once, in a wide and in a tall window.
TEST_F(Placement, ADoubleClickFillsTheAreaBetweenTheButtonsAndTheLog) {
    show();
    struct Case {
        int w, h;
        CGRect expected;
    } cases[] = {{1000, 800, CGRectMake(172, 44, 656, 656)}, {600, 900, CGRectMake(0, 122, 600, 600)}};
    for (const Case& c : cases) {
        vc->view()->resize(c.w, c.h);
        settle();
        QTest::mouseDClick(vc->view()->windowHandle(), Qt::LeftButton, {}, QPoint(4, c.h / 2));
        EXPECT_EQ(vc->currentView->frame(), c.expected) << c.w << " x " << c.h;
        settle(); // no layout pass moves it afterwards
        const QRect view = vc->currentView->geometry();
        // The widget's geometry must match the frame, so the placement reaches the Qt widget as
        // well.
        EXPECT_EQ(view, QRectF(ui::toQt(c.expected)).toRect());
        EXPECT_FALSE(view.intersects(vc->logView->geometry())) << c.w << " x " << c.h;
        EXPECT_FALSE(view.intersects(vc->buttonScript->geometry())) << c.w << " x " << c.h;
        EXPECT_EQ(view.height() == c.h - 144 || view.width() == c.w, true) << "it fills the area at its ratio";
    }
}

TEST_F(Placement, FrozenViewIgnoresPanAndPinchButResetsOnDoubleTap) {
    show();
    // The view is frozen first, so the pan and pinch that follow must leave the frame unchanged.
    vc->onFreezeButton(vc->freezeButton);
    const CGRect before = vc->currentView->frame();
    vc->panGesture->setState(UIGestureRecognizerStateBegan);
    vc->panGesture->setTranslation({40, 30});
    vc->panGesture->setState(UIGestureRecognizerStateChanged);
    vc->pinchGesture->setState(UIGestureRecognizerStateBegan);
    vc->pinchGesture->scale = 0.5;
    vc->pinchGesture->setState(UIGestureRecognizerStateChanged);
    EXPECT_EQ(vc->currentView->frame(), before);
    vc->onDoubleTapGesture(*vc->doubleTapGesture);
    // Even frozen, a double tap fills the same area as a double click at 1000 x 800.
    EXPECT_EQ(vc->currentView->frame(), CGRectMake(172, 44, 656, 656));
}

TEST_F(Placement, WhileTheSliderIsShownPanIsLockedButPinchWorksAndUnlocks) {
    show();
    // Showing the slider sets the touch lock, which the pan must respect and the pinch clears.
    vc->onContrastButton(vc->contrastButton);
    ASSERT_TRUE(vc->touchesLocked);
    vc->panGesture->setState(UIGestureRecognizerStateBegan);
    vc->panGesture->setTranslation({40, 30});
    vc->panGesture->setState(UIGestureRecognizerStateChanged);
    EXPECT_EQ(vc->currentView->frame(), CGRectMake(300, 100, 600, 600));
    vc->pinchGesture->setState(UIGestureRecognizerStateBegan);
    vc->pinchGesture->scale = 0.5;
    vc->pinchGesture->setState(UIGestureRecognizerStateChanged);
    // A scale of 0.5 turns the 600 square centred at (600, 400) into a 300 square at (450, 250).
    EXPECT_EQ(vc->currentView->frame(), CGRectMake(450, 250, 300, 300));
    EXPECT_FALSE(vc->touchesLocked);
    // Ending the pinch releases the layout lock and keeps the scaled frame as the control frame.
    vc->pinchGesture->setState(UIGestureRecognizerStateEnded);
    EXPECT_FALSE(vc->lockAutoLayout);
    EXPECT_EQ(vc->controlFrame, CGRectMake(450, 250, 300, 300));
}

TEST_F(Placement, LongPressesShowAndHideTheControlButtons) {
    show();
    vc->longPressGesture->setState(UIGestureRecognizerStateBegan);
    EXPECT_FALSE(vc->contrastButton->isHidden());
    EXPECT_FALSE(vc->freezeButton->isHidden());
    EXPECT_TRUE(vc->touchesLocked);
    vc->longPressGesture->setState(UIGestureRecognizerStateEnded);
    EXPECT_EQ(ui::alpha(*vc->contrastButton), 1.0);
    EXPECT_FALSE(vc->touchesLocked);

    vc->onContrastButton(vc->contrastButton); // the slider shows
    // With the slider showing, a long press hides the buttons and the slider, and it leaves
    // touches unlocked.
    vc->longPressGesture->setState(UIGestureRecognizerStateBegan);
    EXPECT_TRUE(vc->contrastButton->isHidden());
    EXPECT_TRUE(vc->freezeButton->isHidden());
    EXPECT_TRUE(vc->brightnessSlider->isHidden());
    EXPECT_FALSE(vc->touchesLocked);
}

// Real pointer events through the window: drags and Ctrl+wheel over the plug-in
// view and its controls reach the window's pan and pinch, a drag on a row's slider
// stays the row's.
TEST_F(Placement, DragsAndWheelsOverThePluginViewMoveAndScaleIt) {
    // The unit stays held for the whole test so that row 3's parameter can be read after the drag.
    const auto unit = makeUnit();
    show();
    const CGRect centred = CGRectMake(300, 100, 600, 600);
    ASSERT_EQ(vc->currentView->frame(), centred);
    QWindow* window = vc->view()->windowHandle();
    const auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        QTest::mouseMove(window, from + (to - from) / 2);
        QTest::mouseMove(window, to);
        QTest::mouseRelease(window, Qt::LeftButton, {}, to);
        settle();
    };

    drag({304, 104}, {344, 134}); // on the frame around the list
    // The drag moved 40 right and 30 down. Releasing the mouse ends the pan, so the layout lock is
    // off again.
    EXPECT_EQ(vc->currentView->frame(), CGRectMake(340, 130, 600, 600));
    EXPECT_FALSE(vc->lockAutoLayout);
    // The view is recentred so the row drag can be checked against the centred frame.
    vc->centerpluginView();

    (void)vc->mainView->grab(); // one drawing pass: scale and hotspots
    const auto& base = vc->mainView->baseClass();
    // This maps a point in the list's unscaled units to window pixels through the scaling origin
    // and scale found by the drawing pass.
    const auto inWindow = [&](double x, double y) {
        return vc->mainView->mapTo(vc->view(), QPointF(base.scalingOrigin.x + x * base.scaling.width,
                                                        base.scalingOrigin.y + y * base.scaling.height)).toPoint();
    };
    const QPoint row3 = inWindow(200, 71 + 90 * 3 + 38); // the middle of row 3's slider
    ASSERT_EQ(unit->getParameter(3), 1.0f);
    // Row 3's slider is at y = 71 + 270 + 38 = 379 unscaled. Dragging it 60 pixels down lowers the
    // parameter from 1.0.
    drag(row3, row3 + QPoint(0, 60));
    EXPECT_LT(unit->getParameter(3), 1.0f) << "the row took the drag";
    EXPECT_EQ(vc->currentView->frame(), centred);
    EXPECT_FALSE(vc->touchesLocked);

    const QPoint middle(vc->mainView->width() / 2, vc->mainView->height() / 2);
    // Ctrl with a wheel delta of 120 should scale the width by 1.0015^120, about 1.197, so 600
    // becomes about 718, centred on x = 600.
    QWheelEvent wheel(middle, vc->mainView->mapToGlobal(QPointF(middle)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    wheel.setTimestamp(1);
    QApplication::sendEvent(vc->mainView, &wheel);
    const CGRect scaled = vc->currentView->frame();
    EXPECT_NEAR(scaled.size.width, 600 * std::pow(1.0015, 120), 1.0);
    EXPECT_NEAR(scaled.origin.x + scaled.size.width / 2, 600, 1.0) << "scaled about its centre";
    EXPECT_TRUE(vc->lockAutoLayout) << "until the wheel rests";
    // The layout lock stays on after the wheel event and must clear by itself once events are
    // processed.
    EXPECT_TRUE(moqtest::processEventsUntil([&] { return !vc->lockAutoLayout; }));
}
