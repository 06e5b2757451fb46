#pragma once
// Doubles in log lines: the shortest text that reads back as the same value,
// always with a digit after the point ("1.0", "0.5", "1e-05"), whatever the locale.

#include <string>

std::string doubleText(double value);

// Floats the same way: the shortest text that reads back as the same float
// ("1.0", "0.25", "0.012").
std::string floatText(float value);
