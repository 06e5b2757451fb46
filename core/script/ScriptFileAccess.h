#pragma once
// What one script engine's `file` and `filesystem` objects may do with the file
// system, and how much of it they hold. Made with the engine (ConfigureEngine) and
// kept as the engine's user data, so it outlives every script object of the engine.
//
// - No file a script names is opened on a pseudo file system (proc, sys and the like).
// - What a script writes, makes, deletes or moves lies inside the places the sandbox
//   grants the plug-in (foundation::WritablePlaces): its folder in Documents, the
//   Downloads folder, the Music folder and the temp folder, resolved beneath the
//   place's folder so that neither a link nor a rename made meanwhile leads out.
//   Reading regular files elsewhere stays allowed.
// - A script holds at most MAX_OPEN_FILES open files (and the scripts of the process
//   together MAX_OPEN_FILES_TOGETHER), and writes at most MAX_WRITTEN_BYTES while
//   it is loaded, so that what the unit opens and writes itself never fails for it.
//
// Every refusal is one line naming the file and the reason, through the script host.
// Used on whichever thread runs the script, one at a time.

#include "platform/foundation/SandboxFiles.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace AngelScript {
class asIScriptEngine;
class asIScriptGeneric;
}
class ScriptEngine;

class ScriptFileAccess {
public:
    static constexpr unsigned MAX_OPEN_FILES = 32;
    static constexpr unsigned MAX_OPEN_FILES_TOGETHER = 256;
    static constexpr std::uint64_t MAX_WRITTEN_BYTES = std::uint64_t{64} << 20;
    // What a file or folder a script makes counts against MAX_WRITTEN_BYTES: what it
    // takes on disk at least.
    static constexpr std::uint64_t BLOCK = 4096;
    // The plug-in's own folder in Documents.
    static constexpr const char* DOCUMENTS_FOLDER = "MOQ Ornitone";

    // The access of `engine`'s scripts, made from the environment's places when the
    // engine has none yet; it ends with the engine.
    static ScriptFileAccess* attach(AngelScript::asIScriptEngine* engine, ScriptEngine* host);
    // The access a generic call carries, registered with its function as the auxiliary.
    static ScriptFileAccess* of(AngelScript::asIScriptGeneric* call);
    ScriptFileAccess(ScriptEngine* host, foundation::WritablePlaces places);
    ~ScriptFileAccess();
    ScriptFileAccess(const ScriptFileAccess&) = delete;
    ScriptFileAccess& operator=(const ScriptFileAccess&) = delete;

    // One line: "<function> : ERROR: The <noun> '<path>' <reason>".
    void refuse(const char* function, const char* noun, const std::string& path, std::string_view reason) const;

    // One line for data that did not reach a file: "<function> : ERROR: <what>: <the
    // system's reason for `error`>.", or "<what>." without one.
    void lost(const char* function, const char* what, int error) const;

    // The path as the script named it, made absolute against `base` (the working
    // folder when empty) and resolved as text.
    static std::string absolute(const std::string& path, const std::string& base = {});

    // Whether the path as the script named it can only name a folder, as the operating
    // system reads it: it ends in "/", or its last name is "." or "..". Made absolute,
    // the path loses that, and would name the file before the slash.
    static bool namesFolder(std::string_view path);

    // A change at `path` (made absolute already): the folder it lies in, opened
    // beneath its place, and its last name. False, with the refusal line when the
    // sandbox refuses it and quietly when the folder is not there (errno tells).
    // `what` is the refusal's "was not …" part: "was not made", "was not deleted".
    struct Entry {
        int folder = -1; // O_PATH descriptor the caller closes
        std::string name;
    };
    bool openEntry(const char* function, const char* noun, const char* what, const std::string& shown,
                   const std::string& path, Entry& entry) const;

    // Opens the file at `path` (made absolute already) for writing beneath its place:
    // a regular file with one name, on no pseudo file system. -1 with the refusal
    // line. A file it makes counts as BLOCK bytes written.
    int openForWriting(const char* function, const std::string& shown, const std::string& path, int flags);

    // Opens a file for reading anywhere, without blocking: a regular file on no pseudo
    // file system, of at most `limit` bytes. -1 with the refusal line (or quietly when
    // nothing is there).
    int openForReading(const char* function, const std::string& shown, const std::string& path,
                       std::uint64_t limit) const;

    // Open files: take one before opening (false, with one line the first time the
    // bound is met, when the script holds its most); give it back when it closes.
    bool takeOpenFile(const char* function, const std::string& shown);
    void giveBackOpenFile();
    unsigned openFiles() const { return openFiles_; }
    static unsigned openFilesTogether();

    // Bytes written: true when `bytes` more fit, else false with one line; from then
    // on every write fails, without a further line.
    bool mayWrite(const char* function, std::uint64_t bytes);
    // What a write of `bytes` at `position` of the file `fd` counts: the bytes, or the
    // growth of the file when that is more (a write past its end fills the gap).
    static std::uint64_t cost(int fd, std::uint64_t position, std::uint64_t bytes);
    void wrote(std::uint64_t bytes) { written_ += bytes; }
    std::uint64_t written() const { return written_; }
    std::uint64_t writable() const { return writeBoundReached_ ? 0 : MAX_WRITTEN_BYTES - written_; }

    const foundation::WritablePlaces& places() const { return places_; }

private:
    // A file open of a path that names a folder: the refusal line, as the operating
    // system would refuse it. `path` is made absolute already.
    void refuseFolderPath(const char* function, const char* what, const std::string& shown,
                          const std::string& path) const;
    int openPlace(const char* function, const char* noun, const char* what, const std::string& shown,
                  const foundation::WritablePlace& place) const;
    static std::string beneathReason(int code, const char* what, const foundation::WritablePlace& place,
                                     bool missingIsSaid);

    ScriptEngine* host_;
    foundation::WritablePlaces places_;
    std::string placeNames_; // "Documents/MOQ Ornitone, Downloads, Music and temp"
    unsigned openFiles_ = 0;
    bool openBoundSaid_ = false;
    std::uint64_t written_ = 0;
    bool writeBoundReached_ = false;
};
