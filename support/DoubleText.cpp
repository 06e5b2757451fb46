#include "support/DoubleText.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Above this a full decimal would be longer than its exponent form by far;
// tempos, times, positions and lengths all lie below it.
constexpr double PLAIN_HIGH = 1e16;

template <typename Number>
NumberChars numberChars(Number value, double smallestPlain) {
    NumberChars out;
    char* const first = out.text;
    char* const last = out.text + NumberChars::CAPACITY - 2; // room for ".0"
    const double magnitude = std::fabs(static_cast<double>(value));
    const bool plain = value == 0 || (magnitude >= smallestPlain && magnitude < PLAIN_HIGH);
    // Shortest round trip in the chosen notation; no locale.
    const auto result = plain ? std::to_chars(first, last, value, std::chars_format::fixed)
                              : std::to_chars(first, last, value);
    out.size = static_cast<std::size_t>(result.ptr - first);
    // A whole number shows that it is one: "1.0", not "1". Exponents, "inf" and
    // "nan" stay as they are.
    const std::string_view text = out.view();
    if (text.find_first_of(".eEn") == std::string_view::npos) {
        std::memcpy(out.text + out.size, ".0", 2);
        out.size += 2;
    }
    return out;
}

} // namespace

NumberChars doubleChars(double value, double smallestPlain) { return numberChars(value, smallestPlain); }

NumberChars floatChars(float value) { return numberChars(value, SMALLEST_PLAIN); }

std::string doubleText(double value, double smallestPlain) {
    return std::string(doubleChars(value, smallestPlain).view());
}

std::string floatText(float value) { return std::string(floatChars(value).view()); }
