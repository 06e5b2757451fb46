/*
 * Checks that the render event constants keep fixed values, that a PCM buffer gives each channel
 * its own zeroed mono buffer, and that a bus accepts a format only within its maximum channel
 * count.
 */
#include "platform/audio/AUAudioUnitBus.h"
#include "platform/audio/AVAudioPCMBuffer.h"
#include "platform/audio/RenderTypes.h"

#include <gtest/gtest.h>

TEST(RenderTypes, ImmediateSampleTimeAndEventTypeValues) {
    EXPECT_EQ(AUEventSampleTimeImmediate, static_cast<AUEventSampleTime>(0xFFFFFFFF00000000LL));
    EXPECT_EQ(static_cast<int>(AURenderEventParameter), 1);
    EXPECT_EQ(static_cast<int>(AURenderEventParameterRamp), 2);
    EXPECT_EQ(static_cast<int>(AURenderEventMIDI), 8);
    EXPECT_EQ(static_cast<int>(AURenderEventMIDISysEx), 9);
    EXPECT_EQ(static_cast<int>(AURenderEventMIDIEventList), 10);
}

TEST(AVAudioPCMBuffer, ChannelsAreZeroedAndListedWithTheirByteSizes) {
    AVAudioPCMBuffer buffer(AVAudioFormat::standardFormat(48000.0, 2), 512);
    const AudioBufferList* list = buffer.audioBufferList();
    ASSERT_EQ(list->mNumberBuffers, 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(list->mBuffers[i].mNumberChannels, 1u);
        // 512 frames at 4 bytes per float sample: 2048 bytes per channel.
        EXPECT_EQ(list->mBuffers[i].mDataByteSize, 512u * 4);
        EXPECT_EQ(list->mBuffers[i].mData, buffer.channelData(i));
        // The last frame, index 511, reads as zero.
        EXPECT_EQ(buffer.channelData(i)[511], 0.0f);
    }
    // The mutable list starts as a copy and can be redirected without touching the original.
    float other[4];
    buffer.mutableAudioBufferList()->mBuffers[1].mData = other;
    EXPECT_EQ(list->mBuffers[1].mData, buffer.channelData(1));
    // Index 2 is past the two channels, so no pointer comes back.
    EXPECT_EQ(buffer.channelData(2), nullptr);
    // The frame length may not exceed the 512-frame capacity given at construction.
    EXPECT_FALSE(buffer.setFrameLength(513));
    EXPECT_TRUE(buffer.setFrameLength(512));
}

TEST(AUAudioUnitBus, FormatRespectsTheMaximumChannelCount) {
    AUAudioUnitBus bus(AVAudioFormat::standardFormat(44100.0, 2));
    bus.setMaximumChannelCount(2);
    // Three channels exceed the maximum of two, so the format is refused.
    EXPECT_FALSE(bus.setFormat(AVAudioFormat::standardFormat(48000.0, 3)));
    EXPECT_FALSE(bus.setFormat(nullptr));
    EXPECT_TRUE(bus.setFormat(AVAudioFormat::standardFormat(48000.0, 1)));
    // The accepted format's 48000 Hz replaces the 44100 Hz one.
    EXPECT_EQ(bus.format()->sampleRate(), 48000.0);
    EXPECT_TRUE(bus.isEnabled());
    EXPECT_TRUE(bus.shouldAllocateBuffer());
}
