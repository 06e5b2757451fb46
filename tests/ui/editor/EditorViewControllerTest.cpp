/*
 * Presents an EditorViewController from a shown UIViewController and records each delegate
 * callback through RecordingDelegate, together with whether the editor's view was still visible at
 * that moment. EditorFixture sends alert presentations into a list instead of showing them,
 * captures standard output while the editor is being presented, and writes test files into a
 * temporary folder. The tests cover how a file's bytes are read, when Save, Compile, Close, Load
 * and Import reach the delegate, and the question asked over unsaved typing. They also cover a
 * missing file, no file, no delegate, the choice of lexer by extension, and the colouring of
 * placeholders.
 */
#include "tests/common/TestSupport.h"
#include "tests/common/qt/UiTestSupport.h"
#include "ui/editor/DefaultSourceCodeTheme.h"
#include "ui/editor/EditorViewController.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {
// One delegate callback. editorShown tells a call made while the editor was still up from one made
// after it left.
struct Call {
    std::string what, script;
    std::optional<URL> file;
    bool editorShown = false;
};

class RecordingDelegate : public EditorViewControllerDelegate {
public:
    // Held weakly, so a record still works after the editor is replaced or released: lock() then
    // yields null and editorShown is false.
    std::weak_ptr<EditorViewController> editor;
    std::vector<Call> calls;
    void onEditorLoad() override { record("load", "", std::nullopt); }
    void onEditorImport() override { record("import", "", std::nullopt); }
    void onEditorCompile(const std::string& script, const std::optional<URL>& file) override {
        record("compile", script, file);
    }
    void onEditorExport(const std::string& script, const std::optional<URL>& file) override {
        record("export", script, file);
    }

private:
    // An editor that is already gone counts as not shown.
    void record(std::string what, std::string script, std::optional<URL> file) {
        auto e = editor.lock();
        calls.push_back({std::move(what), std::move(script), std::move(file), e && e->view()->isVisible()});
    }
};

struct EditorFixture : ::testing::Test {
    moqtest::TempDir dir;
    std::shared_ptr<UIViewController> presenter = std::make_shared<UIViewController>();
    std::shared_ptr<EditorViewController> editor = std::make_shared<EditorViewController>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::string out; // standard output while the editor loaded
    std::vector<std::shared_ptr<UIAlertController>> alerts; // questions the editor asked

    // Alerts go into the alerts list rather than on screen. The presenter must be shown so that
    // the editor's view can become visible. The delegate and the editor are linked both ways
    // before any test presents.
    void SetUp() override {
        UIAlertController::setTestPresenter([this](std::shared_ptr<UIAlertController> a) { alerts.push_back(a); });
        presenter->view()->resize(900, 600);
        presenter->view()->show();
        delegate->editor = editor;
        editor->delegate = delegate;
    }
    // Pending events are drained while the alert hook is still set, so work a test queued still
    // runs under the same capture.
    void TearDown() override {
        moqtest::processPendingEvents();
        UIAlertController::setTestPresenter(nullptr);
    }

    URL file(const std::string& name, const std::string& bytes) {
        return URL::fileURLWithPath(dir.write(name, bytes).string());
    }
    // scriptfile must be set before presenting: the editor loads it during presentation, and that
    // is the only span whose output is captured.
    void present(std::optional<URL> scriptfile) {
        editor->scriptfile = std::move(scriptfile);
        moqtest::CaptureStdout capture;
        presenter->present(editor, true, {});
        out = capture.finish();
    }
    // Waits for both dismissal and at least one delegate call. The result is what
    // processEventsUntil reports for that condition.
    bool gone() {
        return moqtest::processEventsUntil([&] { return !presenter->presentedViewController() && !delegate->calls.empty(); });
    }
    // Inserts at the cursor, which sits at the start after loading: "// more\n" lands before "void
    // onCreate() {}\n".
    void type(const QString& text) { editor->sourceTextView->textView()->insertPlainText(text); }
};
} // namespace

