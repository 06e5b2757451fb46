#pragma once
// An audio format: 32-bit float samples, one buffer per channel (non-interleaved).

#include "platform/audio/RenderTypes.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

enum class AVAudioCommonFormat { OtherFormat = 0, PCMFormatFloat32 = 1, PCMFormatFloat64 = 2, PCMFormatInt16 = 3,
                                 PCMFormatInt32 = 4 };

// A channel layout; formats of one or two channels carry none.
struct AVAudioChannelLayout {
    std::uint32_t layoutTag = 0;
    AVAudioChannelCount channelCount = 0;
    std::string description() const;
};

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
    AVAudioCommonFormat commonFormat() const { return AVAudioCommonFormat::PCMFormatFloat32; }
    // None for one or two channels; an unknown layout of that many channels above.
    std::optional<AVAudioChannelLayout> channelLayout() const;
    // The settings as a recorder would take them, key and number.
    std::vector<std::pair<std::string, double>> settings() const;
    // "<AVAudioFormat: 2 ch, 48000 Hz, Float32, non-interleaved>"
    std::string description() const;

    bool operator==(const AVAudioFormat& o) const {
        return sampleRate_ == o.sampleRate_ && channelCount_ == o.channelCount_;
    }

private:
    double sampleRate_;
    AVAudioChannelCount channelCount_;
};
