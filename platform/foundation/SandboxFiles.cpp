/*
 * Decides which folders a sandboxed plug-in may change and opens paths inside them without letting
 * links or ".." lead out. fromEnvironment reads the folders from environment settings. The
 * WritablePlaces constructor then fixes each folder's real path and identity, drops unusable ones
 * with a note, and builds a prefix list sorted deepest first. locate matches an absolute path to a
 * place and the rest below it. A caller then opens the place with openPlace and the rest with
 * openBeneath, which uses openatat2 and falls back to a walk one component at a time where the
 * kernel lacks it.
 */
#include "platform/foundation/SandboxFiles.h"

#include "platform/foundation/Descriptor.h"
#include "platform/foundation/Folders.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace foundation {
namespace {

// File systems whose files are views of the kernel, a process or a device's state
// rather than stored bytes. Writing one can change the process (proc's mem), the
// machine (sys, debugfs, cgroups) or another program's terminal (devpts); reading
// one can block or be endless.
struct PseudoFileSystem {
    // Compared against statfs's f_type; the paired name is what notes and callers report.
    unsigned long magic;
    const char* name;
};
constexpr PseudoFileSystem PSEUDO_FILE_SYSTEMS[] = {
    {0x9fa0, "proc"},           {0x62656572, "sysfs"},     {0x64626720, "debugfs"},
    {0x74726163, "tracefs"},    {0x73636673, "securityfs"}, {0xf97cff8c, "selinuxfs"},
    {0x43415d53, "smackfs"},    {0x5a3c69f0, "apparmorfs"}, {0x27e0eb, "cgroup"},
    {0x63677270, "cgroup2"},    {0x7655821, "resctrl"},    {0xcafe4a11, "bpf"},
    {0x6165676C, "pstore"},     {0xde5e81e4, "efivarfs"},  {0x62656570, "configfs"},
    {0x65735543, "fusectl"},    {0x19800202, "mqueue"},    {0x1cd1, "devpts"},
    {0x42494e4d, "binfmt_misc"}, {0x6e736673, "nsfs"},     {0x50495045, "pipefs"},
    {0x534F434B, "sockfs"},     {0x09041934, "anon_inodefs"}, {0x6c6f6f70, "binderfs"},
    {0x9fa1, "openpromfs"},     {0x9fa2, "usbdevfs"},      {0xabba1974, "xenfs"},
    {0x62646576, "bdevfs"},     {0x444d4142, "dmabuf"},    {0x5345434d, "secretmem"},
    {0x454d444d, "devmem"},
};

const char* pseudoName(const struct statfs& info) {
    // Keeping only the low 32 bits lets a type that arrives sign-extended in a wider signed field
    // still match its entry in the table.
    const auto magic = static_cast<unsigned long>(static_cast<unsigned int>(info.f_type));
    for (const PseudoFileSystem& fs : PSEUDO_FILE_SYSTEMS)
        if (fs.magic == magic) return fs.name;
    return nullptr;
}

// An absolute setting, or below $HOME; none when neither is there.
std::optional<std::string> userFolder(const char* variable, const char* belowHome) {
    if (auto value = environmentValue(variable)) {
        // A relative setting is dropped, not taken as below $HOME or the working directory.
        if ((*value)[0] != '/') return std::nullopt;
        return lexicallyAbsolute("/", *value);
    }
    auto home = environmentValue("HOME");
    if (!home || (*home)[0] != '/') return std::nullopt;
    return lexicallyAbsolute("/", *home + "/" + belowHome);
}

// Sets `rest` to the part below `folder`. For example, "/h/Music/a/b" in "/h/Music" gives "a/b",
// and "/h/Music" itself gives "". "/h/Musical" fails, because the character after the prefix must
// be '/'. Both arguments are expected in lexicallyAbsolute form.
bool within(const std::string& path, const std::string& folder, std::string& rest) {
    if (folder == "/") {
        rest = path.size() > 1 ? path.substr(1) : std::string();
        return true;
    }
    if (path.compare(0, folder.size(), folder) != 0) return false;
    if (path.size() == folder.size()) {
        rest.clear();
        return true;
    }
    if (path[folder.size()] != '/') return false;
    rest = path.substr(folder.size() + 1);
    return true;
}

// The real path of `folder`; for one not there (yet), that of its deepest existing
// parent and the rest as written.
std::string realPathOf(const std::string& folder) {
    std::string head = folder, tail;
    for (;;) {
        // For example, with "/h/Music/New" not there and "/h/Music" resolving to "/d/Music", the
        // loop strips "/New" into the tail and returns "/d/Music/New".
        if (char* real = ::realpath(head.c_str(), nullptr)) {
            std::string out = real;
            std::free(real);
            if (tail.empty()) return out;
            // The tail already starts with '/', so appending it to "/" would double the slash.
            return out == "/" ? tail : out + tail;
        }
        // Even "/" did not resolve, so the path is returned as written.
        if (head == "/" || head.empty()) return folder;
        const std::size_t slash = head.rfind('/');
        tail = head.substr(slash) + tail;
        head = slash == 0 ? "/" : head.substr(0, slash);
    }
}

} // namespace

