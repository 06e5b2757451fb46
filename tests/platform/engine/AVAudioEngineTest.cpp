// The engine's graph edits and their errors, offline renders through the
// pass-through effect, the mixer and an instrument's volume, render times and
// render resources.

#include "tests/platform/engine/EngineTestNodes.h"

#include "platform/audio/AudioComponent.h"
#include "platform/engine/AVAudioUnit.h"
#include "platform/engine/units/SystemAudioUnits.h"
#include "platform/engine/units/SystemUnitBase.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

using enginetest::FunctionSource;
using enginetest::ramp;
using enginetest::renderRun;

namespace {
// The engine's rate in these tests; sources and formats use it unless a case names another.
constexpr double RATE = 48000.0;
// The largest block per render call, and the block size renderRun is asked for each time.
constexpr AVAudioFrameCount FRAMES = 256;

std::shared_ptr<AVAudioFormat> stereo() { return AVAudioFormat::standardFormat(RATE, 2); }
std::shared_ptr<AVAudioFormat> mono() { return AVAudioFormat::standardFormat(RATE, 1); }

// An instrument that plays a constant 0.25 on every channel.
class ConstantInstrument final : public AUAudioUnit {
public:
    // Gives the unit one stereo output bus at RATE so it can be connected to the mixer.
    ConstantInstrument() {
        outputBusses()->replaceBusses({std::make_shared<AUAudioUnitBus>(AVAudioFormat::standardFormat(RATE, 2))});
    }

protected:
    // The block ignores time, events and input, and fills the first `frames` samples of each
    // output buffer with 0.25. A volume of 0.5 later turns this into 0.125.
    AUInternalRenderBlock internalRenderBlock() override {
        return [](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount frames, NSInteger,
                  AudioBufferList* out, const AURenderEvent*, const AURenderPullInputBlock*) -> AUAudioUnitStatus {
            for (std::uint32_t c = 0; c < out->mNumberBuffers; ++c)
                std::fill_n(static_cast<float*>(out->mBuffers[c].mData), frames, 0.25f);
            return noErr;
        };
    }
};

// Passes its input on and notes the rate it was prepared with, as a unit that
// counts time or tunes by its busses' rate does.
class RateNotingEffect final : public SystemUnitBase {
public:
    // One input bus and one output bus.
    RateNotingEffect() : SystemUnitBase(1, 1) {}
    // Stays 0 until prepare runs; the rate test reads it after start to learn what rate the host
    // allocated the unit at.
    double preparedRate = 0.0;

protected:
    // Records the rate the host prepares the unit with, and always accepts.
    bool prepare(double sampleRate, AUAudioFrameCount, AVAudioChannelCount) override {
        preparedRate = sampleRate;
        return true;
    }
    // Leaves the buffer untouched; the rate test still sees the ramp at the output, so the buffer
    // handed in already holds the input.
    AUAudioUnitStatus process(const AudioTimeStamp&, AUAudioFrameCount, AudioBufferList&) override { return noErr; }
};

class EngineTest : public ::testing::Test {
public:
    // Registers the system units that tests look up by description, including the all-zero
    // pass-through effect.
    void SetUp() override { registerSystemAudioUnits(); }

    // Switches to offline manual rendering with the given format and block size, then starts. An
    // ASSERT in a void helper returns only from the helper, so the calling test goes on after a
    // failure here.
    void startOffline(std::shared_ptr<AVAudioFormat> format = stereo(), AVAudioFrameCount maximum = FRAMES) {
        ASSERT_TRUE(engine.enableManualRenderingMode(AVAudioEngineManualRenderingMode::Offline, format, maximum));
        NSError error;
        ASSERT_TRUE(engine.start(&error)) << error.code;
    }
    // Makes a ramp source with the given channel count at RATE and attaches it. It uses EXPECT
    // rather than ASSERT because the helper returns a value.
    std::shared_ptr<FunctionSource> source(AVAudioChannelCount channels) {
        auto node = std::make_shared<FunctionSource>(channels, RATE, ramp);
        EXPECT_TRUE(engine.attachNode(node));
        return node;
    }

