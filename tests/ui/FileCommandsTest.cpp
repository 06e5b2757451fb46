// The file commands of the plug-in window: the screens it opens, script creation
// and loading, the editor's Compile and Save, presets, and the document pickers.

#include "tests/ui/ControllerFixture.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Folders.h"
#include "ui/browsers/FileViewControllerPresets.h"
#include "ui/browsers/FileViewControllerScript.h"
#include "ui/support/HelpViewController.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

using namespace vctest;

namespace {
// Stands in for the help screen, which lives in a library of its own.
class RecordingHelp : public UIViewController {
public:
    // Set by the configure callback registered in the help test; it stays empty until that
    // callback has run once.
    std::string identifier;
    // Holds the document the configure callback was given, or nullopt when it was given none.
    std::optional<URL> documentURL;
    // The callback computes this from the identifier before overwriting it, so it is true only on
    // the screen's first configuration.
    bool documentSetFirst = false;
};

// Wraps moqtest::readFile so the tests compare whole file contents, byte for byte, as strings.
std::string readAll(const fs::path& p) { return moqtest::readFile(p); }

// Each test starts with the plug-in window shown, a unit made and the scripts folder present. The
// alerts, pickers and folder paths the tests use come from ControllerFixture.
class FileCommands : public ControllerFixture {
protected:
    std::shared_ptr<Unit> unit;

    // The base SetUp runs first. The window is shown before the unit is made, and ASSERT_TRUE ends
    // the test at once if no unit could be made.
    void SetUp() override {
        ControllerFixture::SetUp();
        show();
        unit = makeUnit();
        ASSERT_TRUE(unit);
        // The free-name and listing tests iterate this folder, so it must exist.
        // create_directories does nothing when it already does.
        fs::create_directories(scripts);
    }
    // Answers the last alert; `typed` replaces the text field's text first.
    void answer(const std::string& action, std::optional<std::string> typed = std::nullopt) {
        // ASSERT_FALSE stops the test rather than calling back() on an empty list.
        ASSERT_FALSE(alerts.empty());
        // at(0) throws if the alert has no text field. An empty typed string clears the field,
        // which the creation test uses to take the proposal.
        if (typed) alerts.back()->textFields().at(0)->setText(*typed);
        ASSERT_TRUE(alerts.back()->trigger(action));
        // Lets the alert's action and whatever it starts finish before the test checks the
        // outcome.
        settle();
    }
    // Reads the name the latest alert offers in its first text field before anything is typed.
    std::string proposedName() { return alerts.back()->textFields().at(0)->text(); }
    // Yields nullptr both when nothing is presented and when the presented screen is of another
    // type, so ASSERT_TRUE(screen<T>()) checks both at once.
    template <class T> std::shared_ptr<T> screen() { return std::dynamic_pointer_cast<T>(presented()); }
    void closeScreen() {
        // Dismisses without animation, and only when something is presented, so cases can call it
        // unconditionally between steps.
        if (presented()) vc->dismiss(false, {});
        settle();
    }
};
} // namespace

// Walks the showScript, openDocument, showFiles and showPresets segues and checks what each
// destination is given. The script name has a space, so the URL must be built from a path with a
// space in it.
TEST_F(FileCommands, EachSegueTellsItsScreenWhatToShow) {
    const fs::path spaced = docs / "my script.as";
    write(spaced);
    // The showScript segue opens the unit's current script, so compiling makes spaced.string()
    // that script.
    unit->compileScript(spaced.string());
    // logged gathers the log lines written while the lambda runs; the segue's identifier must
    // appear among them.
    auto log = logged([&] { vc->performSegue("showScript", vc); });
    auto editor = screen<EditorViewController>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->scriptfile, URL::fileURLWithPath(spaced.string()));
    EXPECT_EQ(editor->delegate.lock(), std::static_pointer_cast<EditorViewControllerDelegate>(vc));
    EXPECT_TRUE(has(log, "showScript"));
    closeScreen();

    // notes.txt is never written: the editor is only handed the URL in currentEditorURL, and the
    // test does not read the file.
    vc->currentEditorURL = URL::fileURLWithPath((docs / "notes.txt").string());
    vc->performSegue("openDocument", vc);
    ASSERT_TRUE(screen<EditorViewController>());
    EXPECT_EQ(screen<EditorViewController>()->scriptfile, vc->currentEditorURL);
    closeScreen();

    vc->performSegue("showFiles", vc);
    auto files = screen<FileViewControllerScript>();
    ASSERT_TRUE(files);
    EXPECT_EQ(files->startURL, foundation::documentsDirectory());
    EXPECT_EQ(files->delegate.lock(), std::static_pointer_cast<FileViewControllerScriptDelegate>(vc));
    closeScreen();

    vc->performSegue("showPresets", vc);
    auto presets = screen<FileViewControllerPresets>();
    ASSERT_TRUE(presets);
    EXPECT_EQ(presets->delegate.lock(), std::static_pointer_cast<FileViewControllerPresetsDelegate>(vc));
    closeScreen();

    // No identifier: nothing logged, nothing set.
    auto plain = std::make_shared<EditorViewController>();
    // A segue with an empty identifier must neither log nor touch its destination. An expired weak
    // delegate shows that none was assigned.
    UIStoryboardSegue unnamed{"", vc, plain};
    log = logged([&] { vc->prepare(unnamed, {}); });
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(plain->delegate.expired());
}

