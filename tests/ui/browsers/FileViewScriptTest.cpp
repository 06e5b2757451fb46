// The script browser on a real Documents folder: binding, expansion, cells, the
// two-step deletion and the five commands.

#include "tests/ui/browsers/BrowserFixture.h"

#include <QTest>

using browsertest::BrowserFixture;
namespace fs = std::filesystem;

namespace {
// The shared enumerator closes every walk with this line of its own.
const std::string kWalked = "WARNUNG:  Unbekannter Typ des Dateiobjektes oder <nil>.\n";

// A table whose removal step fails as a refusing file system would (root ignores permissions).
class RefusingTable : public FileViewScript {
protected:
    // Every removal reports permission_denied and leaves the item on disk, so deleteFile takes its
    // error branch.
    std::error_code removeItem(const std::string&) override {
        return std::make_error_code(std::errc::permission_denied);
    }
};
// Makes the screen build the refusing table in place of its usual one.
class RefusingScreen : public FileViewControllerScript {
protected:
    std::unique_ptr<FileViewScript> makeFileView() override { return std::make_unique<RefusingTable>(); }
};

// Positions 2 to 4 of a script cell hold its command buttons; at() throws past the end, and
// qobject_cast yields null for a subview that is no button.
UIButton* buttonAt(UITableViewCell* cell, int position) {
    return qobject_cast<UIButton*>(cell->contentView()->subviews().at(std::size_t(position)));
}
} // namespace

TEST_F(BrowserFixture, BindingListsTheTopLevelAndSelectionOpensAndClosesFolders) {
    write("a.as");
    write("Drums/kick.as");
    write("Drums/Sub/deep.asm");
    write("Drums/info.txt", "\xEF\xBB\xBFKicks and snares");
    write("notes.txt");

    // Capture starts before presenting, so the start-path line and the enumerator's closing line
    // are both caught.
    moqtest::CaptureStdout out;
    auto browser = present(docs);
    FileViewScript& table = *browser->fileView;
    EXPECT_EQ(out.finish(), "FileViewScript::initialize() : Start path is : " + docs.string() + "\n" + kWalked);

    auto top = rowNames();
    // Sorted because only which rows appear is asserted, not their order.
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"Drums", "a.as", "notes.txt"}));
    EXPECT_EQ(table.numberOfRows(), 3); // laid out when shown, without an explicit reload

    // Open Sub inside Drums, close Drums, open it again: Sub's contents come back with it.
    const std::int64_t drums = rowOf("Drums");
    // Opening Drums adds its three children, kick.as, Sub and info.txt: 3 rows become 6.
    table.didSelectRowAt(table, {0, drums});
    EXPECT_EQ(rowNames().size(), 6u);
    for (std::int64_t r = drums + 1; r <= drums + 3; ++r)
        EXPECT_EQ(rowNames()[std::size_t(r)].rfind("Drums/", 0), 0u) << "children follow their folder";
    // Sub is opened inside Drums; Drums is then closed and opened again.
    table.didSelectRowAt(table, {0, rowOf("Drums/Sub")});
    EXPECT_NE(rowOf("Drums/Sub/deep.asm"), -1);
    table.didSelectRowAt(table, {0, drums});
    EXPECT_EQ(rowNames().size(), 3u);
    table.didSelectRowAt(table, {0, drums});
    // Sub kept its open state, so 7 rows: the three top rows, Drums' three children and deep.asm
    // right below Sub.
    EXPECT_EQ(rowOf("Drums/Sub/deep.asm"), rowOf("Drums/Sub") + 1);
    EXPECT_EQ(table.numberOfRows(), 7);

    // The cells show what their rows are.
    UITableViewCell* info = table.cellForRow({0, rowOf("Drums/info.txt")});
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->reuseIdentifier(), "FolderInfoItem");
    EXPECT_EQ(texts(info), std::make_pair(std::string("FOLDER INFO"), std::string("Kicks and snares")));
    UITableViewCell* deep = table.cellForRow({0, rowOf("Drums/Sub/deep.asm")});
    ASSERT_NE(deep, nullptr);
    // A file two folders down is indented by twelve spaces in its label.
    EXPECT_EQ(texts(deep).first, std::string(12, ' ') + "Module File ( deep.asm )");
    // All three command buttons carry the row as their tag.
    for (int position : {2, 3, 4}) EXPECT_EQ(buttonAt(deep, position)->tag, rowOf("Drums/Sub/deep.asm"));

    // A file row changes nothing.
    const auto before = rowNames();
    table.didSelectRowAt(table, {0, rowOf("a.as")});
    EXPECT_EQ(rowNames(), before);

    // Rows beyond the list: logged, nothing changes.
    moqtest::CaptureStdout late;
    table.didSelectRowAt(table, {0, 99});
    // A row past the end still yields a cell, an unidentified plain one, besides the logged error.
    UITableViewCell* plain = table.cellForRowAt(table, {0, 99});
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->reuseIdentifier(), "");
    // Drained so the queued log lines reach the capture.
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(late.finish(), "FileViewScript::tableView() : ERROR: The selected row exceeds the count of items.\n"
                             "FileViewScript::tableView() : ERROR: The row to display exceeds the count of items.\n");
    EXPECT_EQ(rowNames(), before);
}

