// The main window: its start state, the Unit, Play and Stop buttons, the
// embedded plug-in view and its placement, and a plug-in without a view.

#include "tests/container/ContainerFixtures.h"

#include "container/ViewController.h"
#include "tests/common/qt/UiTestSupport.h"
#include "ui/AudioUnitViewController.h"
#include "ui/support/HelpViewController.h"

#include <QApplication>
#include <QTest>
#include <QDialog>
#include <QWindow>


using containertest::ContainerTest;
using containertest::HalvingEffect;
using containertest::splitLines;

namespace {

const AudioComponentDescription TEST_UNIT{fourCharCode("aufx"), fourCharCode("hALF"), fourCharCode("Test"), 0, 0};

class WindowTest : public ContainerTest {
public:
    void SetUp() override {
        ContainerTest::SetUp();
        AudioComponentRegistry::shared().registerComponent({TEST_UNIT, "Halving", "Test", 0x10000, audioComponentFactory<HalvingEffect>()});
        // What the search looks for; the instantiation below makes the test unit.
        AudioComponentRegistry::shared().registerComponent(
            {{fourCharCode("aumf"), fourCharCode("mqOr"), fourCharCode("QLMR"), 2, 0}, "Extension", "QLMR", 0x10000, {}});
    }
    void TearDown() override {
        for (auto& c : controllers) c->releaseManager();
        ContainerTest::TearDown();
    }

    // A window whose manager finds the test unit at once; `offerView` decides
    // whether the unit hands out a view controller.
    std::shared_ptr<ViewController> makeWindow(bool plugIn, bool offerView) {
        ViewController::Services services;
        services.makeManager = [this, plugIn](std::shared_ptr<AUExtensionManagerDelegate> delegate) {
            AUExtensionManager::Instantiator instantiate = [](const AudioComponentDescription&,
                                                              AUExtensionManager::InstantiationHandler done) {
                done(std::make_shared<AVAudioUnitEffect>(TEST_UNIT), NSError{});
            };
            if (!plugIn) AudioComponentRegistry::shared().restore({});
            return AUExtensionManager::make(std::move(delegate), makePlayer({1, 2, 3}), instantiate);
        };
        services.requestViewController = [this, offerView](std::shared_ptr<AUAudioUnit>,
                                                          ViewController::ViewControllerAnswer done) {
            if (!offerView) return done(nullptr, viewFailure);
            pluginController = makePluginController ? makePluginController() : std::make_shared<AUViewController>();
            done(pluginController, {});
        };
        services.openURL = [this](const std::string& address) { opened.push_back(address); };
        services.helpSiteAddress = "https://help.example.invalid/ornitone";
        auto controller = std::make_shared<ViewController>(services);
        controllers.push_back(controller);
        return controller;
    }
    // Stand-in screens for the window's two help segues, kept in `screens`: what
    // matters is what the window hands them.
    template <class Screen>
    static void standInHelpScreens(ViewController& window, std::vector<std::shared_ptr<Screen>>& screens) {
        auto storyboard = std::make_shared<UIStoryboard>();
        storyboard->registerViewController("Help", [&screens] {
            screens.push_back(std::make_shared<Screen>());
            return screens.back();
        });
        storyboard->registerSegue("showHelp", "Help");
        storyboard->registerSegue("showInfo", "Help");
        window.setStoryboard(storyboard);
    }
    // Shows the window; true once the plug-in's view is in it.
    static bool showUntilThePlugInsViewIsIn(ViewController& window) {
        window.view()->show();
        return moqtest::processEventsUntil([&] {
            dispatch::RunLoop::main().drain();
            return window.audioUnitView() != nullptr;
        });
    }
    void settle() {
        moqtest::processEventsUntil([] { return false; }, std::chrono::milliseconds(150));
        dispatch::RunLoop::main().drain();
        moqtest::processPendingEvents();
    }

