/*
 * Keeps a widget filling its parent, and reads single colour components. pinToSuperviewEdges
 * reuses an existing EdgePin child or makes one. The pin filters the parent's resize events and
 * resets the view's geometry to the parent's rect. The colour helpers read all four components
 * into zeroed storage and return one of them.
 */
#include "ui/support/ViewExtensions.h"

#include "platform/ui/WidgetOwner.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {
// Watches the parent's resizes; a child of the pinned view, so it goes with it.
class EdgePin : public QObject {
public:
    explicit EdgePin(QWidget* view) : QObject(view), view_(view) {}

    void watch(QWidget* parent) {
        // Pinning again to the same parent installs no second filter; moving to a new parent
        // removes the old filter first.
        if (parent_ == parent) return;
        if (parent_) parent_->removeEventFilter(this);
        parent_ = parent;
        parent_->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The parentWidget check ignores resizes of a former parent after the view has moved
        // without being pinned again.
        if (watched == parent_ && event->type() == QEvent::Resize && view_->parentWidget() == parent_)
            view_->setGeometry(parent_->rect());
        // Returning false lets the parent handle its own resize as usual.
        return false;
    }

private:
    QWidget* view_;
    QPointer<QWidget> parent_;
};
} // namespace

void pinToSuperviewEdges(QWidget& view) {
    QWidget* parent = view.parentWidget();
    if (!parent) return;
    EdgePin* pin = nullptr;
    for (QObject* child : view.children())
        if ((pin = dynamic_cast<EdgePin*>(child))) break;
    if (!pin) pin = ui::makeChild<EdgePin>(&view);
    pin->watch(parent);
    // The view is sized at once, since no resize event may follow.
    view.setGeometry(parent->rect());
}

namespace {
CGFloat component(const UIColor& color, int index) {
    // Zero-initialised, so any component that getRed leaves unset reads as 0.
    CGFloat c[4] = {0, 0, 0, 0};
    color.getRed(&c[0], &c[1], &c[2], &c[3]);
    return c[index];
}
} // namespace

CGFloat redValue(const UIColor& color) { return component(color, 0); }
CGFloat greenValue(const UIColor& color) { return component(color, 1); }
CGFloat blueValue(const UIColor& color) { return component(color, 2); }
CGFloat alphaValue(const UIColor& color) { return component(color, 3); }
