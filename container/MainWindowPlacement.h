#pragma once
// Where the container's main window opens: within the available area of its
// screen (the screen less its panels), as large as it likes to be where that fits,
// never smaller than its minimum size; on a screen too small even for that, the
// button row along its bottom-left stays on the screen. GUI thread only.

#include <QMargins>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

namespace container {

// The window's inner rectangle (without `frame`, the window manager's title bar
// and borders), centred in `available`.
QRect mainWindowGeometry(QSize preferred, QSize minimum, QMargins frame, const QRect& available);

// Shows `window` placed by mainWindowGeometry() on `screen` (the primary screen when
// none), with its present size as the preferred one. The frame is not known before
// the window manager has framed the window: the window is fitted again then, if its
// frame does not lie within the area.
void showWithinScreen(QWidget& window, QScreen* screen = nullptr);

} // namespace container
