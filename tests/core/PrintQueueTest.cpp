// The print queue between the thread that runs scripts and the main thread that
// drains it: neither waits, and every line taken out is whole, a line longer than
// a slot too; past the longest line it is cut with a mark that says how much.

#include "tests/core/script/ScriptHostFixture.h"
#include "core/PrintQueue.h"
#include "tests/common/RealtimeGuard.h"

#include <atomic>
#include <cstdio>
#include <optional>
#include <set>
#include <thread>
#include <vector>

TEST_F(ScriptHostTest, ScriptPrintsWhileAnotherThreadPops) {
    constexpr int LINES_PER_CYCLE = 50;
    constexpr int CYCLES = 40;
    const std::string path = Script("int next = 0;\n"
                                    "void onCreate() {}\n"
                                    "void onProcess() {\n"
                                    "  for (int i = 0; i < " + std::to_string(LINES_PER_CYCLE) + "; i++)\n"
                                    "    au.print('line ' + next++);\n"
                                    "}\n");
    moqtest::CaptureStdout out;
    std::atomic<bool> done{false};
    std::atomic<int> processFailures{0};
    std::thread render([&] {
        if (host.SetupScript(path.c_str()) != 0) processFailures++;
        for (int cycle = 0; cycle < CYCLES; ++cycle)
            if (host.Execute_Process() != 0) processFailures++;
        AngelScript::asThreadCleanup(); // the engine keeps data per thread that used it
        done = true;
    });

    std::vector<std::string> popped;
    for (;;) {
        const bool finished = done.load(); // read before the pop, so nothing printed earlier is missed
        if (const char* line = host.PopPrintedString()) {
            popped.emplace_back(line);
        } else if (finished) {
            break;
        } else {
            std::this_thread::yield();
        }
    }
    render.join();
    out.finish();

    EXPECT_EQ(processFailures.load(), 0);
    ASSERT_FALSE(popped.empty());
    EXPECT_LE(popped.size(), static_cast<size_t>(LINES_PER_CYCLE * CYCLES));
    std::set<int> seen;
    for (const std::string& line : popped) {
        ASSERT_TRUE(line.starts_with(">: line ")) << line;
        const int number = std::stoi(line.substr(8));
        EXPECT_TRUE(number >= 0 && number < LINES_PER_CYCLE * CYCLES) << line;
        EXPECT_TRUE(seen.insert(number).second) << "taken twice: " << line;
    }
    EXPECT_EQ(host.PopPrintedString(), nullptr);
}

namespace {
std::string lineOf(std::size_t size, char fill) {
    std::string text = std::to_string(size) + ":";
    text.resize(size, fill);
    return text;
}

std::optional<std::string> pop(PrintQueue& queue) {
    SDO::CString into;
    if (!queue.Pop(into)) return std::nullopt;
    return std::string(into.c_str());
}
} // namespace

TEST(PrintQueue, LinesLongerThanASlotArriveWholeOrCutWithAMark) {
    constexpr std::size_t SLOT = PrintQueue::SLOT_CAPACITY, LONGEST = PrintQueue::LONGEST_LINE;
    // Sizes of the text; the prefix ">: " comes on top.
    for (const std::size_t size : {SLOT - 3, SLOT - 2, SLOT + 1, std::size_t{600}, 7 * SLOT + 5, LONGEST - 3,
                                   LONGEST - 2, 3 * LONGEST}) {
        PrintQueue queue;
        const std::string text = lineOf(size, 'q');
        ASSERT_TRUE(queue.Push(">: ", "short"));
        ASSERT_TRUE(queue.Push(">: ", text)) << size;
        ASSERT_TRUE(queue.Push(">: ", "after"));
        EXPECT_EQ(pop(queue), ">: short");
        const std::string line = pop(queue).value_or("");
        EXPECT_EQ(pop(queue), ">: after");
        EXPECT_EQ(pop(queue), std::nullopt);
        if (size + 3 <= LONGEST) {
            EXPECT_EQ(line, ">: " + text) << size;
            continue;
        }
        const std::size_t markAt = line.rfind("… (");
        ASSERT_NE(markAt, std::string::npos) << size;
        EXPECT_EQ(line.compare(0, markAt, ">: " + text, 0, markAt), 0);
        EXPECT_EQ(line.substr(markAt), "… (" + std::to_string(size + 3 - markAt) + " bytes cut)");
        EXPECT_LE(line.size(), LONGEST);
    }
}