    moqtest::ScopedEnv home{"HOME", dir.str()};
    ScopedAudioComponentRegistry registry;
    std::vector<std::shared_ptr<ViewController>> controllers;
    std::shared_ptr<AUViewController> pluginController;
    std::function<std::shared_ptr<AUViewController>()> makePluginController; // none: a bare view controller
    std::string viewFailure; // the line a plug-in without a view says why with
    std::vector<std::string> opened;
};

TEST_F(WindowTest, StartsWithPlayAndAHiddenAreaThatUnitToggles) {
    moqtest::CaptureStdout capture;
    auto window = makeWindow(false, false);
    window->view()->show();
    settle();
    const auto lines = splitLines(capture.finish());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Info: Main view controller loaded.");
    EXPECT_EQ(lines[1], "NOTE: WE ARE IN AUDIO UNIT RELEASE MODE. ENSURE THE STORYBOARD CONNECTIONS ARE VALID!");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ViewController: The app's documents path is: " + dir.str() + "/Documents"),
              lines.end());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ERROR: There were no audio units found."), 1);
    EXPECT_EQ(window->documentsPath(), dir.str() + "/Documents");
    EXPECT_FALSE(window->playButton->isHidden());
    EXPECT_TRUE(window->stopButton->isHidden());
    EXPECT_TRUE(window->pluginView->isHidden());
    // The button row stays at the bottom, where Unit was pressed, whether the area shows or not.
    const QRect unitAt = window->buttonUnit->geometry();
    EXPECT_GT(unitAt.top(), window->view()->height() * 3 / 4);
    window->buttonUnit->click();
    moqtest::processPendingEvents();
    EXPECT_FALSE(window->pluginView->isHidden()); // empty, but shown
    EXPECT_EQ(window->buttonUnit->geometry(), unitAt);
    window->buttonUnit->click();
    moqtest::processPendingEvents();
    EXPECT_TRUE(window->pluginView->isHidden());
    EXPECT_EQ(window->buttonUnit->geometry(), unitAt);

    // Play and Stop follow the player's reports, with no plug-in at all.
    window->playButton->click();
    settle();
    EXPECT_TRUE(window->playButton->isHidden());
    EXPECT_FALSE(window->stopButton->isHidden());
    EXPECT_TRUE(window->audioUnitManager()->auEngine()->isPlaying());
    window->stopButton->click();
    settle();
    EXPECT_FALSE(window->playButton->isHidden());
    EXPECT_TRUE(window->stopButton->isHidden());
}

TEST_F(WindowTest, EmbeddedPlugInViewFillsTheAreaAndIsPlacedBySides) {
    auto window = makeWindow(true, true);
    moqtest::CaptureStdout capture;
    window->resetPluginView(400, 800); // nothing embedded yet
    EXPECT_EQ(capture.finish(), "WARNING: Cannot reset the pluginview (yet).\n");
    window->view()->resize(400, 300);
    ASSERT_TRUE(showUntilThePlugInsViewIsIn(*window));
    EXPECT_EQ(window->audioUnitViewController(), pluginController);
    EXPECT_EQ(window->audioUnitManager()->viewController(), pluginController);
    window->buttonUnit->click();
    window->view()->resize(640, 480);
    settle();
    UIView* child = window->audioUnitView();
    EXPECT_EQ(child->parentWidget(), window->pluginView);
    EXPECT_EQ(child->geometry(), window->pluginView->rect());
    EXPECT_GT(child->width(), 300);

    struct Case {
        int viewW, viewH;
        CGFloat w, h;
        QRect area, plugin;
    };
    // The window is no smaller than 640 x 480.
    const Case cases[] = {
        {640, 480, 400, 800, QRect(-80, 0, 800, 800), QRect(0, 0, 800, 800)},
        {640, 480, 800, 400, QRect(0, -160, 800, 800), QRect(0, 0, 800, 800)},
        {700, 900, 800, 400, QRect(0, 50, 800, 800), QRect(0, 0, 800, 800)},
    };
    for (const auto& c : cases) {
        window->view()->resize(c.viewW, c.viewH);
        moqtest::processPendingEvents();
        window->resetPluginView(c.w, c.h);
        EXPECT_EQ(window->pluginView->geometry(), c.area) << c.w << "x" << c.h;
        EXPECT_EQ(child->geometry(), c.plugin) << c.w << "x" << c.h;
    }
}

