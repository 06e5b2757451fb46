/*
 * Tests pinToSuperviewEdges, which makes a widget fill its parent and keeps it filling the parent
 * when the parent is resized, and the accessors for colour components. nonWidgetChildren counts
 * the non-widget objects that pinning attaches to the widget, so the tests can check that pinning
 * twice, or again after reparenting, leaves exactly one.
 */
#include "platform/ui/WidgetOwner.h"
#include "ui/support/ViewExtensions.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {
int nonWidgetChildren(const QWidget& w) {
    int n = 0;
    for (QObject* c : w.children())
        if (!c->isWidgetType()) ++n;
    return n;
}
} // namespace

TEST(PinToSuperviewEdges, WithoutParentNothingChanges) {
    QWidget view;
    view.setGeometry(5, 6, 70, 80);
    pinToSuperviewEdges(view);
    EXPECT_EQ(view.geometry(), QRect(5, 6, 70, 80));
    // Without a parent, neither the geometry nor the children change.
    EXPECT_EQ(nonWidgetChildren(view), 0);
}

TEST(PinToSuperviewEdges, FollowsTheParentNowAndAfterResizesWithOnePin) {
    QWidget parent;
    parent.resize(300, 200);
    parent.show(); // Qt holds resize events of hidden widgets until they show
    auto* view = ui::makeChild<QWidget>(&parent);
    view->setGeometry(10, 10, 20, 20);
    pinToSuperviewEdges(*view);
    // Pinning resizes the widget at once, not only on the next resize of the parent.
    EXPECT_EQ(view->geometry(), QRect(0, 0, 300, 200));
    pinToSuperviewEdges(*view);
    // A second pin adds no second helper.
    EXPECT_EQ(nonWidgetChildren(*view), 1);
    parent.resize(640, 480);
    EXPECT_EQ(view->geometry(), QRect(0, 0, 640, 480));

    QWidget other;
    other.resize(50, 60);
    other.show();
    view->setParent(&other);
    // After reparenting, resizes of the old parent no longer reach the widget.
    parent.resize(100, 100); // the old parent no longer moves it
    EXPECT_EQ(view->geometry(), QRect(0, 0, 640, 480));
    pinToSuperviewEdges(*view);
    other.resize(70, 90);
    EXPECT_EQ(view->geometry(), QRect(0, 0, 70, 90));
    // Pinning to the new parent still leaves a single helper.
    EXPECT_EQ(nonWidgetChildren(*view), 1);
}

TEST(ColourComponents, ReturnTheStoredComponents) {
    const UIColor c(0.1, 0.2, 0.3, 0.4);
    EXPECT_EQ(redValue(c), 0.1);
    EXPECT_EQ(greenValue(c), 0.2);
    EXPECT_EQ(blueValue(c), 0.3);
    EXPECT_EQ(alphaValue(c), 0.4);
    // The two-argument colour reports its first value as red.
    EXPECT_EQ(redValue(UIColor(0.75, 0.5)), 0.75);
    EXPECT_EQ(alphaValue(UIColor::clear()), 0.0);
}
