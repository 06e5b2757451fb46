/*
 * Turns mouse, wheel and native gesture events into gesture states. Each recogniser filters the
 * events of its own view. Those with recognizesInSubviews are also reached through one
 * application-wide relay, which sees events aimed at views inside theirs. Both paths go through
 * dispatch(), which maps the position into the view's coordinates and calls the subclass's
 * handle(). handle() drives setState(), which calls the action and puts the recogniser back to
 * Possible once a gesture is over. The relay remembers the first delivery of each pointer event,
 * so the copies Qt passes up to parents are not handled twice.
 */
#include "platform/ui/UIGestureRecognizer.h"

#include "platform/ui/UIView.h"
#include "platform/ui/WidgetOwner.h"

#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr qreal TAP_SLOP = 10;       // points a click may move and still be a tap
constexpr qreal WHEEL_ZOOM = 0.0015; // scale change per wheel unit (120 per notch)

bool isLeft(const QMouseEvent* e) { return e->button() == Qt::LeftButton; }

// Every type listed here is delivered as a QSinglePointEvent, which keyOf and dispatch rely on
// when they cast.
bool isPointerEvent(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::NativeGesture: return true;
    default: return false;
    }
}

// What a pointer event and the copies Qt makes of it while handing it on to the
// parents share: the copies keep type, time, screen position, buttons and keys.
struct PointerKey {
    QEvent::Type type = QEvent::None;
    quint64 timestamp = 0;
    QPointF global;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    // The defaulted equality compares all five fields exactly, so a copy matches only when its
    // time and screen position are identical.
    bool operator==(const PointerKey&) const = default;
};

PointerKey keyOf(const QEvent* event) {
    const auto* e = static_cast<const QSinglePointEvent*>(event);
    return {e->type(), e->timestamp(), e->globalPosition(), e->buttons(), e->modifiers()};
}

// Only views of this layer hand their pointer events on; plain Qt widgets use theirs.
bool onlyViewsBetween(const QWidget* inner, const QWidget* outer) {
    // The walk stops below outer and does not check outer itself. The caller has already checked
    // that outer is an ancestor of inner.
    for (const QWidget* w = inner; w && w != outer; w = w->parentWidget())
        if (!qobject_cast<const UIView*>(w)) return false;
    return true;
}
} // namespace

// One filter on the application that shows recognisers with recognizesInSubviews the
// pointer events aimed at the views inside theirs. A widget that does not use a mouse
// event makes Qt hand a copy of it to the parent, so one press can pass the filter
// several times: only its first delivery (to the innermost widget) is shown.
class GestureEventRelay : public QObject {
public:
    // As an application filter, it sees each event before the filters of the object it is aimed
    // at.
    explicit GestureEventRelay(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

    // It is created lazily as a child of qApp and goes away with the application. The QPointer
    // then turns null, and without a qApp the function returns null.
    static GestureEventRelay* shared() {
        static QPointer<GestureEventRelay> instance;
        if (!instance && qApp) instance = ui::makeChild<GestureEventRelay>(qApp);
        return instance;
    }

    void add(UIGestureRecognizer* recognizer) {
        // Recognisers that have been destroyed appear as null QPointers and are pruned on each
        // add.
        std::erase_if(recognizers_, [](const auto& r) { return r.isNull(); });
        recognizers_.emplace_back(recognizer);
    }

    // Whether `event`, now aimed at `view`, is a copy of one already shown to the
    // recognisers around `view`.
    bool alreadyShown(const QEvent* event, const QWidget* view) const {
        // An event counts as a copy when it has the same key and is aimed at the widget it was
        // first shown for, or at an ancestor of that widget. This lets a recogniser's own filter
        // skip events the relay already gave it.
        return shownTo_ && isPointerEvent(event->type()) && keyOf(event) == shown_ &&
               (view == shownTo_ || view->isAncestorOf(shownTo_));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!isPointerEvent(event->type()) || !watched->isWidgetType()) return false;
        auto* receiver = static_cast<QWidget*>(watched);
        // shownTo_ is kept for a copy, so the later copies further up the chain are recognised
        // too.
        if (alreadyShown(event, receiver)) return false;
        // A new event clears the old record. If no recogniser surrounds the receiver, nothing is
        // recorded, and the event's copies pass through normally.
        shownTo_ = nullptr;
        // Later recognisers first, as Qt asks the filters of one object.
        const auto recognizers = recognizers_;
        bool shown = false;
        for (auto it = recognizers.rbegin(); it != recognizers.rend(); ++it) {
            UIGestureRecognizer* r = *it;
            if (!r || !r->recognizesInSubviews || !r->view_ || !r->view_->isAncestorOf(receiver) ||
                !onlyViewsBetween(receiver, r->view_))
                continue;
            // The key is recorded once, at the first surrounding recogniser, even if none of them
            // uses the event.
            if (!shown) {
                shown = true;
                shown_ = keyOf(event);
                shownTo_ = receiver;
            }
            // The first recogniser that uses the event ends the filtering; Qt then does not
            // deliver the event to the receiver.
            if (r->dispatch(receiver, event)) return true;
        }
        return false;
    }

private:
    std::vector<QPointer<UIGestureRecognizer>> recognizers_;
    PointerKey shown_;
    QPointer<QWidget> shownTo_;
};

