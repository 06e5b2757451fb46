/*
 * Tests view controllers that build their view only on first use, storyboards that create
 * controllers by name and run segues, and modal presentation. Present and dismiss return at once
 * and finish from the event loop, the window under a presented screen refuses input, and closing a
 * presented window or pressing Escape acts as its close action. Screen builds a 320x240 view
 * holding one caption label and writes each lifecycle call it overrides into the log through gLog.
 * ControllerFixture points gLog at its own vector for each test and clears it in TearDown only
 * after posted events have run. ClosableScreen sends a user dismissal through its own onClose,
 * which counts presses and dismisses with a completion.
 */
#include "tests/common/TestSupport.h"
#include "tests/common/qt/UiTestSupport.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/UIKit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

namespace {
// Null outside a test, so note drops lines written while no fixture is running.
std::vector<std::string>* gLog = nullptr;
void note(const std::string& s) {
    if (gLog) gLog->push_back(s);
}

class Screen : public UIViewController {
public:
    explicit Screen(std::string name) : name_(std::move(name)) {}
    // Stays null until the view is first asked for; tests read it to tell whether loadView has
    // run.
    UILabel* caption = nullptr; // an outlet: made in loadView
    // Sender given to the last prepare, kept so a test can read back the value passed to
    // performSegue.
    std::any lastSender;

    // The label is made as a child of root before setView takes the view over, and the note
    // follows setView, so the log reads loadView before viewDidLoad.
    void loadView() override {
        auto root = std::make_unique<UIView>();
        root->resize(320, 240);
        caption = ui::makeChild<UILabel>(static_cast<QWidget*>(root.get()));
        caption->setText(name_);
        setView(std::move(root));
        note(name_ + " loadView");
    }
    void viewDidLoad() override { note(name_ + " viewDidLoad"); }
    void viewWillAppear(bool) override { note(name_ + " viewWillAppear"); }
    void viewDidDisappear(bool) override { note(name_ + " viewDidDisappear"); }
    // Logs whether the destination's view exists yet; the segue test expects "no", so a
    // destination is prepared before its view is built.
    void prepare(UIStoryboardSegue& segue, const std::any& sender) override {
        note(name_ + " prepare " + segue.identifier + " -> loaded " +
             (segue.destination->isViewLoaded() ? "yes" : "no"));
        lastSender = sender;
    }

private:
    std::string name_;
};

struct ControllerFixture : ::testing::Test {
    std::vector<std::string> log;
    void SetUp() override { gLog = &log; }
    // Posted events run while gLog still points at log, so callbacks they trigger find a live
    // vector; the pointer is cleared before log is destroyed.
    void TearDown() override {
        moqtest::processPendingEvents();
        gLog = nullptr;
    }
};
} // namespace

TEST_F(ControllerFixture, ViewIsBuiltOnceOnFirstUseEvenWhenMadeOnAnotherThread) {
    std::shared_ptr<Screen> screen;
    // The controller is made on another thread and joined before use; its view is still built on
    // this thread at the first view() call, and the second call returns the same view without
    // logging again.
    std::thread maker([&] { screen = std::make_shared<Screen>("A"); });
    maker.join();
    EXPECT_FALSE(screen->isViewLoaded());
    EXPECT_EQ(screen->caption, nullptr);
    UIView* v = screen->view();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(screen->view(), v);
    EXPECT_TRUE(screen->isViewLoaded());
    EXPECT_EQ(screen->caption->text(), "A");
    EXPECT_EQ(log, (std::vector<std::string>{"A loadView", "A viewDidLoad"}));
}

