// The preset browser on a real Documents folder: row kinds, cell geometry, set
// switching, selection, export and the two-step deletion.

#include "tests/ui/browsers/BrowserFixture.h"

#include "support/File.h"
#include "ui/browsers/FileViewControllerPresets.h"

#include <sstream>

using browsertest::BrowserFixture;
namespace fs = std::filesystem;

namespace {
// One recorded delegate callback: kind names it, index is the row for a selection and -1
// otherwise, path is the file for select or export and empty otherwise, and browserGone is what
// the recorder's probe returned at the moment of the call.
struct PresetCall {
    std::string kind;
    std::int64_t index;
    std::string path;
    bool browserGone;
};

// Appends every delegate callback to calls in arrival order, so a test can check both how many
// reports came and whether each one came before or after the browser was dismissed.
class PresetRecorder : public FileViewControllerPresetsDelegate {
public:
    std::vector<PresetCall> calls;
    // Only the default; open() replaces it with a probe of the presenting screen.
    std::function<bool()> browserGone = [] { return true; };
    void onPresetFileSelect(std::int64_t index, const std::string& path) override {
        calls.push_back({"select", index, path, browserGone()});
    }
    void onPresetFileSave() override { calls.push_back({"save", -1, "", browserGone()}); }
    void onPresetFileImport() override { calls.push_back({"import", -1, "", browserGone()}); }
    void onPresetFileExport(const std::string& file) override { calls.push_back({"export", -1, file, browserGone()}); }
};

// A removal the file system refuses (root ignores permissions, so no fixture can show it).
class RefusingPresetTable : public FileTableViewPresets {
protected:
    // Every removal reports permission_denied and leaves the item on disk, so deleteFile takes its
    // error branch.
    std::error_code removeItem(const std::string&) override {
        return std::make_error_code(std::errc::permission_denied);
    }
};
// Makes the screen build the refusing table in place of its usual one;
// open<RefusingPresetScreen>() relies on this.
class RefusingPresetScreen : public FileViewControllerPresets {
protected:
    std::unique_ptr<FileTableViewPresets> makeTable() override { return std::make_unique<RefusingPresetTable>(); }
};

// Splits at newlines; getline yields no empty last entry for a trailing newline, so "a\nb\n" gives
// {"a","b"} and empty text gives an empty vector.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}
// Whole-line match only; use rfind(prefix, 0) where the tail of a line varies.
bool has(const std::vector<std::string>& all, const std::string& line) {
    return std::find(all.begin(), all.end(), line) != all.end();
}

// Adds a recording delegate and the paths of the two preset sets below the fixture's Documents
// folder, which starts without a Presets folder.
class PresetBrowser : public BrowserFixture {
protected:
    std::shared_ptr<PresetRecorder> presets = std::make_shared<PresetRecorder>();
    fs::path factory = docs / "Presets/Factory";
    fs::path user = docs / "Presets/User";

    // The template lets a test open a subclass such as the refusing screen; withDelegate false
    // leaves the screen without a delegate.
    template <class Screen = FileViewControllerPresets>
    std::shared_ptr<Screen> open(bool withDelegate = true) {
        auto screen = std::make_shared<Screen>();
        if (withDelegate) screen->delegate = presets;
        // Rebound on every open so the probe asks the current main screen; it reads true once
        // nothing is presented.
        presets->browserGone = [this] { return main->presentedViewController() == nullptr; };
        main->present(screen, false, {});
        // Presents without animation and processes pending events, so the table is built and
        // listed before the test inspects it.
        moqtest::processPendingEvents();
        return screen;
    }
    // Everything logged while `body` runs, the main queue drained.
    std::vector<std::string> logged(const std::function<void()>& body) {
        moqtest::processPendingEvents();
        dispatch::RunLoop::main().drain(); // lines of earlier steps are not this step's
        moqtest::CaptureStdout out;
        body();
        // Work that body queued writes its lines now, while the capture is still running.
        moqtest::processPendingEvents();
        dispatch::RunLoop::main().drain();
        return lines(out.finish());
    }
    // Dereferences the screen's table, so it is only valid once the screen has been opened and has
    // made one.
    static FileTableViewPresets& table(FileViewControllerPresets& s) { return *s.fileTableViewPresets; }
    // Builds the cell through the data-source method for the row that subpath has now; the row is
    // looked up at each call because expanding a folder shifts the rows below it.
    UITableViewCell* cell(FileTableViewPresets& t, const std::string& subpath) {
        return t.cellForRowAt(t, {0, rowOf(subpath)});
    }
};

// Builds a File or Folder in memory without touching the disk, enough for the kind functions to
// judge it by name and directory flag.
std::shared_ptr<File> fileItem(const std::string& root, const std::string& subpath, bool folder) {
    std::shared_ptr<File> item = folder ? std::make_shared<Folder>() : std::make_shared<File>();
    item->rootpath = root;
    item->isDirectory = folder;
    item->setSubpath(subpath);
    return item;
}
} // namespace

