/*
 * Pure string helpers for path text, dates and byte counts; numeric text is produced through
 * foundation::formatC. The path functions share the trailing-slash trim, so "a/b/" and "a/b" give
 * the same answers. Dates are split with localtime_r for the medium text and with gmtime_r for the
 * dump form.
 */
#include "support/FileTexts.h"

#include "platform/foundation/CLocale.h"
#include "platform/dispatch/PrintLine.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace filetexts {

namespace {
// Stops at one character, so "/" is kept rather than emptied; "a//" becomes "a".
std::string trimmedTrailingSlashes(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}
} // namespace

std::string lastPathComponent(const std::string& path) {
    std::string p = trimmedTrailingSlashes(path);
    if (p == "/") return p;
    auto slash = p.rfind('/');
    // "a/b" gives "b"; text without a slash is returned whole.
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string pathExtension(const std::string& path) {
    std::string name = lastPathComponent(path);
    auto dot = name.rfind('.');
    // A leading dot names a hidden file, not an extension.
    if (dot == std::string::npos || dot == 0) return {};
    // "x.tar.gz" gives "gz"; "name." gives an empty extension.
    return name.substr(dot + 1);
}

std::string deletingLastPathComponent(const std::string& path) {
    std::string p = trimmedTrailingSlashes(path);
    auto slash = p.rfind('/');
    // A single relative component such as "a" has no parent text.
    if (slash == std::string::npos) return {};
    if (slash == 0) return "/";
    return p.substr(0, slash);
}

// Counts runs of non-slash characters, so leading, trailing and doubled slashes add nothing:
// "/a//b/" counts 2.
std::size_t pathComponentCount(const std::string& path) {
    std::size_t count = 0;
    bool inComponent = false;
    for (char ch : path) {
        if (ch == '/') {
            inComponent = false;
        } else if (!inComponent) {
            inComponent = true;
            ++count;
        }
    }
    return count;
}

std::string mediumDateText(Date date) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t t = std::chrono::system_clock::to_time_t(date);
    std::tm tm{};
    localtime_r(&t, &tm);
    // Hours 0 and 12 show as 12, and 13 shows as 1.
    int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    return foundation::formatC("%s %d, %d at %d:%02d:%02d %s", kMonths[tm.tm_mon], tm.tm_mday, tm.tm_year + 1900,
                               hour12, tm.tm_min, tm.tm_sec, tm.tm_hour < 12 ? "AM" : "PM");
}

std::string fileByteCountText(std::int64_t bytes) {
    if (bytes == 0) return "Zero KB";
    const double magnitude = std::fabs(static_cast<double>(bytes));
    // The magnitude sets the thresholds, so negative counts read the same way; "byte" is used only
    // when the magnitude is exactly 1, giving "-1 byte".
    if (magnitude < 1000.0)
        return foundation::formatC("%lld %s", static_cast<long long>(bytes), magnitude == 1.0 ? "byte" : "bytes");
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    static const int kDecimals[] = {0, 1, 2, 2, 2, 2};
    // 1,500,000 bytes: 1500 KB rounds to 1500, which is not below 1000, so the value steps to 1.5
    // MB; at one decimal it rounds to 1.5 and the loop stops.
    double value = static_cast<double>(bytes) / 1000.0;
    std::size_t unit = 0;
    for (;;) {
        // Round first: 999,999 bytes reads as "1 MB", not "1000 KB".
        const double scale = std::pow(10.0, kDecimals[unit]);
        const double rounded = std::round(std::fabs(value) * scale) / scale;
        if (rounded < 1000.0 || unit + 1 == std::size(kUnits)) break;
        value /= 1000.0;
        ++unit;
    }
    std::string number = foundation::formatC("%.*f", kDecimals[unit], value);
    // Trailing zeros of the fraction are dropped ("1 MB", "1.5 MB").
    if (number.find('.') != std::string::npos) {
        while (number.back() == '0') number.pop_back();
        if (number.back() == '.') number.pop_back();
    }
    return number + " " + kUnits[unit];
}

std::string dateDescription(Date date) {
    std::time_t t = std::chrono::system_clock::to_time_t(date);
    std::tm tm{};
    // UTC, which matches the fixed +0000 suffix.
    gmtime_r(&t, &tm);
    return foundation::formatC("%04d-%02d-%02d %02d:%02d:%02d +0000", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                               tm.tm_hour, tm.tm_min, tm.tm_sec);
}

} // namespace filetexts

namespace filetexts {
std::string decimal(std::int64_t value) { return foundation::formatC("%lld", static_cast<long long>(value)); }

void printLine(const std::string& line) {
    dispatch::writeLine(stdout, line);
}
} // namespace filetexts
