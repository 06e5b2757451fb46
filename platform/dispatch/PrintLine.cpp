#include "platform/dispatch/PrintLine.h"

#include "platform/dispatch/RunLoop.h"

#include <cstdio>

namespace dispatch {
void printLineOnMain(const std::string& text) {
    RunLoop::main().async([line = text + "\n"] {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    });
}
} // namespace dispatch