// The cases show the order: a directory is a folder whatever its name, only the exact lower-case
// "info.txt" is a description, and the preset and full-state endings match in any case and even
// without a dot, while "Pad.aupreset.bak" matches neither.
TEST(PresetRowKindTest, KindsAreTestedInOrderOnTheBareName) {
    struct Case {
        std::string name;
        bool folder;
        PresetRowKind kind;
        const char* identifier;
    } cases[] = {
        {"old.aupreset", true, PresetRowKind::folder, "FolderItem"},
        {"info.txt", true, PresetRowKind::folder, "FolderItem"},
        {"info.txt", false, PresetRowKind::folderInfo, "FolderInfoItem"},
        {"INFO.TXT", false, PresetRowKind::unsupported, "Item"},
        {"Info.txt", false, PresetRowKind::unsupported, "Item"},
        {"Pad.aupreset", false, PresetRowKind::preset, "SoundItem"},
        {"demoaupreset", false, PresetRowKind::preset, "SoundItem"},
        {"Pad.AuPreset", false, PresetRowKind::preset, "SoundItem"},
        {"whole.fullstate", false, PresetRowKind::fullState, "SoundItem"},
        {"WHOLEFULLSTATE", false, PresetRowKind::fullState, "SoundItem"},
        {"notes.md", false, PresetRowKind::unsupported, "Item"},
        {"Pad.aupreset.bak", false, PresetRowKind::unsupported, "Item"},
    };
    // Streaming c.name into each expectation names the failing case in the message.
    for (const Case& c : cases) {
        const auto item = fileItem("/x", c.name, c.folder);
        EXPECT_EQ(presetRowKind(*item), c.kind) << c.name;
        EXPECT_STREQ(presetRowReuseIdentifier(presetRowKind(*item)), c.identifier) << c.name;
    }
}

TEST_F(PresetBrowser, OpeningMakesTheMissingFactoryFolderWithItsParentAndShowsBothSetButtons) {
    // The folder is absent before opening, so the checks below show that opening creates both
    // Presets and Factory.
    ASSERT_FALSE(fs::exists(docs / "Presets"));
    auto screen = open();
    EXPECT_TRUE(fs::is_directory(factory));
    EXPECT_EQ(table(*screen).mode, "factory");
    EXPECT_EQ(table(*screen).numberOfRows(), 0);
    EXPECT_FALSE(screen->buttonFactory->isHidden());
    EXPECT_FALSE(screen->buttonUser->isHidden());

    // Written after opening, so the row below proves that switching sets lists the folder from
    // disk again.
    write("Presets/User/Mine.aupreset");
    screen->onButtonUser(screen->buttonUser);
    EXPECT_EQ(table(*screen).mode, "user");
    EXPECT_EQ(rowNames(), std::vector<std::string>{"Mine.aupreset"});
    screen->onButtonFactory(screen->buttonFactory);
    EXPECT_EQ(table(*screen).mode, "factory");
    EXPECT_TRUE(rowNames().empty());
}