UIGestureRecognizer::UIGestureRecognizer(Action action) : action_(std::move(action)) {}

void UIGestureRecognizer::addTo(QWidget* view) {
    if (!view) return;
    // Moving to a new view removes the old filter. setParent makes the view own the recogniser, so
    // the recogniser is deleted with the view.
    if (view_) view_->removeEventFilter(this);
    view_ = view;
    setParent(view);
    view->installEventFilter(this);
    // The recogniser is registered even without recognizesInSubviews. The relay checks that flag
    // for each event, so the flag may be set later.
    if (auto* relay = GestureEventRelay::shared()) relay->add(this);
}

void UIGestureRecognizer::setState(UIGestureRecognizerState state) {
    state_ = state;
    // Possible and Failed never call the action; every other state does, including Ended and
    // Cancelled.
    if (state != UIGestureRecognizerStatePossible && state != UIGestureRecognizerStateFailed && action_) action_(*this);
    // After Ended, Cancelled or Failed the state returns to Possible right after the action. A
    // tap's action therefore sees Ended, and state() read afterwards is Possible, ready for the
    // next gesture.
    if (state == UIGestureRecognizerStateEnded || state == UIGestureRecognizerStateCancelled ||
        state == UIGestureRecognizerStateFailed)
        state_ = UIGestureRecognizerStatePossible;
}

CGPoint UIGestureRecognizer::locationInView(const QWidget* view) const {
    // location_ is kept in view_ coordinates. It is returned unchanged for that view, or when
    // either view is missing.
    if (!view || !view_ || view == view_) return ui::fromQt(location_);
    // The point is mapped through the shared window: location (5,5) in a view_ placed at (100,40)
    // in the window, asked for in a view at (80,30), gives (25,15). toPoint() rounds to whole
    // pixels first.
    return ui::fromQt(QPointF(view_->mapTo(view->window(), location_.toPoint())) -
                      QPointF(view->mapTo(view->window(), QPoint(0, 0))));
}

bool UIGestureRecognizer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view_) return false;
    // A copy of an event that a view inside this one was aimed at and did not use.
    if (recognizesInSubviews) {
        const auto* relay = GestureEventRelay::shared();
        // Copies of events the relay has already given to this recogniser are skipped.
        if (relay && relay->alreadyShown(event, view_)) return false;
    }
    return dispatch(view_, event);
}

bool UIGestureRecognizer::dispatch(QWidget* receiver, QEvent* event) {
    QPointF at;
    if (isPointerEvent(event->type())) {
        at = static_cast<const QSinglePointEvent*>(event)->position();
        // An event aimed at a subview has its position mapped into view_ coordinates. Events that
        // are not pointer events, such as Hide, get (0,0).
        if (receiver != view_) at = receiver->mapTo(view_, at);
    }
    // receiver_ is kept so that handle() can ask receiver() which widget was touched.
    receiver_ = receiver;
    return handle(event, at);
}

bool UIGestureRecognizer::mayBeginOver(const QWidget* touched) {
    // The walk runs from the touched widget up to and including view_, and any UIView on the way
    // can veto the gesture.
    for (QWidget* w = const_cast<QWidget*>(touched); w; w = w->parentWidget()) {
        if (auto* v = qobject_cast<UIView*>(w); v && !v->gestureRecognizerShouldBegin(*this)) return false;
        if (w == view_) break;
    }
    return true;
}

void UIGestureRecognizer::cancelTouchesBelow(QWidget* touched) {
    // Controls between the touched widget and view_ stop tracking, so a button pressed where a pan
    // begins does not fire on release.
    for (QWidget* w = touched; w && w != view_; w = w->parentWidget())
        if (auto* c = qobject_cast<UIControl*>(w)) c->cancelTracking();
}

// The translation counts from the press point; the view argument has no effect.
CGPoint UIPanGestureRecognizer::translationInView(const QWidget*) const { return translation_; }

bool UIPanGestureRecognizer::handle(QEvent* event, QPointF at) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!isLeft(e)) return false;
        pressed_ = true;
        refused_ = false;
        touched_ = receiver();
        start_ = at;
        translation_ = {};
        // The press is not used, so the widget still gets the click; the pan takes events only
        // once it is moving.
        return false;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!pressed_ || !(e->buttons() & Qt::LeftButton)) return false;
        location_ = at;
        const QPointF d = at - start_;
        if (state() == UIGestureRecognizerStatePossible) {
            // A click that wobbles stays a click: only a drag past the platform's
            // drag distance is a pan.
            if (refused_ || d.manhattanLength() < QApplication::startDragDistance()) return false;
            if (!mayBeginOver(touched_)) {
                refused_ = true; // until the button comes up
                return false;
            }
            // Controls are cancelled before Began, so none of them acts on the release.
            cancelTouchesBelow(touched_);
            translation_ = {};
            setState(UIGestureRecognizerStateBegan);
        }
        // The translation is the whole distance from the press, threshold included: a press at
        // (10,10) moved to (30,10) gives (20,0).
        translation_ = ui::fromQt(d);
        setState(UIGestureRecognizerStateChanged);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!isLeft(e) || !pressed_) return false;
        pressed_ = false;
        // A click that never became a pan lets its release through to the widget.
        if (state() == UIGestureRecognizerStatePossible) return false;
        setState(UIGestureRecognizerStateEnded);
        return true;
    }
    case QEvent::Hide:
        pressed_ = false;
        refused_ = false;
        // A pan under way when the view hides is cancelled, so its action sees Cancelled.
        if (state() != UIGestureRecognizerStatePossible) setState(UIGestureRecognizerStateCancelled);
        return false;
    default:
        return false;
    }
}

