// What a script's `file` and `filesystem` objects may reach: nothing on a pseudo file
// system (proc, sys), changes only inside the places the sandbox grants (the plug-in's
// folder in Documents, Downloads, Music, the temp folder), resolved beneath the place
// so that no link or rename leads out; and at most 32 open files and 64 MB written
// while a script is loaded. Each refusal is one line naming the file and the reason.

#include "tests/core/script/ScriptHostFixture.h"

#include "core/script/ScriptFileAccess.h"

#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The list of granted places that closes every "outside" refusal line; TheRootFolderIsNoPlace
// builds its own list without the temp folder, because there the temp folder grants nothing.
const std::string PLACES = "(Documents/MOQ Ornitone, Downloads, Music and the temp folder).";

// Every file below `folder`, as paths relative to it.
std::set<std::string> FilesBelow(const fs::path& folder) {
    // Collects folders as well as files, since the recursive iterator yields both. A folder that
    // holds a.txt therefore shows up both as itself and as "folder/a.txt". The standard iterator
    // throws if `folder` cannot be opened.
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files.insert(fs::relative(entry.path(), folder).string());
    return files;
}

// Members are built in declaration order after the base, so `dir` exists before `root` reads it.
// Each path exists before the ScopedEnv that reads it, so the environment points at these folders
// before the constructor body runs.
class ScriptSandboxTest : public ScriptHostTest {
protected:
    ScriptSandboxTest() {
        // Creating `plugin` also creates `documents` above it. Downloads, Music and the temp
        // folder must exist for writes inside them to reach their files.
        for (const fs::path& folder : {plugin, downloads, music, temp, outside}) fs::create_directories(folder);
        // The content "outside" is what the tests later read back to show that no refused write,
        // move or copy touched this file.
        std::ofstream(outside / "target.txt") << "outside";
    }

    // Runs `body` as the process call (it returns an int) and gives its result.
    int Process(const std::string& body, const std::string& globals = "") {
        // The script is ENTRIES, then the optional globals, then an int onProcess wrapping `body`.
        // A load must succeed (0) before the body can run at all.
        EXPECT_EQ(Setup(std::string(ENTRIES) + globals + "int onProcess() {\n" + body + "\n}\n"), 0);
        // Discards the lines printed while loading, so the caller's own Drain sees only the lines
        // from the run. The script stays loaded: callers FinalizeScript it themselves.
        Drain();
        return host.Execute_Process();
    }
    static std::string Line(const std::string& function, const std::string& noun, const std::string& path,
                            const std::string& reason) {
        // The exact line a refusal prints, for example ">: file::open() : ERROR: The file '/x'
        // could not be opened: …". Each helper below only fills in the reason.
        return ">: " + function + " : ERROR: The " + noun + " '" + path + "' " + reason;
    }
    static std::string Outside(const std::string& path, const std::string& what = "was not opened for writing",
                               const std::string& function = "file::open()", const std::string& noun = "file") {
        // With the defaults, Outside("/proc/self/mem") gives the file::open() write refusal ending
        // in "it is outside the folders a script may change" followed by PLACES. The other
        // arguments reuse it for makeDir, deleteFile, move and copyFile.
        return Line(function, noun, path, what + ": it is outside the folders a script may change " + PLACES);
    }
    static std::string LinkRefused(const std::string& path, const std::string& place,
                               const std::string& what = "was not opened for writing",
                               const std::string& function = "file::open()", const std::string& noun = "file") {
        // `place` is the name the line gives the granted folder, such as "temp". The reason says a
        // relative link is followed only while it stays inside that folder.
        return Line(function, noun, path,
                    what + ": a link on its path is not followed (only a relative one that stays inside the folder " +
                        place + " is).");
    }
    static std::string FolderNotThere(const std::string& path, const std::string& function = "file::open()") {
        // The line for a target whose parent folder is missing; copyFile passes its own function
        // name.
        return Line(function, "file", path, "was not opened for writing: the folder it would be in is not there.");
    }
    static std::string Pseudo(const std::string& path, const std::string& fileSystem,
                              const std::string& function = "file::open()") {
        // `fileSystem` is the kind named in the line: "proc" for /proc and "sysfs" for /sys.
        return Line(function, "file", path, "could not be opened: it is on a pseudo file system (" + fileSystem + ").");
    }

    // Every folder the tests use lies below the fixture's own folder, so no test touches the real
    // home folders.
    const fs::path root = dir.path();
    const fs::path documents = root / "Documents";
    // Only this folder below Documents is a place; the rest of Documents is refused, as the
    // "other.txt" case shows.
    const fs::path plugin = documents / "MOQ Ornitone";
    const fs::path downloads = root / "Downloads";
    const fs::path music = root / "Music";
    const fs::path temp = root / "tmp";
    const fs::path outside = root / "outside";
    // These four variables are what the sandbox reads to find its places; the temp folder comes
    // from TMPDIR.
    moqtest::ScopedEnv documentsEnv{"XDG_DOCUMENTS_DIR", documents.string()};
    moqtest::ScopedEnv downloadsEnv{"XDG_DOWNLOAD_DIR", downloads.string()};
    moqtest::ScopedEnv musicEnv{"XDG_MUSIC_DIR", music.string()};
    moqtest::ScopedEnv tempEnv{"TMPDIR", temp.string()};
};

