#pragma once
// Writes a line to standard output from the main run loop: the caller only copies
// the text and enqueues it, so any thread may call it, the render thread included.

#include <string>

namespace dispatch {
// Writes `text` and "\n" to standard output when the main loop next drains.
void printLineOnMain(const std::string& text);
} // namespace dispatch
