// The one reader of outside files: what is not a regular file is refused without
// blocking, a file over the limit is refused unread, the rest is read whole.

#include "platform/foundation/BoundedFile.h"
#include "tests/common/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using foundation::FileReadStatus;
using ::testing::HasSubstr;

namespace {
// A file of `size` bytes that takes no room on disk: the refusal must come from
// its size, long before anything could read it.
std::string sparseFile(const moqtest::TempDir& dir, const std::string& name, std::uint64_t size) {
    const auto path = dir.write(name, "");
    EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
    return path.string();
}
} // namespace

TEST(BoundedFile, RefusesWhatIsNoRegularFileOrTooLargeAndReadsTheRest) {
    moqtest::TempDir dir;
    const std::uint64_t limit = 1024;
    const std::string fifo = (dir.path() / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string atLimit = dir.write("at-limit", std::string(limit, 'a')).string();
    const std::string overLimit = dir.write("over-limit", std::string(limit + 1, 'b')).string();
    const std::string text = dir.write("text", "0 90 3C 64\n").string();
    const std::string empty = dir.write("empty", "").string();
    const std::string huge = sparseFile(dir, "huge", 3ull << 30);
    const struct {
        std::string path;
        FileReadStatus status;
        std::string contents; // when read
        std::string reason;   // in the error, after the file's name
    } cases[] = {
        {text, FileReadStatus::ok, "0 90 3C 64\n", ""},
        {empty, FileReadStatus::ok, "", ""},
        {atLimit, FileReadStatus::ok, std::string(limit, 'a'), ""},
        {overLimit, FileReadStatus::tooLarge, "", "' was not read: it is larger than 1 KB."},
        {huge, FileReadStatus::tooLarge, "", "' was not read: it is larger than 1 KB."},
        {fifo, FileReadStatus::notRegularFile, "", "' could not be opened: it is not a regular file."},
        {dir.str(), FileReadStatus::notRegularFile, "", "' could not be opened: it is a folder."},
        {"/dev/zero", FileReadStatus::notRegularFile, "", "' could not be opened: it is not a regular file."},
        {dir.str() + "/gone", FileReadStatus::missing, "", "' could not be opened: No such file or directory."},
        {text + "/below", FileReadStatus::missing, "", "' could not be opened: Not a directory."},
        // A regular file whose every read fails, for the superuser too.
        {"/proc/self/mem", FileReadStatus::unreadable, "", "' could not be read: Input/output error."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string contents = "stale", error;
        EXPECT_EQ(foundation::readBoundedFile(c.path, limit, contents, &error), c.status);
        EXPECT_EQ(contents, c.contents);
        if (c.status == FileReadStatus::ok) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_EQ(error, "The file '" + c.path + c.reason);
        }
        // The check alone agrees, except where only reading finds the fault.
        std::string checkError;
        const FileReadStatus checked = foundation::checkBoundedFile(c.path, limit, &checkError);
        if (c.path == "/proc/self/mem") {
            EXPECT_EQ(checked, FileReadStatus::ok);
        } else {
            EXPECT_EQ(checked, c.status);
            EXPECT_EQ(checkError, error);
        }
    }
}

TEST(BoundedFile, FilesThatReportNoSizeAreReadToTheirEndWithinTheLimit) {
    // The files of /proc say they are empty and hold text all the same.
    std::string contents;
    ASSERT_EQ(std::filesystem::file_size("/proc/self/status"), 0u);
    EXPECT_EQ(foundation::readBoundedFile("/proc/self/status", 1 << 20, contents), FileReadStatus::ok);
    EXPECT_THAT(contents, HasSubstr("Name:"));
    std::string error;
    EXPECT_EQ(foundation::readBoundedFile("/proc/self/status", 8, contents, &error), FileReadStatus::tooLarge);
    EXPECT_EQ(contents, "");
    EXPECT_EQ(error, "The file '/proc/self/status' was not read: it is larger than 8 bytes.");
}

TEST(BoundedFile, LimitsAreWrittenAsPeopleReadThem) {
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {1, "1 byte"},       {1000, "1000 bytes"}, {1024, "1 KB"},  {1536, "1536 bytes"}, {3 * 1024 + 0, "3 KB"},
        {64u << 20, "64 MB"}, {(64u << 20) + 1024, "65537 KB"}, {2048ull << 20, "2048 MB"},
    };
    for (const auto& c : cases) EXPECT_EQ(foundation::byteCountText(c.bytes), c.text) << c.bytes;
}
