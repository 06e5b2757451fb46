// main() of the Qt suites: an offscreen QApplication with a private runtime folder,
// the main run loop attached to Qt's event loop, then every test.

#include "tests/common/TestSupport.h"
#include "platform/ui/MainRunLoop.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    moqtest::TempDir runtime; // Qt wants a private XDG_RUNTIME_DIR; never the user's
    moqtest::ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.str());
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Suites that show web pages need it before the application exists; harmless elsewhere.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int result = 0;
    {
        QApplication app(argc, argv);
        ui::attachMainRunLoop();
        result = RUN_ALL_TESTS();
    }
    return result;
}
