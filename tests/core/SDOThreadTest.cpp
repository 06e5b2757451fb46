// Strings rendered on several threads at once keep their own scratch texts: a
// rendering or a concatenation on one thread never shows another thread's text.

#include "core/SDOString.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

TEST(SDOThreads, ScratchTextsAndResultStringsBelongToTheirThread) {
    constexpr int THREADS = 4;
    constexpr int ROUNDS = 2000;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([t, &wrong] {
            SDO::CString left(std::string(1, static_cast<char>('a' + t)).c_str());
            SDO::CString right(std::to_string(t).c_str());
            const std::string expectedHex = t == 0 ? "61" : t == 1 ? "62" : t == 2 ? "63" : "64";
            for (int i = 0; i < ROUNDS; ++i) {
                const SDO::CString& joined = left + right; // the thread's result string
                if (std::string(joined.Data()) != std::string(1, static_cast<char>('a' + t)) + std::to_string(t))
                    ++wrong;
                const std::string hex = left.Hex2(); // the thread's scratch text
                if (hex.rfind(expectedHex, 0) != 0) ++wrong;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