TEST_F(FileCommands, HelpScreensGetTheirDocumentAndIdentifierOnceRegistered) {
    // The first function makes the help screen and the second configures it with the segue's
    // identifier and the document. Once both are registered, showDocument and showHelp present the
    // made screen.
    AudioUnitViewController::registerHelpScreen(
        [] { return std::make_shared<RecordingHelp>(); },
        [](UIViewController& s, const std::string& id, const std::optional<URL>& document) {
            // A reference dynamic_cast throws std::bad_cast if the screen is not a RecordingHelp,
            // which fails the test.
            auto& help = dynamic_cast<RecordingHelp&>(s);
            help.documentURL = document;
            help.documentSetFirst = help.identifier.empty();
            help.identifier = id;
        });
    const URL pdf = URL::fileURLWithPath((docs / "guide.pdf").string());
    write(docs / "guide.pdf");
    // Opening a PDF records it as currentDocumentURL and presents the help screen under the
    // "showDocument" identifier.
    vc->onOpenDocument(pdf);
    settle();
    auto help = screen<RecordingHelp>();
    ASSERT_TRUE(help);
    EXPECT_EQ(vc->currentDocumentURL, pdf);
    EXPECT_EQ(help->identifier, "showDocument");
    EXPECT_EQ(help->documentURL, pdf);
    closeScreen();
    // showHelp presents the same kind of screen; only the identifier tells the two uses apart.
    vc->performSegue("showHelp", vc);
    ASSERT_TRUE(screen<RecordingHelp>());
    EXPECT_EQ(screen<RecordingHelp>()->identifier, "showHelp");
    closeScreen();

    // Without a registered one, the web help view: told the document, then what to show.
    AudioUnitViewController::registerHelpScreen({}, {});
    // The segue is built by hand from the storyboard's destination so prepare can be checked
    // without presenting. currentDocumentURL still holds the PDF from above, and that is the
    // documentURL expected.
    UIStoryboardSegue segue{"showDocument", vc, vc->storyboard()->instantiateSegueDestination("showDocument")};
    auto* web = dynamic_cast<HelpViewController*>(segue.destination.get());
    ASSERT_NE(web, nullptr);
    vc->prepare(segue, {});
    EXPECT_EQ(web->identifier, "showDocument");
    EXPECT_EQ(web->documentURL, pdf);
}

// Case two: the base name and "(1)" are taken, so the result is "(2)" with a warning. Case three:
// only "(1)" exists, so the free base name wins silently. Case four: with the base name and "(2)"
// present, the first gap, "(1)", is chosen, not one past the highest.
TEST_F(FileCommands, FreeNamesTakeTheFirstFreeNumberOfTheirOwnExtension) {
    struct Case {
        std::vector<std::string> present;
        std::string base;
        std::string expected;
        bool warned;
    } cases[] = {
        {{}, "New Script", "New Script", false},
        {{"New Script.as", "New Script (1).as"}, "New Script", "New Script (2)", true},
        {{"New Script (1).as"}, "New Script", "New Script", false},
        {{"New Script.as", "New Script (2).as"}, "New Script", "New Script (1)", true},
        {{"New Module.asm"}, "New Module", "New Module", false}, // only ".as" names count
    };
    for (const Case& c : cases) {
        // Each case starts from an empty folder, so files from the previous case are not counted.
        fs::remove_all(scripts);
        fs::create_directories(scripts);
        for (const auto& name : c.present) write(scripts / name);
        std::string result;
        const auto log = logged([&] { result = vc->testForScriptName(c.base); });
        EXPECT_EQ(result, c.expected);
        // The bool says whether the warning for a taken script name appears at all. The streamed
        // expected name labels the failing case.
        EXPECT_EQ(has(log, "AudioUnitViewController::testForPresetName() : WARNING: The destination for script '" +
                               c.base + "' file already exists."),
                  c.warned)
            << c.expected;
    }
    // Presets follow the same numbering in the user preset folder, with ".aupreset" names.
    write(userPresets / "New Preset.aupreset");
    EXPECT_EQ(vc->testForPresetName("New Preset"), "New Preset (1)");
}

// With "New Script" and "New Script (1)" already present, the dialog must propose "New Script
// (2)".
TEST_F(FileCommands, CreatingAScriptEndToEnd) {
    write(scripts / "New Script.as");
    write(scripts / "New Script (1).as");
    vc->onCreateScript((docs / "row.as").string());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "FILE NAME");
    EXPECT_EQ(alerts[0]->message(), "Please enter the new file name: ");
    EXPECT_EQ(alerts[0]->textFields().at(0)->placeholderText().toStdString(), "file name");
    EXPECT_EQ(proposedName(), "New Script (2)");
    // Log text is planted so the test can see that creating a script resets the log to "LOG : \n".
    vc->logView->setText("old log");
    answer("OK", ""); // an emptied field takes the proposal
    const fs::path made = scripts / "New Script (2).as";
    ASSERT_TRUE(fs::exists(made));
    // The new file must be an exact copy of default.as from the main bundle's resource folder.
    EXPECT_EQ(readAll(made), readAll(fs::path(foundation::Bundle::main().resourceURL()->path()) / "default.as"));
    EXPECT_EQ(vc->infoMessage->text(), "The file was created.");
    EXPECT_EQ(logText(), "LOG : \n");
    // The created file becomes the unit's script, and the editor is presented on it.
    EXPECT_EQ(unit->getScript(), made.string());
    auto editor = screen<EditorViewController>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->scriptfile, URL::fileURLWithPath(made.string()));
}

