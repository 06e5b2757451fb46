// The console ring: a cycle that prints more than the ring holds loses no record
// unsaid, the records that arrive keep their order, and records written out by
// several threads at once reach a shared pipe as whole lines.

#include "platform/dispatch/ConsoleRing.h"
#include "platform/dispatch/PrintLine.h"
#include "platform/dispatch/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using dispatch::ConsoleRing;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// What a flush of `ring` writes.
std::string flushed(ConsoleRing& ring) {
    std::FILE* file = std::tmpfile();
    ring.flush(file);
    std::string text;
    std::rewind(file);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    std::fclose(file);
    return text;
}

// Standard output sent into a pipe that a thread of its own empties, as when the
// program's output is piped to another one.
class StdoutToPipe {
public:
    StdoutToPipe() {
        std::fflush(stdout);
        int ends[2];
        if (::pipe(ends) != 0) throw std::runtime_error("no pipe");
        saved_ = ::dup(1);
        ::dup2(ends[1], 1);
        ::close(ends[1]);
        reader_ = std::thread([this, readEnd = ends[0]] {
            char buffer[1024];
            for (ssize_t n; (n = ::read(readEnd, buffer, sizeof buffer)) > 0;) text_.append(buffer, static_cast<std::size_t>(n));
            ::close(readEnd);
        });
    }
    ~StdoutToPipe() { finish(); }

    std::string finish() {
        if (saved_ >= 0) {
            std::fflush(stdout);
            ::dup2(saved_, 1); // the pipe's last write end closes: the reader sees its end
            ::close(saved_);
            saved_ = -1;
            reader_.join();
        }
        return text_;
    }

private:
    int saved_ = -1;
    std::thread reader_;
    std::string text_;
};

} // namespace

TEST(ConsoleRing, AFloodFromOneCycleSaysHowManyLinesWereDropped) {
    ConsoleRing ring;
    const std::size_t total = ConsoleRing::CAPACITY + 130;
    std::size_t accepted = 0;
    for (std::size_t i = 0; i < total; ++i) accepted += ring.write("line " + std::to_string(i)) ? 1 : 0;
    EXPECT_EQ(accepted, ConsoleRing::CAPACITY);
    EXPECT_EQ(ring.dropped(), 130);

    auto lines = linesOf(flushed(ring));
    ASSERT_EQ(lines.size(), ConsoleRing::CAPACITY + 1);
    for (std::size_t i = 0; i < ConsoleRing::CAPACITY; ++i) ASSERT_EQ(lines[i], "line " + std::to_string(i));
    EXPECT_EQ(lines.back(), "130 log lines were dropped");

    // Said once: the next flush holds only what came after.
    ring.write("later");
    EXPECT_EQ(flushed(ring), "later\n");
}

TEST(ConsoleRing, TheDropLineTakesThePlaceOfTheMissingRecords) {
    ConsoleRing ring;
    for (std::size_t i = 0; i < ConsoleRing::CAPACITY + 3; ++i) ring.write("first burst");
    // A reader empties the ring while the writer goes on: the drops are said
    // between the records before and after them.
    std::atomic<bool> writing{true};
    std::string text;
    std::thread reader([&] {
        while (writing.load()) text += flushed(ring);
        text += flushed(ring);
    });
    const int later = 20000;
    for (int i = 0; i < later; ++i) ring.write("n " + std::to_string(i));
    writing.store(false);
    reader.join();

    const std::regex dropLine("([0-9]+) log lines were dropped");
    long said = 0;
    long lastIndex = -1;
    long arrived = 0;
    for (const auto& line : linesOf(text)) {
        std::smatch match;
        if (std::regex_match(line, match, dropLine)) {
            said += std::stol(match[1]);
        } else if (line.rfind("n ", 0) == 0) {
            const long index = std::stol(line.substr(2));
            ASSERT_GT(index, lastIndex) << "records out of order";
            lastIndex = index;
            ++arrived;
        } else {
            ASSERT_EQ(line, "first burst");
            ++arrived;
        }
    }
    EXPECT_EQ(said, ring.dropped());
    EXPECT_EQ(arrived + said, static_cast<long>(ConsoleRing::CAPACITY) + 3 + later);
    EXPECT_GE(said, 3);
}

TEST(ConsoleRing, RecordsOfSeveralThreadsReachAPipeAsWholeLines) {
    // Two rings flushed by threads of their own, plus lines from the main loop, all
    // into one pipe: no record may run into another.
    dispatch::RunLoop::main().drain();
    constexpr int PER_WRITER = 6000;
    std::string text;
    {
        StdoutToPipe pipe;
        auto ringWriter = [](const std::string& name) {
            ConsoleRing ring;
            for (int i = 0; i < PER_WRITER; ++i) {
                // Records without their line end: the flush adds it. Flushes of a few
                // hundred records each, so that the two threads' flushes overlap.
                ring.write(name + " record " + std::to_string(i));
                if (i % 300 == 299) ring.flush();
            }
            ring.flush();
        };
        std::thread a(ringWriter, "ring-a");
        std::thread b(ringWriter, "ring-b");
        std::thread c([] {
            for (int i = 0; i < PER_WRITER; ++i) {
                dispatch::printLineOnMain("main record " + std::to_string(i));
                if (i % 5 == 0) dispatch::RunLoop::main().drain();
            }
            dispatch::RunLoop::main().drain();
        });
        a.join();
        b.join();
        c.join();
        text = pipe.finish();
    }
    const std::regex whole("(ring-a|ring-b|main) record ([0-9]+)");
    std::map<std::string, int> next;
    for (const auto& line : linesOf(text)) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, whole)) << "broken line: '" << line << "'";
        ASSERT_EQ(std::stoi(match[2]), next[match[1]]++) << "lost or reordered in " << match[1];
    }
    EXPECT_EQ(next["ring-a"], PER_WRITER);
    EXPECT_EQ(next["ring-b"], PER_WRITER);
    EXPECT_EQ(next["main"], PER_WRITER);
}

TEST(ConsoleRing, WrittenLinesAreWholeWhicheverThreadWritesThem) {
    constexpr int THREADS = 4;
    constexpr int PER_THREAD = 2000;
    std::string text;
    {
        StdoutToPipe pipe;
        std::vector<std::thread> writers;
        for (int t = 0; t < THREADS; ++t)
            writers.emplace_back([t] {
                // Long enough that a buffered stream would have to cut some of them.
                const std::string padding(300 + 50 * t, 'x');
                for (int i = 0; i < PER_THREAD; ++i)
                    dispatch::writeLine(stdout, "t" + std::to_string(t) + " " + std::to_string(i) + " " + padding);
            });
        for (auto& writer : writers) writer.join();
        text = pipe.finish();
    }
    const std::regex whole("t([0-9]) ([0-9]+) (x+)");
    std::vector<int> next(THREADS, 0);
    for (const auto& line : linesOf(text)) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, whole)) << "broken line: '" << line.substr(0, 80) << "'";
        const int t = std::stoi(match[1]);
        ASSERT_EQ(match[3].length(), static_cast<std::size_t>(300 + 50 * t));
        ASSERT_EQ(std::stoi(match[2]), next[t]++);
    }
    for (int t = 0; t < THREADS; ++t) EXPECT_EQ(next[t], PER_THREAD);
}
