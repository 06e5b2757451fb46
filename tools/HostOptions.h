#pragma once
// The command line of the headless host. Everything is checked before anything
// is created or written: numbers in range, files readable, folders present.

#include "platform/audio/RenderTypes.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A refused command line or an unreadable input: the program reports the message
// and exits with status 2 without writing anything.
class HostUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct HostParameterSetting {
    AUParameterAddress address = 0;
    AUValue value = 0;
};

struct HostOptions {
    std::optional<std::string> scriptPath;
    double sampleRate = 48000.0;
    AUAudioFrameCount framesPerBuffer = 512;
    std::uint64_t bufferCount = 100;
    std::optional<std::string> midiPath;
    std::optional<std::string> inputWavPath;
    std::optional<std::string> outputWavPath;
    std::vector<HostParameterSetting> parameters; // in command-line order
    std::optional<std::string> documentsPath;
};

// Limits of the numeric options. 4096 frames is the largest render call the
// plug-in's kernel takes until a host lowers it.
constexpr double HOST_MIN_SAMPLE_RATE = 8000.0;
constexpr double HOST_MAX_SAMPLE_RATE = 384000.0;
constexpr AUAudioFrameCount HOST_MAX_FRAMES_PER_BUFFER = 4096;
constexpr std::uint64_t HOST_MAX_BUFFER_COUNT = 100000000;

// The frames the render produces: --buffers × --frames.
std::uint64_t hostRenderedFrames(const HostOptions& options);

// The largest --in file the host reads: what the render can use, as 8 channels
// of 64-bit samples for every rendered frame, but never less than 64 MB. Only the
// rendered frames of it are read.
constexpr std::uint64_t HOST_INPUT_BYTES_PER_FRAME = 8 * 8;
constexpr std::uint64_t HOST_MIN_INPUT_AUDIO_LIMIT = 64ull * 1024 * 1024;
std::uint64_t hostInputAudioLimit(const HostOptions& options);

// Parses argv[1...]; throws HostUsageError naming the offending option.
HostOptions parseHostOptions(const std::vector<std::string>& arguments);

// Makes the --documents folder and the folders above it, as the unit makes its
// default one, and answers its absolute path. Throws HostUsageError naming the
// path and the reason when it cannot be made or written into, or when a file
// stands in its place.
std::string makeHostDocumentsFolder(const std::string& path);

// The usage text printed with every refusal.
const char* hostUsageText();
