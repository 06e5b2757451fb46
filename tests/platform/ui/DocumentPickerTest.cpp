// The document picker as the user answers it: a real file dialog closed by its
// window, the folder kind, and the temporary copies an open picker hands over.

#include "tests/common/TestSupport.h"
#include "tests/common/qt/UiTestSupport.h"
#include "platform/ui/UIKit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
// Records each delegate callback as a string in heard; onPick, when set, runs after "picked n" has
// been recorded.
class Answers : public UIDocumentPickerDelegate {
public:
    std::vector<std::string> heard;
    std::function<void(const std::vector<foundation::URL>&)> onPick;
    void documentPicker(UIDocumentPickerViewController&, const std::vector<foundation::URL>& urls) override {
        heard.push_back("picked " + std::to_string(urls.size()));
        if (onPick) onPick(urls);
    }
    void documentPickerWasCancelled(UIDocumentPickerViewController&) override { heard.push_back("cancelled"); }
};

struct PickerFixture : ::testing::Test {
    std::shared_ptr<UIViewController> main = std::make_shared<UIViewController>();
    std::shared_ptr<Answers> answers = std::make_shared<Answers>();
    moqtest::TempDir temp;
    // Declared after temp, so temp exists when its path is read, and TMPDIR is restored before
    // temp goes away. inboxes() then looks in this folder for leftover temporary copies.
    moqtest::ScopedEnv tmpdir{"TMPDIR", temp.str()};

    void SetUp() override {
        main->view()->resize(400, 300);
        main->view()->show();
    }
    void TearDown() override {
        UIDocumentPickerViewController::setTestPresenter(nullptr);
        if (main->presentedViewController()) main->dismiss(false, {});
        moqtest::processPendingEvents();
    }
    static QFileDialog* visibleFileDialog() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
    // rfind with position 0 is a prefix test: it lists only the entries whose names start with
    // "moq-inbox-".
    std::vector<std::string> inboxes() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(temp.path()))
            if (entry.path().filename().string().rfind("moq-inbox-", 0) == 0) found.push_back(entry.path().string());
        return found;
    }
};
} // namespace

TEST_F(PickerFixture, ClosingTheDialogWindowCancelsAndFreesThePresenter) {
    struct Case {
        const char* kind;
        std::shared_ptr<UIDocumentPickerViewController> picker;
        QFileDialog::FileMode mode;
    } cases[] = {
        {"open a file", UIDocumentPickerViewController::forOpeningContentTypes({UTTypeData}, true), QFileDialog::ExistingFile},
        {"open a folder", UIDocumentPickerViewController::forOpeningContentTypes({UTTypeFolder}, false), QFileDialog::Directory},
        {"export", UIDocumentPickerViewController::forExportingURLs({}, true), QFileDialog::Directory},
    };
    // heard is cleared for each case, so each case expects exactly one "cancelled".
    for (Case& c : cases) {
        answers->heard.clear();
        c.picker->delegate = answers;
        main->present(c.picker, true, {});
        QFileDialog* dialog = visibleFileDialog();
        ASSERT_NE(dialog, nullptr) << c.kind;
        // Opening data asks for one existing file, while opening a folder and exporting both ask
        // for a directory.
        EXPECT_EQ(dialog->fileMode(), c.mode) << c.kind;
        ASSERT_NE(dialog->windowHandle(), nullptr);
        dialog->windowHandle()->close(); // as the window manager's close button asks
        EXPECT_TRUE(moqtest::processEventsUntil([&] { return !answers->heard.empty(); })) << c.kind;
        EXPECT_EQ(answers->heard, std::vector<std::string>{"cancelled"}) << c.kind;
        EXPECT_EQ(visibleFileDialog(), nullptr) << c.kind;
        EXPECT_EQ(main->presentedViewController(), nullptr) << c.kind;
    }
    // The presenter takes the next screen.
    auto next = UIDocumentPickerViewController::forOpeningContentTypes({UTTypeData}, true);
    // Presenting again succeeds only if each close above released the presenter.
    main->present(next, true, {});
    EXPECT_EQ(main->presentedViewController(), next);
}

