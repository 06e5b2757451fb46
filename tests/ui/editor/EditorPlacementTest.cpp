// Where the editor's window goes so that the log below it stays in view: above the
// log over the window, else beside the window, else below the log, else the largest.

#include "ui/editor/EditorPlacement.h"

#include <gtest/gtest.h>

namespace {

TEST(EditorPlacement, AboveTheLogElseBesideTheWindowElseBelowTheLog) {
    const QSize preferred(900, 600), minimum(480, 240);
    const QRect desktop(0, 0, 1920, 1080);
    struct Case {
        const char* what;
        QRect keep, window, screen;
        QMargins frame;
        QRect expected;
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
        {"no room anywhere: the largest, at its smallest", QRect(8, 150, 984, 84), QRect(0, 0, 1000, 400),
         QRect(0, 0, 1000, 400), {}, QRect(0, 242, 1000, 240)},
    };
    for (const Case& c : cases) {
        const QRect r = editorplacement::editorGeometry(c.keep, c.window, c.screen, preferred, minimum, c.frame);
        EXPECT_EQ(r, c.expected) << c.what;
        EXPECT_FALSE(r.marginsAdded(c.frame).intersects(c.keep)) << c.what;
    }
}

} // namespace
