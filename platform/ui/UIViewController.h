#pragma once
// View controllers: a screen's view, built lazily, and modal presentation.
//
// A controller may be made on any thread (a plug-in makes its controller where the
// host asks); view() and everything else runs on the GUI thread. view() builds
// the widgets once (loadView(), then viewDidLoad()). present() shows the child as a
// window over the presenter's window, whose presenter's view takes no input
// meanwhile (ScreenBlock), and returns at once; dismiss()
// hides it and runs the completion later from the event loop, keeping the dismissed
// controller alive until then. Nothing here runs a nested event loop.
// A presented window that the user closes (the window's close button, or Escape)
// stays up until the controller's dismissByUser() (dismissByEscape() for Escape)
// has taken it down, so the presenter always hears of it and is free for the next screen.
// The last reference may go on any thread (a host drops a plug-in's unit, and
// with it the plug-in's controller, where it likes): off the GUI thread the
// controller hands its widgets to the main queue, which deletes them there.

#include "platform/audio/AUAudioUnitFactory.h"
#include "platform/ui/ScreenBlock.h"
#include "platform/ui/UIView.h"
#include "platform/ui/WidgetOwner.h"

#include <any>
#include <functional>
#include <memory>
#include <string>

class UIStoryboard;
class UIViewController;

struct UIStoryboardSegue {
    std::string identifier;
    std::shared_ptr<UIViewController> source;
    std::shared_ptr<UIViewController> destination;
};

class UIViewController : public std::enable_shared_from_this<UIViewController> {
public:
    UIViewController();
    virtual ~UIViewController();
    UIViewController(const UIViewController&) = delete;
    UIViewController& operator=(const UIViewController&) = delete;

    UIView* view();
    bool isViewLoaded() const { return bool(view_); }

    // Builds the view; the default is an empty UIView. Overrides call setView().
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }

    void present(std::shared_ptr<UIViewController> child, bool animated, std::function<void()> completion);
    // On a presenter: dismisses what it presents. On a presented controller: dismisses itself.
    void dismiss(bool animated, std::function<void()> completion);
    std::shared_ptr<UIViewController> presentedViewController() const { return presented_; }
    // What closing the presented window does: by default a plain dismissal. A screen
    // with a Close or Cancel button of its own overrides it to press that button.
    virtual void dismissByUser();
    // What Escape in the presented window does: by default what closing it does. A
    // screen whose Escape could cost the user's work overrides it.
    virtual void dismissByEscape() { dismissByUser(); }
    // What the program's own timed end does to a presented screen: it goes at once,
    // asking nothing. True when that dropped work of the user's; the default drops none.
    virtual bool dismissWithoutAsking();
    std::shared_ptr<UIViewController> presentingViewController() const { return presenting_.lock(); }

    void performSegue(const std::string& identifier, std::any sender = {});
    virtual void prepare(UIStoryboardSegue& segue, const std::any& sender);

    std::shared_ptr<UIStoryboard> storyboard() const { return storyboard_; }
    void setStoryboard(std::shared_ptr<UIStoryboard> storyboard) { storyboard_ = std::move(storyboard); }

protected:
    // Takes the view; the controller deletes it unless Qt did first.
    void setView(std::unique_ptr<UIView> view);
    // How a presented controller shows and hides itself; `over` is the presenter's window.
    virtual void showPresentation(QWidget* over, bool animated);
    virtual void hidePresentation(bool animated);
    // What a presentation that shows a window of its own calls: the presenter's
    // window `over` takes no input until the unblock, or the controller's end.
    void blockPresenterWindow(QWidget* over);
    void unblockPresenterWindow() { block_.reset(); }

private:
    ui::WidgetOwner<UIView> view_;
    bool loading_ = false;
    std::shared_ptr<UIViewController> presented_;
    std::weak_ptr<UIViewController> presenting_;
    std::shared_ptr<UIStoryboard> storyboard_;
    QPointer<QObject> closeFilter_; // on the view while it is presented
    std::unique_ptr<ui::ScreenBlock> block_; // on the presenter's window while presented
};

// The base of a plug-in's view controller. Hosts reach it through a unit's view
// request, so its type identity lives here, once per process.
class AUViewController : public UIViewController, public AUViewControllerBase {
public:
    using UIViewController::UIViewController;
    ~AUViewController() override;
};
