// Lines printed through the main loop: they wait for a drain, keep their order
// among everything else written to standard output, and have reached the file
// descriptor when the drain returns, with no flush by the caller.

#include "platform/dispatch/ConsoleRing.h"
#include "platform/dispatch/PrintLine.h"
#include "platform/dispatch/RunLoop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Standard output sent to a temporary file; what reached the descriptor is read
// without touching the stdio buffer, so a line still held there is not seen.
class StdoutToFile {
public:
    StdoutToFile() {
        std::fflush(stdout);
        file_ = std::tmpfile();
        saved_ = dup(1);
        dup2(fileno(file_), 1);
    }
    ~StdoutToFile() {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
        std::fclose(file_);
    }
    StdoutToFile(const StdoutToFile&) = delete;
    StdoutToFile& operator=(const StdoutToFile&) = delete;

    std::string written() const {
        std::string text;
        char buffer[256];
        off_t at = 0;
        for (ssize_t n; (n = pread(fileno(file_), buffer, sizeof buffer, at)) > 0; at += n)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

} // namespace

TEST(PrintLine, LinesLeaveInOrderWhenTheMainLoopDrains) {
    auto& loop = dispatch::RunLoop::main();
    loop.drain();
    StdoutToFile out;

    dispatch::printLineOnMain("first");
    loop.async([] { std::fputs("written by an item\n", stdout); });
    dispatch::ConsoleRing::shared().write("from the ring");
    dispatch::printLineOnMain("last");
    EXPECT_EQ(out.written(), "");

    loop.drain();
    EXPECT_EQ(out.written(), "from the ring\nfirst\nwritten by an item\nlast\n");
}