TEST_F(ControllerFixture, SegueMakesDestinationPreparesThenPresentsModally) {
    auto board = std::make_shared<UIStoryboard>();
    board->registerViewController("main", [] { return std::make_shared<Screen>("Main"); });
    board->registerViewController("detail", [] { return std::make_shared<Screen>("Detail"); });
    board->registerSegue("showDetail", "detail");
    // The factory registered for "main" makes a Screen, so the cast holds; an unknown name gives
    // null.
    auto main = std::static_pointer_cast<Screen>(board->instantiateViewController("main"));
    ASSERT_TRUE(main);
    EXPECT_EQ(board->instantiateViewController("nothing"), nullptr);
    main->view()->show();
    log.clear();

    // The sender 7 reaches prepare; the log shows prepare on the source first, then the
    // destination's view being built, then its viewWillAppear.
    main->performSegue("showDetail", std::any(7));
    EXPECT_EQ(log, (std::vector<std::string>{"Main prepare showDetail -> loaded no", "Detail loadView",
                                             "Detail viewDidLoad", "Detail viewWillAppear"}));
    EXPECT_EQ(std::any_cast<int>(main->lastSender), 7);
    auto detail = main->presentedViewController();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->presentingViewController(), main);
    UIView* shown = detail->view();
    // The presented view becomes a window of its own whose parent is the presenter's window, and
    // only the presenter's view is blocked from input.
    EXPECT_TRUE(shown->isWindow());
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->parentWidget(), main->view()->window());
    EXPECT_TRUE(ui::ScreenBlock::isBlocked(main->view())) << "the window under the screen takes input";
    EXPECT_FALSE(ui::ScreenBlock::isBlocked(shown));

    // Even with animation asked for, the view is hidden, the input block lifted and both links
    // cleared before dismiss returns.
    detail->dismiss(true, {}); // the presented controller dismisses itself
    EXPECT_FALSE(shown->isVisible());
    EXPECT_FALSE(ui::ScreenBlock::isBlocked(main->view()));
    EXPECT_EQ(main->presentedViewController(), nullptr);
    EXPECT_EQ(detail->presentingViewController(), nullptr);
}

TEST_F(ControllerFixture, UnknownSegueLogsOneLine) {
    auto main = std::make_shared<Screen>("Main");
    // An empty storyboard knows no segue, so performSegue finds none and presents nothing.
    main->setStoryboard(std::make_shared<UIStoryboard>());
    main->view()->show();
    moqtest::CaptureStdout out;
    main->performSegue("nowhere");
    // The main run loop is drained before the captured output is read, so any output queued on it
    // is included.
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(out.finish(), "UIViewController::performSegue() : no segue with identifier 'nowhere'.\n");
    EXPECT_EQ(main->presentedViewController(), nullptr);
}

TEST_F(ControllerFixture, PresentAndDismissReturnAtOnceAndCompleteFromTheEventLoop) {
    auto main = std::make_shared<Screen>("Main");
    main->view()->show();
    bool timerFired = false;
    // A zero-delay timer posted before present: it would fire inside present if present ran an
    // event loop of its own.
    QTimer::singleShot(0, [&] { timerFired = true; });
    bool presented = false;
    main->present(std::make_shared<Screen>("Child"), true, [&] { presented = true; });
    EXPECT_FALSE(timerFired); // no nested event loop ran
    EXPECT_FALSE(presented);
    EXPECT_TRUE(moqtest::processEventsUntil([&] { return presented && timerFired; }));

    // A weak pointer, so the test does not keep the child alive and can see when the last owner
    // lets it go.
    std::weak_ptr<UIViewController> child = main->presentedViewController();
    timerFired = false;
    QTimer::singleShot(0, [&] { timerFired = true; });
    bool aliveInCompletion = false, done = false;
    main->dismiss(true, [&] {
        aliveInCompletion = !child.expired();
        done = true;
    });
    EXPECT_FALSE(timerFired);
    EXPECT_FALSE(done);
    EXPECT_FALSE(child.expired()); // the layer keeps it until its completion returned
    EXPECT_TRUE(moqtest::processEventsUntil([&] { return done; }));
    EXPECT_TRUE(aliveInCompletion);
    // The child is freed only after its completion has returned and posted events have run.
    moqtest::processPendingEvents();
    EXPECT_TRUE(child.expired());
}

TEST_F(ControllerFixture, PresentingFromADismissCompletionWorks) {
    auto main = std::make_shared<Screen>("Main");
    main->view()->show();
    main->present(std::make_shared<Screen>("First"), false, {});
    bool done = false;
    main->dismiss(false, [&] {
        // Presents from inside the completion of the dismissal; the caption proves that "Second"
        // is now the presented screen.
        main->present(std::make_shared<Screen>("Second"), false, [&] { done = true; });
    });
    EXPECT_TRUE(moqtest::processEventsUntil([&] { return done; }));
    ASSERT_TRUE(main->presentedViewController());
    EXPECT_EQ(std::static_pointer_cast<Screen>(main->presentedViewController())->caption->text(), "Second");
    // Leaves nothing presented before teardown.
    main->dismiss(false, {});
}

TEST_F(ControllerFixture, PresentingCancelsTouchesOfThePresenter) {
    auto main = std::make_shared<Screen>("Main");
    auto* control = ui::makeChild<UIControl>(static_cast<QWidget*>(main->view()));
    control->setGeometry(0, 0, 50, 50);
    main->view()->show();
    bool cancelled = false;
    QObject::connect(control, &UIControl::touchCancel, [&] { cancelled = true; });
    // The press starts tracking in the control; presenting over it sends touchCancel and ends
    // tracking, so the control under the screen never waits for a release.
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(control->isTracking());
    main->present(std::make_shared<Screen>("Over"), true, {});
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(control->isTracking());
    main->dismiss(false, {});
}

