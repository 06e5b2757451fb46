#pragma once
// Number formatting that ignores the process's locale: texts the system prints
// always use the C locale (a '.' decimal point, no grouping), whatever LC_ALL says.

#include <cstdarg>
#include <string>

namespace foundation {

// printf-style formatting in the C locale.
std::string formatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string vformatC(const char* format, va_list args);

// Parsing in the C locale; `end` (when given) receives the number of characters used.
double parseDoubleC(const char* text, std::size_t* used = nullptr);

} // namespace foundation
