#pragma once

#include <string>

// An output file that grows under a temporary name before it takes its own. While
// one is pending, a signal that would end the program (SIGINT, SIGTERM, SIGHUP)
// removes it first and then ends the program as it would have: an interrupted run
// leaves no part of a file behind. A signal that is ignored or handled already
// stays so.
namespace pendingoutput {

// `path` is the temporary file to remove should such a signal come (one at a time).
void arm(const std::string& path);
// It has its own name now, or was removed: nothing is left to remove.
void disarm();
// Removes a pending file at once, for a program that ends without unwinding (out of
// memory): allocates nothing, safe in a signal handler.
void removeNow();

} // namespace pendingoutput
