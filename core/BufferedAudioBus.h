#pragma once
// A platform bus paired with a PCM buffer that exists while render resources are
// allocated. The input bus also pulls the host's input into that buffer.

#include "platform/audio/AUAudioUnitBus.h"
#include "platform/audio/AVAudioPCMBuffer.h"

#include <memory>

struct BufferedAudioBus {
    std::shared_ptr<AUAudioUnitBus> bus;
    AUAudioFrameCount maxFrames = 0;
    std::shared_ptr<AVAudioPCMBuffer> pcmBuffer;
    const AudioBufferList* originalAudioBufferList = nullptr;
    AudioBufferList* mutableAudioBufferList = nullptr;

    void init(std::shared_ptr<AVAudioFormat> defaultFormat, AVAudioChannelCount maxChannels);
    void allocateRenderResources(AUAudioFrameCount inMaxFrames);
    void deallocateRenderResources();
};

struct BufferedInputBus : BufferedAudioBus {
    // Without a pull block: kAudioUnitErr_NoConnection, nothing touched. Otherwise the
    // buffer list is restored to the buffer's own memory and handed to the block.
    AUAudioUnitStatus pullInput(AudioUnitRenderActionFlags* actionFlags, const AudioTimeStamp* timestamp,
                                AUAudioFrameCount frameCount, NSInteger inputBusNumber,
                                const AURenderPullInputBlock* pullInputBlock);

    // A pull block may have pointed the mutable list elsewhere; point it back.
    void prepareInputBufferList();
};
