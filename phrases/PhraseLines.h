#pragma once
// The phrase classes write their messages straight to standard output, one line
// each, numbers in the C locale.

#include <cstdio>
#include <string>

namespace phraselines {

inline void print(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

} // namespace phraselines
