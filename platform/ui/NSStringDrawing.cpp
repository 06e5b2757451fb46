/*
 * Maps text alignment to Qt layout flags, then measures and draws word-wrapped text with those
 * flags in the current context.
 */
#include "platform/ui/NSStringDrawing.h"

#include "platform/ui/CGContext.h"

#include <QFontMetricsF>
#include <cmath>

namespace ui {
int textFlags(NSTextAlignment alignment) {
    int h = Qt::AlignLeft;
    switch (alignment) {
    case NSTextAlignmentCenter: h = Qt::AlignHCenter; break;
    case NSTextAlignmentRight: h = Qt::AlignRight; break;
    case NSTextAlignmentJustified: h = Qt::AlignJustify; break;
    case NSTextAlignmentLeft:
    case NSTextAlignmentNatural: break;
    }
    // Every box is laid out from its top and wrapped at its width; Natural aligns left, the same
    // as Left.
    return h | Qt::AlignTop | Qt::TextWordWrap;
}
} // namespace ui

CGRect NSStringBoundingRect(const std::string& text, CGSize size, const NSStringAttributes& attributes) {
    // Qt's layout needs finite boxes: "unbounded" becomes a very large one.
    constexpr CGFloat kLarge = 1.0e7;
    // NaN, infinities and values of 1e7 or more become 1e7, and negatives become 0: a width of -5
    // measures in a zero-wide box.
    auto bound = [](CGFloat v) { return std::isfinite(v) && v < kLarge ? std::max(0.0, v) : kLarge; };
    const QFontMetricsF metrics(attributes.font.qFont());
    const QRectF r = metrics.boundingRect(QRectF(0, 0, bound(size.width), bound(size.height)),
                                          ui::textFlags(attributes.alignment), QString::fromStdString(text));
    return CGRectMake(0, 0, r.width(), r.height());
}

void NSStringDrawInRect(const std::string& text, CGRect box, const NSStringAttributes& attributes) {
    if (CGContext* c = UIGraphicsGetCurrentContext()) c->drawText(text, box, attributes);
}
