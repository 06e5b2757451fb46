// Number texts in log lines: the shortest decimal that reads back as the same
// value, written out in full for every magnitude a tempo, time, position or
// length takes, whole numbers ending in ".0".

#include "support/DoubleText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Significant digits of a plain decimal text: leading zeros, the point and the
// trailing zeros (places of a whole number, or the ".0") do not count.
int significantDigits(std::string text) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    const auto first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 0;
    digits = digits.substr(first);
    digits.erase(digits.find_last_not_of('0') + 1);
    return static_cast<int>(digits.size());
}

// The fewest significant digits that read back as `value` (printf's %.*g search).
int fewestDigits(double value) {
    for (int digits = 1; digits <= 17; ++digits) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, value);
        if (std::strtod(buffer, nullptr) == value) return digits;
    }
    return 17;
}

} // namespace

TEST(DoubleText, EveryMagnitudeFromAMillionthToAQuadrillionIsPlainShortestAndReadsBack) {
    for (int exponent = -6; exponent <= 15; ++exponent) {
        for (const double mantissa : {1.0, 1.5, 20.0 / 3.0, 1.234567, 9.999999999999, 7.0, 3.14159265358979}) {
            const double value = mantissa * std::pow(10.0, exponent);
            for (const double signedValue : {value, -value}) {
                const std::string text = doubleText(signedValue);
                SCOPED_TRACE(text);
                EXPECT_EQ(text.find_first_of("eE"), std::string::npos);
                EXPECT_NE(text.find('.'), std::string::npos);
                EXPECT_NE(text.back(), '.');
                EXPECT_EQ(std::strtod(text.c_str(), nullptr), signedValue);
                EXPECT_EQ(significantDigits(text), fewestDigits(signedValue));
            }
        }
    }
}

TEST(DoubleText, NamedValues) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1.0, "1.0"},
        {0.5, "0.5"},
        {120.0, "120.0"},
        {100000.0, "100000.0"},
        {60000000.0, "60000000.0"},
        {1e15, "1000000000000000.0"},
        {1e-6, "0.000001"},
        {2.5e-5, "0.000025"},
        {0.1 + 0.2, "0.30000000000000004"},
        {4294967296.0, "4294967296.0"},
        // Beyond the plain range the exponent form is far shorter.
        {1e16, "1e+16"},
        {1e-7, "1e-07"},
        {1e300, "1e+300"},
        {INFINITY, "inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(doubleText(c.value), c.text) << c.text;
    // A format that writes small magnitudes in exponent form sets its own limit.
    EXPECT_EQ(doubleText(2.5e-5, 1e-4), "2.5e-05");
    EXPECT_EQ(doubleText(0.012, 1e-4), "0.012");
    EXPECT_EQ(doubleChars(60000000.0).view(), "60000000.0");
}

TEST(DoubleText, FloatsTheSameWay) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {{1.0f, "1.0"}, {0.25f, "0.25"}, {0.1f, "0.1"}, {-96.0f, "-96.0"},
                          {20000.0f, "20000.0"}, {1e7f, "10000000.0"}, {0.012f, "0.012"}};
    for (const Case& c : cases) EXPECT_EQ(floatText(c.value), c.text) << c.text;
}
