// The peak limiter class: clamping and sending of its three parameters, its
// direct lines and the queued diagnostics of run(bus:), on a fake unit and on
// the system limiter.

#include "tests/hosted/HostedTestSupport.h"

#include "hosted/AUPeakLimiter.h"
#include "platform/engine/units/SystemAudioUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using hostedtest::printed;

namespace {
// Stands in for the system limiter and records what it is sent.
class RecordingLimiter final : public AUAudioUnit {
public:
    static inline std::vector<std::pair<AudioUnitParameterID, float>> sent;

    RecordingLimiter() {
        auto bus = [] { return std::make_shared<AUAudioUnitBus>(AVAudioFormat::standardFormat(44100.0, 2)); };
        inputBusses()->replaceBusses({bus()});
        outputBusses()->replaceBusses({bus()});
    }
    OSStatus setParameterValue(AudioUnitParameterID p, AudioUnitScope scope, AudioUnitElement element,
                               AudioUnitParameterValue v, std::uint32_t offset) override {
        EXPECT_EQ(scope, 0u);
        EXPECT_EQ(element, 0u);
        EXPECT_EQ(offset, 0u);
        sent.emplace_back(p, v);
        return noErr;
    }
};

class AUPeakLimiterFake : public ::testing::Test {
public:
    void SetUp() override {
        registerSystemAudioUnits(); // before the registry is saved: it registers once per process
        saved.emplace();
        RecordingLimiter::sent.clear();
        AudioComponentRegistry::shared().registerComponent(
            {PEAK_LIMITER_DESCRIPTION, "Recording Limiter", "Test", 1,
             audioComponentFactory<RecordingLimiter>()},
            true);
    }
    void TearDown() override { saved.reset(); }
    std::optional<ScopedAudioComponentRegistry> saved;
};
} // namespace

TEST_F(AUPeakLimiterFake, ConstructionSendsTheDefaultsAndPrintsOneLine) {
    std::unique_ptr<AUPeakLimiter> limiter;
    const auto out = printed([&] { limiter = std::make_unique<AUPeakLimiter>(); });
    EXPECT_EQ(out, std::vector<std::string>{"System Peak Limiter AudioUnit created and initialized."});
    const std::vector<std::pair<AudioUnitParameterID, float>> expected{{0, 0.012f}, {1, 0.024f}, {2, 0.0f}};
    EXPECT_EQ(RecordingLimiter::sent, expected);
}

TEST_F(AUPeakLimiterFake, StoresClampAndSend) {
    AUPeakLimiter limiter;
    struct Case {
        void (AUPeakLimiter::*set)(double);
        double (AUPeakLimiter::*get)() const;
        double value, stored;
        AudioUnitParameterID parameter;
    };
    const Case cases[] = {
        {&AUPeakLimiter::setAttackTime, &AUPeakLimiter::attackTime, 0.0005, 0.001, 0},
        {&AUPeakLimiter::setAttackTime, &AUPeakLimiter::attackTime, 0.5, 0.03, 0},
        {&AUPeakLimiter::setAttackTime, &AUPeakLimiter::attackTime, 0.03, 0.03, 0},
        {&AUPeakLimiter::setAttackTime, &AUPeakLimiter::attackTime, 0.0123456789, 0.0123456789, 0},
        {&AUPeakLimiter::setDecayTime, &AUPeakLimiter::decayTime, 0.2, 0.06, 1},
        {&AUPeakLimiter::setDecayTime, &AUPeakLimiter::decayTime, 0.001, 0.001, 1},
        {&AUPeakLimiter::setPreGain, &AUPeakLimiter::preGain, -60, -40, 2},
        {&AUPeakLimiter::setPreGain, &AUPeakLimiter::preGain, 41, 40, 2},
        {&AUPeakLimiter::setPreGain, &AUPeakLimiter::preGain, 3.5, 3.5, 2},
    };
    for (const auto& c : cases) {
        RecordingLimiter::sent.clear();
        (limiter.*c.set)(c.value);
        EXPECT_EQ((limiter.*c.get)(), c.stored) << c.value;
        ASSERT_EQ(RecordingLimiter::sent.size(), 1u) << c.value;
        EXPECT_EQ(RecordingLimiter::sent[0].first, c.parameter);
        EXPECT_EQ(RecordingLimiter::sent[0].second, static_cast<float>(c.stored)); // the nearest float
    }
    // Every store sends, also an unchanged value; not a number passes both bounds.
    RecordingLimiter::sent.clear();
    limiter.setPreGain(3.5);
    limiter.setPreGain(3.5);
    limiter.setDecayTime(std::numeric_limits<double>::quiet_NaN());
    ASSERT_EQ(RecordingLimiter::sent.size(), 3u);
    EXPECT_TRUE(std::isnan(limiter.decayTime()));
    EXPECT_TRUE(std::isnan(RecordingLimiter::sent[2].second));

    // Without an effect the store is clamped and nothing is sent or printed.
    limiter.setInternalEffect(nullptr);
    RecordingLimiter::sent.clear();
    const auto out = printed([&] { limiter.setAttackTime(1.0); });
    EXPECT_EQ(limiter.attackTime(), 0.03);
    EXPECT_TRUE(RecordingLimiter::sent.empty());
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(printed([&] { limiter.nodeDiagnostics(); }).empty());
}

