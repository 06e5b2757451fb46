#include "container/ContainerOutput.h"

#include <cstdio>

namespace container {

void printText(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout); // one locked write per message
    std::fflush(stdout);
}

void printLine(const std::string& line) { printText(line + "\n"); }

} // namespace container