TEST_F(WindowTest, PlugInWithoutAViewSaysWhyInTheAreaAndPlaybackWorks) {
    viewFailure = "MOQ Ornitone: the view could not be loaded from /plug-in/libview.so: the file is cut short";
    moqtest::CaptureStdout capture;
    auto window = makeWindow(true, false);
    window->view()->show();
    settle();
    const std::string text = capture.finish();
    // The error follows the loading line; a line of another thread may come between them.
    const auto loading = text.find("ViewController: Loading the audio unit's interface...\n");
    ASSERT_NE(loading, std::string::npos) << text;
    EXPECT_NE(text.find("ERROR: Something is wrong with the view controller and view of the audio unit.\n", loading),
              std::string::npos)
        << text;
    EXPECT_TRUE(window->pluginView->subviews().empty());
    EXPECT_FALSE(window->audioUnitView());
    // Unit shows the area with the plug-in's own line in it, not an empty area.
    window->buttonUnit->click();
    settle();
    ASSERT_TRUE(window->pluginViewFailure);
    EXPECT_EQ(window->pluginViewFailure->text(), viewFailure);
    EXPECT_TRUE(window->pluginViewFailure->isVisible());
    EXPECT_EQ(window->pluginViewFailure->geometry(), window->pluginView->rect());
    moqtest::saveScreenshot(*window->view(), "container-view-failure");
    window->playButton->click();
    settle();
    EXPECT_TRUE(window->audioUnitManager()->auEngine()->isPlaying());

    // A segue other than the two help screens is printed and goes no further.
    moqtest::CaptureStdout segues;
    UIStoryboardSegue other{"showSomething", window, nullptr};
    window->prepare(other, {});
    UIStoryboardSegue unnamed{"", window, nullptr};
    window->prepare(unnamed, {});
    EXPECT_EQ(segues.finish(), "showSomething\n");
}

TEST_F(WindowTest, HelpOpensTheSiteAndShowsTheManualOnEveryPress) {
    auto window = makeWindow(false, false);
    std::vector<std::shared_ptr<HelpViewController>> screens;
    standInHelpScreens(*window, screens);
    window->view()->show();
    settle();
    moqtest::CaptureStdout capture;
    window->showHelp();
    settle();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0]->identifier, "showHelp");
    screens[0]->identifier = "";
    window->showHelp(); // again, on a fresh screen
    settle();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://help.example.invalid/ornitone", "https://help.example.invalid/ornitone"}));
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens.back()->identifier, "showHelp");
    const auto lines = splitLines(capture.finish());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "showHelp"), 2);
    window->dismiss(false, {});
    settle();
    screens.clear();
    settle();
}

TEST_F(WindowTest, FolderPickerPrintsEachOfItsThreeAnswers) {
    std::vector<std::shared_ptr<UIDocumentPickerViewController>> pickers;
    UIDocumentPickerViewController::setTestPresenter([&](auto p) { pickers.push_back(p); });
    auto window = makeWindow(false, false);
    window->view()->show();
    settle();
    moqtest::TempDir chosen;
    const foundation::URL folder = foundation::URL::fileURLWithPath(chosen.str());

    window->openFilePicker();
    ASSERT_EQ(pickers.size(), 1u);
    EXPECT_EQ(pickers[0]->contentTypes(), std::vector<std::string>{"public.folder"});
    EXPECT_FALSE(pickers[0]->isExport());
    EXPECT_FALSE(pickers[0]->allowsMultipleSelection);
    moqtest::CaptureStdout picked;
    ASSERT_TRUE(pickers[0]->pick({folder}));
    settle();
    EXPECT_EQ(splitLines(picked.finish()),
              (std::vector<std::string>{"documentPicker: [" + folder.absoluteString() + "]",
                                        "documentPicker (didPickDocumentsAt): " + chosen.str()}))
        << "the folder itself, opened where it is";

    moqtest::CaptureStdout single;
    window->documentPicker(*pickers[0], folder);
    EXPECT_EQ(single.finish(), "documentPicker (didPickDocumentAt): " + chosen.str() + "\n");

    window->openFilePicker();
    ASSERT_EQ(pickers.size(), 2u);
    moqtest::CaptureStdout cancelled;
    ASSERT_TRUE(pickers[1]->cancel());
    settle();
    EXPECT_EQ(cancelled.finish(), "The document picker was canceled.\n");
    EXPECT_EQ(window->presentedViewController(), nullptr);
    UIDocumentPickerViewController::setTestPresenter(nullptr);
}