TEST_F(BrowserFixture, UnreadableDescriptionWarnsAtEveryDisplay) {
    write("info.txt", "caf\xE9");
    auto browser = present(docs);
    FileViewScript& table = *browser->fileView;
    moqtest::CaptureStdout out;
    UITableViewCell* cell = table.cellForRowAt(table, {0, 0});
    EXPECT_EQ(texts(cell), std::make_pair(std::string("FOLDER INFO"), std::string()));
    // Displayed a second time: the warning is written again rather than only once.
    table.cellForRowAt(table, {0, 0});
    dispatch::RunLoop::main().drain();
    const std::string line = "FileViewScript::tableView() : WARNING: Could not load folder description: ";
    const std::string text = out.finish();
    ASSERT_EQ(text.rfind(line, 0), 0u) << text;
    EXPECT_NE(text.find("\n" + line), std::string::npos) << "one warning per display";
}

TEST_F(BrowserFixture, EmptyMissingAndAbsentStartFolders) {
    {
        auto browser = present(docs);
        EXPECT_EQ(browser->fileView->numberOfRows(), 0);
        // Dismissed so the next block can present its own browser.
        main->dismiss(false, {});
        moqtest::processPendingEvents();
    }
    {
        // A fresh tree, so the check of root below is not fooled by the tree from the first block.
        FileEnumerator::shared().fileTree = FileTree();
        moqtest::CaptureStdout out;
        auto browser = present(docs / "gone");
        dispatch::RunLoop::main().drain();
        EXPECT_EQ(out.finish(), "FileViewScript::initialize() : ERROR: The start folder " + (docs / "gone").string() +
                                    " does not exist.\n");
        EXPECT_EQ(browser->fileView->numberOfRows(), 0);
        EXPECT_FALSE(FileEnumerator::shared().fileTree.root);
        // Bound to its screen though no tree was built: a deletion finds nothing to do.
        EXPECT_FALSE(browser->fileView->viewController.expired());
        main->dismiss(false, {});
        moqtest::processPendingEvents();
    }
    {
        write("a.as");
        // No start folder at all.
        auto browser = present(std::nullopt);
        EXPECT_TRUE(browser->fileView->viewController.expired()) << "not bound without a start folder";
        EXPECT_EQ(browser->fileView->numberOfRows(), 0);
        // Swipes and deletions on an unbound table do nothing.
        FileEnumerator::shared().enumerate(docs.string());
        FileEnumerator::shared().fileTree.makeExpandedList();
        browser->fileView->commit(*browser->fileView, UITableViewCellEditingStyleDelete, {0, 0});
        EXPECT_EQ(browser->fileView->pendingFile, "");
        // Set by hand to reach deleteFile directly; an unbound table must still leave the file on
        // disk.
        browser->fileView->pendingFile = (docs / "a.as").string();
        browser->fileView->deleteFile();
        EXPECT_TRUE(fs::exists(docs / "a.as"));
    }
}

