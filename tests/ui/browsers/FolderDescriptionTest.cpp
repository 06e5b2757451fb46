// Folder descriptions are read as strict UTF-8.

#include "tests/common/TestSupport.h"
#include "ui/browsers/FolderDescription.h"

#include <gtest/gtest.h>

// Writes each byte string as info.txt in a temporary folder, reads it back with
// readFolderDescription, and expects the decoded text or no text at all. Every rejected case must
// also name info.txt in the error description. A path inside a folder that was never created gives
// no text and a non-empty error.
TEST(FolderDescription, StrictUtf8WithTheByteOrderMarkDropped) {
    moqtest::TempDir dir;
    const struct {
        std::string bytes;
        std::optional<std::string> text;
    } cases[] = {
        {"Drums\nGr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x8E\xB9", std::string("Drums\nGr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x8E\xB9")},
        {"\xEF\xBB\xBFwith mark", std::string("with mark")},
        {"", std::string()},
        {"Latin-1 \xE9t\xE9", std::nullopt},
        {"overlong \xC0\xAF", std::nullopt},
        {"surrogate \xED\xA0\x80", std::nullopt},
        {"past the end \xF4\x90\x80\x80", std::nullopt},
        {"cut short \xE2\x82", std::nullopt},
    };
    for (const auto& c : cases) {
        // Failures are labelled with the raw bytes of the case.
        SCOPED_TRACE(c.bytes);
        const auto path = dir.write("info.txt", c.bytes);
        const FolderDescription read = readFolderDescription(path.string());
        EXPECT_EQ(read.text, c.text);
        // The error is checked only for rejected bytes; the file name may sit anywhere in the
        // message.
        if (!c.text) {
            EXPECT_NE(read.error.localizedDescription.find("info.txt"), std::string::npos);
        }
    }
    // Nothing creates "gone", so this read fails.
    const FolderDescription missing = readFolderDescription((dir.path() / "gone" / "info.txt").string());
    EXPECT_FALSE(missing.text);
    EXPECT_FALSE(missing.error.localizedDescription.empty());
}
