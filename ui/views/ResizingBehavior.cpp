/*
 * Implements the fitting rule: scale factors chosen by behaviour, with the result centred in the
 * target, and beginSymbol applying that fit to the current graphics context.
 */
#include "ui/views/ResizingBehavior.h"

#include "platform/ui/CGContext.h"

#include <algorithm>
#include <cmath>

namespace views {

std::optional<ResizingBehavior> resizingBehaviorFromRaw(std::int64_t raw) {
    if (raw < 0 || raw > 3) return std::nullopt;
    return ResizingBehavior(raw);
}

CGRect fitRect(const CGRect& rect, const CGRect& target, ResizingBehavior behavior, CGSize* scale, CGPoint* origin) {
    // Both early cases skip storing the scale and the origin.
    if (rect == target || target == CGRect{}) return rect;
    // Taking the absolute value keeps the factors positive when either size is negative.
    CGFloat sx = std::fabs(target.size.width / rect.size.width);
    CGFloat sy = std::fabs(target.size.height / rect.size.height);
    switch (behavior) {
    // Example: 512 × 512 into 1024 × 768 gives factors 2 and 1.5. Aspect fit picks 1.5 and aspect
    // fill picks 2.
    case ResizingBehavior::aspectFit: sx = sy = std::min(sx, sy); break;
    case ResizingBehavior::aspectFill: sx = sy = std::max(sx, sy); break;
    case ResizingBehavior::stretch: break;
    case ResizingBehavior::center: sx = sy = 1; break;
    }
    if (scale) *scale = CGSize{sx, sy};
    // Standardised: a negative size turns positive by moving the origin.
    CGRect result = rect;
    if (result.size.width < 0) {
        result.origin.x += result.size.width;
        result.size.width = -result.size.width;
    }
    if (result.size.height < 0) {
        result.origin.y += result.size.height;
        result.size.height = -result.size.height;
    }
    result.size.width *= sx;
    result.size.height *= sy;
    // Centring: with a 768-wide result in a 1024-wide target, x = 0 + (1024 − 768) / 2 = 128.
    result.origin.x = target.origin.x + (target.size.width - result.size.width) / 2;
    result.origin.y = target.origin.y + (target.size.height - result.size.height) / 2;
    if (origin) *origin = result.origin;
    return result;
}

bool beginSymbol(const CGRect& design, const CGRect& frame, ResizingBehavior behavior) {
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context) return false;
    context->saveGState();
    const CGRect resized = fitRect(design, frame, behavior);
    context->translateBy(resized.origin.x, resized.origin.y);
    // After this, drawing in design units lands in `frame`; the caller must restore the saved
    // state.
    context->scaleBy(resized.size.width / design.size.width, resized.size.height / design.size.height);
    return true;
}

} // namespace views
