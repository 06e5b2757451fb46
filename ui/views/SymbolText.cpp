/*
 * Draws text into the current graphics context by measuring its wrapped height at the box's width
 * and then drawing it clipped to the box.
 */
#include "ui/views/SymbolText.h"

#include "platform/ui/CGContext.h"

#include <cmath>

namespace views {

void drawSymbolText(const std::string& text, const CGRect& box, const UIFont& font, const UIColor& color,
                    NSTextAlignment alignment, TextPlacement placement) {
    CGContext* context = UIGraphicsGetCurrentContext();
    // Without a current context nothing is drawn.
    if (!context) return;
    const NSStringAttributes attributes{font, color, alignment};
    const CGFloat height = NSStringBoundingRect(text, CGSize{box.size.width, INFINITY}, attributes).size.height;
    // Box y 10, height 40, text height 20: bottom gives 30, middle gives 20; taller text starts
    // above the box.
    const CGFloat y = placement == TextPlacement::bottom ? box.origin.y + box.size.height - height
                                                         : box.origin.y + (box.size.height - height) / 2;
    context->saveGState();
    // The clip hides text that overflows the box; the saved state is restored afterwards.
    context->clipToRect(box);
    NSStringDrawInRect(text, CGRectMake(box.origin.x, y, box.size.width, height), attributes);
    context->restoreGState();
}

UIFont namedFont(const std::string& name, CGFloat size) {
    return UIFont::fontWithName(name, size).value_or(UIFont::systemFontOfSize(size));
}

} // namespace views
