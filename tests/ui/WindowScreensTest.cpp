// The plug-in window with a screen over it, as a user drives it: every screen closed
// by its window's close button (or Escape) leaves the window free for the next one,
// and notes and alerts show on the screen the user is looking at.

#include "tests/ui/ControllerFixture.h"

#include "ui/browsers/FileViewControllerPresets.h"
#include "ui/browsers/FileViewControllerScript.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QWindow>

using namespace vctest;

namespace {
class PlainHelp : public UIViewController {};

class WindowScreens : public ControllerFixture {
protected:
    std::shared_ptr<Unit> unit;

    void SetUp() override {
        ControllerFixture::SetUp();
        AudioUnitViewController::registerHelpScreen([] { return std::make_shared<PlainHelp>(); },
                                                    [](UIViewController&, const std::string&, const std::optional<URL>&) {});
        show();
        unit = makeUnit();
        ASSERT_TRUE(unit);
        fs::create_directories(scripts);
    }
    void TearDown() override {
        AudioUnitViewController::registerHelpScreen({}, {});
        ControllerFixture::TearDown();
    }
    // As the window manager's close button asks: through the platform window.
    static void closeWindow(QWidget* window) {
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->windowHandle(), nullptr);
        window->windowHandle()->close();
    }
    static QWidget* visibleDialog() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w) && w->isVisible()) return w;
        return nullptr;
    }
    // A scaled note is laid out on whole pixels: its centre may be half a pixel off.
    static bool centredIn(const QRect& inner, const QRect& outer) {
        const QPointF d = QRectF(inner).center() - QRectF(outer).center();
        return std::abs(d.x()) <= 1.0 && std::abs(d.y()) <= 1.0;
    }
    UIButton* presetsButton() const { return vc->view()->findChild<UIButton*>("buttonPresets"); }
    // Presses Compile on a script that does not build and waits for the build's last
    // line: the build runs off the GUI thread, its lines reach the log on the timer's ticks.
    void compileAFailingBuild(EditorViewController& editor) {
        editor.buttonCompile->click();
        const bool built = moqtest::processEventsUntil(
            [&] {
                vc->onTimer();
                dispatch::RunLoop::main().drain();
                return logText().find("Script failed to build") != std::string::npos;
            },
            std::chrono::seconds(30));
        ASSERT_TRUE(built) << logText();
        settle();
    }
    // A script whose build fails with `errors` error lines ("undeclared1" first), compiled
    // from the editor in the container's smallest window (640 x 480 gives the plug-in
    // 640 x 420), with a few ticks after the build; nothing when a step failed.
    std::shared_ptr<EditorViewController> compileErrorsInTheSmallestWindow(int errors) {
        const fs::path file = scripts / "Errors.as";
        std::string script = "void onCreate() {}\n";
        for (int i = 1; i <= errors; ++i)
            script += "void f" + std::to_string(i) + "() { undeclared" + std::to_string(i) + " = 1; }\n";
        write(file, script);
        vc->view()->resize(640, 420);
        settle();
        const auto editor = openEditor(file);
        if (!editor) return nullptr;
        compileAFailingBuild(*editor);
        if (::testing::Test::HasFatalFailure()) return nullptr;
        // Ticks after the build leave the log where the first error put it.
        for (int i = 0; i < 4; ++i) vc->onTimer();
        settle();
        return editor;
    }
    std::shared_ptr<EditorViewController> openEditor(const fs::path& file) {
        vc->currentEditorURL = URL::fileURLWithPath(file.string());
        vc->performSegue("openDocument", vc);
        settle();
        return std::dynamic_pointer_cast<EditorViewController>(presented());
    }
};
} // namespace

