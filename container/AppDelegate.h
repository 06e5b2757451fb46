#pragma once
// The application's delegate: the platform tells it of the application's life;
// the container has nothing to do at any of those moments.
// GUI thread.

#include <memory>

class QWidget;

class AppDelegate {
public:
    QWidget* window = nullptr; // the main window, set when it exists (not owned)

    bool didFinishLaunchingWithOptions() { return true; }
    void applicationWillResignActive() {}
    void applicationDidEnterBackground() {}
    void applicationWillEnterForeground() {}
    void applicationDidBecomeActive() {}
    void applicationWillTerminate() {}
};
