#include "platform/audio/LibraryProbe.h"

#include "platform/foundation/BoundedFile.h"
#include "platform/foundation/Descriptor.h"
#include "platform/foundation/Folders.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The cache holds a line per library version, about 80 bytes; past this it starts over.
constexpr std::uint64_t PROBE_CACHE_BYTES = 16 * 1024;
// What is kept of the probe's output: the loader's line is its last.
constexpr std::size_t PROBE_OUTPUT_BYTES = 4096;
// A damaged library can also leave the loader waiting for ever (segments in the
// wrong order did, now and then). A sound one loads in well under a second, the view
// library with Qt too, also in a sanitizer build on a loaded machine.
constexpr int PROBE_SECONDS = 60;
// How long the probe's output may stay quiet before it is asked whether it ended.
constexpr int PROBE_QUIET_MS = 100;

std::string probeCacheLine(const struct stat& file, const std::string& entry) {
    const auto time = [](const timespec& t) { return std::to_string(t.tv_sec) + '.' + std::to_string(t.tv_nsec); };
    return std::to_string(file.st_dev) + ' ' + std::to_string(file.st_ino) + ' ' + std::to_string(file.st_size) + ' ' +
           time(file.st_mtim) + ' ' + time(file.st_ctim) + ' ' + entry + '\n';
}

bool probeCacheHolds(const std::string& cacheFile, const std::string& line) {
    std::string contents;
    if (cacheFile.empty() ||
        foundation::readBoundedFile(cacheFile, PROBE_CACHE_BYTES, contents) != foundation::FileReadStatus::ok)
        return false;
    for (std::size_t at = contents.find(line); at != std::string::npos; at = contents.find(line, at + 1))
        if (at == 0 || contents[at - 1] == '\n') return true;
    return false;
}

// Appends the line; a cache that cannot be written only costs the next start a probe.
void rememberProbe(const std::string& cacheFile, const std::string& line) {
    if (cacheFile.empty()) return;
    std::error_code ec;
    fs::create_directories(fs::path(cacheFile).parent_path(), ec);
    foundation::Descriptor fd(::open(cacheFile.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    auto size = static_cast<std::uint64_t>(info.st_size);
    if (size + line.size() > PROBE_CACHE_BYTES) {
        if (::ftruncate(fd.get(), 0) != 0) return;
        size = 0;
    }
    // A write past a file-size limit would end a program that does not ignore SIGXFSZ.
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size + line.size() > limit.rlim_cur)
        return;
    [[maybe_unused]] const ssize_t written = ::write(fd.get(), line.data(), line.size());
}

bool sameFileVersion(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

std::string cannotProbe(const std::string& why) { return "it could not be tried in a process of its own (" + why + ")"; }

// How the probe ended, as the cause of a library that does not load; empty when it loaded.
std::string probeOutcome(int status, const std::string& output) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    if (WIFEXITED(status) && WEXITSTATUS(status) == LIBRARY_PROBE_REFUSED) {
        std::string text = output;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        if (const auto lineStart = text.rfind('\n'); lineStart != std::string::npos) text.erase(0, lineStart + 1);
        return text.empty() ? "the loader refused it" : text;
    }
    std::string how;
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* name = ::sigabbrev_np(signal);
        const char* text = ::strsignal(signal);
        how = name ? std::string("SIG") + name : "signal " + std::to_string(signal);
        if (text) how += std::string(" (") + text + ")";
    } else {
        how = "status " + std::to_string(WEXITSTATUS(status));
    }
    return "the library is damaged: loading it in a process of its own ended with " + how;
}

// A process that ignores SIGCHLD (as it may have been started: the setting outlives
// exec) keeps no status of its ended children, and the probe's verdict would be
// lost; for the probe's run the default holds, and the setting is restored after.
class ChildStatusKept {
public:
    ChildStatusKept() {
        if (::sigaction(SIGCHLD, nullptr, &before_) != 0) return;
        const bool ignored = !(before_.sa_flags & SA_SIGINFO) && before_.sa_handler == SIG_IGN;
        if (!ignored && !(before_.sa_flags & SA_NOCLDWAIT)) return;
        struct sigaction kept = before_;
        if (ignored) kept.sa_handler = SIG_DFL;
        kept.sa_flags &= ~SA_NOCLDWAIT;
        changed_ = ::sigaction(SIGCHLD, &kept, nullptr) == 0;
    }
    ~ChildStatusKept() {
        if (changed_) ::sigaction(SIGCHLD, &before_, nullptr);
    }
    ChildStatusKept(const ChildStatusKept&) = delete;
    ChildStatusKept& operator=(const ChildStatusKept&) = delete;

private:
    struct sigaction before_ {};
    bool changed_ = false;
};