// The file list's context menu runs an event loop of its own inside the dialog; the
// window closed while it runs takes the menu down and goes once the loop has returned.
TEST_F(PickerFixture, ClosingTheDialogWhileItsContextMenuRunsFreesItAfterTheMenu) {
    // Runs the same scenario for an open picker and an export picker.
    for (bool exporting : {false, true}) {
        auto picker = exporting ? UIDocumentPickerViewController::forExportingURLs({}, true)
                                : UIDocumentPickerViewController::forOpeningContentTypes({UTTypeData}, true);
        answers->heard.clear();
        picker->delegate = answers;
        main->present(picker, true, {});
        // The QPointer becomes null when the dialog is deleted, so the test can wait for deletion
        // without keeping a dangling pointer.
        QPointer<QFileDialog> dialog = visibleFileDialog();
        ASSERT_TRUE(dialog) << exporting;
        // QFileDialog names its file view "treeView" in Detail mode and "listView" otherwise.
        auto* files =
            dialog->findChild<QAbstractItemView*>(dialog->viewMode() == QFileDialog::Detail ? "treeView" : "listView");
        ASSERT_NE(files, nullptr);
        bool menuWasUp = false, menuWentWithTheWindow = false;
        QTimer::singleShot(0, [&] { // runs inside the menu's loop
            // The zero-delay timer fires only once the menu's nested loop is processing events, so
            // a popup should be active here.
            menuWasUp = qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
            dialog->windowHandle()->close(); // as the window manager's close button asks
            // The menu must already be gone right after the close call, before the nested loop
            // returns.
            menuWentWithTheWindow = QApplication::activePopupWidget() == nullptr;
            QTimer::singleShot(0, [] { // a menu left up would keep this test waiting
                if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            });
        });
        emit files->customContextMenuRequested(QPoint(2, 2)); // returns when the menu's loop has
        EXPECT_TRUE(menuWasUp) << exporting;
        EXPECT_TRUE(menuWentWithTheWindow) << exporting;
        // Deferred deletions are delivered explicitly on each round, so a deleteLater on the
        // dialog takes effect and the QPointer can turn null.
        EXPECT_TRUE(moqtest::processEventsUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return dialog.isNull();
        })) << exporting;
        EXPECT_EQ(answers->heard, std::vector<std::string>{"cancelled"}) << exporting;
        EXPECT_EQ(main->presentedViewController(), nullptr) << exporting;
    }
}

// Picking a file hands the delegate a temporary copy that exists during the callback. The copy's
// folder is removed afterwards, whether the delegate left the copy in place or moved it away.
TEST_F(PickerFixture, TheHandedOverCopyLastsUntilTheDelegateHasAnswered) {
    std::vector<std::shared_ptr<UIDocumentPickerViewController>> shown;
    // The hook keeps every presented picker alive in shown, and no real dialog opens.
    UIDocumentPickerViewController::setTestPresenter([&](auto p) { shown.push_back(p); });
    moqtest::TempDir outside;
    const fs::path original = outside.path() / "Tune.as";
    std::ofstream(original) << "tune";

    // Whatever the delegate does with the copy (keeps it, moves it, leaves it), its folder goes.
    struct Case {
        const char* what;
        bool moveAway;
    } cases[] = {{"left where it was", false}, {"moved out", true}};
    for (const Case& c : cases) {
        std::string seen;
        bool copyWasThere = false;
        // The callback records the path it was given and whether that file exists at that moment.
        // When moveAway is set, it renames the copy out of the inbox.
        answers->onPick = [&](const std::vector<foundation::URL>& urls) {
            ASSERT_EQ(urls.size(), 1u);
            seen = urls[0].path();
            copyWasThere = fs::exists(seen);
            if (c.moveAway) fs::rename(seen, outside.path() / "kept.as");
        };
        auto picker = UIDocumentPickerViewController::forOpeningContentTypes({UTTypeData}, true);
        picker->delegate = answers;
        main->present(picker, true, {});
        // pick acts as if the user chose these URLs and returns true when the choice is accepted.
        ASSERT_TRUE(picker->pick({foundation::URL::fileURLWithPath(original.string())}));
        ASSERT_TRUE(moqtest::processEventsUntil([&] { return !seen.empty(); })) << c.what;
        // An extra pump lets the cleanup that follows the delegate's answer finish before the
        // inbox folder is checked.
        moqtest::processPendingEvents();
        EXPECT_TRUE(copyWasThere) << c.what;
        EXPECT_NE(seen, original.string()) << c.what << ": a copy, not the file itself";
        EXPECT_TRUE(inboxes().empty()) << c.what;
        EXPECT_EQ(moqtest::readFile(original), "tune") << c.what;
    }
    // Only the moved-out case leaves kept.as, and it holds the same contents as the original.
    EXPECT_EQ(moqtest::readFile(outside.path() / "kept.as"), "tune");

    // A picker whose delegate has gone leaves nothing behind either.
    auto orphan = UIDocumentPickerViewController::forOpeningContentTypes({UTTypeData}, true);
    main->present(orphan, true, {});
    ASSERT_TRUE(orphan->pick({foundation::URL::fileURLWithPath(original.string())}));
    moqtest::processPendingEvents();
    EXPECT_TRUE(inboxes().empty());
}