TEST_F(EditorFixture, LoadsTheFileShowsItsPathAndSaveHandsOverTheEditedTextAfterLeaving) {
    const URL f = file("Scripts/a.as", "void onCreate() {}\n");
    present(f);
    // Loading prints the file's path on one line.
    EXPECT_EQ(out, f.path() + "\n");
    EXPECT_EQ(editor->labelPath->text(), f.path());
    EXPECT_EQ(editor->sourceTextView->text(), "void onCreate() {}\n");
    ASSERT_TRUE(editor->sourceTextView->theme());
    EXPECT_TRUE(*std::dynamic_pointer_cast<const DefaultSourceCodeTheme>(editor->sourceTextView->theme()) ==
                DefaultSourceCodeTheme());
    type("// more\n");
    editor->buttonSave->click();
    EXPECT_TRUE(delegate->calls.empty()); // only once the screen has gone
    // The export arrives only after the editor has left, carrying the edited text and the original
    // URL.
    ASSERT_TRUE(gone());
    ASSERT_EQ(delegate->calls.size(), 1u);
    EXPECT_EQ(delegate->calls[0].what, "export");
    EXPECT_EQ(delegate->calls[0].script, "// more\nvoid onCreate() {}\n");
    EXPECT_EQ(delegate->calls[0].file, f);
    EXPECT_FALSE(delegate->calls[0].editorShown);
}

// Compile leaves the editor presented. Both calls carry the unchanged bytes, carriage returns and
// multibyte sequences included, and both come while the editor is shown.
TEST_F(EditorFixture, CompileTwiceKeepsTheEditorOpenAndUnchangedTextIsHandedOverByteForByte) {
    const std::string crlf = "int a;\r\n\xC3\xA4 \xC2\xA0x\r\n";
    const URL f = file("b.as", crlf);
    present(f);
    editor->buttonCompile->click();
    editor->buttonCompile->click();
    moqtest::processPendingEvents();
    ASSERT_EQ(delegate->calls.size(), 2u);
    for (const Call& c : delegate->calls) {
        EXPECT_EQ(c.what, "compile");
        EXPECT_EQ(c.script, crlf);
        EXPECT_EQ(c.file, f);
        EXPECT_TRUE(c.editorShown);
    }
    EXPECT_EQ(presenter->presentedViewController(), editor);
}

// Close, Load and Import over the file's own text go at once (Load and Import then
// tell the delegate, Close nobody). Over typed text each asks first: Keep Editing
// keeps the text and the editor, Close drops the text, writes nothing and goes on
// as the button would have.
TEST_F(EditorFixture, CloseLoadAndImportGoAtOnceOverTheFilesTextAndAskOverTypedText) {
    // The button is a pointer to member, so the same steps run for Close, Load and Import.
    struct Case {
        UIButton* EditorViewController::*button;
        const char* name;
        std::vector<std::string> calls;
    };
    // A new editor, linked to the same delegate with its record emptied, so each round starts
    // unpresented and unedited.
    const auto fresh = [&] {
        editor = std::make_shared<EditorViewController>();
        delegate->calls.clear();
        delegate->editor = editor;
        editor->delegate = delegate;
    };
    // Drains events, then lists the callback kinds, checking that each came after the editor was
    // hidden.
    const auto callsAfterLeaving = [&] {
        moqtest::processPendingEvents();
        std::vector<std::string> seen;
        for (const Call& call : delegate->calls) {
            seen.push_back(call.what);
            EXPECT_FALSE(call.editorShown) << call.what;
        }
        return seen;
    };
    for (const Case& c : {Case{&EditorViewController::buttonClose, "Close", {}},
                          Case{&EditorViewController::buttonLoad, "Load", {"load"}},
                          Case{&EditorViewController::buttonImport, "Import", {"import"}}}) {
        // The file's text, also once typing has been taken back, goes without a question.
        for (const bool typedAndTakenBack : {false, true}) {
            fresh();
            alerts.clear();
            // c.txt is rewritten to "x" each round.
            present(file("c.txt", "x"));
            if (typedAndTakenBack) {
                type("e");
                // Typing one letter and deleting it leaves the text equal to the file's, and no
                // question is expected.
                QTest::keyClick(editor->sourceTextView->textView(), Qt::Key_Backspace);
            }
            (editor.get()->*c.button)->click();
            EXPECT_TRUE(alerts.empty()) << c.name;
            EXPECT_TRUE(moqtest::processEventsUntil([&] { return !presenter->presentedViewController(); })) << c.name;
            EXPECT_EQ(callsAfterLeaving(), c.calls) << c.name;
        }

        fresh();
        alerts.clear();
        const URL f = file("c.txt", "x");
        present(f);
        // Typed at the start, so the text becomes "editx".
        type("edit");
        (editor.get()->*c.button)->click();
        moqtest::processPendingEvents();
        ASSERT_EQ(alerts.size(), 1u) << c.name << " did not ask";
        EXPECT_EQ(alerts[0]->title(), "UNSAVED CHANGES");
        EXPECT_EQ(alerts[0]->message(), "The text has changes that are not saved. Closing the editor drops them.");
        ASSERT_EQ(alerts[0]->actions().size(), 2u);
        EXPECT_EQ(alerts[0]->actions()[0]->title(), "Keep Editing");
        EXPECT_EQ(alerts[0]->actions()[0]->style(), UIAlertActionStyleCancel);
        EXPECT_EQ(alerts[0]->actions()[1]->title(), "Close");
        EXPECT_EQ(alerts[0]->actions()[1]->style(), UIAlertActionStyleDestructive);
        // The question is presented over the editor, which stays up until it is answered.
        EXPECT_EQ(alerts[0]->presentingViewController(), editor);
        EXPECT_EQ(presenter->presentedViewController(), editor) << c.name << " threw the typed text away";
        // Keep Editing leaves the editor, its text and the delegate untouched.
        ASSERT_TRUE(alerts[0]->trigger("Keep Editing"));
        moqtest::processPendingEvents();
        EXPECT_EQ(presenter->presentedViewController(), editor) << c.name;
        EXPECT_EQ(editor->sourceTextView->text(), "editx") << c.name;
        EXPECT_TRUE(delegate->calls.empty()) << c.name;

        (editor.get()->*c.button)->click();
        moqtest::processPendingEvents();
        ASSERT_EQ(alerts.size(), 2u) << c.name;
        ASSERT_TRUE(alerts[1]->trigger("Close"));
        EXPECT_TRUE(moqtest::processEventsUntil([&] { return !presenter->presentedViewController(); })) << c.name;
        // After Close the callbacks are the same as when no question was asked, and the file on
        // disk still holds "x".
        EXPECT_EQ(callsAfterLeaving(), c.calls) << c.name;
        EXPECT_EQ(moqtest::readFile(f.path()), "x") << c.name << ": dropping the text wrote the file";
    }
}

