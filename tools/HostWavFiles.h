#pragma once
// Audio files of the headless host, through libsndfile: the whole input is read
// before rendering starts (no file work on the render thread); the output is
// written buffer by buffer on the main thread.

#include "tools/HostOptions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct HostAudio {
    double sampleRate = 0;
    std::uint32_t channels = 0;
    std::vector<std::vector<float>> samples; // one array per channel, as far as it was read
    std::uint64_t framesInFile = 0;          // as the file's header says

    std::uint64_t frameCount() const { return samples.empty() ? 0 : samples.front().size(); }
};

// The first `maxFrames` frames of the file. Throws HostUsageError when the file
// is no regular file, larger than `byteLimit` bytes or cannot be read as audio.
HostAudio readHostAudioFile(const std::string& path, std::uint64_t maxFrames = UINT64_MAX,
                            std::uint64_t byteLimit = HOST_MIN_INPUT_AUDIO_LIMIT);

// A RIFF WAV file's sizes are 32-bit: its data chunk holds less than 4 GB. The most
// frames of `channels` 32-bit float samples one holds, 4 KB kept for the header's
// chunks.
constexpr std::uint64_t wavFloatMaxFrames(std::uint32_t channels) {
    return channels == 0 ? 0 : (0xFFFFFFFFull - 4096) / (4ull * channels);
}

// A 32-bit float WAV file being written. It grows under a temporary name in the
// folder of the name asked for and takes that name only once finish() completed
// it: a render that fails (a full disk, the file-size limit) leaves no part of a
// file there, and a file that stood there before stays as it was.
class HostWavWriter {
public:
    // Throws HostUsageError when the file cannot be created.
    HostWavWriter(const std::string& path, double sampleRate, std::uint32_t channels);
    // Removes the temporary file unless finish() put it in place.
    ~HostWavWriter();
    HostWavWriter(const HostWavWriter&) = delete;
    HostWavWriter& operator=(const HostWavWriter&) = delete;

    // Appends `frames` frames from one array per channel; false when writing fails.
    bool write(const float* const* channels, std::uint32_t frames);
    // Completes the file and gives it the name asked for; false when that fails.
    bool finish();
    // Why the last write or finish() failed.
    const std::string& error() const { return error_; }

private:
    struct File;
    std::unique_ptr<File> file_;
    std::uint32_t channels_;
    std::vector<float> interleaved_;
    std::string path_, temporary_, error_;
};
