// Gesture recognisers driven by real pointer events through the window, as the
// offscreen platform delivers them: hit testing, the implicit grab of a pressed
// widget and Qt's hand-on of unused events to the parents all take part.

#include "tests/common/qt/UiTestSupport.h"
#include "platform/ui/UIKit.h"
#include "platform/ui/WidgetOwner.h"

#include <QApplication>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// Records its touches; may keep every gesture that starts over it.
class Probe : public UIControl {
public:
    using UIControl::UIControl;
    std::vector<std::string> log;
    bool allowsGestures = true;
    int upInside = 0;

    void touchesBegan(const UITouch& t) override { record("began", t); }
    void touchesMoved(const UITouch& t) override { record("moved", t); }
    void touchesEnded(const UITouch& t) override {
        record("ended", t);
        UIControl::touchesEnded(t);
    }
    void touchesCancelled(const UITouch& t) override { record("cancelled", t); }
    bool gestureRecognizerShouldBegin(UIGestureRecognizer&) override { return allowsGestures; }

private:
    void record(const char* what, const UITouch& t) {
        log.push_back(std::string(what) + " " + std::to_string(int(t.location.x)) + "," +
                      std::to_string(int(t.location.y)));
    }
};

// A view that uses no mouse event of its own: Qt hands them on to the parent.
class PlainView : public UIView {
public:
    using UIView::UIView;
    bool allowsGestures = true;
    bool gestureRecognizerShouldBegin(UIGestureRecognizer&) override { return allowsGestures; }
};

std::string point(CGPoint p) { return std::to_string(int(std::lround(p.x))) + "," + std::to_string(int(std::lround(p.y))); }

// A 400 x 300 window view with the recognisers; inside it a plain view at
// (100, 50, 200, 150) holding a control at (20, 20, 100, 80) (window 120..220 x
// 70..150), and a plain Qt button at (10, 250, 80, 30).
struct Gestures : ::testing::Test {
    UIView window;
    PlainView* inner = nullptr;
    Probe* control = nullptr;
    QPushButton* button = nullptr;
    UIPanGestureRecognizer* pan = nullptr;
    UIPinchGestureRecognizer* pinch = nullptr;
    std::vector<std::string> log; // what the recognisers reported, in order
    quint64 time = 1000;

