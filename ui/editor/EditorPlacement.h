#pragma once
// Where the editor's window goes so that an area of the window it is presented over
// (the plug-in's log, where the compiler says what went wrong) stays in view.
// Screen coordinates throughout. GUI thread only.

#include <QMargins>
#include <QRect>
#include <QSize>

namespace editorplacement {

// The editor window's inner rectangle (without `frame`, the window manager's title
// bar and borders). `window` is the presenting window's outer rectangle, `windowFrame`
// its title bar and borders. In order of preference:
// - over `window`'s client area, above `keep`: as wide as that area and as tall as the
//   room between its top and `keep`;
// - beside `window`, on the side with more room, level with the bottom of `keep`;
// - below `keep`.
// The first that gives the editor `minimum` wins; without one, the largest, no
// smaller than `minimum`. `preferred` caps the size beside and below. The editor
// never covers `window`'s title bar (while it is on `screen`), and its frame lies
// within `screen`, smaller than `minimum` if the screen is.
QRect editorGeometry(const QRect& keep, const QRect& window, QMargins windowFrame, const QRect& screen,
                     QSize preferred, QSize minimum, QMargins frame);

} // namespace editorplacement
