/*
 * Implements subview bookkeeping, frame, opacity and scale for UIView, and the touch tracking of
 * UIControl. A scaled view keeps its unscaled frame in unscaledFrame_ and lays the widget out
 * around that frame's centre, so frame() reports the unscaled frame whenever the scale differs
 * from 1. Opacity lives in a widget property, backed by a QGraphicsOpacityEffect that is removed
 * again at full opacity. UIControl sets tracking_ on a left press or a first touch, updates last_
 * on each move, and clears it on release, touch end or any cancellation (Escape, hiding, window
 * deactivation, cancelTrackingIn), so a began touch gets at most one ended or cancelled call.
 */
#include "platform/ui/UIView.h"

#include "platform/ui/CGContext.h"
#include "platform/ui/WidgetOwner.h"

#include <QGraphicsOpacityEffect>
#include <QVariant>
#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTouchEvent>

UIView::UIView(QWidget* parent) : QWidget(parent) {}

void UIView::addSubview(QWidget* view) {
    if (!view) return;
    // Drops entries whose widget was deleted, along with any earlier entry for this view, so
    // adding a view again moves it to the end and the list holds it once.
    std::erase_if(subviews_, [view](const QPointer<QWidget>& v) { return v.isNull() || v == view; });
    view->setParent(this);
    subviews_.emplace_back(view);
    view->show();
}

std::vector<QWidget*> UIView::subviews() const {
    std::vector<QWidget*> out;
    for (const auto& v : subviews_)
        if (v && v->parentWidget() == this) out.push_back(v.data());
    return out;
}

bool UIView::gestureRecognizerShouldBegin(UIGestureRecognizer&) { return true; }

CGRect UIView::bounds() const { return CGRectMake(0, 0, width(), height()); }

CGRect UIView::frame() const {
    // While scaled, the widget's geometry is the scaled rectangle, so the stored unscaled frame is
    // what the caller set.
    if (scale_ != 1.0) return unscaledFrame_;
    return CGRectMake(x(), y(), width(), height());
}

void UIView::setFrame(const CGRect& frame) {
    unscaledFrame_ = frame;
    if (scale_ == 1.0)
        setGeometry(QRectF(ui::toQt(frame)).toRect());
    else
        placeScaled(); // the new frame, drawn at the scale it has
}

CGFloat UIView::alpha() const { return ui::alpha(*this); }
void UIView::setAlpha(CGFloat alpha) { ui::setAlpha(*this, alpha); }

CGFloat ui::alpha(const QWidget& view) {
    const QVariant stored = view.property("moqAlpha");
    // A widget never given an alpha has no property and counts as opaque.
    return stored.isValid() ? stored.toDouble() : 1.0;
}

void ui::setAlpha(QWidget& view, CGFloat alpha) {
    // Out-of-range values are clamped: 1.5 is stored as 1 and removes the effect.
    alpha = std::clamp(alpha, 0.0, 1.0);
    view.setProperty("moqAlpha", alpha);
    if (alpha >= 1.0) {
        view.setGraphicsEffect(nullptr); // an opaque view needs no offscreen pass
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view.graphicsEffect());
    if (!effect) {
        // An existing opacity effect is reused, so repeated calls only change its opacity.
        effect = ui::makeChild<QGraphicsOpacityEffect>(static_cast<QObject*>(&view));
        view.setGraphicsEffect(effect); // the view owns it from now on
    }
    effect->setOpacity(alpha);
}

void UIView::setTransformScale(CGFloat scale) {
    // Captures the geometry only when leaving scale 1: while scaled, the geometry is already
    // scaled, and recapturing it would compound the scales (2 and then 3 would draw at 6 times the
    // size).
    if (scale_ == 1.0) unscaledFrame_ = CGRectMake(x(), y(), width(), height());
    scale_ = scale;
    placeScaled();
}

void UIView::placeScaled() {
    const CGRect f = unscaledFrame_;
    // Example: frame (10, 20, 100, 40) at scale 0.5 gives w 50, h 20 and centre (60, 40), so the
    // geometry is (35, 30, 50, 20). A negative scale yields size 0.
    const CGFloat w = std::max(0.0, f.size.width * scale_), h = std::max(0.0, f.size.height * scale_);
    const CGFloat cx = f.origin.x + f.size.width / 2, cy = f.origin.y + f.size.height / 2;
    setGeometry(QRectF(cx - w / 2, cy - h / 2, w, h).toRect());
}

bool ui::isInWindow(const QWidget* view) {
    if (!view) return false;
    const QWidget* top = view->window();
    // A window that was never shown, or is hidden, counts as not on screen.
    return top && top->isVisible();
}

