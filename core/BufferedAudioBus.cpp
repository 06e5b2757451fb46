/*
 * Keeps a bus and a PCM buffer whose life follows the render resources. init builds the bus with
 * no buffer. allocateRenderResources makes a buffer of maxFrames frames in the bus's format and
 * caches both of its buffer lists, and deallocateRenderResources drops them again. The input
 * variant points the mutable list back at the buffer's memory before each pull.
 */
#include "core/BufferedAudioBus.h"

void BufferedAudioBus::init(std::shared_ptr<AVAudioFormat> defaultFormat, AVAudioChannelCount maxChannels) {
    maxFrames = 0;
    pcmBuffer.reset();
    originalAudioBufferList = nullptr;
    mutableAudioBufferList = nullptr;
    bus = std::make_shared<AUAudioUnitBus>(std::move(defaultFormat));
    bus->setMaximumChannelCount(maxChannels);
}

void BufferedAudioBus::allocateRenderResources(AUAudioFrameCount inMaxFrames) {
    maxFrames = inMaxFrames;
    // Uses the bus's format as it is at this call; only a later allocation remakes the buffer.
    pcmBuffer = std::make_shared<AVAudioPCMBuffer>(bus->format(), maxFrames);
    originalAudioBufferList = pcmBuffer->audioBufferList();
    mutableAudioBufferList = pcmBuffer->mutableAudioBufferList();
}

void BufferedAudioBus::deallocateRenderResources() {
    pcmBuffer.reset();
    originalAudioBufferList = nullptr;
    mutableAudioBufferList = nullptr;
}

void BufferedInputBus::prepareInputBufferList() {
    if (!originalAudioBufferList || !mutableAudioBufferList) return;
    // Each buffer is reset to full capacity rather than to a call's frame count, e.g. maxFrames
    // 512 gives 2048 bytes.
    const std::uint32_t byteSize = maxFrames * sizeof(float);
    mutableAudioBufferList->mNumberBuffers = originalAudioBufferList->mNumberBuffers;
    for (std::uint32_t i = 0; i < originalAudioBufferList->mNumberBuffers; ++i) {
        mutableAudioBufferList->mBuffers[i].mNumberChannels = originalAudioBufferList->mBuffers[i].mNumberChannels;
        mutableAudioBufferList->mBuffers[i].mData = originalAudioBufferList->mBuffers[i].mData;
        mutableAudioBufferList->mBuffers[i].mDataByteSize = byteSize;
    }
}

AUAudioUnitStatus BufferedInputBus::pullInput(AudioUnitRenderActionFlags* actionFlags,
                                              const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount,
                                              NSInteger inputBusNumber,
                                              const AURenderPullInputBlock* pullInputBlock) {
    // A null pointer and an empty block both count as no connection.
    if (!pullInputBlock || !*pullInputBlock) return kAudioUnitErr_NoConnection;
    // Without render resources there is nothing to pull into.
    if (!mutableAudioBufferList) return kAudioUnitErr_Uninitialized;
    prepareInputBufferList();
    return (*pullInputBlock)(actionFlags, timestamp, frameCount, inputBusNumber, mutableAudioBufferList);
}
