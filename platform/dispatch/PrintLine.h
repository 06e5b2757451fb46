#pragma once
// Writing log lines. Every record leaves whole, its line end included, in one
// write to the stream's file descriptor, whichever thread writes it: records of
// several threads never run into each other, on a terminal, in a pipe or in a file
// that standard error shares.

#include <cstdio>
#include <string>
#include <string_view>

namespace dispatch {
// Writes `text` and "\n" to standard output when the main loop next drains. The
// caller only copies the text and enqueues it, so any thread may call it (but the
// render thread, whose records go through the ConsoleRing).
void printLineOnMain(const std::string& text);

// Writes `text` and "\n" to `out` now, in one write. Not for the render thread.
void writeLine(std::FILE* out, std::string_view text);
// Writes `bytes` as they are (they may hold several lines) to `out` now, in one
// write. What the stream still buffers goes out first, so the order stays.
void writeWhole(std::FILE* out, std::string_view bytes);
} // namespace dispatch
