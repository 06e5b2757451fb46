// The container's window with the plug-in's own view under seeded random input, as a
// user gives it through the windows: clicks (left, right, middle, double) on any
// visible control, keys (paste and Escape among them), typing into the script
// editor, drags, resizes, closes through the window, and an empty or a text clipboard.
// Actions go in on a zero timer, so they go on inside the event loops that menus
// and dialogs run. Each seed writes its actions, one a line, to
// random-input-seed-<seed>.log in the working folder: a failing seed replays with
// MOQ_RANDOM_INPUT_SEEDS=<seed>. MOQ_RANDOM_INPUT_ACTIONS sets the actions per seed.

#include "tests/container/ContainerFixtures.h"

#include "container/ViewController.h"
#include "platform/ui/SyntaxTextView.h"
#include "tests/common/qt/UiTestSupport.h"
#include "audiounit/MOQ_Ornitone_Extension_AudioUnit.h"
#include "ui/AudioUnitViewController.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>

using containertest::ContainerTest;

namespace {
namespace fs = std::filesystem;

// Every seed that ever failed stays here (2, 11 and 15 caught faults of this test's own
// driving: a menu's loop that stopped it, a window gone between two keys).
const std::vector<std::uint32_t> SEEDS{2, 11, 15};
constexpr int DEFAULT_ACTIONS = 40; // cheap enough for every run; thousands by hand

const AudioComponentDescription UNIT{fourCharCode("aumf"), fourCharCode("mqOr"), fourCharCode("QLMR"), 0, 0};

std::vector<std::uint32_t> seedsToRun() {
    const char* given = std::getenv("MOQ_RANDOM_INPUT_SEEDS");
    if (!given || !*given) return SEEDS;
    std::vector<std::uint32_t> seeds;
    std::istringstream in(given);
    for (std::string part; std::getline(in, part, ',');)
        if (!part.empty()) seeds.push_back(std::uint32_t(std::stoul(part)));
    return seeds;
}

int actionsPerSeed() {
    const char* given = std::getenv("MOQ_RANDOM_INPUT_ACTIONS");
    return given && *given ? std::max(1, std::atoi(given)) : DEFAULT_ACTIONS;
}

// What lets a file dialog leave the test's folders (whose files an import copies).
bool leavesTheFolder(const QWidget& w) {
    static const QStringList names{"toParentButton", "backButton", "forwardButton", "lookInCombo", "sidebar",
                                   "fileNameEdit", "fileTypeCombo"};
    for (const QWidget* p = &w; p; p = p->parentWidget())
        if (names.contains(p->objectName())) return true;
    return false;
}

bool inFileDialog(const QWidget& w) {
    for (const QWidget* p = &w; p; p = p->parentWidget())
        if (qobject_cast<const QFileDialog*>(p)) return true;
    return false;
}

// A name that stays the same from run to run, for the log.
std::string describe(const QWidget& w) {
    std::string name = w.metaObject()->className();
    if (!w.objectName().isEmpty()) name += "#" + w.objectName().toStdString();
    if (!w.windowTitle().isEmpty() && w.isWindow()) name += " '" + w.windowTitle().toStdString() + "'";
    return name;
}

class RandomUser {
public:
    RandomUser(std::uint32_t seed, std::FILE* log, QWidget& main) : random_(seed), log_(log), main_(&main) {}

    void act(int n) {
        dispatch::RunLoop::main().drain();
        QWidget* window = pickWindow();
        if (!window && main_) { // the user closed the program's window: it comes back, as a restart would
            note(n, "show the main window again");
            return main_->show();
        }
        if (!window || !window->windowHandle()) return note(n, "no window");
        const int kind = pick(100);
        if (kind < 40) click(n, *window);
        else if (kind < 55) key(n, *window);
        else if (kind < 67) type(n, *window);
        else if (kind < 77) drag(n, *window);
        else if (kind < 85) resize(n, *window);
        else if (kind < 90) closeWindow(n, *window);
        else clipboard(n);
    }

private:
    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }
    template <class T>
    const T& pickOf(const std::vector<T>& items) { return items[size_t(pick(int(items.size())))]; }

