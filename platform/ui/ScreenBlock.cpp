#include "platform/ui/ScreenBlock.h"

#include "platform/ui/UIViewController.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace ui {
namespace {

constexpr const char* USABLE = "moqUsableUnderScreens";

struct Blocked {
    QPointer<QWidget> window;
    QPointer<QWidget> area; // what of the window is held back: the presenter's view
    std::weak_ptr<UIViewController> presenter;
    const ScreenBlock* owner;
};

// A window close that waits for the answer to the question a screen asked.
struct PendingClose {
    QPointer<QWidget> window;
    std::weak_ptr<UIViewController> presenter;
    std::weak_ptr<UIViewController> asker;
    std::weak_ptr<UIViewController> question;
};

std::vector<Blocked>& blocked() {
    static std::vector<Blocked> list;
    return list;
}
std::vector<PendingClose>& pending() {
    static std::vector<PendingClose> list;
    return list;
}

bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: return true;
    default: return false;
    }
}

// The screen in front over `window`: the one presented last.
const Blocked* entryFor(const QWidget* window) {
    const auto& list = blocked();
    for (auto b = list.rbegin(); b != list.rend(); ++b)
        if (b->window == window) return &*b;
    return nullptr;
}

// The screen in front whose area holds `widget`, if any.
const Blocked* entryCovering(const QWidget* widget) {
    const auto& list = blocked();
    for (auto b = list.rbegin(); b != list.rend(); ++b)
        if (b->area && b->area->isAncestorOf(widget)) return &*b; // the area itself included
    return nullptr;
}

bool usable(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (w->property(USABLE).toBool()) return true;
    return false;
}

// Closes the screens over `window` from the front, each as its own close does, and
// then the window; stops at a screen that stays.
void closeThroughScreens(QPointer<QWidget> window, const std::weak_ptr<UIViewController>& weakPresenter) {
    for (int screens = 0; screens < 64 && window; ++screens) { // a chain is a few screens deep
        const auto presenter = weakPresenter.lock();
        std::shared_ptr<UIViewController> front = presenter;
        while (front && front->presentedViewController()) front = front->presentedViewController();
        if (!presenter || front == presenter) {
            // After what the dismissals left to the event loop (their completions
            // hold the screens): a program may end with its last window.
            QTimer::singleShot(0, window, [window] {
                if (window) window->close();
            });
            return;
        }
        front->dismissByUser();
        if (!front->presentingViewController()) continue; // it went: the next one down
        if (auto question = front->presentedViewController())
            pending().push_back({window, weakPresenter, front, question});
        return;
    }
}

// Sits on the application while any window is blocked.
class BlockFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Close) return routeClose(watched, event);
        if (!isUserInput(type) || !watched->isWidgetType()) return false;
        const auto* widget = static_cast<QWidget*>(watched);
        const Blocked* entry = entryCovering(widget);
        if (!entry || usable(widget)) return false;
        if (type == QEvent::MouseButtonPress) bringFrontScreenUp(*entry);
        return true;
    }

private:
    // A click on a blocked window brings up the screen that blocks it, should the
    // window manager have put the window over it.
    static void bringFrontScreenUp(const Blocked& entry) {
        std::shared_ptr<UIViewController> front = entry.presenter.lock();
        while (front && front->presentedViewController()) front = front->presentedViewController();
        if (!front || !front->isViewLoaded()) return;
        QWidget* window = front->view()->window();
        if (!window->isVisible() || window == entry.window) return;
        window->raise();
        window->activateWindow();
    }

    // A close request for a blocked window (the window manager's, or the program's:
    // Qt delivers both alike); a screen's own window under a screen of its own is left
    // to that screen.
    static bool routeClose(QObject* watched, QEvent* event) {
        if (!watched->isWidgetType()) return false;
        auto* window = static_cast<QWidget*>(watched);
        const Blocked* entry = window->isWindow() ? entryFor(window) : nullptr;
        if (!entry) return false;
        const auto presenter = entry->presenter.lock();
        if (!presenter || presenter->presentingViewController()) return false;
        event->ignore();
        // From the event loop: closing takes windows down while Qt is inside this one's event.
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [target = QPointer<QWidget>(window), weak = entry->presenter] {
                               closeThroughScreens(target, weak);
                           });
        return true;
    }
};

QPointer<BlockFilter>& filter() {
    static QPointer<BlockFilter> f;
    return f;
}

} // namespace

ScreenBlock::ScreenBlock(QWidget* window, std::weak_ptr<UIViewController> presenter) : window_(window) {
    if (!window) return;
    // A view embedded in a window of someone else's (a plug-in's in its host's) holds
    // back only itself: the rest of that window belongs to its owner.
    QWidget* area = window;
    if (const auto p = presenter.lock(); p && p->isViewLoaded() && window->isAncestorOf(p->view())) area = p->view();
    if (!filter() && QCoreApplication::instance()) {
        filter() = new BlockFilter(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter());
    }
    blocked().push_back({window, area, std::move(presenter), this});
}

ScreenBlock::~ScreenBlock() {
    auto& list = blocked();
    list.erase(std::remove_if(list.begin(), list.end(), [this](const Blocked& b) { return b.owner == this; }),
               list.end());
}

bool ScreenBlock::isBlocked(const QWidget* widget) { return widget && entryCovering(widget) && !usable(widget); }

void ScreenBlock::afterDismissal() {
    if (pending().empty()) return;
    std::vector<PendingClose> waiting;
    waiting.swap(pending());
    for (PendingClose& p : waiting) {
        const auto question = p.question.lock();
        if (question && question->presentingViewController()) {
            pending().push_back(std::move(p)); // not answered yet
            continue;
        }
        const auto asker = p.asker.lock();
        if (asker && asker->presentingViewController()) continue; // the user kept the screen
        closeThroughScreens(p.window, p.presenter);
    }
}

bool ScreenBlock::dismissAllWithoutAsking() {
    pending().clear();
    std::vector<std::weak_ptr<UIViewController>> presenters;
    for (const Blocked& b : blocked()) presenters.push_back(b.presenter);
    bool dropped = false;
    for (const auto& weak : presenters) {
        for (int screens = 0; screens < 64; ++screens) { // a chain is a few screens deep
            const auto presenter = weak.lock();
            std::shared_ptr<UIViewController> front = presenter;
            while (front && front->presentedViewController()) front = front->presentedViewController();
            if (!presenter || front == presenter || !front->presentingViewController()) break;
            dropped = front->dismissWithoutAsking() || dropped;
        }
    }
    return dropped;
}

void setUsableUnderScreens(QWidget& widget) { widget.setProperty(USABLE, true); }

} // namespace ui
