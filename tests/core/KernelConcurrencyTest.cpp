// One thread renders without pause while others set parameters, load scripts, reset
// and pop the print queue. Run under ThreadSanitizer this shows the kernel's shared
// state is handed over without races; elsewhere it checks nothing breaks.

#include "core/MOQ_Ornitone_ExtensionDSPKernelAdapter.h"
#include "tests/common/TestSupport.h"
#include "platform/foundation/Bundle.h"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

// Each process call halves output channel 1 and queues a sequencer load of '/seq.mid'. Any
// parameter event makes it print. These effects feed the commands and printed counters.
const char* const GAIN_SCRIPT = "void onCreate() {}\n"
                                "void onMIDIEvents() {}\n"
                                "void onParameterEvents() {\n"
                                "  if (au.getParameterEvents().length() > 0) au.print('params');\n"
                                "}\n"
                                "void onProcess() {\n"
                                "  array<float>@ o = au.getAudioOutput(0, 1);\n"
                                "  for (uint i = 0; i < o.length(); i++) o[i] = o[i] * 0.5;\n"
                                "  au.writeSamples(o);\n"
                                "  au.loadSequencer('/seq.mid');\n"
                                "}\n";

TEST(KernelConcurrency, RenderingWhileOtherThreadsChangeEverything) {
    moqtest::TempDir dir;
    dir.write("default.as", GAIN_SCRIPT);
    const std::string other = dir.write("other.as", GAIN_SCRIPT).string();
    // Points the resources setting at the temporary directory holding default.as before the
    // adapter is constructed.
    moqtest::ScopedEnv resourcesEnv(foundation::RESOURCES_DIR_SETTING, dir.str());
    MOQ_Ornitone_ExtensionDSPKernelAdapter adapter;
    adapter.allocateRenderResources();

    std::atomic<bool> stop{false};
    std::atomic<int> rendered{0}, failures{0}, commands{0}, printed{0};

    std::thread render([&] {
        // Each channel holds 256 floats, which is the 256 * 4 bytes given as the buffer size
        // below.
        std::vector<float> out[2] = {std::vector<float>(256), std::vector<float>(256)};
        AudioBufferListStorage list(2);
        // Fills every input channel with 1.0. Output channel 1 then reads 1.0 when the script
        // leaves it alone, for example under bypass, or 0.5 when the script halves it.
        AURenderPullInputBlock pull = [](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount n,
                                         NSInteger, AudioBufferList* in) {
            for (uint32_t c = 0; c < in->mNumberBuffers; ++c)
                std::fill_n(static_cast<float*>(in->mBuffers[c].mData), n, 1.0f);
            return noErr;
        };
        AudioTimeStamp ts{};
        // Rendering goes on after stop until 200 calls have been made, so the final count check
        // can still pass when the time limit ends the wait early.
        while (!stop.load() || rendered.load() < 200) {
            // Drains the command queue between render calls. Only a SEQUENCER_LOAD whose popped
            // path matches the script's path is counted.
            while (auto command = adapter.popScriptMessageQueue()) {
                if (*command == "SEQUENCER_LOAD" && adapter.getPoppedPath() == "/seq.mid") ++commands;
            }
            for (int c = 0; c < 2; ++c) list.list()->mBuffers[c] = AudioBuffer{1, 256 * 4, out[c].data()};
            if (adapter.render(nullptr, &ts, 256, 0, list.list(), nullptr, &pull) != noErr) ++failures;
            // Only sample 100 of channel 1 is checked. Any value other than 1.0 or 0.5, including
            // NaN or infinity, counts as a failure.
            if (!std::isfinite(out[1][100]) || (out[1][100] != 1.0f && out[1][100] != 0.5f)) ++failures;
            // The timestamp advances by the 256 frames just rendered.
            ts.mSampleTime += 256;
            ++rendered;
        }
        // Frees the AngelScript data kept for this thread before the thread ends.
        AngelScript::asThreadCleanup();
    });
    std::thread parameters([&] {
        for (int i = 0; !stop.load(); ++i) {
            // Parameters are set over addresses 0 to 129 but read only over 0 to 127. Values run
            // from 0 to 6/7.
            adapter.setParameter(static_cast<AUParameterAddress>(i % 130), static_cast<float>(i % 7) / 7.0f);
            adapter.valueForParameter(static_cast<AUParameterAddress>(i % 128));
            // Bypass is switched on every 50th iteration and off again at once, so the render
            // thread meets it only briefly.
            adapter.setBypass(i % 50 == 0);
            adapter.setBypass(false);
        }
    });
    std::thread loader([&] {
        for (int i = 0; !stop.load(); ++i) {
            // The temporary string built for default.as lives until the end of this full
            // expression, so its c_str stays valid during the call.
            adapter.loadScript(i % 2 ? other.c_str() : (dir.str() + "/default.as").c_str());
            adapter.getScript();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    });
    std::thread resetter([&] {
        for (int i = 0; !stop.load(); ++i) {
            // Iterations 3, 7, 11 and so on reset the adapter; all others reallocate render
            // resources.
            if (i % 4 == 3)
                adapter.reset();
            else
                adapter.allocateRenderResources(); // waits for the render call
            adapter.setSamplerate(i % 2 ? 44100.0f : 48000.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        AngelScript::asThreadCleanup();
    });
    std::thread printer([&] {
        while (!stop.load())
            if (adapter.popPrintedString()) ++printed;
    });

    // A while of everything at once, then until each thread's work has shown at least
    // once: a loaded machine may get there late, a broken kernel never does.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // Waits at most 120 s past the first 1.5 s.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while ((rendered.load() < 200 || commands.load() == 0 || printed.load() == 0) &&
           std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop = true;
    // Each thread is joined only after stop is set, since every loop checks it.
    for (std::thread* t : {&render, &parameters, &loader, &resetter, &printer}) t->join();

    // The failure and command counts are printed to help diagnose a short render count.
    EXPECT_GE(rendered.load(), 200) << failures.load() << " " << commands.load();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(commands.load(), 0);
    EXPECT_GT(printed.load(), 0);
}

} // namespace
