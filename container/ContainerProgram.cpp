#include "container/ContainerProgram.h"

#include "container/AppDelegate.h"
#include "container/MainWindowPlacement.h"
#include "container/ViewController.h"
#include "platform/dispatch/GlobalQueue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/ui/ScreenBlock.h"
#include "platform/ui/MainRunLoop.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace container {
namespace {

constexpr const char* USAGE = "usage: MOQ_Ornitone [--play] [--quit-after SECONDS]\n";

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

} // namespace

std::optional<ProgramOptions> parseProgramOptions(const std::vector<std::string>& arguments) {
    ProgramOptions options;
    if (std::find(arguments.begin(), arguments.end(), "--help") != arguments.end()) {
        std::fputs(USAGE, stdout);
        options.help = true;
        return options;
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto& a = arguments[i];
        if (a == "--play") {
            options.play = true;
        } else if (a == "--quit-after" && i + 1 < arguments.size()) {
            const std::string& text = arguments[++i];
            char* end = nullptr;
            const double seconds = std::strtod(text.c_str(), &end);
            if (text.empty() || *end || !std::isfinite(seconds) || seconds < 0.0 || seconds > 86400.0) {
                std::fputs(USAGE, stderr);
                return std::nullopt;
            }
            options.quitAfterSeconds = seconds;
        } else {
            std::fputs(USAGE, stderr);
            return std::nullopt;
        }
    }
    return options;
}

int runContainerProgram(int argc, char** argv) {
    // Saves past the file-size limit (ulimit -f) fail with a line instead of ending the program.
    foundation::failWritesPastFileSizeLimit();
    const auto options = parseProgramOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!options) return 2;
    if (options->help) return 0;
    if (!hasDisplay()) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::fputs("MOQ_Ornitone: no display found; running on the offscreen platform.\n", stderr);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("MOQ_Ornitone");
    ui::attachMainRunLoop();

    AppDelegate delegate;
    if (!delegate.didFinishLaunchingWithOptions()) return 0;
    auto controller = std::make_shared<ViewController>();
    controller->setStoryboard(ViewController::makeStoryboard());
    QWidget* window = controller->view();
    window->setWindowTitle("MOQ Ornitone");
    delegate.window = window;
    container::showWithinScreen(*window);

    // A plug-in may still be loading on the global queue (a quit soon after the
    // start): it and what it hands to the main loop finish first, so that a clean-up
    // finds the plug-in connected and nothing connects after it.
    auto settle = [] {
        do dispatch::globalWaitIdle();
        while (dispatch::RunLoop::main().drain() > 0);
    };
    // Cleaning up stops playback and disconnects the plug-in; it runs once, unless a
    // plug-in was connected after it.
    bool cleanedUp = false;
    auto cleanUp = [&] {
        auto manager = controller->audioUnitManager();
        if (!manager || (cleanedUp && !manager->auEngine()->activeAVAudioUnit())) return;
        cleanedUp = true;
        manager->cleanup();
    };
    bool ended = false;
    auto finish = [&] {
        if (ended) return;
        ended = true;
        settle();
        cleanUp();
        dispatch::RunLoop::main().drain();
        delegate.applicationWillTerminate();
        QApplication::quit();
    };
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, finish);
    if (options->play) QTimer::singleShot(0, &app, [&] { controller->onPlayButton(); });
    if (options->quitAfterSeconds)
        QTimer::singleShot(static_cast<int>(std::llround(*options->quitAfterSeconds * 1000.0)), &app, [&] {
            // The user set the end beforehand: no screen may hold it up with a question.
            if (ui::ScreenBlock::dismissAllWithoutAsking())
                std::fputs("MOQ_Ornitone: quit after the set time; unsaved editor text was dropped.\n", stderr);
            finish();
        });
    app.exec();
    // What the last turn left posted (a dismissed screen's completion holds the
    // screen) runs while the application still exists: deleted with the
    // application's queue, its widgets would ask that very queue for its lock.
    QCoreApplication::sendPostedEvents();
    // No worker may run while the program's statics are destroyed.
    settle();
    cleanUp();
    // The manager and this controller hold each other for the program's life; at
    // its end the hold is let go so that everything is released in order.
    controller->releaseManager();
    dispatch::RunLoop::main().drain();
    return 0;
}

} // namespace container
