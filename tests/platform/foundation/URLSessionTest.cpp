/*
 * Checks URL parsing and URLSession data and download tasks against a loopback HTTP server, local
 * files and hosts that cannot answer. Each fetch makes a fresh session, resumes one data task,
 * asks the session to finish and invalidate, and blocks on a promise that the completion fills
 * with the data, response, error and the id of the thread that ran it. Threads are counted from
 * /proc/self/task, first left to settle so threads still ending from earlier tests are not
 * counted, to show that a finished session leaves none behind.
 */
#include "platform/foundation/URLSession.h"
#include "tests/common/LoopbackServer.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <dirent.h>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <thread>

// A namespace of its own keeps the directive below out of the program's other files
// (a test program is compiled as one unit).
namespace urlsessiontest {

using namespace foundation;
using moqtest::LoopbackServer;

TEST(URLWithString, Table) {
    struct Case {
        std::string text;
        bool valid;
        std::string scheme, path, last, ext;
    };
    // Query and fragment never reach the path or extension; a trailing slash leaves "dir" as last
    // component; a bare host gets the path "/"; the scheme is lowercased while the path keeps its
    // case; a file URL's path is percent-decoded.
    const Case cases[] = {
        {"https://example.org/docs/manual.pdf", true, "https", "/docs/manual.pdf", "manual.pdf", "pdf"},
        {"http://h/a.pdf?x=1", true, "http", "/a.pdf", "a.pdf", "pdf"},
        {"http://h/a.php#x.pdf", true, "http", "/a.php", "a.php", "php"},
        {"http://h/dir/?q=a.pdf", true, "http", "/dir/", "dir", ""},
        {"http://h", true, "http", "/", "/", ""},
        {"HTTP://h/X.PDF", true, "http", "/X.PDF", "X.PDF", "PDF"},
        {"ftp://h/f.txt", true, "ftp", "/f.txt", "f.txt", "txt"},
        {"file:///tmp/a%20b.pdf", true, "file", "/tmp/a b.pdf", "a b.pdf", "pdf"},
        {"", false, "", "", "", ""},
        {"www.example.org/a.pdf", false, "", "", "", ""},
        {"/tmp/a.pdf", false, "", "", "", ""},
        {"http://h/a b.pdf", false, "", "", "", ""},
        {" http://h/", false, "", "", "", ""},
    };
    for (const auto& c : cases) {
        auto url = URL::URLWithString(c.text);
        ASSERT_EQ(url.has_value(), c.valid) << c.text;
        if (!url) continue;
        EXPECT_EQ(url->scheme(), c.scheme) << c.text;
        EXPECT_EQ(url->path(), c.path) << c.text;
        EXPECT_EQ(url->lastPathComponent(), c.last) << c.text;
        EXPECT_EQ(url->pathExtension(), c.ext) << c.text;
        EXPECT_EQ(url->isFileURL(), c.scheme == "file") << c.text;
    }
    // A file URL made from text is the same location as one made from its path.
    EXPECT_EQ(*URL::URLWithString("file:///tmp/x.as"), URL::fileURLWithPath("/tmp/x.as"));
    // absoluteString gives back the query and fragment that path() leaves out.
    EXPECT_EQ(URL::URLWithString("http://h/a.pdf?x=1#f")->absoluteString(), "http://h/a.pdf?x=1#f");
    EXPECT_EQ(URL::URLWithString("http://h/dir")->appendingPathComponent("b.pdf").absoluteString(),
              "http://h/dir/b.pdf");
}

namespace {
// One completion's arguments, plus the id of the thread that ran it.
struct DataResult {
    std::optional<Data> data;
    ResponsePtr response;
    std::optional<NSError> error;
    std::thread::id thread;
};

DataResult fetch(const URL& url, double timeout = 10) {
    // The completion captures the promise by reference, which holds because get() below blocks
    // until the completion has set it.
    std::promise<DataResult> done;
    auto session = URLSession::sessionWithConfiguration(URLSessionConfiguration::defaultSessionConfiguration());
    session
        ->dataTaskWithRequest(URLRequest{url, URLRequestCachePolicy::UseProtocolCachePolicy, timeout},
                              [&](std::optional<Data> d, ResponsePtr r, std::optional<NSError> e) {
                                  done.set_value({std::move(d), std::move(r), std::move(e), std::this_thread::get_id()});
                              })
        ->resume();
    // Invalidation is asked only after resume, so the running task is let finish before the
    // session stops.
    session->finishTasksAndInvalidate();
    return done.get_future().get();
}

// The text must parse, since the optional is dereferenced unchecked.
DataResult fetch(const std::string& text, double timeout = 10) { return fetch(*URL::URLWithString(text), timeout); }

// Gives -1 both for a null response and for one that is not HTTP, such as a file's.
int statusOf(const ResponsePtr& r) {
    auto http = std::dynamic_pointer_cast<const HTTPURLResponse>(r);
    return http ? http->statusCode() : -1;
}

std::string text(const std::optional<Data>& d) { return d ? std::string(d->begin(), d->end()) : "<none>"; }

// Each entry of /proc/self/task names one thread of this process by its id.
std::set<std::string> threadIds() {
    std::set<std::string> ids;
    for (auto& e : std::filesystem::directory_iterator("/proc/self/task")) ids.insert(e.path().filename().string());
    return ids;
}

// This process's threads once they have held still over a run of readings: a
// thread of an earlier test (a session's detached thread) may still be ending.
// Bounded: at the limit, the threads there are.
std::set<std::string> steadyThreadIds() {
    // Twenty unchanged readings 1 ms apart count as steady; 2000 readings cap the wait at about
    // two seconds plus reading time.
    constexpr int STILL_READINGS = 20, MAX_READINGS = 2000;
    auto ids = threadIds();
    for (int reading = 0, still = 0; reading < MAX_READINGS && still < STILL_READINGS; ++reading) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        auto now = threadIds();
        // Any change restarts the run, and the set returned is always the latest reading, also
        // when the cap is hit.
        still = now == ids ? still + 1 : 0;
        ids = std::move(now);
    }
    return ids;
}

// The threads now running that were not among `before`.
std::set<std::string> threadsBeyond(const std::set<std::string>& before) {
    std::set<std::string> added;
    for (const auto& id : threadIds())
        if (!before.count(id)) added.insert(id);
    return added;
}
} // namespace

