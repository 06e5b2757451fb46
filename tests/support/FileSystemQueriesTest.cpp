/*
 * Checks fsquery::isDeletable against the sticky-folder rule. It creates files in a sticky folder
 * and in a folder writable by all, then queries them as the superuser and, through a forked child,
 * as another user. The test needs the superuser and skips otherwise.
 */
#include "support/FileSystemQueries.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kOtherUser = 65534; // nobody

// Runs the queries as another user in a child process; bit i of the exit status is
// the answer for paths[i].
int deletableAsOtherUser(const std::vector<std::string>& paths) {
    // The forked child can change its identity without affecting the test runner.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is changed before the user, because after setuid the process may no longer
        // change its group. A failure exits with 255, which three path bits can never reach.
        if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) ::_exit(255);
        int bits = 0;
        for (std::size_t i = 0; i < paths.size(); ++i)
            if (fsquery::isDeletable(paths[i])) bits |= 1 << i;
        ::_exit(bits);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // -1 is returned if the child did not exit normally, for example after a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(FileSystemQueries, StickyFoldersLetOnlyOwnersDelete) {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs the superuser";
    moqtest::TempDir dir;
    // Mode 0755 lets the other user enter the temporary folder.
    std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
    const auto sticky = dir.path() / "sticky";
    const auto open = dir.path() / "open";
    for (const auto& folder : {sticky, open}) std::filesystem::create_directory(folder);
    // 01777 adds the sticky bit to a folder writable by all; the open folder gets 0777 without it.
    ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    const auto stickyRoots = dir.write("sticky/roots", "x");
    const auto stickyTheirs = dir.write("sticky/theirs", "x");
    const auto openRoots = dir.write("open/roots", "x");
    // Only this file belongs to the other user; the others stay owned by the superuser.
    ASSERT_EQ(::chown(stickyTheirs.c_str(), kOtherUser, kOtherUser), 0);

    // The superuser may remove anything.
    EXPECT_TRUE(fsquery::isDeletable(stickyRoots.string()));
    EXPECT_TRUE(fsquery::isDeletable(stickyTheirs.string()));

    // The bits follow the order of the paths: 1 is stickyRoots, 2 is stickyTheirs and 4 is
    // openRoots.
    const int answers = deletableAsOtherUser({stickyRoots.string(), stickyTheirs.string(), openRoots.string()});
    ASSERT_NE(answers, 255) << "could not act as another user";
    EXPECT_FALSE(answers & 1) << "another user's file in a sticky folder";
    EXPECT_TRUE(answers & 2) << "one's own file in a sticky folder";
    EXPECT_TRUE(answers & 4) << "another user's file in a folder writable for all";
}
