#pragma once
// An audio format: 32-bit float samples, one buffer per channel (non-interleaved).

#include "platform/audio/RenderTypes.h"

#include <memory>

class AVAudioFormat {
public:
    // The standard format: float32, deinterleaved, at the given rate and channel count.
    AVAudioFormat(double sampleRate, AVAudioChannelCount channels)
        : sampleRate_(sampleRate), channelCount_(channels) {}

    static std::shared_ptr<AVAudioFormat> standardFormat(double sampleRate, AVAudioChannelCount channels) {
        return std::make_shared<AVAudioFormat>(sampleRate, channels);
    }

    double sampleRate() const { return sampleRate_; }
    AVAudioChannelCount channelCount() const { return channelCount_; }
    bool isStandard() const { return true; }
    bool isInterleaved() const { return false; }
    std::uint32_t bytesPerFrame() const { return sizeof(float); } // per channel buffer

    bool operator==(const AVAudioFormat& o) const {
        return sampleRate_ == o.sampleRate_ && channelCount_ == o.channelCount_;
    }

private:
    double sampleRate_;
    AVAudioChannelCount channelCount_;
};
