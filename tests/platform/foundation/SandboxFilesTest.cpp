// The sandbox's file rules for paths a script names: pseudo file systems told apart,
// the places a plug-in may change, and opening beneath a place.

#include "platform/foundation/BoundedFile.h"
#include "platform/foundation/SandboxFiles.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using foundation::WritablePlace;
using foundation::WritablePlaces;

namespace {

// Each path is asked twice, by name and through an O_PATH descriptor of the open entry, and both
// answers must agree: "proc" for /proc and anything under it, "sysfs" for /sys/kernel, and null
// for the root.
TEST(SandboxFiles, PseudoFileSystemsAreToldApartFromStoredOnes) {
    moqtest::TempDir dir;
    struct Case {
        const char* path;
        const char* name; // null: stores files
    };
    std::vector<Case> cases = {{"/proc/self/status", "proc"}, {"/proc", "proc"}, {"/", nullptr}};
    // /sys/kernel is checked only where it exists, since a machine or container may lack it.
    if (fs::exists("/sys/kernel")) cases.push_back({"/sys/kernel", "sysfs"});
    for (const Case& c : cases) {
        const char* at = foundation::pseudoFileSystemAt(c.path);
        // A null answer and a null expectation both become empty text, so one comparison covers
        // named and unnamed cases alike.
        EXPECT_STREQ(at ? at : "", c.name ? c.name : "") << c.path;
        // O_PATH opens the entry without reading it, so /proc entries open whatever their
        // permissions.
        const int fd = ::open(c.path, O_PATH | O_CLOEXEC);
        ASSERT_GE(fd, 0) << c.path;
        const char* of = foundation::pseudoFileSystemOf(fd);
        EXPECT_STREQ(of ? of : "", c.name ? c.name : "") << c.path;
        ::close(fd);
    }
    EXPECT_EQ(foundation::pseudoFileSystemAt(dir.str()), nullptr); // the temp folder stores files
    // A path that does not exist also gets null rather than a name.
    EXPECT_EQ(foundation::pseudoFileSystemAt(dir.str() + "/missing"), nullptr);
}

// With PathSource::script a path on proc is refused before any read: status pseudoFile, one
// sentence naming the path and the file system, and contents left empty; 1 << 20, one MiB, is the
// byte limit passed.
TEST(SandboxFiles, AScriptsPathOnAPseudoFileSystemIsNeverRead) {
    std::string contents, error;
    EXPECT_EQ(foundation::readBoundedFile("/proc/self/status", 1 << 20, contents, &error, foundation::PathSource::script),
              foundation::FileReadStatus::pseudoFile);
    EXPECT_EQ(error, "The file '/proc/self/status' could not be opened: it is on a pseudo file system (proc).");
    EXPECT_TRUE(contents.empty());
    // fd starts at 7 so the check below shows that the refusal writes -1 rather than leaving the
    // old value.
    int fd = 7;
    EXPECT_EQ(foundation::openBoundedFile("/proc/self/mem", 1 << 20, fd, nullptr, foundation::PathSource::script),
              foundation::FileReadStatus::pseudoFile);
    EXPECT_EQ(fd, -1);
    // A link to it, from a folder that stores files, leads to the same refusal.
    moqtest::TempDir dir;
    // The link sits in a folder that stores files, so only following it reaches proc;
    // checkBoundedFile refuses it just as the read does.
    fs::create_symlink("/proc/self/status", dir.path() / "status");
    EXPECT_EQ(foundation::checkBoundedFile((dir.path() / "status").string(), 1 << 20, nullptr,
                                           foundation::PathSource::script),
              foundation::FileReadStatus::pseudoFile);
    // The user's own paths read as before.
    EXPECT_EQ(foundation::readBoundedFile("/proc/self/status", 1 << 20, contents), foundation::FileReadStatus::ok);
}

// lexicallyAbsolute joins a relative path to the base, drops ".", empty components and trailing
// slashes, and resolves ".." on the text alone: "/a" with "../../.." stops at "/", and none of
// these folders need exist.
TEST(SandboxFiles, PathsAreMadeAbsoluteAsText) {
    struct Case {
        const char *base, *path, *expected;
    };
    const Case cases[] = {
        {"/a/b", "c", "/a/b/c"},       {"/a/b", "/x/./y//z/", "/x/y/z"}, {"/a/b", "../c", "/a/c"},
        {"/a", "../../..", "/"},       {"/", ".", "/"},                  {"/a/b/", "./c/../d", "/a/b/d"},
    };
    for (const Case& c : cases) EXPECT_EQ(foundation::lexicallyAbsolute(c.base, c.path), c.expected) << c.path;
}

// Three settings of the environment: defaults from HOME alone, explicit XDG folders with one
// relative entry, and a relative TMPDIR.
TEST(SandboxFiles, ThePlacesComeFromTheEnvironment) {
    moqtest::TempDir dir;
    {
        moqtest::ScopedEnv home("HOME", dir.str());
        moqtest::ScopedEnv documents("XDG_DOCUMENTS_DIR", std::nullopt);
        moqtest::ScopedEnv downloads("XDG_DOWNLOAD_DIR", std::nullopt);
        moqtest::ScopedEnv music("XDG_MUSIC_DIR", std::nullopt);
        moqtest::ScopedEnv temp("TMPDIR", std::nullopt);
        // With only HOME set there are four places in this order: Documents with the given name
        // appended, Downloads and Music under HOME, and /tmp for temp.
        const auto places = WritablePlaces::fromEnvironment("MOQ Ornitone").places();
        ASSERT_EQ(places.size(), 4u);
        EXPECT_EQ(places[0].name, "Documents/MOQ Ornitone");
        EXPECT_EQ(places[0].folder, dir.str() + "/Documents/MOQ Ornitone");
        EXPECT_EQ(places[1].name, "Downloads");
        EXPECT_EQ(places[1].folder, dir.str() + "/Downloads");
        EXPECT_EQ(places[2].name, "Music");
        EXPECT_EQ(places[2].folder, dir.str() + "/Music");
        EXPECT_EQ(places[3].name, "temp");
        EXPECT_EQ(places[3].folder, "/tmp");
    }
    {
        moqtest::ScopedEnv home("HOME", std::nullopt);
        moqtest::ScopedEnv documents("XDG_DOCUMENTS_DIR", "/docs/");
        moqtest::ScopedEnv downloads("XDG_DOWNLOAD_DIR", "relative/is/left/out");
        moqtest::ScopedEnv music("XDG_MUSIC_DIR", "/m//usic");
        moqtest::ScopedEnv temp("TMPDIR", "/scratch/./t");
        // HOME is unset, so each folder comes from its own variable; the relative download folder
        // is dropped, which moves Music to index 1, and each kept folder is normalised as text,
        // "/scratch/./t" becoming "/scratch/t".
        const auto places = WritablePlaces::fromEnvironment("Own").places();
        ASSERT_EQ(places.size(), 3u);
        // Only the documents folder gets the name appended, and the trailing slash of "/docs/"
        // does not double.
        EXPECT_EQ(places[0].folder, "/docs/Own");
        EXPECT_EQ(places[1].folder, "/m/usic");
        EXPECT_EQ(places[2].folder, "/scratch/t");
    }
    {
        // A relative temp folder is /tmp, and said so; nothing else is said.
        moqtest::ScopedEnv home("HOME", dir.str());
        moqtest::ScopedEnv documents("XDG_DOCUMENTS_DIR", std::nullopt);
        moqtest::ScopedEnv downloads("XDG_DOWNLOAD_DIR", std::nullopt);
        moqtest::ScopedEnv music("XDG_MUSIC_DIR", std::nullopt);
        moqtest::ScopedEnv temp("TMPDIR", "scratch/t");
        // Unlike the places refused in the next test, a relative TMPDIR is not dropped: temp stays
        // last, falls back to /tmp and leaves exactly one note.
        const auto places = WritablePlaces::fromEnvironment("Own");
        EXPECT_EQ(places.places().back().folder, "/tmp");
        EXPECT_EQ(places.notes(), (std::vector<std::string>{"TMPDIR is a relative path (scratch/t), which names no "
                                                            "one folder: the temp folder is /tmp."}));
    }
}

// A place that would grant the whole file system, a pseudo one or a file is left out
// with a sentence naming its setting.
TEST(SandboxFiles, TheRootAndPseudoFileSystemsAreNoPlaces) {
    moqtest::TempDir dir;
    // A link to "/" counts as the root too, so it is refused like "/" itself.
    fs::create_symlink("/", dir.path() / "root-link");
    const std::string file = dir.write("a-file", "text").string();
    // HOME stays set so Documents, Downloads and Music exist by default; with temp at /tmp that
    // makes four places, and each case takes one away, leaving three.
    moqtest::ScopedEnv home("HOME", dir.str());
    moqtest::ScopedEnv documents("XDG_DOCUMENTS_DIR", std::nullopt);
    moqtest::ScopedEnv downloads("XDG_DOWNLOAD_DIR", std::nullopt);
    struct Case {
        const char* variable;
        std::string value;
        std::string note; // the start of the one sentence
    };
    // "/tmp/../.." reaches the root as text; the file case checks the whole sentence, the others
    // only its start.
    const Case cases[] = {
        {"TMPDIR", "/", "TMPDIR names the root folder (/)"},
        {"TMPDIR", "/tmp/../..", "TMPDIR names the root folder (/)"},
        {"XDG_MUSIC_DIR", (dir.path() / "root-link").string(),
         "XDG_MUSIC_DIR names the root folder (" + (dir.path() / "root-link").string() + ")"},
        {"XDG_MUSIC_DIR", "/proc/self", "XDG_MUSIC_DIR names a folder on a pseudo file system (/proc/self, proc)"},
        {"TMPDIR", file, "TMPDIR names a file, not a folder (" + file + "): scripts may change nothing there."},
        {"TMPDIR", file + "/sub", "TMPDIR names a path through a file (" + file + "/sub)"},
    };
    for (const Case& c : cases) {
        // Music and TMPDIR are unset first and the case's variable is set after them, so the later
        // setting wins and every case starts from the same four defaults.
        moqtest::ScopedEnv music("XDG_MUSIC_DIR", std::nullopt);
        moqtest::ScopedEnv temp("TMPDIR", std::nullopt);
        moqtest::ScopedEnv setting(c.variable, c.value);
        const auto places = WritablePlaces::fromEnvironment("Own");
        ASSERT_EQ(places.places().size(), 3u) << c.value;
        for (const WritablePlace& place : places.places()) EXPECT_NE(place.real, "/") << c.value;
        // No remaining place covers /etc/passwd, so a refused root grant is not replaced by
        // anything that reaches it.
        EXPECT_FALSE(places.locate("/etc/passwd").has_value()) << c.value;
        ASSERT_EQ(places.notes().size(), 1u) << c.value;
        // rfind from position 0 can only match at the start, so this checks that the note begins
        // with the expected words.
        EXPECT_EQ(places.notes()[0].rfind(c.note, 0), 0u) << places.notes()[0];
    }
}

// A place is opened at the real path it had when the places were read, following no
// link: re-pointed since, by a link or a rename, it is not opened.
TEST(SandboxFiles, APlaceIsOpenedWhereItWasWhenRead) {
    moqtest::TempDir dir;
    fs::create_directories(dir.path() / "home/sub/Music");
    fs::create_directories(dir.path() / "home/other/Music");
    fs::create_directories(dir.path() / "outside/Music");
    fs::create_directories(dir.path() / "real-temp");
    fs::create_symlink(dir.path() / "real-temp", dir.path() / "temp-link");
    // Real paths are fixed when the places are made: temp-link becomes real-temp, and Later, which
    // does not exist yet, keeps its missing last part after the resolved real-temp.
    const WritablePlaces places({{"Music", (dir.path() / "home/sub/Music").string()},
                                 {"temp", (dir.path() / "temp-link").string()},
                                 {"Later", (dir.path() / "temp-link/later").string()}});
    const auto& all = places.places();
    EXPECT_EQ(all[1].real, (dir.path() / "real-temp").string()); // fixed at its real path
    EXPECT_EQ(all[2].real, (dir.path() / "real-temp/later").string());
    // errno is cleared first so the value returned is the one set by a failed openPlace; 0 means
    // the place opened.
    const auto opens = [](const WritablePlace& place) {
        errno = 0;
        const int fd = WritablePlaces::openPlace(place);
        if (fd >= 0) ::close(fd);
        return fd >= 0 ? 0 : errno;
    };
    EXPECT_EQ(opens(all[0]), 0);
    EXPECT_EQ(opens(all[1]), 0); // through its real path; the link is not on it
    // Later fails with ENOENT until its folder is made, and then opens without the places being
    // read again.
    EXPECT_EQ(opens(all[2]), ENOENT);
    fs::create_directories(dir.path() / "real-temp/later");
    EXPECT_EQ(opens(all[2]), 0);
    // A link stands where a folder on the way was.
    fs::rename(dir.path() / "home/sub", dir.path() / "home/sub.old");
    fs::create_symlink(dir.path() / "outside", dir.path() / "home/sub");
    // home/sub is now a link to outside; openPlace fails with ELOOP instead of opening
    // outside/Music.
    EXPECT_EQ(opens(all[0]), ELOOP);
    // Another folder was renamed into its path.
    fs::remove(dir.path() / "home/sub");
    fs::rename(dir.path() / "home/other", dir.path() / "home/sub");
    // A real folder stands at the path again, but not the one there when the places were read, and
    // openPlace reports ESTALE.
    EXPECT_EQ(opens(all[0]), ESTALE);
    fs::rename(dir.path() / "home/sub", dir.path() / "home/other");
    fs::rename(dir.path() / "home/sub.old", dir.path() / "home/sub");
    // Once the original folder is back under its name, the place opens again.
    EXPECT_EQ(opens(all[0]), 0);
}

// locate picks the place whose folder is the longest whole-component prefix of the normalised path
// and gives the remainder as rest, empty when the path is the folder itself.
TEST(SandboxFiles, APathLiesInTheDeepestPlaceItIsWritten) {
    moqtest::TempDir dir;
    fs::create_directories(dir.path() / "real");
    fs::create_symlink(dir.path() / "real", dir.path() / "alias");
    // inner is written with a trailing slash yet matches "/o/i"; linked is given through its link.
    const WritablePlaces places({{"outer", "/o"}, {"inner", "/o/i/"}, {"linked", (dir.path() / "alias").string()}});
    struct Case {
        std::string path;
        const char* place; // null: in none
        std::string rest;
    };
    // "/o/ix" shares text with "/o/i" but not a component, so it falls to outer; "/o/i/../j" is
    // normalised to "/o/j" before matching, and "/o/../p" to "/p", which no place holds.
    const Case cases[] = {
        {"/o/a/b", "outer", "a/b"},
        {"/o", "outer", ""},
        {"/o/i/x", "inner", "x"},
        {"/o/i", "inner", ""},
        {"/o/ix", "outer", "ix"},
        {"/o/i/../j", "outer", "j"},
        {"/o/../p", nullptr, ""},
        {"/other", nullptr, ""},
        {"/", nullptr, ""},
        {(dir.path() / "alias/f").string(), "linked", "f"},
        {(dir.path() / "real/f").string(), "linked", "f"}, // the place's real folder
    };
    for (const Case& c : cases) {
        const auto location = places.locate(c.path);
        if (!c.place) {
            EXPECT_FALSE(location.has_value()) << c.path;
            continue;
        }
        // A path written through the link and one through the real folder both land in linked with
        // the same rest.
        ASSERT_TRUE(location.has_value()) << c.path;
        EXPECT_EQ(location->place->name, c.place) << c.path;
        EXPECT_EQ(location->rest, c.rest) << c.path;
    }
}

// Both ways of opening beneath a folder: links that stay inside are followed by
// openat2 (none by the component walk), links out never are.
TEST(SandboxFiles, OpeningBeneathAFolderNeverLeavesIt) {
    // The place holds links of each kind: abs and rel point out to outside, inner points to sub
    // inside it, and magic points into /proc/self/fd.
    moqtest::TempDir dir;
    const fs::path place = dir.path() / "place";
    fs::create_directories(place / "sub");
    fs::create_directories(dir.path() / "outside");
    dir.write("outside/secret", "s");
    dir.write("place/sub/file", "f");
    fs::create_symlink(dir.path() / "outside", place / "abs");
    fs::create_symlink("../outside", place / "rel");
    fs::create_symlink("sub", place / "inner");
    fs::create_symlink("/proc/self/fd/0", place / "magic");
    // The folder is opened O_PATH | O_DIRECTORY, a handle used only as the anchor of the opens
    // below.
    const int folder = ::open(place.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    struct Case {
        const char* path;
        int openat2Errno;    // 0: opens
        int componentsErrno; // 0: opens
    };
    // inner/file splits the two ways: openBeneath follows a link that stays inside, the component
    // walk refuses it with ENOTDIR; a climb out by "..", an absolute path and any link out give
    // EXDEV from openBeneath, and magic as the last part gives ELOOP from the walk.
    const Case cases[] = {
        {"sub/file", 0, 0},       {"inner/file", 0, ENOTDIR}, {"abs/secret", EXDEV, ENOTDIR},
        {"rel/secret", EXDEV, ENOTDIR}, {"sub/../../outside/secret", EXDEV, EXDEV}, {"magic", EXDEV, ELOOP},
        {"/etc/passwd", EXDEV, EXDEV},  {"sub/missing", ENOENT, ENOENT},
    };
    for (const Case& c : cases) {
        // errno is cleared before each call so a stale value from an earlier case cannot pass for
        // this case's failure.
        errno = 0;
        int fd = foundation::openBeneath(folder, c.path, O_RDONLY, 0);
        EXPECT_EQ(fd >= 0 ? 0 : errno, c.openat2Errno) << "openat2 " << c.path;
        if (fd >= 0) ::close(fd);
        errno = 0;
        fd = foundation::openBeneathByComponents(folder, c.path, O_RDONLY, 0);
        EXPECT_EQ(fd >= 0 ? 0 : errno, c.componentsErrno) << "components " << c.path;
        if (fd >= 0) ::close(fd);
    }
    // A file made beneath the folder is made there.
    const int made = foundation::openBeneath(folder, "sub/new", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(made, 0);
    ::close(made);
    EXPECT_TRUE(fs::exists(place / "sub/new"));
    ::close(folder);
}

} // namespace
