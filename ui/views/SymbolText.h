#pragma once
// Texts of the code-drawn views: measured for the box's width, clipped to the box
// and placed at its bottom or centred vertically. Draws into the current context.

#include "platform/ui/NSStringDrawing.h"

#include <string>

namespace views {

enum class TextPlacement { bottom, middle };

void drawSymbolText(const std::string& text, const CGRect& box, const UIFont& font, const UIColor& color,
                    NSTextAlignment alignment, TextPlacement placement);

// The named font, or the system font of that size where the name is unknown.
UIFont namedFont(const std::string& name, CGFloat size);

} // namespace views
