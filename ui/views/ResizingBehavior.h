#pragma once
// The fitting rule of the code-drawn views: a fixed design rectangle is scaled by
// a behaviour and centred in the rectangle it is drawn into. Plain functions, any thread.

#include "platform/ui/CGGeometry.h"

#include <cstdint>
#include <optional>

namespace views {

enum class ResizingBehavior : std::int64_t { aspectFit = 0, aspectFill = 1, stretch = 2, center = 3 };

// None for a raw value other than 0 to 3.
std::optional<ResizingBehavior> resizingBehaviorFromRaw(std::int64_t raw);

// Fits `rect` into `target`, centred. When `rect` equals `target`, or `target` is the
// zero rectangle, returns `rect` and leaves `scale` alone; otherwise stores the
// factors in `*scale` (when given) and, in `*origin`, where the fitted rectangle starts.
CGRect fitRect(const CGRect& rect, const CGRect& target, ResizingBehavior behavior, CGSize* scale = nullptr,
               CGPoint* origin = nullptr);

// Saves the current context's state and maps `design` onto `frame` by `behavior`:
// the caller draws in design units and restores the state. False without a context.
bool beginSymbol(const CGRect& design, const CGRect& frame, ResizingBehavior behavior = ResizingBehavior::aspectFit);

} // namespace views
