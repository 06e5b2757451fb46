// Where the container's window opens: within its screen's available area, down to
// its minimum size, with its buttons on the screen. The suite runs on two offscreen
// screens, 1024 x 700 and 1366 x 768 (offscreen-screens.json).

#include "container/MainWindowPlacement.h"
#include "container/ViewController.h"
#include "platform/dispatch/RunLoop.h"
#include "tests/common/TestSupport.h"
#include "tests/common/qt/UiTestSupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

QString describe(const QRect& r) { return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

TEST(MainWindowPlacement, TheFrameFitsTheAreaDownToTheMinimumWithTheButtonsOnTheScreen) {
    const QSize preferred(1000, 820), minimum(640, 480);
    const QMargins frame(1, 24, 1, 1);
    const struct {
        QRect available;
        QRect inner; // expected, computed by hand
    } cases[] = {
        // Room for all of it: the preferred size, centred.
        {{0, 0, 1400, 1000}, {199 + 1, 77 + 24, 1000, 820}},
        // 1024 x 700 less a 30-pixel panel at the top: the height gives way.
        {{0, 30, 1024, 670}, {11 + 1, 30 + 24, 1000, 670 - 25}},
        // 1366 x 768 with a panel at the bottom.
        {{0, 0, 1366, 740}, {182 + 1, 24, 1000, 740 - 25}},
        // A screen that is not the first one.
        {{1024, 0, 1366, 768}, {1024 + 182 + 1, 24, 1000, 768 - 25}},
        // Smaller than the minimum: the minimum, its left edge and bottom on the screen.
        {{0, 0, 640, 480}, {1, 480 - 505 + 24, 640, 480}},
        {{0, 0, 600, 400}, {1, 400 - 505 + 24, 640, 480}},
    };
    for (const auto& c : cases) {
        const QRect inner = container::mainWindowGeometry(preferred, minimum, frame, c.available);
        EXPECT_EQ(inner, c.inner) << describe(c.available).toStdString() << ": " << describe(inner).toStdString();
        const QRect outer = inner.marginsAdded(frame);
        if (c.available.width() >= minimum.width() + 2 && c.available.height() >= minimum.height() + 25) {
            EXPECT_TRUE(c.available.contains(outer)) << describe(c.available).toStdString();
        }
        // The button row: the bottom-left of the window.
        const QRect buttons(inner.left(), inner.bottom() - 40, 400, 40);
        EXPECT_TRUE(c.available.contains(buttons)) << describe(c.available).toStdString();
    }
}

// The program's own window, on each screen: its frame and its buttons on that screen.
TEST(MainWindowPlacement, TheWindowOpensWithinEachScreen) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2) << "run with the offscreen configuration of two screens";
    for (QScreen* screen : screens) {
        moqtest::CaptureStdout quiet;
        ViewController::Services services;
        services.makeManager = [](std::shared_ptr<AUExtensionManagerDelegate> delegate) {
            return AUExtensionManager::make(std::move(delegate), nullptr,
                                            [](const AudioComponentDescription&, AUExtensionManager::InstantiationHandler done) {
                                                done(nullptr, NSError{});
                                            });
        };
        services.requestViewController = [](std::shared_ptr<AUAudioUnit>,
                                            ViewController::ViewControllerAnswer done) { done(nullptr, {}); };
        auto controller = std::make_shared<ViewController>(services);
        QWidget* window = controller->view();
        container::showWithinScreen(*window, screen);
        moqtest::processEventsUntil([] { return false; }, std::chrono::milliseconds(100));
        dispatch::RunLoop::main().drain();

        const QRect available = screen->availableGeometry();
        const std::string at = describe(available).toStdString();
        EXPECT_TRUE(window->isVisible()) << at;
        EXPECT_TRUE(available.contains(window->frameGeometry()))
            << at << ": the frame is at " << describe(window->frameGeometry()).toStdString();
        EXPECT_GE(window->width(), 640) << at;
        EXPECT_GE(window->height(), 480) << at;
        for (QWidget* b : {static_cast<QWidget*>(controller->buttonUnit), static_cast<QWidget*>(controller->buttonInfo),
                           static_cast<QWidget*>(controller->buttonHelp), static_cast<QWidget*>(controller->playButton)}) {
            const QRect onScreen(b->mapToGlobal(QPoint(0, 0)), b->size());
            EXPECT_TRUE(available.contains(onScreen)) << at << ": " << b->objectName().toStdString() << " at "
                                                      << describe(onScreen).toStdString();
        }
        moqtest::saveScreenshot(*window, "container-window-" + std::to_string(available.width()) + ".png");
        window->close();
        controller->releaseManager();
        dispatch::RunLoop::main().drain();
        quiet.finish();
    }
}

} // namespace
