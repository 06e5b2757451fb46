#pragma once
// moq-render: plays a MIDI line file through the system synthesizer and the
// peak limiter into a stereo float WAV file, rendering offline.
// Thread contract: main thread only; the engine renders on the calling thread.

#include "tools/HostWavFiles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A render ends after the last event and its tail, so one event far out would make
// it endless: it is bounded by --max-length (an hour unless set) and by what a
// RIFF WAV file holds, a data chunk of less than 4 GB (stereo float: 8 bytes a
// frame; 4 KB are kept for the header's chunks).
constexpr double RENDER_DEFAULT_MAX_SECONDS = 3600.0;
constexpr std::uint64_t RENDER_WAV_MAX_FRAMES = wavFloatMaxFrames(2);

struct RenderOptions {
    std::string midiPath;
    std::string outputPath;
    double sampleRate = 48000.0;
    std::uint32_t framesPerBuffer = 512;
    double tailSeconds = 1.0;
    std::optional<std::string> soundFontPath;
    float volume = 1.0f;
    double preGain = 0.0;
    bool limiter = true;
    // The longest render: --max-length, at most what a WAV file can hold.
    double maxSeconds = RENDER_DEFAULT_MAX_SECONDS;
};

// Throws HostUsageError naming the offending option.
RenderOptions parseRenderOptions(const std::vector<std::string>& arguments);
const char* renderUsageText();
// The most frames a render of these options may take: --max-length at the rate,
// never more than RENDER_WAV_MAX_FRAMES.
std::uint64_t renderFrameLimit(const RenderOptions& options);

// The whole program: 0 on success, 2 on a refused command line, an unreadable
// input, a render longer than its limit or a bank that does not load (nothing
// written then), 1 when memory runs out.
int runRenderTool(const std::vector<std::string>& arguments);