// An in-place change stores and sends once, after the whole change, clamped; an
// abandoned one keeps the value and sends nothing.
TEST_F(AUPeakLimiterFake, InPlaceChangesSendOnceAtTheirEnd) {
    AUPeakLimiter limiter;
    RecordingLimiter::sent.clear();
    limiter.modifyAttackTime([](double& v) {
        v += 0.001;
        v += 0.001; // two steps, one send
        return true;
    });
    EXPECT_EQ(limiter.attackTime(), 0.012 + 0.001 + 0.001);
    ASSERT_EQ(RecordingLimiter::sent.size(), 1u);
    EXPECT_EQ(RecordingLimiter::sent[0], (std::pair<AudioUnitParameterID, float>{0, static_cast<float>(0.012 + 0.001 + 0.001)}));

    // Past the bound on the way, back inside at the end: only the end counts.
    RecordingLimiter::sent.clear();
    limiter.modifyPreGain([](double& v) {
        v += 100.0;
        v -= 95.0;
        return true;
    });
    EXPECT_EQ(limiter.preGain(), 5.0);
    limiter.modifyDecayTime([](double& v) {
        v *= 10.0;
        return true;
    });
    EXPECT_EQ(limiter.decayTime(), 0.06);
    const std::vector<std::pair<AudioUnitParameterID, float>> sent{{2, 5.0f}, {1, 0.06f}};
    EXPECT_EQ(RecordingLimiter::sent, sent);

    RecordingLimiter::sent.clear();
    limiter.modifyDecayTime([](double& v) {
        v = 0.001;
        return false;
    });
    EXPECT_EQ(limiter.decayTime(), 0.06);
    EXPECT_TRUE(RecordingLimiter::sent.empty());
}

TEST_F(AUPeakLimiterFake, RunPrintsItsLinesBeforeTheQueuedDiagnostics) {
    AUPeakLimiter limiter;
    const auto out = printed([&] { limiter.run(nullptr); limiter.run(nullptr); });
    const std::string header = "AUPeakLimiter::nodeDiagnostics(): ---------------------------------------------";
    ASSERT_GE(out.size(), 6u);
    const std::vector<std::string> direct{"CREATING AVAUDIO ENGINE ..", "ATTACHING EFFECT ..", "DETACHING EFFECT ..",
                                          "CREATING AVAUDIO ENGINE ..", "ATTACHING EFFECT ..", "DETACHING EFFECT .."};
    EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 6), direct);
    const std::vector<std::string> dump(out.begin() + 6, out.end());
    // Two dumps of a one-in, one-out unit: 84 items each, the header item shows as three lines.
    EXPECT_EQ(dump.size(), 2u * (84u + 4u));
    EXPECT_EQ(hostedtest::countPrefix(dump, header), 4u);
    EXPECT_EQ(hostedtest::countPrefix(dump, " - node "), 2u * 11u);
    EXPECT_EQ(hostedtest::countPrefix(dump, " -- unit "), 2u * 41u);
    EXPECT_EQ(hostedtest::countPrefix(dump, " --- bus 0 "), 2u * 30u);
    EXPECT_EQ(dump[0], "");
    EXPECT_EQ(dump[1], header);
    EXPECT_EQ(dump[3], " - node name: Recording Limiter");
    EXPECT_EQ(limiter.internalEffect()->engine(), nullptr); // detached again
}

TEST(AUPeakLimiter, DescriptionThatMatchesNothing) {
    std::unique_ptr<AUPeakLimiter> limiter;
    const AudioComponentDescription none{fourCharCode("aufx"), fourCharCode("none"), fourCharCode("none"), 0, 0};
    auto out = printed([&] { limiter = std::make_unique<AUPeakLimiter>(none); });
    EXPECT_EQ(out, std::vector<std::string>{"ERROR: Unit (peak limiter) not initialized."});
    out = printed([&] { limiter->run(nullptr); });
    EXPECT_EQ(out, std::vector<std::string>{"ERROR: Unit (peak limiter) not initialized."});
    EXPECT_EQ(limiter->auAudioUnit(), nullptr);
}

TEST(AUPeakLimiter, TheSystemLimiterHoldsWhatItWasSent) {
    AUPeakLimiter limiter;
    limiter.setAttackTime(0.02);
    limiter.setDecayTime(0.05);
    limiter.setPreGain(-41); // clamped to -40
    const AudioUnit au = limiter.internalEffect()->audioUnit();
    float value = 0;
    for (auto [parameter, expected] : {std::pair{0u, 0.02f}, {1u, 0.05f}, {2u, -40.0f}}) {
        ASSERT_EQ(AudioUnitGetParameter(au, parameter, kAudioUnitScope_Global, 0, &value), noErr);
        EXPECT_EQ(value, expected);
    }
    // The unit refuses not a number; the class keeps it and the unit its value.
    limiter.setPreGain(std::numeric_limits<double>::quiet_NaN());
    ASSERT_EQ(AudioUnitGetParameter(au, 2, kAudioUnitScope_Global, 0, &value), noErr);
    EXPECT_EQ(value, -40.0f);
}
