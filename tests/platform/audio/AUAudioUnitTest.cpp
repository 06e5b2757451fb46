/*
 * These tests exercise the AUAudioUnit base class through a subclass whose render block counts how
 * often it is built and returns its frame count as the status. They check that initialisation
 * fails on a bad description and succeeds only once, and that render resources need an initialised
 * unit. They also check that the render block is cached, that bus arrays skip null busses and give
 * null outside their range, and the defaults a plain unit reports.
 */
#include "platform/audio/AUAudioUnit.h"

#include <gtest/gtest.h>

namespace {
class CountingUnit : public AUAudioUnit {
public:
    // The caching test reads this count to see that renderBlock asked for the internal block only
    // once.
    int fetches = 0;

protected:
    AUInternalRenderBlock internalRenderBlock() override {
        ++fetches;
        return [](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount frames, NSInteger,
                  AudioBufferList*, const AURenderEvent*, const AURenderPullInputBlock*) -> AUAudioUnitStatus {
            // Returning the frame count as the status shows the cached block was really called
            // with the caller's arguments: 64 frames in gives 64 out.
            return static_cast<AUAudioUnitStatus>(frames);
        };
    }
};

const AudioComponentDescription kDescription{fourCharCode("aumf"), fourCharCode("mqOr"), fourCharCode("QLMR"), 0, 0};
} // namespace

TEST(AUAudioUnit, InitialisationIsFallibleAndHappensOnce) {
    CountingUnit unit;
    NSError error;
    // An all-zero description is refused with an error in the OSStatus domain, and the unit stays
    // uninitialised.
    EXPECT_FALSE(unit.initWithComponentDescription(AudioComponentDescription{}, 0, &error));
    EXPECT_EQ(error.domain, "NSOSStatusErrorDomain");
    EXPECT_FALSE(unit.isInitialized());

    NSError allocError;
    // Allocating render resources before initialisation fails with kAudioUnitErr_Uninitialized.
    EXPECT_FALSE(unit.allocateRenderResources(&allocError));
    EXPECT_EQ(allocError.code, kAudioUnitErr_Uninitialized);

    ASSERT_TRUE(unit.initWithComponentDescription(kDescription, kAudioComponentInstantiation_LoadInProcess));
    EXPECT_EQ(unit.componentDescription(), kDescription);
    EXPECT_EQ(unit.instantiationOptions(), kAudioComponentInstantiation_LoadInProcess);
    // A second initialisation is refused even with the same description.
    EXPECT_FALSE(unit.initWithComponentDescription(kDescription, 0, &error));

    EXPECT_TRUE(unit.allocateRenderResources());
    EXPECT_TRUE(unit.renderResourcesAllocated());
    unit.deallocateRenderResources();
    EXPECT_FALSE(unit.renderResourcesAllocated());
}

TEST(AUAudioUnit, RenderBlockIsFetchedOnceAndCached) {
    CountingUnit unit;
    const AURenderBlock& first = unit.renderBlock();
    const AURenderBlock& second = unit.renderBlock();
    // renderBlock returns a reference, so equal addresses show that both calls return the same
    // stored block.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(unit.fetches, 1);
    EXPECT_EQ(first(nullptr, nullptr, 64, 0, nullptr, nullptr, nullptr), 64);
}

TEST(AUAudioUnit, BusArraysPlaceTheirBussesAndSkipMissingOnes) {
    CountingUnit unit;
    auto fmt = AVAudioFormat::standardFormat(48000, 2);
    auto a = std::make_shared<AUAudioUnitBus>(fmt), b = std::make_shared<AUAudioUnitBus>(fmt);
    // The null in the list is skipped, so b lands at index 1 and the count is 2. Index 2 and index
    // -1 give null. The array writes each bus's index and type back into the bus.
    AUAudioUnitBusArray array(&unit, AUAudioUnitBusType::Output, {a, nullptr, b});
    EXPECT_EQ(array.count(), 2);
    EXPECT_EQ(array[1], b);
    EXPECT_EQ(array[2], nullptr);
    EXPECT_EQ(array[-1], nullptr);
    EXPECT_EQ(b->index(), 1);
    EXPECT_EQ(b->busType(), AUAudioUnitBusType::Output);
    EXPECT_EQ(array.ownerAudioUnit(), &unit);
}

TEST(AUAudioUnit, PlatformDefaults) {
    CountingUnit unit;
    EXPECT_EQ(unit.maximumFramesToRender(), 512u);
    EXPECT_FALSE(unit.shouldBypassEffect());
    EXPECT_EQ(unit.inputBusses()->count(), 0);
    EXPECT_EQ(unit.inputBusses(), unit.inputBusses());
    EXPECT_EQ(unit.parameterTree(), nullptr);
    EXPECT_FALSE(unit.fullState());
    EXPECT_FALSE(unit.channelCapabilities());
    EXPECT_FALSE(unit.MIDIOutputEventBlock());
    EXPECT_EQ(unit.supportedViewConfigurations({{}, {}}), (NSIndexSet{0, 1}));
    NSError error;
    EXPECT_FALSE(unit.presetStateFor(AUAudioUnitPreset{-1, "x"}, &error));
    // A preset with number -1 has no state, and the error carries the OSStatus the test expects.
    EXPECT_EQ(error, NSError::osStatus(-66742));
}
