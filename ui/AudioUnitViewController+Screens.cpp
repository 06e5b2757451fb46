// The screens the plug-in window opens over itself, and what each is told first.

#include "ui/AudioUnitViewController.h"

#include "audiounit/ViewedAudioUnit.h"
#include "platform/foundation/Folders.h"
#include "support/Extensions.h"
#include "ui/browsers/FileViewControllerPresets.h"
#include "ui/browsers/FileViewControllerScript.h"
#include "ui/support/HelpViewController.h"

namespace {
// Keeps one help-screen factory and setup pair in a static registration, with a default built on
// HelpViewController when none is registered. buildStoryboard registers only screen factories and
// segue names; the screens are made when a segue runs, and prepare then tells each destination
// what it needs according to the segue's identifier. frontScreen finds the top screen in the chain
// of presented controllers, and presentInFront puts dialogs there so they appear over anything
// already open.
struct HelpScreen {
    AudioUnitViewController::HelpScreenFactory factory;
    AudioUnitViewController::HelpScreenSetup setup;
};
// A function-local static is built on first use, so registering never depends on the order in
// which static objects are initialised, and it lasts for the whole run.
HelpScreen& registeredHelpScreen() {
    static HelpScreen screen;
    return screen;
}

// The help screen of the plug-in's own resources, unless another one is registered.
HelpScreen helpScreen() {
    // Only the factory is tested: a registration always replaces the factory and the setup
    // together.
    if (registeredHelpScreen().factory) return registeredHelpScreen();
    return HelpScreen{[]() -> std::shared_ptr<UIViewController> { return std::make_shared<HelpViewController>(); },
                      [](UIViewController& screen, const std::string& identifier, const std::optional<URL>& document) {
                          auto* help = dynamic_cast<HelpViewController*>(&screen);
                          if (!help) return;
                          // Only the showDocument segue sets the URL; for showHelp the field keeps
                          // whatever it held before prepareInfo runs.
                          if (identifier == "showDocument") help->documentURL = document;
                          help->prepareInfo(identifier);
                      }};
}
} // namespace

// This replaces any earlier registration. The storyboard's help factory calls helpScreen() each
// time a segue runs, so a registration made after buildStoryboard still takes effect.
void AudioUnitViewController::registerHelpScreen(HelpScreenFactory factory, HelpScreenSetup setup) {
    registeredHelpScreen() = HelpScreen{std::move(factory), std::move(setup)};
}

void AudioUnitViewController::buildStoryboard() {
    // Only factories here: the screens themselves are made when a segue runs.
    auto board = std::make_shared<UIStoryboard>();
    board->registerViewController("EditorViewController", [] { return std::make_shared<EditorViewController>(); });
    board->registerViewController("FileViewControllerScript",
                                  [] { return std::make_shared<FileViewControllerScript>(); });
    board->registerViewController("FileViewControllerPresets",
                                  [] { return std::make_shared<FileViewControllerPresets>(); });
    board->registerViewController("HelpViewController", [] { return helpScreen().factory(); });
    // The editor and the help screen each have two segues; prepare tells them apart by identifier.
    board->registerSegue("showScript", "EditorViewController");
    board->registerSegue("openDocument", "EditorViewController");
    board->registerSegue("showFiles", "FileViewControllerScript");
    board->registerSegue("showPresets", "FileViewControllerPresets");
    board->registerSegue("showHelp", "HelpViewController");
    board->registerSegue("showDocument", "HelpViewController");
    setStoryboard(board);
}

// Walks the presented chain and stops at the first controller whose view is not loaded, not a
// window, or not visible. For example, with an editor shown over the window and an alert shown
// over the editor, the alert's controller comes back. With nothing presented, the result is self.
std::shared_ptr<UIViewController> AudioUnitViewController::frontScreen() {
    std::shared_ptr<UIViewController> front = self();
    for (auto c = presentedViewController(); c && c->isViewLoaded(); c = c->presentedViewController()) {
        const UIView* v = c->view();
        if (!v->isWindow() || !v->isVisible()) break;
        front = c;
    }
    return front;
}

void AudioUnitViewController::presentInFront(const std::shared_ptr<UIViewController>& alert,
                                             std::function<void()> completion) {
    // Presenting from the front screen puts the dialog at the top of the chain rather than under a
    // screen that is already open.
    frontScreen()->present(alert, true, std::move(completion));
}

void AudioUnitViewController::prepare(UIStoryboardSegue& segue, const std::any&) {
    // A segue with no identifier gets no setup.
    if (segue.identifier.empty()) return;
    safeprint(segue.identifier);
    const std::string& id = segue.identifier;
    UIViewController* destination = segue.destination.get();
    if (id == "showScript" || id == "openDocument") {
        auto* editor = dynamic_cast<EditorViewController*>(destination);
        if (!editor) return;
        // Both editor segues set the delegate; they differ only in which file the editor opens.
        editor->delegate = self();
        if (id == "openDocument") {
            // onOpenModule, onOpenDocument and createFile set currentEditorURL just before they
            // run this segue.
            editor->scriptfile = currentEditorURL;
        } else if (const auto unit = audioUnit()) {
            // Without a unit, or without a script from the unit, the editor's file is left as it
            // was.
            if (const auto script = unit->getScript()) editor->scriptfile = URL::fileURLWithPath(*script);
        }
    } else if (id == "showFiles") {
        if (auto* browser = dynamic_cast<FileViewControllerScript*>(destination)) {
            browser->delegate = self();
            // The browser starts in the documents folder, which is empty when the platform gives
            // none.
            browser->startURL = foundation::documentsDirectory();
        }
    } else if (id == "showPresets") {
        if (auto* browser = dynamic_cast<FileViewControllerPresets*>(destination)) browser->delegate = self();
    } else if (id == "showHelp" || id == "showDocument") {
        // The document first, so the screen has both when it is about to appear.
        if (destination) helpScreen().setup(*destination, id, id == "showDocument" ? currentDocumentURL : std::nullopt);
    }
}
