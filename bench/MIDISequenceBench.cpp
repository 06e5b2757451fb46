// The file player's load path: a generated 100,000-event Standard MIDI File
// loaded by channel into a 16-track sequence, read into the node tree and
// exported as render events at 48 kHz. Items are the file's events. The
// reference is the platform load alone, the floor of the whole path.

#include "bench/GeneratedSMF.h"
#include "midi/sequence/MIDISequence.h"
#include "platform/dispatch/RunLoop.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

class Sequence16 : public MIDISequence {
public:
    static std::shared_ptr<Sequence16> make16() {
        auto s = MIDISequence::make<Sequence16>();
        s->setMaxTracks(16);
        s->create(16);
        return s;
    }
};

// The generated file on disk for the length of the program.
const foundation::URL& fileOnDisk() {
    static const foundation::URL url = [] {
        const std::string path = "/tmp/midisequence_bench_" + std::to_string(::getpid()) + ".mid";
        const auto& bytes = benchsmf::generatedFile();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
        std::atexit([] { std::remove(("/tmp/midisequence_bench_" + std::to_string(::getpid()) + ".mid").c_str()); });
        return foundation::URL::fileURLWithPath(path);
    }();
    return url;
}

void BM_FileToRenderEvents(benchmark::State& state) {
    const auto& url = fileOnDisk();
    std::size_t exported = 0;
    for (auto _ : state) {
        auto sequence = Sequence16::make16();
        sequence->loadFromFile(url);
        sequence->musicSequenceToSequenceNode();
        const auto events = sequence->nodesToAUMIDIEvent(48000.0, 1);
        exported = events.size();
        dispatch::RunLoop::main().drain(); // the lines the steps handed to the main queue
    }
    state.counters["render_events"] = static_cast<double>(exported);
    state.SetItemsProcessed(state.iterations() * benchsmf::FILE_EVENTS);
}
BENCHMARK(BM_FileToRenderEvents)->Unit(benchmark::kMillisecond);

void BM_PlatformLoadReference(benchmark::State& state) {
    const auto& url = fileOnDisk();
    for (auto _ : state) {
        MusicSequence s;
        NewMusicSequence(&s);
        if (MusicSequenceFileLoad(s, url, kMusicSequenceFile_MIDIType, kMusicSequenceLoadSMF_ChannelsToTracks) != noErr)
            state.SkipWithError("load failed");
        DisposeMusicSequence(s);
    }
    state.SetItemsProcessed(state.iterations() * benchsmf::FILE_EVENTS);
}
BENCHMARK(BM_PlatformLoadReference)->Unit(benchmark::kMillisecond);

} // namespace