    void note(int n, const std::string& line) {
        std::fprintf(log_, "%d %s\n", n, line.c_str());
        std::fflush(log_); // what a crash leaves behind ends with the action that made it
    }

    // The window a user reaches: a popup while one is up, else a modal window while
    // one is up, else any visible window. Sorted by name so a seed replays.
    QWidget* pickWindow() {
        if (QWidget* popup = QApplication::activePopupWidget()) return popup;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && pick(4)) return modal;
        std::vector<QWidget*> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowHandle()) windows.push_back(w);
        std::stable_sort(windows.begin(), windows.end(),
                         [](QWidget* a, QWidget* b) { return describe(*a) < describe(*b); });
        return windows.empty() ? nullptr : pickOf(windows);
    }

    // The visible widgets of `window`, parents before children in creation order.
    static std::vector<QWidget*> targets(QWidget& window) {
        std::vector<QWidget*> found;
        std::vector<QWidget*> stack{&window};
        while (!stack.empty()) {
            QWidget* w = stack.back();
            stack.pop_back();
            if (!w->isVisible() || leavesTheFolder(*w)) continue;
            found.push_back(w);
            const QObjectList& children = w->children();
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                if (auto* child = qobject_cast<QWidget*>(*it); child && !child->isWindow()) stack.push_back(child);
        }
        return found;
    }

    // A point of `w` inside its window (a widget may reach past a window made small).
    QPoint pointIn(QWidget& w, QWidget& window) {
        QRect area = QRect(w.mapTo(&window, QPoint(0, 0)), w.size()) & window.rect();
        if (area.isEmpty()) area = window.rect();
        return area.topLeft() + QPoint(pick(std::max(1, area.width())), pick(std::max(1, area.height())));
    }

    void click(int n, QWidget& window) {
        const auto widgets = targets(window);
        if (widgets.empty()) return note(n, "click: nothing visible");
        QWidget* w = pickOf(widgets);
        const QPoint at = pointIn(*w, window);
        const int how = pick(10);
        const Qt::MouseButton button = how < 7 ? Qt::LeftButton : how < 9 ? Qt::RightButton : Qt::MiddleButton;
        const bool twice = button == Qt::LeftButton && pick(6) == 0 && !inFileDialog(*w);
        note(n, std::string(twice ? "double-click " : "click ") + std::to_string(int(button)) + " on " + describe(*w) +
                    " at " + std::to_string(at.x()) + "," + std::to_string(at.y()) + " in " + describe(window));
        QPointer<QWindow> handle = window.windowHandle();
        if (twice) QTest::mouseDClick(handle, button, {}, at);
        else QTest::mouseClick(handle, button, {}, at);
    }

    void key(int n, QWidget& window) {
        struct Key {
            const char* name;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        };
        static const std::vector<Key> keys{
            {"Escape", Qt::Key_Escape, {}},       {"Return", Qt::Key_Return, {}},
            {"Tab", Qt::Key_Tab, {}},             {"Backtab", Qt::Key_Backtab, Qt::ShiftModifier},
            {"Space", Qt::Key_Space, {}},         {"Backspace", Qt::Key_Backspace, {}},
            {"Delete", Qt::Key_Delete, {}},       {"Up", Qt::Key_Up, {}},
            {"Down", Qt::Key_Down, {}},           {"Left", Qt::Key_Left, {}},
            {"Right", Qt::Key_Right, {}},         {"PageDown", Qt::Key_PageDown, {}},
            {"Home", Qt::Key_Home, {}},           {"End", Qt::Key_End, {}},
            {"Ctrl+V", Qt::Key_V, Qt::ControlModifier},
            {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier},
            {"Ctrl+C", Qt::Key_C, Qt::ControlModifier}, {"Ctrl+X", Qt::Key_X, Qt::ControlModifier},
            {"Ctrl+A", Qt::Key_A, Qt::ControlModifier}, {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier},
            {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
            {"Ctrl+S", Qt::Key_S, Qt::ControlModifier},
        };
        const Key& k = pickOf(keys);
        // Backspace climbs a file dialog's folders, out of the test's own.
        if (k.key == Qt::Key_Backspace && inFileDialog(window)) return note(n, "key: none in a file dialog");
        note(n, std::string("key ") + k.name + " to " + describe(window));
        QTest::keyClick(window.windowHandle(), k.key, k.modifiers);
    }

    void type(int n, QWidget& window) {
        static const std::vector<std::string> snippets{
            "void onProcess() {", "}", "au.print(\"x\");", "int a = 1;", "// note", "\"", "/*", "*/", "{{", "x",
            "float f = 0.5;", "\t",
        };
        QPlainTextEdit* editor = nullptr;
        for (QWidget* w : targets(window))
            if (auto* view = qobject_cast<SyntaxTextView*>(w)) editor = view->textView();
        const std::string& text = pickOf(snippets);
        if (!editor) return note(n, "type: no editor in " + describe(window));
        note(n, "type '" + text + "' into the editor in " + describe(window));
        QPointer<QWindow> handle = window.windowHandle(); // the window may go between two keys
        QTest::mouseClick(handle, Qt::LeftButton, {}, pointIn(*editor->viewport(), window));
        for (char c : text) {
            if (!handle) return;
            if (c == '\t') QTest::keyClick(handle, Qt::Key_Tab);
            else QTest::keyClick(handle, c);
        }
    }

    void drag(int n, QWidget& window) {
        const auto widgets = targets(window);
        if (widgets.empty()) return note(n, "drag: nothing visible");
        QWidget* w = pickOf(widgets);
        const QPoint from = pointIn(*w, window);
        const QPoint to = from + QPoint(pick(301) - 150, pick(301) - 150);
        note(n, "drag on " + describe(*w) + " from " + std::to_string(from.x()) + "," + std::to_string(from.y()) +
                    " to " + std::to_string(to.x()) + "," + std::to_string(to.y()) + " in " + describe(window));
        QPointer<QWindow> handle = window.windowHandle();
        QTest::mousePress(handle, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4 && handle; ++step) QTest::mouseMove(handle, from + (to - from) * step / 4);
        if (handle) QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
    }

    void resize(int n, QWidget& window) {
        const QSize size(100 + pick(1300), 100 + pick(1000));
        note(n, "resize " + describe(window) + " to " + std::to_string(size.width()) + "x" +
                    std::to_string(size.height()));
        window.resize(size);
    }

    void closeWindow(int n, QWidget& window) {
        note(n, "close " + describe(window) + " through its window");
        window.windowHandle()->close();
    }

    void clipboard(int n) {
        const int what = pick(3);
        note(n, what == 0 ? "clipboard: empty data" : what == 1 ? "clipboard: text" : "clipboard: cleared");
        if (what == 0) {
            QGuiApplication::clipboard()->setMimeData(new QMimeData); // the clipboard takes it
        } else if (what == 1) {
            QGuiApplication::clipboard()->setText("void onMIDIEvents() {}\n");
        } else {
            QGuiApplication::clipboard()->clear();
        }
    }

    std::mt19937 random_;
    std::FILE* log_;
    QPointer<QWidget> main_;
};

