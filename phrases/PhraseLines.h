#pragma once
#include "platform/dispatch/PrintLine.h"

// The phrase classes write their messages straight to standard output, one line
// each, numbers in the C locale.

#include <cstdio>
#include <string>

namespace phraselines {

inline void print(const std::string& line) {
    dispatch::writeLine(stdout, line);
}

} // namespace phraselines
