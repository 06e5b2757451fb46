#include "ui/editor/EditorViewController.h"

#include "platform/dispatch/PrintLine.h"
#include "platform/foundation/TextFile.h"
#include "ui/editor/DefaultSourceCodeTheme.h"
#include "ui/editor/EditorPlacement.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {
void printLine(const std::string& line) { dispatch::writeLine(stdout, line); }

// The text with every line break as "\n": the text view keeps lines, not how the
// file broke them, so a lone "\r", a mix of breaks or a paragraph or line separator
// (which the view shows as a break of its own, as the compiler reads it) reads back
// as "\n", and each line gets its number.
QString withLineFeeds(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    text.replace(QChar::ParagraphSeparator, QChar('\n'));
    text.replace(QChar::LineSeparator, QChar('\n'));
    return text;
}

// Asks for a new place, once per turn of the event loop (by then the window's
// contents are laid out anew), whenever the presenting window moves or changes
// size, and once when the editor's own window is first shown, framed by the
// window manager. Moving the editor itself is left to the user.
class PlaceOnMoves : public QObject {
public:
    PlaceOnMoves(std::function<void()> place, QObject* parent) : QObject(parent), place_(std::move(place)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (type == QEvent::Expose && watched->isWindowType()) {
            watched->removeEventFilter(this);
            schedule();
        } else if (type == QEvent::Move || type == QEvent::Resize) {
            schedule();
        }
        return false;
    }

private:
    void schedule() {
        if (pending_) return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            place_();
        });
    }
    std::function<void()> place_;
    bool pending_ = false;
};

// A window's title bar and borders, as the window manager drew them.
QMargins frameMargins(const QWidget& w) {
    const QRect inner = w.geometry(), outer = w.frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

constexpr QSize PREFERRED_SIZE(900, 600);
constexpr QSize SMALLEST_SIZE(480, 240); // room for the buttons and a few lines of text

std::string upperCased(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}
} // namespace

EditorViewController::~EditorViewController() {
    // The view outlives this part of the controller; it must not call back into it.
    if (sourceTextView) sourceTextView->delegate = nullptr;
}

void EditorViewController::loadView() {
    auto root = std::make_unique<UIView>();
    root->resize(900, 600);
    root->setWindowTitle(QStringLiteral("Editor"));
    auto* column = ui::makeChild<QVBoxLayout>(static_cast<QWidget*>(root.get()));
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);

    labelPath = ui::makeChild<UILabel>(static_cast<QWidget*>(nullptr));
    labelPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(labelPath);
    sourceTextView = ui::makeChild<SyntaxTextView>(static_cast<QWidget*>(nullptr));
    column->addWidget(sourceTextView, 1);

    auto* row = ui::makeChild<QHBoxLayout>(static_cast<QWidget*>(nullptr));
    row->setSpacing(6);
    auto button = [&](const char* title, void (EditorViewController::*action)(UIButton*)) {
        auto* b = ui::makeChild<UIButton>(static_cast<QWidget*>(nullptr));
        b->setText(QString::fromUtf8(title));
        b->addTarget([this, action](UIButton* sender) { (this->*action)(sender); });
        row->addWidget(b);
        return b;
    };
    buttonSave = button("Save", &EditorViewController::onButtonSave);
    buttonCompile = button("Compile", &EditorViewController::onButtonCompile);
    buttonLoad = button("Load", &EditorViewController::onButtonLoad);
    buttonImport = button("Import", &EditorViewController::onButtonImport);
    row->addStretch(1);
    buttonClose = button("Close", &EditorViewController::onButtoClose);
    column->addLayout(row);
    setView(std::move(root));
}

void EditorViewController::showPresentation(QWidget* over, bool animated) {
    UIViewController::showPresentation(over, animated);
    if (auto d = delegate.lock()) d->onEditorShown(true);
    if (!over) return;
    placeClearOfKeptArea();
    std::weak_ptr<UIViewController> weak = weak_from_this();
    auto* placer = ui::makeChild<PlaceOnMoves>(static_cast<QObject*>(view()), std::function<void()>([weak] {
        if (auto self = std::static_pointer_cast<EditorViewController>(weak.lock())) self->placeClearOfKeptArea();
    }));
    over->installEventFilter(placer);
    if (QWindow* own = view()->windowHandle()) own->installEventFilter(placer);
    std::unique_ptr<QObject> previous(placer_.data());
    placer_ = placer;
}

void EditorViewController::hidePresentation(bool animated) {
    std::unique_ptr<QObject> placer(placer_.data()); // stops following before the window goes
    UIViewController::hidePresentation(animated);
    if (auto d = delegate.lock()) d->onEditorShown(false);
}

void EditorViewController::placeClearOfKeptArea() {
    UIView* v = view();
    QWidget* over = v->parentWidget() ? v->parentWidget()->window() : nullptr;
    const auto d = delegate.lock();
    const auto keep = d ? d->areaToKeepInView() : std::nullopt;
    if (!over || !keep || !v->isVisible()) return;
    const QScreen* screen = over->screen();
    const QRect screenArea = screen ? screen->availableGeometry() : over->frameGeometry().united(*keep);
    const QRect place =
        editorplacement::editorGeometry(*keep, over->frameGeometry(), frameMargins(*over), screenArea, PREFERRED_SIZE,
                                        v->minimumSizeHint().expandedTo(SMALLEST_SIZE), frameMargins(*v));
    if (place != v->geometry()) v->setGeometry(place);
}

void EditorViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    sourceTextView->delegate = this;
    openDocument();
}

void EditorViewController::openDocument() {
    labelPath->setText("");
    if (!scriptfile) {
        printLine("ERROR: Script is nil.");
        return;
    }
    const std::string& path = scriptfile->path();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        printLine("ERROR:openDocument() '" + path + "'.");
        return;
    }
    printLine(path);
    std::string error;
    if (auto contents = foundation::readTextFile(*scriptfile, &error)) {
        labelPath->setText(path);
        sourceTextView->setText(QString::fromStdString(contents->text));
        sourceTextView->setTheme(std::make_shared<const DefaultSourceCodeTheme>());
        sourceTextView->setNeedsLayout();
    } else {
        printLine("ERROR: Could not load script. (" + error + ")");
    }
    selectErrorRange();
}

void EditorViewController::selectErrorRange() {}

Lexer& EditorViewController::lexerForSource(const QString&) {
    if (!scriptfile) return lexerText;
    const std::string extension = upperCased(scriptfile->pathExtension());
    if (extension == "AS" || extension == "ASM") return lexerAngleScript;
    return lexerText;
}

std::string EditorViewController::currentText() const {
    return sourceTextView ? sourceTextView->text().toStdString() : std::string();
}

void EditorViewController::dismissThen(std::function<void(EditorViewControllerDelegate&)> call) {
    // The completion holds the controller, so the text is still there once the
    // screen has gone.
    auto self = std::static_pointer_cast<EditorViewController>(shared_from_this());
    dismiss(true, [self, call = std::move(call)] {
        if (auto d = self->delegate.lock()) call(*d);
    });
}

void EditorViewController::onButtonSave(UIButton*) {
    if (!scriptfile) return;
    dismissThen([this](EditorViewControllerDelegate& d) { d.onEditorExport(currentText(), scriptfile); });
}

void EditorViewController::onButtonCompile(UIButton*) {
    if (!scriptfile) return;
    auto d = delegate.lock();
    if (!d) return;
    d->onEditorCompile(currentText(), scriptfile);
}

void EditorViewController::onButtonLoad(UIButton*) {
    askBeforeDropping([](EditorViewController& self) {
        self.dismissThen([](EditorViewControllerDelegate& d) { d.onEditorLoad(); });
    });
}

void EditorViewController::onButtonImport(UIButton*) {
    askBeforeDropping([](EditorViewController& self) {
        self.dismissThen([](EditorViewControllerDelegate& d) { d.onEditorImport(); });
    });
}

// Over unsaved text Close asks first, as every other way out of the editor does.
void EditorViewController::onButtoClose(UIButton*) {
    askBeforeDropping([](EditorViewController& self) { self.dismiss(true, [] {}); });
}

bool EditorViewController::textEqualsFile() const {
    if (!sourceTextView) return true;
    // Compared with the file as it is now, not as it was opened: a Compile saves
    // the text, and a file changed elsewhere no longer matches what is shown.
    std::optional<foundation::TextFileContents> contents;
    if (scriptfile) contents = foundation::readTextFile(*scriptfile);
    const QString text = sourceTextView->text();
    if (!contents) return text.isEmpty(); // no file to compare: only an empty text is nothing to lose
    return withLineFeeds(text) == withLineFeeds(QString::fromStdString(contents->text));
}

void EditorViewController::dismissByUser() { onButtoClose(buttonClose); }

void EditorViewController::askBeforeDropping(std::function<void(EditorViewController&)> close) {
    if (presentedViewController()) return; // the question is up already
    if (textEqualsFile()) {
        close(*this);
        return;
    }
    auto question = UIAlertController::alertControllerWithTitle(
        "UNSAVED CHANGES", "The text has changes that are not saved. Closing the editor drops them.",
        UIAlertControllerStyleAlert);
    std::weak_ptr<UIViewController> weak = weak_from_this();
    // Kept editing, the user types on where they were, whichever window asked.
    question->addAction(UIAlertAction::actionWithTitle("Keep Editing", UIAlertActionStyleCancel, [weak](UIAlertAction&) {
        if (auto self = std::static_pointer_cast<EditorViewController>(weak.lock())) self->focusText();
    }));
    question->addAction(UIAlertAction::actionWithTitle("Close", UIAlertActionStyleDestructive,
                                                       [weak, close = std::move(close)](UIAlertAction&) {
        if (auto self = std::static_pointer_cast<EditorViewController>(weak.lock())) close(*self);
    }));
    present(question, true, {});
}

bool EditorViewController::dismissWithoutAsking() {
    const bool dropped = !textEqualsFile();
    if (auto question = presentedViewController()) question->dismiss(false, {});
    dismiss(false, {});
    return dropped;
}

void EditorViewController::focusText() {
    if (!sourceTextView) return;
    QWidget* window = view()->window();
    window->raise();
    window->activateWindow();
    sourceTextView->textView()->setFocus(Qt::OtherFocusReason);
}
