#pragma once
// What the hosted-unit tests share: printed lines collected from standard output
// after the main run loop has run what was queued.

#include "tests/common/TestSupport.h"

#include "platform/dispatch/RunLoop.h"

#include <sstream>
#include <string>
#include <vector>

namespace hostedtest {

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Runs `work`, then drains the main run loop; returns every line printed.
template <class F> std::vector<std::string> printed(F&& work) {
    dispatch::RunLoop::main().drain();
    moqtest::CaptureStdout capture;
    work();
    dispatch::RunLoop::main().drain();
    return lines(capture.finish());
}

inline std::size_t countPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    std::size_t n = 0;
    for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
}

} // namespace hostedtest