class RandomInputTest : public ContainerTest {
public:
    void SetUp() override {
        ContainerTest::SetUp();
        fs::create_directories(dir.path() / "Documents");
        // The help screen's web engine is driven by its own tests; here a plain screen stands in.
        AudioUnitViewController::registerHelpScreen([] { return std::make_shared<UIViewController>(); },
                                                   [](UIViewController&, const std::string&, const std::optional<URL>&) {});
        previousFolder = fs::current_path();
        fs::current_path(dir.path()); // where a file dialog starts when nothing else is given
    }
    void TearDown() override {
        fs::current_path(previousFolder);
        AudioUnitViewController::registerHelpScreen({}, {});
        QGuiApplication::clipboard()->clear();
        ContainerTest::TearDown();
    }

    std::shared_ptr<ViewController> makeWindow() {
        ViewController::Services services;
        services.makeManager = [this](std::shared_ptr<AUExtensionManagerDelegate> delegate) {
            AUExtensionManager::Instantiator instantiate = [this](const AudioComponentDescription& description,
                                                                  AUExtensionManager::InstantiationHandler done) {
                plugin = std::make_shared<AudioUnitViewController>();
                auto unit = MOQ_Ornitone_Extension_AudioUnit::create(description);
                plugin->setAudioUnit(unit);
                done(std::make_shared<AVAudioUnitEffect>(std::move(unit)), NSError{});
            };
            return AUExtensionManager::make(std::move(delegate), makePlayer({1, 2, 3}), instantiate);
        };
        services.requestViewController = [this](std::shared_ptr<AUAudioUnit>,
                                                ViewController::ViewControllerAnswer done) {
            done(plugin, {});
        };
        services.openURL = [](const std::string&) {};
        services.helpSiteAddress = "https://help.example.invalid/ornitone";
        return std::make_shared<ViewController>(services);
    }

