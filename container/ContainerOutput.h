#pragma once
// The container prints straight to standard output: each message is written
// whole, with its line feed, in one call, and flushed at once, so lines from
// several threads never interleave within a line.
// Thread contract: any thread but a render thread.

#include <string>

namespace container {

void printLine(const std::string& line);
// Writes `text` as it is (it may hold its own line feeds), whole and flushed.
void printText(const std::string& text);

} // namespace container
