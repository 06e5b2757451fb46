#pragma once
// Where the plug-in view goes and how the window's gestures move and scale it:
// plain functions of the window's numbers and the controller's gesture flags, so
// the rules hold the same whether a layout pass, a mouse or a test drives them.

#include "platform/ui/CGGeometry.h"
#include "platform/ui/UIGestureRecognizer.h"

#include <optional>

namespace placement {

// The plug-in view's frame for an area w x h less `inset` on each side, in a window
// view `bounds` wide and tall, at height / width `ratio`. Fitted to the height when
// the area is wider than tall and `fitToHeight`; else to the width, centred vertically.
CGRect pluginViewFrame(CGFloat w, CGFloat h, CGFloat inset, CGSize bounds, CGFloat ratio, bool fitToHeight);

// The plug-in view's frame filling `area` at height / width `ratio`, as
// pluginViewFrame() fills a whole window without an inset.
CGRect pluginViewFrameIn(const CGRect& area, CGFloat ratio, bool fitToHeight);

// `r` scaled by `s` about its own centre.
CGRect scaledAboutCentre(const CGRect& r, CGFloat s);
CGRect translated(const CGRect& r, const CGPoint& by);

// The widths a pinch may give the view, and those the scaling helper accepts.
constexpr CGFloat PINCH_MIN_WIDTH = 128.0;
constexpr CGFloat SCALING_MIN_WIDTH = 256.0;
constexpr CGFloat MAX_WIDTH = 2048.0;

// The controller's fields a gesture reads and writes.
struct GestureFlags {
    bool& touchesLocked;
    bool& lockAutoLayout;
    CGRect& controlFrame;
    bool isSizeable;
};

// One pan callback: the view's new frame, if it moves. `frame` is the view's frame now.
std::optional<CGRect> pan(GestureFlags flags, UIGestureRecognizerState state, CGPoint translation, CGRect frame);
// One pinch callback, likewise; `scale` is the total since the pinch began.
std::optional<CGRect> pinch(GestureFlags flags, UIGestureRecognizerState state, CGFloat scale, CGRect frame);

} // namespace placement
