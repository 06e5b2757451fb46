#include "tests/common/TestSupport.h"
#include "tests/common/qt/UiTestSupport.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/UIKit.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

namespace {
std::vector<std::string>* gLog = nullptr;
void note(const std::string& s) {
    if (gLog) gLog->push_back(s);
}

class Screen : public UIViewController {
public:
    explicit Screen(std::string name) : name_(std::move(name)) {}
    UILabel* caption = nullptr; // an outlet: made in loadView
    std::any lastSender;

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
    void TearDown() override {
        moqtest::processPendingEvents();
        gLog = nullptr;
    }
};
} // namespace

TEST_F(ControllerFixture, ViewIsBuiltOnceOnFirstUseEvenWhenMadeOnAnotherThread) {
    std::shared_ptr<Screen> screen;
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
    auto main = std::static_pointer_cast<Screen>(board->instantiateViewController("main"));
    ASSERT_TRUE(main);
    EXPECT_EQ(board->instantiateViewController("nothing"), nullptr);
    main->view()->show();
    log.clear();

    main->performSegue("showDetail", std::any(7));
    EXPECT_EQ(log, (std::vector<std::string>{"Main prepare showDetail -> loaded no", "Detail loadView",
                                             "Detail viewDidLoad", "Detail viewWillAppear"}));
    EXPECT_EQ(std::any_cast<int>(main->lastSender), 7);
    auto detail = main->presentedViewController();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->presentingViewController(), main);
    UIView* shown = detail->view();
    EXPECT_TRUE(shown->isWindow());
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->windowModality(), Qt::WindowModal);
    EXPECT_EQ(shown->parentWidget(), main->view()->window());

    detail->dismiss(true, {}); // the presented controller dismisses itself
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(main->presentedViewController(), nullptr);
    EXPECT_EQ(detail->presentingViewController(), nullptr);
}

TEST_F(ControllerFixture, UnknownSegueLogsOneLine) {
    auto main = std::make_shared<Screen>("Main");
    main->setStoryboard(std::make_shared<UIStoryboard>());
    main->view()->show();
    moqtest::CaptureStdout out;
    main->performSegue("nowhere");
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(out.finish(), "UIViewController::performSegue() : no segue with identifier 'nowhere'.\n");
    EXPECT_EQ(main->presentedViewController(), nullptr);
}

TEST_F(ControllerFixture, PresentAndDismissReturnAtOnceAndCompleteFromTheEventLoop) {
    auto main = std::make_shared<Screen>("Main");
    main->view()->show();
    bool timerFired = false;
    QTimer::singleShot(0, [&] { timerFired = true; });
    bool presented = false;
    main->present(std::make_shared<Screen>("Child"), true, [&] { presented = true; });
    EXPECT_FALSE(timerFired); // no nested event loop ran
    EXPECT_FALSE(presented);
    EXPECT_TRUE(moqtest::processEventsUntil([&] { return presented && timerFired; }));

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
    moqtest::processPendingEvents();
    EXPECT_TRUE(child.expired());
}

TEST_F(ControllerFixture, PresentingFromADismissCompletionWorks) {
    auto main = std::make_shared<Screen>("Main");
    main->view()->show();
    main->present(std::make_shared<Screen>("First"), false, {});
    bool done = false;
    main->dismiss(false, [&] {
        main->present(std::make_shared<Screen>("Second"), false, [&] { done = true; });
    });
    EXPECT_TRUE(moqtest::processEventsUntil([&] { return done; }));
    ASSERT_TRUE(main->presentedViewController());
    EXPECT_EQ(std::static_pointer_cast<Screen>(main->presentedViewController())->caption->text(), "Second");
    main->dismiss(false, {});
}

TEST_F(ControllerFixture, PresentingCancelsTouchesOfThePresenter) {
    auto main = std::make_shared<Screen>("Main");
    auto* control = ui::makeChild<UIControl>(static_cast<QWidget*>(main->view()));
    control->setGeometry(0, 0, 50, 50);
    main->view()->show();
    bool cancelled = false;
    QObject::connect(control, &UIControl::touchCancel, [&] { cancelled = true; });
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(control->isTracking());
    main->present(std::make_shared<Screen>("Over"), true, {});
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(control->isTracking());
    main->dismiss(false, {});
}