TEST_F(BrowserFixture, PrototypeWithTooFewSubviewsIsFilledAsFarAsItGoes) {
    write("a.as");
    auto browser = present(docs);
    FileViewScript& table = *browser->fileView;
    // Replaces the script cell prototype with one holding only a label and a button.
    table.registerPrototype("ScriptItem", [] {
        auto cell = std::make_unique<UITableViewCell>("ScriptItem");
        cell->contentView()->addSubview(ui::makeChild<UILabel>(static_cast<QWidget*>(cell->contentView())));
        cell->contentView()->addSubview(ui::makeChild<UIButton>(static_cast<QWidget*>(cell->contentView())));
        return cell;
    });
    // Filling stops at the subviews the cell has: the label gets the name and the button keeps tag
    // 0.
    UITableViewCell* cell = table.cellForRowAt(table, {0, 0});
    ASSERT_EQ(cell->contentView()->subviews().size(), 2u);
    EXPECT_EQ(qobject_cast<UILabel*>(cell->contentView()->subviews()[0])->text(), "Script File ( a.as )");
    EXPECT_EQ(qobject_cast<UIButton*>(cell->contentView()->subviews()[1])->tag, 0) << "a button where a label belongs";
}

TEST_F(BrowserFixture, DeletionAsksFirstAndCancelKeepsTheFile) {
    write("Drums/kick.as");
    write("a.as");
    std::shared_ptr<UIAlertController> alert;
    UIAlertController::setTestPresenter([&](std::shared_ptr<UIAlertController> a) { alert = std::move(a); });
    auto browser = present(docs);
    FileViewScript& table = *browser->fileView;

    const std::int64_t row = rowOf("a.as");
    // The insert style neither asks nor records a path.
    table.commit(table, UITableViewCellEditingStyleInsert, {0, row});
    EXPECT_FALSE(alert) << "only the delete style asks";
    table.commit(table, UITableViewCellEditingStyleDelete, {0, row});
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Delete Files");
    EXPECT_EQ(alert->message(), "Do You really want to delete the file or Folder? \nThis may result in complete "
                                "disfunction of some sampler presets and accessing setups.");
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), "OK");
    EXPECT_EQ(alert->actions()[0]->style(), UIAlertActionStyleDefault);
    EXPECT_EQ(alert->actions()[1]->title(), "Cancel");
    EXPECT_EQ(alert->actions()[1]->style(), UIAlertActionStyleCancel);
    EXPECT_EQ(table.pendingFile, (docs / "a.as").string());

    moqtest::CaptureStdout out;
    // Queued before the alert is answered; the output order proves the alert's own line is written
    // at once, ahead of it.
    debugprint("queued before");
    ASSERT_TRUE(alert->trigger("Cancel"));
    // pendingFile is cleared later, so the test waits for it.
    EXPECT_TRUE(moqtest::processEventsUntil([&] { return table.pendingFile.empty(); }));
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(out.finish(), "Delete action was canceled.\nqueued before\n") << "the alert line is written at once";
    EXPECT_TRUE(fs::exists(docs / "a.as"));
}