// An upper-case ".ASM" in the picked path still selects a module.
TEST_F(FileCommands, CreatingAModuleAndTheNamesThatAreRefused) {
    write(scripts / "New Module.asm");
    vc->onCreateScript((docs / "lib.ASM").string());
    // Because the proposal ignores ".asm" files, it can offer a taken name; the clash only shows
    // once OK is pressed, as a second FILE EXISTS alert.
    EXPECT_EQ(proposedName(), "New Module"); // the free-name test looks at ".as" names
    answer("OK");
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[1]->title(), "FILE EXISTS");
    EXPECT_EQ(alerts[1]->message(), "The file already exists, please use another file name.");
    answer("OK");

    // The last name is built with an explicit length so its embedded NUL is kept. Every refused
    // name gets the same FILE NAME message.
    for (const std::string& bad : std::vector<std::string>{"../escape", ".", "..", std::string("a\0b", 3)}) {
        const auto before = alerts.size();
        vc->onCreateScript((docs / "lib.asm").string());
        answer("OK", bad);
        // The two new alerts are the name dialog and the refusal that follows it.
        ASSERT_EQ(alerts.size(), before + 2) << bad;
        EXPECT_EQ(alerts.back()->title(), "FILE NAME");
        EXPECT_EQ(alerts.back()->message(), "The name must not contain '/' and must not be '.' or '..'.");
        answer("OK");
    }
    // Checks that the "../escape" name left no file behind.
    EXPECT_FALSE(fs::exists(docs / "MOQ Ornitone/escape.asm"));

    vc->onCreateScript((docs / "lib.asm").string());
    // A name typed with its extension gets the extension added again.
    answer("OK", "demo.asm");
    EXPECT_TRUE(fs::exists(scripts / "demo.asm.asm")) << "names are used as typed";
    EXPECT_EQ(vc->currentEditorURL, URL::fileURLWithPath((scripts / "demo.asm.asm").string()));
    ASSERT_TRUE(screen<EditorViewController>());
}

TEST_F(FileCommands, CreateCancelAndPathsThatNameNoKind) {
    // The listing is sorted so comparisons do not depend on the directory's iteration order.
    const auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(scripts)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto before = listing();
    // Cancelling the name dialog logs the cancellation and creates nothing.
    auto log = logged([&] {
        vc->onCreateScript((docs / "row.as").string());
        answer("Cancel");
    });
    EXPECT_TRUE(has(log, "Save action was canceled."));
    EXPECT_EQ(listing(), before);
    // "canvas" ends in the letters: the dialog opens, but its extension names no kind.
    vc->onCreateScript((docs / "canvas").string());
    // alerts keeps every alert shown, so two means the cancelled dialog plus the one just opened.
    EXPECT_EQ(alerts.size(), 2u);
    answer("OK");
    EXPECT_EQ(listing(), before);
    // A ".txt" path opens no dialog at all: the count stays at two.
    vc->onCreateScript((docs / "notes.txt").string());
    EXPECT_EQ(alerts.size(), 2u);
}

// With no template, a ".as" script logs two errors, a ".asm" module logs one error carrying extra
// detail, and no note is shown for either.
TEST_F(FileCommands, MissingTemplateLogsAndShowsNoNote) {
    moqtest::TempDir emptyResources;
    // The program's resources folder comes from the environment, for this test only.
    moqtest::ScopedEnv resourcesSetting(foundation::RESOURCES_DIR_SETTING, emptyResources.str());
    auto log = logged([&] { vc->createFile((docs / "x.as").string(), "S"); });
    EXPECT_TRUE(has(log, "AudioUnitViewController::createFile() : ERROR : The file '" + (scripts / "S.as").string() +
                             "' could not be crated."));
    EXPECT_TRUE(has(log, "AudioUnitViewController::v() : ERROR: The file could not be created."));
    log = logged([&] { vc->createFile((docs / "x.asm").string(), "M"); });
    const std::string prefix = "AudioUnitViewController::createFile() : ERROR : The file '" +
                               (scripts / "M.asm").string() + "' could not be crated. ";
    // rfind(prefix, 0) == 0 is a starts-with test; the size check demands text after the prefix.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& l) {
        return l.rfind(prefix, 0) == 0 && l.size() > prefix.size();
    }));
    EXPECT_FALSE(has(log, "AudioUnitViewController::v() : ERROR: The file could not be created."));
    EXPECT_TRUE(vc->infoView->isHidden());
}

