#pragma once
// Gesture recognisers over Qt's mouse, wheel and native gesture events. A
// recogniser watches the view it is added to and calls its action on every state
// it reports. GUI thread only; the view owns its recognisers.
//
//   pan         left-button drag; translation since the drag began
//   pinch       Ctrl + wheel, or the platform's native zoom gesture; scale since it began
//   tap         a left click (one tap) or a double click (two taps)
//   long press  the left button held for minimumPressDuration (0.5 s) without moving away
//
// Continuous gestures go began, changed ..., ended (or cancelled); taps are
// reported once, as ended. setState() lets code drive a recogniser without events.
//
// A recogniser with recognizesInSubviews also sees the pointer events aimed at the
// views inside its view (through one application-wide filter), as long as every
// widget from the one under the pointer up to its view is a UIView: plain Qt
// widgets (buttons, sliders, text) keep their drags and wheels. Before such a
// gesture begins, the view under the pointer may refuse it
// (UIView::gestureRecognizerShouldBegin); once it has begun, the controls under it
// lose their touch as cancelled and the rest of the drag belongs to the gesture.

#include "platform/ui/CGGeometry.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <functional>

#include <QWidget>

enum UIGestureRecognizerState {
    UIGestureRecognizerStatePossible = 0,
    UIGestureRecognizerStateBegan = 1,
    UIGestureRecognizerStateChanged = 2,
    UIGestureRecognizerStateEnded = 3,
    UIGestureRecognizerStateCancelled = 4,
    UIGestureRecognizerStateFailed = 5,
};

class UIGestureRecognizer : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void(UIGestureRecognizer&)>;
    explicit UIGestureRecognizer(Action action);

    // Watches `view` from now on; the view becomes the recogniser's parent and owner.
    void addTo(QWidget* view);
    QWidget* view() const { return view_; }
    UIGestureRecognizerState state() const { return state_; }
    // Sets the state and calls the action (except for possible and failed).
    void setState(UIGestureRecognizerState state);
    // Where the gesture is now, in `view`'s coordinates.
    CGPoint locationInView(const QWidget* view) const;
    // Pointer events over the views inside view() count as well (see above).
    bool recognizesInSubviews = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Returns true when the event was used up by the gesture. `at` is the pointer's
    // position in view()'s coordinates (nothing for events without one).
    virtual bool handle(QEvent* event, QPointF at) = 0;
    // Whether every UIView from `touched` up to view() lets the gesture begin.
    bool mayBeginOver(const QWidget* touched);
    // Ends as cancelled the touches of the controls from `touched` up to view().
    void cancelTouchesBelow(QWidget* touched);
    // The widget the event being handled was aimed at: view() or a view inside it.
    QWidget* receiver() const { return receiver_; }
    QPointF location_; // in the watched view's coordinates

private:
    friend class GestureEventRelay;
    bool dispatch(QWidget* receiver, QEvent* event);

    Action action_;
    QPointer<QWidget> view_;
    QPointer<QWidget> receiver_;
    UIGestureRecognizerState state_ = UIGestureRecognizerStatePossible;
};

class UIPanGestureRecognizer : public UIGestureRecognizer {
    Q_OBJECT
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    // The movement since the pan began, in `view`'s coordinates (unscaled views: the same everywhere).
    CGPoint translationInView(const QWidget* view) const;
    void setTranslation(CGPoint translation) { translation_ = translation; }

protected:
    bool handle(QEvent* event, QPointF at) override;

private:
    QPointF start_;
    bool pressed_ = false;
    bool refused_ = false; // the view under the press kept this drag
    QPointer<QWidget> touched_;
    CGPoint translation_;
};

class UIPinchGestureRecognizer : public UIGestureRecognizer {
    Q_OBJECT
public:
    explicit UIPinchGestureRecognizer(Action action);
    // The scale since the pinch began (1 at its start).
    CGFloat scale = 1.0;

protected:
    bool handle(QEvent* event, QPointF at) override;

private:
    QTimer wheelEnd_; // a wheel pinch ends when the wheel rests
};

class UITapGestureRecognizer : public UIGestureRecognizer {
    Q_OBJECT
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    int numberOfTapsRequired = 1;

protected:
    bool handle(QEvent* event, QPointF at) override;

private:
    QPointF pressedAt_;
    bool pressed_ = false;
};

class UILongPressGestureRecognizer : public UIGestureRecognizer {
    Q_OBJECT
public:
    explicit UILongPressGestureRecognizer(Action action);
    double minimumPressDuration = 0.5; // seconds
    CGFloat allowableMovement = 10;    // points the finger may wander

protected:
    bool handle(QEvent* event, QPointF at) override;

private:
    QTimer hold_;
    QPointF pressedAt_;
};
