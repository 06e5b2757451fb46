#include "container/MainWindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace container {
namespace {

// A title bar and thin borders: the frame assumed until the window manager has drawn one.
constexpr QMargins ASSUMED_FRAME(4, 28, 4, 4);

QMargins frameOf(const QWidget& w) {
    const QRect inner = w.geometry(), outer = w.frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// Fits the window again once it is framed (its first exposure), unless it lies within the area.
class RefitWhenFramed : public QObject {
public:
    RefitWhenFramed(QWidget& window, QSize preferred, QPointer<QScreen> screen)
        : QObject(&window), window_(&window), preferred_(preferred), screen_(std::move(screen)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Expose) return false;
        watched->removeEventFilter(this);
        // After the event: the window manager's frame is known by the next turn.
        QTimer::singleShot(0, this, [this] {
            if (window_ && screen_) {
                const QRect available = screen_->availableGeometry();
                if (!available.contains(window_->frameGeometry()))
                    window_->setGeometry(
                        mainWindowGeometry(preferred_, window_->minimumSize(), frameOf(*window_), available));
            }
            deleteLater();
        });
        return false;
    }

private:
    QPointer<QWidget> window_;
    QSize preferred_;
    QPointer<QScreen> screen_;
};

} // namespace

QRect mainWindowGeometry(QSize preferred, QSize minimum, QMargins frame, const QRect& available) {
    const int fw = frame.left() + frame.right(), fh = frame.top() + frame.bottom();
    const QSize inner = preferred.boundedTo(QSize(available.width() - fw, available.height() - fh)).expandedTo(minimum);
    const QSize outer(inner.width() + fw, inner.height() + fh);
    // Centred where it fits; where it does not, its left edge and its bottom (the
    // buttons) on the screen, the rest beyond the right and the top edge.
    const int x = outer.width() <= available.width() ? available.x() + (available.width() - outer.width()) / 2
                                                     : available.x();
    const int y = outer.height() <= available.height() ? available.y() + (available.height() - outer.height()) / 2
                                                       : available.y() + available.height() - outer.height();
    return QRect(QPoint(x + frame.left(), y + frame.top()), inner);
}

void showWithinScreen(QWidget& window, QScreen* screen) {
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) {
        window.show();
        return;
    }
    const QSize preferred = window.size();
    window.setGeometry(mainWindowGeometry(preferred, window.minimumSize(), ASSUMED_FRAME, screen->availableGeometry()));
    window.winId(); // the platform window, to watch its first exposure
    if (QWindow* handle = window.windowHandle())
        handle->installEventFilter(new RefitWhenFramed(window, preferred, screen));
    window.show();
}

} // namespace container
