// Feeds arbitrary bytes as a script file to the render kernel, as the plug-in
// loads one: the text is built under the script limits (file size, nesting and
// the build's other bounds, includes), a built script is taken over and its create function run, and a few
// render cycles with MIDI and parameter events follow, each call under the time
// budget, the call-depth bounds and the memory budget. Whatever the text, the
// build and the cycles end with lines, never with a crash or a stall.
//
// The script's own file operations happen in a folder of this run: the user
// folders (HOME, XDG_*, TMPDIR) are pointed there first. The working directory
// stays the fuzzer's, so corpus folders and crash files named relative to it are
// found and written where they were asked for; a script cannot write there, as it
// is no place of the sandbox.

#include "core/MOQ_Ornitone_Extension_DSPKernel.h"
#include "platform/audio/AudioBufferListStorage.h"
#include "platform/dispatch/RunLoop.h"

#include <angelscript.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Budgets far below the plug-in's, so that a script that loops for ever costs the
// fuzzer milliseconds; the memory budget keeps a run's memory well inside the
// fuzzer's own limit.
constexpr std::chrono::milliseconds CYCLE_BUDGET{10};
constexpr std::chrono::milliseconds CREATE_BUDGET{40};
constexpr std::size_t MEMORY_BUDGET = std::size_t{64} << 20;
constexpr int CYCLES = 4;
constexpr AUAudioFrameCount FRAMES = 256;

const fs::path& workFolder() {
    static const fs::path folder = [] {
        std::error_code ec;
        const fs::path base = fs::temp_directory_path(ec) / ("moq_script_fuzz_" + std::to_string(::getpid()));
        fs::create_directories(base / "Documents", ec);
        fs::create_directories(base / "Downloads", ec);
        fs::create_directories(base / "Music", ec);
        fs::create_directories(base / "tmp", ec);
        ::setenv("HOME", base.c_str(), 1);
        ::setenv("XDG_DOCUMENTS_DIR", (base / "Documents").c_str(), 1);
        ::setenv("XDG_DOWNLOAD_DIR", (base / "Downloads").c_str(), 1);
        ::setenv("XDG_MUSIC_DIR", (base / "Music").c_str(), 1);
        ::setenv("TMPDIR", (base / "tmp").c_str(), 1);
        return base;
    }();
    return folder;
}

struct Buffers {
    static constexpr AUAudioFrameCount CAPACITY = 4096;
    std::array<std::array<float, CAPACITY>, 2> in{}, out{};
    AudioBufferListStorage inList{2}, outList{2};
    Buffers() {
        for (int c = 0; c < 2; ++c) {
            for (AUAudioFrameCount i = 0; i < CAPACITY; ++i) in[c][i] = 0.25f * static_cast<float>(c + 1);
            inList.list()->mBuffers[c] = AudioBuffer{1, CAPACITY * 4, in[c].data()};
            outList.list()->mBuffers[c] = AudioBuffer{1, CAPACITY * 4, out[c].data()};
        }
    }
};

// Two notes and a parameter change in every cycle.
struct Events {
    std::array<AURenderEvent, 3> list{};
    explicit Events(AUEventSampleTime start) {
        for (std::size_t i = 0; i < 2; ++i) {
            AURenderEvent& e = list[i];
            e.head.eventSampleTime = start + static_cast<AUEventSampleTime>(i * 64);
            e.head.eventType = AURenderEventType::MIDI;
            e.MIDI.length = 3;
            e.MIDI.data[0] = i == 0 ? 0x90 : 0x80;
            e.MIDI.data[1] = 60;
            e.MIDI.data[2] = 100;
        }
        AURenderEvent& p = list[2];
        p.head.eventSampleTime = start + 128;
        p.head.eventType = AURenderEventType::Parameter;
        p.parameter.parameterAddress = static_cast<AUParameterAddress>(start / FRAMES % 128);
        p.parameter.value = 0.5f;
        list[0].head.next = &list[1];
        list[1].head.next = &list[2];
    }
};

void drain(MOQ_Ornitone_Extension_DSPKernel& kernel) {
    while (kernel.popPrintedString()) {
    }
    while (kernel.popScriptMessageQueue()) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path script = workFolder() / "fuzz.as";
    {
        std::ofstream out(script, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        Buffers buffers;
        MOQ_Ornitone_Extension_DSPKernel kernel;
        kernel.setBuffers(buffers.inList.list(), buffers.outList.list(), 0);
        kernel.setScriptCallBudgets(CYCLE_BUDGET, CREATE_BUDGET);
        kernel.setScriptMemoryBudget(MEMORY_BUDGET);
        AUMIDIOutputEventBlock midiOut = [](AUEventSampleTime, uint8_t, NSInteger, const uint8_t*) { return noErr; };

        kernel.loadScript(script.c_str());
        kernel._loadScript(script.c_str());
        drain(kernel);
        for (int cycle = 0; cycle < CYCLES; ++cycle) {
            const AUEventSampleTime start = static_cast<AUEventSampleTime>(cycle) * FRAMES;
            const Events events(start);
            AudioTimeStamp timestamp{};
            timestamp.mSampleTime = static_cast<double>(start);
            kernel.processWithEvents(timestamp, FRAMES, &events.list[0], &midiOut);
            drain(kernel);
        }
    }
    // The kernel's lines wait on the main run loop; they must not pile up between inputs.
    dispatch::RunLoop::main().drain();
    // The engine library keeps data for each thread that ran a script.
    AngelScript::asThreadCleanup();
    return 0;
}