int WritablePlaces::openPlace(const WritablePlace& place) {
    struct open_how how {};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    // No link is followed on any component, so a link put in place of the folder or a parent since
    // it was read makes the open fail.
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    long fd;
    do {
        fd = ::syscall(SYS_openat2, AT_FDCWD, place.real.c_str(), &how, sizeof how);
    } while (fd < 0 && (errno == EINTR || errno == EAGAIN));
    if (fd < 0 && errno == ENOSYS) {
        Descriptor root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (root.get() < 0) return -1;
        // place.real is absolute, so dropping its '/' makes it relative to the root descriptor.
        fd = openBeneathByComponents(root.get(), place.real.substr(1), O_PATH | O_DIRECTORY, 0);
    }
    if (fd < 0) return -1;
    Descriptor opened(static_cast<int>(fd));
    struct stat info {};
    if (::fstat(opened.get(), &info) != 0) return -1;
    // With O_PATH and O_NOFOLLOW, the component walk opens a final link as the link itself, so a
    // non-folder here means a link.
    if (!S_ISDIR(info.st_mode)) { // the link itself, from the component walk
        errno = ELOOP;
        return -1;
    }
    // An inode of 0 means the folder did not exist when read, so there is no identity to compare.
    if (place.inode != 0 && (info.st_dev != place.device || info.st_ino != place.inode)) {
        errno = ESTALE;
        return -1;
    }
    // Ownership of the descriptor passes to the caller.
    return opened.release();
}

const char* pseudoFileSystemOf(int fd) {
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0) return nullptr;
    return pseudoName(info);
}

const char* pseudoFileSystemAt(const std::string& path) {
    struct statfs info {};
    if (::statfs(path.c_str(), &info) != 0) return nullptr;
    return pseudoName(info);
}