    AVAudioEngine engine;
};
} // namespace

TEST_F(EngineTest, RefusedEditsChangeNothing) {
    auto attached = source(2);
    auto loose = std::make_shared<FunctionSource>(2, RATE, ramp);
    auto mixer = engine.mainMixerNode();
    // Asking for the main mixer has wired it to the output's bus 0; every case checks that this
    // link survives.
    const auto before = engine.inputConnectionPointForNode(engine.outputNode().get(), 0);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->node, mixer);

    struct Case {
        const char* what;
        std::function<bool(NSError*)> edit;
    };
    // A second engine that owns `foreign`, so attaching that node here must be refused.
    AVAudioEngine other;
    auto foreign = std::make_shared<FunctionSource>(2, RATE, ramp);
    ASSERT_TRUE(other.attachNode(foreign));
    // Each edit must fail, set a nonzero error code and leave the graph as it was.
    const Case cases[] = {
        {"unattached source", [&](NSError* e) { return engine.connect(loose, mixer, stereo(), e); }},
        {"unattached destination", [&](NSError* e) { return engine.connect(attached, loose, stereo(), e); }},
        {"zero channels", [&](NSError* e) { return engine.connect(attached, mixer, 0, 0, AVAudioFormat::standardFormat(RATE, 0), e); }},
        {"a bus the source lacks", [&](NSError* e) { return engine.connect(attached, mixer, 1, 0, stereo(), e); }},
        {"a bus the destination lacks", [&](NSError* e) { return engine.connect(attached, engine.outputNode(), 0, 1, stereo(), e); }},
        {"a loop", [&](NSError* e) { return engine.connect(mixer, mixer, 0, 1, stereo(), e); }},
        {"another engine's node", [&](NSError* e) { return engine.attachNode(foreign, e); }},
        {"detaching the output", [&](NSError* e) { return engine.detachNode(engine.outputNode(), e); }},
        {"detaching a stranger", [&](NSError* e) { return engine.detachNode(loose, e); }},
        {"start with an unknown output", [&](NSError* e) {
             // The variable is set only while this case runs; an output name the engine cannot
             // find makes start fail.
             moqtest::ScopedEnv output("MOQ_AUDIO_OUTPUT", "nowhere");
             return engine.start(e);
         }},
        {"no channels to render", [&](NSError* e) { return engine.enableManualRenderingMode(AVAudioEngineManualRenderingMode::Offline, AVAudioFormat::standardFormat(RATE, 0), FRAMES, e); }},
        {"no frames to render", [&](NSError* e) { return engine.enableManualRenderingMode(AVAudioEngineManualRenderingMode::Offline, stereo(), 0, e); }},
    };
    for (const auto& c : cases) {
        NSError error;
        EXPECT_FALSE(c.edit(&error)) << c.what;
        EXPECT_NE(error.code, 0) << c.what;
        // Three nodes: the output, the main mixer and `attached`. Neither `loose` nor `foreign`
        // has joined.
        EXPECT_EQ(engine.attachedNodes().size(), 3u) << c.what;
        EXPECT_TRUE(engine.outputConnectionPointsForNode(attached.get(), 0).empty()) << c.what;
        EXPECT_EQ(engine.inputConnectionPointForNode(engine.outputNode().get(), 0)->node, mixer) << c.what;
        // A refused manual-rendering request must not leave the engine in that mode.
        EXPECT_FALSE(engine.isInManualRenderingMode()) << c.what;
    }
    // The refused attach leaves `foreign` with the engine it already had.
    EXPECT_EQ(loose->engine(), nullptr);
    EXPECT_EQ(foreign->engine(), &other);
}

