// The print queue between the thread that runs scripts and the main thread that
// drains it: neither waits, and every line taken out is whole.

#include "tests/core/ScriptHostFixture.h"

#include <atomic>
#include <set>
#include <thread>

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