TEST_F(ScriptSandboxTest, FilesAreReadAnywhereButOnPseudoFileSystemsAndWrittenOnlyInsideThePlaces) {
    // Each link below is made directly in the temp folder, so every link case is judged against
    // the place "temp".
    fs::create_directories(temp / "sub");
    fs::create_symlink(outside, temp / "out");                   // absolute, out of the place
    fs::create_symlink("../outside", temp / "relout");           // relative, out of the place
    fs::create_symlink(outside / "target.txt", temp / "file-link");
    // A relative link that resolves inside temp is followed, which is how through.txt ends up in
    // temp/sub.
    fs::create_symlink("sub", temp / "inner-link");              // stays inside: followed
    fs::create_symlink(temp / "sub", temp / "absolute-in");      // absolute, though inside: not followed
    // This points through /proc at the host's standard output. It is refused as a link on the
    // path, before any pseudo-file-system check is reached.
    fs::create_symlink("/proc/self/fd/1", temp / "magic");
    // hard.txt is a second name for outside/target.txt that lies inside temp. Writing through it
    // would change the file outside, so it is refused even though its path is inside.
    fs::create_hard_link(outside / "target.txt", temp / "hard.txt");
    const std::string t = temp.string();
    // `result` is what open returns; `line` is the one line the run must print, or nothing when
    // empty.
    struct Case {
        std::string path, mode;
        int result;
        std::string line; // none when empty
    };
    // Cases run in order against the same folders. The plug-in's a.txt is first truncated with "w"
    // and then appended with "a", each writing one 'x', so it ends up as "xx".
    std::vector<Case> cases = {
        // The host's own memory, through /proc.
        {"/proc/self/mem", "a", -1, Outside("/proc/self/mem")},
        {"/proc/self/mem", "w", -1, Outside("/proc/self/mem")},
        {"/proc/self/mem", "r", -1, Pseudo("/proc/self/mem", "proc")},
        {"/proc/self/status", "r", -1, Pseudo("/proc/self/status", "proc")},
        // Each place takes writes, and appends.
        {(plugin / "a.txt").string(), "w", 0, ""},
        {(plugin / "a.txt").string(), "a", 0, ""},
        {(downloads / "a.txt").string(), "w", 0, ""},
        {(music / "a.txt").string(), "w", 0, ""},
        {t + "/a.txt", "w", 0, ""},
        {t + "/inner-link/through.txt", "w", 0, ""},
        // Documents outside the plug-in's own folder, and everywhere else, does not.
        {(documents / "other.txt").string(), "w", -1, Outside((documents / "other.txt").string())},
        {(outside / "new.txt").string(), "w", -1, Outside((outside / "new.txt").string())},
        {(outside / "target.txt").string(), "a", -1, Outside((outside / "target.txt").string())},
        {t + "/../outside/dots.txt", "w", -1, Outside(t + "/../outside/dots.txt")},
        // Links out of a place.
        {t + "/out/link.txt", "w", -1, LinkRefused(t + "/out/link.txt", "temp")},
        {t + "/relout/link.txt", "a", -1, LinkRefused(t + "/relout/link.txt", "temp")},
        {t + "/file-link", "w", -1, LinkRefused(t + "/file-link", "temp")},
        {t + "/magic", "a", -1, LinkRefused(t + "/magic", "temp")},
        {t + "/absolute-in/x.txt", "w", -1, LinkRefused(t + "/absolute-in/x.txt", "temp")},
        {t + "/" + std::string(4100, 'n'), "w", -1,
         Line("file::open()", "file", t + "/" + std::string(4100, 'n'),
              "was not opened for writing: its path or one of its names is too long.")},
        {t + "/hard.txt", "w", -1,
         Line("file::open()", "file", t + "/hard.txt",
              "was not opened for writing: it has other names (hard links) that may lie outside the folder temp.")},
        // Inside a place, but the folder it would be in is not there.
        {t + "/missing/new.txt", "w", -1, FolderNotThere(t + "/missing/new.txt")},
        {t + "/missing/new.txt", "a", -1, FolderNotThere(t + "/missing/new.txt")},
        {t + "/hard.txt/new.txt", "w", -1,
         Line("file::open()", "file", t + "/hard.txt/new.txt",
              "was not opened for writing: a name on its path is not a folder.")},
        // Reading regular files elsewhere stays as it was; a missing file read is quiet.
        {(outside / "target.txt").string(), "r", 0, ""},
        {t + "/missing/new.txt", "r", -1, ""},
        {t + "/file-link", "r", 0, ""},
    };
    // Some systems have no such sysfs file, so this case is added only where it exists.
    if (fs::exists("/sys/kernel/uevent_seqnum"))
        cases.push_back({"/sys/kernel/uevent_seqnum", "r", -1, Pseudo("/sys/kernel/uevent_seqnum", "sysfs")});
    for (const Case& c : cases) {
        // The global c_mode carries the mode into the script, so that only a file opened for
        // writing or appending gets an 'x'. A read-mode open is never written to.
        EXPECT_EQ(Process("file f; int r = f.open('" + c.path + "', '" + c.mode + "');\n"
                          "if (r == 0 && c_mode != 'r') f.writeString('x');\n"
                          "return r;",
                          "const string c_mode = '" + c.mode + "';\n"),
                  c.result)
            << c.path << " " << c.mode;
        // Exactly one line is expected per refusal, and none for success or for a missing file
        // read.
        const auto lines = Drain();
        EXPECT_EQ(lines, c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line})
            << c.path << " " << c.mode;
        // Unloads the script after each case, so the next Process starts from a fresh one.
        host.FinalizeScript();
    }
    EXPECT_EQ(moqtest::readFile(plugin / "a.txt"), "xx");
    EXPECT_EQ(moqtest::readFile(downloads / "a.txt"), "x");
    EXPECT_EQ(moqtest::readFile(music / "a.txt"), "x");
    // The write through inner-link landed in the real temp/sub.
    EXPECT_EQ(moqtest::readFile(temp / "sub" / "through.txt"), "x");
    // Nothing refused left a trace outside: no new.txt, dots.txt or link.txt appears, and
    // target.txt keeps its content.
    EXPECT_EQ(FilesBelow(outside), (std::set<std::string>{"target.txt"}));
    EXPECT_EQ(moqtest::readFile(outside / "target.txt"), "outside");
    // other.txt was refused, so Documents holds only the plug-in's folder and its a.txt.
    EXPECT_EQ(FilesBelow(documents), (std::set<std::string>{"MOQ Ornitone", "MOQ Ornitone/a.txt"}));
}

