#pragma once
// Views and controls over Qt widgets. GUI thread only.
//
// UIView keeps its subviews in the order they were added (Qt's child list also
// holds layouts and helpers). UIControl turns the left mouse button and the first
// touch point into touches in its own coordinates, and paints by calling draw()
// with its whole bounds in a ui::QPainterContext; it paints no background.

#include "platform/ui/CGGeometry.h"

#include <QPointer>
#include <QWidget>
#include <vector>

class UIGestureRecognizer;

class UIView : public QWidget {
    Q_OBJECT
public:
    explicit UIView(QWidget* parent = nullptr);

    // Takes the view as child (Qt owns it from now on) and shows it.
    void addSubview(QWidget* view);
    std::vector<QWidget*> subviews() const;
    CGRect bounds() const;
    void setNeedsDisplay() { update(); }

    // The frame in the superview's coordinates, as the layout placed it.
    CGRect frame() const;
    void setFrame(const CGRect& frame);

    // Opacity from 0 (invisible) to 1; a hidden view stays hidden whatever its alpha.
    CGFloat alpha() const;
    void setAlpha(CGFloat alpha);
    // A uniform scale about the frame's centre, as a transform would draw it: the
    // widget is laid out at the scaled frame, and 1 puts it back at its own frame.
    CGFloat transformScale() const { return scale_; }
    void setTransformScale(CGFloat scale);

    // Asked when a recogniser of a view around this one is about to begin a gesture
    // that started over this view; false keeps the drag or wheel with this view.
    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer);

private:
    // Lays the widget out at the unscaled frame scaled about its centre.
    void placeScaled();

    std::vector<QPointer<QWidget>> subviews_;
    CGFloat scale_ = 1.0;
    CGRect unscaledFrame_{};
};

namespace ui {
// Whether the widget belongs to a window on screen: its top-level widget is shown.
bool isInWindow(const QWidget* view);
// Any widget's opacity (controls are no UIView): 0 invisible to 1 opaque.
CGFloat alpha(const QWidget& view);
void setAlpha(QWidget& view, CGFloat alpha);
} // namespace ui

struct UITouch {
    CGPoint location;
};

enum UIControlEvents : unsigned {
    UIControlEventTouchDown = 1u << 0,
    UIControlEventTouchUpInside = 1u << 6,
    UIControlEventTouchUpOutside = 1u << 7,
    UIControlEventTouchCancel = 1u << 8,
    UIControlEventValueChanged = 1u << 12,
};

class UIControl : public UIView {
    Q_OBJECT
public:
    explicit UIControl(QWidget* parent = nullptr);

    // Paints the control; `rect` is always the whole bounds.
    virtual void draw(CGRect rect);

    // The default touch handling sends touch down, up inside or outside, and cancel.
    virtual void touchesBegan(const UITouch& touch);
    virtual void touchesMoved(const UITouch& touch);
    virtual void touchesEnded(const UITouch& touch);
    virtual void touchesCancelled(const UITouch& touch);

    // Emits the signal of every event whose bit is set.
    void sendActionsForControlEvents(unsigned events);

    bool isTracking() const { return tracking_; }
    // Ends a touch in progress as cancelled (a screen came over the control, ...).
    void cancelTracking();
    // Cancels the touches of every control in `root`'s window.
    static void cancelTrackingIn(QWidget* root);

signals:
    void touchDown();
    void touchUpInside();
    void touchUpOutside();
    void touchCancel();
    void valueChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool tracking_ = false;
    CGPoint last_;
};
