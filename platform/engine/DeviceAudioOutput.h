#pragma once
// The sound device through PortAudio: the default output, or the one whose
// name is given. PortAudio is initialised only when this output starts.
// Thread contract: as AudioOutput; the render callback runs on PortAudio's
// callback thread.

#include "platform/engine/AudioOutput.h"

namespace engine {

class DeviceAudioOutput final : public AudioOutput {
public:
    // An empty name: the default output device.
    explicit DeviceAudioOutput(std::string deviceName);
    ~DeviceAudioOutput() override;

    bool start(RenderCallback render, NSError* outError) override;
    void stop() override;

    // Called by PortAudio's callback; public only for it.
    void renderFromDevice(std::uint32_t frames, float* const* channels);

private:
    std::string deviceName_;
    RenderCallback render_;
    void* stream_ = nullptr; // PaStream*
    bool initialised_ = false;
};

} // namespace engine
