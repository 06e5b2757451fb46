/*
 * Exercises the kernel adapter through its public calls and its render entry point. The fixture
 * points the resources setting at a temporary folder holding a default script. It also gives a
 * pull block that counts calls and fills every channel with 0.5, and wires two 4096-float output
 * buffers. Rendering succeeds only after allocateRenderResources, and the first render after it
 * only passes audio through. So tests that check script output render twice, or render once before
 * the case they check.
 */
#include "core/MOQ_Ornitone_ExtensionDSPKernelAdapter.h"
#include "tests/common/TestSupport.h"
#include "platform/audio/AUParameter.h"
#include "platform/foundation/Bundle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <optional>
#include <vector>

namespace {

// An adapter whose resources folder holds a default script that adds 1 to every
// left-channel sample.
class AdapterTest : public ::testing::Test {
protected:
    AdapterTest() {
        dir.write("default.as", "void onCreate() { au.print('default'); }\n"
                                "void onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
                                "void onProcess() {\n"
                                "  array<float>@ o = au.getAudioOutput(0, 0);\n"
                                "  for (uint i = 0; i < o.length(); i++) o[i] = o[i] + 1;\n"
                                "  au.writeSamples(o);\n"
                                "}\n");
        // The setting must exist before the adapter is built, because creation already loads
        // default.as; the first test expects its print and its path.
        resourcesEnv.emplace(foundation::RESOURCES_DIR_SETTING, dir.str());
        adapter = std::make_unique<MOQ_Ornitone_ExtensionDSPKernelAdapter>();
        // Writes 0.5 into every buffer for the requested frames and returns pullStatus, so a test
        // can make the upstream fail by changing that field.
        pull = [this](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount frames, NSInteger,
                      AudioBufferList* list) {
            ++pulls;
            lastPullBytes = list->mBuffers[0].mDataByteSize;
            for (uint32_t c = 0; c < list->mNumberBuffers; ++c)
                for (uint32_t i = 0; i < frames; ++i) static_cast<float*>(list->mBuffers[c].mData)[i] = 0.5f;
            return pullStatus;
        };
        for (int c = 0; c < 2; ++c) {
            out[c].assign(4096, 0.0f);
            // One channel per buffer, 4096 floats of 4 bytes = 16384 bytes, matching the adapter's
            // default maximum of 4096 frames.
            outList.list()->mBuffers[c] = AudioBuffer{1, 4096 * 4, out[c].data()};
        }
    }
    ~AdapterTest() override {
        // The adapter is released first, while the folder and the environment override it read
        // from still exist.
        adapter.reset();
    }

    // Renders into the fixture's two buffers with zeroed timestamp and flags, bus 0 and no
    // realtime events; pass nullptr as block to render without a pull.
    AUAudioUnitStatus Render(AUAudioFrameCount frames, const AURenderPullInputBlock* block) {
        AudioTimeStamp ts{};
        AudioUnitRenderActionFlags flags = 0;
        return adapter->render(&flags, &ts, frames, 0, outList.list(), nullptr, block);
    }

