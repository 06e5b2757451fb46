#pragma once
// Text forms shared by the file model, its renderings and the diagnostics:
// path-text rules, dates in the en_US medium style, byte counts in the file
// style. Numbers always go through the C locale.

#include <chrono>
#include <cstdint>
#include <string>

using Date = std::chrono::system_clock::time_point;

namespace filetexts {

// Last component of a path; trailing '/' ignored; "/" stays "/".
std::string lastPathComponent(const std::string& path);
// Text after the last '.' of the last component, or empty.
std::string pathExtension(const std::string& path);
// The path without its last component and the '/' before it ("" when there is none).
std::string deletingLastPathComponent(const std::string& path);
// Number of non-empty components separated by '/'.
std::size_t pathComponentCount(const std::string& path);

// "Jan 5, 2024 at 3:04:05 PM" in local time, English month names whatever the locale.
std::string mediumDateText(Date date);
// Decimal units (1 KB = 1000 bytes), unit chosen by size: "Zero KB", "1 byte",
// "999 bytes", "2 KB", "1.5 MB", "1.23 GB".
std::string fileByteCountText(std::int64_t bytes);
// Decimal text of an integer, "-" in front when negative.
std::string decimal(std::int64_t value);
// "2024-01-05 15:04:05 +0000", the neutral form used in dumps.
std::string dateDescription(Date date);

// Writes the text and a line feed to standard output at once (not through the loggers).
void printLine(const std::string& line);

} // namespace filetexts
