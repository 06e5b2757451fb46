#pragma once
// Decoders behind AVAudioFile: each turns a whole file into planar float
// samples. Internal to the engine folder.

#include "platform/foundation/NSError.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {

struct DecodedAudio {
    double sampleRate = 0.0;
    std::vector<std::vector<float>> channels; // one vector per channel
};

// Stops a decoder once this many frames would be exceeded.
struct DecodeLimit {
    double seconds = 0.0;
};

// libsndfile: none with the library's text when it does not know the content.
std::optional<DecodedAudio> decodeWithSndfile(const std::string& path, DecodeLimit limit, NSError& error);
// FFmpeg: the first audio stream of any container libavformat opens.
std::optional<DecodedAudio> decodeWithFFmpeg(const std::string& path, DecodeLimit limit, NSError& error);

// The error code used for files that hold no audio the decoders can read.
inline constexpr std::int32_t kAudioFileUnsupportedFileTypeError = 0x7479703f; // 'typ?'
inline constexpr std::int32_t kAudioFileInvalidFileError = 0x64746121;         // 'dta!'

} // namespace engine
