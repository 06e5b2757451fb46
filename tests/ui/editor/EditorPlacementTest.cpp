// Where the editor's window goes so that the log below it stays in view: above the
// log over the window, else beside the window, else below the log, else the largest;
// never over the window's title bar, always on the screen.

#include "ui/editor/EditorPlacement.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable rectangles in failures.
void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace {

TEST(EditorPlacement, AboveTheLogElseBesideTheWindowElseBelowTheLog) {
    const QSize preferred(900, 600), minimum(480, 240);
    const QRect desktop(0, 0, 1920, 1080);
    const QMargins titled(1, 24, 1, 1);
    struct Case {
        const char* what;
        QRect keep, window, screen;
        QMargins frame;
        QRect expected;
        QMargins windowFrame = {}; // the presenting window's title bar and borders
        bool keepCovered = false;  // the screen is too small for both
    } cases[] = {
        {"room above: over the window, down to the log", QRect(8, 700, 984, 84), QRect(0, 0, 1000, 800), desktop, {},
         QRect(0, 0, 1000, 692)},
        {"the frame counts: its bottom ends above the log", QRect(108, 800, 984, 84), QRect(100, 100, 1000, 800), desktop,
         QMargins(2, 24, 2, 2), QRect(102, 124, 996, 666)},
        {"a short window at the top: beside it, on the wider side", QRect(8, 150, 484, 84), QRect(0, 0, 500, 300),
         desktop, {}, QRect(508, 0, 900, 600)},
        {"beside on the left, level with the log's bottom", QRect(1428, 700, 484, 84), QRect(1420, 500, 500, 300),
         desktop, {}, QRect(512, 184, 900, 600)},
        {"no room beside: below the log", QRect(8, 150, 984, 84), QRect(0, 0, 1000, 300), QRect(0, 0, 1000, 1000), {},
         QRect(0, 242, 1000, 600)},
        {"no room anywhere: the largest, at its smallest, on the screen over the log", QRect(8, 150, 984, 84),
         QRect(0, 0, 1000, 400), QRect(0, 0, 1000, 400), {}, QRect(0, 160, 1000, 240), {}, true},
        // The presenting window's title bar stays in view, and the editor on the screen.
        {"above: within the window's title bar and borders", QRect(310, 763, 982, 265), QRect(301, 217, 1000, 820),
         QRect(0, 0, 1600, 1200), titled, QRect(303, 265, 996, 489), titled},
        {"a window larger than the screen: above, down to the screen's bottom", QRect(310, 2883, 4982, 1325),
         QRect(301, 217, 5000, 4000), QRect(0, 0, 1600, 1200), titled, QRect(1, 265, 1598, 934), titled},
        {"a window reaching past the screen's bottom: beside it, on the screen", QRect(1309, 1320, 622, 151),
         QRect(1300, 1000, 640, 480), QRect(0, 0, 1600, 1200), titled, QRect(391, 599, 900, 600), titled},
    };
    for (const Case& c : cases) {
        const QRect r =
            editorplacement::editorGeometry(c.keep, c.window, c.windowFrame, c.screen, preferred, minimum, c.frame);
        EXPECT_EQ(r, c.expected) << c.what;
        const QRect outer = r.marginsAdded(c.frame);
        EXPECT_EQ(outer.intersects(c.keep), c.keepCovered) << c.what;
        EXPECT_TRUE(c.screen.contains(outer)) << c.what;
        const QRect titleBar(c.window.topLeft(), QSize(c.window.width(), c.windowFrame.top()));
        EXPECT_FALSE(outer.intersects(titleBar)) << c.what;
    }
}

} // namespace
