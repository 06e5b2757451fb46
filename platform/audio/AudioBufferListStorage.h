#pragma once
// Owns the memory of an AudioBufferList with any number of buffers.

#include "platform/audio/RenderTypes.h"

#include <cstddef>
#include <vector>

class AudioBufferListStorage {
public:
    explicit AudioBufferListStorage(std::uint32_t numberBuffers = 0);

    AudioBufferList* list() { return reinterpret_cast<AudioBufferList*>(bytes_.data()); }
    const AudioBufferList* list() const { return reinterpret_cast<const AudioBufferList*>(bytes_.data()); }
    std::uint32_t capacity() const { return capacity_; }

    static std::size_t byteSize(std::uint32_t numberBuffers) {
        return offsetof(AudioBufferList, mBuffers) + sizeof(AudioBuffer) * (numberBuffers ? numberBuffers : 1);
    }

private:
    std::vector<std::max_align_t> bytes_;
    std::uint32_t capacity_;
};

// Zeroes every buffer of the list for `frames` float samples (buffers without memory are skipped).
void silenceAudioBufferList(AudioBufferList& list, std::uint32_t frames);