    void SetUp() override {
        window.resize(400, 300);
        inner = ui::makeChild<PlainView>(&window);
        window.addSubview(inner);
        inner->setGeometry(100, 50, 200, 150);
        control = ui::makeChild<Probe>(inner);
        inner->addSubview(control);
        control->setGeometry(20, 20, 100, 80);
        button = ui::makeChild<QPushButton>(&window);
        button->setText("OK");
        button->setGeometry(10, 250, 80, 30);
        QObject::connect(control, &UIControl::touchUpInside, [this] { ++control->upInside; });
        auto p = std::make_unique<UIPanGestureRecognizer>([this](UIGestureRecognizer& g) {
            log.push_back("pan " + state(g) + " " + point(static_cast<UIPanGestureRecognizer&>(g).translationInView(&window)));
        });
        pan = p.get();
        p.release()->addTo(&window);
        auto q = std::make_unique<UIPinchGestureRecognizer>([this](UIGestureRecognizer& g) {
            char scale[32];
            std::snprintf(scale, sizeof scale, "%.4f", static_cast<UIPinchGestureRecognizer&>(g).scale);
            log.push_back("pinch " + state(g) + " " + scale + " at " + point(g.locationInView(&window)));
        });
        pinch = q.get();
        q.release()->addTo(&window);
        pan->recognizesInSubviews = true;
        pinch->recognizesInSubviews = true;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    static std::string state(const UIGestureRecognizer& g) {
        switch (g.state()) {
        case UIGestureRecognizerStateBegan: return "began";
        case UIGestureRecognizerStateChanged: return "changed";
        case UIGestureRecognizerStateEnded: return "ended";
        case UIGestureRecognizerStateCancelled: return "cancelled";
        default: return "other";
        }
    }

    // Presses at the first point, moves through the others and lets go at the last.
    void drag(const std::vector<QPoint>& path) {
        QWindow* w = window.windowHandle();
        QTest::mousePress(w, Qt::LeftButton, {}, path.front());
        for (std::size_t i = 1; i < path.size(); ++i) QTest::mouseMove(w, path[i]);
        QTest::mouseRelease(w, Qt::LeftButton, {}, path.back());
    }

    // Sends an event to `target` as the platform does for the widget under the
    // pointer: unused, Qt hands it on to the parents.
    void sendWheel(QWidget* target, QPoint at, int notches, Qt::KeyboardModifiers modifiers) {
        QWheelEvent e(at, target->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
        e.setTimestamp(++time);
        QApplication::sendEvent(target, &e);
    }
    void sendNative(QWidget* target, Qt::NativeGestureType type, QPoint at, qreal value) {
        QNativeGestureEvent e(type, QPointingDevice::primaryPointingDevice(), 2, at, target->mapTo(&window, at),
                              target->mapToGlobal(QPointF(at)), value, QPointF());
        e.setTimestamp(++time);
        QApplication::sendEvent(target, &e);
    }
};
} // namespace

TEST_F(Gestures, ADragOverAControlInsideBecomesAPanAndTakesTheTouchFromIt) {
    // The first step stays under the drag distance: the control still has the touch.
    drag({{150, 100}, {153, 100}, {165, 108}, {180, 120}});
    EXPECT_EQ(log, (std::vector<std::string>{"pan began 0,0", "pan changed 15,8", "pan changed 30,20",
                                              "pan ended 30,20"}));
    EXPECT_EQ(control->log, (std::vector<std::string>{"began 30,30", "moved 33,30", "cancelled 33,30"}));
    EXPECT_EQ(control->upInside, 0) << "a drag that became a pan is no click";

    log.clear();
    control->log.clear();
    drag({{150, 100}, {154, 103}, {150, 100}}); // a wobbling click
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(control->log, (std::vector<std::string>{"began 30,30", "moved 34,33", "moved 30,30", "ended 30,30"}));
    EXPECT_EQ(control->upInside, 1);
}

TEST_F(Gestures, DragsThatStayWithWhatIsUnderThem) {
    struct Case {
        const char* what;
        bool subviews;       // the pan also sees events inside its view
        bool controlAllows;  // the control lets gestures begin over it
        QPoint from;
        bool controlTracks;  // the control keeps receiving the drag
    } cases[] = {
        {"a control that keeps its drags", true, false, {150, 100}, true},
        {"a plain Qt button", true, true, {50, 265}, false},
        {"a recogniser that watches only its own view", false, true, {150, 100}, true},
    };
    for (const auto& c : cases) {
        log.clear();
        control->log.clear();
        pan->recognizesInSubviews = c.subviews;
        control->allowsGestures = c.controlAllows;
        drag({c.from, c.from + QPoint(20, 0), c.from + QPoint(40, 10)});
        EXPECT_TRUE(log.empty()) << c.what;
        if (c.controlTracks)
            EXPECT_EQ(control->log, (std::vector<std::string>{"began 30,30", "moved 50,30", "moved 70,40", "ended 70,40"}))
                << c.what;
        else
            EXPECT_TRUE(control->log.empty()) << c.what;
    }
    EXPECT_FALSE(button->isDown());
}

TEST_F(Gestures, ADragThatAViewHandsOnIsSeenOnce) {
    // The plain inner view does not use the drag: Qt hands copies to the window
    // view, whose own filter must neither report the drag again nor overrule the
    // inner view's answer.
    drag({{110, 60}, {115, 60}, {125, 60}, {140, 75}});
    EXPECT_EQ(log, (std::vector<std::string>{"pan began 0,0", "pan changed 15,0", "pan changed 30,15",
                                              "pan ended 30,15"}));
    log.clear();
    inner->allowsGestures = false;
    drag({{110, 60}, {125, 60}, {140, 75}});
    EXPECT_TRUE(log.empty()) << log.front();
    log.clear();
    drag({{20, 20}, {40, 20}}); // on the window view itself
    EXPECT_EQ(log, (std::vector<std::string>{"pan began 0,0", "pan changed 20,0", "pan ended 20,0"}));
}

TEST_F(Gestures, PinchOverAControlInside) {
    const double notch = std::pow(1.0015, 120);
    char expected[64];
    sendWheel(control, {30, 30}, 1, Qt::NoModifier); // scrolling, no pinch
    sendWheel(control, {30, 30}, 1, Qt::ControlModifier);
    sendWheel(control, {30, 30}, 1, Qt::ControlModifier);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "pinch began 1.0000 at 150,100");
    std::snprintf(expected, sizeof expected, "pinch changed %.4f at 150,100", notch * notch);
    EXPECT_EQ(log[2], expected);
    ASSERT_TRUE(moqtest::processEventsUntil([&] { return log.size() == 4; }));
    EXPECT_EQ(log[3].substr(0, 11), "pinch ended");

    log.clear();
    sendWheel(inner, {10, 10}, -1, Qt::ControlModifier); // over the plain view inside: once
    ASSERT_EQ(log.size(), 2u);
    std::snprintf(expected, sizeof expected, "pinch changed %.4f at 110,60", 1 / notch);
    EXPECT_EQ(log[1], expected);
    ASSERT_TRUE(moqtest::processEventsUntil([&] { return log.size() == 3; }));

    log.clear();
    sendNative(control, Qt::BeginNativeGesture, {10, 10}, 0);
    sendNative(control, Qt::ZoomNativeGesture, {10, 10}, 0.5);
    sendNative(control, Qt::EndNativeGesture, {10, 10}, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"pinch began 1.0000 at 130,80", "pinch changed 1.5000 at 130,80",
                                              "pinch ended 1.5000 at 130,80"}));

    log.clear();
    control->allowsGestures = false;
    sendWheel(control, {30, 30}, 1, Qt::ControlModifier);
    sendNative(control, Qt::BeginNativeGesture, {10, 10}, 0);
    sendNative(control, Qt::ZoomNativeGesture, {10, 10}, 0.5);
    EXPECT_TRUE(log.empty()) << log.front();
}
