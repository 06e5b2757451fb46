#pragma once
// Helpers of the Qt suites, GUI thread: screenshots for a person to look at, written
// as PNG files into $MOQ_SCREENSHOT_DIR (the build's screenshots folder), and
// waiting for what the event loop does later.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace moqtest {
// Writes `name` (e.g. "table.png"); returns the path, none when no folder is set or writing failed.
std::optional<std::filesystem::path> saveScreenshot(QWidget& widget, const std::string& name);

// Runs the event loop until `done` holds or the time is up; returns `done()`.
bool processEventsUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
// The same, draining the main run loop at every turn too (work handed over by other
// threads, such as URL-session completions); the limit defaults to 20 s.
bool processEventsAndMainLoopUntil(const std::function<bool()>& done,
                                   std::chrono::milliseconds limit = std::chrono::milliseconds(20000));
// Runs the event loop for everything already posted (and zero-time timers).
void processPendingEvents();
} // namespace moqtest
