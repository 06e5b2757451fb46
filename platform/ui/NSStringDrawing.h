#pragma once
// Text measured and drawn in a box, word-wrapped, in the current graphics context.

#include "platform/ui/CGGeometry.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"

#include <string>

enum NSTextAlignment {
    NSTextAlignmentLeft = 0,
    NSTextAlignmentCenter = 1,
    NSTextAlignmentRight = 2,
    NSTextAlignmentJustified = 3,
    NSTextAlignmentNatural = 4,
};

struct NSStringAttributes {
    UIFont font = UIFont::systemFontOfSize(12);
    UIColor foregroundColor = UIColor::black();
    NSTextAlignment alignment = NSTextAlignmentNatural;
};

// The box the text needs within `size` (width wraps; height may be huge), origin zero.
CGRect NSStringBoundingRect(const std::string& text, CGSize size, const NSStringAttributes& attributes);
// Draws from the top of the box, wrapping at its width; no context, no drawing.
void NSStringDrawInRect(const std::string& text, CGRect box, const NSStringAttributes& attributes);

namespace ui {
// Qt alignment and wrap flags for a text box.
int textFlags(NSTextAlignment alignment);
} // namespace ui
