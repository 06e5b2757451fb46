#pragma once
// Shared by the audio-unit suites: a Documents folder and a resources folder of
// their own, and the log lines that safeprint/debugprint hand to the main run loop.

#include "tests/common/TestSupport.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Folders.h"

#include <sstream>
#include <string>
#include <vector>

namespace moqtest {

// Runs the main run loop and returns the lines printed meanwhile.
inline std::vector<std::string> drainLines(CaptureStdout& capture) {
    dispatch::RunLoop::main().drain();
    std::vector<std::string> lines;
    std::istringstream in(capture.finish());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct Folders {
    TempDir home;
    ScopedEnv homeEnv{"HOME", home.str()};
    ScopedEnv xdgEnv{"XDG_DOCUMENTS_DIR", std::nullopt};
    TempDir resources;
    ScopedEnv resourcesEnv{"MOQ_RESOURCES_DIR", resources.str()};
    std::filesystem::path documents() const { return home.path() / "Documents"; }
};

} // namespace moqtest
