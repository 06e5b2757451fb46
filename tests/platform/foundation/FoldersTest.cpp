/*
 * Tests the folder and atomic-write helpers. The documents folder comes from XDG_DOCUMENTS_DIR,
 * then from HOME, and is absent when neither is set. Whole-file writes go through a temporary
 * name, either by path or beneath an open folder descriptor. The tests check that the content is
 * replaced whole and that no temporary file remains after a success or a refusal. They also check
 * that names up to NAME_MAX bytes work, with the temporary name cut on a UTF-8 character boundary,
 * and that a file whose mode forbids writing is kept.
 */
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Descriptor.h"
#include "platform/foundation/Folders.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <vector>

using foundation::URL;

TEST(Folders, DocumentsFollowsXdgThenHome) {
    moqtest::TempDir home;
    moqtest::ScopedEnv h("HOME", home.str());
    {
        moqtest::ScopedEnv x("XDG_DOCUMENTS_DIR", std::nullopt);
        EXPECT_EQ(foundation::documentsDirectory()->path(), home.str() + "/Documents");
    }
    {
        moqtest::ScopedEnv x("XDG_DOCUMENTS_DIR", "/elsewhere/Docs");
        EXPECT_EQ(foundation::documentsDirectory()->path(), "/elsewhere/Docs");
    }
    // With HOME unset as well, there is nothing to build a default from, so the result is empty.
    moqtest::ScopedEnv noHome("HOME", std::nullopt);
    moqtest::ScopedEnv x("XDG_DOCUMENTS_DIR", std::nullopt);
    EXPECT_FALSE(foundation::documentsDirectory().has_value());
}

// A shorter second write must leave no tail of the first, so the file reads exactly "second".
// Counting the folder's entries catches any temporary file left behind.
TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNoTemporaries) {
    moqtest::TempDir dir;
    URL target = URL::fileURLWithPath(dir.str()).appendingPathComponent("state.plist");
    ASSERT_TRUE(foundation::writeFileAtomically(target, "first version, rather long"));
    ASSERT_TRUE(foundation::writeFileAtomically(target, "second"));
    EXPECT_EQ(moqtest::readFile(target.path()), "second");
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) { (void)e; ++entries; }
    EXPECT_EQ(entries, 1);
}

// A name of any legal length is written through a temporary name that fits beside it.
TEST(AtomicFile, NamesUpToTheLongestAFolderTakesAreWritten) {
    const std::string accented = "\xC3\xA9"; // two bytes, one character
    std::string wide;
    while (wide.size() + accented.size() < NAME_MAX) wide += accented;
    // The loop stops at 254 bytes, which is 127 two-byte characters. The added byte makes 255, and
    // every odd index holds a continuation byte.
    wide += "x"; // 255 bytes
    const std::string names[] = {"a", std::string(246, 'n'), std::string(NAME_MAX, 'n'), wide};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        moqtest::TempDir dir;
        ASSERT_TRUE(foundation::writeFileAtomically(URL::fileURLWithPath(dir.str()).appendingPathComponent(name), "one"));
        // O_PATH opens the folder only as a name to work beneath. The second write goes through
        // this descriptor and must replace the file that the first write made.
        foundation::Descriptor folder(::open(dir.str().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        std::string error;
        ASSERT_TRUE(foundation::writeFileAtomicallyIn(folder.get(), name, "two", &error)) << error;
        EXPECT_EQ(moqtest::readFile(dir.path() / name), "two");
        std::vector<std::string> entries;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries.push_back(e.path().filename());
        EXPECT_EQ(entries, std::vector<std::string>{name});

        // The name is cut where it must be, never inside a character.
        const std::string tail = ".4194304.4294967295";
        const std::string temp = foundation::temporaryNameBeside(name, tail);
        EXPECT_LE(temp.size(), std::size_t{NAME_MAX});
        EXPECT_EQ(temp.substr(temp.size() - tail.size()), tail);
        // temp is made of one leading character, a prefix of the name and the tail, so kept is
        // that prefix. For wide, 255 - 1 - 19 leaves room for 235 bytes, but index 235 is a
        // continuation byte. The cut therefore moves back to 234, and temp is 254 bytes long.
        const std::string kept = temp.substr(1, temp.size() - 1 - tail.size());
        EXPECT_EQ(name.substr(0, kept.size()), kept);
        if (kept.size() < name.size()) {
            // A byte of the form 10xxxxxx continues a UTF-8 character. The first dropped byte must
            // not be one, or the cut would have split a character.
            EXPECT_NE(static_cast<unsigned char>(name[kept.size()]) & 0xC0, 0x80);
            // Backing off a two-byte character costs at most one byte, so a cut temp is never
            // shorter than NAME_MAX - 1.
            EXPECT_GT(temp.size() + 2, std::size_t{NAME_MAX}) << "cut no more than needed";
        }
    }
}

// The folder does not exist, so the write must fail with a message and create nothing at the
// target.
TEST(AtomicFile, FailureIsReportedAndTouchesNothing) {
    std::string error;
    URL missing = URL::fileURLWithPath("/nonexistent-folder-for-moq/file.txt");
    EXPECT_FALSE(foundation::writeFileAtomically(missing, "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(missing.path()));
}

// A file its mode makes read-only is kept by both writes though its folder would let
// a new file replace it; by a privileged user too, whom the access test lets write
// anything. A writable one is replaced and keeps its mode.
TEST(AtomicFile, AFileWithoutWriteBitsIsKeptAndAWritableOneReplaced) {
    namespace fs = std::filesystem;
    using Write = bool (*)(const fs::path&, std::string*);
    // Both entry points run against every mode, in a fresh folder each time.
    const struct {
        const char* what;
        Write write;
    } writes[] = {
        {"by path",
         [](const fs::path& file, std::string* error) {
             return foundation::writeFileAtomically(URL::fileURLWithPath(file.string()), "new", error);
         }},
        {"beneath a folder",
         [](const fs::path& file, std::string* error) {
             foundation::Descriptor folder(::open(file.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
             return foundation::writeFileAtomicallyIn(folder.get(), file.filename(), "new", error);
         }},
    };
    // Two modes without the owner's write bit, one of them with no bits at all, must be refused.
    // Owner read-write is replaced.
    const struct {
        fs::perms mode;
        bool replaced;
    } modes[] = {{fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, false},
                 {fs::perms::none, false},
                 {fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, true}};
    for (const auto& w : writes)
        for (const auto& m : modes) {
            SCOPED_TRACE(std::string(w.what) + ", mode " + std::to_string(static_cast<unsigned>(m.mode)));
            moqtest::TempDir dir;
            const fs::path file = dir.write("kept.plist", "old");
            fs::permissions(file, m.mode);
            std::string error;
            EXPECT_EQ(w.write(file, &error), m.replaced);
            // Read permission is added back so that a file of mode none can be read. The mode
            // comparison below leaves owner_read out for that reason.
            fs::permissions(file, fs::perms::owner_read, std::filesystem::perm_options::add);
            EXPECT_EQ(moqtest::readFile(file), m.replaced ? "new" : "old");
            // A replaced file must carry its old mode, and a kept one must keep it.
            EXPECT_EQ(fs::status(file).permissions() & ~fs::perms::owner_read, m.mode & ~fs::perms::owner_read);
            if (!m.replaced) {
                EXPECT_NE(error.find("kept.plist may not be written: Permission denied"), std::string::npos) << error;
            }
            // Exactly one entry may remain, so a write that was refused leaves no temporary file,
            // and neither does one that completed.
            EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "no temporary file";
        }
}
