#include "platform/dispatch/PrintLine.h"

#include "platform/dispatch/RunLoop.h"

#include <cstdio>

namespace dispatch {
void printLineOnMain(const std::string& text) {
    // No flush per line: the main loop flushes standard output once per drain pass,
    // so a burst of lines costs one write instead of one each.
    RunLoop::main().async([line = text + "\n"] { std::fwrite(line.data(), 1, line.size(), stdout); });
}
} // namespace dispatch