// Runs the probe program over the library: the cause when it does not load.
std::string runLibraryProbe(const std::string& program, const std::string& path, const std::string& entry) {
    const ChildStatusKept childStatus;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return cannotProbe(std::strerror(errno));
    foundation::Descriptor readEnd(ends[0]);
    foundation::Descriptor writeEnd(ends[1]);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    // Its own output (the library's constructors may print) is not the host's; the
    // loader's text comes through the pipe.
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string arguments[] = {program, path, entry};
    char* argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data(), nullptr};
    pid_t child = -1;
    const int spawnError = ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    writeEnd.reset();
    if (spawnError != 0) return cannotProbe(program + ": " + std::strerror(spawnError));

    // The probe's output ends when the pipe does, which a process started by the
    // library's constructors may hold open (and write to) long after the probe
    // ended: so whether the probe ended is asked too, at the latest whenever the
    // pipe stays quiet for a moment.
    std::string output;
    char chunk[1024];
    const auto readChunk = [&] {
        const ssize_t n = ::read(readEnd.get(), chunk, sizeof chunk);
        if (n > 0) {
            output.append(chunk, static_cast<std::size_t>(n));
            if (output.size() > PROBE_OUTPUT_BYTES) output.erase(0, output.size() - PROBE_OUTPUT_BYTES);
        }
        return n;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(PROBE_SECONDS);
    bool timedOut = false;
    bool reaped = false;
    int status = 0;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            ::kill(child, SIGKILL);
            break;
        }
        pollfd ready{readEnd.get(), POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), PROBE_QUIET_MS)));
        if (polled < 0 && errno == EINTR) continue;
        if (polled < 0) break;
        if (polled > 0) {
            const ssize_t n = readChunk();
            if (n == 0 || (n < 0 && errno != EINTR)) break;
        }
        if (::waitpid(child, &status, WNOHANG) == child) {
            reaped = true;
            // What it wrote just before it ended, as much as is kept.
            pollfd more{readEnd.get(), POLLIN, 0};
            for (std::size_t drained = 0; drained < PROBE_OUTPUT_BYTES && ::poll(&more, 1, 0) > 0; drained += sizeof chunk)
                if (readChunk() <= 0) break;
            break;
        }
    }
    while (!reaped && ::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return cannotProbe(std::strerror(errno));
    if (timedOut)
        return "the library is damaged: loading it in a process of its own did not end within " +
               std::to_string(PROBE_SECONDS) + " s";
    return probeOutcome(status, output);
}

} // namespace

std::string libraryProbeProgram() {
    static const std::string program = [] {
        static const char anchor = 0; // an address inside the platform library, whatever links it
        Dl_info info{};
        if (!::dladdr(&anchor, &info) || !info.dli_fname || !*info.dli_fname)
            return std::string();
        std::error_code ec;
        const fs::path library = fs::canonical(info.dli_fname, ec);
        return ec ? std::string() : (library.parent_path() / "moqplatform" / LIBRARY_PROBE_PROGRAM).string();
    }();
    return program;
}

std::string libraryProbeCacheFile() {
    fs::path base;
    if (const auto cache = foundation::environmentValue("XDG_CACHE_HOME"); cache && fs::path(*cache).is_absolute())
        base = *cache; // a relative one counts as unset
    else if (const auto home = foundation::environmentValue("HOME"))
        base = fs::path(*home) / ".cache";
    else
        return {};
    return (base / "moqplatform" / "loadable-libraries").string();
}

LibraryProbeVerdict probeLibraryApart(const std::string& path, const struct stat& file, const std::string& entry) {
    const std::string cacheFile = libraryProbeCacheFile();
    const std::string line = probeCacheLine(file, entry);
    if (probeCacheHolds(cacheFile, line)) return {};
    const std::string program = libraryProbeProgram();
    if (program.empty()) return {cannotProbe("the platform library's folder is unknown"), false};
    LibraryProbeVerdict verdict{runLibraryProbe(program, path, entry), true};
    if (!verdict.cause.empty()) return verdict;
    // The verdict holds for the version the probe loaded: one replaced meanwhile is tried at its next load.
    struct stat now {};
    if (::stat(path.c_str(), &now) == 0 && sameFileVersion(now, file)) rememberProbe(cacheFile, line);
    return verdict;
}
