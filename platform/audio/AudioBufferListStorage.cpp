#include "platform/audio/AudioBufferListStorage.h"

AudioBufferListStorage::AudioBufferListStorage(std::uint32_t numberBuffers)
    : bytes_((byteSize(numberBuffers) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)),
      capacity_(numberBuffers) {
    list()->mNumberBuffers = numberBuffers;
    for (std::uint32_t i = 0; i < numberBuffers; ++i) list()->mBuffers[i] = AudioBuffer{1, 0, nullptr};
}
