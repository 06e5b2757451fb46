#include "platform/foundation/BoundedFile.h"

#include "platform/foundation/Descriptor.h"
#include "platform/foundation/SandboxFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {
namespace {


FileReadStatus fail(FileReadStatus status, std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return status;
}

FileReadStatus failErrno(int code, const std::string& path, const char* verb, std::string* error) {
    const FileReadStatus status =
        code == ENOENT || code == ENOTDIR ? FileReadStatus::missing : FileReadStatus::unreadable;
    return fail(status, error, "The file '" + path + "' could not be " + verb + ": " + std::strerror(code) + ".");
}

FileReadStatus judge(const struct stat& info, const std::string& path, std::uint64_t limit, std::string* error) {
    if (S_ISDIR(info.st_mode))
        return fail(FileReadStatus::notRegularFile, error, "The file '" + path + "' could not be opened: it is a folder.");
    if (!S_ISREG(info.st_mode))
        return fail(FileReadStatus::notRegularFile, error,
                    "The file '" + path + "' could not be opened: it is not a regular file.");
    if (static_cast<std::uint64_t>(info.st_size) > limit) return fail(FileReadStatus::tooLarge, error,
                    "The file '" + path + "' was not read: it is larger than " + byteCountText(limit) + ".");
    return FileReadStatus::ok;
}

FileReadStatus pseudo(const char* fileSystem, const std::string& path, std::string* error) {
    return fail(FileReadStatus::pseudoFile, error,
                "The file '" + path + "' could not be opened: it is on a pseudo file system (" + fileSystem + ").");
}

// The file opened for reading, or the refusal. stat() comes first so that a FIFO
// is never opened at all; O_NONBLOCK keeps open() from waiting should the path
// have been swapped for one in between, and fstat() judges what was opened. A
// script's path is looked at the same way for its file system.
FileReadStatus openChecked(const std::string& path, std::uint64_t limit, int& fd, struct stat& info,
                           std::string* error, PathSource source) {
    fd = -1;
    if (::stat(path.c_str(), &info) != 0) return failErrno(errno, path, "opened", error);
    if (source == PathSource::script)
        if (const char* fileSystem = pseudoFileSystemAt(path)) return pseudo(fileSystem, path, error);
    if (FileReadStatus s = judge(info, path, limit, error); s != FileReadStatus::ok) return s;
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return failErrno(errno, path, "opened", error);
    if (::fstat(fd, &info) != 0) return failErrno(errno, path, "opened", error);
    if (source == PathSource::script)
        if (const char* fileSystem = pseudoFileSystemOf(fd)) return pseudo(fileSystem, path, error);
    return judge(info, path, limit, error);
}

} // namespace

FileReadStatus checkBoundedFile(const std::string& path, std::uint64_t limit, std::string* error,
                                PathSource source) {
    int fd = -1;
    struct stat info {};
    const FileReadStatus status = openChecked(path, limit, fd, info, error, source);
    Descriptor closer(fd);
    return status;
}

FileReadStatus openBoundedFile(const std::string& path, std::uint64_t limit, int& fd, std::string* error,
                               PathSource source) {
    struct stat info {};
    const FileReadStatus status = openChecked(path, limit, fd, info, error, source);
    if (status != FileReadStatus::ok && fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    return status;
}

FileReadStatus readBoundedFile(const std::string& path, std::uint64_t limit, std::string& contents,
                               std::string* error, PathSource source) {
    contents.clear();
    int fd = -1;
    struct stat info {};
    const FileReadStatus status = openChecked(path, limit, fd, info, error, source);
    Descriptor closer(fd);
    if (status != FileReadStatus::ok) return status;

    // One byte more than the size fstat gave, so the read that meets the end needs
    // no second buffer. Files that report no size (those of /proc) or grow while
    // being read get more room, but never more than one byte past the limit.
    const std::uint64_t cap = limit == UINT64_MAX ? limit : limit + 1;
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(info.st_size) + 1, cap)));
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got >= cap) break;
            bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(std::max<std::uint64_t>(got * 2, 65536), cap)));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failErrno(errno, path, "read", error);
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > limit)
        return fail(FileReadStatus::tooLarge, error,
                    "The file '" + path + "' was not read: it is larger than " + byteCountText(limit) + ".");
    bytes.resize(got);
    contents = std::move(bytes);
    return FileReadStatus::ok;
}

std::string byteCountText(std::uint64_t bytes) {
    constexpr std::uint64_t KB = 1024;
    if (bytes >= readlimit::MB && bytes % readlimit::MB == 0) return std::to_string(bytes / readlimit::MB) + " MB";
    if (bytes >= KB && bytes % KB == 0) return std::to_string(bytes / KB) + " KB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

} // namespace foundation
