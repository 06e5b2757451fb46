/*
 * Tests helpers for logging, folders and text. safeprint and debugprint hand lines to the main run
 * loop, which writes them to stdout only when drained, in call order across threads. getPaths logs
 * and stores the documents and resources folders taken from the environment. ensureDirectoryExists
 * creates missing folders, and small conversions turn four-character codes into text and make
 * unique names. Each logging test drains the loop before capturing, so lines queued by earlier
 * tests stay out of its capture.
 */
#include "support/Extensions.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Folders.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

using dispatch::RunLoop;

TEST(Loggers, LinesAppearOnlyWhenTheMainLoopDrainsInCallOrder) {
    RunLoop::main().drain();
    moqtest::CaptureStdout out;
    // Lines queued from a worker thread are written in call order, ahead of the main thread's
    // later line, and only once the loop drains.
    std::thread worker([] {
        safeprint("first");
        debugprint("second");
    });
    worker.join();
    safeprint("third");
    std::fflush(stdout);
    RunLoop::main().drain();
    EXPECT_EQ(out.finish(), "first\nsecond\nthird\n");
}

TEST(Loggers, NothingIsWrittenBeforeTheDrain) {
    RunLoop::main().drain();
    moqtest::CaptureStdout out;
    safeprint("pending");
    // A queued line stays pending until the loop is drained.
    EXPECT_EQ(out.finish(), "");
    moqtest::CaptureStdout after;
    RunLoop::main().drain();
    EXPECT_EQ(after.finish(), "pending\n");
}

TEST(GetPaths, LogsDocumentsThenResources) {
    moqtest::TempDir home;
    moqtest::ScopedEnv h("HOME", home.str());
    // With XDG_DOCUMENTS_DIR unset, the documents folder falls back to Documents under HOME.
    moqtest::ScopedEnv x("XDG_DOCUMENTS_DIR", std::nullopt);
    // MOQ_RESOURCES_DIR sets the resources path directly.
    moqtest::ScopedEnv r("MOQ_RESOURCES_DIR", "/res");
    RunLoop::main().drain();
    moqtest::CaptureStdout out;
    getPaths();
    RunLoop::main().drain();
    EXPECT_EQ(out.finish(),
              "AudioUnitViewController::getPaths() : Audio Unit's documents path is: " + home.str() + "/Documents\n"
              "AudioUnitViewController::getPaths() : Audio Unit's resources path is: /res\n");
    EXPECT_EQ(documentsURL->path(), home.str() + "/Documents");
    EXPECT_EQ(resourcesURL->path(), "/res");
}

TEST(GetPaths, MissingDocumentsFolderLogsTheErrorLine) {
    // With neither HOME nor XDG_DOCUMENTS_DIR set, no documents folder can be found. getPaths logs
    // an error line and leaves documentsURL empty, while resources still come from
    // MOQ_RESOURCES_DIR.
    moqtest::ScopedEnv h("HOME", std::nullopt);
    moqtest::ScopedEnv x("XDG_DOCUMENTS_DIR", std::nullopt);
    moqtest::ScopedEnv r("MOQ_RESOURCES_DIR", "/res");
    RunLoop::main().drain();
    moqtest::CaptureStdout out;
    getPaths();
    RunLoop::main().drain();
    EXPECT_EQ(out.finish(),
              "AudioUnitViewController::getPaths() : ERROR: Audio Unit's documents path is nil.\n"
              "AudioUnitViewController::getPaths() : Audio Unit's resources path is: /res\n");
    EXPECT_FALSE(documentsURL.has_value());
}

TEST(EnsureDirectoryExists, CreatesParentsAcceptsFilesAndReportsFailure) {
    moqtest::TempDir dir;
    URL deep = URL::fileURLWithPath(dir.str()).appendingPathComponent("a/b/c");
    // All three missing levels are created in one call.
    EXPECT_TRUE(ensureDirectoryExists(deep));
    EXPECT_TRUE(std::filesystem::is_directory(deep.path()));

    auto file = dir.write("plain.txt", "x");
    // An existing regular file counts as success and is left as a file.
    EXPECT_TRUE(ensureDirectoryExists(URL::fileURLWithPath(file.string())));
    EXPECT_TRUE(std::filesystem::is_regular_file(file));

    RunLoop::main().drain();
    moqtest::CaptureStdout out;
    URL under = URL::fileURLWithPath(file.string()).appendingPathComponent("sub");
    // Nothing can be created beneath a regular file. The call returns false and logs the path
    // followed by the system's reason.
    EXPECT_FALSE(ensureDirectoryExists(under));
    RunLoop::main().drain();
    std::string text = out.finish();
    EXPECT_EQ(text.rfind("ensureDirectoryExists() : ERROR: Creating required directory '" + under.path() +
                             "' failed: ", 0), 0u) << text;
}

TEST(FourCharCode, StringValue) {
    struct Case { std::uint32_t value; std::string text; };
    // Each of the four bytes, high byte first, becomes one character, so 0x41424344 gives ABCD and
    // zero gives four NUL characters. Bytes above 0x7F become the multi-byte characters shown.
    const Case cases[] = {
        {0x61756D69, "aumi"},
        {0x41424344, "ABCD"},
        {0, std::string(4, '\0')},
        {0x20A52020, " \u2022  "},           // 0xA5 is the bullet
        {0x80FFDBF0, "\u00C4\u02C7\u20AC\uF8FF"},
    };
    for (const auto& c : cases) EXPECT_EQ(UInt32::stringValue(c.value), c.text) << std::hex << c.value;
}

TEST(UniqueName, PrefixRules) {
    std::string bare = String::uniqueName(std::nullopt);
    // Without a prefix, the name is 36 characters long. A prefix and a hyphen go in front, giving
    // 38 characters for X.
    EXPECT_EQ(bare.size(), 36u);
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        std::string named = String::uniqueName("X");
        EXPECT_EQ(named.substr(0, 2), "X-");
        EXPECT_EQ(named.size(), 38u);
        seen.insert(named);
    }
    // A hundred calls must produce a hundred distinct names.
    EXPECT_EQ(seen.size(), 100u);
    // An empty prefix still adds the hyphen, so an empty prefix differs from no prefix.
    EXPECT_EQ(String::uniqueName("").substr(0, 1), "-");
}
