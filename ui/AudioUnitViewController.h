#pragma once
// The plug-in's view controller: the controller of the plug-in window (parameter
// list, log, movable plug-in view, info note) that carries out every script, preset
// and document command of the editor, the two browsers and the document pickers.
//
// Split by concern over several files named after the class:
//   .cpp             creation, the link to the unit's parameters
//   +Window.cpp      the scene, window start-up, the log timer, the window's controls
//   +Placement.cpp   layout passes and gestures of the plug-in view
//   +Info.cpp        the fading info note
//   +Screens.cpp     segues to the editor, the browsers and the help screen
//   +Scripts.cpp     script browser commands, free names, the name and message dialogs
//   +Editor.cpp      editor commands
//   +Presets.cpp     preset browser commands
//   +Documents.cpp   document pickers, import and export
//
// It lives in the plug-in's view library, which the plug-in loads on a host's
// first view request, and reaches its unit only through ViewedAudioUnit.
//
// Threads: made with std::make_shared on any thread (no widget, timer or other
// thread-bound object is made before view()); setAudioUnit() runs on any thread
// and the parameter observer on the thread that changed a parameter: both only
// store and queue work on the main queue. The last reference may go on any thread
// (with the unit that owns the controller through its principal): off the GUI
// thread the log timer, the info note's animation and the widgets are ended on
// the main queue.
// Everything else runs on the main (GUI) thread.

#include "audiounit/ViewedAudioUnit.h"
#include "platform/audio/AUParameterTree.h"
#include "platform/dispatch/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/ui/UIKit.h"
#include "support/Easing.h"
#include "ui/browsers/FileViewControllerPresetsDelegate.h"
#include "ui/browsers/FileViewControllerScriptDelegate.h"
#include "ui/editor/EditorViewController.h"
#include "ui/LogWithFirstError.h"
#include "ui/views/AudioUnitViewControllerBase.h"
#include "ui/views/MOQWrappedView.h"

#include <QPointer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Animator;
class PluginFrameEx;

