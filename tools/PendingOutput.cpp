#include "tools/PendingOutput.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace pendingoutput {
namespace {

// Read by the signal handler: a fixed buffer and a lock-free flag.
char pendingPath[PATH_MAX + 1];
std::atomic<bool> pending{false};

extern "C" void removePendingAndEnd(int signal) {
    removeNow();
    // The handler was reset on delivery (SA_RESETHAND): raised again, the signal
    // ends the program once this handler returns.
    ::raise(signal);
}

void installHandlers() {
    static const bool installed = [] {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction current {};
            if (::sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
                current.sa_handler != SIG_DFL)
                continue;
            struct sigaction handler {};
            handler.sa_handler = removePendingAndEnd;
            sigemptyset(&handler.sa_mask);
            handler.sa_flags = SA_RESETHAND;
            ::sigaction(signal, &handler, nullptr);
        }
        return true;
    }();
    (void)installed;
}

} // namespace

void arm(const std::string& path) {
    installHandlers();
    pending.store(false);
    std::error_code error;
    // Absolute, so that the name holds wherever the working directory goes.
    const std::string absolute = std::filesystem::absolute(path, error).string();
    if (error || absolute.size() > PATH_MAX) return;
    std::memcpy(pendingPath, absolute.c_str(), absolute.size() + 1);
    pending.store(true);
}

void disarm() { pending.store(false); }

void removeNow() {
    if (pending.exchange(false)) ::unlink(pendingPath);
}

} // namespace pendingoutput
