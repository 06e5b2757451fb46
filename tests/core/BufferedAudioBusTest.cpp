/*
 * Checks BufferedInputBus, an input bus that owns a buffer sized at allocation.
 * allocateRenderResources sizes it for a frame count. pullInput hands the list to the given pull
 * block and returns its status, and prepareInputBufferList puts back buffer pointers the block
 * redirected. deallocateRenderResources frees the buffer, and later pulls are refused.
 */
#include "core/BufferedAudioBus.h"

#include <gtest/gtest.h>

namespace {
// A stereo 48 kHz bus with room for the given frame count.
BufferedInputBus allocatedBus(AUAudioFrameCount frames) {
    BufferedInputBus in;
    in.init(AVAudioFormat::standardFormat(48000.0, 2), 2);
    in.allocateRenderResources(frames);
    return in;
}
} // namespace

TEST(BufferedInputBus, PullAnnouncesTheFullCapacityAndRestoresRedirectedPointers) {
    BufferedInputBus in = allocatedBus(4096);
    float elsewhere[16];
    std::uint32_t announced = 0;
    AURenderPullInputBlock redirecting = [&](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount,
                                             NSInteger, AudioBufferList* list) -> AUAudioUnitStatus {
        announced = list->mBuffers[0].mDataByteSize;
        list->mBuffers[0].mData = elsewhere;
        return noErr;
    };
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp ts{};
    EXPECT_EQ(in.pullInput(&flags, &ts, 512, 0, &redirecting), noErr);
    // The announced size covers the whole capacity, 4096 frames × 4 bytes = 16384, not the 512
    // frames asked for.
    EXPECT_EQ(announced, 16384u);
    EXPECT_EQ(in.mutableAudioBufferList->mBuffers[0].mData, elsewhere);
    // The redirect lasts until prepareInputBufferList copies the original pointers back.
    in.prepareInputBufferList();
    EXPECT_EQ(in.mutableAudioBufferList->mBuffers[0].mData, in.originalAudioBufferList->mBuffers[0].mData);
}

TEST(BufferedInputBus, MissingPullBlockAndFailingPull) {
    BufferedInputBus in = allocatedBus(256);
    float marker[1];
    in.mutableAudioBufferList->mBuffers[1].mData = marker;
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp ts{};
    // With no pull block the bus answers kAudioUnitErr_NoConnection without touching the list.
    EXPECT_EQ(in.pullInput(&flags, &ts, 64, 0, nullptr), kAudioUnitErr_NoConnection);
    EXPECT_EQ(in.mutableAudioBufferList->mBuffers[1].mData, marker); // untouched

    AURenderPullInputBlock failing = [](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount,
                                        NSInteger, AudioBufferList*) -> AUAudioUnitStatus { return -50; };
    // A failing block's status comes back unchanged.
    EXPECT_EQ(in.pullInput(&flags, &ts, 64, 0, &failing), -50);
}

TEST(BufferedInputBus, DeallocationDropsTheBufferAndAPullIsRefused) {
    BufferedInputBus in = allocatedBus(128);
    EXPECT_EQ(in.bus->maximumChannelCount(), 2u);
    in.deallocateRenderResources();
    EXPECT_EQ(in.pcmBuffer, nullptr);
    EXPECT_EQ(in.mutableAudioBufferList, nullptr);
    AURenderPullInputBlock any = [](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount,
                                    NSInteger, AudioBufferList*) -> AUAudioUnitStatus { return noErr; };
    AudioTimeStamp ts{};
    // After deallocation even a working block is refused.
    EXPECT_EQ(in.pullInput(nullptr, &ts, 64, 0, &any), kAudioUnitErr_Uninitialized);
}
