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
    moqtest::ScopedEnv noHome("HOME", std::nullopt);
    moqtest::ScopedEnv x("XDG_DOCUMENTS_DIR", std::nullopt);
    EXPECT_FALSE(foundation::documentsDirectory().has_value());
}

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
    wide += "x"; // 255 bytes
    const std::string names[] = {"a", std::string(246, 'n'), std::string(NAME_MAX, 'n'), wide};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        moqtest::TempDir dir;
        ASSERT_TRUE(foundation::writeFileAtomically(URL::fileURLWithPath(dir.str()).appendingPathComponent(name), "one"));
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
        const std::string kept = temp.substr(1, temp.size() - 1 - tail.size());
        EXPECT_EQ(name.substr(0, kept.size()), kept);
        if (kept.size() < name.size()) {
            EXPECT_NE(static_cast<unsigned char>(name[kept.size()]) & 0xC0, 0x80);
            EXPECT_GT(temp.size() + 2, std::size_t{NAME_MAX}) << "cut no more than needed";
        }
    }
}

TEST(AtomicFile, FailureIsReportedAndTouchesNothing) {
    std::string error;
    URL missing = URL::fileURLWithPath("/nonexistent-folder-for-moq/file.txt");
    EXPECT_FALSE(foundation::writeFileAtomically(missing, "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(missing.path()));
}