    moqtest::TempDir dir;
    std::optional<moqtest::ScopedEnv> resourcesEnv; // the kernel finds "default.as" there
    std::unique_ptr<MOQ_Ornitone_ExtensionDSPKernelAdapter> adapter;
    AURenderPullInputBlock pull;
    int pulls = 0;
    uint32_t lastPullBytes = 0;
    AUAudioUnitStatus pullStatus = noErr;
    std::vector<float> out[2];
    AudioBufferListStorage outList{2};
};

TEST_F(AdapterTest, CreationBuildsTheDefaultScriptAndMakesStereoBusses) {
    EXPECT_EQ(adapter->popPrintedString(), ">: default");
    EXPECT_EQ(adapter->getScript(), dir.str() + "/default.as");
    EXPECT_EQ(adapter->inputBus()->format()->channelCount(), 2u);
    EXPECT_EQ(adapter->outputBus()->maximumChannelCount(), 2u);
    EXPECT_EQ(adapter->outputBus()->format()->sampleRate(), 48000.0);
    EXPECT_EQ(adapter->maximumFramesToRender(), 4096u);
}

TEST_F(AdapterTest, StatusCodes) {
    // 4097 is one over the default maximum, and this check comes before the one for missing render
    // resources; neither case touches the pull.
    EXPECT_EQ(Render(4097, &pull), kAudioUnitErr_TooManyFramesToProcess);
    EXPECT_EQ(Render(64, &pull), kAudioUnitErr_Uninitialized); // no render resources yet
    EXPECT_EQ(pulls, 0);

    adapter->setMaximumFramesToRender(512);
    adapter->allocateRenderResources();
    // Allocation fixed the buffer at 512 frames, so 1024 is refused even though the new maximum
    // would allow it.
    adapter->setMaximumFramesToRender(1024); // the buffer keeps its allocated size
    EXPECT_EQ(Render(1024, &pull), kAudioUnitErr_TooManyFramesToProcess);
    EXPECT_EQ(out[0][0], 0.0f);

    // A failing pull's status comes back unchanged, and the output keeps its zeros instead of
    // getting partly processed audio.
    pullStatus = -1234;
    EXPECT_EQ(Render(64, &pull), -1234);
    EXPECT_EQ(out[0][0], 0.0f);

    AudioTimeStamp ts{};
    AUInternalRenderBlock block = adapter->internalRenderBlock();
    // The internal render block with no pull block answers NoConnection once resources exist.
    EXPECT_EQ(block(nullptr, &ts, 64, 0, outList.list(), nullptr, nullptr), kAudioUnitErr_NoConnection);
}

TEST_F(AdapterTest, RenderPullsPassesThroughAndRunsTheScript) {
    adapter->allocateRenderResources();
    adapter->popPrintedString();
    ASSERT_EQ(Render(512, &pull), noErr); // the first segment rebuilds the script
    EXPECT_EQ(out[1][10], 0.5f);
    // The pull sees the full 16384-byte capacity, not 512 frames × 4 = 2048 bytes.
    EXPECT_EQ(lastPullBytes, 4096u * 4); // the whole buffer is offered to the pull
    ASSERT_EQ(Render(512, &pull), noErr);
    // The script now runs: left = 0.5 from the pull + 1 = 1.5, while the right channel stays a
    // plain copy of the input.
    EXPECT_EQ(out[0][10], 1.5f);
    EXPECT_EQ(out[1][10], 0.5f);
    EXPECT_EQ(out[0][511], 1.5f);
}

TEST_F(AdapterTest, OutputWithoutBuffersRendersInPlace) {
    adapter->allocateRenderResources();
    // Builds the script, so the next render already processes.
    Render(64, &pull);
    AudioBufferListStorage empty(2);
    AudioTimeStamp ts{};
    // Buffers with null data make the adapter supply its own memory and point the list at it; the
    // pull's 0.5 plus the script's 1 gives 1.5.
    ASSERT_EQ(adapter->render(nullptr, &ts, 64, 0, empty.list(), nullptr, &pull), noErr);
    auto* left = static_cast<float*>(empty.list()->mBuffers[0].mData);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left[5], 1.5f);
    // Without a pull the bus keeps what it holds and the script runs again on it.
    ASSERT_EQ(adapter->render(nullptr, &ts, 64, 0, empty.list(), nullptr, nullptr), noErr);
    // With no pull, the adapter's bus keeps 1.5 and the script adds 1 again, giving 2.5.
    EXPECT_EQ(left[5], 2.5f);
}

// While a host thread holds the engine, a render call passes the audio through and
// answers success whatever the buffer layout: buffers with memory get the input (or
// silence without a pull), buffers without get the host's (through the pull) or the
// adapter's silence.
TEST_F(AdapterTest, BusyEngineAnswersSuccessWhateverTheBufferLayout) {
    adapter->allocateRenderResources();
    std::vector<float> host(4096, 0.25f);
    AURenderPullInputBlock hostPull = [&host](AudioUnitRenderActionFlags*, const AudioTimeStamp*,
                                              AUAudioFrameCount frames, NSInteger, AudioBufferList* list) {
        for (uint32_t c = 0; c < list->mNumberBuffers; ++c) {
            AudioBuffer& buffer = list->mBuffers[c];
            if (buffer.mData)
                std::copy_n(host.data(), frames, static_cast<float*>(buffer.mData));
            else
                buffer.mData = host.data();
        }
        return noErr;
    };
    struct Case {
        const char* name;
        bool ownMemory;
        bool withPull;
        float expected;
    };
    // Outputs start at 9.0, so any expected value proves the buffer was written: 0.25 comes from
    // the host's pull and 0.0 is silence.
    const Case cases[] = {{"own buffers, pull", true, true, 0.25f},
                          {"own buffers, no pull", true, false, 0.0f},
                          {"in place, pull", false, true, 0.25f},
                          {"in place, no pull", false, false, 0.0f}};
    for (const Case& c : cases) {
        AudioBufferListStorage list(2);
        for (int ch = 0; ch < 2; ++ch) {
            out[ch].assign(4096, 9.0f);
            // In-place cases leave mData null, so either the pull or the adapter has to supply
            // memory.
            if (c.ownMemory) list.list()->mBuffers[ch] = AudioBuffer{1, 4096 * 4, out[ch].data()};
        }
        AUAudioUnitStatus status = -1;
        {
            // The lock is held until the render thread has joined, so the render runs while the
            // engine is busy. A render that waited for the lock would deadlock at the join.
            auto hold = adapter->lockEngine();
            std::thread render([&] {
                AudioTimeStamp ts{};
                status = adapter->render(nullptr, &ts, 256, 0, list.list(), nullptr, c.withPull ? &hostPull : nullptr);
            });
            render.join();
        }
        EXPECT_EQ(status, noErr) << c.name;
        for (int ch = 0; ch < 2; ++ch) {
            const auto* samples = static_cast<const float*>(list.list()->mBuffers[ch].mData);
            ASSERT_NE(samples, nullptr) << c.name;
            EXPECT_EQ(samples[0], c.expected) << c.name;
            EXPECT_EQ(samples[255], c.expected) << c.name;
        }
    }
}

