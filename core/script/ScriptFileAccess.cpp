/*
 * Carries out the per-engine access described in ScriptFileAccess.h, and keeps the counts it
 * bounds. attach makes one access per engine and keeps it in the engine's user data, and CleanUp
 * deletes it with the engine. Changes take one path: places_.locate finds the place, openPlace
 * opens its folder, and foundation::openBeneath resolves the rest beneath it. Reads go through
 * foundation::openBoundedFile instead. Each engine counts its own open files and written bytes,
 * and all engines share the atomic openTogether. Callers call takeOpenFile before an open and
 * giveBackOpenFile after the close, and mayWrite before a write and wrote after it.
 */
#include "core/script/ScriptFileAccess.h"
#include "platform/foundation/Descriptor.h"

#include "core/script/ScriptEngine.h"
#include "platform/foundation/BoundedFile.h"

#include <angelscript.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace AngelScript;
using foundation::Descriptor;

namespace {

// The engine user-data slot of the access ("MOQF").
constexpr asPWORD USER_DATA_TYPE = 0x4d4f5146;

// Every script engine of the process together.
std::atomic<unsigned> openTogether{0};

// attach registers this as the engine's cleanup callback for the user-data slot. The destructor it
// runs returns this engine's uncounted open files to the process total.
void CleanUp(asIScriptEngine* engine) { delete static_cast<ScriptFileAccess*>(engine->GetUserData(USER_DATA_TYPE)); }

// The places come from the environment, the same for every script a process loads
// (a run loads several, the default script among them): each note about them is
// said by the first engine that meets it, not again by every later one.
bool placesNoteIsNew(const std::string& note) {
    // Engines of one process may be built on different threads, and this set is shared by all of
    // them, so the mutex guards each insertion.
    static std::mutex mutex;
    static std::set<std::string> said;
    std::lock_guard lock(mutex);
    // insert's second is true only for a note not yet in the set. Two engines meeting the same
    // note therefore print it once, from the first.
    return said.insert(note).second;
}

} // namespace

ScriptFileAccess* ScriptFileAccess::of(asIScriptGeneric* call) {
    // The pointer is the auxiliary given to RegisterObjectMethod. Only methods registered with
    // `access` carry one.
    return static_cast<ScriptFileAccess*>(call->GetAuxiliary());
}

ScriptFileAccess* ScriptFileAccess::attach(asIScriptEngine* engine, ScriptEngine* host) {
    // A second registration on the same engine, such as `file` after `filesystem`, gets the same
    // access, so both types share one open-file count and one write bound.
    if (auto* access = static_cast<ScriptFileAccess*>(engine->GetUserData(USER_DATA_TYPE))) return access;
    auto* access = new ScriptFileAccess(host, foundation::WritablePlaces::fromEnvironment(DOCUMENTS_FOLDER));
    engine->SetUserData(access, USER_DATA_TYPE);
    engine->SetEngineUserDataCleanupCallback(&CleanUp, USER_DATA_TYPE);
    return access;
}

// placeNames_ is initialized from places_ after the move, which is valid because places_ is
// declared first.
ScriptFileAccess::ScriptFileAccess(ScriptEngine* host, foundation::WritablePlaces places)
    : host_(host), places_(std::move(places)), placeNames_(places_.names()) {
    if (host_)
        for (const std::string& note : places_.notes())
            if (placesNoteIsNew(note)) host_->PrintString("filesystem : ERROR: " + note);
}

int ScriptFileAccess::openPlace(const char* function, const char* noun, const char* what, const std::string& shown,
                                const foundation::WritablePlace& place) const {
    const int fd = foundation::WritablePlaces::openPlace(place);
    if (fd >= 0) return fd;
    // errno is saved before refuse, because building the strings and printing may change it. It is
    // restored at the end so the caller still sees why the place would not open.
    const int code = errno;
    if (code == ENOENT)
        refuse(function, noun, shown, std::string(what) + ": the folder " + place.name + " is not there.");
    else if (code == ELOOP || code == ENOTDIR || code == ESTALE)
        refuse(function, noun, shown,
               std::string(what) + ": the folder " + place.name + " is no longer at " + place.real +
                   " (a link or a rename has put something else there).");
    else
        refuse(function, noun, shown, std::string(what) + ": the folder " + place.name + " could not be opened.");
    errno = code;
    return -1;
}

