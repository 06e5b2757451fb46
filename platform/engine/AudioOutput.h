#pragma once
// Where a running engine's audio goes when it is not rendered by hand: the sound
// device (PortAudio), nothing (a clock-paced thread that discards it), or a
// 32-bit float WAV file paced like nothing. Chosen by MOQ_AUDIO_OUTPUT:
// "device" (the default; "device:NAME" for a named device), "null", "file:PATH".
// Thread contract: start and stop on one editing thread; the render callback
// runs on the output's own render thread (the device's, or a paced thread),
// where it must not block or allocate.

#include "platform/foundation/NSError.h"
#include "platform/audio/RenderTypes.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

inline constexpr const char* AUDIO_OUTPUT_SETTING = "MOQ_AUDIO_OUTPUT";

class AudioOutput {
public:
    static constexpr double SAMPLE_RATE = 48000.0;
    static constexpr std::uint32_t CHANNELS = 2;
    static constexpr std::uint32_t FRAMES_PER_BUFFER = 512;

    // Fills `channels` (CHANNELS planar buffers) with `frames` frames.
    using RenderCallback = std::function<void(std::uint32_t frames, float* const* channels)>;

    virtual ~AudioOutput() = default;

    // The output a setting names (empty: the device); null with an error for a
    // setting of another form.
    static std::unique_ptr<AudioOutput> fromSetting(const std::string& setting, NSError* outError);
    // The output MOQ_AUDIO_OUTPUT names.
    static std::unique_ptr<AudioOutput> fromEnvironment(NSError* outError);

    // Starts calling `render`; false with the backend's text when it cannot.
    virtual bool start(RenderCallback render, NSError* outError) = 0;
    // Stops calling it; returns once the last call has ended.
    virtual void stop() = 0;
};

} // namespace engine
