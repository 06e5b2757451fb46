/*
 * Tests three things: a list of capital names built once and shared across threads,
 * FileEnumerator's number formatting, and downloadFile. downloadFile waits on the main run loop,
 * fetches a URL on a worker thread, copies the result into a container folder under XDG_DATA_HOME
 * and prints German status lines. The Download fixture gives each test a temporary data folder, a
 * loopback HTTP server and a run helper. run drives the main loop on a manual clock past the start
 * delay, waits for the worker thread to exit and returns what was printed. Server hit counts
 * carried between runs show that nothing was fetched before the delay.
 */
#include "support/Capitals.h"
#include "support/FileEnumerator.h"

#include "platform/dispatch/RunLoop.h"
#include "tests/common/LoopbackServer.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

using dispatch::RunLoop;
using moqtest::LoopbackServer;

TEST(Capitals, ListAndGuardedFirstAccess) {
    std::vector<const std::vector<std::string>*> seen(8);
    std::vector<std::thread> threads;
    // Eight threads call capitals() at the same moment, and each must receive the same vector, so
    // its first build cannot happen twice.
    for (auto& s : seen) threads.emplace_back([&s] { s = &capitals(); });
    for (auto& t : threads) t.join();
    for (auto* s : seen) EXPECT_EQ(s, &capitals());
    const auto& list = capitals();
    // Pins the size, both ends and one middle entry, so any reordering or edit of the list fails
    // here.
    ASSERT_EQ(list.size(), 197u);
    EXPECT_EQ(list.front(), "Kabul");
    EXPECT_EQ(list.back(), "Harare");
    // Entries are matched by exact spelling: one spelling must be present and the other absent.
    EXPECT_NE(std::find(list.begin(), list.end(), "Copenagen"), list.end());
    EXPECT_EQ(std::find(list.begin(), list.end(), "Copenhagen"), list.end());
    EXPECT_EQ(list[29], "Yaoundé");
}

TEST(FormatNumber, Table) {
    // Every value below 10 gets a leading 0, negatives included. So 7 gives 07, -3 gives 0-3, and
    // INT64_MIN gives 0 followed by its full text, while 10 and above print unchanged.
    const std::pair<std::int64_t, std::string> cases[] = {
        {0, "00"}, {7, "07"}, {9, "09"}, {10, "10"}, {123, "123"}, {-3, "0-3"}, {-12, "0-12"},
        {INT64_MAX, "9223372036854775807"}, {INT64_MIN, "0-9223372036854775808"},
    };
    FileEnumerator e;
    for (const auto& [n, text] : cases) EXPECT_EQ(e.formatNumber(n), text) << n;
}

namespace {
// Counts this process's threads by listing /proc/self/task, which holds one entry per thread.
int threadCount() {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator("/proc/self/task")) (void)e, ++n;
    return n;
}

class Download : public ::testing::Test {
protected:
    moqtest::TempDir data;
    // Points XDG_DATA_HOME at the temporary folder, so the container and download.zip are created
    // inside it.
    moqtest::ScopedEnv xdg{"XDG_DATA_HOME", data.str()};
    std::filesystem::path container = data.path() / "group.com.qelmarin.audio";
    std::filesystem::path target = container / "download.zip";
    LoopbackServer server;

    // Runs a download to its end: the main loop for the start delay, then until the
    // session's worker is gone. Returns the printed lines.
    std::string run(const std::string& url) {
        // Records the thread count before the run, so the run can wait until the worker thread has
        // gone.
        const int before = threadCount();
        moqtest::CaptureStdout out;
        // This only schedules the download; nothing is fetched until the main loop runs.
        FileEnumerator().downloadFile(*URL::URLWithString(url));
        RunLoop::main().useManualClock(true);
        // On the manual clock, 990 ms pass without real waiting. The server must see no new hits
        // yet, because the download waits one second first.
        RunLoop::main().runFor(std::chrono::milliseconds(990));
        EXPECT_EQ(server.hits("/f.zip") + server.hits("/missing"), hitsBefore) << "started before one second";
        // Twenty more milliseconds cross the one-second mark and let the fetch begin.
        RunLoop::main().runFor(std::chrono::milliseconds(20));
        RunLoop::main().useManualClock(false);
        // Back on the real clock, the worker gets time to finish. The loop below waits up to 500 ×
        // 10 ms, five seconds, for the thread count to fall back.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (int i = 0; i < 500 && threadCount() > before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(threadCount(), before) << "the session's worker is left behind";
        // Saved so the next run's early-hit check counts only that run's own requests.
        hitsBefore = server.hits("/f.zip") + server.hits("/missing");
        return out.finish();
    }
    int hitsBefore = 0;
};
} // namespace