namespace {
// Asks the window to close as the window manager's close button does: through the
// platform window and Qt's close handling.
void closeWindow(QWidget& window) {
    // A widget never shown as a window has no window handle; a failed ASSERT in a void helper
    // returns from the helper only, not from the test.
    ASSERT_NE(window.windowHandle(), nullptr);
    window.windowHandle()->close();
}

// A screen whose Close button is its own action, as the plug-in's screens have.
class ClosableScreen : public Screen {
public:
    using Screen::Screen;
    // Counts calls to onClose, to prove that each way of closing ran the action exactly once.
    int closePresses = 0;
    void onClose() {
        ++closePresses;
        note("Close pressed");
        // The completion's note follows the screen's viewDidDisappear in the expected log.
        dismiss(true, [] { note("Close completed"); });
    }
    // The test expects both the window close button and Escape to arrive here, so they act the
    // same as the screen's Close button.
    void dismissByUser() override { onClose(); }
};
} // namespace

TEST_F(ControllerFixture, ClosingAPresentedWindowOrEscapeIsItsCloseButtonAndFreesThePresenter) {
    struct Case {
        const char* how;
        std::function<void(QWidget&)> close;
    } cases[] = {{"window close button", [](QWidget& w) { closeWindow(w); }},
                 {"Escape", [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Escape); }}};
    auto main = std::make_shared<Screen>("Main");
    main->view()->show();
    for (const Case& c : cases) {
        auto screen = std::make_shared<ClosableScreen>("Screen");
        main->present(screen, false, {});
        moqtest::processPendingEvents();
        QWidget* window = screen->view()->window();
        // The presented view is a top-level window of its own.
        ASSERT_EQ(window, screen->view()) << c.how;
        ASSERT_TRUE(window->isVisible()) << c.how;
        log.clear();
        c.close(*window);
        moqtest::processPendingEvents();
        EXPECT_EQ(screen->closePresses, 1) << c.how;
        EXPECT_EQ(log, (std::vector<std::string>{"Close pressed", "Screen viewDidDisappear", "Close completed"}))
            << c.how;
        EXPECT_FALSE(screen->view()->isVisible()) << c.how;
        EXPECT_EQ(main->presentedViewController(), nullptr) << c.how;
        EXPECT_EQ(screen->presentingViewController(), nullptr) << c.how;

        // The presenter takes the next screen.
        auto next = std::make_shared<Screen>("Next");
        // The presenter takes a new screen straight away, showing that the closed one no longer
        // holds its place.
        main->present(next, false, {});
        EXPECT_EQ(main->presentedViewController(), next) << c.how;
        main->dismiss(false, {});
        moqtest::processPendingEvents();
    }
}

TEST_F(ControllerFixture, ClosingAPlainScreenDismissesItAndAClosedScreenIsNotClosedAgain) {
    auto main = std::make_shared<Screen>("Main");
    main->view()->show();
    auto screen = std::make_shared<Screen>("Plain");
    main->present(screen, false, {});
    // Screen has no dismissByUser override, so closing its window dismisses it directly; the
    // second request, made before the first is handled, must not dismiss it twice.
    closeWindow(*screen->view());
    closeWindow(*screen->view()); // a second request before the first was handled
    moqtest::processPendingEvents();
    EXPECT_EQ(main->presentedViewController(), nullptr);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Plain viewDidDisappear"), 1);

    // Once dismissed, closing the view by hand is no dismissal of anything else.
    auto other = std::make_shared<Screen>("Other");
    main->present(other, false, {});
    // The old screen is no longer presented, so closing its view leaves the presenter's current
    // screen in place.
    screen->view()->close();
    moqtest::processPendingEvents();
    EXPECT_EQ(main->presentedViewController(), other);
    main->dismiss(false, {});
}