class AudioUnitViewController : public AUViewController,
                                public AudioUnitViewControllerBase,
                                public MOQWrappedViewDelegate,
                                public EditorViewControllerDelegate,
                                public FileViewControllerScriptDelegate,
                                public FileViewControllerPresetsDelegate,
                                public UIDocumentPickerDelegate {
public:
    AudioUnitViewController();
    ~AudioUnitViewController() override;

    // ---- preset browser commands -------------------------------------------------------
    void onPresetFileSelect(std::int64_t index, const std::string& path) override;
    void onPresetFileSave() override;
    void onPresetFileImport() override;
    void onPresetFileExport(const std::string& file) override;

    // ---- script browser commands ---------------------------------------------------------
    void onLoadScript(const std::string& path) override;
    std::optional<URL> currentEditorURL;   // what the editor opens on "openDocument"
    std::optional<URL> currentDocumentURL; // what the help screen shows on "showDocument"
    void onOpenModule(const std::string& path) override;
    void onExportScript(const std::string& path) override;
    void onOpenDocument(const URL& url) override;
    void onCreateScript(const std::string& path) override;
    // Makes a script ("…as" path) or a module ("…asm" path) named `name` from its template.
    virtual void createFile(const std::string& path, const std::string& name);

    // ---- editor commands -------------------------------------------------------------------
    void onEditorLoad() override;
    void onEditorImport() override;
    void onEditorCompile(const std::string& script, const std::optional<URL>& file) override;
    void onEditorExport(const std::string& script, const std::optional<URL>& file) override;
    // While the editor is up the log is taller and stays in view below it: it says why
    // a Compile failed.
    void onEditorShown(bool shown) override;
    std::optional<QRect> areaToKeepInView() override;

    // ---- parameter list --------------------------------------------------------------------
    void onMOQWrappedViewParameter(std::int64_t index, float value) override;
    void onMOQWrappedViewParameterReadOnly(std::int64_t index, float value) override;
    void onMOQWrappedViewOption(std::int64_t address, float value) override;

    // ---- unit ----------------------------------------------------------------------------------
    // The unit while its host keeps it, else null: the unit owns its principal,
    // which owns this controller, so the controller refers to it weakly.
    std::shared_ptr<ViewedAudioUnit> audioUnit() const { return audioUnit_.load().lock(); }
    // Stores the unit and queues the link to its parameters on the main queue. Any thread.
    void setAudioUnit(std::shared_ptr<ViewedAudioUnit> unit);
    std::shared_ptr<AUAudioUnit> getAudioUnit() const override;

    std::shared_ptr<dispatch::Timer> timer; // the log timer, running once the view has loaded
    bool useObservers = true;
    bool isSizeable = true;      // pan and pinch move and scale the plug-in view
    bool lockAutoLayout = false; // layout passes leave the plug-in view alone during a gesture
    CGRect controlFrame{};       // the plug-in view's frame when the gesture began
    AUParameterObserverToken parameterObserverToken = 0;
    std::shared_ptr<AUParameterTree> parameterTree;
    std::vector<std::shared_ptr<AUParameter>> parameters;
    std::vector<std::shared_ptr<AUParameter>> getParameters() const override { return parameters; }
    // By parameter address, once the parameters are linked; an unknown address is logged.
    void setParameter(std::int64_t address, float value);
    float getParameter(std::int64_t address);

    // ---- outlets, made by loadView() -------------------------------------------------------------
    QPointer<PluginFrameEx> pluginFrame;
    QPointer<UIView> pluginView;
    QPointer<UITextView> logView;
    QPointer<MOQWrappedView> mainView;
    QPointer<UIView> currentView; // the view that placement and gestures move
    QPointer<UIView> infoView;
    QPointer<UILabel> infoMessage;
    QPointer<UIButton> contrastButton;
    QPointer<UISlider> brightnessSlider;
    QPointer<UIButton> freezeButton;
    QPointer<UIButton> buttonScript;
    QPointer<UIButton> buttonFiles;
    QPointer<UIButton> buttonHelp;
    QPointer<UIPanGestureRecognizer> panGesture;
    QPointer<UIPinchGestureRecognizer> pinchGesture;
    QPointer<UITapGestureRecognizer> doubleTapGesture;
    QPointer<UITapGestureRecognizer> tapGesture;
    QPointer<UILongPressGestureRecognizer> longPressGesture;

    // ---- window controls -------------------------------------------------------------------------
    virtual void onContrastButton(UIButton* sender);
    virtual void onBrightnessSlider(UISlider* sender);
    virtual void onFreezeButton(UIButton* sender);
    virtual void onButtonScript(UIButton* sender);
    virtual void onButtonFiles(UIButton* sender);
    virtual void onButtonHelp(UIButton* sender);

    // ---- placement and gestures ----------------------------------------------------------------
    virtual void onPanGesture(UIPanGestureRecognizer& recognizer);
    virtual void doTranslationTransform(UIView& view, const CGRect& origin, const CGPoint& position);
    virtual void onPinchGesture(UIPinchGestureRecognizer& recognizer);
    virtual void doScalingTransform(UIView& view, const CGRect& origin, CGFloat scaling);
    virtual void onDoubleTapGesture(UITapGestureRecognizer& recognizer);
    virtual void onTapGesture(UITapGestureRecognizer& recognizer);
    virtual void onlongPressGesture(UILongPressGestureRecognizer& recognizer);
    // Pushes every parameter's present value into the parameter list.
    virtual void updateView();
    virtual void centerpluginView();
    CGFloat ratio = 1.0;     // height / width of the plug-in view
    bool fitToHeight = true; // in an area wider than tall, fit the height
    virtual void resetpluginView(CGFloat w, CGFloat h, CGFloat inset = 0.0);
    virtual bool isViewVisible(const QWidget* view) const;
    std::int64_t counter = 0; // log timer ticks that passed the visibility tests
    // One tick of the log timer.
    virtual void onTimer();
    std::string reasonForQuestion;
    std::string reasonForImport; // "import" or "export": what the open picker is for

    // ---- platform overrides --------------------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;
    // The window view's layout pass; called after every resize of the window view.
    virtual void viewDidLayoutSubviews();
    void prepare(UIStoryboardSegue& segue, const std::any& sender) override;

    // ---- shared helpers of the file commands ------------------------------------------------------
    void connectParameters();
    std::string testForScriptName(const std::string& name);
    std::string testForPresetName(const std::string& name);
    void alert(const std::string& caption, const std::string& message, std::function<void()> completion = {});
    // Asks for a file name; purpose "script", "module" or "preset".
    void alertFileName(const std::string& purpose, const std::string& defaultName, const std::string& path);
    void showInfo(const std::string& string);
    void hideInfo();

    // ---- pickers and import ------------------------------------------------------------------------
    void openFilePicker();
    void openFilePicker(const std::vector<URL>& urls);
    void documentPicker(UIDocumentPickerViewController& picker, const std::vector<URL>& urls) override;
    void documentPicker(UIDocumentPickerViewController& picker, const URL& url);
    void documentPickerWasCancelled(UIDocumentPickerViewController& picker) override;
    void importScript(const URL& sourceURL);
    void alertFileName2(const std::string& purpose, const std::string& defaultName);
    void alertQuestion(const std::string& caption, const std::string& question,
                       std::function<void()> completion = {});
    void shareFile(const URL& url);

    // The help screen ("showHelp", or "showDocument" with the document) is the web
    // help view; a program without a web engine, or a test, registers another one
    // here: how to make it and how to tell it what to show. Empty functions bring
    // the web help view back.
    using HelpScreenFactory = std::function<std::shared_ptr<UIViewController>()>;
    using HelpScreenSetup =
        std::function<void(UIViewController& screen, const std::string& identifier, const std::optional<URL>& document)>;
    static void registerHelpScreen(HelpScreenFactory factory, HelpScreenSetup setup);

private:
    bool editorShown_ = false;
    // Where the log is scrolled as lines come in: to its newest line; or, after a
    // Compile with the editor up, to the first line that reports an error, until the
    // editor closes (the first error explains the ones after it).
    enum class LogFollow { newest, awaitingFirstError, firstErrorShown };
    LogFollow logFollow_ = LogFollow::newest;
    // A build's log longer than the view holds, kept with its first error at the top.
    std::optional<LogWithFirstError> buildLog_;
    void scrollLogAfterAppend();
    void scrollLogToNewest();
    std::shared_ptr<AudioUnitViewController> self();
    void linkStep(std::uint64_t generation);
    void link();
    void buildStoryboard();
    void resetLogAndCompile(const std::string& path);
    void savePreset(const std::string& name);
    void presentOrLog(const std::shared_ptr<UIViewController>& screen);
    // Writes the editor's text over the file; `command` names the caller in the log lines.
    void saveEditorText(const std::string& script, const URL& file, const std::string& command,
                        std::function<void()> saved);
    // Refuses names that would leave the target folder or name nothing; shows the alert.
    bool acceptsFileName(const std::string& name);
    // A dialog with one name field (the default name) and OK / Cancel; OK hands on the
    // typed name, or the default name when the field was emptied.
    void presentNameDialog(const std::string& title, const std::string& message, const std::string& defaultName,
                           std::function<void(AudioUnitViewController&, const std::string&)> onName);
    void animateInfo(float to, std::int64_t frames, EnumEasing easing,
                     std::function<void(AudioUnitViewController&)> finished);
    // The controller whose window the user is looking at: this one, or the last screen
    // down the chain that covers it with a window of its own (an alert or a picker is
    // a dialog on top of that).
    std::shared_ptr<UIViewController> frontScreen();
    // Puts the note, shown and at full size, in the middle of the front window.
    void placeInfo();
    // Whether a document picker is up over the front screen.
    bool pickerInFront();
    // Shows the note that waited for a picker to go; called once the picker has answered.
    void showHeldInfo();
    // Presents an alert over the front screen: a screen that covers the window would
    // hide it, and a presenter shows one screen at a time.
    void presentInFront(const std::shared_ptr<UIViewController>& alert, std::function<void()> completion = {});

    std::atomic<std::weak_ptr<ViewedAudioUnit>> audioUnit_;
    std::atomic<std::uint64_t> unitGeneration_{0}; // counts assignments of the unit
    std::uint64_t linkedGeneration_ = 0;           // the assignment last linked; main thread
    std::weak_ptr<AUParameterTree> observedTree_;  // where parameterObserverToken is registered
    std::shared_ptr<Animator> infoAnimator_;       // the running animation of the info note
    bool infoHeld_ = false;                        // the note's text waits for a picker to go
};