TEST_F(BrowserFixture, ConfirmedDeletionOfAFolderRemovesItAndListsTheTopLevelCollapsed) {
    write("Drums/kick.as");
    write("Drums/Sub/deep.asm");
    write("Keys/piano.as");
    write("a.as");
    std::shared_ptr<UIAlertController> alert;
    UIAlertController::setTestPresenter([&](std::shared_ptr<UIAlertController> a) { alert = std::move(a); });
    auto browser = present(docs);
    FileViewScript& table = *browser->fileView;
    // Keys is opened so its collapse after the deletion can be seen.
    table.didSelectRowAt(table, {0, rowOf("Keys")});
    ASSERT_NE(rowOf("Keys/piano.as"), -1);

    table.commit(table, UITableViewCellEditingStyleDelete, {0, rowOf("Drums")});
    moqtest::CaptureStdout out;
    ASSERT_TRUE(alert->trigger("OK"));
    EXPECT_TRUE(moqtest::processEventsUntil([&] { return table.pendingFile.empty(); }));
    dispatch::RunLoop::main().drain();
    // The order is fixed: the permitted line, the enumerator's line from listing again, then the
    // removal line.
    EXPECT_EQ(out.finish(), "Delete action was permitted.\n" + kWalked + "FileViewScript::deleteFile() : The file was removed.\n");
    EXPECT_FALSE(fs::exists(docs / "Drums"));
    auto names = rowNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Keys", "a.as"})) << "Keys collapsed again";
    EXPECT_EQ(table.numberOfRows(), 2);
}

TEST_F(BrowserFixture, DeletionOfAnItemAlreadyGoneKeepsTheListAndThePendingPath) {
    write("Keys/piano.as");
    write("a.as");
    auto browser = present(docs);
    FileViewScript& table = *browser->fileView;
    table.didSelectRowAt(table, {0, rowOf("Keys")});
    const auto before = rowNames();
    // Set by hand to reach deleteFile directly on a path that no longer exists.
    table.pendingFile = (docs / "a.as").string();
    fs::remove(docs / "a.as");
    moqtest::CaptureStdout out;
    table.deleteFile();
    dispatch::RunLoop::main().drain();
    // Only the error line: no enumerator line, so no listing again took place.
    EXPECT_EQ(out.finish(), "FileViewScript::deleteFile() : ERROR: The file for deletion (" + (docs / "a.as").string() +
                                ") does not exist.\n");
    EXPECT_EQ(table.pendingFile, (docs / "a.as").string());
    EXPECT_EQ(rowNames(), before) << "no refresh: Keys stays open";
}

TEST_F(BrowserFixture, RefusedRemovalIsLoggedAndTheListStillRefreshed) {
    write("Keys/piano.as");
    write("a.as");
    auto browser = present<RefusingScreen>(docs);
    FileViewScript& table = *browser->fileView;
    table.didSelectRowAt(table, {0, rowOf("Keys")});
    table.pendingFile = (docs / "a.as").string();
    moqtest::CaptureStdout out;
    table.deleteFile();
    dispatch::RunLoop::main().drain();
    // The enumerator's line comes before the error: the list is refreshed even though the removal
    // was refused.
    EXPECT_EQ(out.finish(), kWalked + "FileViewScript::deleteFile() : ERROR: " +
                                std::make_error_code(std::errc::permission_denied).message() + "\n");
    EXPECT_TRUE(fs::exists(docs / "a.as"));
    EXPECT_EQ(table.pendingFile, "");
    // Keys is collapsed again, leaving only the two top rows.
    EXPECT_EQ(rowNames().size(), 2u) << "listed afresh, Keys collapsed";
}

TEST_F(BrowserFixture, RemovalTakesALinkItselfAndNeverWhatItPointsTo) {
    moqtest::TempDir outside;
    outside.write("keep/precious.as", "x");
    fs::create_directory_symlink(outside.path() / "keep", docs / "link");
    auto browser = present(docs);
    // The link itself is the pending path.
    browser->fileView->pendingFile = (docs / "link").string();
    browser->fileView->deleteFile();
    EXPECT_FALSE(fs::exists(fs::symlink_status(docs / "link")));
    EXPECT_TRUE(fs::exists(outside.path() / "keep" / "precious.as"));
}