TEST_F(ScriptSandboxTest, RelativePathsCountFromTheWorkingFolder) {
    // The working folder is process-wide, so it is saved here and put back at the end for the
    // tests that follow.
    const fs::path before = fs::current_path();
    fs::current_path(temp);
    // "relative.txt" resolves against the working folder in effect when the script runs, which is
    // temp here and so granted.
    EXPECT_EQ(Process("file f; return f.open('relative.txt', 'w');"), 0);
    fs::current_path(outside);
    EXPECT_EQ(Process("file f; return f.open('relative.txt', 'w');"), -1);
    // The line repeats the path as the script gave it, not the resolved one.
    EXPECT_EQ(Drain(), std::vector<std::string>{Outside("relative.txt")});
    // Restored before the checks below, which use absolute paths anyway.
    fs::current_path(before);
    EXPECT_TRUE(fs::exists(temp / "relative.txt"));
    EXPECT_FALSE(fs::exists(outside / "relative.txt"));
}

TEST_F(ScriptSandboxTest, TheFileSystemChangesOnlyInsideThePlaces) {
    // The absolute link temp/out leads out of the place. file-link is a link inside temp whose
    // target is outside.
    fs::create_symlink(outside, temp / "out");
    fs::create_symlink(outside / "target.txt", temp / "file-link");
    fs::create_directories(outside / "empty");
    std::ofstream(temp / "m.txt") << "moved";
    // Short names for the four folders the calls below are built from.
    const std::string t = temp.string(), o = outside.string(), m = music.string(), d = downloads.string();
    struct Case {
        std::string call;
        int result;
        std::string line;
    };
    // Order matters. copy.txt in Music is made before the cases that read it. m.txt stays in temp
    // through the two refused moves until it goes to Downloads. changeCurrentPath yields a bool,
    // so -2 marks a failed change before the relative makeDir.
    const Case cases[] = {
        {"makeDir('" + plugin.string() + "/made')", 0, ""},
        {"makeDir('" + o + "/made')", -1, Outside(o + "/made", "was not made", "filesystem::makeDir()", "folder")},
        {"makeDir('" + t + "/missing/made')", -1,
         Line("filesystem::makeDir()", "folder", t + "/missing/made",
              "was not made: the folder it would be in is not there.")},
        {"makeDir('" + t + "/" + std::string(300, 'n') + "')", -1,
         Line("filesystem::makeDir()", "folder", t + "/" + std::string(300, 'n'), "was not made: its name is too long.")},
        {"makeDir('" + t + "/out/made')", -1,
         LinkRefused(t + "/out/made", "temp", "was not made", "filesystem::makeDir()", "folder")},
        {"deleteFile('" + o + "/target.txt')", -1,
         Outside(o + "/target.txt", "was not deleted", "filesystem::deleteFile()")},
        {"deleteFile('" + t + "/out/target.txt')", -1,
         LinkRefused(t + "/out/target.txt", "temp", "was not deleted", "filesystem::deleteFile()")},
        {"deleteFile('" + t + "/file-link')", 0, ""}, // the link itself, which is inside
        {"removeDir('" + o + "/empty')", -1, Outside(o + "/empty", "was not removed", "filesystem::removeDir()", "folder")},
        {"removeDir('" + t + "')", -1,
         Line("filesystem::removeDir()", "folder", t, "was not removed: it is the folder temp itself.")},
        {"removeDir('" + t + "/out')", -1, ""}, // a link is no folder to remove: it stays
        {"move('" + o + "/target.txt', '" + t + "/taken.txt')", -1,
         Outside(o + "/target.txt", "was not moved", "filesystem::move()", "file or folder")},
        {"move('" + t + "/m.txt', '" + o + "/m.txt')", -1,
         Outside(o + "/m.txt", "was not moved there", "filesystem::move()", "file or folder")},
        {"move('" + t + "/m.txt', '" + t + "/out/m.txt')", -1,
         LinkRefused(t + "/out/m.txt", "temp", "was not moved there", "filesystem::move()", "file or folder")},
        {"move('" + t + "/m.txt', '" + d + "/m.txt')", 0, ""},
        {"copyFile('" + o + "/target.txt', '" + m + "/copy.txt')", 0, ""}, // read from anywhere
        {"copyFile('" + m + "/copy.txt', '" + o + "/copy.txt')", -1,
         Outside(o + "/copy.txt", "was not opened for writing", "filesystem::copyFile()")},
        {"copyFile('/proc/self/status', '" + t + "/status.txt')", -1,
         Pseudo("/proc/self/status", "proc", "filesystem::copyFile()")},
        {"copyFile('" + m + "/copy.txt', '" + m + "/copy.txt')", -1, ""}, // onto itself: kept whole
        {"copyFile('" + m + "/copy.txt', '" + t + "/missing/copy.txt')", -1,
         FolderNotThere(t + "/missing/copy.txt", "filesystem::copyFile()")},
        {"changeCurrentPath('" + t + "') ? fs.makeDir('relative') : -2", 0, ""},
    };
    // Each call is made on a fresh `filesystem fs` inside the script.
    for (const Case& c : cases) {
        EXPECT_EQ(Process("filesystem fs; return fs." + c.call + ";"), c.result) << c.call;
        EXPECT_EQ(Drain(), c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line}) << c.call;
        host.FinalizeScript();
    }
    EXPECT_TRUE(fs::is_directory(plugin / "made"));
    EXPECT_TRUE(fs::is_directory(temp / "relative"));
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(temp / "file-link")));
    EXPECT_EQ(moqtest::readFile(downloads / "m.txt"), "moved");
    EXPECT_EQ(moqtest::readFile(music / "copy.txt"), "outside");
    // removeDir on the link returned -1 with no line and left it in place.
    EXPECT_TRUE(fs::is_symlink(temp / "out"));
    // The only entry added outside is the "empty" folder the test made itself; removeDir, makeDir,
    // move and copyFile all left outside untouched.
    EXPECT_EQ(FilesBelow(outside), (std::set<std::string>{"target.txt", "empty"}));
    EXPECT_EQ(moqtest::readFile(outside / "target.txt"), "outside");
}