TEST_F(WindowTest, AlertMessageAsksAndPrintsTheAnswer) {
    std::vector<std::shared_ptr<UIAlertController>> alerts;
    UIAlertController::setTestPresenter([&](auto a) { alerts.push_back(a); });
    auto window = makeWindow(false, false);
    window->view()->show();
    settle();
    struct Case {
        std::string tap, line;
    } cases[] = {{"OK", "Alert was confirmed."}, {"Cancel", "Alert was canceled."}};
    for (const Case& c : cases) {
        moqtest::CaptureStdout out;
        window->alertMessage("Loops", "The loop folder is empty.");
        ASSERT_FALSE(alerts.empty());
        const auto alert = alerts.back();
        EXPECT_EQ(alert->title(), "Loops");
        EXPECT_EQ(alert->message(), "The loop folder is empty.");
        ASSERT_EQ(alert->actions().size(), 2u);
        EXPECT_EQ(alert->actions()[0]->title(), "OK");
        EXPECT_EQ(alert->actions()[0]->style(), UIAlertActionStyleDefault);
        EXPECT_EQ(alert->actions()[1]->title(), "Cancel");
        EXPECT_EQ(alert->actions()[1]->style(), UIAlertActionStyleCancel);
        ASSERT_TRUE(alert->trigger(c.tap));
        settle();
        EXPECT_EQ(splitLines(out.finish()), (std::vector<std::string>{"Loops: The loop folder is empty.", c.line}));
    }

    // Shown for real, the alert's window closed by its close button is Cancel, and the
    // window is free for the next one.
    UIAlertController::setTestPresenter(nullptr);
    window->alertMessage("Loops", "Again.");
    QWidget* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(w) && w->isVisible()) dialog = w;
    ASSERT_NE(dialog, nullptr);
    moqtest::CaptureStdout closed;
    dialog->windowHandle()->close();
    settle();
    EXPECT_EQ(closed.finish(), "Alert was canceled.\n");
    EXPECT_EQ(window->presentedViewController(), nullptr);
    window->alertMessage("Loops", "Once more.");
    EXPECT_NE(window->presentedViewController(), nullptr);
    window->dismiss(false, {});
    settle();
}

TEST_F(WindowTest, AtItsDefaultSizeTheWindowShowsThePlugInAtItsDesignSize) {
    makePluginController = [] { return std::make_shared<AudioUnitViewController>(); };
    auto window = makeWindow(true, true);
    ASSERT_TRUE(showUntilThePlugInsViewIsIn(*window));
    window->buttonUnit->click();
    settle();
    auto plugin = std::dynamic_pointer_cast<AudioUnitViewController>(pluginController);
    ASSERT_TRUE(plugin && plugin->mainView);
    // The parameter list is drawn from a 512 x 512 design: at least that, so its text
    // is as large as it was designed.
    EXPECT_GE(plugin->mainView->width(), 512) << "window " << window->view()->width() << "x" << window->view()->height();
    EXPECT_GE(plugin->mainView->height(), 512);
    moqtest::saveScreenshot(*window->view(), "container-window.png");
}