TEST_F(PresetBrowser, SetFolderThatCannotBeMadeKeepsModeAndRows) {
    write("Presets/Factory/A.aupreset");
    auto screen = open();
    // A file in place of "Presets" itself: the user folder cannot be made below it.
    fs::rename(docs / "Presets", docs / "Presets.keep");
    write("Presets", "not a folder");
    // The fixture's Presets is now a plain file, so creating Presets/User below it must fail.
    const auto log = logged([&] { screen->onButtonUser(screen->buttonUser); });
    EXPECT_EQ(table(*screen).mode, "factory");
    EXPECT_EQ(rowNames(), std::vector<std::string>{"A.aupreset"});
    // Exactly two lines: the failed creation, then the set loader giving up; mode and rows stay
    // those of the factory set.
    ASSERT_EQ(log.size(), 2u);
    // Only the prefix is compared, because the system's error text follows it.
    EXPECT_EQ(log[0].rfind("FileTableViewPresets::ensureDirectoryExists() : ERROR: Could not create '" +
                               (docs / "Presets/User").string() + "' : ",
                           0),
              0u);
    EXPECT_EQ(log[1], "FileTableViewPresets::loadUserSet() : ERROR: The user preset directory could not be created.");
}

TEST_F(PresetBrowser, CellsAtDepthThreeMoveImageAndLabelsFromTheAnchor) {
    // 2048 bytes, so the size label below reads "2048 bytes".
    write("Presets/Factory/A/B/C/Deep/x.aupreset", std::string(2048, 'p'));
    write("Presets/Factory/A/B/C/odd.bin");
    write("Presets/Factory/A/B/C/hidden/info.txt", "\xFF\xFE not text");
    auto screen = open();
    auto& t = table(*screen);
    // Selecting a folder row expands it; rowOf is asked after each step because every expansion
    // shifts the rows that follow.
    for (const std::string folder : {"A", "A/B", "A/B/C"}) t.didSelectRowAt(t, {0, rowOf(folder)});

    struct Case {
        std::string subpath;
        bool sizeLabelMoves;
    } cases[] = {{"A/B/C/Deep", true}, {"A/B/C/odd.bin", true}};
    // At depth three a folder and an unsupported file share one layout: with the anchor at x 10,
    // the image is at 70 with the same y and both labels are at 124.
    for (const Case& c : cases) {
        UITableViewCell* row = cell(t, c.subpath);
        const auto views = row->contentView()->subviews();
        const QRect anchor = views[0]->geometry();
        EXPECT_EQ(views[1]->x(), anchor.x() + 60) << c.subpath;
        EXPECT_EQ(views[1]->y(), anchor.y()) << c.subpath;
        EXPECT_EQ(views[2]->x(), anchor.x() + 114) << c.subpath;
        EXPECT_EQ(views[3]->x(), anchor.x() + 114) << c.subpath;
    }
    const auto folder = cell(t, "A/B/C/Deep")->contentView()->subviews();
    EXPECT_EQ(qobject_cast<UILabel*>(folder[2])->text(), "Deep");
    const auto odd = cell(t, "A/B/C/odd.bin")->contentView()->subviews();
    EXPECT_EQ(qobject_cast<UILabel*>(odd[2])->text(), "Unsupported File ( 'odd.bin' )");
    EXPECT_EQ(qobject_cast<UILabel*>(odd[3])->text(), "This file type is not supported.");

    // A preset at depth 4: its name follows the indent, its size label stays put.
    t.didSelectRowAt(t, {0, rowOf("A/B/C/Deep")});
    const auto preset = cell(t, "A/B/C/Deep/x.aupreset")->contentView()->subviews();
    const int anchorX = preset[0]->x();
    const int sizeX = preset[3]->x();
    // The indent grows from 60 at depth three to 80 at depth four, and the name label sits 54 past
    // it, so an anchor at 10 puts the name at 144.
    EXPECT_EQ(preset[2]->x(), anchorX + 80 + 54);
    EXPECT_EQ(preset[3]->x(), sizeX);
    EXPECT_EQ(qobject_cast<UILabel*>(preset[3])->text(), "2048 bytes");
    // The export button's tag is the row index, which onButtonExport uses to find its file.
    EXPECT_EQ(qobject_cast<UIButton*>(preset[4])->tag, rowOf("A/B/C/Deep/x.aupreset"));
}