// A path that ends in "/" (or whose last name is "." or "..") names a folder, as the
// operating system reads it: it never opens, makes, empties, deletes or moves the file
// that the same path without its slash would name. Folders are still made, moved and
// removed through such paths.
TEST_F(ScriptSandboxTest, APathThatNamesAFolderNeverReachesAFile) {
    // keep.txt is a regular file, so "keep.txt/" names a folder that cannot exist. sub is a real
    // folder.
    fs::create_directories(temp / "sub");
    std::ofstream(temp / "keep.txt") << "keep";
    const std::string t = temp.string();
    // Builds the line for a path whose name before the trailing "/" or "." is a file, so it cannot
    // be a folder.
    const auto notAFolder = [](const std::string& function, const std::string& noun, const std::string& path,
                               const std::string& what) {
        return Line(function, noun, path, what + ": a name on its path is not a folder.");
    };
    struct Case {
        std::string call; // a `file f` and a `filesystem fs` are there
        int result;
        std::string line;
    };
    // "nope/" is refused for naming a folder even though nothing is there. "keep.txt/" is refused
    // for reading too, and an existing folder opened as a file gives "it is a folder". The last
    // four cases show that trailing slashes still work for makeDir, move and removeDir.
    const Case cases[] = {
        {"f.open('" + t + "/nope/', 'w')", -1,
         Line("file::open()", "file", t + "/nope/",
              "was not opened for writing: its path names a folder (it ends in '/', '.' or '..').")},
        {"f.open('" + t + "/keep.txt/', 'w')", -1,
         notAFolder("file::open()", "file", t + "/keep.txt/", "was not opened for writing")},
        {"f.open('" + t + "/keep.txt/', 'a')", -1,
         notAFolder("file::open()", "file", t + "/keep.txt/", "was not opened for writing")},
        {"f.open('" + t + "/keep.txt/.', 'w')", -1,
         notAFolder("file::open()", "file", t + "/keep.txt/.", "was not opened for writing")},
        {"f.open('" + t + "/keep.txt/', 'r')", -1,
         notAFolder("file::open()", "file", t + "/keep.txt/", "was not opened for reading")},
        {"f.open('" + t + "/sub/', 'w')", -1, Line("file::open()", "file", t + "/sub/", "could not be opened: it is a folder.")},
        {"f.open('" + t + "/sub/', 'r')", -1, Line("file::open()", "file", t + "/sub/", "could not be opened: it is a folder.")},
        {"fs.deleteFile('" + t + "/keep.txt/')", -1,
         notAFolder("filesystem::deleteFile()", "file", t + "/keep.txt/", "was not deleted")},
        {"fs.move('" + t + "/keep.txt/', '" + t + "/moved.txt')", -1,
         notAFolder("filesystem::move()", "file or folder", t + "/keep.txt/", "was not moved")},
        {"fs.move('" + t + "/keep.txt', '" + t + "/moved/')", -1,
         Line("filesystem::move()", "file or folder", t + "/keep.txt",
              "was not moved: it is not a folder, and '" + t + "/moved/' names a folder.")},
        {"fs.copyFile('" + t + "/keep.txt/', '" + t + "/copy.txt')", -1,
         notAFolder("filesystem::copyFile()", "file", t + "/keep.txt/", "was not opened for reading")},
        {"fs.copyFile('" + t + "/keep.txt', '" + t + "/copy/')", -1,
         Line("filesystem::copyFile()", "file", t + "/copy/",
              "was not opened for writing: its path names a folder (it ends in '/', '.' or '..').")},
        // Folders, as before.
        {"fs.makeDir('" + t + "/made/')", 0, ""},
        {"fs.move('" + t + "/made/', '" + t + "/renamed/')", 0, ""},
        {"fs.makeDir('" + t + "/gone/')", 0, ""},
        {"fs.removeDir('" + t + "/gone/')", 0, ""},
    };
    for (const Case& c : cases) {
        // The script declares both objects, so each call can use `f` or `fs`.
        EXPECT_EQ(Process("file f; filesystem fs; return " + c.call + ";"), c.result) << c.call;
        EXPECT_EQ(Drain(), c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line}) << c.call;
        host.FinalizeScript();
    }
    // No call through a slashed path opened, emptied, moved or deleted keep.txt.
    EXPECT_EQ(moqtest::readFile(temp / "keep.txt"), "keep");
    EXPECT_TRUE(fs::is_directory(temp / "renamed"));
    // Only keep.txt, sub and the renamed folder remain. gone/ was removed, and nope, moved.txt,
    // copy.txt and copy were never made.
    EXPECT_EQ(FilesBelow(temp), (std::set<std::string>{"keep.txt", "sub", "renamed"}));
}

