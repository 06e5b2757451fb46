/*
 * Tests check how UIControl turns Qt mouse and touch input into calls to touchesBegan, Moved,
 * Ended and Cancelled and into its touch signals. They use ProbeControl, which logs each call with
 * its location and keeps the rects passed to draw. The fixture places the probe at (20, 30) with
 * size 100 by 80 inside a shown 200 by 200 UIView, so logged locations are in control coordinates.
 * Later tests cover UIView subview order, frames under a scale transform, and text and button
 * targets of simple widgets.
 */
#include "tests/common/qt/UiTestSupport.h"
#include "platform/ui/UIKit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// Records its touches and paints a red square at (10, 10, 20, 20).
class ProbeControl : public UIControl {
public:
    using UIControl::UIControl;
    // Entries read "phase x,y", with the coordinates truncated to integers.
    std::vector<std::string> log;
    std::vector<CGRect> drawn;

    // Each override logs and then calls the base, so the base still emits its signals and tracks
    // the touch.
    void touchesBegan(const UITouch& t) override { record("began", t); UIControl::touchesBegan(t); }
    void touchesMoved(const UITouch& t) override { record("moved", t); UIControl::touchesMoved(t); }
    void touchesEnded(const UITouch& t) override { record("ended", t); UIControl::touchesEnded(t); }
    void touchesCancelled(const UITouch& t) override { record("cancelled", t); UIControl::touchesCancelled(t); }
    void draw(CGRect rect) override {
        drawn.push_back(rect);
        UIColor::red().setFill();
        UIBezierPath::bezierPathWithRect(CGRectMake(10, 10, 20, 20)).fill();
    }

private:
    void record(const char* what, const UITouch& t) {
        log.push_back(std::string(what) + " " + std::to_string(int(t.location.x)) + "," +
                      std::to_string(int(t.location.y)));
    }
};

struct ControlFixture : ::testing::Test {
    UIView window;
    // Owned through its widget parent; the fixture only keeps a pointer for the tests.
    ProbeControl* control = nullptr;
    void SetUp() override {
        window.resize(200, 200);
        control = ui::makeChild<ProbeControl>(static_cast<QWidget*>(&window));
        control->setGeometry(20, 30, 100, 80);
        window.show();
    }
};
} // namespace

TEST_F(ControlFixture, MouseBecomesTouchesInTheControlsCoordinates) {
    QSignalSpy down(control, &UIControl::touchDown), upInside(control, &UIControl::touchUpInside),
        upOutside(control, &UIControl::touchUpOutside);
    QTest::mouseMove(control, QPoint(5, 5)); // no button: not a touch
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(10, 20));
    QTest::mouseMove(control, QPoint(40, 25));
    // (50, 30) lies inside the 100 by 80 bounds, so this counts as touchUpInside.
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(50, 30));
    QTest::mousePress(control, Qt::RightButton, {}, QPoint(10, 20)); // other buttons are no touches
    QTest::mouseRelease(control, Qt::RightButton, {}, QPoint(10, 20));
    // Only the left-button press, drag and release appear; the buttonless move and the
    // right-button clicks are not logged.
    EXPECT_EQ(control->log, (std::vector<std::string>{"began 10,20", "moved 40,25", "ended 50,30"}));
    EXPECT_EQ(down.count(), 1);
    EXPECT_EQ(upInside.count(), 1);
    EXPECT_EQ(upOutside.count(), 0);

    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(10, 20));
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(150, 30)); // released outside the bounds
    // x = 150 is past the width of 100, so the release counts as outside and upInside stays at 1.
    EXPECT_EQ(upOutside.count(), 1);
    EXPECT_EQ(upInside.count(), 1);
}

TEST_F(ControlFixture, FirstTouchPointDrivesTheControl) {
    QPointingDevice* device = QTest::createTouchDevice();
    // Touch point 0 comes first and drives the control; point 1 is pressed and released without a
    // log entry, so exactly three entries result.
    QTest::touchEvent(control, device).press(0, QPoint(12, 14));
    QTest::touchEvent(control, device).move(0, QPoint(22, 24)).press(1, QPoint(80, 70));
    QTest::touchEvent(control, device).release(0, QPoint(32, 34)).release(1, QPoint(80, 70));
    ASSERT_EQ(control->log.size(), 3u);
    EXPECT_EQ(control->log[0], "began 12,14");
    EXPECT_EQ(control->log[1], "moved 22,24");
    EXPECT_EQ(control->log[2], "ended 32,34");
}

// A touch in progress is cancelled by hiding, by Escape and by losing activation. Each cancel logs
// "cancelled" at the last location and emits touchCancel, and the release that follows gives no
// "ended".
TEST_F(ControlFixture, TouchesAreCancelledByHideEscapeAndDeactivation) {
    QSignalSpy cancel(control, &UIControl::touchCancel);
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(1, 2));
    control->hide();
    control->show();
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(1, 2)); // the touch is over: no end
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(3, 4));
    QTest::keyClick(control, Qt::Key_Escape);
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(3, 4));
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(5, 6));
    // The control must not be the active window, so the synthetic ActivationChange is read as
    // losing activation.
    ASSERT_FALSE(control->isActiveWindow());
    QEvent deactivated(QEvent::ActivationChange);
    QApplication::sendEvent(control, &deactivated);
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(5, 6));
    EXPECT_EQ(control->log, (std::vector<std::string>{"began 1,2", "cancelled 1,2", "began 3,4", "cancelled 3,4",
                                                      "began 5,6", "cancelled 5,6"}));
    EXPECT_EQ(cancel.count(), 3);
}

