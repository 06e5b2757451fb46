/*
 * Tests drive a UIAlertController presented from a view controller that is already shown. Each
 * alert is reached in one of two ways: through the test-presenter hook, which captures the alert
 * instead of showing it, or through the real QDialog found among the top-level widgets. makeAlert
 * builds one prefilled text field plus Cancel and Save actions. Their handlers append titles to
 * handled, and Save also copies the field's text into typed. The tests require that the alert is
 * closed before its handler runs, so each test pumps the event loop before checking handled.
 */
#include "tests/common/qt/UiTestSupport.h"
#include "platform/ui/UIKit.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWindow>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// The fixture outlives every alert it makes during a test, which the handlers rely on when they
// write through self.
struct AlertFixture : ::testing::Test {
    std::shared_ptr<UIViewController> main = std::make_shared<UIViewController>();
    std::vector<std::string> handled;
    std::string typed;

    void SetUp() override {
        main->view()->resize(400, 300);
        main->view()->show();
    }
    // Clears the hook, dismisses any alert still presented, and then pumps events so deferred work
    // finishes before the next test starts.
    void TearDown() override {
        UIAlertController::setTestPresenter(nullptr);
        if (main->presentedViewController()) main->dismiss(false, {});
        moqtest::processPendingEvents();
    }

    std::shared_ptr<UIAlertController> makeAlert() {
        auto alert = UIAlertController::alertControllerWithTitle("Save preset", "Name of the new preset:",
                                                                 UIAlertControllerStyleAlert);
        alert->addTextFieldWithConfigurationHandler([](UITextField& f) { f.setText(std::string("Preset 1")); });
        auto* self = this;
        alert->addAction(UIAlertAction::actionWithTitle("Cancel", UIAlertActionStyleCancel,
                                                        [self](UIAlertAction& a) { self->handled.push_back(a.title()); }));
        // The Save handler holds the alert weakly, so the action stored inside the alert does not
        // keep the alert alive; if the alert is gone, typed is left unchanged.
        std::weak_ptr<UIAlertController> weak = alert;
        alert->addAction(UIAlertAction::actionWithTitle("Save", UIAlertActionStyleDefault, [self, weak](UIAlertAction& a) {
            self->handled.push_back(a.title());
            if (auto al = weak.lock()) self->typed = al->textFields().at(0)->text();
        }));
        return alert;
    }

    // Returns the first visible QDialog among the top-level widgets, or null; tests use it to tell
    // whether a real dialog appeared.
    static QDialog* visibleDialog() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
};
} // namespace

TEST_F(AlertFixture, TestPresenterReceivesTheAlertAndTriggerTapsAnAction) {
    std::shared_ptr<UIAlertController> received;
    // With the hook set, present hands the alert to this lambda and shows no window.
    UIAlertController::setTestPresenter([&](std::shared_ptr<UIAlertController> a) { received = std::move(a); });
    auto alert = makeAlert();
    main->present(alert, true, {});
    ASSERT_EQ(received, alert);
    EXPECT_EQ(visibleDialog(), nullptr); // nothing shows
    EXPECT_EQ(alert->title(), "Save preset");
    EXPECT_EQ(alert->message(), "Name of the new preset:");
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[1]->style(), UIAlertActionStyleDefault);
    ASSERT_EQ(alert->textFields().size(), 1u);
    EXPECT_EQ(alert->textFields()[0]->text(), "Preset 1");
    alert->textFields()[0]->setText(std::string("My preset"));

    // A title that matches no action returns false and runs nothing.
    EXPECT_FALSE(alert->trigger("Delete"));
    EXPECT_TRUE(alert->trigger("Save"));
    // trigger closes the presentation at once, while the handler is queued on the event loop.
    EXPECT_EQ(main->presentedViewController(), nullptr); // closed first
    EXPECT_TRUE(handled.empty());                          // the handler runs afterwards
    EXPECT_TRUE(moqtest::processEventsUntil([&] { return !handled.empty(); }));
    EXPECT_EQ(handled, (std::vector<std::string>{"Save"}));
    EXPECT_EQ(typed, "My preset");
    // Once closed, the alert rejects further taps, and pumping events confirms that no second
    // handler call was queued.
    EXPECT_FALSE(alert->trigger("Cancel")); // a second tap finds the alert closed
    moqtest::processPendingEvents();
    EXPECT_EQ(handled.size(), 1u);
}