std::string lexicallyAbsolute(const std::string& base, const std::string& path) {
    // For example, base "/a/b" and path "../c/./d/" give "/a/c/d". A ".." at the root is dropped,
    // so "/.." gives "/".
    const std::string whole = !path.empty() && path[0] == '/' ? path : base + "/" + path;
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    // The `<=` bound makes the last component, after the final slash, also get read.
    while (at <= whole.size()) {
        std::size_t end = whole.find('/', at);
        if (end == std::string::npos) end = whole.size();
        const std::string_view part(whole.data() + at, end - at);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string out;
    for (const std::string_view part : parts) {
        out += '/';
        out += part;
    }
    return out.empty() ? "/" : out;
}

WritablePlaces WritablePlaces::fromEnvironment(const std::string& folderInDocuments) {
    std::vector<WritablePlace> places;
    // The label names the setting the Documents folder came from, so notes blame the right
    // variable.
    if (auto documents = documentsDirectory(); documents && !documents->path().empty() && documents->path()[0] == '/')
        places.push_back({"Documents/" + folderInDocuments,
                          lexicallyAbsolute("/", documents->path() + "/" + folderInDocuments),
                          environmentValue("XDG_DOCUMENTS_DIR") ? "XDG_DOCUMENTS_DIR" : "HOME"});
    if (auto downloads = userFolder("XDG_DOWNLOAD_DIR", "Downloads"))
        places.push_back({"Downloads", *downloads, environmentValue("XDG_DOWNLOAD_DIR") ? "XDG_DOWNLOAD_DIR" : "HOME"});
    if (auto music = userFolder("XDG_MUSIC_DIR", "Music"))
        places.push_back({"Music", *music, environmentValue("XDG_MUSIC_DIR") ? "XDG_MUSIC_DIR" : "HOME"});
    const auto temp = environmentValue("TMPDIR");
    const bool tempSet = temp && (*temp)[0] == '/';
    // /tmp is the fallback and has no variable, so the constructor's notes call it "The folder
    // temp".
    places.push_back({"temp", tempSet ? lexicallyAbsolute("/", *temp) : std::string("/tmp"), tempSet ? "TMPDIR" : ""});
    WritablePlaces made(std::move(places));
    // A relative setting would name another folder in every working directory.
    if (temp && !temp->empty() && !tempSet)
        made.notes_.push_back("TMPDIR is a relative path (" + *temp + "), which names no one folder: the temp folder is /tmp.");
    return made;
}

WritablePlaces::WritablePlaces(std::vector<WritablePlace> places) {
    for (WritablePlace& place : places) {
        // The folder is normalised again, since callers of the constructor may pass folders that
        // are not yet in lexicallyAbsolute form.
        place.folder = lexicallyAbsolute("/", place.folder);
        place.real = realPathOf(place.folder);
        const std::string setting = place.variable.empty() ? "The folder " + place.name : place.variable;
        // Checked on the real path, so a setting such as "/x/.." or a link to "/" is caught too.
        if (place.real == "/") {
            notes_.push_back(setting + " names the root folder (" + place.folder +
                             "): scripts may change nothing there, as it would grant the whole file system.");
            continue;
        }
        if (const char* fileSystem = pseudoFileSystemAt(place.real)) {
            notes_.push_back(setting + " names a folder on a pseudo file system (" + place.folder + ", " + fileSystem +
                             "): scripts may change nothing there.");
            continue;
        }
        struct stat info {};
        // A link can only remain in the real path when it dangles, which is why links pass below.
        const bool there = ::lstat(place.real.c_str(), &info) == 0;
        // A file can never be the folder (a folder not there yet may be made later; a
        // link left dangling is refused when used, as every link on a place's path is).
        if ((there && !S_ISDIR(info.st_mode) && !S_ISLNK(info.st_mode)) || (!there && errno == ENOTDIR)) {
            notes_.push_back(setting + " names " + (there ? "a file, not a folder (" : "a path through a file (") +
                             place.folder + "): scripts may change nothing there.");
            continue;
        }
        // A place not there yet keeps device and inode at 0, and openPlace then skips the identity
        // check.
        if (there) {
            place.device = info.st_dev;
            place.inode = info.st_ino;
        }
        places_.push_back(std::move(place));
    }
    for (std::size_t i = 0; i < places_.size(); ++i) {
        prefixes_.push_back({places_[i].folder, i});
        // Reached through its real path, the folder is the same place.
        if (places_[i].folder != places_[i].real) prefixes_.push_back({places_[i].real, i});
    }
    // The deepest folder first: a place inside another is its own.
    std::stable_sort(prefixes_.begin(), prefixes_.end(),
                     [](const Prefix& a, const Prefix& b) { return a.text.size() > b.text.size(); });
}

// The returned pointer points into places_, so it is valid only while this object lives.
std::optional<WritablePlaces::Location> WritablePlaces::locate(const std::string& absolutePath) const {
    const std::string path = lexicallyAbsolute("/", absolutePath);
    std::string rest;
    // prefixes_ is sorted longest first, so the first match is the deepest place.
    for (const Prefix& prefix : prefixes_)
        if (within(path, prefix.text, rest)) return Location{&places_[prefix.place], rest};
    return std::nullopt;
}

// Examples: "a/" and "a/.." give true; "a" and "" give false. An empty last part counts only when
// a slash precedes it.
bool namesFolder(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return last.empty() ? slash != std::string_view::npos : last == "." || last == "..";
}

int openBeneath(int folderFd, const std::string& relative, int flags, mode_t mode) {
    struct open_how how {};
    how.flags = static_cast<unsigned long long>(flags | O_CLOEXEC);
    // openat2 rejects a mode unless the flags create a file, so it is zeroed otherwise.
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    // An empty path opens the folder itself.
    const char* path = relative.empty() ? "." : relative.c_str();
    for (;;) {
        const long fd = ::syscall(SYS_openat2, folderFd, path, &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        if (errno == EINTR || errno == EAGAIN) continue;
        if (errno != ENOSYS) return -1;
        // Only a kernel without openat2 reaches this fallback; every other failure is returned
        // with openat2's errno.
        return openBeneathByComponents(folderFd, relative, flags, mode);
    }
}

int openBeneathByComponents(int folderFd, const std::string& relative, int flags, mode_t mode) {
    // Like RESOLVE_BENEATH, an absolute path or ".." is refused with EXDEV and not resolved.
    if (!relative.empty() && relative[0] == '/') {
        errno = EXDEV;
        return -1;
    }
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= relative.size()) {
        std::size_t end = relative.find('/', at);
        if (end == std::string::npos) end = relative.size();
        std::string part = relative.substr(at, end - at);
        if (part == "..") {
            errno = EXDEV;
            return -1;
        }
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
        at = end + 1;
    }
    // "" or a path of only "." and slashes opens the folder itself.
    if (parts.empty()) return ::openat(folderFd, ".", flags | O_CLOEXEC, mode);
    Descriptor current(-1);
    int folder = folderFd;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        // O_NOFOLLOW on each parent makes a link fail the walk instead of being followed.
        const int next = ::openat(folder, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) return -1;
        // The intermediate descriptor is kept in `current` while the next component is opened from
        // it.
        current.reset(next);
        folder = next;
    }
    // No link is followed, whatever it leads to (O_PATH alone would take the link itself).
    return ::openat(folder, parts.back().c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

std::string WritablePlaces::names() const {
    std::string names;
    for (std::size_t i = 0; i < places_.size(); ++i) {
        // Commas go between names and "and" before the last. For example, three places give "A, B
        // and the temp folder".
        if (i > 0) names += i + 1 == places_.size() ? " and " : ", ";
        names += places_[i].name == "temp" ? std::string("the temp folder") : places_[i].name;
    }
    return names;
}

} // namespace foundation
