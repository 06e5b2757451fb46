// The C-style calls on a unit handle answer with the platform's statuses.

#include "platform/audio/AUAudioUnit.h"
#include "platform/audio/AudioUnitCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// A unit whose tree holds one parameter, "gain", at address 7. It is readable and writable, in
// decibels from -40 to 40.
class ParameterUnit : public AUAudioUnit {
public:
    ParameterUnit() {
        auto gain = AUParameterTree::createParameterWithIdentifier(
            "gain", "Gain", 7, -40.0f, 40.0f, kAudioUnitParameterUnit_Decibels, std::nullopt,
            kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable, std::nullopt, std::nullopt);
        setParameterTree(AUParameterTree::createTreeWithChildren({gain}));
    }
};
} // namespace

TEST(AudioUnitCalls, StatusesOfTheThreeCalls) {
    auto unit = std::make_shared<ParameterUnit>();
    // The handle keeps the shared unit and turns it into the AudioUnit value the C-style calls
    // take.
    AudioUnitHandle handle(unit);
    const AudioUnit au = handle.get();
    ASSERT_NE(au, nullptr);

    struct Case {
        const char* what;
        AudioUnitParameterID address;
        float value;
        OSStatus expected;
    };
    // The lower bound itself is accepted. Unknown addresses, values above the range, NaN and
    // infinity are refused with kAudioUnitErr_InvalidParameter.
    const Case cases[] = {
        {"in range", 7, 12.5f, noErr},
        {"at the lower bound", 7, -40.0f, noErr},
        {"unknown address", 8, 0.0f, kAudioUnitErr_InvalidParameter},
        {"above the range", 7, 40.5f, kAudioUnitErr_InvalidParameter},
        {"not a number", 7, std::numeric_limits<float>::quiet_NaN(), kAudioUnitErr_InvalidParameter},
        {"infinite", 7, -std::numeric_limits<float>::infinity(), kAudioUnitErr_InvalidParameter},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AudioUnitSetParameter(au, c.address, kAudioUnitScope_Global, 0, c.value, 0), c.expected) << c.what;
    // The cases run in order: -40 is the last accepted value, and four refused writes follow it.
    float value = 0;
    EXPECT_EQ(AudioUnitGetParameter(au, 7, kAudioUnitScope_Global, 0, &value), noErr);
    EXPECT_EQ(value, -40.0f); // refused values changed nothing

    const std::uint32_t one = 1;
    // A property ID the unit does not support is refused with kAudioUnitErr_InvalidProperty.
    EXPECT_EQ(AudioUnitSetProperty(au, 4119, kAudioUnitScope_Global, 0, &one, sizeof one),
              kAudioUnitErr_InvalidProperty);
    // This unit does not take MIDI, so the MIDI call reports that it is unimplemented.
    EXPECT_EQ(MusicDeviceMIDIEvent(au, 0x90, 60, 100, 0), kAudio_UnimplementedError);

    // A null unit gives kAudio_ParamError for every call, even one that also has a null data
    // pointer and size 0.
    EXPECT_EQ(AudioUnitSetProperty(nullptr, 1100, 0, 0, nullptr, 0), kAudio_ParamError);
    EXPECT_EQ(AudioUnitSetParameter(nullptr, 7, 0, 0, 0.0f, 0), kAudio_ParamError);
    EXPECT_EQ(MusicDeviceMIDIEvent(nullptr, 0x90, 60, 100, 0), kAudio_ParamError);
    // A handle built from a null pointer gives a null AudioUnit.
    EXPECT_EQ(AudioUnitHandle(nullptr).get(), nullptr);
}

// These are the values a plain unit reports for the properties diagnostics read.
TEST(AudioUnitProperties, WhatDiagnosticsReadHasThePlatformDefaults) {
    ParameterUnit unit;
    EXPECT_FALSE(unit.allParameterValues());
    EXPECT_FALSE(unit.audioUnitShortName());
    EXPECT_FALSE(unit.audioUnitName()); // made outside the registry: no component
    EXPECT_EQ(unit.component(), nullptr);
    EXPECT_EQ(unit.componentVersion(), 0u);
    EXPECT_EQ(unit.MIDIOutputBufferSizeHint(), 0);
    EXPECT_FALSE(unit.providesUserInterface());
    EXPECT_EQ(unit.renderQuality(), 127);
    EXPECT_FALSE(unit.supportsMPE());
    EXPECT_FALSE(unit.isRenderingOffline());
    // Descriptions report a count with its noun in the singular for one parameter.
    EXPECT_EQ(unit.parameterTree()->description(), "<AUParameterTree: 1 parameter>");
    EXPECT_EQ(unit.outputBusses()->description(), "<AUAudioUnitBusArray: output, 0 busses>");
    EXPECT_EQ((AUAudioUnitPreset{3, "Warm"}).description(), "<AUAudioUnitPreset: 3 \"Warm\">");

    AUAudioUnitBus bus(AVAudioFormat::standardFormat(44100.0, 2));
    EXPECT_EQ(bus.contextPresentationLatency(), 0.0);
    const auto& format = *bus.format();
    EXPECT_EQ(format.commonFormat(), AVAudioCommonFormat::PCMFormatFloat32);
    EXPECT_FALSE(format.channelLayout());
    // A standard stereo format is non-interleaved Float32 and carries no channel layout.
    EXPECT_EQ(format.description(), "<AVAudioFormat: 2 ch, 44100 Hz, Float32, non-interleaved>");
    const auto settings = format.settings();
    // settings is a list of key and value pairs, and it must include the sample rate.
    EXPECT_NE(std::find(settings.begin(), settings.end(), std::pair<std::string, double>{"AVSampleRateKey", 44100.0}),
              settings.end());
    // Unlike the stereo format, a four-channel format carries a layout that records its channel
    // count.
    const auto layout = AVAudioFormat(48000.0, 4).channelLayout();
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->channelCount, 4u);
}
