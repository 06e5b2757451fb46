// moq-make-loops: writes the container's audio loops "<n>.m4a" into a folder.
//   moq-make-loops FOLDER [FIRST [LAST]]   (default: 1 to 80); --help prints the usage
#include "tools/LoopSynth.h"
#include "tools/M4AEncoder.h"
#include "tools/PendingOutput.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool parseNumber(const char* text, int& value) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < 1 || v > 100000) return false;
    value = static_cast<int>(v);
    return true;
}

constexpr const char* USAGE = "usage: moq-make-loops FOLDER [FIRST [LAST]]\n";

} // namespace

int main(int argc, char** argv) {
    // Options come before anything is made: "--help" answers, any other word that
    // starts with '-' is refused rather than taken for a folder (./-name is one).
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(USAGE, stdout);
            return 0;
        }
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-') {
            std::fprintf(stderr, "moq-make-loops: unknown option '%s'\n%s", argv[i], USAGE);
            return 2;
        }
    int first = 1;
    int last = loops::LOOP_COUNT;
    if (argc < 2 || argc > 4 || (argc >= 3 && !parseNumber(argv[2], first)) ||
        (argc == 4 && !parseNumber(argv[3], last)) || (argc == 3 && (last = first, false)) || first > last) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "moq-make-loops: cannot create '%s': %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }
    // A write past the file-size limit (ulimit -f) fails with a line instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    for (int n = first; n <= last; ++n) {
        const auto loop = loops::synthesizeLoop(n);
        const auto path = folder / (std::to_string(n) + ".m4a");
        // A link stays a link: the file it leads to is the one replaced.
        auto target = path;
        if (std::filesystem::is_symlink(path, ec)) {
            const auto resolved = std::filesystem::canonical(path, ec);
            if (!ec) target = resolved;
        }
        // Written under a name of this run's own beside it and renamed once whole: a
        // failed or interrupted write leaves no part of a loop under the name, and
        // another run at the same time keeps its own file.
        const auto temporary =
            target.parent_path() / ("." + std::to_string(n) + ".m4a." + std::to_string(::getpid()) + ".part");
        pendingoutput::arm(temporary.string());
        std::string error;
        bool written = loops::writeM4A(temporary.string(), loop.channels, static_cast<int>(loops::LOOP_SAMPLE_RATE), error);
        // A file replaced keeps its permission bits.
        struct stat existing {};
        if (written && ::stat(target.c_str(), &existing) == 0) ::chmod(temporary.c_str(), existing.st_mode & 07777);
        if (written && std::rename(temporary.c_str(), target.c_str()) != 0) {
            error = std::strerror(errno);
            written = false;
        }
        if (!written) std::filesystem::remove(temporary, ec);
        pendingoutput::disarm();
        if (!written) {
            std::fprintf(stderr, "moq-make-loops: '%s': %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