TEST_F(EngineTest, ConnectionsReplaceAndDisconnect) {
    auto a = source(2);
    auto b = source(2);
    auto mixer = engine.mainMixerNode();
    ASSERT_TRUE(engine.connect(a, mixer, 0, 0, stereo()));
    // Bus 0 is taken, so the mixer reports 1 as the next free bus.
    EXPECT_EQ(mixer->nextAvailableInputBus(), 1);
    ASSERT_TRUE(engine.connect(b, mixer, 0, 0, stereo())); // replaces a on bus 0
    EXPECT_EQ(engine.inputConnectionPointForNode(mixer.get(), 0)->node, b);
    EXPECT_TRUE(engine.outputConnectionPointsForNode(a.get(), 0).empty());
    ASSERT_TRUE(engine.connect(a, mixer, stereo())); // next free bus
    EXPECT_EQ(engine.inputConnectionPointForNode(mixer.get(), 1)->node, a);
    // Two busses are in use: b on 0 and a on 1.
    EXPECT_EQ(mixer->numberOfInputs(), 2);

    // Removes only a's link; b still feeds bus 0.
    engine.disconnectNodeOutput(a);
    EXPECT_FALSE(engine.inputConnectionPointForNode(mixer.get(), 1));
    // Clears every input of the mixer, so bus 0 is emptied as well.
    engine.disconnectNodeInput(mixer);
    EXPECT_FALSE(engine.inputConnectionPointForNode(mixer.get(), 0));
    EXPECT_TRUE(engine.inputConnectionPointForNode(engine.outputNode().get(), 0)); // the mixer's output stays

    // Bus 0 is free again, so a takes it. Detaching a then drops that link with the node.
    ASSERT_TRUE(engine.connect(a, mixer, stereo()));
    ASSERT_TRUE(engine.detachNode(a));
    EXPECT_FALSE(engine.inputConnectionPointForNode(mixer.get(), 0));
    EXPECT_EQ(a->engine(), nullptr);
}

TEST_F(EngineTest, RendersThroughPassThroughAndMixer) {
    auto src = source(2);
    auto effect = std::make_shared<AVAudioUnitEffect>(AudioComponentDescription{}); // all zero: the pass-through
    ASSERT_NE(effect->auAudioUnit(), nullptr);
    // The zero description resolves to the pass-through unit registered in SetUp.
    EXPECT_EQ(effect->name(), "Pass Through");
    ASSERT_TRUE(engine.attachNode(effect));
    ASSERT_TRUE(engine.connect(src, effect, stereo()));
    ASSERT_TRUE(engine.connect(effect, engine.mainMixerNode(), stereo()));
    startOffline();
    // Three blocks of 256 give 768 frames per channel. Each frame matches the ramp at its absolute
    // index, so no block restarts or shifts the source.
    const auto out = renderRun(engine, FRAMES, 3);
    ASSERT_EQ(out.size(), 2u);
    for (AVAudioChannelCount c = 0; c < 2; ++c)
        for (std::size_t t = 0; t < out[c].size(); ++t) ASSERT_EQ(out[c][t], ramp(c, static_cast<AUEventSampleTime>(t))) << c << " " << t;
    // Sample time advances by every rendered block: 3 × 256 = 768.
    EXPECT_EQ(engine.manualRenderingSampleTime(), 3 * FRAMES);
}

TEST_F(EngineTest, MixerSumsAndConvertsChannelCounts) {
    struct Case {
        const char* what;
        std::vector<AVAudioChannelCount> sources;
        AVAudioChannelCount outputChannels;
        std::function<float(AVAudioChannelCount, AUEventSampleTime)> expected;
    };
    // A mono input is copied to both outputs, and stereo into mono is the mean of the two
    // channels. Inputs on separate busses add together.
    const Case cases[] = {
        {"mono to both channels", {1}, 2, [](auto, auto t) { return ramp(0, t); }},
        {"stereo averaged into mono", {2}, 1, [](auto, auto t) { return 0.5f * (ramp(0, t) + ramp(1, t)); }},
        {"two stereo inputs summed", {2, 2}, 2, [](auto c, auto t) { return 2.0f * ramp(c, t); }},
        {"mono and stereo summed", {1, 2}, 2, [](auto c, auto t) { return ramp(0, t) + ramp(c, t); }},
    };
    for (const auto& c : cases) {
        // Each case has its own engine, set to the case's output channel count before the mixer is
        // fetched and wired.
        AVAudioEngine e;
        const auto outFormat = AVAudioFormat::standardFormat(RATE, c.outputChannels);
        ASSERT_TRUE(e.enableManualRenderingMode(AVAudioEngineManualRenderingMode::Offline, outFormat, FRAMES));
        auto mixer = e.mainMixerNode();
        std::vector<std::shared_ptr<FunctionSource>> nodes;
        for (auto ch : c.sources) {
            nodes.push_back(std::make_shared<FunctionSource>(ch, RATE, ramp));
            ASSERT_TRUE(e.attachNode(nodes.back()));
            // No format is named. The expected mixes show that each source arrives with its own
            // channel count and the mixer converts it.
            ASSERT_TRUE(e.connect(nodes.back(), mixer, nullptr)) << c.what;
        }
        ASSERT_TRUE(e.start()) << c.what;
        const auto out = renderRun(e, FRAMES, 2);
        ASSERT_EQ(out.size(), c.outputChannels) << c.what;
        for (AVAudioChannelCount ch = 0; ch < c.outputChannels; ++ch)
            for (std::size_t t = 0; t < out[ch].size(); ++t)
                ASSERT_FLOAT_EQ(out[ch][t], c.expected(ch, static_cast<AUEventSampleTime>(t))) << c.what;
    }
}

