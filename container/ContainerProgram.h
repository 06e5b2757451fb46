#pragma once
// The container program: one QApplication, the window "MOQ Ornitone" with the
// main view controller, and the options for unattended runs:
//   --play               presses Play once the window shows
//   --quit-after SECONDS then cleans up, drains the main queue and exits 0
//   --help               prints the usage on standard output and exits 0
// Without a display (none of DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM set) it
// runs on Qt's offscreen platform and says so on standard error.
// Main thread.

#include <optional>
#include <string>
#include <vector>

namespace container {

struct ProgramOptions {
    bool play = false;
    std::optional<double> quitAfterSeconds;
    bool help = false; // the usage was printed; the program does nothing else
};

// None (after the usage text on standard error) for arguments of another form.
std::optional<ProgramOptions> parseProgramOptions(const std::vector<std::string>& arguments);

// Runs the program; its exit status (2 for bad arguments).
int runContainerProgram(int argc, char** argv);

} // namespace container
