#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Folders.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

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

TEST(AtomicFile, FailureIsReportedAndTouchesNothing) {
    std::string error;
    URL missing = URL::fileURLWithPath("/nonexistent-folder-for-moq/file.txt");
    EXPECT_FALSE(foundation::writeFileAtomically(missing, "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(missing.path()));
}
