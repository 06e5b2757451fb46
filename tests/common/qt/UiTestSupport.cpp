/*
 * Qt-side test helpers for the GUI thread: saving a widget's picture as a PNG when
 * MOQ_SCREENSHOT_DIR is set, and turning the Qt event loop (optionally also the main run loop)
 * until a condition holds or a time limit passes.
 */
#include "tests/common/qt/UiTestSupport.h"

#include "platform/dispatch/RunLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QPixmap>
#include <QWidget>
#include <cstdlib>

namespace moqtest {
std::optional<std::filesystem::path> saveScreenshot(QWidget& widget, const std::string& name) {
    const char* dir = std::getenv("MOQ_SCREENSHOT_DIR");
    if (!dir || !*dir) return std::nullopt;
    std::error_code ec;
    // A creation error is ignored; the save below then fails and the result is nullopt.
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path path = std::filesystem::path(dir) / name;
    if (!widget.grab().save(QString::fromStdString(path.string()), "PNG")) return std::nullopt;
    return path;
}

// done is checked before the first turn, so a condition that already holds returns true without
// processing events. Each turn processes events for at most about 10 ms.
bool processEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // Once the limit has passed, the result is false, even if done would hold on the next
        // check.
        if (clock.elapsed() > limit.count()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

bool processEventsAndMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    return processEventsUntil(
        [&] {
            // Drained before done() is asked, so the check sees work that other threads handed to
            // the main run loop.
            dispatch::RunLoop::main().drain();
            return done();
        },
        limit);
}

void processPendingEvents() {
    // Three rounds, because handling one event can post another. Each round delivers posted events
    // first, then everything else, zero-time timers included.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}
} // namespace moqtest