UIPinchGestureRecognizer::UIPinchGestureRecognizer(Action action) : UIGestureRecognizer(std::move(action)) {
    wheelEnd_.setSingleShot(true);
    // A wheel has no end event, so a zoom ends 300 ms after its last Control+wheel step.
    wheelEnd_.setInterval(300);
    connect(&wheelEnd_, &QTimer::timeout, this, [this] {
        if (state() != UIGestureRecognizerStatePossible) setState(UIGestureRecognizerStateEnded);
    });
}

bool UIPinchGestureRecognizer::handle(QEvent* event, QPointF at) {
    if (event->type() == QEvent::Wheel) {
        auto* e = static_cast<QWheelEvent*>(event);
        // Only Control+wheel zooms; a plain wheel is left to scrolling.
        if (!(e->modifiers() & Qt::ControlModifier)) return false;
        if (state() == UIGestureRecognizerStatePossible) {
            if (!mayBeginOver(receiver())) return false;
            location_ = at;
            scale = 1.0;
            setState(UIGestureRecognizerStateBegan);
        }
        location_ = at;
        // Each wheel unit multiplies the scale by 1.0015: one notch up (120) gives about 1.197,
        // and one notch down about 0.835.
        scale *= std::pow(1.0 + WHEEL_ZOOM, e->angleDelta().y());
        setState(UIGestureRecognizerStateChanged);
        // Each step restarts the timer, which keeps the same zoom going.
        wheelEnd_.start();
        return true;
    }
    if (event->type() == QEvent::NativeGesture) {
        auto* e = static_cast<QNativeGestureEvent*>(event);
        switch (e->gestureType()) {
        case Qt::BeginNativeGesture:
            if (!mayBeginOver(receiver())) return false;
            location_ = at;
            scale = 1.0;
            setState(UIGestureRecognizerStateBegan);
            return true;
        case Qt::ZoomNativeGesture:
            // Zoom events that arrive without a begun gesture are ignored.
            if (state() == UIGestureRecognizerStatePossible) return false;
            location_ = at;
            // The gesture's value is a relative change: 0.1 multiplies the scale by 1.1.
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

bool UITapGestureRecognizer::handle(QEvent* event, QPointF at) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!isLeft(e)) return false;
        pressed_ = true;
        pressedAt_ = at;
        // The press is not used, so the widget under the pointer still sees it.
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!isLeft(e) || !pressed_) return false;
        pressed_ = false;
        const QPointF d = at - pressedAt_;
        // The distance is straight-line: moving (6,8) is exactly 10 and still a tap, while (6,9)
        // is not. Recognisers that need two taps ignore the release and wait for the double click.
        if (numberOfTapsRequired == 1 && std::hypot(d.x(), d.y()) <= TAP_SLOP) {
            location_ = at;
            setState(UIGestureRecognizerStateEnded);
        }
        return false;
    }
    case QEvent::MouseButtonDblClick: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!isLeft(e) || numberOfTapsRequired != 2) return false;
        location_ = at;
        setState(UIGestureRecognizerStateEnded);
        // The double click is used, so it goes no further.
        return true;
    }
    default:
        return false;
    }
}

UILongPressGestureRecognizer::UILongPressGestureRecognizer(Action action) : UIGestureRecognizer(std::move(action)) {
    hold_.setSingleShot(true);
    // The timer fires while the button is still held, and Began calls the action.
    connect(&hold_, &QTimer::timeout, this, [this] { setState(UIGestureRecognizerStateBegan); });
}

bool UILongPressGestureRecognizer::handle(QEvent* event, QPointF at) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!isLeft(e)) return false;
        pressedAt_ = location_ = at;
        // minimumPressDuration is in seconds, so 0.5 waits 500 ms.
        hold_.start(int(minimumPressDuration * 1000));
        return false;
    }
    case QEvent::MouseMove: {
        location_ = at;
        const QPointF d = at - pressedAt_;
        // Moving too far stops only the wait; once Began, any movement is reported as Changed.
        if (hold_.isActive() && std::hypot(d.x(), d.y()) > allowableMovement) hold_.stop();
        if (state() != UIGestureRecognizerStatePossible) setState(UIGestureRecognizerStateChanged);
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!isLeft(e)) return false;
        hold_.stop();
        // A release before the timer fires just stops it, and no action runs.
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