// The sentence for a path that openBeneath refused with `code`; none for a quiet failure.
std::string ScriptFileAccess::beneathReason(int code, const char* what, const foundation::WritablePlace& place,
                                            bool missingIsSaid) {
    // An empty result tells the caller to fail without a line. missingIsSaid picks whether ENOENT
    // and ENOTDIR get a sentence, and every call shown passes true.
    switch (code) {
    case EXDEV:
        // Also an absolute link that stays inside: only relative links within the place are followed.
        return std::string(what) + ": a link on its path is not followed (only a relative one that stays inside the folder " +
               place.name + " is).";
    case ELOOP: return std::string(what) + ": its path holds a link that is not followed.";
    case ENAMETOOLONG: return std::string(what) + ": its path or one of its names is too long.";
    case ENOENT: return missingIsSaid ? std::string(what) + ": the folder it would be in is not there." : std::string();
    case ENOTDIR: return missingIsSaid ? std::string(what) + ": a name on its path is not a folder." : std::string();
    default: return {};
    }
}

ScriptFileAccess::~ScriptFileAccess() {
    // The engine's files are closed by now; whatever was not given back goes back here.
    openTogether.fetch_sub(openFiles_, std::memory_order_relaxed);
}

void ScriptFileAccess::refuse(const char* function, const char* noun, const std::string& path,
                              std::string_view reason) const {
    std::string line;
    // The 64 bytes of room cover the fixed text and the function and noun names, so the appends
    // usually need no reallocation.
    line.reserve(path.size() + reason.size() + 64);
    line += function;
    line += " : ERROR: The ";
    line += noun;
    line += " '";
    line += path;
    line += "' ";
    line += reason;
    if (host_) host_->PrintString(line);
}

std::string ScriptFileAccess::absolute(const std::string& path, const std::string& base) {
    // "a/b" with base "/tmp/x" becomes "/tmp/x/a/b". A path starting with '/' ignores the base.
    // With no base, the working folder is used, and "/" when getcwd fails, for instance on a
    // working folder longer than 4096 bytes.
    if (!path.empty() && path[0] == '/') return foundation::lexicallyAbsolute("/", path);
    if (!base.empty()) return foundation::lexicallyAbsolute(base, path);
    char cwd[4096];
    return foundation::lexicallyAbsolute(::getcwd(cwd, sizeof cwd) ? cwd : "/", path);
}

bool ScriptFileAccess::namesFolder(std::string_view path) { return foundation::namesFolder(path); }

void ScriptFileAccess::refuseFolderPath(const char* function, const char* what, const std::string& shown,
                                        const std::string& path) const {
    // `path` is absolute and has lost its trailing '/', so stat looks at the name before it. For
    // "notes.txt/" with a regular notes.txt, stat succeeds and the entry is not a folder, so the
    // line says a name on its path is not a folder.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        refuse(function, "file", shown, std::string(what) + ": its path names a folder (it ends in '/', '.' or '..').");
    else if (S_ISDIR(info.st_mode))
        refuse(function, "file", shown, "could not be opened: it is a folder.");
    else
        refuse(function, "file", shown, std::string(what) + ": a name on its path is not a folder.");
}