// Under a screen the window takes no click or key, but in a widget left usable; a
// click elsewhere in it brings the screen up.
TEST_F(ControllerFixture, AWindowUnderAScreenTakesInputOnlyInItsUsableWidgets) {
    auto main = std::make_shared<Screen>("Main");
    auto* button = ui::makeChild<UIButton>(static_cast<QWidget*>(main->view()));
    button->setGeometry(10, 10, 80, 30);
    auto* usable = ui::makeChild<QLineEdit>(static_cast<QWidget*>(main->view()));
    usable->setGeometry(10, 60, 200, 30);
    // Marks the line edit as one that still takes input while its window lies under a screen.
    ui::setUsableUnderScreens(*usable);
    int presses = 0;
    button->addTarget([&](UIButton*) { ++presses; });
    main->view()->show();
    auto screen = std::make_shared<Screen>("Screen");
    main->present(screen, false, {});
    moqtest::processPendingEvents();
    // The main window is made active so that the click below must bring the screen back to the
    // front.
    main->view()->activateWindow();
    moqtest::processPendingEvents();

    QWindow* window = main->view()->windowHandle();
    ASSERT_NE(window, nullptr);
    // (50, 25) falls inside the button's 10..90 by 10..40 rectangle; the click goes to the window
    // handle, so it passes through the window's own input handling rather than straight to the
    // button.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(50, 25));
    moqtest::processPendingEvents();
    EXPECT_EQ(presses, 0) << "a button under the screen took a click";
    EXPECT_TRUE(moqtest::processEventsUntil([&] { return QApplication::activeWindow() == screen->view(); }))
        << "the click left the screen behind the window";
    usable->setFocus();
    QTest::keyClicks(usable, "seen");
    EXPECT_EQ(usable->text(), "seen");

    main->dismiss(false, {});
    moqtest::processPendingEvents();
    // With the screen dismissed, the same click reaches the button at once.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(50, 25));
    EXPECT_EQ(presses, 1);
}

TEST_F(ControllerFixture, AWindowUnderAModalScreenIsNotClosed) {
    auto main = std::make_shared<Screen>("Main");
    main->view()->show();
    auto screen = std::make_shared<ClosableScreen>("Screen");
    main->present(screen, false, {});
    auto over = std::make_shared<ClosableScreen>("Over");
    screen->present(over, false, {});
    moqtest::processPendingEvents();
    // The screen presents Over, so a close request for the screen's own window is refused and Over
    // stays presented.
    closeWindow(*screen->view());
    moqtest::processPendingEvents();
    EXPECT_EQ(screen->closePresses, 0);
    EXPECT_EQ(screen->presentedViewController(), over);
    // Closing the top screen dismisses only that one; the screen beneath stays presented by Main.
    closeWindow(*over->view());
    moqtest::processPendingEvents();
    EXPECT_EQ(over->closePresses, 1);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_EQ(main->presentedViewController(), screen);
    main->dismiss(false, {});
}

// A scroll bar runs its context menu in an event loop of its own: the screen closed
// through its window and released while the menu is up goes once that loop has returned.
TEST_F(ControllerFixture, AScreenReleasedWhileAMenuInsideItRunsIsDeletedAfterTheMenu) {
    auto main = std::make_shared<Screen>("Main");
    main->view()->show();
    auto screen = std::make_shared<Screen>("Scrolling");
    // QPointer becomes null when its widget is deleted, letting the test watch for deletion
    // without owning the widget.
    QPointer<QScrollBar> bar = ui::makeChild<QScrollBar>(static_cast<QWidget*>(screen->view()));
    QPointer<UIView> view = screen->view();
    main->present(screen, false, {});
    moqtest::processPendingEvents();
    const std::weak_ptr<UIViewController> released = screen;
    // After the reset the presenter holds the only reference, so dismissing frees the controller.
    screen.reset(); // its presenter holds it alone now

    bool menuWasUp = false, releasedInsideTheMenu = false;
    int turns = 0;
    // A zero-interval timer fires on every turn of the menu's loop; the first turn checks that a
    // popup is up and asks the screen's window to close.
    QTimer watch; // turns of the menu's loop
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (turns++ == 0) {
            menuWasUp = QApplication::activePopupWidget() != nullptr;
            closeWindow(*view); // as the window manager's close button asks
        }
        // Notes whether the controller was freed while the menu's loop still ran.
        if (released.expired()) releasedInsideTheMenu = true;
        // After 1000 turns any popup left up is closed, so that sendEvent returns.
        if (turns > 1000) // a menu left up would keep this test waiting
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    watch.start(0);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), bar->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(bar, &event); // returns once the menu's loop has
    watch.stop();
    // The view must still exist after the menu's loop returns, so its deletion has been put off
    // until later.
    EXPECT_FALSE(view.isNull()) << "deleted while the menu inside it ran";
    EXPECT_TRUE(menuWasUp);
    EXPECT_TRUE(releasedInsideTheMenu);
    EXPECT_EQ(main->presentedViewController(), nullptr);
    // Deferred deletions are sent on each turn, until the view's QPointer goes null.
    EXPECT_TRUE(moqtest::processEventsUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return view.isNull();
    }));
}
