/*
 * Copies contrast and colour into the embedded frame drawer, then draws it with aspect fit.
 */
#include "ui/views/PluginFrameEx.h"

void PluginFrameEx::draw(CGRect rect) {
    baseClass_.contrast = CGFloat(contrast);
    baseClass_.mainColor = mainColor;
    baseClass_.draw(rect, PluginFrameBaseEx::ResizingBehavior::aspectFit);
}
