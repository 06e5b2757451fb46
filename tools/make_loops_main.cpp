// moq-make-loops: writes the container's audio loops "<n>.m4a" into a folder.
//   moq-make-loops FOLDER [FIRST [LAST]]   (default: 1 to 80)
#include "tools/LoopSynth.h"
#include "tools/M4AEncoder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

bool parseNumber(const char* text, int& value) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < 1 || v > 100000) return false;
    value = static_cast<int>(v);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int first = 1;
    int last = loops::LOOP_COUNT;
    if (argc < 2 || argc > 4 || (argc >= 3 && !parseNumber(argv[2], first)) ||
        (argc == 4 && !parseNumber(argv[3], last)) || (argc == 3 && (last = first, false)) || first > last) {
        std::fprintf(stderr, "usage: moq-make-loops FOLDER [FIRST [LAST]]\n");
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "moq-make-loops: cannot create '%s': %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }
    for (int n = first; n <= last; ++n) {
        const auto loop = loops::synthesizeLoop(n);
        const auto path = folder / (std::to_string(n) + ".m4a");
        std::string error;
        if (!loops::writeM4A(path.string(), loop.channels, static_cast<int>(loops::LOOP_SAMPLE_RATE), error)) {
            std::fprintf(stderr, "moq-make-loops: '%s': %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
