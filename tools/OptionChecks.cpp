#include "tools/OptionChecks.h"

#include "platform/dispatch/ScriptMemoryPool.h"
#include "platform/foundation/BoundedFile.h"
#include "platform/foundation/CLocale.h"
#include "tools/PendingOutput.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <string_view>
#include <cctype>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

[[noreturn]] void refuseOption(const std::string& message) { throw HostUsageError(message); }

bool asksForHelp(const std::vector<std::string>& arguments) {
    return std::find(arguments.begin(), arguments.end(), "--help") != arguments.end();
}

int reportOutOfMemory(const char* program) {
    // Plain stdio on an unbuffered stream: no allocation where none is left.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: out of memory\n", program);
    return 1;
}

namespace {
const char* memoryProgram = "";
std::terminate_handler previousTerminate = nullptr;

// Ends the program for memory that ran out on any thread: nothing that allocates,
// one line however many threads get here, and standard output flushed unless another
// thread holds it (it may be stuck in here too).
[[noreturn]] void endForMemory() {
    static std::atomic<bool> ending{false};
    if (ending.exchange(true))
        for (;;) ::pause(); // the first thread ends the process
    if (::ftrylockfile(stdout) == 0) {
        std::fflush(stdout);
        ::funlockfile(stdout);
    }
    const std::string_view tail = ": out of memory\n";
    [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, memoryProgram, std::strlen(memoryProgram));
    written = ::write(STDERR_FILENO, tail.data(), tail.size());
    pendingoutput::removeNow(); // no part of an output file is left behind
    ::_exit(1);
}

[[noreturn]] void terminateForMemory() {
    if (std::current_exception()) {
        try {
            throw;
        } catch (const std::bad_alloc&) {
            endForMemory();
        } catch (...) {
        }
    }
    if (previousTerminate) previousTerminate();
    std::abort();
}
} // namespace

void endOnOutOfMemory(const char* program) {
    memoryProgram = program;
    const std::terminate_handler previous = std::set_terminate(terminateForMemory);
    if (previous != terminateForMemory) previousTerminate = previous;
    ScriptMemoryPool::setExhaustedHandler(endForMemory);
}

// A whole unsigned decimal number within [min, max]; anything else is refused.
std::uint64_t parseCount(const std::string& option, const std::string& text, std::uint64_t min, std::uint64_t max) {
    bool digitsOnly = !text.empty() && text.size() <= 19;
    for (char c : text) digitsOnly = digitsOnly && c >= '0' && c <= '9';
    if (!digitsOnly) refuseOption(option + " needs a whole number, not '" + text + "'");
    const std::uint64_t value = std::strtoull(text.c_str(), nullptr, 10);
    if (value < min || value > max)
        refuseOption(option + " must lie between " + std::to_string(min) + " and " + std::to_string(max) + ", not " + text);
    return value;
}

// A finite decimal number in the C locale, the whole text used.
std::optional<double> parseNumber(const std::string& text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
    std::size_t used = 0;
    const double value = foundation::parseDoubleC(text.c_str(), &used);
    if (used != text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

namespace {
// The refusal for a file the bounded reader did not take, in the options' words.
void refuseUnread(const std::string& option, const std::string& path, foundation::FileReadStatus status,
                  std::uint64_t limit) {
    switch (status) {
    case foundation::FileReadStatus::ok: return;
    case foundation::FileReadStatus::missing: refuseOption(option + ": no such file: " + path);
    case foundation::FileReadStatus::notRegularFile: refuseOption(option + ": " + path + " is no regular file");
    case foundation::FileReadStatus::tooLarge:
        refuseOption(option + ": " + path + " is larger than " + foundation::byteCountText(limit));
    case foundation::FileReadStatus::unreadable:
    case foundation::FileReadStatus::pseudoFile: refuseOption(option + ": cannot read " + path);
    }
}
} // namespace

void requireReadableFile(const std::string& option, const std::string& path, std::uint64_t limit) {
    refuseUnread(option, path, foundation::checkBoundedFile(path, limit), limit);
}

std::string readInputFile(const std::string& option, const std::string& path, std::uint64_t limit) {
    std::string bytes;
    refuseUnread(option, path, foundation::readBoundedFile(path, limit, bytes), limit);
    return bytes;
}

// The output's folder must exist and be writable, and the output must not be one of the inputs.
void requireWritableTarget(const std::string& option, const std::string& path) {
    std::error_code error;
    const std::filesystem::path target(path);
    if (std::filesystem::is_directory(target, error)) refuseOption(option + ": " + path + " is a folder");
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    if (!std::filesystem::is_directory(folder, error)) refuseOption(option + ": no such folder: " + folder.string());
    if (::access(folder.c_str(), W_OK) != 0) refuseOption(option + ": cannot write into " + folder.string());
    // Permission bits do not tell everything (read-only or special file systems, the
    // superuser): the target is opened for writing the way it will be written, without
    // changing it, and a file made only for that is removed again.
    const auto status = std::filesystem::symlink_status(target, error);
    if (std::filesystem::exists(status)) {
        if (!std::filesystem::is_regular_file(std::filesystem::status(target, error)))
            refuseOption(option + ": " + path + " is no regular file");
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) refuseOption(option + ": cannot write " + path + " (" + std::strerror(errno) + ")");
        // A write of no bytes changes nothing in a file that takes writes, and fails
        // in one that only looks writable (the files of /proc take the open).
        const bool takesWrites = ::write(fd, "", 0) == 0;
        const int writeError = errno;
        ::close(fd);
        if (!takesWrites) refuseOption(option + ": cannot write " + path + " (" + std::strerror(writeError) + ")");
        // The output takes the name by a rename, which a folder with the sticky bit
        // (/tmp) allows only over a file of one's own (or in a folder of one's own).
        const std::filesystem::path replaced = std::filesystem::canonical(target, error);
        struct stat file {}, holder {};
        if (!error && ::geteuid() != 0 && ::stat(replaced.c_str(), &file) == 0 &&
            ::stat(replaced.parent_path().c_str(), &holder) == 0 && (holder.st_mode & S_ISVTX) &&
            file.st_uid != ::geteuid() && holder.st_uid != ::geteuid())
            refuseOption(option + ": cannot replace " + path +
                         " (it belongs to another user, in a folder where only a file's owner may replace it)");
    } else {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) refuseOption(option + ": cannot create " + path + " (" + std::strerror(errno) + ")");
        ::close(fd);
        ::unlink(path.c_str());
    }
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