UIControl::UIControl(QWidget* parent) : UIView(parent) {
    setAttribute(Qt::WA_AcceptTouchEvents);
    setFocusPolicy(Qt::ClickFocus);
}

void UIControl::draw(CGRect) {}

void UIControl::touchesBegan(const UITouch&) { sendActionsForControlEvents(UIControlEventTouchDown); }
void UIControl::touchesMoved(const UITouch&) {}
void UIControl::touchesEnded(const UITouch& touch) {
    // Both points are in the control's own coordinates, so a drag that ends outside the bounds
    // sends up outside.
    const bool inside = ui::toQt(bounds()).contains(ui::toQt(touch.location));
    sendActionsForControlEvents(inside ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside);
}
void UIControl::touchesCancelled(const UITouch&) { sendActionsForControlEvents(UIControlEventTouchCancel); }

// Several bits may be set at once. The signals then go out in this fixed order, not in bit order.
void UIControl::sendActionsForControlEvents(unsigned events) {
    if (events & UIControlEventTouchDown) emit touchDown();
    if (events & UIControlEventTouchUpInside) emit touchUpInside();
    if (events & UIControlEventTouchUpOutside) emit touchUpOutside();
    if (events & UIControlEventTouchCancel) emit touchCancel();
    if (events & UIControlEventValueChanged) emit valueChanged();
}

void UIControl::cancelTracking() {
    if (!tracking_) return;
    tracking_ = false;
    // The flag is cleared first, so a touchesCancelled override that cancels again returns at
    // once. The cancel carries the last known location.
    touchesCancelled(UITouch{last_});
}

void UIControl::cancelTrackingIn(QWidget* root) {
    if (!root) return;
    QWidget* window = root->window();
    // findChildren does not include the window itself, so a window that is a control is cancelled
    // separately.
    if (auto* self = qobject_cast<UIControl*>(window)) self->cancelTracking();
    for (UIControl* c : window->findChildren<UIControl*>()) c->cancelTracking();
}

void UIControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    ui::QPainterContext context(painter);
    UIGraphicsPushContext(&context);
    draw(bounds()); // the whole bounds: drawing code fits into them, not into the dirty region
    UIGraphicsPopContext();
}

void UIControl::mousePressEvent(QMouseEvent* event) {
    // Other buttons, and presses that arrive while a touch is tracked, go to the base class, so
    // only the first left press starts a touch.
    if (event->button() != Qt::LeftButton || tracking_) return UIView::mousePressEvent(event);
    tracking_ = true;
    last_ = ui::fromQt(event->position());
    touchesBegan(UITouch{last_});
}

void UIControl::mouseMoveEvent(QMouseEvent* event) {
    if (!tracking_) return UIView::mouseMoveEvent(event);
    last_ = ui::fromQt(event->position());
    touchesMoved(UITouch{last_});
}

void UIControl::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing another button leaves the left-button touch running.
    if (event->button() != Qt::LeftButton || !tracking_) return UIView::mouseReleaseEvent(event);
    tracking_ = false;
    last_ = ui::fromQt(event->position());
    touchesEnded(UITouch{last_});
}

void UIControl::keyPressEvent(QKeyEvent* event) {
    // Escape while nothing is tracked passes on to the base class as usual.
    if (event->key() == Qt::Key_Escape && tracking_) {
        cancelTracking();
        return;
    }
    UIView::keyPressEvent(event);
}

void UIControl::hideEvent(QHideEvent* event) {
    cancelTracking();
    UIView::hideEvent(event);
}

void UIControl::changeEvent(QEvent* event) {
    // Losing activation ends the touch, since the release may be delivered to another window.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) cancelTracking();
    UIView::changeEvent(event);
}

bool UIControl::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto* touch = static_cast<QTouchEvent*>(event);
        // Accepting the touch event keeps the rest of the touch sequence coming to this control.
        event->accept();
        if (event->type() == QEvent::TouchCancel) {
            cancelTracking();
            return true;
        }
        if (touch->points().isEmpty()) return true;
        // Other fingers are ignored. A touch begin while the mouse is already tracking does not
        // restart the touch.
        const QEventPoint& p = touch->points().first(); // the first finger drives the control
        last_ = ui::fromQt(p.position());
        if (event->type() == QEvent::TouchBegin) {
            if (!tracking_) {
                tracking_ = true;
                touchesBegan(UITouch{last_});
            }
        } else if (event->type() == QEvent::TouchUpdate) {
            if (tracking_) touchesMoved(UITouch{last_});
        } else if (tracking_) {
            tracking_ = false;
            touchesEnded(UITouch{last_});
        }
        return true;
    }
    default:
        return UIView::event(event);
    }
}