TEST_F(BrowserFixture, CommandsCloseTheBrowserThenReportTheFileOnce) {
    write("Lib/Chords.asm");
    write("a.as");
    write("manual.pdf");
    write("Bright.aupreset");
    // Positions 2, 3 and 4 are load, export and create for scripts; other files carry other
    // commands there, and documents are reported as file URLs.
    const struct {
        const char* subpath;
        int position;
        const char* kind;
        bool url;
    } cases[] = {
        {"a.as", 2, "load", false},          {"a.as", 3, "export", false},
        {"a.as", 4, "create", false},        {"Lib/Chords.asm", 2, "document", true},
        {"Lib/Chords.asm", 4, "create", false}, {"manual.pdf", 2, "document", true},
        {"manual.pdf", 3, "export", false},  {"Bright.aupreset", 2, "document", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.subpath) + " " + std::to_string(c.position));
        recorder->calls.clear();
        auto browser = present(docs);
        FileViewScript& table = *browser->fileView;
        // A nested file needs its folder opened first to get a row.
        if (std::string(c.subpath).find('/') != std::string::npos) table.didSelectRowAt(table, {0, rowOf("Lib")});
        UITableViewCell* cell = table.cellForRow({0, rowOf(c.subpath)});
        ASSERT_NE(cell, nullptr);
        QTest::mouseClick(buttonAt(cell, c.position), Qt::LeftButton);
        // The browser is already gone when the click returns, and no report has been made yet.
        EXPECT_EQ(main->presentedViewController(), nullptr) << "the browser hides first";
        EXPECT_TRUE(recorder->calls.empty());
        browser.reset(); // the dismissal keeps the screen alive for its completion
        // The report comes later, once pending events run; exactly one arrives, after the browser
        // has gone.
        EXPECT_TRUE(moqtest::processEventsUntil([&] { return !recorder->calls.empty(); }));
        moqtest::processPendingEvents();
        const std::string path = (docs / c.subpath).string();
        ASSERT_EQ(recorder->calls.size(), 1u);
        EXPECT_EQ(recorder->calls[0].kind, c.kind);
        EXPECT_EQ(recorder->calls[0].path, c.url ? "file://" + path : path);
        EXPECT_TRUE(recorder->calls[0].browserGone);
    }
}

TEST_F(BrowserFixture, CommandOnAVanishedFileOrAStaleTagKeepsTheBrowserOpen) {
    write("a.as");
    write("b.as");
    auto browser = present(docs);
    FileViewScript& table = *browser->fileView;
    UIButton* load = buttonAt(table.cellForRow({0, rowOf("a.as")}), 2);
    fs::remove(docs / "a.as");
    moqtest::CaptureStdout out;
    // The file vanished after its cell was built, so load logs the missing file and does nothing
    // more.
    table.onButtonLoad(load);
    UIButton stale;
    // Tag 7 is past the two rows and -1 is below them: export and create both ignore these
    // silently.
    stale.tag = 7;
    table.onButtonExport(&stale);
    stale.tag = -1;
    table.onButtonCreate(&stale);
    dispatch::RunLoop::main().drain();
    moqtest::processPendingEvents();
    EXPECT_EQ(out.finish(), "FileViewScript::onButtonLoad() : ERROR: The file '" + (docs / "a.as").string() +
                                "' does not exist.\n");
    // The browser is still presented and nothing was reported.
    EXPECT_EQ(main->presentedViewController(), browser);
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(BrowserFixture, WithoutADelegateTheBrowserClosesSilently) {
    write("a.as");
    auto browser = present(docs);
    // Without a delegate, load still dismisses the browser but writes no line and reports nothing.
    browser->delegate.reset();
    moqtest::CaptureStdout out;
    browser->fileView->onButtonLoad(buttonAt(browser->fileView->cellForRow({0, 0}), 2));
    moqtest::processPendingEvents();
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(main->presentedViewController(), nullptr);
    EXPECT_EQ(out.finish(), "");
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(BrowserFixture, CloseReportsNothing) {
    write("a.as");
    auto browser = present(docs);
    // A real click on the close button dismisses the browser without any report.
    QTest::mouseClick(browser->closeButton, Qt::LeftButton);
    moqtest::processPendingEvents();
    EXPECT_EQ(main->presentedViewController(), nullptr);
    EXPECT_TRUE(recorder->calls.empty());
}
