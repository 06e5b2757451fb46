#pragma once
// Captures what a piece of code prints, including the lines it hands to
// safeprint, which reach standard output only when the main run loop drains.

#include "tests/common/TestSupport.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/CLocale.h"

#include <cstdio>
#include <functional>
#include <string>

inline std::string printedBy(const std::function<void()>& action) {
    dispatch::RunLoop::main().drain();
    moqtest::CaptureStdout out;
    action();
    std::fflush(stdout);
    dispatch::RunLoop::main().drain();
    return out.finish();
}

// How the dumps name a node: its class and its address.
inline std::string described(const char* className, const void* node) {
    return std::string("<") + className + ": " + foundation::formatC("%p", node) + ">";
}
