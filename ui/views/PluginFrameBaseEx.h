#pragma once
// The drawing of the plug-in window's framed background: a grey rounded rectangle
// inset by 2 units, corner radius 4, the grey level being `contrast`. GUI thread.

#include "platform/ui/UIColor.h"
#include "ui/views/ResizingBehavior.h"

class PluginFrameBaseEx {
public:
    using ResizingBehavior = views::ResizingBehavior;

    CGFloat contrast = 0.25;
    UIColor mainColor = UIColor::lightGray(); // copied in by the view; not drawn
    CGSize viewScale{1.0, 1.0};

    // The fit of the list's drawing, storing the factors in `instance.viewScale`.
    static CGRect apply(ResizingBehavior behavior, CGRect rect, CGRect target, PluginFrameBaseEx& instance);

    virtual ~PluginFrameBaseEx() = default;
    virtual void draw(CGRect frame = CGRectMake(0, 0, 512, 384),
                      ResizingBehavior resizing = ResizingBehavior::aspectFit);
};