TEST_F(PresetBrowser, DescriptionRowShowsItsTextOrLogsWhyNot) {
    // The file opens with the UTF-8 byte order mark, which the label does not show.
    write("Presets/Factory/Good/info.txt", "\xEF\xBB\xBFWarm pads");
    // Contents the description loader rejects.
    write("Presets/Factory/Bad/info.txt", "caf\xE9");
    auto screen = open();
    auto& t = table(*screen);
    t.didSelectRowAt(t, {0, rowOf("Good")});
    // Both folders are opened so their description rows become visible.
    t.didSelectRowAt(t, {0, rowOf("Bad")});
    // The description text is the first subview of the row's cell.
    const auto label = [&](const std::string& s) {
        return qobject_cast<UILabel*>(cell(t, s)->contentView()->subviews()[0])->text();
    };
    EXPECT_EQ(label("Good/info.txt"), "Info: Warm pads");
    std::string bad;
    // Building the cell inside the capture catches its log line; counting exactly one shows a
    // single error per display and an empty label.
    const auto log = logged([&] { bad = label("Bad/info.txt"); });
    EXPECT_EQ(bad, "");
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) {
                  return l.rfind("FileTableViewPresets::cellForRowAt : ERROR: Could not load folder description: ", 0) == 0;
              }),
              1);
}

TEST_F(PresetBrowser, RowNumbersCountVisibleRowsUnderAnOpenFolder) {
    write("Presets/Factory/A/one.aupreset");
    write("Presets/Factory/A/two.aupreset");
    write("Presets/Factory/Z.aupreset");
    auto screen = open();
    auto& t = table(*screen);
    const std::int64_t closedRow = rowOf("Z.aupreset");
    t.didSelectRowAt(t, {0, rowOf("A")});
    const std::int64_t openRow = rowOf("Z.aupreset");
    // Opening A inserts its two presets above Z, so Z moves down by exactly two rows.
    EXPECT_EQ(openRow, closedRow + 2);

    const auto log = logged([&] { t.didSelectRowAt(t, {0, openRow}); });
    // One selection, one report, carrying the visible row number and the full path of the file.
    ASSERT_EQ(presets->calls.size(), 1u);
    EXPECT_EQ(presets->calls[0].kind, "select");
    EXPECT_EQ(presets->calls[0].index, openRow);
    EXPECT_EQ(presets->calls[0].path, (factory / "Z.aupreset").string());
    // Selection reports while the browser is still presented, unlike export, save and import.
    EXPECT_FALSE(presets->calls[0].browserGone) << "a selection is reported before the browser closes";
    EXPECT_EQ(main->presentedViewController(), nullptr);
    EXPECT_EQ(log[0], "row: " + std::to_string(openRow));
    // The four visible rows are A, its two presets and Z.
    EXPECT_EQ(log[1], "count: 4");
    EXPECT_EQ(log[2], std::to_string(openRow));
}