TEST_F(EngineTest, InstrumentVolumeIsAnOutputGain) {
    ScopedAudioComponentRegistry saved;
    const AudioComponentDescription desc{fourCharCode("aumu"), fourCharCode("cnst"), fourCharCode("test"), 0, 0};
    // Registers ConstantInstrument under `desc`, so the instrument node below can find and build
    // it.
    AudioComponentRegistry::shared().registerComponent(
        {desc, "Constant", "Test", 1,
         audioComponentFactory<ConstantInstrument>()},
        true);
    auto instrument = std::make_shared<AVAudioUnitMIDIInstrument>(desc);
    ASSERT_NE(instrument->audioUnit(), nullptr);
    // A volume of 0.5 on a constant 0.25 gives 0.125. Both are exact in float, so the check below
    // uses plain equality.
    instrument->setVolume(0.5f);
    // The rate is stored and read back; the constant output shows it does not change the level.
    instrument->setRate(2.0f);
    EXPECT_EQ(instrument->rate(), 2.0f);
    ASSERT_TRUE(engine.attachNode(instrument));
    ASSERT_TRUE(engine.connect(instrument, engine.mainMixerNode(), stereo()));
    startOffline();
    const auto out = renderRun(engine, FRAMES, 1);
    ASSERT_EQ(out.size(), 2u);
    for (const auto& channel : out)
        for (float v : channel) ASSERT_EQ(v, 0.125f);
}

TEST_F(EngineTest, UnmatchedDescriptionGivesANodeWithoutUnit) {
    // No registered unit has this subtype, so the node is built without a unit and reports no
    // busses.
    AVAudioUnitEffect effect(AudioComponentDescription{fourCharCode("aufx"), fourCharCode("none"), 0, 0, 0});
    EXPECT_EQ(effect.auAudioUnit(), nullptr);
    EXPECT_EQ(effect.audioUnit(), nullptr);
    EXPECT_EQ(effect.numberOfInputs(), 0);
    EXPECT_EQ(effect.numberOfOutputs(), 0);
}

