/*
 * Builds the container's window and joins the plug-in's view into it. loadView makes the plug-in
 * area and the button row, and viewDidLoad then makes the extension manager through the injected
 * services and becomes the engine's delegate. When the manager reports a component,
 * onFoundComponent asks the unit for its view controller. Because that answer may come on another
 * thread, embedding or the failure label is posted to the main run loop. Every callback holds only
 * a weak pointer, so it does nothing once the controller is gone.
 */
#include "container/ViewController.h"

#include "container/ContainerBundle.h"
#include "container/ContainerOutput.h"
#include "platform/audio/AUAudioUnitFactory.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Folders.h"
#include "platform/ui/UIAlertController.h"
#include "ui/support/HelpViewController.h"
#include "ui/support/ViewExtensions.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

using container::printLine;

// Help opens a web address only when helpSiteAddress() yields one; otherwise the optional stays
// empty and showHelp only performs its segue.
ViewController::Services ViewController::defaultServices() {
    Services services;
    services.makeManager = [](std::shared_ptr<AUExtensionManagerDelegate> delegate) {
        return AUExtensionManager::make(std::move(delegate));
    };
    // The plug-in's view controller, reached through its audio unit (the plug-in
    // loads its view code only now); a unit made in process offers none.
    services.requestViewController = [](std::shared_ptr<AUAudioUnit> unit, ViewControllerAnswer done) {
        // With no unit the answer comes at once, carrying no controller and an empty reason, which
        // the caller turns into its generic failure line.
        if (!unit) return done(nullptr, {});
        unit->requestViewController(AUViewControllerFailureCompletion(
            [done = std::move(done)](std::shared_ptr<AUViewControllerBase> view, const std::string& failure) {
                // A view controller of any other type arrives as null, so the caller handles it as
                // a failed request.
                done(std::dynamic_pointer_cast<AUViewController>(std::move(view)), failure);
            }));
    };
    services.openURL = [](const std::string& address) {
        QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
    };
    if (const auto site = helpSiteAddress()) services.helpSiteAddress = site->absoluteString();
    return services;
}

std::shared_ptr<UIStoryboard> ViewController::makeStoryboard() {
    auto storyboard = std::make_shared<UIStoryboard>();
    // Both segues reach the same screen; prepare() tells it which one was taken.
    storyboard->registerViewController("HelpViewController", [] { return std::make_shared<HelpViewController>(); });
    storyboard->registerSegue("showInfo", "HelpViewController");
    storyboard->registerSegue("showHelp", "HelpViewController");
    return storyboard;
}

ViewController::ViewController(Services services) : services_(std::move(services)) {}

ViewController::~ViewController() = default;

void ViewController::loadView() {
    auto root = std::make_unique<UIView>();
    root->setWindowTitle("MOQ Ornitone");
    // Large enough for the plug-in to draw its view at its design size or larger.
    root->resize(1000, 820);
    // No smaller than a plug-in window that shows its buttons, its view and its log.
    root->setMinimumSize(640, 480);
    // Every widget here is a Qt child of the root, so the root's deletion frees them; the outlets
    // are only non-owning pointers. The plug-in area's stretch factor of 1 gives it all spare
    // height, and the button row keeps its natural height.
    auto* column = new QVBoxLayout(root.get());
    pluginView = new UIView(root.get());
    pluginView->setObjectName("pluginView");
    // Hidden or shown, the area keeps its room: the button row stays where it was pressed.
    QSizePolicy keepsRoom = pluginView->sizePolicy();
    keepsRoom.setRetainSizeWhenHidden(true);
    pluginView->setSizePolicy(keepsRoom);
    column->addWidget(pluginView, 1);
    auto* row = new QHBoxLayout();
    column->addLayout(row);
    auto button = [&](const char* title, const char* name) {
        auto* b = new UIButton(root.get());
        b->setText(title);
        b->setObjectName(name);
        row->addWidget(b);
        return b;
    };
    buttonUnit = button("Unit", "buttonUnit");
    buttonInfo = button("Info", "buttonInfo");
    buttonHelp = button("Help", "buttonHelp");
    playButton = button("Play", "playButton");
    stopButton = button("Stop", "stopButton");
    // The trailing stretch keeps the buttons packed at the left.
    row->addStretch(1);
    // The buttons belong to the root view, which this controller owns, so actions holding a strong
    // pointer would form a cycle and the controller would never be freed.
    std::weak_ptr<UIViewController> weak = weak_from_this();
    auto action = [weak](void (ViewController::*member)()) {
        return [weak, member](UIButton*) {
            // The cast is sound because the weak pointer came from this ViewController itself.
            if (auto self = std::static_pointer_cast<ViewController>(weak.lock())) ((*self).*member)();
        };
    };
    buttonUnit->addTarget(action(&ViewController::onButtonUnit));
    buttonHelp->addTarget(action(&ViewController::showHelp));
    playButton->addTarget(action(&ViewController::onPlayButton));
    stopButton->addTarget(action(&ViewController::onStopButton));
    // Info only performs its segue, passing the button as sender; Help goes through showHelp,
    // which may also open the site.
    buttonInfo->addTarget([weak](UIButton* sender) {
        if (auto self = weak.lock()) self->performSegue("showInfo", sender);
    });
    setView(std::move(root));
}

void ViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    printLine("Info: Main view controller loaded.");
    playButton->setHidden(false);
    stopButton->setHidden(true);
    // shared_from_this needs this controller to be owned by a shared_ptr before its view loads.
    // The manager and the engine both keep it as their delegate from here on.
    auto self = std::static_pointer_cast<ViewController>(shared_from_this());
    audioUnitManager_ = services_.makeManager(self);
    audioUnitManager_->auEngine()->setDelegate(self);
    // The area starts hidden and Unit toggles it; because its size is retained, hiding it leaves
    // the buttons in place.
    pluginView->setHidden(true);
    getDirectories();
}

void ViewController::releaseManager() {
    if (!audioUnitManager_) return;
    // The engine's delegate is cleared first, so the engine cannot call back into this controller
    // after the manager is dropped.
    audioUnitManager_->auEngine()->setDelegate(nullptr);
    audioUnitManager_.reset();
}

// Stops at the first missing folder: without a documents folder, both paths stay empty.
void ViewController::getDirectories() {
    const auto documents = foundation::documentsDirectory();
    if (!documents) {
        printLine("ViewController: Documents directory is nil.");
        return;
    }
    documentsPath_ = documents->path();
    printLine("ViewController: The app's documents path is: " + documentsPath_);
    const auto resources = container::ContainerBundle::main().resourceURL();
    if (!resources) {
        printLine("ViewController: Resources folder is nil.");
        return;
    }
    resourcesPath_ = resources->path();
    printLine("ViewController: The app's resources path is: " + resourcesPath_);
}

UIView* ViewController::audioUnitView() const {
    return audioUnitViewController_ ? audioUnitViewController_->view() : nullptr;
}

void ViewController::onFoundComponent(std::shared_ptr<AVAudioUnit> unit) {
    printLine("ViewController: Loading the audio unit's interface...");
    if (!unit || !unit->auAudioUnit()) {
        printLine("ERROR: The audio unit is not initialized to load the user interface.");
        return;
    }
    std::weak_ptr<UIViewController> weak = weak_from_this();
    services_.requestViewController(unit->auAudioUnit(), [weak](std::shared_ptr<AUViewController> controller,
                                                                const std::string& failure) {
        // Runs on whatever thread answers, so only the expiry is checked here; the strong lock is
        // taken later on the main queue.
        if (weak.expired()) {
            printLine("ERROR: Self is nil !?");
            return;
        }
        if (!controller) {
            printLine("ERROR: Something is wrong with the view controller and view of the audio unit.");
            // The plug-in said why on the error stream; the window says it too, where the view would be.
            dispatch::RunLoop::main().async([weak, failure] {
                if (auto self = std::static_pointer_cast<ViewController>(weak.lock()))
                    self->showViewFailure(failure.empty() ? "The plug-in's view could not be loaded." : failure);
            });
            return;
        }
        // Views belong to the GUI thread: the embedding waits for the main queue.
        dispatch::RunLoop::main().async([weak, controller] {
            auto self = std::static_pointer_cast<ViewController>(weak.lock());
            if (!self) {
                printLine("ERROR: Self is nil !?");
                return;
            }
            // The view is checked again on the main thread, just before embedding.
            if (!controller->view()) {
                printLine("ERROR: Something is wrong with the view controller and view of the audio unit.");
                return;
            }
            self->embed(controller);
        });
    });
}

// The controller is stored first so that audioUnitView() and resetPluginView() find it. The child
// is sized to the area before it is added, so its first layout already matches, and pinning then
// keeps it following the area.
void ViewController::embed(const std::shared_ptr<AUViewController>& controller) {
    UIView* child = controller->view();
    audioUnitViewController_ = controller;
    if (audioUnitManager_) audioUnitManager_->setViewController(controller);
    child->setGeometry(0, 0, pluginView->width(), pluginView->height());
    pluginView->addSubview(child);
    pinToSuperviewEdges(*child);
    child->setNeedsDisplay();
}

void ViewController::showViewFailure(const std::string& line) {
    // The label is made once, on the first failure; later failures reuse it and only replace its
    // text.
    if (!pluginViewFailure) {
        pluginViewFailure = new UILabel(pluginView);
        pluginViewFailure->setObjectName("pluginViewFailure");
        pluginViewFailure->setAlignment(Qt::AlignCenter);
        pluginViewFailure->setWordWrap(true);
        pluginViewFailure->setTextInteractionFlags(Qt::TextSelectableByMouse);
        pluginViewFailure->setMargin(24);
        pinToSuperviewEdges(*pluginViewFailure);
    }
    pluginViewFailure->setText(line);
    pluginViewFailure->show();
}

