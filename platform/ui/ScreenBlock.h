#pragma once
// While a screen is presented over a window, the presenter's view takes no input
// from the user (clicks, keys, wheel, drops), except in the widgets marked usable
// under screens (a log that says why the screen's work failed stays scrollable); a
// click on it brings the screen up. That view is mostly the whole window; a view
// embedded in another's window (a plug-in's in its host's) holds back only itself,
// so the host's own controls stay usable. A close request for that window (the window
// manager's close button or Alt+F4; Qt delivers the program's own alike) goes to
// the screen in front first, as that screen's own close, then to the next one
// down, and closes the window once no screen is left; a screen that stays (it
// asks, or refuses) keeps the window, and when it asked, the answer decides: the
// screen gone, the closing goes on; the screen kept, the window stays.
// Qt's own window modality is not used for this: a window it blocks never hears of
// the window manager's close request, and none of its widgets can be scrolled.
// GUI thread only.

#include <QPointer>
#include <QWidget>
#include <memory>

class UIViewController;

namespace ui {

class ScreenBlock {
public:
    // Blocks the view of `presenter`, the controller that presents the screen over
    // `window` (all of `window` when that view is not inside it), until this is destroyed.
    ScreenBlock(QWidget* window, std::weak_ptr<UIViewController> presenter);
    ~ScreenBlock();
    ScreenBlock(const ScreenBlock&) = delete;
    ScreenBlock& operator=(const ScreenBlock&) = delete;

    // Whether user input to `widget` is held back now.
    static bool isBlocked(const QWidget* widget);
    // Called once a dismissal has completed: a window close that waited for a
    // screen's question goes on, or ends, by the answer.
    static void afterDismissal();
    // Takes every screen down at once, from the front, asking nothing (a program
    // ending at a time the user set beforehand). True when one dropped the user's work.
    static bool dismissAllWithoutAsking();

private:
    QPointer<QWidget> window_;
};

// Marks `widget` (and what it contains) as usable while a screen is over its window.
void setUsableUnderScreens(QWidget& widget);

} // namespace ui