// Each set bit emits its own signal once; bits that are not set emit nothing.
TEST_F(ControlFixture, SendsTheSignalOfEachEventBit) {
    QSignalSpy changed(control, &UIControl::valueChanged), down(control, &UIControl::touchDown),
        cancel(control, &UIControl::touchCancel);
    control->sendActionsForControlEvents(UIControlEventValueChanged | UIControlEventTouchDown);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(down.count(), 1);
    EXPECT_EQ(cancel.count(), 0);
}

// The window fills itself blue and the control paints only a red square, so any pixel outside the
// square shows whether the control left its background unpainted.
TEST_F(ControlFixture, DrawsIntoItsWholeBoundsWithoutBackground) {
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::blue);
    window.setPalette(palette);
    control->drawn.clear();
    QPixmap part(control->size());
    // draw still receives the full bounds, (0, 0, 100, 80), although only a 5 by 5 region was
    // requested.
    control->render(&part, QPoint(), QRegion(0, 0, 5, 5)); // a small dirty region still draws the whole bounds
    ASSERT_FALSE(control->drawn.empty());
    for (const CGRect& r : control->drawn) EXPECT_EQ(r, CGRectMake(0, 0, 100, 80));
    const QImage image = window.grab().toImage();
    // Window pixel (40, 50) is control point (20, 20), inside the square that spans 10 to 30.
    // Window pixel (80, 90) is control point (60, 60), outside it.
    EXPECT_EQ(image.pixelColor(20 + 20, 30 + 20), QColor(255, 0, 0)); // the control's square
    EXPECT_EQ(image.pixelColor(20 + 60, 30 + 60), QColor(0, 0, 255)); // the window shows through
}

// subviews lists QWidget children only, in the order they were added. Adding a view again moves it
// to the end, reparenting a view away drops it, and a plain QObject child is never listed.
TEST(UIViewTest, SubviewsKeepTheOrderTheyWereAdded) {
    UIView root;
    auto* a = ui::makeChild<UIView>(static_cast<QWidget*>(nullptr));
    auto* b = ui::makeChild<UILabel>(static_cast<QWidget*>(nullptr));
    auto* c = ui::makeChild<UIView>(static_cast<QWidget*>(nullptr));
    ui::makeChild<QObject>(static_cast<QObject*>(&root)); // a helper object is no subview
    root.addSubview(c);
    root.addSubview(a);
    root.addSubview(b);
    root.addSubview(a); // added again: moves to the end
    EXPECT_EQ(root.subviews(), (std::vector<QWidget*>{c, b, a}));
    b->setParent(nullptr);
    EXPECT_EQ(root.subviews(), (std::vector<QWidget*>{c, a}));
    // b has no parent after setParent(nullptr), so the unique_ptr deletes it when the test ends.
    std::unique_ptr<QWidget> orphan(b);
    root.resize(30, 40);
    EXPECT_EQ(root.bounds(), CGRectMake(0, 0, 30, 40));
}

// The scale shrinks the geometry about the frame's centre: 100 by 40 at 0.5 becomes 50 by 20,
// offset by (25, 10).
TEST(UIViewTest, AScaledViewTakesANewFrameAndKeepsItsScale) {
    UIView root;
    auto* view = ui::makeChild<UIView>(static_cast<QWidget*>(&root));
    view->setFrame(CGRectMake(0, 0, 100, 40));
    view->setTransformScale(0.5);
    EXPECT_EQ(view->geometry(), QRect(25, 10, 50, 20));
    // Moved while scaled (a note handed to another window mid-animation): the new
    // frame holds, drawn at the same scale about its own centre.
    view->setFrame(CGRectMake(200, 100, 320, 80));
    EXPECT_EQ(view->frame(), CGRectMake(200, 100, 320, 80));
    EXPECT_EQ(view->transformScale(), 0.5);
    // 320 by 80 at 0.5 becomes 160 by 40, offset by (80, 20) from (200, 100), giving (280, 120).
    EXPECT_EQ(view->geometry(), QRect(280, 120, 160, 40));
    view->setTransformScale(1.0);
    // Back at scale 1, the geometry equals the frame again.
    EXPECT_EQ(view->geometry(), QRect(200, 100, 320, 80));
    EXPECT_EQ(view->frame(), CGRectMake(200, 100, 320, 80));
}

TEST(UIWidgetsTest, TextsAndButtonTargets) {
    UITextField field;
    // Non-ASCII text must round-trip through the field unchanged.
    field.setText(std::string("Größe 1.5"));
    EXPECT_EQ(field.text(), "Größe 1.5");
    UILabel label;
    label.setText(std::string("label"));
    EXPECT_EQ(label.text(), "label");
    UIButton button;
    button.tag = 42;
    std::int64_t seen = -1;
    // The target receives the clicked button, so it can read tag 42.
    button.addTarget([&](UIButton* b) { seen = b->tag; });
    button.click();
    EXPECT_EQ(seen, 42);
}
