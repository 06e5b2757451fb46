#pragma once
// What the sandbox lets a plug-in reach of the file system, for paths that code the
// plug-in runs (a script) names: no file on a pseudo file system (proc, sys and the
// like, whose files are the kernel's and the process's own insides), and changes only
// inside the places the sandbox grants: the plug-in's own folder in Documents, the
// Downloads folder, the Music folder and the temp folder. A path inside a place is
// resolved beneath the place's folder, so that no link, "..", or rename made
// meanwhile leads out of it. Any thread; nothing here keeps a descriptor open.

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace foundation {

// The name of the pseudo file system the open descriptor's file lies on ("proc",
// "sysfs", ...), or null for one that stores files (and when it cannot be told).
const char* pseudoFileSystemOf(int fd);
// The same for what is at `path` (links followed); null also when nothing is there.
const char* pseudoFileSystemAt(const std::string& path);

// A folder the plug-in may change, as the environment names it.
struct WritablePlace {
    WritablePlace(std::string name_, std::string folder_, std::string variable_ = {})
        : name(std::move(name_)), folder(std::move(folder_)), variable(std::move(variable_)) {}

    std::string name;     // as people read it: "Documents/MOQ Ornitone", "Downloads", "Music", "temp"
    std::string folder;   // absolute, without "." or ".." and without a trailing slash
    std::string variable; // the setting it comes from ("XDG_MUSIC_DIR"), for what is said of it
    // Fixed when the places are read: the folder's real path (links resolved; for a
    // folder not there yet, that of its deepest existing parent, and the rest as
    // written). Each use opens it without following any link.
    std::string real;
    dev_t device = 0; // the folder's identity then (0, 0 when it was not there)
    ino_t inode = 0;
};

class WritablePlaces {
public:
    // The places of a plug-in whose folder in Documents is `folderInDocuments`:
    // $XDG_DOCUMENTS_DIR (else ~/Documents) / folderInDocuments, $XDG_DOWNLOAD_DIR (else
    // ~/Downloads), $XDG_MUSIC_DIR (else ~/Music), $TMPDIR (else /tmp). Relative
    // settings and those that need an unset $HOME are left out; a relative TMPDIR is
    // said in notes(), as /tmp serves instead.
    static WritablePlaces fromEnvironment(const std::string& folderInDocuments);
    // A place whose real path is "/" (it would grant the whole file system), lies on
    // a pseudo file system or is (or lies beneath) a file is left out, with a sentence
    // in notes().
    explicit WritablePlaces(std::vector<WritablePlace> places);

    // Opens the place's folder (O_PATH) at its real path, following no link: -1 with
    // errno ELOOP or ENOTDIR when a link now stands on that path, ESTALE when another
    // folder was renamed into it since the places were read, ENOENT when it is not there.
    static int openPlace(const WritablePlace& place);

    struct Location {
        const WritablePlace* place = nullptr;
        std::string rest; // below the place's folder, "" for the folder itself; never holds "." or ".."
    };
    // The place an absolute path lies in, the deepest one when places nest. The path
    // is taken as written ("." and ".." are resolved as text); the place's folder is
    // also recognised under its real path, should it be reached through a link.
    std::optional<Location> locate(const std::string& absolutePath) const;

    const std::vector<WritablePlace>& places() const { return places_; }
    // The places as a sentence names them: "Documents/MOQ Ornitone, Downloads, Music and the temp folder".
    std::string names() const;
    // Why places were left out, one sentence each ("TMPDIR names the root folder ...").
    const std::vector<std::string>& notes() const { return notes_; }

private:
    struct Prefix {
        std::string text;
        std::size_t place;
    };
    std::vector<WritablePlace> places_;
    std::vector<Prefix> prefixes_;
    std::vector<std::string> notes_;
};

// `path` made absolute against `base` (when relative) and resolved as text: no "."
// or ".." component, no doubled or trailing slash ("/" stays "/").
std::string lexicallyAbsolute(const std::string& base, const std::string& path);

// Whether a path as written names a folder: it ends in '/', '.' or '..', so it never
// names the file it would reach without them.
bool namesFolder(std::string_view path);

// Opens `relative` (no "..", not absolute) beneath the folder `folderFd` with open(2)'s
// flags and mode: every link on the way must stay beneath it, and none of the
// process's magic links (/proc/self/fd/...) is followed. -1 with errno when not:
// EXDEV for a path that would leave the folder, ELOOP for a magic link. Uses openat2;
// where the kernel lacks it, each component is opened in turn and no link at all
// is followed (ELOOP).
int openBeneath(int folderFd, const std::string& relative, int flags, mode_t mode);
// The component-by-component way on its own (for tests).
int openBeneathByComponents(int folderFd, const std::string& relative, int flags, mode_t mode);

} // namespace foundation
