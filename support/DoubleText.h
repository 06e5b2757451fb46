#pragma once
// Doubles in log lines: the shortest decimal text that reads back as the same
// value, whatever the locale. Magnitudes from `smallestPlain` (1e-6 unless a
// caller's format says otherwise) up to, not including, 1e16 are written out in
// full, whole numbers with ".0" ("60000000.0", "0.5", "0.000001"); smaller and
// larger ones in exponent form ("1e-07", "1e+16"), where the plain form would
// run to hundreds of digits.
//
// doubleChars() and floatChars() fill a fixed buffer and call no heap, so the
// render thread can format its lines with them.

#include <cstddef>
#include <string>
#include <string_view>

struct NumberChars {
    static constexpr std::size_t CAPACITY = 48; // the longest text either form can take
    char text[CAPACITY];
    std::size_t size = 0;
    std::string_view view() const { return {text, size}; }
};

constexpr double SMALLEST_PLAIN = 1e-6;

NumberChars doubleChars(double value, double smallestPlain = SMALLEST_PLAIN);
NumberChars floatChars(float value);

std::string doubleText(double value, double smallestPlain = SMALLEST_PLAIN);

// Floats the same way: the shortest text that reads back as the same float
// ("1.0", "0.25", "0.012").
std::string floatText(float value);