TEST_F(WindowScreens, EveryScreenClosedByItsWindowFreesTheWindowForTheNext) {
    struct Screen {
        const char* name;
        std::function<void()> open;
        std::function<bool(UIViewController*)> is;
    } screens[] = {
        {"editor", [&] { vc->buttonScript->click(); },
         [](UIViewController* c) { return dynamic_cast<EditorViewController*>(c) != nullptr; }},
        {"script browser", [&] { vc->buttonFiles->click(); },
         [](UIViewController* c) { return dynamic_cast<FileViewControllerScript*>(c) != nullptr; }},
        {"preset browser", [&] { presetsButton()->click(); },
         [](UIViewController* c) { return dynamic_cast<FileViewControllerPresets*>(c) != nullptr; }},
        {"help", [&] { vc->buttonHelp->click(); },
         [](UIViewController* c) { return dynamic_cast<PlainHelp*>(c) != nullptr; }},
    };
    for (const bool escape : {false, true}) {
        for (const Screen& s : screens) {
            s.open();
            settle();
            const auto screen = presented();
            ASSERT_TRUE(screen && s.is(screen.get())) << s.name << " did not open";
            ASSERT_TRUE(screen->view()->isVisible()) << s.name;
            const auto log = logged([&] {
                if (escape)
                    QTest::keyClick(screen->view(), Qt::Key_Escape);
                else
                    closeWindow(screen->view());
            });
            EXPECT_TRUE(log.empty()) << s.name << ": closing reports nothing, as Close does";
            EXPECT_EQ(presented(), nullptr) << s.name << (escape ? " (Escape)" : " (close button)");
            EXPECT_FALSE(screen->view()->isVisible()) << s.name;
        }
    }

    // Escape typed into the editor's text reaches the editor's window as well.
    vc->buttonScript->click();
    settle();
    const auto editor = std::dynamic_pointer_cast<EditorViewController>(presented());
    ASSERT_TRUE(editor && editor->sourceTextView);
    QTest::keyClick(editor->sourceTextView, Qt::Key_Escape);
    settle();
    EXPECT_EQ(presented(), nullptr);

    // The dialogs of the window: a name dialog's close button is its Cancel...
    UIAlertController::setTestPresenter(nullptr);
    UIDocumentPickerViewController::setTestPresenter(nullptr);
    auto log = logged([&] { vc->onPresetFileSave(); });
    ASSERT_NE(visibleDialog(), nullptr);
    log = logged([&] { closeWindow(visibleDialog()); });
    EXPECT_EQ(log, std::vector<std::string>{"Save action was canceled."});
    EXPECT_EQ(presented(), nullptr);
    EXPECT_EQ(visibleDialog(), nullptr);

    // ... and the import picker's is its Cancel.
    vc->onEditorImport();
    settle();
    ASSERT_NE(qobject_cast<QFileDialog*>(visibleDialog()), nullptr);
    log = logged([&] { closeWindow(visibleDialog()); });
    EXPECT_EQ(log, std::vector<std::string>{"The document picker was canceled."});
    EXPECT_EQ(presented(), nullptr);

    // The window still opens its screens.
    vc->buttonScript->click();
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<EditorViewController>(presented()));
}

TEST_F(WindowScreens, CompileShowsItsNoteOnTheEditorAndTheNoteComesBackWithIt) {
    const fs::path file = scripts / "Riff.as";
    write(file, "void onProcess() {}\n");
    const auto editor = openEditor(file);
    ASSERT_TRUE(editor);
    editor->view()->resize(900, 600);
    editor->buttonCompile->click();
    settle();
    EXPECT_EQ(vc->infoMessage->text(), "File was saved.");
    EXPECT_EQ(vc->infoView->window(), editor->view()) << "the note is on the screen the user looks at";
    EXPECT_TRUE(vc->infoView->isVisible());
    const QRect note = vc->infoView->geometry();
    EXPECT_EQ(note.center(), QRect(0, 0, 900, 600).center());
    // Mid-way through the fade-in, as the user sees it.
    vc->infoView->setAlpha(1.0);
    vc->infoView->setTransformScale(1.0);
    moqtest::saveScreenshot(*editor->view(), "editor-compile-note.png");

    // A save that fails during Compile says so where the user looks, too.
    fs::permissions(file, fs::perms::owner_read);
    editor->buttonCompile->click();
    settle();
    EXPECT_EQ(vc->infoMessage->text(), "ERROR : Could not save the current file.");
    EXPECT_EQ(vc->infoView->window(), editor->view());
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);

    // An alert of the window while the editor is up comes over the editor.
    vc->alert("FILE EXISTS", "A file with such name already exists. Please delete it first manually.");
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back()->presentingViewController(), editor);
    ASSERT_TRUE(alerts.back()->trigger("OK"));
    settle();

    // Closing the editor hands the note back to the plug-in window, still showing.
    closeWindow(editor->view());
    settle();
    EXPECT_EQ(presented(), nullptr);
    ASSERT_TRUE(vc->infoView);
    EXPECT_EQ(vc->infoView->parentWidget(), vc->view());
    EXPECT_TRUE(vc->infoView->isVisible());
    EXPECT_EQ(vc->infoView->geometry().center(), vc->view()->rect().center());

    // The next note, with no screen up, is in the plug-in window.
    vc->showInfo("A preset was loaded.");
    EXPECT_EQ(vc->infoView->window(), vc->view());
}

