/*
 * Allocates max_align_t-aligned memory for a buffer list header and its entries, and zeroes lists
 * of float buffers.
 */
#include "platform/audio/AudioBufferListStorage.h"

#include <cstring>

// The byte size is rounded up to whole max_align_t elements. byteSize reserves one entry even for
// zero buffers, so list() always points at a full header.
AudioBufferListStorage::AudioBufferListStorage(std::uint32_t numberBuffers)
    : bytes_((byteSize(numberBuffers) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)),
      capacity_(numberBuffers) {
    list()->mNumberBuffers = numberBuffers;
    for (std::uint32_t i = 0; i < numberBuffers; ++i) list()->mBuffers[i] = AudioBuffer{1, 0, nullptr};
}

void silenceAudioBufferList(AudioBufferList& list, std::uint32_t frames) {
    for (std::uint32_t c = 0; c < list.mNumberBuffers; ++c)
        if (list.mBuffers[c].mData) std::memset(list.mBuffers[c].mData, 0, frames * sizeof(float));
}
