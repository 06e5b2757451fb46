/*
 * Produces the text pieces of the node dumps: locale-independent decimals, byte lists,
 * class-and-address descriptions, and a line writer to standard output.
 */
#include "midi/model/NodeText.h"

#include "platform/foundation/CLocale.h"
#include "platform/dispatch/PrintLine.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cxxabi.h>

namespace nodetext {

namespace {
template <class F>
std::string shortestDecimal(F value) {
    // These early returns fix the text of every NaN, including a negative one, and of both
    // infinities.
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // Fixed notation of the shortest round-trip digits; large enough for any
    // double written out in full (subnormals included).
    char buffer[1100];
    // Fixed format without a precision yields the shortest digits that round-trip, and to_chars
    // ignores the locale.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    // 1.5 already has a point; 120 becomes "120.0".
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}
} // namespace

std::string decimal(double value) { return shortestDecimal(value); }
std::string decimal(float value) { return shortestDecimal(value); }

std::string byteList(const std::vector<std::uint8_t>& bytes) {
    std::string text = "[";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) text += ", ";
        text += std::to_string(bytes[i]);
    }
    return text + "]";
}

const char* boolean(bool value) { return value ? "true" : "false"; }

std::string describe(const void* object, const std::type_info& type) {
    int status = 0;
    // The demangler returns a malloc'd buffer, which is released with std::free; on failure the
    // mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    std::string className = (status == 0 && name) ? name.get() : type.name();
    return "<" + className + ": " + foundation::formatC("%p", object) + ">";
}

void printLine(const std::string& line) {
    dispatch::writeLine(stdout, line);
}

} // namespace nodetext
