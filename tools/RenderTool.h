#pragma once
// moq-render: plays a MIDI line file through the system synthesizer and the
// peak limiter into a stereo float WAV file, rendering offline.
// Thread contract: main thread only; the engine renders on the calling thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
};

// Throws HostUsageError naming the offending option.
RenderOptions parseRenderOptions(const std::vector<std::string>& arguments);
const char* renderUsageText();

// The whole program: 0 on success, 2 on a refused command line, an unreadable
// input or a bank that does not load (nothing written then).
int runRenderTool(const std::vector<std::string>& arguments);
