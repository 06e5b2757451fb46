#pragma once
// The modal editor screen for one text file (a script, a module or a text
// document): the file's text in the syntax-highlighting text view, its path in a
// label, and Save, Compile, Load, Import and Close. The editor never writes or
// compiles: it hands the text and the file to its delegate. GUI thread only.

#include "platform/foundation/URL.h"
#include "platform/ui/UIKit.h"
#include "ui/editor/AngelScriptLexer.h"
#include "ui/editor/TextLexer.h"

#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>
#include <string>

using URL = foundation::URL;

class EditorViewControllerDelegate {
public:
    virtual ~EditorViewControllerDelegate() = default;
    // The user wants to load another script.
    virtual void onEditorLoad() = 0;
    // The user wants to import a file.
    virtual void onEditorImport() = 0;
    // Save the text into the file and compile it; the editor stays open.
    virtual void onEditorCompile(const std::string& script, const std::optional<URL>& file) = 0;
    // Save the text into the file and offer it for export; the editor has closed.
    virtual void onEditorExport(const std::string& script, const std::optional<URL>& file) = 0;
    // The editor has come up over the delegate's window (true) or gone (false).
    virtual void onEditorShown(bool shown) { (void)shown; }
    // What of the window below must stay in view while the editor is up, in screen
    // coordinates (the log, where Compile's messages go); none: nothing. The editor
    // places itself clear of it, and again whenever that window moves or changes size.
    virtual std::optional<QRect> areaToKeepInView() { return std::nullopt; }
};

class EditorViewController : public UIViewController, public SyntaxTextViewDelegate {
public:
    EditorViewController() = default;
    ~EditorViewController() override;

    AngelScriptLexer lexerAngleScript;
    TextLexer lexerText;
    std::weak_ptr<EditorViewControllerDelegate> delegate;
    // The file being edited; set before the view loads. A later change does not
    // reload the text but changes what Save and Compile pass on.
    std::optional<URL> scriptfile;

    // Outlets, made by loadView().
    QPointer<SyntaxTextView> sourceTextView;
    UILabel* labelPath = nullptr;
    UIButton* buttonSave = nullptr;
    UIButton* buttonCompile = nullptr;
    UIButton* buttonLoad = nullptr;
    UIButton* buttonImport = nullptr;
    UIButton* buttonClose = nullptr;

    virtual void onButtonSave(UIButton* sender);
    virtual void onButtonCompile(UIButton* sender);
    virtual void onButtonLoad(UIButton* sender);
    virtual void onButtonImport(UIButton* sender);
    // Closes at once while the text equals the file; over unsaved text it asks first.
    virtual void onButtoClose(UIButton* sender);
    // Loads `scriptfile` into the text view; problems go to standard output only.
    virtual void openDocument();
    // Nothing to select yet; called after every attempt to read an existing file.
    virtual void selectErrorRange();

    void loadView() override;
    void viewDidLoad() override;
    // Closing the window (its close button, Alt+F4, or the close of the window below)
    // and Escape are the Close button: over unsaved text they ask first, so that a
    // habit never throws the user's work away.
    void dismissByUser() override;
    void dismissByEscape() override { dismissByUser(); }
    // Closes at once, dropping unsaved text and any question that is up.
    bool dismissWithoutAsking() override;
    // Whether the text view holds exactly what the file holds now.
    bool textEqualsFile() const;

    // SyntaxTextViewDelegate
    Lexer& lexerForSource(const QString& source) override;

protected:
    void showPresentation(QWidget* over, bool animated) override;
    void hidePresentation(bool animated) override;

private:
    // Moves and sizes the editor's window clear of the delegate's areaToKeepInView().
    void placeClearOfKeptArea();
    QPointer<QObject> placer_; // follows the presenting window while the editor is up
    // The text view's complete text, as the delegate receives it.
    std::string currentText() const;
    void dismissThen(std::function<void(EditorViewControllerDelegate&)> call);
    // Runs `close` when the text equals the file, or once the user chose Close in
    // the question about unsaved text; Keep Editing gives the text the keyboard.
    void askBeforeDropping(std::function<void(EditorViewController&)> close);
    void focusText();
};
