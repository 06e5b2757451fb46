/*
 * Sends every container message through dispatch::writeWhole on standard output; printLine appends
 * the line feed first.
 */
#include "container/ContainerOutput.h"

#include "platform/dispatch/PrintLine.h"
#include <cstdio>

namespace container {

void printText(const std::string& text) {
    dispatch::writeWhole(stdout, text);
}

void printLine(const std::string& line) { printText(line + "\n"); }

} // namespace container
