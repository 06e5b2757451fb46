#include "platform/dispatch/PrintLine.h"

#include "platform/dispatch/RunLoop.h"

#include <cerrno>
#include <unistd.h>

namespace dispatch {
void printLineOnMain(const std::string& text) {
    RunLoop::main().async([line = text + "\n"] { writeWhole(stdout, line); });
}

void writeLine(std::FILE* out, std::string_view text) {
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text);
    line.push_back('\n');
    writeWhole(out, line);
}

void writeWhole(std::FILE* out, std::string_view bytes) {
    // The stream's lock orders this write with every stdio call on the stream; the
    // bytes then bypass its buffer, which could otherwise cut a record in two writes.
    flockfile(out);
    std::fflush(out);
    const int fd = fileno(out);
    if (fd < 0) { // a stream in memory: it has no descriptor to share
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fflush(out);
    } else {
        // More than one write only where the descriptor takes part of the bytes (a
        // full pipe or disk); the lock still keeps every other stdio writer out.
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break; // nowhere to write to: the record is lost, as with stdio
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    funlockfile(out);
}
} // namespace dispatch