// While the script writes and makes folders below "race", another thread keeps swapping
// "race" for a link out of the place: nothing ever lands outside.
TEST_F(ScriptSandboxTest, ARenameMeanwhileLeadsNothingOutOfThePlace) {
    fs::create_directories(temp / "race");
    // `swap` is an absolute link to `outside`. Exchanging its name with "race" makes the path
    // temp/race lead out of the place.
    fs::create_symlink(outside, temp / "swap");
    // `done` stops the swapper; `swaps` counts exchanges that succeeded, so the test can tell the
    // race really happened.
    std::atomic<bool> done{false};
    std::atomic<long> swaps{0};
    std::thread swapper([&] {
        const std::string race = (temp / "race").string(), swap = (temp / "swap").string();
        while (!done.load()) {
            // RENAME_EXCHANGE swaps the two names in one step, so at any moment temp/race is
            // either the real folder or the link, never missing.
            if (::renameat2(AT_FDCWD, race.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
        }
    });
    const std::string r = (temp / "race").string();
    // Each of 500 rounds tries an open and write, a makeDir, a copy from outside, and a rename.
    // `n` counts the first three when they succeed; the rename's result is ignored.
    const int written = Process("int n = 0; filesystem fs;\n"
                                "for (int i = 0; i < 500; i++) {\n"
                                "  file f; if (f.open('" + r + "/f' + i + '.txt', 'w') == 0) { f.writeString('x'); n++; }\n"
                                "  f.close();\n"
                                "  if (fs.makeDir('" + r + "/d' + i) == 0) n++;\n"
                                "  if (fs.copyFile('" + (outside / "target.txt").string() + "', '" + r + "/c' + i) == 0) n++;\n"
                                "  fs.move('" + r + "/f' + i + '.txt', '" + r + "/g' + i + '.txt');\n"
                                "}\n"
                                "return n;");
    // Stopped only after the script has returned, so the swapping overlapped the whole run.
    done = true;
    swapper.join();
    // At least one exchange must have happened, or the test proves nothing.
    EXPECT_GT(swaps.load(), 0);
    EXPECT_GT(written, 0); // the real folder was in place some of the time
    // Every line printed must be a link refusal: while the link stood at "race", every failure
    // came from the sandbox refusing it.
    for (const std::string& line : Drain())
        EXPECT_NE(line.find("a link on its path is not followed"), std::string::npos) << line;
    // outside holds only target.txt, so no file, folder, copy or renamed file reached it through
    // the link.
    EXPECT_EQ(FilesBelow(outside), (std::set<std::string>{"target.txt"}));
}

// Music lies inside Downloads. Renaming a folder above Music and putting a link in
// its stead re-points Music: it is refused, not followed out.
TEST_F(ScriptSandboxTest, APlaceRePointedByARenameIsRefused) {
    // `proj` is a link inside Downloads (here `home`) pointing at `outside`, which has its own
    // Music folder as a decoy.
    const fs::path home = root / "home";
    fs::create_directories(home / "sub/Music");
    fs::create_directories(outside / "Music");
    fs::create_symlink(outside, home / "proj");
    // These override the fixture's Downloads and Music for this test only, putting Music at
    // home/sub/Music inside Downloads.
    moqtest::ScopedEnv downloadsHere{"XDG_DOWNLOAD_DIR", home.string()};
    moqtest::ScopedEnv musicHere{"XDG_MUSIC_DIR", (home / "sub/Music").string()};
    const std::string h = home.string(), canary = h + "/sub/Music/CANARY";
    // Both moves stay inside Downloads and succeed (otherwise -1 or -2). Afterwards home/sub is
    // the link, and home/sub/Music leads to outside/Music. Both later calls are refused: -1 + 10 ×
    // -1 = -11.
    EXPECT_EQ(Process("filesystem fs; file f;\n"
                      "if (fs.move('" + h + "/sub', '" + h + "/sub.old') != 0) return -1;\n"
                      "if (fs.move('" + h + "/proj', '" + h + "/sub') != 0) return -2;\n"
                      "return f.open('" + canary + "', 'w') + 10 * fs.makeDir('" + h + "/sub/Music/d');"),
              -11);
    const std::string why = ": the folder Music is no longer at " + h +
                            "/sub/Music (a link or a rename has put something else there).";
    EXPECT_EQ(Drain(), (std::vector<std::string>{Line("file::open()", "file", canary, "was not opened for writing" + why),
                                                 Line("filesystem::makeDir()", "folder", h + "/sub/Music/d",
                                                      "was not made" + why)}));
    // outside/Music holds neither CANARY nor d.
    EXPECT_EQ(FilesBelow(outside), (std::set<std::string>{"target.txt", "Music"}));
}

// The root folder as the temp folder grants nothing: said once, when the script is loaded.
TEST_F(ScriptSandboxTest, TheRootFolderIsNoPlace) {
    // "/tmp/../.." resolves to "/", which would grant the whole file system.
    moqtest::ScopedEnv tempRoot{"TMPDIR", "/tmp/../.."};
    const std::string places = "(Documents/MOQ Ornitone, Downloads and Music).";
    // Whether the two opens are refused shows the real /tmp is not granted either: with TMPDIR
    // refused, no temp folder is a place.
    ASSERT_EQ(Setup(std::string(ENTRIES) +
                    "int onProcess() { file f; return f.open('/moq-canary', 'w') + f.open('/tmp/moq-canary', 'w'); }\n"),
              0);
    // The note is printed while loading, before any call runs.
    EXPECT_EQ(Drain(), (std::vector<std::string>{">: filesystem : ERROR: TMPDIR names the root folder (/): scripts may "
                                                 "change nothing there, as it would grant the whole file system."}));
    // Both opens return -1, so the sum is -2.
    EXPECT_EQ(host.Execute_Process(), -2);
    EXPECT_EQ(Drain(), (std::vector<std::string>{
                           Line("file::open()", "file", "/moq-canary",
                                "was not opened for writing: it is outside the folders a script may change " + places),
                           Line("file::open()", "file", "/tmp/moq-canary",
                                "was not opened for writing: it is outside the folders a script may change " + places)}));
}

// What the environment's settings are is said by the first script a process loads,
// not again by each later one (a run loads the default script before the user's).
TEST_F(ScriptSandboxTest, ANoteOnThePlacesIsSaidOnceAProcess) {
    // Relative, and named after this test's own folder: no other script of the process met it.
    const std::string relative = "scratch/" + root.filename().string();
    // A relative TMPDIR is refused, and the note names the fallback /tmp. The value is unique to
    // this test, so no earlier load in the process can already have printed it.
    moqtest::ScopedEnv tempRelative{"TMPDIR", relative};
    const std::string note = ">: filesystem : ERROR: TMPDIR is a relative path (" + relative +
                             "), which names no one folder: the temp folder is /tmp.";
    const std::string script = std::string(ENTRIES) + "void onProcess() {}\n";
    // The first load prints the note.
    ASSERT_EQ(Setup(script), 0);
    EXPECT_EQ(Drain(), std::vector<std::string>{note});
    // Three more loads of the same setting print nothing, as the note is printed once per process.
    for (int again = 0; again < 3; ++again) {
        ASSERT_EQ(Setup(script), 0);
        EXPECT_EQ(Drain(), std::vector<std::string>{});
    }
}

TEST_F(ScriptSandboxTest, AnIncludeOnAPseudoFileSystemIsNotRead) {
    // An #include of a /proc file fails the load, so Setup returns -1.
    EXPECT_EQ(Setup("#include '/proc/self/status'\n" + std::string(ENTRIES) + "void onProcess() {}\n"), -1);
    // The refusal may come among other build lines, so any line containing it is accepted.
    bool said = false;
    for (const std::string& line : Drain())
        said = said || line.find("The file '/proc/self/status' could not be opened: it is on a pseudo file system "
                                 "(proc).") != std::string::npos;
    EXPECT_TRUE(said);
}

// ---- bounds ----------------------------------------------------------------------------------

const std::string KEEP_FILES = "array<file@> kept;\n"
                               "int OpenMany(const string &in folder, int count) {\n"
                               "  for (int i = 0; i < count; i++) {\n"
                               "    file f; if (f.open(folder + '/o' + kept.length() + '-' + i, 'w') == 0) kept.insertLast(f);\n"
                               "  }\n"
                               "  return kept.length();\n"
                               "}\n";

TEST_F(ScriptSandboxTest, AScriptHoldsAtMost32OpenFilesAndTheUnitStillOpensItsOwn) {
    // A process with few descriptors to spare: the script's bound leaves the rest to the unit.
    struct rlimit before {};
    // The original limit is kept so the test can put it back at the end.
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    // Counts the descriptors open now by listing /proc/self/fd.
    const long inUse = std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
    struct rlimit tight = before;
    tight.rlim_cur = static_cast<rlim_t>(inUse + 48);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);

    const std::string t = temp.string();
    // Names are "o<kept>-<i>", so the first refused open is the 33rd try, made with 32 kept and i
    // = 32, giving "o32-32". The line says later opens stay silent.
    EXPECT_EQ(Process("return OpenMany('" + t + "', 1000);", KEEP_FILES), 32);
    EXPECT_EQ(Drain(), (std::vector<std::string>{
                           Line("file::open()", "file", t + "/o32-32",
                                "was not opened: the script holds 32 open files, the most a script may hold (until "
                                "one is closed, further opens fail without a line).")}));
    // The process-wide count across all loaded scripts; only this script holds files here.
    EXPECT_EQ(ScriptFileAccess::openFilesTogether(), 32u);
    std::vector<int> own;
    // These must succeed under the tight limit, which shows the script's bound left the process
    // its own descriptors.
    for (int i = 0; i < 10; ++i) own.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    for (int fd : own) {
        EXPECT_GE(fd, 0);
        ::close(fd);
    }
    // Met again, the bound is not said again while no file was closed.
    ASSERT_EQ(host.Execute_Process(), 32);
    EXPECT_EQ(Drain(), std::vector<std::string>{});
    host.FinalizeScript();
    // Unloading the script released the files it held.
    EXPECT_EQ(ScriptFileAccess::openFilesTogether(), 0u); // the engine's teardown closed them
    EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
}

TEST_F(ScriptSandboxTest, AClosedFileGivesItsPlaceBack) {
    const std::string t = temp.string();
    // The first round opens 33 tries for 32 kept files. The second closes one with close() and one
    // by dropping its last handle, leaving 30. It then tries 3: two succeed and the third meets
    // the bound again.
    ASSERT_EQ(Setup(std::string(ENTRIES) + KEEP_FILES +
                    "int round = 0;\n"
                    "int onProcess() {\n"
                    "  if (round++ == 0) return OpenMany('" + t + "', 33);\n"
                    "  kept[0].close(); kept.removeAt(0);\n"   // closed by hand
                    "  @kept[0] = null; kept.removeAt(0);\n"    // closed by its last reference
                    "  return OpenMany('" + t + "', 3);\n"
                    "}\n"),
              0);
    EXPECT_EQ(host.Execute_Process(), 32);
    // One line, for the 33rd open.
    EXPECT_EQ(Drain().size(), 1u);
    EXPECT_EQ(host.Execute_Process(), 32);
    // A second line is printed because files were closed since the bound was last met.
    EXPECT_EQ(Drain().size(), 1u); // the bound met once more
    // Both release paths returned their places: the count is back at exactly 32.
    EXPECT_EQ(ScriptFileAccess::openFilesTogether(), 32u);
    host.FinalizeScript();
    EXPECT_EQ(ScriptFileAccess::openFilesTogether(), 0u);
}

TEST_F(ScriptSandboxTest, TheScriptsOfTheProcessHoldAtMost256OpenFilesTogether) {
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    struct rlimit roomy = before;
    // Raises the soft limit to at least 4096 (capped by the hard limit), so that the 9 × 32 opens
    // meet the process bound of 256 rather than the descriptor limit.
    roomy.rlim_cur = std::max<rlim_t>(before.rlim_cur, std::min<rlim_t>(before.rlim_max, 4096));
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &roomy), 0);
    const std::string t = temp.string();
    std::vector<std::unique_ptr<ScriptEngine>> hosts;
    // Nine separate engines, each writing in its own folder so their file names cannot collide.
    for (int i = 0; i < 9; ++i) {
        fs::create_directories(temp / std::to_string(i));
        hosts.push_back(std::make_unique<ScriptEngine>());
        ASSERT_EQ(hosts.back()->SetupScript(Script(std::string(ENTRIES) + KEEP_FILES + "int onProcess() { return OpenMany('" +
                                                   t + "/" + std::to_string(i) + "', 32); }\n",
                                               "s" + std::to_string(i) + ".as")
                                            .c_str()),
                  0);
        // Eight scripts of 32 files reach 256, so the ninth opens none.
        EXPECT_EQ(hosts.back()->Execute_Process(), i < 8 ? 32 : 0) << i;
    }
    // Only the ninth engine's lines are read; it printed the process-wide bound once, at its first
    // try o0-0.
    std::vector<std::string> lines;
    while (const char* line = hosts.back()->PopPrintedString()) lines.emplace_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{Line(
                         "file::open()", "file", t + "/8/o0-0",
                         "was not opened: the scripts of this process hold 256 open files together, the most they may "
                         "hold (until one is closed, further opens fail without a line).")}));
    EXPECT_EQ(ScriptFileAccess::openFilesTogether(), 256u);
    // Destroying the engines closes every file they held, bringing the process count back to 0.
    hosts.clear();
    EXPECT_EQ(ScriptFileAccess::openFilesTogether(), 0u);
    EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
}

