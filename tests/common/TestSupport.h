#pragma once
// Small fixtures for the test suites.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moqtest {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // Writes a file below the folder (parents made as needed) and returns its path.
    std::filesystem::path write(const std::string& relative, const std::string& content) const;

private:
    std::filesystem::path path_;
};

// Sets (or, given std::nullopt, unsets) an environment variable for the fixture's lifetime.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Captures everything written to file descriptor 1 (printf, std::cout, write(1, ...)).
class CaptureStdout {
public:
    CaptureStdout();
    ~CaptureStdout();
    CaptureStdout(const CaptureStdout&) = delete;
    CaptureStdout& operator=(const CaptureStdout&) = delete;

    // Stops capturing (idempotent) and returns what was written.
    std::string finish();
    // What was written so far; capturing goes on. Lets a test wait for a line.
    std::string sofar();

private:
    int saved_ = -1;
    std::FILE* file_ = nullptr;
    std::string text_;
};

std::string readFile(const std::filesystem::path& path);

// What a shell command writes to standard output; `status` gets its exit status
// (-1 when it could not be run).
std::string commandOutput(const std::string& command, int* status = nullptr);

// The files this process maps (libraries among them), each path once, from /proc/self/maps.
std::vector<std::string> mappedFiles();
// Whether a mapped file's name starts with `prefix` ("libQt6Widgets" matches
// "/usr/lib/…/libQt6Widgets.so.6"); `found` gets that file's path.
bool mapsFileNamed(const std::string& prefix, std::string* found = nullptr);

// Runs body on a new thread whose stack holds `stackBytes` and waits for it, so a
// recursion that needs more stack ends the test instead of passing unseen.
void runOnStack(std::size_t stackBytes, const std::function<void()>& body);

} // namespace moqtest
