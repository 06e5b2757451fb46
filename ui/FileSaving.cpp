#include "ui/FileSaving.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filesaving {
namespace {

std::string reason(const std::string& what, int err) { return what + ": " + std::strerror(err); }

// Closes the descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    int release() {
        const int f = fd;
        fd = -1;
        return f;
    }
};

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

bool readAll(int fd, std::string& out, off_t size) {
    out.resize(std::size_t(size));
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break; // shrank meanwhile
        done += std::size_t(n);
    }
    out.resize(done);
    return true;
}

bool maySkipPermission(int err) { return err == EACCES || err == EPERM || err == EROFS; }

enum class Outcome { replaced, notHere, failed };

// The temporary-file road. notHere: the folder or the file's identity rules it out,
// and nothing was changed.
Outcome replaceThroughTemporary(const std::string& path, const struct stat& old, const std::string& bytes,
                                std::string& error) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = folder + "/." + name + ".XXXXXX";
    Fd file{::mkstemp(temp.data())};
    if (file.fd < 0) {
        if (maySkipPermission(errno)) return Outcome::notHere;
        error = reason("cannot create a temporary file in " + folder, errno);
        return Outcome::failed;
    }
    const auto giveUp = [&](Outcome outcome, const std::string& what, int err) {
        ::unlink(temp.c_str());
        if (outcome == Outcome::failed) error = reason(what, err);
        return outcome;
    };
    // The new file must be the old one's in all but its inode: owner and group first
    // (a change of owner clears the set-id bits), then the mode.
    struct stat made {};
    if (::fstat(file.fd, &made) != 0) return giveUp(Outcome::failed, "cannot inspect " + temp, errno);
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) && ::fchown(file.fd, old.st_uid, old.st_gid) != 0)
        return giveUp(Outcome::notHere, "", 0);
    if (::fchmod(file.fd, old.st_mode & 07777) != 0) return giveUp(Outcome::failed, "cannot set the mode of " + temp, errno);
    if (!writeAll(file.fd, bytes)) return giveUp(Outcome::failed, "cannot write " + temp, errno);
    if (::fsync(file.fd) != 0) return giveUp(Outcome::failed, "cannot flush " + temp, errno);
    if (::close(file.release()) != 0) return giveUp(Outcome::failed, "cannot flush " + temp, errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        // A sticky folder keeps others' files from being replaced.
        const int err = errno;
        return giveUp(maySkipPermission(err) ? Outcome::notHere : Outcome::failed, "cannot rename onto " + path, err);
    }
    return Outcome::replaced;
}

// The in-place road: the same inode, so owner, mode and every link stay. The new
// text goes over the old from the start and the file is then cut to its length,
// so a text no longer than the old one never needs new room on the disk.
std::optional<std::string> rewriteInPlace(const std::string& path, const std::string& bytes) {
    Fd file{::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (file.fd < 0) return reason("cannot open " + path, errno);
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) return reason("cannot inspect " + path, errno);
    if (!S_ISREG(st.st_mode)) return "not a regular file: " + path;
    std::string old;
    if (!readAll(file.fd, old, st.st_size)) return reason("cannot read " + path, errno);
    if (!writeAll(file.fd, bytes) || ::ftruncate(file.fd, off_t(bytes.size())) != 0 || ::fsync(file.fd) != 0) {
        const int err = errno;
        // Put the old text back; the failure is reported whether or not that works.
        if (writeAll(file.fd, old) && ::ftruncate(file.fd, off_t(old.size())) == 0) ::fsync(file.fd);
        return reason("cannot write " + path, err);
    }
    if (::close(file.release()) != 0) return reason("cannot write " + path, errno);
    return std::nullopt;
}
} // namespace

std::optional<std::string> replaceFileContents(const std::string& path, const std::string& bytes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return reason("cannot inspect " + path, errno);
    if (!S_ISREG(st.st_mode)) return "not a regular file: " + path;
    // A second link would keep the old text under its other name.
    if (st.st_nlink == 1) {
        std::string error;
        switch (replaceThroughTemporary(path, st, bytes, error)) {
        case Outcome::replaced: return std::nullopt;
        case Outcome::failed: return error;
        case Outcome::notHere: break;
        }
    }
    return rewriteInPlace(path, bytes);
}

std::string lineBreakOf(const std::string& text) {
    const std::size_t at = text.find_first_of("\r\n");
    if (at == std::string::npos || text[at] == '\n') return "\n";
    return at + 1 < text.size() && text[at + 1] == '\n' ? "\r\n" : "\r";
}

std::string withLineBreaks(const std::string& text, const std::string& lineBreak) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            out += c;
            continue;
        }
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out += lineBreak;
    }
    return out;
}

} // namespace filesaving