// A file whose lines break in any way the view reads as its own breaks is nothing to
// lose: Close goes at once.
TEST_F(EditorFixture, CloseGoesAtOnceOverAFileWhateverBreaksItsLines) {
    // Each string breaks its lines in a different way. None of them may count as a change, so
    // Close never asks.
    for (const std::string text : {"a\r\nb\r\n", "a\rb\r", "a\r\n\rb\n", "a\xE2\x80\xA9" "b\n"}) {
        // A fresh editor for each text, linked to the same delegate.
        editor = std::make_shared<EditorViewController>();
        delegate->editor = editor;
        editor->delegate = delegate;
        alerts.clear();
        present(file("d.as", text));
        editor->buttonClose->click();
        EXPECT_TRUE(alerts.empty()) << text;
        EXPECT_TRUE(moqtest::processEventsUntil([&] { return !presenter->presentedViewController(); })) << text;
    }
}

// A missing file prints one error line with its path, leaves the path label and the theme unset,
// and Save still exports the typed text to the missing file's URL.
TEST_F(EditorFixture, MissingFileLogsOneLineAndSaveStillHandsTheTextOver) {
    const URL f = URL::fileURLWithPath(dir.str() + "/missing.as");
    present(f);
    EXPECT_EQ(out, "ERROR:openDocument() '" + f.path() + "'.\n");
    EXPECT_EQ(editor->labelPath->text(), "");
    EXPECT_FALSE(editor->sourceTextView->theme());
    type("new");
    editor->buttonSave->click();
    ASSERT_TRUE(gone());
    ASSERT_EQ(delegate->calls.size(), 1u);
    EXPECT_EQ(delegate->calls[0].script, "new");
    EXPECT_EQ(delegate->calls[0].file, f);
}

// With no file, loading prints one error line, and Save and Compile neither call the delegate nor
// dismiss the editor.
TEST_F(EditorFixture, WithoutAFileNothingLoadsAndSaveAndCompileDoNothing) {
    present(std::nullopt);
    EXPECT_EQ(out, "ERROR: Script is nil.\n");
    editor->buttonSave->click();
    editor->buttonCompile->click();
    moqtest::processPendingEvents();
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_EQ(presenter->presentedViewController(), editor);
}

