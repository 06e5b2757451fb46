#pragma once
// Where the editor's window goes so that an area of the window it is presented over
// (the plug-in's log, where the compiler says what went wrong) stays in view.
// Screen coordinates throughout. GUI thread only.

#include <QMargins>
#include <QRect>
#include <QSize>

namespace editorplacement {

// The editor window's inner rectangle (without `frame`, the window manager's title
// bar and borders). In order of preference:
// - over `window`, above `keep`: as wide as the window and as tall as the room above;
// - beside `window`, on the side with more room, level with the bottom of `keep`;
// - below `keep`.
// The first that gives the editor `minimum` wins; without one, the largest, no
// smaller than `minimum`. Each lies within `screen` as far as the room allows;
// `preferred` caps the size beside and below.
QRect editorGeometry(const QRect& keep, const QRect& window, const QRect& screen, QSize preferred, QSize minimum,
                     QMargins frame);

} // namespace editorplacement