TEST_F(EngineTest, RenderErrorsRenderNothing) {
    auto src = source(2);
    ASSERT_TRUE(engine.connect(src, engine.mainMixerNode(), stereo()));
    AVAudioPCMBuffer buffer(stereo(), 2 * FRAMES);
    OSStatus error = 0;
    // Rendering before start fails and writes nothing.
    EXPECT_EQ(engine.renderOffline(FRAMES, buffer, &error), AVAudioEngineManualRenderingStatus::Error);
    EXPECT_EQ(error, kAudioUnitErr_Uninitialized); // not started

    startOffline();
    // One frame more than the 256-frame maximum is refused.
    EXPECT_EQ(engine.renderOffline(FRAMES + 1, buffer, &error), AVAudioEngineManualRenderingStatus::Error);
    EXPECT_EQ(error, kAudioUnitErr_TooManyFramesToProcess);
    AVAudioPCMBuffer small(stereo(), FRAMES / 2);
    // A 128-frame buffer cannot take a 256-frame render.
    EXPECT_EQ(engine.renderOffline(FRAMES, small, &error), AVAudioEngineManualRenderingStatus::Error);
    AVAudioPCMBuffer monoBuffer(mono(), FRAMES);
    // A mono buffer against the stereo render format is a parameter error.
    EXPECT_EQ(engine.renderOffline(FRAMES, monoBuffer, &error), AVAudioEngineManualRenderingStatus::Error);
    EXPECT_EQ(error, kAudio_ParamError);
    // None of the failed calls advanced time or wrote frames into the buffer.
    EXPECT_EQ(engine.manualRenderingSampleTime(), 0);
    EXPECT_EQ(buffer.frameLength(), 0u);

    // While the engine runs, changing the render format is refused. The stereo setup stays and
    // still renders a full block.
    EXPECT_FALSE(engine.enableManualRenderingMode(AVAudioEngineManualRenderingMode::Offline, mono(), FRAMES));
    EXPECT_EQ(engine.renderOffline(FRAMES, buffer, &error), AVAudioEngineManualRenderingStatus::Success);
    EXPECT_EQ(buffer.frameLength(), FRAMES);
}

TEST_F(EngineTest, RenderTimesAndRenderResources) {
    auto src = source(2);
    auto effect = std::make_shared<AVAudioUnitEffect>(AudioComponentDescription{});
    ASSERT_TRUE(engine.attachNode(effect));
    ASSERT_TRUE(engine.connect(src, effect, stereo()));
    // Before any render there is no last render time, and the unit holds no render resources until
    // the engine starts.
    EXPECT_FALSE(effect->lastRenderTime());
    EXPECT_FALSE(effect->auAudioUnit()->renderResourcesAllocated());

    ASSERT_TRUE(engine.connect(effect, engine.mainMixerNode(), stereo()));
    startOffline();
    // Start allocates a unit that feeds the output, for offline rendering, with the engine's
    // maximum block.
    EXPECT_TRUE(effect->auAudioUnit()->renderResourcesAllocated());
    EXPECT_TRUE(effect->auAudioUnit()->isRenderingOffline());
    EXPECT_EQ(effect->auAudioUnit()->maximumFramesToRender(), FRAMES);
    EXPECT_FALSE(effect->lastRenderTime()); // not rendered yet

    renderRun(engine, FRAMES, 2);
    const auto time = effect->lastRenderTime();
    ASSERT_TRUE(time);
    // Blocks were rendered at 0 and 256, so the last one began at 256.
    EXPECT_EQ(time->sampleTime(), FRAMES); // the start of the last buffer
    EXPECT_EQ(time->sampleRate(), RATE);
    // The output node reports the same time as the effect for the same block.
    EXPECT_EQ(engine.outputNode()->lastRenderTime(), time);

    // A node joining a running engine is allocated before it renders.
    auto late = std::make_shared<AVAudioUnitEffect>(AudioComponentDescription{});
    ASSERT_TRUE(engine.attachNode(late));
    ASSERT_TRUE(engine.connect(source(2), late, stereo()));
    EXPECT_FALSE(late->auAudioUnit()->renderResourcesAllocated()); // it does not feed the output yet
    ASSERT_TRUE(engine.connect(late, engine.mainMixerNode(), stereo()));
    // Linking it to the mixer puts it on the output's path while the engine runs, so it is
    // allocated at once.
    EXPECT_TRUE(late->auAudioUnit()->renderResourcesAllocated());

    // Detaching deallocates the unit and drops its last render time.
    ASSERT_TRUE(engine.detachNode(effect));
    EXPECT_FALSE(effect->auAudioUnit()->renderResourcesAllocated());
    EXPECT_FALSE(effect->lastRenderTime());

    // Stopping deallocates the units still attached and clears the output's render time.
    engine.stop();
    EXPECT_FALSE(late->auAudioUnit()->renderResourcesAllocated());
    EXPECT_FALSE(engine.outputNode()->lastRenderTime());
}

