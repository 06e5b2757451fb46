#include "platform/foundation/AtomicFile.h"

#include "platform/foundation/SandboxFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

bool writeFileAtomically(const URL& destination, const std::string& bytes, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + std::strerror(errno);
        return false;
    };
    const std::string& path = destination.path();
    if (path.empty()) {
        errno = EINVAL;
        return fail("empty path");
    }
    std::string folder = destination.deletingLastPathComponent().path();
    if (folder.empty()) folder = ".";
    std::string temp = folder + "/." + destination.lastPathComponent() + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return fail("cannot create a temporary file in " + folder);
    // Files of a pseudo file system (proc, sys, ...) are the kernel's, not stored bytes.
    if (const char* fileSystem = pseudoFileSystemOf(fd)) {
        ::close(fd);
        ::unlink(temp.c_str());
        errno = EACCES;
        return fail(folder + " is on a pseudo file system (" + fileSystem + ")");
    }
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            int saved = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            errno = saved;
            return fail("cannot write " + temp);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // A replaced file keeps its permissions; a new one is readable by all.
    struct stat existing {};
    fchmod(fd, ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644);
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return fail("cannot flush " + temp);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return fail("cannot rename onto " + path);
    }
    return true;
}

} // namespace foundation
