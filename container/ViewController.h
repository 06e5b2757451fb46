#pragma once
// The container's window content: the plug-in area that receives the plug-in's
// view, and the buttons Unit, Info, Help, Play and Stop. Creates the extension
// manager when its view loads and is the delegate of the manager and of its
// engine player, and of the folder picker it can open.
// Thread contract: GUI thread, except onFoundComponent and onEngineInitialized
// (the instantiation thread), which move every view step to the main queue.

#include "container/AUEnginePlayerDelegate.h"
#include "container/AUExtensionManager.h"
#include "container/AUExtensionManagerDelegate.h"
#include "platform/ui/UIDocumentPickerViewController.h"
#include "platform/ui/UIStoryboard.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWidgets.h"

#include <functional>
#include <optional>

class ViewController final : public UIViewController,
                             public AUEnginePlayerDelegate,
                             public AUExtensionManagerDelegate,
                             public UIDocumentPickerDelegate {
public:
    // Asks the plug-in's audio unit for its view controller; calls back once, on
    // any thread, with the controller or none and then the line that says why (or empty).
    using ViewControllerAnswer = std::function<void(std::shared_ptr<AUViewController>, const std::string& failure)>;
    using ViewControllerRequest = std::function<void(std::shared_ptr<AUAudioUnit>, ViewControllerAnswer)>;
    // Makes the manager (the program: the registry and the program's loops; tests: their own).
    using ManagerFactory = std::function<std::shared_ptr<AUExtensionManager>(std::shared_ptr<AUExtensionManagerDelegate>)>;
    // Opens a web address in the system browser.
    using OpenURL = std::function<void(const std::string&)>;

    struct Services {
        ManagerFactory makeManager;
        ViewControllerRequest requestViewController;
        OpenURL openURL;
        std::optional<std::string> helpSiteAddress; // none: Help only shows the manual
    };
    // The program's own services.
    static Services defaultServices();
    // The screens the window's segues lead to: "showInfo" and "showHelp", both the help screen.
    static std::shared_ptr<UIStoryboard> makeStoryboard();

    explicit ViewController(Services services = defaultServices());
    ~ViewController() override;

    // Outlets (made by loadView).
    UIView* pluginView = nullptr;
    // In the plug-in area while it holds no view: why the plug-in's view did not come.
    UILabel* pluginViewFailure = nullptr;
    UIButton* buttonUnit = nullptr;
    UIButton* buttonInfo = nullptr;
    UIButton* buttonHelp = nullptr;
    UIButton* playButton = nullptr;
    UIButton* stopButton = nullptr;

    std::shared_ptr<AUExtensionManager> audioUnitManager() const { return audioUnitManager_; }
    const std::string& documentsPath() const { return documentsPath_; }
    const std::string& resourcesPath() const { return resourcesPath_; }
    std::shared_ptr<AUViewController> audioUnitViewController() const { return audioUnitViewController_; }
    UIView* audioUnitView() const;

    // Delegates.
    void onFoundComponent(std::shared_ptr<AVAudioUnit> unit) override;
    void onEngineInitialized() override {}
    void onPlayerStateChanged(bool playing) override;
    void onFileSelect(const std::string&) override {}
    void onLoop(long) override {}

    // Actions.
    void onButtonUnit();
    void onPlayButton();
    void onStopButton();
    void showHelp();

    // A folder picker (open mode, one folder); its answers are printed.
    void openFilePicker();
    void documentPicker(UIDocumentPickerViewController& picker, const std::vector<foundation::URL>& urls) override;
    void documentPicker(UIDocumentPickerViewController& picker, const foundation::URL& url);
    void documentPickerWasCancelled(UIDocumentPickerViewController& picker) override;
    // Prints the title and message and asks with OK and Cancel; the answer is printed.
    void alertMessage(const std::string& title, const std::string& message);

    void centerPluginView();
    void resetPluginView(CGFloat w, CGFloat h);
    void prepare(UIStoryboardSegue& segue, const std::any& sender) override;

    // Breaks the manager's hold on this controller: the program never does
    // (both live until it ends); tests that make several windows do.
    void releaseManager();

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void getDirectories();
    void embed(const std::shared_ptr<AUViewController>& controller);
    void showViewFailure(const std::string& line);

    Services services_;
    std::shared_ptr<AUExtensionManager> audioUnitManager_;
    std::string documentsPath_;
    std::string sharedPath_;
    std::string resourcesPath_;
    std::shared_ptr<AUViewController> audioUnitViewController_;
    std::shared_ptr<AVAudioUnit> avAudioUnit_;
};