TEST_F(ScriptSandboxTest, AScriptWritesAtMost64MBWhileItIsLoaded) {
    const std::string big = (temp / "big.bin").string();
    // Of the 64 MB, the made file counts 4096 and the 63 writes count 63 MB. `rest` is 1 MB −
    // 4097, leaving exactly one byte, so the two-byte 'xy' fails. After that, even writes that
    // would fit fail.
    ASSERT_EQ(Setup(std::string(ENTRIES) +
                    "int onProcess() {\n"
                    "  string mb; mb.resize(1 << 20);\n"
                    "  file f; if (f.open('" + big + "', 'w') != 0) return -1;\n"
                    "  int n = 0;\n"
                    "  for (int i = 0; i < 63; i++) if (f.writeString(mb) == int(mb.length())) n++;\n"
                    // The file made counts one block: this leaves one byte.
                    "  string rest; rest.resize(mb.length() - 4096 - 1);\n"
                    "  if (f.writeString(rest) != int(rest.length())) return -4;\n"
                    "  if (f.writeString('xy') != -1) return -5;\n"
                    // The byte left would take one more, but from the write that met the
                    // bound on every write fails: binary ones, new files and copies too.
                    "  if (f.writeString('x') != -1 || f.writeInt(1, 1) != -1 || f.writeDouble(1) != -1) return -2;\n"
                    "  file g; if (g.open('" + (temp / "new.txt").string() + "', 'w') != -1) return -6;\n"
                    "  filesystem fs; if (fs.copyFile('" + (outside / "target.txt").string() + "', '" +
                    (temp / "copy.txt").string() + "') != -1) return -3;\n"
                    "  return n;\n"
                    "}\n"),
              0);
    // Only the 63 one-MB writes count in `n`; reaching `return n` also means every check in
    // between held.
    EXPECT_EQ(host.Execute_Process(), 63);
    // Only the write that met the bound printed a line; the later failures are silent.
    EXPECT_EQ(Drain(), (std::vector<std::string>{">: file::writeString() : ERROR: The script may write 64 MB while it "
                                                 "is loaded: this write and every later one fail."}));
    host.FinalizeScript();
    // 63 MB + (1 MB − 4097) = 64 MB − 4097. The failed 'xy' added nothing.
    EXPECT_EQ(fs::file_size(big), (std::uint64_t{64} << 20) - 4096 - 1);
    // Opening a new file counts a block, so it was refused and never made.
    EXPECT_FALSE(fs::exists(temp / "new.txt"));
    EXPECT_FALSE(fs::exists(temp / "copy.txt"));
    // A newly loaded script starts again from nothing.
    EXPECT_EQ(Process("file f; f.open('" + big + "', 'w'); return f.writeString('fresh');"), 5);
}

