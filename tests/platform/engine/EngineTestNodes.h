#pragma once
// Nodes and helpers for engine tests: a source whose samples are known from the
// sample time alone, and an offline render of a whole run.

#include "platform/engine/AVAudioEngine.h"

#include <functional>
#include <vector>

namespace enginetest {

// No inputs, one output. Sample (channel c, time t) = signal(c, t).
class FunctionSource final : public AVAudioNode {
public:
    using Signal = std::function<float(AVAudioChannelCount channel, AUEventSampleTime time)>;

    FunctionSource(AVAudioChannelCount channels, double sampleRate, Signal signal)
        : AVAudioNode(0, 1, AVAudioFormat::standardFormat(sampleRate, channels)), signal_(std::move(signal)) {}
    std::string className() const override { return "FunctionSource"; }

    OSStatus renderNode(const AudioTimeStamp& timestamp, AVAudioFrameCount frames, const AudioBufferList* const*,
                        NSInteger, AudioBufferList* output) override {
        const auto start = static_cast<AUEventSampleTime>(timestamp.mSampleTime);
        for (std::uint32_t c = 0; c < output->mNumberBuffers; ++c) {
            auto* d = static_cast<float*>(output->mBuffers[c].mData);
            for (AVAudioFrameCount i = 0; i < frames; ++i) d[i] = signal_(c, start + i);
        }
        return noErr;
    }

private:
    Signal signal_;
};

// Exact in float: distinct per channel, repeats every 64 samples.
inline float ramp(AVAudioChannelCount channel, AUEventSampleTime t) {
    return static_cast<float>(channel + 1) * 0.125f + static_cast<float>(t % 64) / 1024.0f;
}

// Renders `buffers` buffers of `frames` frames; the channels laid end to end.
inline std::vector<std::vector<float>> renderRun(AVAudioEngine& engine, AVAudioFrameCount frames, int buffers) {
    const auto format = engine.manualRenderingFormat();
    AVAudioPCMBuffer buffer(format, frames);
    std::vector<std::vector<float>> out(format->channelCount());
    for (int b = 0; b < buffers; ++b) {
        OSStatus error = 0;
        if (engine.renderOffline(frames, buffer, &error) != AVAudioEngineManualRenderingStatus::Success) return {};
        for (AVAudioChannelCount c = 0; c < format->channelCount(); ++c)
            out[c].insert(out[c].end(), buffer.channelData(c), buffer.channelData(c) + frames);
    }
    return out;
}

} // namespace enginetest
