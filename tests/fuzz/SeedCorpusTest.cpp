#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

TEST(SeedCorpus, TheFuzzEntryTakesEverySeed) {
    const char* source = std::getenv("MOQ_SOURCE_DIR");
    ASSERT_TRUE(source);
    const auto folder = std::filesystem::path(source) / "fuzz/corpus" / MOQ_FUZZ_CORPUS;
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string bytes = moqtest::readFile(entry.path());
        SCOPED_TRACE(entry.path().string());
        moqtest::CaptureStdout quiet; // the readers' own lines
        // A host's thread may have a small stack: a reader that recurses with its
        // input's nesting fails here instead of in someone's host.
        moqtest::runOnStack(512 * 1024, [&] {
            EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
        });
        ++seeds;
    }
    EXPECT_GT(seeds, 0);
}