TEST_F(FileCommands, LoadingAndOpeningByExtension) {
    vc->currentEditorURL = URL::fileURLWithPath("/somewhere.txt");
    vc->logView->setText("old");
    // Loading a script clears the log and currentEditorURL and hands the path to the unit. The
    // file is never written, and the test does not read it.
    vc->onLoadScript((docs / "a b.as").string());
    EXPECT_EQ(logText(), "LOG : \n");
    EXPECT_FALSE(vc->currentEditorURL);
    EXPECT_EQ(unit->getScript(), (docs / "a b.as").string());

    struct Case {
        std::string name;
        bool editor;
    } cases[] = {{"notes.TXT", true}, {"lib.asm", true}, {"main.as", false}, {"song.mid", false}};
    for (const Case& c : cases) {
        // Resetting first lets the comparison below show whether this particular open set the URL.
        vc->currentEditorURL.reset();
        const URL url = URL::fileURLWithPath((docs / c.name).string());
        vc->onOpenDocument(url);
        settle();
        EXPECT_EQ(bool(screen<EditorViewController>()), c.editor) << c.name;
        EXPECT_EQ(vc->currentEditorURL == url, c.editor) << c.name;
        closeScreen();
    }
    // Opening a module presents the editor on that exact path.
    vc->onOpenModule((docs / "m.asm").string());
    settle();
    EXPECT_EQ(screen<EditorViewController>()->scriptfile, URL::fileURLWithPath((docs / "m.asm").string()));
    closeScreen();

    // A preset opened from the browser loads without a note.
    unit->savePresetFile("Keep");
    const auto log = logged([&] { vc->onOpenDocument(URL::fileURLWithPath((userPresets / "Keep.aupreset").string())); });
    EXPECT_TRUE(vc->infoView->isHidden());
    EXPECT_FALSE(presented());
}

// Compile saves first for every kind of file but compiles only ".as" files, matched without regard
// to case. Other files leave the log and the unit's script alone.
TEST_F(FileCommands, CompileSavesThenCompilesScriptsOnly) {
    struct Case {
        std::string name;
        bool compiles;
    } cases[] = {{"Mixed.As", true}, {"lib.asm", false}, {"notes.txt", false}};
    for (const Case& c : cases) {
        const fs::path file = scripts / c.name;
        write(file, "old");
        vc->logView->setText("kept");
        // The unit is moved to another script before each case, so a compile shows up as a change
        // of script.
        unit->compileScript((docs / "other.as").string());
        vc->onEditorCompile("new text", URL::fileURLWithPath(file.string()));
        EXPECT_EQ(readAll(file), "new text") << c.name;
        EXPECT_EQ(vc->infoMessage->text(), "File was saved.");
        EXPECT_EQ(logText(), c.compiles ? "LOG : \n" : "kept") << c.name;
        EXPECT_EQ(unit->getScript(), c.compiles ? file.string() : (docs / "other.as").string()) << c.name;
    }
}

// A missing file is reported in the log and in the note, and is not recreated. A read-only file is
// left untouched, with an error and no picker.
TEST_F(FileCommands, CompileAndSaveRefuseMissingAndReadOnlyFilesAndWriteThroughLinks) {
    const fs::path gone = scripts / "gone.as";
    auto log = logged([&] { vc->onEditorCompile("text", URL::fileURLWithPath(gone.string())); });
    EXPECT_TRUE(has(log, "AudioUnitViewController::onEditorCompile() : ERROR : The file '" + gone.string() +
                             "' does not exist."));
    EXPECT_EQ(vc->infoMessage->text(), "ERROR : The file '" + gone.string() + "' does not exist.");
    EXPECT_FALSE(fs::exists(gone)) << "a vanished file is not made again";

    const fs::path locked = scripts / "locked.as";
    write(locked, "old");
    // Removing write permission makes Save fail before any picker can appear.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read);
    log = logged([&] { vc->onEditorExport("text", URL::fileURLWithPath(locked.string())); });
    EXPECT_EQ(readAll(locked), "old");
    EXPECT_EQ(vc->infoMessage->text(), "ERROR : Could not save the current file.");
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
        return l.rfind("AudioUnitViewController::onEditorExport() : ERROR : Could not save the current file : ", 0) == 0;
    }));
    EXPECT_TRUE(pickers.empty()) << "no picker after a refused save";

    // Through a link to the target; the link stays a link, the target keeps its mode.
    const fs::path target = docs / "real.as";
    write(target, "old");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    // The file is saved through a symbolic link: the target receives the text, the link stays a
    // link, and the target keeps its mode.
    fs::create_symlink(target, scripts / "link.as");
    vc->onEditorCompile("linked", URL::fileURLWithPath((scripts / "link.as").string()));
    EXPECT_TRUE(fs::is_symlink(scripts / "link.as"));
    EXPECT_EQ(readAll(target), "linked");
    // The mask with perms::all drops any bits outside the permission set before comparing.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
}

TEST_F(FileCommands, CompileWithoutUnitChangesNothing) {
    const fs::path file = scripts / "a.as";
    write(file, "old");
    // A controller with no unit must change nothing, whether or not a URL is given.
    auto bare = std::make_shared<AudioUnitViewController>();
    show(*bare);
    bare->onEditorCompile("new", URL::fileURLWithPath(file.string()));
    bare->onEditorCompile("new", std::nullopt);
    EXPECT_EQ(readAll(file), "old");
    // The bare controller's view is shown by this test, so the test hides it again before ending.
    bare->view()->hide();
}

