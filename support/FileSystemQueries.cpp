/*
 * Answers per-path questions with POSIX calls. stat gives existence and kind, access gives the
 * read, write and execute tests, lstat plus the parent folder's stat decide deletability, and
 * statx fills an attribute map. A failed attribute query stores errno and the path in an
 * AttributeError, whose two descriptions build their text with strerror. The helpers in the
 * unnamed namespace convert statx fields and path text for these queries and are not visible
 * outside this file.
 */
#include "support/FileSystemQueries.h"

#include "platform/foundation/CLocale.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fsquery {

namespace {
// Adds seconds and nanoseconds before casting to Date's duration, so tv_sec 5 with tv_nsec
// 500000000 gives 5.5 s; a coarser Date period truncates the sum.
Date toDate(const struct statx_timestamp& ts) {
    return Date(std::chrono::duration_cast<Date::duration>(std::chrono::seconds(ts.tv_sec) +
                                                           std::chrono::nanoseconds(ts.tv_nsec)));
}

std::string fileType(std::uint16_t mode) {
    // Masking with S_IFMT keeps permission bits out of the comparison; a FIFO or any other type
    // falls to the default case.
    switch (mode & S_IFMT) {
    case S_IFDIR: return "NSFileTypeDirectory";
    case S_IFREG: return "NSFileTypeRegular";
    case S_IFLNK: return "NSFileTypeSymbolicLink";
    case S_IFSOCK: return "NSFileTypeSocket";
    case S_IFCHR: return "NSFileTypeCharacterSpecial";
    case S_IFBLK: return "NSFileTypeBlockSpecial";
    default: return "NSFileTypeUnknown";
    }
}

// Trailing slashes are trimmed first, so "a/b/" gives "a" and "/x" gives "/". A bare name gives
// ".", which access and stat resolve against the current directory.
std::string folderOf(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    auto slash = p.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : p.substr(0, slash);
}
} // namespace

Existence fileExists(const std::string& path) {
    struct stat st {};
    // Any stat failure, such as a dangling link or a denied path component, yields both flags
    // false.
    if (::stat(path.c_str(), &st) != 0) return {};
    return {true, S_ISDIR(st.st_mode)};
}

// access tests with the real user and group IDs, not the effective ones.
bool isReadable(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }
bool isWritable(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }
bool isExecutable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

bool isDeletable(const std::string& path) {
    struct stat st {};
    // lstat describes a symbolic link itself, so st_uid is the owner of the entry being removed
    // and not of its target.
    if (::lstat(path.c_str(), &st) != 0) return false;
    const std::string folder = folderOf(path);
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return false;
    // In a sticky folder (such as /tmp) only the owner of the entry or of the folder,
    // or the superuser, may remove an entry, whatever the folder's write permission says.
    struct stat parent {};
    if (::stat(folder.c_str(), &parent) != 0) return false;
    if (!(parent.st_mode & S_ISVTX)) return true;
    const uid_t me = ::geteuid();
    return me == 0 || me == st.st_uid || me == parent.st_uid;
}

std::string AttributeError::localizedDescription() const {
    return "The file \"" + filetexts::lastPathComponent(path) + "\" couldn't be read: " + std::strerror(code);
}

std::string AttributeError::description() const {
    return "Error Domain=NSPOSIXErrorDomain Code=" + filetexts::decimal(code) + " \"" + std::strerror(code) +
           "\" UserInfo={NSFilePath=" + path + "}";
}

std::optional<FileAttributes> attributesOfItem(const std::string& path, AttributeError* error, bool followLinks) {
    struct statx sx {};
    const int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
    // STATX_BTIME is only requested; stx_mask tells whether the file system filled it.
    if (::statx(AT_FDCWD, path.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        // errno is copied immediately, before another library call can overwrite it.
        if (error) *error = AttributeError{errno, path};
        return std::nullopt;
    }
    FileAttributes attributes;
    attributes[NSFileSystemFileNumber] = static_cast<std::int64_t>(sx.stx_ino);
    attributes[NSFileSize] = static_cast<std::int64_t>(sx.stx_size);
    attributes[NSFileModificationDate] = toDate(sx.stx_mtime);
    // Not every file system records a birth time; the modification time stands in for it there.
    attributes[NSFileCreationDate] = toDate((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime);
    attributes["NSFileType"] = fileType(sx.stx_mode);
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    attributes["NSFilePosixPermissions"] = static_cast<std::int64_t>(sx.stx_mode & 07777);
    attributes["NSFileReferenceCount"] = static_cast<std::int64_t>(sx.stx_nlink);
    attributes["NSFileOwnerAccountID"] = static_cast<std::int64_t>(sx.stx_uid);
    attributes["NSFileGroupOwnerAccountID"] = static_cast<std::int64_t>(sx.stx_gid);
    // The major number goes in the high 32 bits and the minor in the low bits, so major 8, minor 1
    // gives 0x800000001.
    attributes["NSFileSystemNumber"] =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(sx.stx_dev_major) << 32) | sx.stx_dev_minor);
    return attributes;
}

} // namespace fsquery
