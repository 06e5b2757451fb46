/*
 * Allocates zeroed float storage for each channel, points both buffer lists at it, and keeps the
 * valid frame length within the capacity.
 */
#include "platform/audio/AVAudioPCMBuffer.h"

// A null format gives zero channels and empty lists. The list sizes are read from channels_, which
// is declared, and so built, before them.
AVAudioPCMBuffer::AVAudioPCMBuffer(std::shared_ptr<AVAudioFormat> format, AVAudioFrameCount frameCapacity)
    : format_(std::move(format)),
      frameCapacity_(frameCapacity),
      channels_(format_ ? format_->channelCount() : 0, std::vector<float>(frameCapacity, 0.0f)),
      list_(static_cast<std::uint32_t>(channels_.size())),
      mutableList_(static_cast<std::uint32_t>(channels_.size())) {
    for (std::uint32_t i = 0; i < channels_.size(); ++i) {
        // Each entry is mono, with mDataByteSize = frameCapacity * 4; 512 frames give 2048 bytes.
        // The pointers stay valid while the inner vectors keep their size.
        AudioBuffer b{1, static_cast<std::uint32_t>(frameCapacity * sizeof(float)), channels_[i].data()};
        list_.list()->mBuffers[i] = b;
        mutableList_.list()->mBuffers[i] = b;
    }
}

bool AVAudioPCMBuffer::setFrameLength(AVAudioFrameCount length) {
    if (length > frameCapacity_) return false;
    frameLength_ = length;
    return true;
}

float* AVAudioPCMBuffer::channelData(AVAudioChannelCount channel) {
    // A channel out of range gives null instead of reading past the vector.
    return channel < channels_.size() ? channels_[channel].data() : nullptr;
}
