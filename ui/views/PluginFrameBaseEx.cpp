/*
 * Draws the framed background: a rounded rectangle in a grey set by `contrast`, laid out in the
 * frame's own size.
 */
#include "ui/views/PluginFrameBaseEx.h"

#include "platform/ui/CGContext.h"
#include "platform/ui/UIBezierPath.h"

CGRect PluginFrameBaseEx::apply(ResizingBehavior behavior, CGRect rect, CGRect target, PluginFrameBaseEx& instance) {
    return views::fitRect(rect, target, behavior, &instance.viewScale);
}

void PluginFrameBaseEx::draw(CGRect frame, ResizingBehavior resizing) {
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    context->saveGState();
    const CGSize size = frame.size;
    // The design is the frame's size at the origin. A frame at the origin matches it and returns
    // unchanged, leaving viewScale as it was.
    const CGRect resized = apply(resizing, CGRectMake(0, 0, size.width, size.height), frame, *this);
    context->translateBy(resized.origin.x, resized.origin.y);
    context->scaleBy(resized.size.width / size.width, resized.size.height / size.height);
    UIColor(contrast, contrast, contrast, 1.0).setFill();
    UIBezierPath::bezierPathWithRoundedRect(CGRectMake(2, 2, size.width - 4, size.height - 4), 4).fill();
    context->restoreGState();
}
