// Opens arbitrary bytes as an audio file (written to a temporary file, since
// both decoders read files): either it opens as consistent audio, or it fails
// with the decoding library's text.

#include "platform/engine/AVAudioFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("moq-audiofile-fuzz-" + std::to_string(getpid()))).string();
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return 0;
    if (size > 0) std::fwrite(data, 1, size, out);
    std::fclose(out);

    NSError error;
    const auto file = AVAudioFile::initForReading(foundation::URL::fileURLWithPath(path), &error);
    if (file) {
        const auto format = file->processingFormat();
        if (!format || format->sampleRate() <= 0.0 || format->channelCount() == 0 || file->length() <= 0) std::abort();
        if (file->channelData().size() != format->channelCount()) std::abort();
        for (const auto& channel : file->channelData())
            if (static_cast<std::int64_t>(channel.size()) != file->length()) std::abort();
        if (static_cast<double>(file->length()) > AVAudioFile::MAXIMUM_SECONDS * format->sampleRate()) std::abort();
    } else if (error.code == 0 || error.message.empty()) {
        std::abort(); // a refusal always says why
    }
    std::filesystem::remove(path);
    return 0;
}