TEST_F(PresetBrowser, SelectionOfOtherRowsAndWithoutDelegate) {
    write("Presets/Factory/info.txt", "About");
    write("Presets/Factory/readme.md");
    write("Presets/Factory/gone.aupreset");
    write("Presets/Factory/whole.FullState");
    // No delegate: selections still log and dismiss, but nobody is told.
    auto screen = open(false);
    auto& t = table(*screen);
    // The description file and an unsupported file both only warn and leave the browser open.
    for (const std::string name : {"info.txt", "readme.md"}) {
        const auto log = logged([&] { t.didSelectRowAt(t, {0, rowOf(name)}); });
        EXPECT_EQ(log.back(), "FileTableViewPresets::didSelectRowAt : WARNING: The file format is not supported.");
        EXPECT_NE(main->presentedViewController(), nullptr) << name;
    }
    // The row stays listed after the file goes, so selecting it reaches the existence check.
    fs::remove(factory / "gone.aupreset");
    const auto gone = logged([&] { t.didSelectRowAt(t, {0, rowOf("gone.aupreset")}); });
    EXPECT_EQ(gone.back(), "FileTableViewPresets::didSelectRowAt : ERROR: The file '" +
                               (factory / "gone.aupreset").string() + "' does not exist.");
    // Row 99 is past the end of the list, which the table logs instead of selecting.
    const auto beyond = logged([&] { t.didSelectRowAt(t, {0, 99}); });
    EXPECT_EQ(beyond.back(), "FileTableViewPresets::didSelectRowAt : Error: The row exceeds the count of items.");
    // A full-state file closes the browser like a preset; nobody is told without a delegate.
    t.didSelectRowAt(t, {0, rowOf("whole.FullState")});
    moqtest::processPendingEvents();
    EXPECT_EQ(main->presentedViewController(), nullptr);
    // Nothing is recorded, since this screen was opened without a delegate.
    EXPECT_TRUE(presets->calls.empty());
}

TEST_F(PresetBrowser, ExportButtonsNameTheirOwnRowsFullStateToo) {
    write("Presets/Factory/a.fullstate");
    write("Presets/Factory/b.aupreset");
    auto screen = open();
    auto& t = table(*screen);
    const std::int64_t full = rowOf("a.fullstate"), preset = rowOf("b.aupreset");
    auto* fullButton = qobject_cast<UIButton*>(cell(t, "a.fullstate")->contentView()->subviews()[4]);
    // A full-state row has an export button too, tagged with its row.
    EXPECT_EQ(fullButton->tag, full);

    // Pressing a full-state row's button exports nothing and keeps the browser.
    t.onButtonExport(fullButton);
    moqtest::processPendingEvents();
    EXPECT_NE(main->presentedViewController(), nullptr);
    // A tag naming no visible row is ignored.
    UIButton stray;
    stray.tag = 42;
    t.onButtonExport(&stray);
    moqtest::processPendingEvents();
    EXPECT_NE(main->presentedViewController(), nullptr);

    auto* presetButton = qobject_cast<UIButton*>(cell(t, "b.aupreset")->contentView()->subviews()[4]);
    EXPECT_EQ(presetButton->tag, preset);
    // A real click, so the button's connection to the export handler is exercised as well.
    presetButton->click();
    moqtest::processPendingEvents();
    ASSERT_EQ(presets->calls.size(), 1u);
    EXPECT_EQ(presets->calls[0].kind, "export");
    EXPECT_EQ(presets->calls[0].path, (factory / "b.aupreset").string());
    // Unlike a selection, export is reported only after the browser has been dismissed.
    EXPECT_TRUE(presets->calls[0].browserGone);
}

TEST_F(PresetBrowser, ExportWithoutDelegateOnlyCloses) {
    write("Presets/Factory/b.aupreset");
    auto screen = open(false);
    auto& t = table(*screen);
    auto* button = qobject_cast<UIButton*>(cell(t, "b.aupreset")->contentView()->subviews()[4]);
    button->click();
    moqtest::processPendingEvents();
    // Without a delegate the export button only dismisses the browser.
    EXPECT_EQ(main->presentedViewController(), nullptr);
    EXPECT_TRUE(presets->calls.empty());
}

TEST_F(PresetBrowser, SaveAndImportReportOnceAfterTheBrowserHasGoneCloseReportsNothing) {
    struct Case {
        void (FileViewControllerPresets::*button)(UIButton*);
        const char* kind;
    } cases[] = {{&FileViewControllerPresets::onButtonSave, "save"},
                 {&FileViewControllerPresets::onButtonImport, "import"},
                 {&FileViewControllerPresets::onCloseButton, nullptr}};
    // Each pass opens a fresh screen, since each of these buttons dismisses the one before it.
    for (const Case& c : cases) {
        presets->calls.clear();
        auto screen = open();
        ((*screen).*c.button)(nullptr);
        moqtest::processPendingEvents();
        EXPECT_EQ(main->presentedViewController(), nullptr);
        // Close dismisses without any report.
        if (!c.kind) {
            EXPECT_TRUE(presets->calls.empty());
            continue;
        }
        ASSERT_EQ(presets->calls.size(), 1u) << c.kind;
        EXPECT_EQ(presets->calls[0].kind, c.kind);
        EXPECT_TRUE(presets->calls[0].browserGone);
    }
}

