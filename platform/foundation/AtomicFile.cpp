/*
 * Writes a file by putting the bytes into a freshly created temporary file in the destination
 * folder, flushing it, copying the old file's mode and renaming it over the destination. Every
 * failure removes the temporary file and reports the failing step with the errno text.
 * writeFileAtomically works on a path; writeFileAtomicallyIn works beneath a folder descriptor
 * with exclusive, non-following creation. Both consult refusesReplacing first and name their
 * temporaries through temporaryNameBeside.
 */
#include "platform/foundation/AtomicFile.h"

#include "platform/foundation/SandboxFiles.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

std::string temporaryNameBeside(const std::string& name, const std::string& tail) {
    std::size_t kept = name.size();
    // Example, where NAME_MAX is 255 and the tail is ".XXXXXX": a 255-byte name would need 263
    // bytes, so 247 are kept and the result is exactly 255 bytes, or fewer if the cut falls inside
    // a multi-byte character. A tail that alone fills NAME_MAX keeps none of the name.
    if (1 + kept + tail.size() > NAME_MAX) {
        kept = NAME_MAX > 1 + tail.size() ? NAME_MAX - 1 - tail.size() : 0;
        // Never half a character: a UTF-8 continuation byte does not start the cut.
        while (kept > 0 && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) --kept;
    }
    return "." + name.substr(0, kept) + tail;
}

void failWritesPastFileSizeLimit() {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) != 0) return;
    // Only the default disposition is replaced. sa_handler is read only when SA_SIGINFO is clear,
    // and any handler or ignore already set stays.
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL) std::signal(SIGXFSZ, SIG_IGN);
}

bool refusesReplacing(int folderFd, const std::string& name) {
    // The test uses the effective IDs; a failure for any other reason, such as a missing file,
    // does not refuse.
    if (::faccessat(folderFd, name.c_str(), W_OK, AT_EACCESS) != 0)
        return errno == EACCES || errno == EPERM || errno == EROFS;
    struct stat st {};
    // Example: mode 0444 has no write bit, so even a process the access test let through is
    // refused, with errno EACCES.
    if (::fstatat(folderFd, name.c_str(), &st, 0) != 0 || (st.st_mode & 0222) != 0) return false;
    errno = EACCES;
    return true;
}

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
    struct stat standing {};
    // A link at the path is not a regular file under lstat, so the check applies only when the
    // path itself is a regular file.
    if (::lstat(path.c_str(), &standing) == 0 && S_ISREG(standing.st_mode) && refusesReplacing(AT_FDCWD, path))
        return fail(path + " may not be written");
    std::string folder = destination.deletingLastPathComponent().path();
    if (folder.empty()) folder = ".";
    std::string temp = folder + "/" + temporaryNameBeside(destination.lastPathComponent(), ".XXXXXX");
    // mkstemp fills the six X's with a new name and creates it exclusively, so no existing file is
    // written.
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
    // A short write continues from where it stopped, and EINTR retries the same write.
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
    // stat follows a link, so a replaced link's target lends its mode.
    fchmod(fd, ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644);
    // The bytes reach the disk before the rename makes them visible under the destination name.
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

bool writeFileAtomicallyIn(int folderFd, const std::string& name, const std::string& bytes, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + std::strerror(errno);
        return false;
    };
    struct stat existing {};
    // A link at name is examined as a link, not through its target.
    const bool present = ::fstatat(folderFd, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (present && !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode)) {
        errno = EINVAL;
        return fail(name + " is not a regular file");
    }
    if (present && S_ISREG(existing.st_mode) && refusesReplacing(folderFd, name))
        return fail(name + " may not be written");
    // A name of our own beside it; another writer's name is skipped.
    static std::atomic<unsigned> serial{0};
    std::string temp;
    int fd = -1;
    // Names run .name.<pid>.<serial>. An existing name moves on to the next serial, any other
    // error ends the search at once, and 100 collisions give up. O_EXCL with O_NOFOLLOW never
    // opens something already there.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = temporaryNameBeside(name, "." + std::to_string(::getpid()) + "." + std::to_string(serial++));
        fd = ::openat(folderFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail("cannot create a temporary file beside " + name);
    // Removes the temporary file while keeping the errno that fail() reports.
    const auto discard = [&](const std::string& what) {
        const int saved = errno;
        ::unlinkat(folderFd, temp.c_str(), 0);
        errno = saved;
        return fail(what);
    };
    if (const char* fileSystem = pseudoFileSystemOf(fd)) {
        ::close(fd);
        errno = EACCES;
        return discard(std::string("the folder is on a pseudo file system (") + fileSystem + ")");
    }
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int saved = errno;
            ::close(fd);
            errno = saved;
            return discard("cannot write " + temp);
        }
        written += static_cast<std::size_t>(n);
    }
    ::fchmod(fd, present && S_ISREG(existing.st_mode) ? (existing.st_mode & 07777) : 0644);
    if (::fsync(fd) != 0 || ::close(fd) != 0) return discard("cannot flush " + temp);
    // renameat replaces the directory entry name itself, so a link there is swapped for the new
    // file rather than followed.
    if (::renameat(folderFd, temp.c_str(), folderFd, name.c_str()) != 0) return discard("cannot rename onto " + name);
    return true;
}

} // namespace foundation
