#include "platform/ui/UIGestureRecognizer.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <QWidget>
#include <cmath>

namespace {
constexpr qreal TAP_SLOP = 10;       // points a click may move and still be a tap
constexpr qreal PAN_THRESHOLD = 4;   // points a drag moves before it is a pan
constexpr qreal WHEEL_ZOOM = 0.0015; // scale change per wheel unit (120 per notch)

bool isLeft(const QMouseEvent* e) { return e->button() == Qt::LeftButton; }
} // namespace

UIGestureRecognizer::UIGestureRecognizer(Action action) : action_(std::move(action)) {}

void UIGestureRecognizer::addTo(QWidget* view) {
    if (!view) return;
    if (view_) view_->removeEventFilter(this);
    view_ = view;
    setParent(view);
    view->installEventFilter(this);
}

void UIGestureRecognizer::setState(UIGestureRecognizerState state) {
    state_ = state;
    if (state != UIGestureRecognizerStatePossible && state != UIGestureRecognizerStateFailed && action_) action_(*this);
    if (state == UIGestureRecognizerStateEnded || state == UIGestureRecognizerStateCancelled ||
        state == UIGestureRecognizerStateFailed)
        state_ = UIGestureRecognizerStatePossible;
}

CGPoint UIGestureRecognizer::locationInView(const QWidget* view) const {
    if (!view || !view_ || view == view_) return ui::fromQt(location_);
    return ui::fromQt(QPointF(view_->mapTo(view->window(), location_.toPoint())) -
                      QPointF(view->mapTo(view->window(), QPoint(0, 0))));
}

bool UIGestureRecognizer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view_) return false;
    return handle(event);
}

CGPoint UIPanGestureRecognizer::translationInView(const QWidget*) const { return translation_; }

bool UIPanGestureRecognizer::handle(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!isLeft(e)) return false;
        pressed_ = true;
        start_ = e->position();
        translation_ = {};
        return false;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!pressed_ || !(e->buttons() & Qt::LeftButton)) return false;
        location_ = e->position();
        const QPointF d = e->position() - start_;
        if (state() == UIGestureRecognizerStatePossible) {
            if (std::hypot(d.x(), d.y()) < PAN_THRESHOLD) return false;
            translation_ = {};
            setState(UIGestureRecognizerStateBegan);
        }
        translation_ = ui::fromQt(d);
        setState(UIGestureRecognizerStateChanged);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!isLeft(e) || !pressed_) return false;
        pressed_ = false;
        if (state() == UIGestureRecognizerStatePossible) return false;
        setState(UIGestureRecognizerStateEnded);
        return true;
    }
    case QEvent::Hide:
        pressed_ = false;
        if (state() != UIGestureRecognizerStatePossible) setState(UIGestureRecognizerStateCancelled);
        return false;
    default:
        return false;
    }
}

UIPinchGestureRecognizer::UIPinchGestureRecognizer(Action action) : UIGestureRecognizer(std::move(action)) {
    wheelEnd_.setSingleShot(true);
    wheelEnd_.setInterval(300);
    connect(&wheelEnd_, &QTimer::timeout, this, [this] {
        if (state() != UIGestureRecognizerStatePossible) setState(UIGestureRecognizerStateEnded);
    });
}

bool UIPinchGestureRecognizer::handle(QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        auto* e = static_cast<QWheelEvent*>(event);
        if (!(e->modifiers() & Qt::ControlModifier)) return false;
        location_ = e->position();
        if (state() == UIGestureRecognizerStatePossible) {
            scale = 1.0;
            setState(UIGestureRecognizerStateBegan);
        }
        scale *= std::pow(1.0 + WHEEL_ZOOM, e->angleDelta().y());
        setState(UIGestureRecognizerStateChanged);
        wheelEnd_.start();
        return true;
    }
    if (event->type() == QEvent::NativeGesture) {
        auto* e = static_cast<QNativeGestureEvent*>(event);
        location_ = e->position();
        switch (e->gestureType()) {
        case Qt::BeginNativeGesture:
            scale = 1.0;
            setState(UIGestureRecognizerStateBegan);
            return true;
        case Qt::ZoomNativeGesture:
            if (state() == UIGestureRecognizerStatePossible) return false;
            scale *= 1.0 + e->value();
            setState(UIGestureRecognizerStateChanged);
            return true;
        case Qt::EndNativeGesture:
            if (state() == UIGestureRecognizerStatePossible) return false;
            setState(UIGestureRecognizerStateEnded);
            return true;
        default:
            return false;
        }
    }
    return false;
}

bool UITapGestureRecognizer::handle(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!isLeft(e)) return false;
        pressed_ = true;
        pressedAt_ = e->position();
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!isLeft(e) || !pressed_) return false;
        pressed_ = false;
        const QPointF d = e->position() - pressedAt_;
        if (numberOfTapsRequired == 1 && std::hypot(d.x(), d.y()) <= TAP_SLOP) {
            location_ = e->position();
            setState(UIGestureRecognizerStateEnded);
        }
        return false;
    }
    case QEvent::MouseButtonDblClick: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!isLeft(e) || numberOfTapsRequired != 2) return false;
        location_ = e->position();
        setState(UIGestureRecognizerStateEnded);
        return true;
    }
    default:
        return false;
    }
}

UILongPressGestureRecognizer::UILongPressGestureRecognizer(Action action) : UIGestureRecognizer(std::move(action)) {
    hold_.setSingleShot(true);
    connect(&hold_, &QTimer::timeout, this, [this] { setState(UIGestureRecognizerStateBegan); });
}

bool UILongPressGestureRecognizer::handle(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!isLeft(e)) return false;
        pressedAt_ = location_ = e->position();
        hold_.start(int(minimumPressDuration * 1000));
        return false;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        location_ = e->position();
        const QPointF d = e->position() - pressedAt_;
        if (hold_.isActive() && std::hypot(d.x(), d.y()) > allowableMovement) hold_.stop();
        if (state() != UIGestureRecognizerStatePossible) setState(UIGestureRecognizerStateChanged);
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!isLeft(e)) return false;
        hold_.stop();
        if (state() != UIGestureRecognizerStatePossible) setState(UIGestureRecognizerStateEnded);
        return false;
    }
    case QEvent::Hide:
        hold_.stop();
        if (state() != UIGestureRecognizerStatePossible) setState(UIGestureRecognizerStateCancelled);
        return false;
    default:
        return false;
    }
}