TEST(URLSession, HttpAnswers) {
    LoopbackServer server;
    server.route("/ok", {200, "hello", "text/plain", {}, {}, false});
    server.route("/missing", {404, "<html>gone</html>", "text/html", {}, {}, false});
    server.route("/moved", {302, "", "text/html", {{"Location", "/ok"}}, {}, false});

    auto ok = fetch(server.url("/ok"));
    EXPECT_FALSE(ok.error);
    EXPECT_EQ(statusOf(ok.response), 200);
    EXPECT_EQ(text(ok.data), "hello");
    // The completion runs on a thread other than the caller's.
    EXPECT_NE(ok.thread, std::this_thread::get_id());

    auto missing = fetch(server.url("/missing"));
    EXPECT_FALSE(missing.error); // a status is an answer, not a transport failure
    EXPECT_EQ(statusOf(missing.response), 404);
    EXPECT_EQ(text(missing.data), "<html>gone</html>");

    auto moved = fetch(server.url("/moved"));
    // The 302 is followed: the answer seen is the target's 200 and body, and the response's URL is
    // the target's.
    EXPECT_EQ(statusOf(moved.response), 200);
    EXPECT_EQ(text(moved.data), "hello");
    EXPECT_EQ(moved.response->url().absoluteString(), server.url("/ok"));
}

TEST(URLSession, FileURLs) {
    moqtest::TempDir dir;
    auto path = dir.write("a.txt", "file body");
    auto got = fetch("file://" + path.string());
    EXPECT_FALSE(got.error);
    EXPECT_EQ(text(got.data), "file body");
    ASSERT_TRUE(got.response);
    EXPECT_EQ(statusOf(got.response), -1); // a plain response, no status
    EXPECT_EQ(got.response->url().path(), path.string());

    // Blanks, '#' and '?' are part of a file's name, not of the URL's syntax.
    auto odd = dir.write("a folder/b #1?.txt", "odd name");
    // fileURLWithPath is used here because this name, with its blank, '#' and '?', would not parse
    // as URL text.
    auto oddGot = fetch(URL::fileURLWithPath(odd.string()));
    EXPECT_FALSE(oddGot.error);
    EXPECT_EQ(text(oddGot.data), "odd name");
    ASSERT_TRUE(oddGot.response);
    EXPECT_EQ(oddGot.response->url().path(), odd.string());

    auto missing = fetch("file://" + (dir.path() / "none.txt").string());
    ASSERT_TRUE(missing.error);
    // A missing file is an error in NSURLErrorDomain and brings no data.
    EXPECT_EQ(missing.error->domain, NSURLErrorDomain);
    EXPECT_EQ(missing.error->code, NSURLErrorFileDoesNotExist);
    EXPECT_FALSE(missing.data);
}

