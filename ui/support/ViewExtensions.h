#pragma once
// Small extensions of views and colours. pinToSuperviewEdges runs on the GUI
// thread; the colour accessors on any thread.

#include "platform/ui/UIColor.h"

class QWidget;

// Makes the view fill its parent now and after every later resize of the parent.
// A view without parent is left as it is. Pinning again keeps one pin.
void pinToSuperviewEdges(QWidget& view);

CGFloat redValue(const UIColor& color);
CGFloat greenValue(const UIColor& color);
CGFloat blueValue(const UIColor& color);
CGFloat alphaValue(const UIColor& color);
