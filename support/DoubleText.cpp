#include "support/DoubleText.h"

#include <charconv>

std::string doubleText(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value); // shortest round trip, no locale
    std::string text(buffer, result.ptr);
    // Whole numbers come out as "1": the log shows them as "1.0". Exponents,
    // "inf" and "nan" are left as they are.
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

std::string floatText(float value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}