// A failed Compile says why in the log: the editor, still open, leaves the log's
// newest lines in view, from the compiler's reason to the last line, whatever the
// size of the window it is presented over (the container's smallest window gives
// the plug-in about 640 x 420), also when the window changes size afterwards.
TEST_F(WindowScreens, AfterAFailedCompileTheCompilersReasonIsInViewBesideTheEditor) {
    const fs::path file = scripts / "Broken.as";
    write(file, "void onCreate() { au.print(\"hello\" }\n");
    const struct {
        QSize size, then;
    } cases[] = {{{1000, 800}, {640, 420}}, {{1400, 500}, {1000, 800}}};
    for (const auto& [size, then] : cases) {
        vc->view()->resize(size);
        settle();
        const auto editor = openEditor(file);
        ASSERT_TRUE(editor);
        ASSERT_NO_FATAL_FAILURE(compileAFailingBuild(*editor));

        const QString at = QString("%1 x %2").arg(size.width()).arg(size.height());
        // From the reason's first line to the last line's end: in the log's viewport, and
        // on the screen outside the editor's window.
        const auto expectReasonInView = [&](const std::string& when) {
            QTextBlock reason = vc->logView->document()->begin();
            while (reason.isValid() && !reason.text().contains("Expected ')' or ','")) reason = reason.next();
            ASSERT_TRUE(reason.isValid()) << logText();
            QTextBlock last = vc->logView->document()->lastBlock();
            while (last.isValid() && last.text().isEmpty()) last = last.previous();
            QTextCursor end(last);
            end.movePosition(QTextCursor::EndOfBlock);
            const QRect lines = vc->logView->cursorRect(QTextCursor(reason)).united(vc->logView->cursorRect(end));
            EXPECT_TRUE(vc->logView->viewport()->rect().contains(lines)) << when << ": scrolled out of the log";
            const QRect onScreen(vc->logView->viewport()->mapToGlobal(lines.topLeft()), lines.size());
            EXPECT_TRUE(vc->logView->isVisible()) << when;
            EXPECT_TRUE(editor->view()->isVisible()) << when;
            const QRect window = editor->view()->frameGeometry();
            EXPECT_FALSE(window.intersects(onScreen))
                << when << ": the editor at " << window.x() << "," << window.y() << " covers the log's lines";
            EXPECT_GE(editor->view()->width(), 480) << when;
            EXPECT_GE(editor->view()->height(), 240) << when;
        };
        expectReasonInView(at.toStdString());
        // The editor and the log follow the window; the log's lines wrap anew and its
        // newest line stays in view.
        vc->view()->resize(then);
        settle();
        expectReasonInView(at.toStdString() + ", then " + std::to_string(then.width()) + " x " +
                           std::to_string(then.height()));
        editor->buttonClose->click();
        settle();
        ASSERT_EQ(presented(), nullptr);
    }
}

