#pragma once
// Checks shared by the command lines of the tools: whole numbers and decimal
// numbers in range, readable inputs, writable outputs. Each refusal throws
// HostUsageError naming the option.

#include "tools/HostOptions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

[[noreturn]] void refuseOption(const std::string& message);
// True when "--help" is one of the arguments: the program then prints its usage on
// standard output and ends with status 0, doing nothing else.
bool asksForHelp(const std::vector<std::string>& arguments);
// For a std::bad_alloc that reached the program's top: one line on standard error
// ("<program>: out of memory"); answers the exit status, 1.
int reportOutOfMemory(const char* program);
// From here on, memory that runs out where no caller can be told (an allocation the
// script library does not check, a std::bad_alloc no thread catches) ends the program
// with the same line and status 1, never with a signal. Once, at the program's start.
void endOnOutOfMemory(const char* program);
// A whole unsigned decimal number within [min, max].
std::uint64_t parseCount(const std::string& option, const std::string& text, std::uint64_t min, std::uint64_t max);
// A finite decimal number in the C locale, the whole text used; none otherwise.
std::optional<double> parseNumber(const std::string& text);
// A regular file of at most `limit` bytes that can be opened for reading.
void requireReadableFile(const std::string& option, const std::string& path, std::uint64_t limit);
// The whole of such a file.
std::string readInputFile(const std::string& option, const std::string& path, std::uint64_t limit);
// The output's folder must exist and be writable; the output no folder.
void requireWritableTarget(const std::string& option, const std::string& path);
bool sameFile(const std::string& a, const std::string& b);