// A screen of the plug-in holds back the plug-in's view only: the window's own buttons
// belong to the host and work while it is up (Play, to hear a script just compiled in
// the editor). A screen of the window's own holds back all of it, the plug-in included,
// and closing the window takes both screens down, the window's first.
TEST_F(WindowTest, APlugInsScreenLeavesTheWindowsButtonsUsableAndTheWindowsOwnScreenHoldsAll) {
    auto window = makeWindow(true, true);
    std::vector<std::shared_ptr<UIViewController>> helpScreens;
    standInHelpScreens(*window, helpScreens);
    ASSERT_TRUE(showUntilThePlugInsViewIsIn(*window));
    window->buttonUnit->click();
    settle();
    auto* inPlugIn = ui::makeChild<UIButton>(static_cast<QWidget*>(window->audioUnitView()));
    inPlugIn->setGeometry(10, 10, 80, 30);
    inPlugIn->show();
    int plugInPresses = 0;
    inPlugIn->addTarget([&](UIButton*) { ++plugInPresses; });
    QWidget* top = window->view()->window();
    QWindow* handle = top->windowHandle();
    ASSERT_NE(handle, nullptr);
    const auto clickOn = [&](QWidget* w) {
        QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, w->mapTo(top, w->rect().center()));
        settle();
    };
    const auto playing = [&] { return window->audioUnitManager()->auEngine()->isPlaying(); };

    auto plugInScreen = std::make_shared<UIViewController>();
    pluginController->present(plugInScreen, false, {});
    settle();
    ASSERT_TRUE(plugInScreen->view()->isVisible());
    clickOn(inPlugIn);
    EXPECT_EQ(plugInPresses, 0) << "the plug-in's view took a click under its own screen";
    EXPECT_TRUE(ui::ScreenBlock::isBlocked(inPlugIn));

    // The button row: clicked through the window, and Space on a button that has the focus.
    clickOn(window->playButton);
    EXPECT_TRUE(playing()) << "Play took no click while the plug-in's screen is up";
    EXPECT_FALSE(window->stopButton->isHidden());
    clickOn(window->stopButton);
    EXPECT_FALSE(playing());
    window->playButton->setFocus();
    QTest::keyClick(window->playButton, Qt::Key_Space);
    settle();
    EXPECT_TRUE(playing()) << "Play took no key while the plug-in's screen is up";
    clickOn(window->stopButton);
    clickOn(window->buttonUnit);
    EXPECT_TRUE(window->pluginView->isHidden());
    clickOn(window->buttonUnit);
    EXPECT_FALSE(window->pluginView->isHidden());
    EXPECT_EQ(pluginController->presentedViewController(), plugInScreen);

    // Help opens the window's own screen, which holds back the whole window.
    clickOn(window->buttonHelp);
    ASSERT_EQ(helpScreens.size(), 1u) << "Help took no click while the plug-in's screen is up";
    ASSERT_EQ(window->presentedViewController(), helpScreens[0]);
    clickOn(window->playButton);
    EXPECT_FALSE(playing()) << "Play took a click under the window's own screen";
    EXPECT_TRUE(ui::ScreenBlock::isBlocked(window->playButton));
    clickOn(inPlugIn);
    EXPECT_EQ(plugInPresses, 0);

    // Closing the window goes through both screens, then closes it.
    handle->close();
    EXPECT_TRUE(moqtest::processEventsUntil([&] { return !top->isVisible(); })) << "the window stayed";
    EXPECT_EQ(window->presentedViewController(), nullptr);
    EXPECT_EQ(pluginController->presentedViewController(), nullptr);
    top->show();
    settle();
    clickOn(inPlugIn);
    EXPECT_EQ(plugInPresses, 1) << "the plug-in's view stayed held back with no screen up";
    clickOn(window->playButton);
    EXPECT_TRUE(playing());
    clickOn(window->stopButton);
}

} // namespace