// The editor hands its text with line feeds; the file keeps its own line breaks, and
// a file of mixed ones the kind it begins with. Compile and Save save alike.
TEST_F(FileCommands, SavingKeepsTheFilesLineBreaks) {
    const struct {
        const char* name;
        std::string before, after;
    } cases[] = {
        {"lf.txt", "a\nb\n", "one\ntwo\n"},
        {"crlf.txt", "a\r\nb\r\n", "one\r\ntwo\r\n"},
        {"cr.txt", "a\rb\r", "one\rtwo\r"},
        {"mixed-crlf.txt", "a\r\nb\nc\r", "one\r\ntwo\r\n"},
        {"mixed-cr.txt", "a\rb\r\nc\n", "one\rtwo\r"},
        {"one-line.txt", "a", "one\ntwo\n"},
        {"empty.txt", "", "one\ntwo\n"},
        {"utf16-crlf.txt", std::string("\xFF\xFE" "a\0\r\0\n\0", 8), "one\r\ntwo\r\n"},
    };
    // Every case runs once through Compile and once through Save. A mixed file keeps the break it
    // starts with, for example "\r\n" for "a\r\nb\nc\r". A file with no break, or an empty one,
    // gets line feeds.
    for (const bool compile : {true, false}) {
        for (const auto& c : cases) {
            const fs::path file = scripts / c.name;
            // The UTF-16 case is eight bytes, its length given so the zero bytes survive. Its
            // saved text is expected as single-byte text with CRLF.
            write(file, c.before);
            const URL url = URL::fileURLWithPath(file.string());
            if (compile)
                vc->onEditorCompile("one\ntwo\n", url);
            else
                vc->onEditorExport("one\ntwo\n", url);
            EXPECT_EQ(readAll(file), c.after) << c.name << (compile ? " (Compile)" : " (Save)");
        }
    }
}

// Save writes the file and then offers it to an export picker opened in the user's folder. The
// note waits hidden until the picker goes away.
TEST_F(FileCommands, SaveOffersTheSavedFileToTheExportPicker) {
    const fs::path file = scripts / "a.as";
    write(file, "old");
    vc->onEditorExport("saved", URL::fileURLWithPath(file.string()));
    EXPECT_EQ(readAll(file), "saved");
    EXPECT_EQ(vc->infoMessage->text(), "File was saved.");
    EXPECT_TRUE(vc->infoView->isHidden()) << "the note waits while the picker covers the window";
    EXPECT_EQ(vc->reasonForImport, "export");
    ASSERT_EQ(pickers.size(), 1u);
    EXPECT_TRUE(pickers[0]->isExport());
    EXPECT_EQ(pickers[0]->exportedURLs(), std::vector<URL>{URL::fileURLWithPath(file.string())});
    ASSERT_TRUE(pickers[0]->directoryURL);
    EXPECT_EQ(pickers[0]->directoryURL->path(), (docs / "MOQ Ornitone").string()) << "where the user's files are";

    moqtest::TempDir away;
    // Picking a folder copies the file into it under its own name, and logs the picked URLs as a
    // bracketed list.
    const auto log = logged([&] { ASSERT_TRUE(pickers[0]->pick({URL::fileURLWithPath(away.str())})); });
    EXPECT_EQ(readAll(away.path() / "a.as"), "saved");
    EXPECT_TRUE(has(log, "documentPicker: [" + URL::fileURLWithPath((away.path() / "a.as").string()).absoluteString() +
                             "]"));
    EXPECT_EQ(vc->reasonForImport, "export");
    EXPECT_TRUE(vc->infoView->isVisible()) << "the picker has gone: the note shows";
    EXPECT_EQ(vc->infoMessage->text(), "File was saved.");

    // Cancelled, the picker leaves the note to show as well; a later note is not held.
    vc->onEditorExport("again", URL::fileURLWithPath(file.string()));
    ASSERT_EQ(pickers.size(), 2u);
    EXPECT_TRUE(vc->infoView->isHidden());
    ASSERT_TRUE(pickers[1]->cancel());
    settle();
    EXPECT_TRUE(vc->infoView->isVisible());
    vc->showInfo("A preset was loaded.");
    EXPECT_TRUE(vc->infoView->isVisible());
}

TEST_F(FileCommands, EditorLoadAndImportOpenTheirScreens) {
    fs::create_directories(scripts);
    // Load presents the script browser. Import sets reasonForImport to "import" and opens a picker
    // for any data, starting in the user's folder.
    vc->onEditorLoad();
    settle();
    ASSERT_TRUE(screen<FileViewControllerScript>());
    closeScreen();
    vc->onEditorImport();
    settle();
    EXPECT_EQ(vc->reasonForImport, "import");
    ASSERT_EQ(pickers.size(), 1u);
    EXPECT_FALSE(pickers[0]->isExport());
    EXPECT_EQ(pickers[0]->contentTypes(), std::vector<std::string>{UTTypeData});
    ASSERT_TRUE(pickers[0]->directoryURL);
    EXPECT_EQ(pickers[0]->directoryURL->path(), (docs / "MOQ Ornitone").string());
    // A cancel must be logged exactly once.
    const auto log = logged([&] { pickers[0]->cancel(); });
    EXPECT_EQ(count(log, "The document picker was canceled."), 1u);
}

// A name that is a file, not a folder, passes the pickers on to the next folder out.
TEST_F(FileCommands, PickersStartInTheNearestFolder) {
    // The cases build on one another: the folder is removed, then replaced by a file, then
    // Documents becomes a file too. The expected start folder is own, then docs, then docs, then
    // HOME.
    const fs::path own = docs / "MOQ Ornitone";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        fs::path expected;
    } cases[] = {
        {"the plug-in's folder", [] {}, own},
        {"the plug-in's folder missing: Documents", [&] { fs::remove_all(own); }, docs},
        {"the plug-in's folder a file: Documents", [&] { write(own); }, docs},
        {"Documents a file too: HOME", [&] { fs::remove_all(docs); write(docs); }, home.path()},
    };
    for (const Case& c : cases) {
        // Each arrange step changes the folders before the picker opens, and the change stays for
        // the cases after it.
        c.arrange();
        vc->onEditorImport();
        settle();
        ASSERT_FALSE(pickers.empty()) << c.what;
        ASSERT_TRUE(pickers.back()->directoryURL) << c.what;
        EXPECT_EQ(pickers.back()->directoryURL->path(), c.expected.string()) << c.what;
        pickers.back()->cancel();
        settle();
    }
}