// With no delegate, Compile does nothing at all while Save still dismisses. The recording
// delegate, now unlinked, hears nothing.
TEST_F(EditorFixture, WithoutADelegateCommandsCloseAndReportNothing) {
    editor->delegate.reset();
    present(file("d.as", "x"));
    editor->buttonCompile->click(); // nothing to hand to
    EXPECT_EQ(presenter->presentedViewController(), editor);
    editor->buttonSave->click();
    EXPECT_TRUE(moqtest::processEventsUntil([&] { return !presenter->presentedViewController(); }));
    moqtest::processPendingEvents();
    EXPECT_TRUE(delegate->calls.empty());
}

// Marked and unmarked encodings must all end up as the same UTF-8 text. A folder named like a
// script reports a load error.
TEST_F(EditorFixture, ReadsMarkedAndLatinOneFilesAndReportsFolders) {
    struct Case {
        std::string bytes, text;
    };
    // Lengths are given explicitly where the bytes contain zeros, so the std::string keeps them.
    const std::vector<Case> cases{
        {"\xEF\xBB\xBF" "a\xC3\xA4", "a\xC3\xA4"},
        {std::string("\xFF\xFE" "a\0\xE4\0", 6), "a\xC3\xA4"},
        {std::string("\xFE\xFF\0a\xD8\x3C\xDF\xB9", 8), "a\xF0\x9F\x8E\xB9"},
        {"gr\xFC\xDF", "gr\xC3\xBC\xC3\x9F"}, // not UTF-8: ISO-8859-1
    };
    for (const Case& c : cases) {
        editor = std::make_shared<EditorViewController>();
        present(file("e.as", c.bytes));
        EXPECT_EQ(editor->sourceTextView->text().toStdString(), c.text);
        // Dismissed without animation so the next round can present a new editor.
        editor->dismiss(false, {});
        moqtest::processPendingEvents();
    }
    editor = std::make_shared<EditorViewController>();
    std::filesystem::create_directories(dir.path() / "folder.as");
    present(URL::fileURLWithPath((dir.path() / "folder.as").string()));
    // rfind at position 0 is a prefix test: the output starts with the path line, followed by the
    // load error.
    EXPECT_EQ(out.rfind((dir.path() / "folder.as").string() + "\nERROR: Could not load script. (", 0), 0u) << out;
    EXPECT_EQ(editor->labelPath->text(), "");
}

// Only the last extension counts and case is ignored: .as and .asm give the AngleScript lexer. No
// extension, a trailing dot, another extension or no file gives the text lexer.
TEST_F(EditorFixture, LexerFollowsTheExtension) {
    struct Case {
        std::optional<std::string> name;
        bool script;
    };
    const std::vector<Case> cases{{"x.as", true},     {"x.AS", true},      {"x.aS", true},  {"x.Asm", true},
                                  {"x.txt", false},   {"x.as.txt", false}, {"noext", false}, {"name.", false},
                                  {std::nullopt, false}};
    for (const Case& c : cases) {
        // Reset first, so that the nullopt case runs with no file at all.
        editor->scriptfile.reset();
        if (c.name) editor->scriptfile = URL::fileURLWithPath("/tmp/" + *c.name);
        Lexer& chosen = editor->lexerForSource("int");
        // Compares addresses, because lexerForSource returns a reference to one of the two member
        // lexers.
        EXPECT_EQ(&chosen, c.script ? static_cast<Lexer*>(&editor->lexerAngleScript) : &editor->lexerText)
            << c.name.value_or("(none)");
    }
}

// In "<#value#> x", index 2 lies inside the placeholder and takes the theme's background as its
// colour. Index 10 is the 'x', which no other format covers, so it is white.
TEST_F(EditorFixture, PlaceholdersTakeTheBackgroundAndUncoveredTextIsWhite) {
    present(file("f.as", "<#value#> x"));
    const QTextBlock block = editor->sourceTextView->textView()->document()->firstBlock();
    // Later format ranges override earlier ones. An index that no range covers yields an invalid
    // QColor.
    auto colourAt = [&](int at) {
        QColor c;
        for (const auto& r : block.layout()->formats())
            if (at >= r.start && at < r.start + r.length) c = r.format.foreground().color();
        return c;
    };
    EXPECT_EQ(colourAt(2), DefaultSourceCodeTheme().backgroundColor().qColor());
    EXPECT_EQ(colourAt(10), QColor(Qt::white));
}
