/*
 * Test fixtures that change process state and undo it: a temporary folder, an environment
 * variable, and descriptor 1 redirected into a temporary file. Helpers beside them read files,
 * list mapped files from /proc/self/maps, run shell commands and run code on a thread with a
 * chosen stack size. Each fixture class makes its change in its constructor and reverses it in its
 * destructor, so a test limits a change to a block. Before every switch of descriptor 1, and
 * before every read of the capture, CaptureStdout flushes the console ring, the C stdout buffer
 * and std::cout, so output queued before the switch lands on the side it was written to.
 */
#include "tests/common/TestSupport.h"

#include "platform/dispatch/ConsoleRing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <pthread.h>
#include <unistd.h>

namespace moqtest {

TempDir::TempDir() {
    // mkdtemp replaces the XXXXXX in place and creates the folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "moq-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    // canonical resolves symbolic links in the temporary path, so paths built from path_ match
    // what the system reports.
    path_ = std::filesystem::canonical(pattern);
}

TempDir::~TempDir() {
    std::error_code ec;
    // Owner permissions are added back to the folder itself first, so the removal can go ahead
    // after a test has taken them away. Errors go into ec because a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

// create_directories throws if the parents cannot be made. Binary mode stores the content byte for
// byte.
std::filesystem::path TempDir::write(const std::string& relative, const std::string& content) const {
    auto p = path_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << content;
    return p;
}

// The old value is saved before anything changes, so the destructor restores it exactly. A
// variable that was unset is unset again, which is kept apart from one set to an empty string.
ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* v = std::getenv(name_.c_str())) old_ = v;
    if (value) setenv(name_.c_str(), value->c_str(), 1);
    else unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (old_) setenv(name_.c_str(), old_->c_str(), 1);
    else unsetenv(name_.c_str());
}

// Order matters here. Everything already buffered is flushed to the real stdout before descriptor
// 1 is pointed at the temporary file, and the original descriptor is kept in saved_ so it can be
// restored.
CaptureStdout::CaptureStdout() {
    dispatch::ConsoleRing::shared().flush(); // what was queued before belongs to no capture
    std::fflush(stdout);
    std::cout.flush();
    file_ = std::tmpfile();
    saved_ = dup(1);
    dup2(fileno(file_), 1);
}

CaptureStdout::~CaptureStdout() { finish(); }

// saved_ also marks whether capturing is still going on. After the first call it is -1, and later
// calls, the destructor's included, return the stored text.
std::string CaptureStdout::finish() {
    if (saved_ < 0) return text_;
    // Records other threads queued for the console are part of what was written.
    dispatch::ConsoleRing::shared().flush();
    std::fflush(stdout);
    std::cout.flush();
    dup2(saved_, 1);
    close(saved_);
    saved_ = -1;
    // Descriptor 1 and file_ shared one file offset, which the writes left at the end, so the file
    // is rewound before reading.
    std::rewind(file_);
    std::ostringstream s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) s.write(buf, static_cast<std::streamsize>(n));
    std::fclose(file_);
    file_ = nullptr;
    text_ = s.str();
    return text_;
}

std::string CaptureStdout::sofar() {
    if (saved_ < 0) return text_;
    // Flushes the same three layers as finish(), so text printed before this call is included.
    dispatch::ConsoleRing::shared().flush();
    std::fflush(stdout);
    std::cout.flush();
    // pread leaves the offset that the writers share where it is.
    std::string text;
    char buf[4096];
    // Reads from offset 0 until pread returns 0 at the end of the file, or an error.
    for (off_t at = 0;;) {
        const ssize_t n = pread(fileno(file_), buf, sizeof buf, at);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        at += n;
    }
    return text;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Entries with no path, or with a bracketed name such as [heap], fail the leading-slash check.
// std::find keeps only the first appearance of a path, since a library maps several regions.
std::vector<std::string> mappedFiles() {
    std::vector<std::string> files;
    std::ifstream maps("/proc/self/maps");
    // address perms offset dev inode path: the path starts after the fifth field.
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string skip, path;
        for (int i = 0; i < 5; ++i) fields >> skip;
        // Reading the rest of the line after skipping spaces keeps a path that contains spaces
        // whole.
        std::getline(fields >> std::ws, path);
        if (path.empty() || path.front() != '/') continue;
        if (std::find(files.begin(), files.end(), path) == files.end()) files.push_back(path);
    }
    return files;
}

bool mapsFileNamed(const std::string& prefix, std::string* found) {
    for (const auto& path : mappedFiles()) {
        // rfind(prefix, 0) can only match at position 0, so it tests for a prefix. Only the file
        // name is compared, so the prefix never matches a folder in the path. The first match in
        // map order wins.
        if (std::filesystem::path(path).filename().string().rfind(prefix, 0) != 0) continue;
        if (found) *found = path;
        return true;
    }
    return false;
}

std::string commandOutput(const std::string& command, int* status) {
    std::string text;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        if (status) *status = -1;
        return text;
    }
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    // pclose returns the shell's wait status, not a plain exit code; status is -1 only when popen
    // fails.
    const int result = ::pclose(pipe);
    if (status) *status = result;
    return text;
}

// On failure, ASSERT_* returns from this void function, so failed attribute setup ends the call
// before any thread starts. pthread_attr_setstacksize fails for sizes below PTHREAD_STACK_MIN.
void runOnStack(std::size_t stackBytes, const std::function<void()>& body) {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, stackBytes), 0);
    pthread_t thread;
    // A captureless lambda converts to the plain function pointer that pthread_create takes.
    auto run = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    // body is passed by address. It outlives the thread because this function joins the thread
    // before returning.
    const int started = pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body));
    // The attributes may be destroyed once pthread_create has returned; the thread already has
    // them.
    pthread_attr_destroy(&attr);
    ASSERT_EQ(started, 0);
    pthread_join(thread, nullptr);
}

} // namespace moqtest