TEST_F(FileCommands, PresetSelectSaveAndRefusal) {
    // A first save proposes "New Preset" and writes it. The second proposes "New Preset (1)",
    // refuses the taken name and leaves the saved file as it was.
    auto log = logged([&] { vc->onPresetFileSave(); });
    EXPECT_EQ(proposedName(), "New Preset");
    answer("OK");
    ASSERT_TRUE(fs::exists(userPresets / "New Preset.aupreset"));
    const std::string saved = readAll(userPresets / "New Preset.aupreset");

    log = logged([&] { vc->onPresetFileSave(); });
    EXPECT_TRUE(has(log, "AudioUnitViewController::testForPresetName() : WARNING: The destination for preset 'New "
                         "Preset' file already exists."));
    EXPECT_EQ(proposedName(), "New Preset (1)");
    answer("OK", "New Preset");
    EXPECT_EQ(alerts.back()->title(), "FILE EXISTS");
    answer("OK");
    EXPECT_EQ(readAll(userPresets / "New Preset.aupreset"), saved);

    vc->onPresetFileSave();
    // As with scripts, a typed extension is doubled, and a name with '/' brings the FILE NAME
    // refusal.
    answer("OK", "demo.aupreset");
    EXPECT_TRUE(fs::exists(userPresets / "demo.aupreset.aupreset"));
    vc->onPresetFileSave();
    answer("OK", "../../evil");
    EXPECT_EQ(alerts.back()->title(), "FILE NAME");
    answer("OK");
    EXPECT_FALSE(fs::exists(docs / "evil.aupreset"));

    // Selecting the saved preset loads it and shows the loaded note.
    vc->onPresetFileSelect(3, (userPresets / "New Preset.aupreset").string());
    EXPECT_EQ(vc->infoMessage->text(), "A preset was loaded.");

    // Another component's preset: no note.
    write(userPresets / "foreign.aupreset", "not a preset of ours");
    vc->infoMessage->setText("");
    // A file that is not one of this component's presets loads without a note, so the cleared text
    // stays empty.
    vc->onPresetFileSelect(0, (userPresets / "foreign.aupreset").string());
    EXPECT_EQ(vc->infoMessage->text(), "");
}

// A picked ".as" file, matched without regard to case, is moved into the scripts folder and
// compiled. A ".asm" file is moved only. Other extensions are refused with a note naming the
// extension, which is empty for a name without one.
TEST_F(FileCommands, ImportsByExtension) {
    moqtest::TempDir inbox;
    vc->reasonForImport = "import";
    struct Case {
        std::string name;
        std::string note;
        bool stored, compiled;
    } cases[] = {
        {"Riff.AS", "The file was copied to the user script folder.", true, true},
        {"lib.asm", "The file was copied to the user script folder.", true, false},
        {"notes.txt", "The file extension (txt) is not supported for import.", false, false},
        {"README", "The file extension () is not supported for import.", false, false},
    };
    for (const Case& c : cases) {
        const fs::path source = inbox.path() / c.name;
        write(source, "content of " + c.name);
        vc->logView->setText("kept");
        unit->compileScript((docs / "other.as").string());
        auto picker = UIDocumentPickerViewController::forOpeningContentTypes({UTTypeData}, true);
        vc->documentPicker(*picker, std::vector<URL>{URL::fileURLWithPath(source.string())});
        EXPECT_EQ(vc->infoMessage->text(), c.note) << c.name;
        EXPECT_EQ(fs::exists(scripts / c.name), c.stored) << c.name;
        // The source is gone exactly when the file was stored: the import moves the file or does
        // nothing.
        EXPECT_EQ(fs::exists(source), !c.stored) << c.name << ": a move, or nothing";
        EXPECT_EQ(logText(), c.compiled ? "LOG : \n" : "kept") << c.name;
        EXPECT_EQ(unit->getScript(), c.compiled ? (scripts / c.name).string() : (docs / "other.as").string());
    }
}

