#include "platform/ui/UIViewController.h"

#include "platform/ui/UIStoryboard.h"
#include "platform/dispatch/PrintLine.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/MainRunLoop.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

namespace {
// Runs `work` from the event loop, after the current event.
void later(std::function<void()> work) {
    if (!work) return;
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(work));
}

// Sits on a presented window: the window manager's close request and Escape become
// the controller's own dismissal (each its own, so a screen may treat them apart). The window stays up until then; the dismissal
// waits for the event loop, since it takes the window down while Qt is still inside
// that window's event.
class UserCloseFilter : public QObject {
public:
    UserCloseFilter(std::weak_ptr<UIViewController> controller, QWidget* window)
        : QObject(window), controller_(std::move(controller)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != parent()) return false;
        const bool escape = event->type() == QEvent::KeyPress &&
                            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
                            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier;
        if (event->type() != QEvent::Close && !escape) return false;
        event->ignore();
        // A screen under a screen of its own stays: that one answers first.
        later([controller = controller_, escape] {
            auto c = controller.lock();
            if (!c || !c->presentingViewController() || c->presentedViewController()) return;
            if (escape)
                c->dismissByEscape();
            else
                c->dismissByUser();
        });
        return true;
    }

private:
    std::weak_ptr<UIViewController> controller_;
};
} // namespace

UIViewController::UIViewController() = default;

UIViewController::~UIViewController() {
    if (!view_ || ui::isGUIThread()) return; // view_ deletes it here
    // Widgets may only be deleted on the GUI thread: the main queue runs there.
    dispatch::RunLoop::main().async([view = view_.releaseGuarded()] { std::unique_ptr<UIView> doomed(view.data()); });
}

AUViewController::~AUViewController() = default;

UIView* UIViewController::view() {
    if (!view_ && !loading_) {
        loading_ = true;
        loadView();
        if (!view_) setView(std::make_unique<UIView>());
        loading_ = false;
        viewDidLoad();
    }
    return view_.get();
}

void UIViewController::loadView() { setView(std::make_unique<UIView>()); }

void UIViewController::setView(std::unique_ptr<UIView> view) { view_.reset(std::move(view)); }

void UIViewController::showPresentation(QWidget* over, bool) {
    UIView* v = view();
    const QSize size = v->size();
    v->setParent(over, Qt::Dialog);
    v->resize(size);
    blockPresenterWindow(over);
    std::unique_ptr<QObject> previous(closeFilter_.data());
    closeFilter_ = ui::makeChild<UserCloseFilter>(static_cast<QWidget*>(v), weak_from_this());
    v->show();
}

void UIViewController::hidePresentation(bool) {
    if (!isViewLoaded()) return;
    UIView* v = view_.get();
    std::unique_ptr<QObject> filter(closeFilter_.data()); // the window closes by other means from now on
    unblockPresenterWindow();
    v->hide();
    v->setParent(nullptr); // back to the controller alone
}

bool UIViewController::dismissWithoutAsking() {
    dismiss(false, {});
    return false;
}

void UIViewController::dismissByUser() { dismiss(true, {}); }

void UIViewController::blockPresenterWindow(QWidget* over) {
    block_.reset(); // one block per presentation
    if (over) block_ = std::make_unique<ui::ScreenBlock>(over->window(), presenting_);
}

void UIViewController::present(std::shared_ptr<UIViewController> child, bool animated,
                               std::function<void()> completion) {
    if (!child || child.get() == this) return;
    if (presented_ || child->presentingViewController()) {
        dispatch::printLineOnMain("UIViewController::present() : a view controller is already presented; nothing presented.");
        return;
    }
    presented_ = child;
    child->presenting_ = weak_from_this();
    QWidget* over = view()->window();
    UIControl::cancelTrackingIn(over); // the new screen takes the touches
    child->view();
    child->viewWillAppear(animated);
    child->showPresentation(over, animated);
    later([child, animated, completion = std::move(completion)] {
        child->viewDidAppear(animated);
        if (completion) completion();
    });
}

void UIViewController::dismiss(bool animated, std::function<void()> completion) {
    std::shared_ptr<UIViewController> child = presented_;
    std::shared_ptr<UIViewController> presenter;
    if (child) {
        presenter = shared_from_this();
    } else {
        presenter = presenting_.lock();
        if (!presenter || presenter->presented_.get() != this) return;
        child = presenter->presented_;
    }
    // A screen the child presents goes with it.
    if (child->presented_) child->dismiss(false, {});
    child->viewWillDisappear(animated);
    child->hidePresentation(animated);
    presenter->presented_.reset();
    child->presenting_.reset();
    // The dismissed controller lives until its completion has returned.
    later([child, animated, completion = std::move(completion)] {
        child->viewDidDisappear(animated);
        if (completion) completion();
        ui::ScreenBlock::afterDismissal();
    });
}

void UIViewController::performSegue(const std::string& identifier, std::any sender) {
    std::shared_ptr<UIViewController> destination;
    if (storyboard_) destination = storyboard_->instantiateSegueDestination(identifier);
    if (!destination) {
        dispatch::printLineOnMain("UIViewController::performSegue() : no segue with identifier '" + identifier + "'.");
        return;
    }
    UIStoryboardSegue segue{identifier, shared_from_this(), destination};
    prepare(segue, sender);
    present(segue.destination, true, {});
}

void UIViewController::prepare(UIStoryboardSegue&, const std::any&) {}
