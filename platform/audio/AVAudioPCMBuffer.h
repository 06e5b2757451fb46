#pragma once
// A PCM buffer in a standard format: one float array per channel, `frameCapacity`
// frames each, zero-filled. Its buffer list points at those arrays; the mutable
// list starts as a copy that a pull block may redirect.

#include "platform/audio/AVAudioFormat.h"
#include "platform/audio/AudioBufferListStorage.h"

#include <memory>
#include <vector>

class AVAudioPCMBuffer {
public:
    AVAudioPCMBuffer(std::shared_ptr<AVAudioFormat> format, AVAudioFrameCount frameCapacity);

    const std::shared_ptr<AVAudioFormat>& format() const { return format_; }
    AVAudioFrameCount frameCapacity() const { return frameCapacity_; }
    AVAudioFrameCount frameLength() const { return frameLength_; }
    // Refuses (returns false) a length above the capacity.
    bool setFrameLength(AVAudioFrameCount length);

    const AudioBufferList* audioBufferList() const { return list_.list(); }
    AudioBufferList* mutableAudioBufferList() { return mutableList_.list(); }
    float* channelData(AVAudioChannelCount channel);

private:
    std::shared_ptr<AVAudioFormat> format_;
    AVAudioFrameCount frameCapacity_;
    AVAudioFrameCount frameLength_ = 0;
    std::vector<std::vector<float>> channels_;
    AudioBufferListStorage list_;
    AudioBufferListStorage mutableList_;
};