    moqtest::ScopedEnv home{"HOME", dir.str()};
    moqtest::ScopedEnv documents{"XDG_DOCUMENTS_DIR", std::nullopt};
    ScopedAudioComponentRegistry registry;
    std::shared_ptr<AudioUnitViewController> plugin;
    std::filesystem::path previousFolder;
};

TEST_F(RandomInputTest, ThePlugInWindowTakesAnyInputWithoutEnding) {
    AudioComponentRegistry::shared().registerComponent(
        {UNIT, "MOQ Ornitone", "QLMR", 0x10000, {}}); // what the search finds
    const int actions = actionsPerSeed();
    for (const std::uint32_t seed : seedsToRun()) {
        const std::string logName = "random-input-seed-" + std::to_string(seed) + ".log";
        std::FILE* log = std::fopen((previousFolder / logName).c_str(), "w");
        ASSERT_NE(log, nullptr) << logName;
        auto window = makeWindow();
        window->view()->resize(900, 700);
        window->view()->show();
        ASSERT_TRUE(moqtest::processEventsUntil([&] {
            dispatch::RunLoop::main().drain();
            return window->audioUnitView() != nullptr;
        })) << "seed " << seed;
        window->buttonUnit->click();

        RandomUser user(seed, log, *window->view());
        int done = 0;
        QEventLoop loop;
        const int outside = QThread::currentThread()->loopLevel() + 1; // the loop below
        // The next step is set up before this one acts: an action that opens a menu or
        // a dialog with a loop of its own returns only when that loop has, and the
        // steps go on inside it.
        std::vector<int> acting; // the loop level of each action under way
        std::function<void()> step = [&] {
            const int level = QThread::currentThread()->loopLevel();
            // QTest lets events run while it clicks: the next action waits for this
            // one, unless this one has opened a loop of its own.
            if (!acting.empty() && acting.back() >= level) return QTimer::singleShot(0, step);
            if (done < actions) {
                QTimer::singleShot(0, step);
                acting.push_back(level);
                user.act(done++);
                acting.pop_back();
                return;
            }
            // The last action may have left loops running: menus and dialogs close
            // one by one until the test's own loop is the innermost.
            if (QThread::currentThread()->loopLevel() > outside) {
                if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
                else if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
                QTimer::singleShot(0, step);
                return;
            }
            loop.quit();
        };
        QTimer::singleShot(0, step);
        loop.exec();
        std::fclose(log);
        // The window still shows the plug-in, which still answers.
        dispatch::RunLoop::main().drain();
        EXPECT_NE(window->audioUnitView(), nullptr) << "seed " << seed << ", actions in " << logName;
        ASSERT_NE(plugin, nullptr);
        EXPECT_TRUE(plugin->isViewLoaded()) << "seed " << seed;

        // Whatever is still up goes, and the window with it.
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        if (window->presentedViewController()) window->dismiss(false, {});
        if (plugin && plugin->presentedViewController()) plugin->dismiss(false, {});
        window->view()->close();
        moqtest::processPendingEvents();
        dispatch::RunLoop::main().drain();
        window->releaseManager();
        plugin.reset();
        moqtest::processPendingEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