// What reaches the disk counts, not only the bytes asked for: the gap a write past
// the end leaves, and each file or folder made.
TEST_F(ScriptSandboxTest, GapsAndMadeEntriesCountAgainstTheWriteBound) {
    const std::string t = temp.string();
    // "%s" stands for the function that meets the bound; `said` substitutes it.
    const std::string line = ">: %s : ERROR: The script may write 64 MB while it is loaded: this write and every later one fail.";
    const auto said = [&](const char* function) {
        std::string out = line;
        return std::vector<std::string>{out.replace(out.find("%s"), 2, function)};
    };
    struct Case {
        std::string body;
        int result;
        const char* function; // the one that meets the bound
        std::uint64_t largest; // the largest file below temp afterwards
    };
    // Case 1: the made file counts 4096 and the first byte 60 MB, each later byte 4 KB. The byte
    // at i = 1022 is the 1023rd and the last that fits, so the file ends at 60 MB + 1022 × 4096 +
    // 1. Case 4: made file 4096 plus 64 MB − 24577 of gap and byte leaves 20480, which is five
    // blocks of folders.
    const Case cases[] = {
        // 60 MB in, then one byte every 4 KB: the first write counts the 60 MB gap,
        // each later one 4 KB.
        {"file f; f.open('" + t + "/sparse', 'w'); int n = 0;\n"
         "for (int i = 0; i < 2000; i++) { f.setPos((60 << 20) + i * 4096); if (f.writeString('x') == 1) n++; }\n"
         "return n;",
         1023, "file::writeString()", (std::uint64_t{60} << 20) + 1022 * 4096 + 1},
        // One byte 2 GB in.
        {"file f; f.open('" + t + "/far', 'w'); f.setPos(2000000000); return f.writeDouble(1);", -1,
         "file::writeDouble()", 0},
        // Appending leaves no gap; overwriting inside the file counts the bytes only.
        {"file a; a.open('" + t + "/app', 'a'); a.setPos(100000000); int y = a.writeString('y');\n"
         "file f; f.open('" + t + "/over', 'w'); string mb; mb.resize(1 << 20);\n"
         "f.writeString(mb); for (int i = 0; i < 62; i++) { f.setPos(0); f.writeString(mb); }\n"
         "f.setPos(0); if (f.writeString(mb) != -1) return -1;\n"
         "return y;",
         1, "file::writeString()", 1 << 20},
        // Folders, each one block: five fit once the file made and its gap leave 20 KB.
        {"file f; f.open('" + t + "/fill', 'w'); f.setPos((64 << 20) - 6 * 4096 - 1); f.writeString('x');\n"
         "filesystem fs; int n = 0; for (int i = 0; i < 10; i++) if (fs.makeDir('" + t + "/d' + i) == 0) n++;\n"
         "return n;",
         5, "filesystem::makeDir()", (std::uint64_t{64} << 20) - 6 * 4096},
    };
    // Each case loads its own script, so each starts with its full 64 MB.
    for (const Case& c : cases) {
        EXPECT_EQ(Process(c.body), c.result) << c.body;
        EXPECT_EQ(Drain(), said(c.function)) << c.body;
        host.FinalizeScript();
        std::uint64_t largest = 0;
        for (const auto& entry : fs::recursive_directory_iterator(temp))
            if (entry.is_regular_file()) largest = std::max<std::uint64_t>(largest, entry.file_size());
        // For the 2 GB case, the 0 shows the file was made but nothing was written to it.
        EXPECT_EQ(largest, c.largest) << c.body;
        // Emptying temp keeps each case's largest-file check to its own files.
        fs::remove_all(temp);
        fs::create_directories(temp);
    }
}