TEST_F(FileCommands, ImportClashVanishedFileAndTheSingleUrlForm) {
    moqtest::TempDir inbox;
    write(scripts / "Riff.as", "mine");
    write(inbox.path() / "Riff.as", "theirs");
    vc->reasonForImport = "import";
    auto picker = UIDocumentPickerViewController::forOpeningContentTypes({UTTypeData}, true);
    // A taken name raises FILE EXISTS and leaves both files untouched.
    vc->documentPicker(*picker, std::vector<URL>{URL::fileURLWithPath((inbox.path() / "Riff.as").string())});
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back()->title(), "FILE EXISTS");
    EXPECT_EQ(alerts.back()->message(), "A file with such name already exists. Please delete it first manually.");
    EXPECT_EQ(readAll(scripts / "Riff.as"), "mine");
    EXPECT_EQ(readAll(inbox.path() / "Riff.as"), "theirs");
    answer("OK");

    const URL gone = URL::fileURLWithPath((inbox.path() / "gone.as").string());
    // The list form logs only the error for a vanished file. The single-URL form logs the URL
    // first, then the error.
    auto log = logged([&] { vc->documentPicker(*picker, std::vector<URL>{gone}); });
    EXPECT_TRUE(has(log, "AudioUnitViewController::documentPicker() : ERROR: The source file does not exist."));
    log = logged([&] { vc->documentPicker(*picker, gone); });
    EXPECT_TRUE(has(log, "documentPicker: " + gone.absoluteString()));
    EXPECT_TRUE(has(log, "AudioUnitViewController::testForPresetName() : ERROR: The source file does not exist."));

    write(inbox.path() / "one.as", "single");
    // The single-URL form also imports when the file exists.
    vc->documentPicker(*picker, URL::fileURLWithPath((inbox.path() / "one.as").string()));
    EXPECT_EQ(readAll(scripts / "one.as"), "single");

    // An export reason leaves a chosen file alone.
    write(inbox.path() / "two.as", "x");
    vc->reasonForImport = "export";
    // With reasonForImport set to "export", picked URLs are not imported.
    vc->documentPicker(*picker, std::vector<URL>{URL::fileURLWithPath((inbox.path() / "two.as").string())});
    EXPECT_FALSE(fs::exists(scripts / "two.as"));
}

TEST_F(FileCommands, ImportThroughThePickerTakesACopyAndCancelChangesNothing) {
    moqtest::TempDir outside;
    write(outside.path() / "Tune.as", "tune");
    vc->onEditorImport();
    settle();
    ASSERT_EQ(pickers.size(), 1u);
    // The picker hands over a copy, so the import's move leaves the original outside file in
    // place.
    ASSERT_TRUE(pickers[0]->pick({URL::fileURLWithPath((outside.path() / "Tune.as").string())}));
    settle();
    EXPECT_EQ(readAll(scripts / "Tune.as"), "tune");
    EXPECT_TRUE(fs::exists(outside.path() / "Tune.as")) << "the picker hands over a copy";

    vc->onEditorImport();
    settle();
    ASSERT_EQ(pickers.size(), 2u);
    const auto log = logged([&] { pickers[1]->cancel(); });
    EXPECT_EQ(log, std::vector<std::string>{"The document picker was canceled."});
}

TEST_F(FileCommands, ImportIntoAMissingScriptFolderFails) {
    fs::remove_all(scripts);
    moqtest::TempDir inbox;
    write(inbox.path() / "x.as", "x");
    // Without a scripts folder the import logs an error and the source stays where it was.
    const auto log = logged([&] { vc->importScript(URL::fileURLWithPath((inbox.path() / "x.as").string())); });
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
        return l.rfind("AudioUnitViewController::importScript() : ERROR: The file could not be imported : '", 0) == 0;
    }));
    EXPECT_TRUE(fs::exists(inbox.path() / "x.as"));
}

namespace {
// These ids are used for the other user in the ownership test.
constexpr uid_t NOBODY = 65534;
constexpr gid_t NOGROUP = 65534;

// Runs as the user nobody where the test runs as root, who passes every permission
// check: a folder closed to its user then holds as it does for anyone else.
class EffectiveUser {
public:
    // Privileges are dropped only when asked and only when running as root. The group is set
    // before the user, because after seteuid the process may no longer set its group to NOGROUP.
    explicit EffectiveUser(bool drop) : dropped_(drop && ::geteuid() == 0) {
        if (!dropped_) return;
        EXPECT_EQ(::setegid(NOGROUP), 0);
        EXPECT_EQ(::seteuid(NOBODY), 0);
    }
    ~EffectiveUser() {
        if (!dropped_) return;
        // The user id is restored first, so the setegid call that follows runs with root's rights
        // again.
        EXPECT_EQ(::seteuid(0), 0);
        EXPECT_EQ(::setegid(0), 0);
    }
    // The object cannot be copied, so the ids are restored exactly once.
    EffectiveUser(const EffectiveUser&) = delete;
    EffectiveUser& operator=(const EffectiveUser&) = delete;

private:
    bool dropped_;
};

// Zero-initialised, so a failed stat is reported with its path and returns zeros.
struct stat statOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st;
}
} // namespace

