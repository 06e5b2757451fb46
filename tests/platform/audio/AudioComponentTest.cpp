// The component registry: wildcards, flags under the mask, registration order,
// fakes put in front, hidden entries, and the registry put back afterwards.

#include "platform/audio/AUAudioUnit.h"
#include "platform/audio/AudioComponent.h"

#include <gtest/gtest.h>

namespace {
// OSType codes for the effect and music-device component types used in the searches below.
constexpr OSType TYPE_FX = fourCharCode("aufx");
constexpr OSType TYPE_MU = fourCharCode("aumu");

// A unit with no overrides, so the factories have something to build.
class PlainUnit : public AUAudioUnit {};


class AudioComponentRegistryTest : public ::testing::Test {
public:
    // SetUp empties the registry, then adds thru, synth and limiter in that order. The order
    // decides which entry a search finds first.
    void SetUp() override {
        registry.restore({});
        thru = registry.registerComponent({{TYPE_FX, fourCharCode("thru"), fourCharCode("moqp"), 0, 0},
                                           "Pass Through", "MOQ", 0x00010000, audioComponentFactory<PlainUnit>()});
        synth = registry.registerComponent({{TYPE_MU, fourCharCode("msyn"), fourCharCode("appl"), 2, 0},
                                            "MIDI Synth", "System", 0x00020003, audioComponentFactory<PlainUnit>()});
        limiter = registry.registerComponent({{TYPE_FX, fourCharCode("lmtr"), fourCharCode("appl"), 3, 0},
                                              "Peak Limiter", "System", 0x00010000, audioComponentFactory<PlainUnit>()});
    }

    ScopedAudioComponentRegistry saved; // restores the process's list after each test
    AudioComponentRegistry& registry = AudioComponentRegistry::shared();
    // The handles returned by registration, which the tests compare against search results.
    AudioComponent thru, synth, limiter;
};
} // namespace

// In a search, zero fields act as wildcards, and flags are compared only on the bits set in the
// mask. A search of {0,0,0,2,2} needs bit 2 set and finds synth (flags 2). {0,0,0,1,1} needs bit 1
// and finds limiter (flags 3). {0,0,0,0,2} needs bit 2 clear and finds thru (flags 0).
TEST_F(AudioComponentRegistryTest, FirstMatchFollowsWildcardsFlagsAndOrder) {
    struct Case {
        const char* what;
        AudioComponentDescription search;
        const AudioComponent* expected; // null: no match
    };
    const Case cases[] = {
        {"all zero matches the first entry", {0, 0, 0, 0, 0}, &thru},
        {"type only", {TYPE_FX, 0, 0, 0, 0}, &thru},
        {"type and subtype", {TYPE_FX, fourCharCode("lmtr"), 0, 0, 0}, &limiter},
        {"manufacturer only", {0, 0, fourCharCode("appl"), 0, 0}, &synth},
        {"flags under a mask", {0, 0, 0, 2, 2}, &synth},
        {"another flag bit", {0, 0, 0, 1, 1}, &limiter},
        {"flag required to be clear", {0, 0, 0, 0, 2}, &thru},
        {"flags without a mask are ignored", {0, 0, 0, 2, 0}, &thru},
        {"mismatching type and subtype", {TYPE_MU, fourCharCode("lmtr"), 0, 0, 0}, nullptr},
        {"unknown manufacturer", {0, 0, fourCharCode("none"), 0, 0}, nullptr},
    };
    for (const auto& c : cases) {
        // Starting from null searches from the front of the list; starting from an entry searches
        // the entries after it.
        const auto found = registry.findNext(nullptr, c.search);
        EXPECT_EQ(found, c.expected ? *c.expected : nullptr) << c.what;
    }
    // Two entries have the effect type, and findNext walks them as thru, then limiter, then null.
    EXPECT_EQ(registry.count({TYPE_FX, 0, 0, 0, 0}), 2u);
    EXPECT_EQ(registry.findNext(thru, {TYPE_FX, 0, 0, 0, 0}), limiter);
    EXPECT_EQ(registry.findNext(limiter, {TYPE_FX, 0, 0, 0, 0}), nullptr);
}

TEST_F(AudioComponentRegistryTest, FakesInFrontHiddenEntriesAndRestore) {
    const auto before = registry.snapshot();
    // Passing true puts the fake at the front, so it wins both the all-wildcard search and the
    // search for the limiter subtype.
    const auto fake = registry.registerComponent(
        {{TYPE_FX, fourCharCode("lmtr"), fourCharCode("appl"), 0, 0}, "Fake Limiter", "Test", 1, audioComponentFactory<PlainUnit>()},
        true);
    EXPECT_EQ(registry.findNext(nullptr, {0, 0, 0, 0, 0}), fake);
    EXPECT_EQ(registry.findNext(nullptr, {TYPE_FX, fourCharCode("lmtr"), 0, 0, 0}), fake);

    EXPECT_TRUE(registry.remove(limiter));
    // The second removal returns false because the entry is already gone.
    EXPECT_FALSE(registry.remove(limiter));
    EXPECT_EQ(registry.findNext(fake, {TYPE_FX, fourCharCode("lmtr"), 0, 0, 0}), nullptr);
    EXPECT_EQ(registry.findNext(limiter, {0, 0, 0, 0, 0}), nullptr); // a removed entry has no successor

    // Restoring the snapshot taken before the fake brings back the old list. The fake is no longer
    // in it, and the limiter search finds the real limiter again.
    registry.restore(before);
    EXPECT_EQ(registry.snapshot(), before);
    EXPECT_EQ(registry.findNext(nullptr, {TYPE_FX, fourCharCode("lmtr"), 0, 0, 0}), limiter);
}

TEST_F(AudioComponentRegistryTest, InstantiatedUnitsCarryTheirEntry) {
    NSError error;
    // Synth is the only music-device entry, so it is the first match.
    const auto unit = registry.instantiateFirstMatch({TYPE_MU, 0, 0, 0, 0}, 0, &error);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->component(), synth);
    EXPECT_EQ(unit->componentDescription(), synth->description); // the entry's, not the search's
    EXPECT_EQ(unit->audioUnitName(), "MIDI Synth");
    EXPECT_EQ(unit->manufacturerName(), "System");
    // componentName joins the manufacturer and the name with ": ".
    EXPECT_EQ(unit->componentName(), "System: MIDI Synth");
    EXPECT_EQ(unit->componentVersion(), 0x00020003u);
    EXPECT_NE(unit->description().find("System: MIDI Synth"), std::string::npos);

    // The entry outlives its removal while a unit made from it lives.
    registry.restore({});
    // The unit still answers with its entry's name after the registry has been emptied.
    EXPECT_EQ(unit->audioUnitName(), "MIDI Synth");

    // With the registry empty, no entry matches, so instantiation returns null with
    // kAudioComponentErr_InvalidComponent.
    EXPECT_EQ(registry.instantiateFirstMatch({TYPE_MU, 0, 0, 0, 0}, 0, &error), nullptr);
    EXPECT_EQ(error.code, kAudioComponentErr_InvalidComponent);
    const auto noFactory = registry.registerComponent({{TYPE_MU, 1, 1, 0, 0}, "No Factory", "Test", 1, {}});
    // The error is cleared first, so the code checked below must come from the factory-less entry.
    error = {};
    // An entry registered with an empty factory is refused with the same error as having no match.
    EXPECT_EQ(AudioComponentRegistry::instantiate(noFactory, 0, &error), nullptr);
    EXPECT_EQ(error.code, kAudioComponentErr_InvalidComponent);
}