TEST_F(PresetBrowser, DeletingAFolderAsksThenRemovesItAndListsTheSetClosed) {
    write("Presets/User/Old/x.aupreset");
    write("Presets/User/Old/Sub/y.aupreset");
    write("Presets/User/keep.aupreset");
    std::shared_ptr<UIAlertController> asked;
    UIAlertController::setTestPresenter([&](std::shared_ptr<UIAlertController> a) { asked = a; });
    auto screen = open();
    // Switches to the user set, where the folder to delete lives.
    screen->onButtonUser(nullptr);
    auto& t = table(*screen);
    // Opening Old first shows that, after the deletion, the set is listed again collapsed.
    t.didSelectRowAt(t, {0, rowOf("Old")});

    // The swipe only asks and remembers the path in pendingFile; nothing on disk changes until an
    // alert action runs.
    t.commit(t, UITableViewCellEditingStyleDelete, {0, rowOf("Old")});
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->title(), "Delete Files");
    EXPECT_EQ(asked->message(), "Do You really want to delete the file (or folder)? \nThis cannot be undone!");
    ASSERT_EQ(asked->actions().size(), 2u);
    EXPECT_EQ(asked->actions()[0]->title(), "OK");
    EXPECT_EQ(asked->actions()[0]->style(), UIAlertActionStyleDefault);
    EXPECT_EQ(asked->actions()[1]->title(), "Cancel");
    EXPECT_EQ(asked->actions()[1]->style(), UIAlertActionStyleCancel);
    EXPECT_EQ(t.pendingFile, (user / "Old").string());

    // OK removes the folder with its subfolder, lists the user set again and clears pendingFile;
    // the browser stays open.
    const auto log = logged([&] { ASSERT_TRUE(asked->trigger("OK")); });
    EXPECT_FALSE(fs::exists(user / "Old"));
    EXPECT_EQ(rowNames(), std::vector<std::string>{"keep.aupreset"});
    EXPECT_EQ(t.mode, "user");
    EXPECT_TRUE(t.pendingFile.empty());
    EXPECT_TRUE(has(log, "FileViewControllerPresets::alertFileDelete() : Delete action was permitted."));
    EXPECT_TRUE(has(log, "FileTableViewPresets::deleteFile() : The file '" + (user / "Old").string() +
                             "' is asked to be removed."));
    EXPECT_TRUE(has(log, "FileTableViewPresets::deleteFile() : The file was removed."));
    EXPECT_NE(main->presentedViewController(), nullptr) << "the browser stays open";
}