// Each case runs for both Compile and Save. The text must change while the owner, group, mode and
// link count stay the same, and the inode too where inPlace is set. Only Save opens a picker.
TEST_F(FileCommands, SaveAndCompileKeepTheFileItsOwnerModeAndLinks) {
    const bool root = ::geteuid() == 0;
    // The user (nobody, when the test runs as root) may reach every folder on the way.
    fs::permissions(home.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const fs::path closed = docs / "Closed";
    const fs::path open = docs / "Open";
    fs::create_directories(closed);
    fs::create_directories(open);

    struct Case {
        std::string what;
        fs::path file;
        fs::path twin; // a second hard link, or empty
        bool asAnotherUser;
        bool inPlace; // else replaced whole, through a temporary file
    } cases[] = {
        {"a writable file in a folder the user may not write to", closed / "locked in.as", {}, true, true},
        {"a file with a second hard link", open / "linked.as", open / "twin.as", false, true},
        {"a file of another owner, saved by root", open / "theirs.as", {}, false, false},
    };
    for (const bool compile : {true, false}) {
        for (const Case& c : cases) {
            const std::string name = c.what + (compile ? " (Compile)" : " (Save)");
            // The other-owner case is recognised by its text, and it is run only as root.
            const bool ownedByAnother = c.what.find("another owner") != std::string::npos;
            if (ownedByAnother && !root) continue; // only root can make such a file
            // Each run starts afresh with a text longer than "new", so a write in place must also
            // truncate.
            fs::remove(c.file);
            if (!c.twin.empty()) fs::remove(c.twin);
            write(c.file, "old text that is longer than the new one");
            ::chmod(c.file.c_str(), 0664);
            if (!c.twin.empty()) fs::create_hard_link(c.file, c.twin);
            // As root, the user's file belongs to nobody, and so does the other owner's.
            if (root && (c.asAnotherUser || ownedByAnother)) {
                ASSERT_EQ(::chown(c.file.c_str(), NOBODY, NOGROUP), 0);
            }
            // The closed folder: root's own for nobody; read-only for anyone else.
            if (c.asAnotherUser && !root) fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_exec);
            const struct stat before = statOf(c.file);
            pickers.clear();
            {
                // The scope ends before the checks, so root's rights return before the folder is
                // reopened.
                EffectiveUser as(c.asAnotherUser);
                if (compile)
                    vc->onEditorCompile("new", URL::fileURLWithPath(c.file.string()));
                else
                    vc->onEditorExport("new", URL::fileURLWithPath(c.file.string()));
            }
            // The folder is reopened so the next run can remove and rewrite the file.
            if (c.asAnotherUser && !root) fs::permissions(closed, fs::perms::owner_all);
            EXPECT_EQ(vc->infoMessage->text(), "File was saved.") << name;
            EXPECT_EQ(readAll(c.file), "new") << name;
            const struct stat after = statOf(c.file);
            if (c.inPlace) {
                EXPECT_EQ(after.st_ino, before.st_ino) << name << ": the same file";
            }
            EXPECT_EQ(after.st_uid, before.st_uid) << name;
            EXPECT_EQ(after.st_gid, before.st_gid) << name;
            EXPECT_EQ(after.st_mode, before.st_mode) << name;
            EXPECT_EQ(after.st_nlink, before.st_nlink) << name;
            if (!c.twin.empty()) {
                EXPECT_EQ(readAll(c.twin), "new") << name << ": every link shows the new text";
            }
            EXPECT_EQ(pickers.size(), compile ? 0u : 1u) << name;
            if (!pickers.empty()) pickers.back()->cancel();
            settle();
        }
    }
    // Nothing left behind in either folder: no temporary file, no stray copy.
    std::vector<std::string> left;
    for (const fs::path& folder : {closed, open})
        for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (root ? std::vector<std::string>{"linked.as", "locked in.as", "theirs.as", "twin.as"}
                          : std::vector<std::string>{"linked.as", "locked in.as", "twin.as"}));
}

// A reader that opened the file before the save keeps reading the old text, while the mode 0640
// and the current user as owner are kept.
TEST_F(FileCommands, ASavedFileWithOneLinkInAWritableFolderIsReplacedWhole) {
    // Where the folder allows it the new text arrives in one rename: a reader that
    // opened the old file keeps reading the old text.
    const fs::path file = scripts / "whole.as";
    write(file, "old");
    ::chmod(file.c_str(), 0640);
    // The stream is opened before the save and read only after it.
    std::ifstream reader(file, std::ios::binary);
    vc->onEditorExport("new", URL::fileURLWithPath(file.string()));
    EXPECT_EQ(readAll(file), "new");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), "old");
    // The 07777 mask removes the file-type bits, leaving the permission and special bits.
    EXPECT_EQ(statOf(file).st_mode & 07777, 0640u);
    EXPECT_EQ(statOf(file).st_uid, ::geteuid());
}

// TMPDIR points at a temporary folder so the picker's copies land where the test can look. After a
// stored file, a refused extension and a name clash alike, that folder must be empty.
TEST_F(FileCommands, NoImportLeavesItsHandedOverCopyBehind) {
    moqtest::TempDir outside;
    moqtest::TempDir temp; // where the picker makes its import folders
    moqtest::ScopedEnv tmpdir{"TMPDIR", temp.str()};
    write(scripts / "Taken.as", "mine");
    struct Case {
        std::string name;
        bool stored;
    } cases[] = {{"Fresh.as", true}, {"notes.txt", false}, {"Taken.as", false}};
    for (const Case& c : cases) {
        write(outside.path() / c.name, "theirs");
        pickers.clear();
        vc->onEditorImport();
        settle();
        ASSERT_EQ(pickers.size(), 1u);
        ASSERT_TRUE(pickers[0]->pick({URL::fileURLWithPath((outside.path() / c.name).string())}));
        settle();
        EXPECT_EQ(fs::exists(scripts / c.name) && readAll(scripts / c.name) == "theirs", c.stored) << c.name;
        for (const auto& e : fs::directory_iterator(temp.path()))
            ADD_FAILURE() << c.name << ": the import left " << e.path();
        // The clash alert is answered only while it is still presented, so a later case does not
        // answer an old alert.
        if (!alerts.empty() && alerts.back()->presentingViewController()) answer("OK");
    }
    // A cancelled import made no copy at all.
    vc->onEditorImport();
    settle();
    ASSERT_TRUE(pickers.back()->cancel());
    settle();
    EXPECT_TRUE(fs::is_empty(temp.path()));
}