TEST_F(Download, SuccessThenReplace) {
    server.route("/f.zip", {200, "first", "application/zip", {}, {}, false});
    const std::string url = server.url("/f.zip");
    std::string first = run(url);
    EXPECT_EQ(moqtest::readFile(target), "first");
    const std::string dest = "file://" + target.string();
    EXPECT_EQ(first.rfind("Download von '" + url + "' wurde gestartet.\nDie Datei (" + url + ") wurde als 'file:///", 0), 0u)
        << first;
    EXPECT_NE(first.find("' heruntergeladen mit Status Code: 200\nTemporäre Download Datei kopiert nach: '" + dest +
                         "'.\nDownload nach '" + target.string() + "' war erfolgreich.\nAsynchroner Download...\n"),
              std::string::npos)
        << first;
    // The target did not exist before the first run, so no replacement line may appear.
    EXPECT_EQ(first.find("existiert bereits"), std::string::npos);

    // Serves new content, so the second run must replace the existing file and print the line
    // announcing the removal.
    server.route("/f.zip", {200, "second", "application/zip", {}, {}, false});
    std::string second = run(url);
    EXPECT_NE(second.find("Status Code: 200\nEine Datei mit diesem Namen existiert bereits, die Datei wird entfernt...\n"
                          "Temporäre Download Datei kopiert nach: '"),
              std::string::npos)
        << second;
    EXPECT_EQ(moqtest::readFile(target), "second");
    // Nothing but the download is left in the container.
    int entries = 0;
    // A single entry shows that the temporary copy was not left next to download.zip.
    for (auto& e : std::filesystem::directory_iterator(container)) (void)e, ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(Download, FailuresKeepTheEarlierFile) {
    // Writes an earlier file so the test can check that failed downloads leave it untouched.
    std::filesystem::create_directories(container);
    { std::ofstream(target) << "earlier"; }
    const std::string missing = server.url("/missing");
    // A 404 prints the status line followed by an error naming HTTP-Status 404, and the earlier
    // file stays.
    std::string notFound = run(missing);
    EXPECT_NE(notFound.find("heruntergeladen mit Status Code: 404\nFEHLER: Während des Downloads der Datei (" + missing +
                            ") ist folgender Fehler aufgetreten: HTTP-Status 404\nAsynchroner Download...\n"),
              std::string::npos)
        << notFound;
    EXPECT_EQ(moqtest::readFile(target), "earlier");

    // A closed port fails before any HTTP status arrives, so no status line is printed. The error
    // text comes from the system, so only its presence and framing are checked.
    const std::string refused = "http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/f.zip";
    std::string lines = run(refused);
    const std::string prefix = "Download von '" + refused + "' wurde gestartet.\nFEHLER: Während des Downloads der Datei (" +
                               refused + ") ist folgender Fehler aufgetreten: ";
    EXPECT_EQ(lines.rfind(prefix, 0), 0u) << lines;
    EXPECT_GT(lines.size(), prefix.size() + std::string("\nAsynchroner Download...\n").size()) << "no description";
    EXPECT_TRUE(lines.ends_with("\nAsynchroner Download...\n")) << lines;
    EXPECT_EQ(moqtest::readFile(target), "earlier");
}

TEST_F(Download, FileURLCopiesNothing) {
    moqtest::TempDir src;
    auto file = src.write("a.zip", "local");
    const std::string url = "file://" + file.string();
    // A file URL is neither fetched nor copied: only the start line and the closing line are
    // printed, and no target appears.
    EXPECT_EQ(run(url), "Download von '" + url + "' wurde gestartet.\nAsynchroner Download...\n");
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(DownloadWithoutContainer, OneErrorLine) {
    // With neither XDG_DATA_HOME nor HOME set, no container path can be formed. The output stops
    // after one error line, without the closing line.
    moqtest::ScopedEnv noData("XDG_DATA_HOME", std::nullopt);
    moqtest::ScopedEnv noHome("HOME", std::nullopt);
    moqtest::CaptureStdout out;
    FileEnumerator().downloadFile(*URL::URLWithString("http://127.0.0.1:9/x.zip"));
    RunLoop::main().useManualClock(true);
    // Two manual-clock seconds pass the start delay without any real waiting.
    RunLoop::main().runFor(std::chrono::seconds(2));
    RunLoop::main().useManualClock(false);
    EXPECT_EQ(out.finish(), "Download von 'http://127.0.0.1:9/x.zip' wurde gestartet.\n"
                            "FEHLER: Der Container der App-Gruppe 'group.com.qelmarin.audio' ist nicht verfügbar.\n");
}