TEST_F(EngineTest, MixerInputAtAnotherRateRendersAtTheOutputsRate) {
    // Sources render at the engine's rate whatever rate their connection names
    // (stored audio is converted before it is played), so the mixer takes them.
    auto slow = std::make_shared<FunctionSource>(2, 22050.0, ramp);
    ASSERT_TRUE(engine.attachNode(slow));
    ASSERT_TRUE(engine.connect(slow, engine.mainMixerNode(), nullptr));
    startOffline();
    // The connection named 22050 Hz, but the source is rendered at 48000.
    EXPECT_EQ(slow->renderSampleRate(), RATE);
    const auto out = renderRun(engine, FRAMES, 1);
    ASSERT_EQ(out.size(), 2u);
    // Frame 5 of channel 1 equals ramp(1, 5): the samples were not stretched or shifted on the
    // way.
    EXPECT_EQ(out[1][5], ramp(1, 5));
}

TEST_F(EngineTest, UnitsAreToldTheRateTheyAreRenderedAt) {
    // Whatever rate a connection names, a unit renders at the engine's (its
    // output's) rate, and its busses say so when it is allocated.
    struct Case {
        const char* what;
        double connectedAt;     // the rate the connections name
        double renderedAt;      // the manual rendering rate
        bool connectWhileRunning;
    };
    const Case cases[] = {
        {"a 44.1 kHz connection into a 48 kHz engine", 44100.0, 48000.0, false},
        {"a 48 kHz connection into an engine set to 44.1 kHz afterwards", 48000.0, 44100.0, false},
        {"a 22.05 kHz connection made while a 48 kHz engine runs", 22050.0, 48000.0, true},
    };
    for (const auto& c : cases) {
        AVAudioEngine engine;
        auto unit = std::make_shared<RateNotingEffect>();
        // The unit is set up by hand and wrapped, so the node uses this very object and the test
        // can read preparedRate.
        ASSERT_TRUE(unit->initWithComponentDescription({fourCharCode("aufx"), fourCharCode("rate"), 0, 0, 0}, 0));
        auto node = std::make_shared<AVAudioUnitEffect>(unit);
        auto src = std::make_shared<FunctionSource>(2, c.connectedAt, ramp);
        ASSERT_TRUE(engine.attachNode(src));
        ASSERT_TRUE(engine.attachNode(node));
        const auto named = AVAudioFormat::standardFormat(c.connectedAt, 2);
        // Wires source to unit to mixer, each link naming the case's rate; it runs before or after
        // start depending on the case.
        auto wire = [&] {
            ASSERT_TRUE(engine.connect(src, node, named)) << c.what;
            ASSERT_TRUE(engine.connect(node, engine.mainMixerNode(), named)) << c.what;
        };
        if (!c.connectWhileRunning) wire();
        // The rate set here is the one the unit must be prepared with, even when its connections
        // named another rate earlier.
        ASSERT_TRUE(engine.enableManualRenderingMode(AVAudioEngineManualRenderingMode::Offline,
                                                     AVAudioFormat::standardFormat(c.renderedAt, 2), FRAMES));
        ASSERT_TRUE(engine.start()) << c.what;
        if (c.connectWhileRunning) wire();

        // For example, the second case's unit is prepared at 44100 although its connections name
        // 48000.
        EXPECT_EQ(unit->preparedRate, c.renderedAt) << c.what;
        // Both of the unit's busses report the render rate once it is allocated.
        EXPECT_EQ(*node->inputFormatForBus(0), *AVAudioFormat::standardFormat(c.renderedAt, 2)) << c.what;
        EXPECT_EQ(*node->outputFormatForBus(0), *AVAudioFormat::standardFormat(c.renderedAt, 2)) << c.what;
        // The mixer still names what the connection named; it sums at the engine's rate.
        EXPECT_EQ(*engine.mainMixerNode()->inputFormatForBus(0), *named) << c.what;
        const auto out = renderRun(engine, FRAMES, 1);
        ASSERT_EQ(out.size(), 2u) << c.what;
        // Frame 7 matches the ramp, so the samples pass through at the render rate unchanged.
        EXPECT_EQ(out[1][7], ramp(1, 7)) << c.what;
    }
}