TEST(PrintQueue, BytesThatAreNoUTF8AreReplacedAcrossSlots) {
    // Replacements grow the line: it spans more slots than the text alone would.
    const std::string R = "\xEF\xBF\xBD";
    PrintQueue queue;
    ASSERT_TRUE(queue.Push(">: ", "caf\xE9 " + std::string(400, '\xFF')));
    std::string expected = ">: caf" + R + " ";
    for (int i = 0; i < 400; ++i) expected += R;
    EXPECT_EQ(pop(queue), expected);
}

TEST(PrintQueue, ALongLineTakesTheFirstRunOfFreeSlotsLongEnough) {
    constexpr std::size_t SLOT = PrintQueue::SLOT_CAPACITY;
    PrintQueue queue;
    for (std::size_t i = 0; i < PrintQueue::SLOT_COUNT; ++i) ASSERT_TRUE(queue.Push("", "s" + std::to_string(i)));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(pop(queue)); // slots 0 to 3 free
    ASSERT_TRUE(queue.Push("", "a"));                      // slot 0
    ASSERT_TRUE(queue.Push("", "b"));                      // slot 1
    EXPECT_EQ(pop(queue), "a");                            // free: slot 0, and slots 2 and 3
    const std::string two = lineOf(SLOT + 10, 'b'), three = lineOf(2 * SLOT + 10, 'c');
    EXPECT_FALSE(queue.Push("", three)); // no three free in a row: dropped
    ASSERT_TRUE(queue.Push("", two));    // slots 2 and 3: slot 0 alone is too short
    ASSERT_TRUE(queue.Push("", "c"));    // the lowest slot is still free
    EXPECT_FALSE(queue.Push("", "full"));
    EXPECT_EQ(pop(queue), "c");
    EXPECT_EQ(pop(queue), "b");
    EXPECT_EQ(pop(queue), two);
    EXPECT_EQ(pop(queue), "s4");
}

TEST(PrintQueue, PushingLongLinesNeedsNoHeapCall) {
    PrintQueue queue;
    const std::string text = lineOf(600, 'p'), longest = lineOf(3 * PrintQueue::LONGEST_LINE, 'l');
    moqtest::RealtimeGuard guard;
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(queue.Push(">: ", text));
    ASSERT_TRUE(queue.Push(">: ", longest));
    guard.disarm();
    EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(pop(queue), ">: " + text);
    EXPECT_NE(pop(queue).value_or("").find("bytes cut)"), std::string::npos);
}

TEST(PrintQueue, LongLinesStayWholeWhileAnotherThreadPops) {
    // Lines of one to four slots from two writers, popped all the while: no line
    // comes out torn, mixed with another or twice.
    PrintQueue queue;
    constexpr int WRITERS = 2, PER_WRITER = 4000;
    std::atomic<int> running{WRITERS};
    std::vector<std::string> popped;
    std::thread reader([&] {
        for (;;) {
            const bool finished = running.load() == 0;
            if (auto line = pop(queue)) popped.push_back(*line);
            else if (finished) break;
            else std::this_thread::yield();
        }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < WRITERS; ++w)
        writers.emplace_back([&, w] {
            for (int i = 0; i < PER_WRITER; ++i) {
                std::string line = std::to_string(w) + " " + std::to_string(i) + " ";
                line.resize(50 + static_cast<std::size_t>((i * 331) % 1900), static_cast<char>('a' + w));
                queue.Push("", line);
            }
            running.fetch_sub(1);
        });
    for (auto& writer : writers) writer.join();
    reader.join();
    ASSERT_FALSE(popped.empty());
    std::set<std::pair<int, int>> seen;
    for (const std::string& line : popped) {
        int w = -1, i = -1, offset = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %n", &w, &i, &offset), 2) << line.substr(0, 60);
        std::string expected = std::to_string(w) + " " + std::to_string(i) + " ";
        expected.resize(50 + static_cast<std::size_t>((i * 331) % 1900), static_cast<char>('a' + w));
        ASSERT_EQ(line, expected) << "torn: " << line.substr(0, 60);
        EXPECT_TRUE(seen.insert({w, i}).second) << "taken twice: " << line.substr(0, 60);
    }
}
