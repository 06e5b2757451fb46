// The console ring: a cycle that prints more than the ring holds loses no record
// unsaid, the records that arrive keep their order, records longer than a cell
// arrive whole (or, past the longest record, cut with a mark that says how much),
// and records written out by several threads at once reach a shared pipe as whole
// lines.

#include "platform/dispatch/ConsoleRing.h"
#include "platform/dispatch/PrintLine.h"
#include "platform/dispatch/RunLoop.h"
#include "tests/common/RealtimeGuard.h"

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

// A text of `size` bytes that names its length and shows where any byte went.
std::string longText(std::size_t size, const std::string& name = "r") {
    std::string text = name + " " + std::to_string(size) + " ";
    for (std::size_t i = 0; text.size() < size; ++i) text.push_back(static_cast<char>('a' + i % 26));
    text.resize(size);
    return text;
}

TEST(ConsoleRing, LongRecordsArriveWholeOrCutWithAMark) {
    constexpr std::size_t CELL = ConsoleRing::RECORD_CAPACITY, LONGEST = ConsoleRing::LONGEST_RECORD;
    struct Case {
        std::size_t size;
        bool cut;
    };
    for (const Case c : {Case{CELL - 1, false}, Case{CELL, false}, Case{CELL + 1, false}, Case{600, false},
                         Case{3 * CELL, false}, Case{10'000, false}, Case{LONGEST, false}, Case{LONGEST + 1, true},
                         Case{200'000, true}}) {
        ConsoleRing ring;
        const std::string text = longText(c.size);
        ASSERT_TRUE(ring.write("before"));
        ASSERT_TRUE(ring.write(text)) << c.size;
        ASSERT_TRUE(ring.write("after"));
        const auto lines = linesOf(flushed(ring));
        ASSERT_EQ(lines.size(), 3u) << c.size;
        EXPECT_EQ(lines[0], "before");
        EXPECT_EQ(lines[2], "after");
        if (!c.cut) {
            EXPECT_EQ(lines[1], text) << c.size;
            continue;
        }
        // The front of the text, then the mark; what the mark counts and what was
        // kept add up to the text, and the record stays within the longest.
        const std::size_t markAt = lines[1].rfind("… (");
        ASSERT_NE(markAt, std::string::npos) << c.size;
        const std::string kept = lines[1].substr(0, markAt), mark = lines[1].substr(markAt);
        ASSERT_TRUE(mark.ends_with(" bytes cut)")) << mark;
        EXPECT_EQ(text.compare(0, kept.size(), kept), 0);
        EXPECT_EQ(kept.size() + std::stoul(mark.substr(std::string("… (").size())), c.size);
        EXPECT_LE(lines[1].size(), LONGEST);
        EXPECT_GT(kept.size(), LONGEST - 64);
    }
}

TEST(ConsoleRing, ACutNeverSplitsACharacter) {
    // Two-byte characters throughout: wherever the cut falls, no half character is left.
    std::string text;
    while (text.size() < ConsoleRing::LONGEST_RECORD + 100) text += "é";
    ConsoleRing ring;
    ASSERT_TRUE(ring.write(text));
    const std::string line = linesOf(flushed(ring)).at(0);
    const std::size_t markAt = line.find("… (");
    ASSERT_NE(markAt, std::string::npos);
    EXPECT_EQ(markAt % 2, 0u);
    EXPECT_EQ(line.compare(0, markAt, text, 0, markAt), 0);
    EXPECT_EQ(line.substr(markAt), "… (" + std::to_string(text.size() - markAt) + " bytes cut)");
}

// Text of another encoding, or broken UTF-8, keeps every byte that can be read;
// each byte that is no part of a valid character comes out as U+FFFD.
TEST(ConsoleRing, BytesThatAreNoUTF8AreReplacedAndTheRestIsKept) {
    const std::string R = "\xEF\xBF\xBD"; // U+FFFD
    const struct {
        std::string text, line;
    } cases[] = {
        {"caf\xE9 cr\xE8me", "caf" + R + " cr" + R + "me"},        // Latin-1
        {"a\xFF\xFE" "b", "a" + R + R + "b"},
        {"\xE2\x82" "x", R + R + "x"},                              // a character cut short
        {"\xC0\xAF \xE0\x80\xAF", R + R + " " + R + R + R},        // overlong forms
        {"\xED\xA0\x80", R + R + R},                               // a surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},                        // past U+10FFFF
        {"\x80\xBF", R + R},                                      // stray continuation bytes
        {"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5 " + R, "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5 " + R}, // valid, kept
        {"end \xF0\x9F\x8E", "end " + R + R + R},                   // cut short at the end
    };
    for (const auto& c : cases) {
        ConsoleRing ring;
        ASSERT_TRUE(ring.write(c.text));
        EXPECT_EQ(flushed(ring), c.line + "\n") << c.text;
    }
}

TEST(ConsoleRing, ALongRecordOfInvalidBytesKeepsAsMuchAsFitsReplaced) {
    // Three letters, then bytes that are no UTF-8: the letters and every replacement
    // that fits are kept, and the mark counts the text's own bytes left out.
    const std::string R = "\xEF\xBF\xBD";
    const std::string text = "abc" + std::string(39'997, '\x80');
    ConsoleRing ring;
    moqtest::RealtimeGuard guard;
    ASSERT_TRUE(ring.write(text));
    guard.disarm();
    EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
    const std::string line = linesOf(flushed(ring)).at(0);
    const std::size_t markAt = line.rfind("… (");
    ASSERT_NE(markAt, std::string::npos);
    ASSERT_EQ((markAt - 3) % R.size(), 0u);
    const std::size_t replaced = (markAt - 3) / R.size();
    std::string expected = "abc";
    for (std::size_t i = 0; i < replaced; ++i) expected += R;
    EXPECT_EQ(line.substr(0, markAt), expected);
    EXPECT_EQ(line.substr(markAt), "… (" + std::to_string(text.size() - 3 - replaced) + " bytes cut)");
    EXPECT_LE(line.size(), ConsoleRing::LONGEST_RECORD);
    EXPECT_GT(line.size(), ConsoleRing::LONGEST_RECORD - 64);
}

TEST(ConsoleRing, ALongRecordThatFindsTooFewCellsIsDroppedAndSaid) {
    ConsoleRing ring;
    for (std::size_t i = 0; i + 2 < ConsoleRing::CAPACITY; ++i) ASSERT_TRUE(ring.write("x"));
    EXPECT_FALSE(ring.write(longText(3 * ConsoleRing::RECORD_CAPACITY))); // needs three cells, two are free
    EXPECT_TRUE(ring.write("fits")); // after the drop line, which takes the place of the dropped record
    const auto lines = linesOf(flushed(ring));
    ASSERT_EQ(lines.size(), ConsoleRing::CAPACITY);
    EXPECT_EQ(lines[lines.size() - 2], "1 log lines were dropped");
    EXPECT_EQ(lines.back(), "fits");
}

TEST(ConsoleRing, LongRecordsNeedNoHeapCall) {
    ConsoleRing ring;
    const std::string text = longText(600), longer = longText(5 * ConsoleRing::RECORD_CAPACITY + 7);
    const std::string longest = longText(ConsoleRing::LONGEST_RECORD * 2);
    moqtest::RealtimeGuard guard;
    for (int i = 0; i < 100; ++i) ring.write(i % 10 == 9 ? longer : text);
    ring.write(longest);
    guard.disarm();
    EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
    const auto lines = linesOf(flushed(ring));
    ASSERT_EQ(lines.size(), 101u);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(lines[i], i % 10 == 9 ? longer : text) << i;
    EXPECT_NE(lines[100].find("bytes cut)"), std::string::npos);
}

TEST(ConsoleRing, LongRecordsOfSeveralWritersStayWholeAndInOrderWhileFlushed) {
    // Writers whose records span a few cells each, a reader flushing all the while:
    // no record is torn, mixed with another or reordered, and every drop is said.
    ConsoleRing ring;
    constexpr int WRITERS = 3, PER_WRITER = 3000;
    std::atomic<int> running{WRITERS};
    std::string text;
    std::thread reader([&] {
        while (running.load() > 0) text += flushed(ring);
        text += flushed(ring);
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < WRITERS; ++w)
        writers.emplace_back([&, w] {
            for (int i = 0; i < PER_WRITER; ++i) {
                const std::size_t size = 100 + static_cast<std::size_t>((i * 397 + w * 131) % 1800);
                std::string record = "w" + std::to_string(w) + " " + std::to_string(i) + " ";
                record += std::string(size, static_cast<char>('a' + w));
                ring.write(record);
            }
            running.fetch_sub(1);
        });
    for (auto& writer : writers) writer.join();
    reader.join();

    const std::regex dropLine("([0-9]+) log lines were dropped");
    std::vector<int> last(WRITERS, -1);
    long arrived = 0, said = 0;
    for (const auto& line : linesOf(text)) {
        std::smatch match;
        if (std::regex_match(line, match, dropLine)) {
            said += std::stol(match[1]);
            continue;
        }
        // "w<writer> <index> <body>", the body as long as the index says.
        int w = -1, i = -1, offset = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "w%d %d %n", &w, &i, &offset), 2) << "torn: '" << line.substr(0, 80) << "'";
        ASSERT_TRUE(w >= 0 && w < WRITERS && i >= 0 && i < PER_WRITER) << line.substr(0, 80);
        ASSERT_EQ(line.substr(static_cast<std::size_t>(offset)),
                  std::string(100 + static_cast<std::size_t>((i * 397 + w * 131) % 1800), static_cast<char>('a' + w)))
            << "torn: '" << line.substr(0, 80) << "'";
        ASSERT_GT(i, last[w]) << "reordered";
        last[w] = i;
        ++arrived;
    }
    EXPECT_EQ(said, ring.dropped());
    EXPECT_EQ(arrived + said, static_cast<long>(WRITERS) * PER_WRITER);
}