TEST_F(AlertFixture, DialogOpensWithoutNestedLoopEnterTapsTheDefault) {
    bool timerFired = false;
    // A zero-delay timer reveals a nested event loop: if present ran one, the timer would already
    // have fired when present returned.
    QTimer::singleShot(0, [&] { timerFired = true; });
    auto alert = makeAlert();
    main->present(alert, true, {});
    EXPECT_FALSE(timerFired);
    QDialog* dialog = visibleDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), main->view()->window());
    EXPECT_TRUE(ui::ScreenBlock::isBlocked(main->view())) << "the window under the alert takes input";
    // Fixed size and a pumped event queue let the layout settle before the screenshot.
    dialog->resize(360, 140);
    moqtest::processPendingEvents();
    EXPECT_TRUE(moqtest::saveScreenshot(*dialog, "alert.png").has_value());

    alert->textFields()[0]->setText(std::string("Typed"));
    // Return in the text field activates the default-style action, Save, which reads the field's
    // new text.
    QTest::keyClick(alert->textFields()[0], Qt::Key_Return);
    EXPECT_TRUE(moqtest::processEventsUntil([&] { return !handled.empty(); }));
    EXPECT_EQ(handled, (std::vector<std::string>{"Save"}));
    EXPECT_EQ(typed, "Typed");
    EXPECT_EQ(visibleDialog(), nullptr);
    EXPECT_EQ(main->presentedViewController(), nullptr);
}

TEST_F(AlertFixture, EscapeTapsCancel) {
    auto alert = makeAlert();
    main->present(alert, true, {});
    QDialog* dialog = visibleDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(moqtest::processEventsUntil([&] { return !handled.empty(); }));
    EXPECT_EQ(handled, (std::vector<std::string>{"Cancel"}));
    EXPECT_EQ(visibleDialog(), nullptr);
}

// This alert has no cancel-style action, so Escape leaves it presented, while Return still
// activates the default OK.
TEST_F(AlertFixture, EscapeWithoutCancelActionKeepsTheAlertOpen) {
    auto alert = UIAlertController::alertControllerWithTitle("Error", "File not found.", UIAlertControllerStyleAlert);
    bool ok = false;
    alert->addAction(UIAlertAction::actionWithTitle("OK", UIAlertActionStyleDefault, [&](UIAlertAction&) { ok = true; }));
    main->present(alert, true, {});
    QDialog* dialog = visibleDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog, Qt::Key_Escape);
    moqtest::processPendingEvents();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(main->presentedViewController(), alert);
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_TRUE(moqtest::processEventsUntil([&] { return ok; }));
}

TEST_F(AlertFixture, ClosingTheAlertWindowTapsCancelAndFreesThePresenter) {
    auto alert = makeAlert();
    main->present(alert, true, {});
    QDialog* dialog = visibleDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->windowHandle(), nullptr);
    dialog->windowHandle()->close(); // as the window manager's close button asks
    // Closing the window counts as a tap on the cancel-style action.
    EXPECT_TRUE(moqtest::processEventsUntil([&] { return !handled.empty(); }));
    EXPECT_EQ(handled, (std::vector<std::string>{"Cancel"}));
    EXPECT_EQ(visibleDialog(), nullptr);
    EXPECT_EQ(main->presentedViewController(), nullptr);

    // A second alert is accepted, which shows the first close released the presenter.
    auto next = makeAlert();
    main->present(next, true, {});
    EXPECT_EQ(main->presentedViewController(), next);
}