TEST_F(WindowScreens, EscapeAndClosingTheEditorsWindowAskBeforeDroppingUnsavedText) {
    // Unchanged text closes, whatever the file's line ends or encoding.
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"Lines.as", "void onProcess() {}\n"},
        {"Windows.as", "void onProcess() {}\r\n// two\r\n"},
        {"OldMac.as", "void onProcess() {}\r// two\r"},
        {"Mixed.as", "void onProcess() {}\r\n// two\n// three\r// four"},
        {"Latin.as", "// caf\xE9\n"},
        {"Empty.as", ""},
    };
    for (const auto& f : files) {
        write(scripts / f.name, f.bytes);
        const auto editor = openEditor(scripts / f.name);
        ASSERT_TRUE(editor && editor->sourceTextView) << f.name;
        QTest::keyClick(editor->sourceTextView->textView(), Qt::Key_Escape);
        settle();
        EXPECT_EQ(presented(), nullptr) << f.name;
    }

    // Over a typed line, Escape and the window's close button (or Alt+F4) keep the
    // editor and ask; Keep Editing keeps the line, Close drops it and writes nothing.
    const fs::path file = scripts / "Riff.as";
    write(file, "void onProcess() {}\r");
    const struct {
        const char* how;
        std::function<void(EditorViewController&)> close;
    } requests[] = {
        {"Escape", [](EditorViewController& e) { QTest::keyClick(e.sourceTextView->textView(), Qt::Key_Escape); }},
        {"the window's close button", [](EditorViewController& e) { closeWindow(e.view()); }},
    };
    const QString typed = QStringLiteral("void onProcess() {}\n// mine");
    for (const auto& r : requests) {
        alerts.clear();
        auto editor = openEditor(file);
        ASSERT_TRUE(editor && editor->sourceTextView) << r.how;
        QTextCursor end = editor->sourceTextView->textView()->textCursor();
        end.movePosition(QTextCursor::End);
        editor->sourceTextView->textView()->setTextCursor(end);
        QTest::keyClicks(editor->sourceTextView->textView(), "// mine");
        ASSERT_EQ(editor->sourceTextView->text(), typed) << r.how;

        r.close(*editor);
        settle();
        EXPECT_TRUE(presented() == editor) << r.how << " threw the typed line away";
        ASSERT_EQ(alerts.size(), 1u) << r.how << " did not ask";
        EXPECT_EQ(alerts[0]->title(), "UNSAVED CHANGES");
        EXPECT_EQ(alerts[0]->presentingViewController(), editor);
        r.close(*editor); // asked once: a second request while the question is up adds none
        settle();
        EXPECT_EQ(alerts.size(), 1u) << r.how;
        ASSERT_TRUE(alerts[0]->trigger("Keep Editing"));
        settle();
        EXPECT_TRUE(presented() == editor) << r.how;
        EXPECT_EQ(editor->sourceTextView->text(), typed) << r.how;

        r.close(*editor);
        settle();
        ASSERT_EQ(alerts.size(), 2u) << r.how;
        ASSERT_TRUE(alerts[1]->trigger("Close"));
        settle();
        EXPECT_EQ(presented(), nullptr) << r.how;
        EXPECT_EQ(moqtest::readFile(file), "void onProcess() {}\r") << r.how << ": closing writes nothing";
    }

    // Compile saves the text: from then on the text equals the file, and Escape closes.
    alerts.clear();
    auto editor = openEditor(file);
    ASSERT_TRUE(editor && editor->sourceTextView);
    QTest::keyClicks(editor->sourceTextView->textView(), "// mine ");
    editor->buttonCompile->click();
    settle();
    QTest::keyClick(editor->sourceTextView->textView(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(presented(), nullptr);
    EXPECT_TRUE(alerts.empty());
}

// The window manager's close of the plug-in's window while a screen is up goes to that
// screen first, as its own close would, then closes the window; a screen that asks
// keeps the window until it has its answer.
TEST_F(WindowScreens, ClosingTheWindowUnderAScreenClosesTheScreenFirst) {
    const fs::path file = scripts / "Riff.as";
    write(file, "void onProcess() {}\n");
    QWidget* window = vc->view()->window();
    const auto closeTheWindow = [&] {
        ASSERT_NE(window->windowHandle(), nullptr);
        window->windowHandle()->close();
        settle();
    };
    const auto reopen = [&] {
        window->show();
        settle();
        ASSERT_TRUE(window->isVisible());
    };
    const struct {
        const char* name;
        std::function<void()> open;
    } screens[] = {
        {"editor", [&] { openEditor(file); }},
        {"script browser", [&] { vc->buttonFiles->click(); }},
        {"preset browser", [&] { presetsButton()->click(); }},
        {"help", [&] { vc->buttonHelp->click(); }},
        {"import picker", [&] {
             UIDocumentPickerViewController::setTestPresenter(nullptr);
             vc->onEditorImport();
         }},
    };
    for (const auto& s : screens) {
        s.open();
        settle();
        const auto screen = presented();
        ASSERT_TRUE(screen) << s.name;
        const bool hasWindow = screen->view()->isVisible() || visibleDialog();
        EXPECT_TRUE(hasWindow) << s.name;
        closeTheWindow();
        EXPECT_EQ(presented(), nullptr) << s.name << " stayed";
        EXPECT_FALSE(window->isVisible()) << s.name << ": the window stayed";
        EXPECT_EQ(visibleDialog(), nullptr) << s.name;
        reopen();
    }

    // The editor over unsaved text asks; the window stays until the answer says Close.
    auto editor = openEditor(file);
    ASSERT_TRUE(editor && editor->sourceTextView);
    QTest::keyClicks(editor->sourceTextView->textView(), "// mine ");
    alerts.clear();
    closeTheWindow();
    ASSERT_EQ(alerts.size(), 1u) << "the editor did not ask";
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(presented() == editor);
    ASSERT_TRUE(alerts[0]->trigger("Keep Editing"));
    settle();
    EXPECT_TRUE(window->isVisible()) << "kept editing, yet the window closed";
    EXPECT_TRUE(presented() == editor);
    closeTheWindow();
    ASSERT_EQ(alerts.size(), 2u);
    ASSERT_TRUE(alerts[1]->trigger("Close"));
    settle();
    EXPECT_EQ(presented(), nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(moqtest::readFile(file), "void onProcess() {}\n");
    reopen();

    // A message with nothing to cancel stays, and so does the window under it.
    UIAlertController::setTestPresenter(nullptr);
    vc->alert("FILE EXISTS", "The file already exists, please use another file name.");
    settle();
    ASSERT_NE(visibleDialog(), nullptr);
    closeTheWindow();
    EXPECT_TRUE(window->isVisible());
    ASSERT_NE(visibleDialog(), nullptr);
    QTest::keyClick(visibleDialog(), Qt::Key_Return);
    settle();
    EXPECT_EQ(presented(), nullptr);
    EXPECT_TRUE(window->isVisible()) << "the window closed after the message, long after the request";
}

// In the container's smallest window a build's errors outnumber the log's lines: after
// a failed Compile the log beside the editor starts at the build's first error, and the
// user scrolls it with the scroll bar, the keys and the wheel while the editor is up.
// Once the editor closes, the log shows its newest line again.
TEST_F(WindowScreens, TheLogShowsTheFirstErrorAndScrollsWhileTheEditorIsUp) {
    const auto editor = compileErrorsInTheSmallestWindow(8);
    ASSERT_TRUE(editor);

    UITextView& log = *vc->logView;
    QTextBlock first = log.document()->begin();
    while (first.isValid() && !first.text().contains("compiler: ERR")) first = first.next();
    ASSERT_TRUE(first.isValid()) << logText();
    ASSERT_TRUE(first.text().contains("undeclared1")) << first.text().toStdString();
    QScrollBar* bar = log.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the errors fit the log: nothing to scroll";
    const auto shown = [&](const QTextBlock& b) {
        return log.viewport()->rect().contains(log.cursorRect(QTextCursor(b)));
    };
    EXPECT_TRUE(shown(first)) << "the build's first error is out of view: " << bar->value() << " of " << bar->maximum()
                              << ", first error on line " << first.firstLineNumber() << " block " << first.blockNumber()
                              << "\n" << logText();
    EXPECT_TRUE(editor->view()->isVisible());

    // The scroll bar, clicked where a user clicks (through the window), pages down.
    QWindow* window = vc->view()->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    const int top = bar->value();
    const QPoint track = bar->mapTo(vc->view()->window(), QPoint(bar->width() / 2, bar->height() - bar->width() - 4));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, track);
    settle();
    EXPECT_GT(bar->value(), top) << "the scroll bar took no click while the editor is up";
    // The keys, with the log holding the focus.
    log.setFocus();
    const int paged = bar->value();
    QTest::keyClick(window, Qt::Key_PageUp);
    settle();
    EXPECT_LT(bar->value(), paged) << "the log took no key while the editor is up";
    // The wheel.
    const int wheeled = bar->value();
    QWheelEvent wheel(QPointF(10, 10), log.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(log.viewport(), &wheel);
    EXPECT_GT(bar->value(), wheeled) << "the log took no wheel while the editor is up";
    // The rest of the window still takes nothing.
    const int before = int(pickers.size());
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      vc->buttonFiles->mapTo(vc->view()->window(), vc->buttonFiles->rect().center()));
    settle();
    EXPECT_TRUE(presented() == editor) << "a button under the editor took a click";
    EXPECT_EQ(int(pickers.size()), before);

    // Closed, the editor leaves the log short again, showing its newest line.
    log.scrollPositionToTop(0);
    editor->buttonClose->click();
    settle();
    ASSERT_EQ(presented(), nullptr);
    QTextBlock last = log.document()->lastBlock();
    while (last.isValid() && last.text().isEmpty()) last = last.previous();
    EXPECT_TRUE(shown(last)) << "the newest line is out of view after the editor closed";
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(WindowScreens, ANoteMovedOffAClosedScreenMidAnimationComesBackCentredAndGrowsToFullSize) {
    const fs::path file = scripts / "Riff.as";
    write(file, "void onProcess() {}\n");
    const auto editor = openEditor(file);
    ASSERT_TRUE(editor);
    editor->view()->resize(900, 600);
    settle();
    editor->buttonCompile->click();
    settle();
    ASSERT_EQ(vc->infoView->window(), editor->view());
    // A tenth of a second into the fade-in (the clock moves only here): the note is still small.
    dispatch::RunLoop::main().runFor(std::chrono::milliseconds(100));
    const CGFloat scale = vc->infoView->transformScale();
    ASSERT_GT(scale, 0.05);
    ASSERT_LT(scale, 0.95);

    closeWindow(editor->view());
    settle();
    ASSERT_EQ(presented(), nullptr);
    ASSERT_EQ(vc->infoView->parentWidget(), vc->view());
    const QRect home = vc->view()->rect();
    EXPECT_EQ(vc->infoView->frame(), CGRectMake(home.width() / 2.0 - 160, home.height() / 2.0 - 40, 320, 80));
    EXPECT_TRUE(centredIn(vc->infoView->geometry(), home)) << "the note lands off centre";
    // The note lets clicks through, so it is found by stacking order, not by a hit.
    QWidget* onTop = nullptr;
    for (QObject* o : vc->view()->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible() && w->geometry().contains(home.center())) onTop = w;
    EXPECT_TRUE(onTop == vc->infoView) << "the note is under the plug-in view";

    // The rest of the fade-in: the note reaches its full size in the plug-in window's middle.
    dispatch::RunLoop::main().runFor(std::chrono::milliseconds(2800));
    const QRect grown = vc->infoView->geometry();
    EXPECT_NEAR(grown.width(), 320, 3) << "the note keeps a reduced size";
    EXPECT_NEAR(grown.height(), 80, 3);
    EXPECT_TRUE(centredIn(grown, home));
    EXPECT_TRUE(vc->infoView->isVisible());
    moqtest::saveScreenshot(*vc->view(), "plugin-window-note-after-closed-editor.png");
}

TEST_F(WindowScreens, TheNoteOfSaveWaitsForTheExportPickerAndShowsInThePluginWindow) {
    UIDocumentPickerViewController::setTestPresenter(nullptr); // the real file dialog
    const fs::path file = scripts / "Riff.as";
    write(file, "void onProcess() {}\n");
    const auto editor = openEditor(file);
    ASSERT_TRUE(editor);
    editor->buttonSave->click();
    settle();
    QWidget* dialog = visibleDialog();
    ASSERT_NE(qobject_cast<QFileDialog*>(dialog), nullptr) << "Save offers the file for export";
    EXPECT_EQ(vc->infoMessage->text(), "File was saved.");
    EXPECT_TRUE(vc->infoView->isHidden()) << "the note fades under the export dialog unseen";
    // The note waits while the dialog is up; the clock moving changes nothing.
    dispatch::RunLoop::main().runFor(std::chrono::milliseconds(500));
    EXPECT_TRUE(vc->infoView->isHidden());

    closeWindow(dialog);
    settle();
    EXPECT_EQ(visibleDialog(), nullptr);
    EXPECT_EQ(vc->infoView->parentWidget(), vc->view());
    EXPECT_TRUE(vc->infoView->isVisible());
    EXPECT_EQ(vc->infoMessage->text(), "File was saved.");
    dispatch::RunLoop::main().runFor(std::chrono::milliseconds(1500));
    EXPECT_TRUE(vc->infoView->isVisible());
    EXPECT_TRUE(centredIn(vc->infoView->geometry(), vc->view()->rect()));
    moqtest::saveScreenshot(*vc->view(), "plugin-window-note-after-export.png");
}

TEST_F(WindowScreens, TheNoteIsOneRoundedBox) {
    vc->showInfo("File was saved.");
    vc->infoView->setAlpha(1.0);
    vc->infoView->setTransformScale(1.0);
    settle();
    const QImage image = vc->infoView->grab().toImage();
    const QRect label = vc->infoMessage->geometry();
    ASSERT_TRUE(label.width() > 40 && label.height() > 20);
    // Beside the text inside the label, and in the box's margin outside it: one fill.
    const QPoint inLabel(label.left() + 12, label.center().y());
    const QPoint inMargin(label.left() / 2, label.center().y());
    ASSERT_GT(label.left(), 2);
    EXPECT_EQ(image.pixelColor(inLabel), image.pixelColor(inMargin))
        << "the label paints a second box inside the note";
    // The corners are rounded: the corner pixel is not the fill.
    EXPECT_NE(image.pixelColor(0, 0), image.pixelColor(inMargin));
    moqtest::saveScreenshot(*vc->view(), "plugin-window-note.png");
}

// A failed build with more error lines than the log holds: the log keeps the build's
// first error at its top, says how many lines after it were left out, and ends with the
// build's last lines, all within the log's bound.
TEST_F(WindowScreens, ALongFailedBuildKeepsItsFirstErrorAndSaysWhatWasLeftOut) {
    const auto editor = compileErrorsInTheSmallestWindow(60);
    ASSERT_TRUE(editor);

    const QString text = vc->logView->toPlainText();
    EXPECT_LE(text.size(), 4096);
    const qsizetype first = text.indexOf(QRegularExpression(QStringLiteral("compiler: ERR .*undeclared1\\b")));
    ASSERT_GE(first, 0) << "the build's first error is gone:\n" << text.toStdString();
    const QRegularExpressionMatch marker =
        QRegularExpression(QStringLiteral("\\n\\[\\.\\.\\. ([0-9]+) lines left out here \\.\\.\\.\\]\\n")).match(text);
    ASSERT_TRUE(marker.hasMatch()) << text.toStdString();
    EXPECT_GT(marker.capturedStart(), first);
    EXPECT_GT(marker.captured(1).toInt(), 0);
    EXPECT_TRUE(text.contains("undeclared60")) << "the build's last errors are gone";
    EXPECT_TRUE(text.contains("Script failed to build"));
    UITextView& log = *vc->logView;
    QTextCursor at(log.document());
    at.setPosition(int(first));
    EXPECT_TRUE(log.viewport()->rect().contains(log.cursorRect(at))) << "the first error is out of view";
}

// The log of a build, fed in pieces: every line is either shown or counted in the one
// line that says how many were left out, and the text stays within its bound.
TEST(LogWithFirstError, KeepsTheHeadAndCountsEveryLineLeftOut) {
    const auto isError = [](QStringView line) { return line.contains(u": ERROR"); };
    const struct {
        int lines, errorAt, chunk;
        qsizetype limit;
    } cases[] = {{300, 3, 7, 4096}, {300, 0, 300, 4096}, {50, 10, 1, 600}, {2000, 5, 256, 4096}};
    for (const auto& c : cases) {
        QString all;
        for (int i = 0; i < c.lines; ++i)
            all += QStringLiteral("line %1%2\n").arg(i).arg(i == c.errorAt ? ": ERROR here" : " some text");
        const auto lines = all.split('\n', Qt::SkipEmptyParts);
        QString first;
        for (int i = 0; i < c.chunk && i < lines.size(); ++i) first += lines[i] + '\n';
        QString start = first;
        int fed = c.chunk;
        // The view held the first chunk; the split happens once it would overflow.
        while (start.size() <= c.limit && fed < lines.size()) start += lines[fed++] + '\n';
        auto log = LogWithFirstError::split(start, c.limit, isError);
        ASSERT_TRUE(log) << c.lines;
        while (fed < lines.size()) {
            QString piece;
            for (int i = 0; i < c.chunk && fed < lines.size(); ++i) piece += lines[fed++] + '\n';
            log->append(piece);
        }
        const QString shown = log->text();
        EXPECT_LE(shown.size(), c.limit) << c.lines;
        EXPECT_TRUE(shown.startsWith(lines[0] + '\n')) << c.lines;
        EXPECT_TRUE(shown.contains(lines[c.errorAt])) << c.lines;
        EXPECT_TRUE(shown.endsWith(lines.back() + '\n')) << c.lines;
        const qsizetype kept = shown.count('\n') - 1; // less the line that counts
        EXPECT_EQ(kept + log->leftOut(), c.lines) << c.lines;
    }
    // An error too late to keep at the top, or none: nothing to split.
    QString late;
    for (int i = 0; i < 300; ++i) late += QStringLiteral("line %1%2\n").arg(i).arg(i == 250 ? ": ERROR" : "");
    EXPECT_FALSE(LogWithFirstError::split(late, 1024, isError));
    EXPECT_FALSE(LogWithFirstError::split(QStringLiteral("short: ERROR\n"), 1024, isError));
}

// The question about unsaved text: Keep Editing gives the keyboard back to the text,
// whichever window asked; Load and Import ask it too before the editor goes.
TEST_F(WindowScreens, KeepEditingReturnsToTheTextAndLoadOrImportAskFirst) {
    const fs::path file = scripts / "Riff.as";
    write(file, "void onProcess() {}\n");
    QWidget* window = vc->view()->window();

    auto editor = openEditor(file);
    ASSERT_TRUE(editor && editor->sourceTextView);
    QTest::keyClicks(editor->sourceTextView->textView(), "// mine ");
    alerts.clear();
    window->activateWindow();
    window->setFocus();
    ASSERT_NE(window->windowHandle(), nullptr);
    window->windowHandle()->close();
    settle();
    ASSERT_EQ(alerts.size(), 1u);
    ASSERT_TRUE(alerts[0]->trigger("Keep Editing"));
    settle();
    EXPECT_EQ(QApplication::focusWidget(), editor->sourceTextView->textView()) << "the keyboard is not on the text";
    EXPECT_TRUE(presented() == editor);

    const struct {
        const char* name;
        UIButton* EditorViewController::*button;
        std::function<bool()> wentOn;
    } commands[] = {
        {"Load", &EditorViewController::buttonLoad,
         [&] { return std::dynamic_pointer_cast<FileViewControllerScript>(presented()) != nullptr; }},
        {"Import", &EditorViewController::buttonImport, [&] { return !pickers.empty(); }},
    };
    for (const auto& c : commands) {
        alerts.clear();
        pickers.clear();
        ((*editor).*c.button)->click();
        settle();
        ASSERT_EQ(alerts.size(), 1u) << c.name << " did not ask";
        EXPECT_TRUE(presented() == editor) << c.name;
        ASSERT_TRUE(alerts[0]->trigger("Keep Editing"));
        settle();
        EXPECT_TRUE(presented() == editor) << c.name;
        EXPECT_NE(editor->sourceTextView->text().indexOf("// mine "), -1) << c.name;
        ((*editor).*c.button)->click();
        settle();
        ASSERT_EQ(alerts.size(), 2u) << c.name;
        ASSERT_TRUE(alerts[1]->trigger("Close"));
        settle();
        EXPECT_TRUE(c.wentOn()) << c.name << " did not go on after Close";
        EXPECT_EQ(moqtest::readFile(file), "void onProcess() {}\n") << c.name;
        if (presented()) presented()->dismiss(false, {});
        pickers.clear();
        settle();
        editor = openEditor(file);
        ASSERT_TRUE(editor);
        QTest::keyClicks(editor->sourceTextView->textView(), "// mine ");
    }
    // With the text saved, Load goes on at once.
    editor->sourceTextView->setText(QStringLiteral("void onProcess() {}\n"));
    alerts.clear();
    editor->buttonLoad->click();
    settle();
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(std::dynamic_pointer_cast<FileViewControllerScript>(presented()) != nullptr);
}

// The "File was saved." note over the editor's text lets a click through to the text.
TEST_F(WindowScreens, AClickOnTheSavedNoteGoesToTheTextBelow) {
    const fs::path file = scripts / "Riff.as";
    std::string script;
    for (int i = 0; i < 40; ++i) script += "// line " + std::to_string(i) + "\n";
    write(file, script);
    const auto editor = openEditor(file);
    ASSERT_TRUE(editor);
    editor->view()->resize(900, 600);
    settle();
    editor->buttonCompile->setFocus();
    editor->buttonCompile->click();
    settle();
    ASSERT_EQ(vc->infoView->window(), editor->view());
    ASSERT_TRUE(vc->infoView->isVisible());
    QWidget* top = editor->view()->window();
    const QPoint centre = vc->infoView->mapTo(top, vc->infoView->rect().center());
    ASSERT_TRUE(editor->sourceTextView->rect().contains(editor->sourceTextView->mapFrom(top, centre)))
        << "the note does not lie over the text";
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), editor->sourceTextView->textView()) << "the click stayed on the note";
    EXPECT_GT(editor->sourceTextView->textView()->textCursor().position(), 0) << "the click placed no cursor";
}

// A timed end of the program takes the screens down at once, the editor's unsaved
// text with them, and says so; the file stays as it was.
TEST_F(WindowScreens, ATimedQuitClosesTheEditorWithoutAsking) {
    const fs::path file = scripts / "Riff.as";
    write(file, "void onProcess() {}\n");
    for (const bool typed : {false, true}) {
        auto editor = openEditor(file);
        ASSERT_TRUE(editor);
        alerts.clear();
        if (typed) {
            QTest::keyClicks(editor->sourceTextView->textView(), "// mine ");
            editor->dismissByUser(); // the question is up when the time comes
            ASSERT_EQ(alerts.size(), 1u);
        }
        EXPECT_EQ(ui::ScreenBlock::dismissAllWithoutAsking(), typed);
        settle();
        EXPECT_EQ(presented(), nullptr) << typed;
        EXPECT_FALSE(editor->view()->isVisible());
        EXPECT_EQ(alerts.size(), typed ? 1u : 0u) << "it asked again";
        EXPECT_EQ(moqtest::readFile(file), "void onProcess() {}\n");
    }
    QWidget* window = vc->view()->window();
    window->close();
    settle();
    EXPECT_FALSE(window->isVisible()) << "a screen still holds the window";
}