TEST_F(AdapterTest, MIDIOutputBlockInUseIsTheOneStoredAtTheCall) {
    // The script sends a single two-byte message on every processing pass.
    ASSERT_EQ(adapter->loadScript(dir.write("midi.as", "void onCreate() {}\n"
                                                       "void onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
                                                       "void onProcess() {\n"
                                                       "  array<MIDIMessage> m(1); m[0].data0 = 0xD0; m[0].data1 = 9;\n"
                                                       "  au.sendMIDIMessages(m);\n"
                                                       "}\n")
                                           .c_str()),
              0);
    adapter->allocateRenderResources();
    std::vector<NSInteger> lengths;
    adapter->setAUMIDIOutputEventBlock([&](AUEventSampleTime, uint8_t, NSInteger length, const uint8_t*) {
        lengths.push_back(length);
        return noErr;
    });
    // Two renders give one callback, because the first render after allocation only rebuilds the
    // script.
    Render(64, &pull);
    Render(64, &pull);
    EXPECT_EQ(lengths, std::vector<NSInteger>{2});
    adapter->setAUMIDIOutputEventBlock(nullptr);
    // Once the block is cleared, later messages reach no callback.
    Render(64, &pull);
    EXPECT_EQ(lengths.size(), 1u);
}

TEST_F(AdapterTest, TextsAndParameters) {
    EXPECT_EQ(adapter->getPoppedPath(), std::nullopt);
    EXPECT_EQ(adapter->popScriptMessageQueue(), std::nullopt);
    // A null path is refused with -1 and leaves no script recorded.
    EXPECT_EQ(adapter->loadScript(nullptr), -1);
    EXPECT_EQ(adapter->getScript(), std::nullopt);
    // The path is stored and 0 returned even though no file exists there.
    EXPECT_EQ(adapter->loadScript("/some/where.as"), 0);
    EXPECT_EQ(adapter->getScript(), "/some/where.as");

    // Address 200 is not kept: it reads back 0 while address 3 stores its value.
    adapter->setParameter(200, 0.5f);
    EXPECT_EQ(adapter->valueForParameter(200), 0.0f);
    adapter->setParameter(3, 0.25f);
    EXPECT_EQ(adapter->valueForParameter(3), 0.25f);
    EXPECT_EQ(adapter->getParameterEx(3), 0.25f);
    const AUParameter p200("kParameter200", "Parameter 200", 200, 0.0f, 1.0f, kAudioUnitParameterUnit_Generic,
                           std::nullopt, 0, std::nullopt, std::nullopt);
    const AUParameter p7("kParameter7", "Parameter 7", 7, 0.0f, 1.0f, kAudioUnitParameterUnit_Generic, std::nullopt,
                         0, std::nullopt, std::nullopt);
    // The AUParameter overloads follow the same rule through the parameter's address: 200 reads
    // back 0 and 7 keeps 0.125.
    adapter->setParameter(p200, 0.5f);
    EXPECT_EQ(adapter->valueForParameter(p200), 0.0f);
    adapter->setParameter(p7, 0.125f);
    EXPECT_EQ(adapter->valueForParameter(p7), 0.125f);
    adapter->setShouldBypassEffect(true);
    EXPECT_TRUE(adapter->shouldBypassEffect());
}

TEST_F(AdapterTest, ScriptParametersAreCopied) {
    // The script renames the second parameter in onCreate, and the adapter later reports that
    // name.
    ASSERT_EQ(adapter->loadScript(dir.write("p.as", "void onCreate() { au.getParameters()[1].name = 'Depth'; }\n"
                                                    "void onProcess() {}\n")
                                      .c_str()),
              0);
    adapter->allocateRenderResources();
    Render(64, &pull);
    const std::optional<ScriptParameterInfo> one = adapter->getScriptParameter(1);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->name, "Depth");
    const auto all = adapter->getScriptParameters();
    ASSERT_TRUE(all);
    EXPECT_EQ((*all)[1].name, "Depth");
    adapter->reset();
    EXPECT_EQ(adapter->getScriptParameters(), std::nullopt);
}

} // namespace