TEST_F(PresetBrowser, CancelVanishedEntryAndRefusedRemoval) {
    write("Presets/Factory/a.aupreset");
    write("Presets/Factory/b.aupreset");
    std::shared_ptr<UIAlertController> asked;
    UIAlertController::setTestPresenter([&](std::shared_ptr<UIAlertController> a) { asked = a; });
    auto screen = open();
    auto& t = table(*screen);

    // Cancel keeps the file (a factory preset: the same question as in the user set).
    t.commit(t, UITableViewCellEditingStyleDelete, {0, rowOf("a.aupreset")});
    const auto cancelled = logged([&] { ASSERT_TRUE(asked->trigger("Cancel")); });
    EXPECT_TRUE(fs::exists(factory / "a.aupreset"));
    EXPECT_TRUE(t.pendingFile.empty());
    EXPECT_TRUE(has(cancelled, "FileViewControllerPresets::alertFileDelete() : Delete action was canceled."));

    // Removed by other means before OK: the line, pendingFile kept, rows not reloaded.
    t.commit(t, UITableViewCellEditingStyleDelete, {0, rowOf("b.aupreset")});
    // Removed between the question and the answer, so deleteFile reaches its existence check.
    fs::remove(factory / "b.aupreset");
    const auto vanished = logged([&] { asked->trigger("OK"); });
    EXPECT_TRUE(has(vanished, "FileTableViewPresets::deleteFile() : ERROR: The file for deletion (" +
                                  (factory / "b.aupreset").string() + ") does not exist."));
    // On this path pendingFile is kept and the rows are not reloaded, so b.aupreset is still
    // listed.
    EXPECT_EQ(t.pendingFile, (factory / "b.aupreset").string());
    EXPECT_NE(rowOf("b.aupreset"), -1);

    // A symbolic link is removed itself, never what it points to.
    write("elsewhere/keep.aupreset");
    fs::create_directory_symlink(docs / "elsewhere", factory / "link");
    // Lists the set again so the new link gets a row.
    screen->onButtonFactory(nullptr);
    t.commit(t, UITableViewCellEditingStyleDelete, {0, rowOf("link")});
    asked->trigger("OK");
    moqtest::processPendingEvents();
    // symlink_status checks the link itself, not the folder it points to.
    EXPECT_FALSE(fs::exists(fs::symlink_status(factory / "link")));
    EXPECT_TRUE(fs::exists(docs / "elsewhere/keep.aupreset"));
}

TEST_F(PresetBrowser, RefusedRemovalLogsAndDoesNotListAgain) {
    write("Presets/Factory/a.aupreset");
    std::shared_ptr<UIAlertController> asked;
    UIAlertController::setTestPresenter([&](std::shared_ptr<UIAlertController> a) { asked = a; });
    auto screen = open<RefusingPresetScreen>();
    auto& t = table(*screen);
    t.commit(t, UITableViewCellEditingStyleDelete, {0, rowOf("a.aupreset")});
    // The refusing table makes OK fail at removal.
    const auto log = logged([&] { asked->trigger("OK"); });
    EXPECT_TRUE(has(log, "FileTableViewPresets::deleteFile() : ERROR: " +
                             std::make_error_code(std::errc::permission_denied).message()));
    EXPECT_FALSE(has(log, "FileTableViewPresets::deleteFile() : The file was removed."));
    // pendingFile is cleared even though the removal was refused.
    EXPECT_TRUE(t.pendingFile.empty());
}

TEST_F(PresetBrowser, UnboundTableIgnoresSwipes) {
    // A table bound to no screen.
    FileTableViewPresets loose;
    write("Presets/Factory/a.aupreset");
    // Fills the shared enumerator so row 0 exists; a swipe on it must still do nothing.
    FileEnumerator::shared().enumerate((docs / "Presets/Factory").string());
    FileEnumerator::shared().fileTree.makeExpandedList();
    loose.commit(loose, UITableViewCellEditingStyleDelete, {0, 0});
    EXPECT_TRUE(loose.pendingFile.empty());
    EXPECT_TRUE(fs::exists(docs / "Presets/Factory/a.aupreset"));
}

TEST_F(PresetBrowser, Screenshot) {
    write("Presets/Factory/Pads/info.txt", "Soft pads for slow pieces");
    write("Presets/Factory/Pads/Warm.aupreset", std::string(812, 'p'));
    write("Presets/Factory/Bass.aupreset", std::string(1024, 'b'));
    write("Presets/Factory/Everything.fullstate", std::string(4096, 'f'));
    write("Presets/Factory/notes.md");
    auto screen = open();
    auto& t = table(*screen);
    t.didSelectRowAt(t, {0, rowOf("Pads")});
    // A fixed size before the capture, so every screenshot shows the same layout.
    screen->view()->resize(640, 420);
    moqtest::processPendingEvents();
    const auto shot = moqtest::saveScreenshot(*screen->view(), "preset-browser.png");
    // The screenshot is only required when a target directory is set in the environment; otherwise
    // saving may yield nothing.
    if (std::getenv("MOQ_SCREENSHOT_DIR")) {
        ASSERT_TRUE(shot);
        EXPECT_GT(fs::file_size(*shot), 0u);
    }
}