TEST(URLSession, TransportFailures) {
    struct Case {
        std::string url;
        std::int64_t code;
    };
    // closedPort gives a port with no listener; ftp parses as a URL but is not fetched; a name
    // under .invalid never resolves.
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/", NSURLErrorCannotConnectToHost},
        {"ftp://127.0.0.1/x", NSURLErrorUnsupportedURL},
        {"http://no-such-host.invalid/", NSURLErrorCannotFindHost},
    };
    for (const auto& c : cases) {
        auto got = fetch(c.url);
        ASSERT_TRUE(got.error) << c.url;
        EXPECT_EQ(got.error->code, c.code) << c.url << ": " << got.error->localizedDescription();
        EXPECT_FALSE(got.error->localizedDescription().empty());
        // A transport failure brings no response at all.
        EXPECT_FALSE(got.response);
    }
}

TEST(URLSession, IdleTimeoutAgainstSilentServer) {
    LoopbackServer server;
    // Only this route sets the last field to true; against it the one-second timeout below must
    // end the request.
    server.route("/silent", {200, "", "text/plain", {}, {}, true});
    const auto start = std::chrono::steady_clock::now();
    auto got = fetch(server.url("/silent"), 1.0);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(got.error);
    EXPECT_EQ(got.error->code, NSURLErrorTimedOut);
    // Not before the second given, and far sooner than a request's default minute: the
    // upper bound only tells the two apart, with room for a loaded machine.
    EXPECT_GE(took, std::chrono::milliseconds(900));
    EXPECT_LT(took, std::chrono::seconds(30));
}

TEST(URLSession, DownloadFileRemovedAfterCompletion) {
    LoopbackServer server;
    server.route("/f.zip", {200, "zipbytes", "application/zip", {}, {}, false});
    std::promise<void> done;
    std::string seen, location;
    int status = 0;
    auto session = URLSession::sessionWithConfiguration(URLSessionConfiguration::defaultSessionConfiguration());
    session
        ->downloadTaskWithRequest(URLRequest{*URL::URLWithString(server.url("/f.zip"))},
                                  [&](std::optional<URL> loc, ResponsePtr r, std::optional<NSError> e) {
                                      // The file is read inside the completion, while it still
                                      // exists at the given location.
                                      EXPECT_FALSE(e);
                                      if (loc) {
                                          location = loc->path();
                                          seen = moqtest::readFile(loc->path());
                                      }
                                      status = statusOf(r);
                                      done.set_value();
                                  })
        ->resume();
    session->finishTasksAndInvalidate();
    done.get_future().get();
    EXPECT_EQ(seen, "zipbytes");
    EXPECT_EQ(status, 200);
    // The file goes right after the completion returns, still on the session's queue.
    for (int i = 0; i < 200 && std::filesystem::exists(location); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The loop above waits up to 200 × 5 ms, one second, for the file to go.
    EXPECT_FALSE(std::filesystem::exists(location));
}

TEST(URLSession, InvalidatedSessionLeavesNoThreadAndRefusesNewTasks) {
    LoopbackServer server;
    server.route("/ok", {200, "x", "text/plain", {}, {}, false});
    // Measured against a steady set of threads, so a thread of an earlier test
    // that ends meanwhile neither counts for nor against this session.
    const auto before = steadyThreadIds();
    auto got = fetch(server.url("/ok"));
    EXPECT_FALSE(got.error);
    auto added = threadsBeyond(before);
    // Up to 2000 × 5 ms, ten seconds, is allowed for the session's threads to end before any left
    // over count.
    for (int i = 0; i < 2000 && !added.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        added = threadsBeyond(before);
    }
    EXPECT_TRUE(added.empty()) << added.size() << " thread(s) of the session still run";

    auto session = URLSession::sessionWithConfiguration(URLSessionConfiguration::defaultSessionConfiguration());
    // Invalidated before any task exists, the session still calls the later task's completion,
    // with NSURLErrorCancelled, and never reaches the server.
    session->finishTasksAndInvalidate();
    std::promise<std::optional<NSError>> done;
    session->dataTaskWithRequest(URLRequest{*URL::URLWithString(server.url("/ok"))},
                                 [&](std::optional<Data>, ResponsePtr, std::optional<NSError> e) { done.set_value(e); })
        ->resume();
    auto error = done.get_future().get();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, NSURLErrorCancelled);
    // The one hit is the first fetch's; the refused task added none.
    EXPECT_EQ(server.hits("/ok"), 1);
}

} // namespace urlsessiontest
