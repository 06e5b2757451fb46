/*
 * Drives the main dispatch run loop from Qt's event loop. An enqueue on another thread calls the
 * wake hook, which writes to an eventfd; the socket notifier on the GUI thread reads it and drains
 * the loop. After each drain, a single-shot timer is set for the next timed item. A static
 * QPointer holds the driver, so attaching again does nothing while it lives.
 */
#include "platform/ui/MainRunLoop.h"

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/WidgetOwner.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

class MainLoopDriver : public QObject {
public:
    explicit MainLoopDriver(QObject* parent) : QObject(parent), fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, [this] { drain(); });
        // Without an eventfd no wake hook is set, and only the first turn and the timer drain the
        // loop.
        if (fd_ >= 0) {
            notifier_.emplace(fd_, QSocketNotifier::Read);
            connect(&*notifier_, &QSocketNotifier::activated, this, [this] {
                std::uint64_t count = 0;
                // Reading resets the eventfd's counter to zero, so several wakes since the last
                // drain lead to a single drain.
                while (::read(fd_, &count, sizeof count) < 0 && errno == EINTR) {}
                drain();
            });
            dispatch::RunLoop::main().setWakeHook(&MainLoopDriver::wake, this);
        }
        // Work enqueued before the hook existed runs on the first turn of the event loop.
        QTimer::singleShot(0, this, [this] { drain(); });
    }

    ~MainLoopDriver() override {
        // Clears the hook before closing the descriptor that the hook writes to.
        dispatch::RunLoop::main().setWakeHook(nullptr, nullptr);
        notifier_.reset();
        if (fd_ >= 0) ::close(fd_);
    }

private:
    // Any thread: one write; the eventfd counts, so nothing is lost or blocks.
    static void wake(void* context) {
        const std::uint64_t one = 1;
        const int fd = static_cast<MainLoopDriver*>(context)->fd_;
        while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {}
    }

    void drain() {
        dispatch::RunLoop& loop = dispatch::RunLoop::main();
        loop.drain();
        if (auto due = loop.nextDue()) {
            // Rounding up keeps the timer from firing before the item is due: 2.3 ms left waits 3
            // ms. An overdue item gives a negative wait, which is clamped to 0, and the upper cap
            // keeps the count within an int.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - loop.now());
            timer_.start(int(std::clamp<std::int64_t>(wait.count(), 0, 24 * 3600 * 1000)));
        } else {
            timer_.stop();
        }
    }

    int fd_;
    std::optional<QSocketNotifier> notifier_;
    QTimer timer_;
};

QPointer<MainLoopDriver>& driver() {
    // The QPointer turns null once the driver ends with the application, so a later application
    // can attach again.
    static QPointer<MainLoopDriver> instance;
    return instance;
}

} // namespace

namespace ui {
void attachMainRunLoop() {
    if (driver() || !QCoreApplication::instance()) return;
    driver() = ui::makeChild<MainLoopDriver>(QCoreApplication::instance());
}
} // namespace ui

bool ui::isGUIThread() {
    const auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}