void ViewController::onPlayerStateChanged(bool playing) {
    // Exactly one of Play and Stop is visible at a time: Play while stopped, Stop while playing.
    playButton->setHidden(playing);
    stopButton->setHidden(!playing);
}

void ViewController::onButtonUnit() { pluginView->setHidden(!pluginView->isHidden()); }

void ViewController::onPlayButton() {
    if (audioUnitManager_) audioUnitManager_->togglePlayback();
}

void ViewController::onStopButton() {
    // Stop toggles playback like Play does; it only stops because it is shown only while playing.
    if (audioUnitManager_) audioUnitManager_->togglePlayback();
}

void ViewController::showHelp() {
    // The site opens only when both an address and an opener are present; the manual's segue is
    // always performed.
    if (services_.helpSiteAddress && services_.openURL) services_.openURL(*services_.helpSiteAddress);
    performSegue("showHelp", this);
}

void ViewController::prepare(UIStoryboardSegue& segue, const std::any&) {
    // An empty identifier is ignored before anything is printed; only the two help segues reach
    // the help screen.
    if (segue.identifier.empty()) return;
    printLine(segue.identifier);
    if (segue.identifier != "showInfo" && segue.identifier != "showHelp") return;
    // The help screen shows the web site for "showInfo" and the manual for "showHelp".
    if (auto help = std::dynamic_pointer_cast<HelpViewController>(segue.destination)) help->prepareInfo(segue.identifier);
}

void ViewController::openFilePicker() {
    auto picker = UIDocumentPickerViewController::forOpeningContentTypes({UTTypeFolder}, false);
    picker->delegate = std::static_pointer_cast<ViewController>(shared_from_this());
    picker->allowsMultipleSelection = false;
    present(picker, true, [] {});
}

void ViewController::documentPicker(UIDocumentPickerViewController&, const std::vector<foundation::URL>& urls) {
    std::string list = "[";
    // Two URLs a and b print as "[a, b]"; none prints "[]", and the path line is skipped then.
    for (std::size_t i = 0; i < urls.size(); ++i) list += (i ? ", " : "") + urls[i].absoluteString();
    printLine("documentPicker: " + list + "]");
    if (!urls.empty()) printLine("documentPicker (didPickDocumentsAt): " + urls.front().path());
}

void ViewController::documentPicker(UIDocumentPickerViewController&, const foundation::URL& url) {
    printLine("documentPicker (didPickDocumentAt): " + url.path());
}

void ViewController::documentPickerWasCancelled(UIDocumentPickerViewController&) {
    printLine("The document picker was canceled.");
}

void ViewController::alertMessage(const std::string& title, const std::string& message) {
    printLine(title + ": " + message);
    auto alert = UIAlertController::alertControllerWithTitle(title, message, UIAlertControllerStyleAlert);
    alert->addAction(UIAlertAction::actionWithTitle("OK", UIAlertActionStyleDefault,
                                                    [](UIAlertAction&) { printLine("Alert was confirmed."); }));
    alert->addAction(UIAlertAction::actionWithTitle("Cancel", UIAlertActionStyleCancel,
                                                    [](UIAlertAction&) { printLine("Alert was canceled."); }));
    present(alert, true, {});
}

void ViewController::centerPluginView() {
    // Uses the whole root view's bounds, including the button row's height.
    const auto bounds = view()->bounds();
    resetPluginView(bounds.size.width, bounds.size.height);
}

void ViewController::resetPluginView(CGFloat w, CGFloat h) {
    // Before any plug-in view has been embedded, this only warns and changes nothing.
    if (!audioUnitViewController_) {
        printLine("WARNING: Cannot reset the pluginview (yet).");
        return;
    }
    const auto bounds = view()->bounds();
    UIView* child = audioUnitView();
    // The area becomes a square whose side is the larger of w and h, centred across the root on
    // the other axis, so its offset can go negative. Example: bounds 1000×820 with w=1000 and
    // h=820 gives side 1000 and y = 410 − 500 = −90, so the area is (0, −90, 1000, 1000). With
    // w=600 and h=800 it is (100, 0, 800, 800). The int casts truncate toward zero.
    if (w < h) {
        const CGFloat side = h / 1.0;
        const CGFloat x = bounds.size.width / 2.0 - side / 2.0;
        pluginView->setGeometry(static_cast<int>(x), 0, static_cast<int>(side), static_cast<int>(h));
        if (child) child->setGeometry(0, 0, static_cast<int>(side), static_cast<int>(h));
    } else {
        const CGFloat side = w * 1.0;
        const CGFloat y = bounds.size.height / 2.0 - side / 2.0;
        pluginView->setGeometry(0, static_cast<int>(y), static_cast<int>(w), static_cast<int>(side));
        if (child) child->setGeometry(0, 0, static_cast<int>(w), static_cast<int>(side));
    }
    pluginView->setNeedsDisplay();
}