TEST_F(ScriptSandboxTest, ACopyThatDoesNotFitIsNotBegun) {
    const fs::path large = outside / "large.bin";
    // The file is sparse: 65 MB long without holding the data, enough to exceed the whole bound
    // before a single byte is copied.
    fs::resize_file(dir.write("outside/large.bin", ""), std::uint64_t{65} << 20);
    EXPECT_EQ(Process("filesystem fs; return fs.copyFile('" + large.string() + "', '" + (temp / "l.bin").string() + "');"),
              -1);
    EXPECT_EQ(Drain(), (std::vector<std::string>{">: filesystem::copyFile() : ERROR: The script may write 64 MB while "
                                                 "it is loaded: this write and every later one fail."}));
    // A copy over the bound is refused up front, so not even an empty l.bin is made.
    EXPECT_FALSE(fs::exists(temp / "l.bin"));
}

// The add-on writes as many bytes as asked from an 8-byte buffer; the bytes past 8 are not written.
TEST_F(ScriptSandboxTest, BinaryWritesTakeAtMostEightBytes) {
    const std::string path = (temp / "int.bin").string();
    // The sum of the two calls' results is 2.
    EXPECT_EQ(Process("file f; f.open('" + path + "', 'w'); return f.writeInt(-1, 100000) + f.writeUInt(2, 2);"), 2);
    host.FinalizeScript();
    // Eight 0xff bytes from the -1, then 2 as two bytes, low byte first.
    EXPECT_EQ(moqtest::readFile(path), std::string(8, '\xff') + std::string("\x02\x00", 2));
}

TEST_F(ScriptSandboxTest, ListingsOfAFolderThatWentAwayAreEmptyAndLinksAreTold) {
    fs::create_directories(temp / "gone");
    std::ofstream(temp / "plain.txt") << "x";
    // A relative link to plain.txt in the same folder, so isLink can tell it from the plain file.
    fs::create_symlink("plain.txt", temp / "link.txt");
    const std::string t = temp.string();
    // The working folder is removed while current. Listing it then gives no files and no folders
    // (0 + 0), and only link.txt counts as a link, so the sum is 10.
    EXPECT_EQ(Process("filesystem fs; if (!fs.changeCurrentPath('" + t + "/gone')) return -1;\n"
                      "if (fs.removeDir('" + t + "/gone') != 0) return -2;\n"
                      "return fs.getFiles().length() + fs.getDirs().length() + (fs.isLink('" + t +
                      "/link.txt') ? 10 : 0) + (fs.isLink('" + t + "/plain.txt') ? 100 : 0);"),
              10);
}

} // namespace
