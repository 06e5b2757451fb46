// Feeds arbitrary bytes as a pattern file: loaded into the grid, the grid saved,
// and the saved file loaded again. Whatever the bytes, the grid ends with at
// least one section and nothing reads past a record.

#include "midi/patterns/MIDIPatternSequence.h"
#include "platform/dispatch/RunLoop.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path(ec) / ("moq_pattern_fuzz_" + std::to_string(::getpid()));
    fs::create_directories(folder, ec);
    const fs::path input = folder / "input.mid";
    const fs::path saved = folder / "saved.mid";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto sequence = MIDIPatternSequence::make();
    sequence->loadFromFile(foundation::URL::fileURLWithPath(input.string()));
    if (sequence->getSections().empty()) std::abort();
    sequence->saveToFile(foundation::URL::fileURLWithPath(saved.string()));
    sequence->loadFromFile(foundation::URL::fileURLWithPath(saved.string()));
    if (sequence->getSections().empty()) std::abort();
    // The core's lines wait on the main run loop; they must not pile up between inputs.
    dispatch::RunLoop::main().drain();
    fs::remove_all(folder, ec);
    return 0;
}
