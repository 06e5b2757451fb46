#pragma once
// Script functions whose default arguments each call the previous function
// `calls` times: `int f0(int a = 0)`, `int f1(int a = f0() + f0())`, … up to
// f<last>; the caller adds what calls them. Met in the order of their names (f0,
// f1, f10, …, f2), the deeper ones lie behind ones already measured; with numbers
// `width` digits wide (f000, f001, …), every one does.

#include <string>

namespace moqtest {

inline std::string defaultArgumentFunction(unsigned number, unsigned width = 0) {
    const std::string digits = std::to_string(number);
    return "f" + std::string(width > digits.size() ? width - digits.size() : 0, '0') + digits;
}

inline std::string defaultsCallingPrevious(unsigned last, unsigned calls, unsigned width = 0) {
    std::string out = "int " + defaultArgumentFunction(0, width) + "(int a = 0) { return a; }\n";
    for (unsigned i = 1; i <= last; ++i) {
        std::string sum;
        for (unsigned c = 0; c < calls; ++c) sum += (c ? " + " : "") + defaultArgumentFunction(i - 1, width) + "()";
        out += "int " + defaultArgumentFunction(i, width) + "(int a = " + sum + ") { return a; }\n";
    }
    return out;
}

} // namespace moqtest
