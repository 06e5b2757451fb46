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
        editor->buttonCompile->click();
        // The build runs off the GUI thread; its lines reach the log on the timer's ticks.
        const bool built = moqtest::processEventsUntil(
            [&] {
                vc->onTimer();
                dispatch::RunLoop::main().drain();
                return logText().find("Script failed to build") != std::string::npos;
            },
            std::chrono::seconds(30));
        ASSERT_TRUE(built) << logText();
        settle();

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

TEST_F(WindowScreens, EscapeClosesTheEditorOnlyWhileItsTextEqualsTheFile) {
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

    // A typed line keeps the editor open on Escape, the line still there, whatever
    // the file's line breaks.
    const fs::path file = scripts / "Riff.as";
    write(file, "void onProcess() {}\r");
    auto editor = openEditor(file);
    ASSERT_TRUE(editor && editor->sourceTextView);
    QTextCursor end = editor->sourceTextView->textView()->textCursor();
    end.movePosition(QTextCursor::End);
    editor->sourceTextView->textView()->setTextCursor(end);
    QTest::keyClicks(editor->sourceTextView->textView(), "// mine");
    const QString typed = QStringLiteral("void onProcess() {}\n// mine");
    ASSERT_EQ(editor->sourceTextView->text(), typed);
    QTest::keyClick(editor->sourceTextView->textView(), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(presented() == editor) << "Escape threw the typed line away";
    EXPECT_TRUE(editor->view()->isVisible());
    EXPECT_EQ(editor->sourceTextView->text(), typed);

    // Compile saves the text: from then on the text equals the file, and Escape closes.
    editor->buttonCompile->click();
    settle();
    ASSERT_EQ(moqtest::readFile(file), typed.toStdString());
    QTest::keyClick(editor->sourceTextView->textView(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(presented(), nullptr);

    // The window's close button still closes without asking, as Close does.
    editor = openEditor(file);
    ASSERT_TRUE(editor && editor->sourceTextView);
    QTest::keyClicks(editor->sourceTextView->textView(), "x");
    ASSERT_NE(editor->sourceTextView->text(), typed);
    closeWindow(editor->view());
    settle();
    EXPECT_EQ(presented(), nullptr);
    EXPECT_EQ(moqtest::readFile(file), typed.toStdString()) << "closing writes nothing";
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
    QWidget* onTop = vc->view()->childAt(home.center());
    EXPECT_TRUE(onTop == vc->infoView || vc->infoView->isAncestorOf(onTop)) << "the note is under the plug-in view";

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
