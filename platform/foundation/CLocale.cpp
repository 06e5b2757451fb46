/*
 * Formats and parses numbers in the C locale without touching other threads. Formatting switches
 * the calling thread with uselocale for the call's duration, and parsing passes the locale to
 * strtod_l directly; both share one C locale that is built once.
 */
#include "platform/foundation/CLocale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace foundation {

namespace {
locale_t cLocale() {
    // The locale is built on first use and kept for the life of the process; every call reuses it.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

// Switches the calling thread to the C locale for the scope's lifetime.
struct CLocaleScope {
    locale_t saved;
    CLocaleScope() : saved(uselocale(cLocale())) {}
    ~CLocaleScope() { uselocale(saved); }
};
} // namespace

std::string vformatC(const char* format, va_list args) {
    CLocaleScope scope;
    char small[256];
    va_list copy;
    // vsnprintf consumes a va_list, so the first pass uses a copy and leaves `args` intact for the
    // second pass.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return {};
    // n excludes the terminator: for example, n = 300 does not fit the 256-byte buffer, so 301
    // bytes are allocated and the text is formatted again.
    if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    return std::string(big.data(), static_cast<std::size_t>(n));
}

std::string formatC(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = vformatC(format, args);
    va_end(args);
    return s;
}

double parseDoubleC(const char* text, std::size_t* used) {
    char* end = nullptr;
    double v = strtod_l(text, &end, cLocale());
    // When nothing parses, end stays at text, so used is 0.
    if (used) *used = static_cast<std::size_t>(end - text);
    return v;
}

} // namespace foundation
