/*
 * Computes where the plug-in view goes from the window's size, inset and height-to-width ratio,
 * and turns each pan or pinch callback into a new frame or none. GestureFlags is taken by value,
 * but its fields are references, so setting them changes the controller's own flags. Began stores
 * the view's frame in controlFrame, Changed derives the new frame from that stored frame, and
 * Ended or Cancelled clear the auto-layout lock.
 */
#include "ui/PluginViewPlacement.h"

namespace placement {

CGRect pluginViewFrame(CGFloat w, CGFloat h, CGFloat inset, CGSize bounds, CGFloat ratio, bool fitToHeight) {
    const CGFloat W = w - 2 * inset, H = h - 2 * inset;
    // Example: w 1000, h 600 and inset 10 give W 980 and H 580. At ratio 0.75 the width is 580 /
    // 0.75 ≈ 773.3, and in bounds 1000 wide x is 500 − 386.7 + 10 ≈ 123.3.
    if (H < W && fitToHeight) {
        const CGFloat width = H / ratio;
        // Half a width left of the centre plus the inset: with an inset the view stands
        // that far right of the centre, which is where the window has always put it.
        return CGRectMake(bounds.width / 2 - width / 2 + inset, inset, width, H);
    }
    // Fitted to the width: x is the inset, and y centres the height in the whole bounds height,
    // with no inset added.
    const CGFloat height = W * ratio;
    return CGRectMake(inset, bounds.height / 2 - height / 2, W, height);
}

CGRect pluginViewFrameIn(const CGRect& area, CGFloat ratio, bool fitToHeight) {
    // Using the area's own size as the bounds and no inset gives a frame relative to the area;
    // translating it by the area's origin puts it in the window's coordinates.
    const CGRect r = pluginViewFrame(area.size.width, area.size.height, 0, area.size, ratio, fitToHeight);
    return translated(r, area.origin);
}

CGRect scaledAboutCentre(const CGRect& r, CGFloat s) {
    const CGFloat cx = r.origin.x + r.size.width / 2, cy = r.origin.y + r.size.height / 2;
    const CGFloat w = r.size.width * s, h = r.size.height * s;
    return CGRectMake(cx - w / 2, cy - h / 2, w, h);
}

CGRect translated(const CGRect& r, const CGPoint& by) {
    return CGRectMake(r.origin.x + by.x, r.origin.y + by.y, r.size.width, r.size.height);
}

std::optional<CGRect> pan(GestureFlags f, UIGestureRecognizerState state, CGPoint translation, CGRect frame) {
    if (!f.isSizeable || f.touchesLocked) return std::nullopt;
    switch (state) {
    case UIGestureRecognizerStateBegan:
        f.lockAutoLayout = true;
        f.controlFrame = frame;
        return std::nullopt;
    case UIGestureRecognizerStateChanged: return translated(f.controlFrame, translation);
    case UIGestureRecognizerStateEnded:
        f.lockAutoLayout = false;
        f.controlFrame = frame;
        f.touchesLocked = false;
        return std::nullopt;
    case UIGestureRecognizerStateCancelled:
        f.controlFrame = frame;
        f.lockAutoLayout = false;
        f.touchesLocked = false;
        return std::nullopt;
    default: return std::nullopt;
    }
}

std::optional<CGRect> pinch(GestureFlags f, UIGestureRecognizerState state, CGFloat scale, CGRect frame) {
    if (!f.isSizeable) return std::nullopt;
    f.touchesLocked = false;
    switch (state) {
    case UIGestureRecognizerStateBegan:
        f.lockAutoLayout = true;
        f.controlFrame = frame;
        return std::nullopt;
    case UIGestureRecognizerStateChanged: {
        const CGRect r = scaledAboutCentre(f.controlFrame, scale);
        // The pinch's total scale is applied to the frame saved at Began, not to the last result.
        // A width outside 128 to 2048 yields nothing, so the view keeps the last frame that was
        // accepted.
        if (r.size.width >= PINCH_MIN_WIDTH && r.size.width <= MAX_WIDTH) return r;
        return std::nullopt;
    }
    case UIGestureRecognizerStateEnded:
        f.lockAutoLayout = false;
        f.controlFrame = frame;
        return std::nullopt;
    case UIGestureRecognizerStateCancelled:
        f.lockAutoLayout = false;
        return std::nullopt;
    default: return std::nullopt;
    }
}

} // namespace placement