bool ScriptFileAccess::openEntry(const char* function, const char* noun, const char* what, const std::string& shown,
                                 const std::string& path, Entry& entry) const {
    entry = Entry{};
    const auto location = places_.locate(path);
    if (!location) {
        refuse(function, noun, shown,
               std::string(what) + ": it is outside the folders a script may change (" + placeNames_ + ").");
        errno = EACCES;
        return false;
    }
    // An empty rest means the path is the place's own folder, which may not be deleted, moved or
    // made.
    if (location->rest.empty()) {
        refuse(function, noun, shown, std::string(what) + ": it is the folder " + location->place->name + " itself.");
        errno = EACCES;
        return false;
    }
    const std::string& rest = location->rest;
    const std::size_t slash = rest.rfind('/');
    // "sub/dir/x.txt" splits into parent "sub/dir" and name "x.txt". "x.txt" gives an empty
    // parent.
    const std::string parent = slash == std::string::npos ? std::string() : rest.substr(0, slash);
    // The place descriptor closes when this returns. Only the folder opened beneath it goes to the
    // caller.
    Descriptor place(openPlace(function, noun, what, shown, *location->place));
    if (place.get() < 0) return false;
    Descriptor folder(foundation::openBeneath(place.get(), parent, O_PATH | O_DIRECTORY, 0));
    if (folder.get() < 0) {
        // The code is saved across refuse so callers read openBeneath's own errno, including on
        // the quiet ENOENT and ENOTDIR failures.
        const int code = errno;
        const std::string reason = beneathReason(code, what, *location->place, true);
        if (!reason.empty()) refuse(function, noun, shown, reason);
        errno = code;
        return false;
    }
    if (const char* fileSystem = foundation::pseudoFileSystemOf(folder.get())) {
        refuse(function, noun, shown,
               std::string(what) + ": it is on a pseudo file system (" + fileSystem + ").");
        errno = EACCES;
        return false;
    }
    entry.name = slash == std::string::npos ? rest : rest.substr(slash + 1);
    // A path that names a folder changes a folder or nothing: never the file it
    // would name without its last slash.
    struct stat info {};
    // The check uses the shown path, because the absolute one has lost its trailing slash. When
    // nothing is there yet, as in makeDir("new/"), fstatat fails and the change goes ahead.
    if (namesFolder(shown) && ::fstatat(folder.get(), entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISDIR(info.st_mode)) {
        refuse(function, noun, shown, std::string(what) + ": a name on its path is not a folder.");
        errno = ENOTDIR;
        return false;
    }
    // release hands ownership to the caller, which closes the descriptor.
    entry.folder = folder.release();
    return true;
}

int ScriptFileAccess::openForWriting(const char* function, const std::string& shown, const std::string& path,
                                     int flags) {
    static const char* const WHAT = "was not opened for writing";
    if (namesFolder(shown)) {
        refuseFolderPath(function, WHAT, shown, path);
        return -1;
    }
    const auto location = places_.locate(path);
    if (!location) {
        refuse(function, "file", shown,
               std::string(WHAT) + ": it is outside the folders a script may change (" + placeNames_ + ").");
        return -1;
    }
    Descriptor place(openPlace(function, "file", WHAT, shown, *location->place));
    if (place.get() < 0) return -1;
    // O_NONBLOCK keeps a FIFO open from waiting for a reader, so a FIFO with none fails with ENXIO
    // instead. O_NOCTTY keeps a terminal from becoming the controlling one. The mode 0666 is
    // reduced by the umask.
    const auto open = [&](int how) {
        return foundation::openBeneath(place.get(), location->rest, how | O_NONBLOCK | O_NOCTTY, 0666);
    };
    // A file it makes counts as one block against the write bound: made only while one fits.
    bool made = false;
    Descriptor fd(-1);
    // O_EXCL tells exactly whether this call made the file, and only then is a block counted. On
    // EEXIST the existing file is opened without creating.
    if ((flags & O_CREAT) && writable() >= BLOCK) {
        fd.reset(open(flags | O_EXCL));
        made = fd.get() >= 0;
        if (!made && errno == EEXIST) fd.reset(open(flags & ~O_CREAT));
    } else {
        fd.reset(open(flags & ~O_CREAT));
        // A missing file that could not be made because less than a block is left: mayWrite then
        // fails, sets the bound as reached, and says so unless it was said before.
        if (fd.get() < 0 && errno == ENOENT && (flags & O_CREAT)) {
            mayWrite(function, BLOCK); // says the bound, once
            return -1;
        }
    }
    if (fd.get() < 0) {
        // A FIFO without a reader, a folder, a link out, a folder that is not there
        // (the file itself would have been made); anything else (no permission)
        // fails quietly, as the add-on's open does.
        const int code = errno;
        // beneathReason returns nothing for ENXIO and EISDIR, so each of these errors prints one
        // line.
        if (code == ENXIO) refuse(function, "file", shown, "could not be opened: it is not a regular file.");
        if (code == EISDIR) refuse(function, "file", shown, "could not be opened: it is a folder.");
        const std::string reason = beneathReason(code, WHAT, *location->place, true);
        if (!reason.empty()) refuse(function, "file", shown, reason);
        return -1;
    }
    // The block is counted before the checks below. A file made here and then refused stays on
    // disk and stays counted.
    if (made) wrote(BLOCK);
    struct stat info {};
    const char* fileSystem = nullptr;
    // These checks use fstat on the opened descriptor, so they judge what was actually opened and
    // not what the path named earlier.
    if (::fstat(fd.get(), &info) != 0) {
        refuse(function, "file", shown, "could not be opened.");
        return -1;
    }
    if (S_ISDIR(info.st_mode)) {
        refuse(function, "file", shown, "could not be opened: it is a folder.");
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        refuse(function, "file", shown, "could not be opened: it is not a regular file.");
        return -1;
    }
    if ((fileSystem = foundation::pseudoFileSystemOf(fd.get()))) {
        refuse(function, "file", shown,
               std::string("could not be opened: it is on a pseudo file system (") + fileSystem + ").");
        return -1;
    }
    // Its other names may lie anywhere: what is written through this one changes them.
    if (info.st_nlink > 1) {
        refuse(function, "file", shown, std::string(WHAT) + ": it has other names (hard links) that may lie outside the folder " +
                                            location->place->name + ".");
        return -1;
    }
    return fd.release();
}

int ScriptFileAccess::openForReading(const char* function, const std::string& shown, const std::string& path,
                                     std::uint64_t limit) const {
    if (namesFolder(shown)) {
        refuseFolderPath(function, "was not opened for reading", shown, path);
        return -1;
    }
    std::string why;
    int fd = -1;
    const auto status = foundation::openBoundedFile(path, limit, fd, &why, foundation::PathSource::script);
    switch (status) {
    case foundation::FileReadStatus::ok: return fd;
    case foundation::FileReadStatus::missing:
    case foundation::FileReadStatus::unreadable: return -1; // quietly, as the add-on's open
    case foundation::FileReadStatus::notRegularFile:
    case foundation::FileReadStatus::tooLarge:
    case foundation::FileReadStatus::pseudoFile: {
        // The reader's sentence names the path it was given; the line names it as the script did.
        const std::string lead = "The file '" + path + "' ";
        // If why reads "The file '/tmp/a' is too large…", only "is too large…" is kept, and refuse
        // names the file as the script did. A why without that lead is passed on whole.
        refuse(function, "file", shown, why.compare(0, lead.size(), lead) == 0 ? why.substr(lead.size()) : why);
        return -1;
    }
    }
    // Reached only for a status that the switch does not list.
    return -1;
}

bool ScriptFileAccess::takeOpenFile(const char* function, const std::string& shown) {
    // openBoundSaid_ is shared by both bounds, so at most one line is printed until a file is
    // given back.
    if (openFiles_ >= MAX_OPEN_FILES) {
        if (!openBoundSaid_)
            refuse(function, "file", shown,
                   "was not opened: the script holds " + std::to_string(MAX_OPEN_FILES) +
                       " open files, the most a script may hold (until one is closed, further opens fail without a line).");
        openBoundSaid_ = true;
        return false;
    }
    unsigned together = openTogether.load(std::memory_order_relaxed);
    // On failure compare_exchange_weak reloads `together`, so the bound is checked again against
    // the latest total. The shared count never passes MAX_OPEN_FILES_TOGETHER.
    do {
        if (together >= MAX_OPEN_FILES_TOGETHER) {
            if (!openBoundSaid_)
                refuse(function, "file", shown,
                       "was not opened: the scripts of this process hold " + std::to_string(MAX_OPEN_FILES_TOGETHER) +
                           " open files together, the most they may hold (until one is closed, further opens fail "
                           "without a line).");
            openBoundSaid_ = true;
            return false;
        }
    } while (!openTogether.compare_exchange_weak(together, together + 1, std::memory_order_relaxed));
    ++openFiles_;
    return true;
}

void ScriptFileAccess::giveBackOpenFile() {
    // The guard keeps extra calls from underflowing openFiles_ and from taking files this engine
    // never counted out of the process total.
    if (openFiles_ == 0) return;
    --openFiles_;
    openTogether.fetch_sub(1, std::memory_order_relaxed);
    openBoundSaid_ = false; // the next time the bound is met is said again
}

unsigned ScriptFileAccess::openFilesTogether() { return openTogether.load(std::memory_order_relaxed); }

void ScriptFileAccess::lost(const char* function, const char* what, int error) const {
    if (!host_) return;
    char reason[128] = {};
    // Assigning the result to a pointer means the GNU strerror_r is used, which may return a
    // static string instead of filling `reason`. An error of 0 prints no reason.
    const char* text = error != 0 ? ::strerror_r(error, reason, sizeof reason) : nullptr;
    host_->PrintString(std::string(function) + " : ERROR: " + what + (text ? std::string(": ") + text : "") + ".");
}

// Once a write has met the bound, every later one fails, however small: as the line
// says, and so that a script cannot go on filling what is left byte by byte.
bool ScriptFileAccess::mayWrite(const char* function, std::uint64_t bytes) {
    // Once written_ is 64 MiB minus 100, a write of 200 bytes fails and sets the flag. After that,
    // writable() is 0 and a 1-byte write fails too, without a line.
    if (!writeBoundReached_ && bytes <= writable()) return true;
    if (!writeBoundReached_ && host_)
        host_->PrintString(std::string(function) + " : ERROR: The script may write " +
                           foundation::byteCountText(MAX_WRITTEN_BYTES) +
                           " while it is loaded: this write and every later one fail.");
    writeBoundReached_ = true;
    return false;
}

std::uint64_t ScriptFileAccess::cost(int fd, std::uint64_t position, std::uint64_t bytes) {
    struct stat info {};
    // If fcntl fails, its -1 has the O_APPEND bit set, so the write counts only its bytes, as it
    // does when fstat fails.
    if ((::fcntl(fd, F_GETFL) & O_APPEND) || ::fstat(fd, &info) != 0) return bytes; // appends leave no gap
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // For a file of 1000 bytes, 10 bytes at position 5000 count 5010 − 1000 = 4010. The same 10
    // bytes at position 500 count 10.
    return position > size ? std::max(bytes, position + bytes - size) : bytes;
}
