// Standard MIDI File load and save on a generated 100,000-event format-1 file
// whose channels each span two chunks (so loading by channel merges them).
// Items are the file's events. The reference walks the same bytes without
// keeping anything: the floor a reader cannot beat.

#include "bench/GeneratedSMF.h"
#include "platform/sequence/MusicSequence.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {


void BM_SMFLoad(benchmark::State& state) {
    const auto& file = benchsmf::generatedFile();
    for (auto _ : state) {
        MusicSequence s;
        NewMusicSequence(&s);
        if (MusicSequenceFileLoadData(s, file, kMusicSequenceFile_MIDIType, kMusicSequenceLoadSMF_ChannelsToTracks) != noErr)
            state.SkipWithError("load failed");
        DisposeMusicSequence(s);
    }
    state.SetItemsProcessed(state.iterations() * benchsmf::FILE_EVENTS);
}
BENCHMARK(BM_SMFLoad)->Unit(benchmark::kMillisecond);

void BM_SMFSave(benchmark::State& state) {
    MusicSequence s;
    NewMusicSequence(&s);
    MusicSequenceFileLoadData(s, benchsmf::generatedFile(), kMusicSequenceFile_MIDIType, kMusicSequenceLoadSMF_ChannelsToTracks);
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        if (MusicSequenceFileCreateData(s, kMusicSequenceFile_MIDIType, 0, 0, &out) != noErr)
            state.SkipWithError("save failed");
        benchmark::DoNotOptimize(out.data());
    }
    DisposeMusicSequence(s);
    state.SetItemsProcessed(state.iterations() * benchsmf::FILE_EVENTS);
}
BENCHMARK(BM_SMFSave)->Unit(benchmark::kMillisecond);

// Reference: walks every chunk's events (delta, status, data) and keeps nothing.
void BM_SMFScanReference(benchmark::State& state) {
    const auto& file = benchsmf::generatedFile();
    for (auto _ : state) {
        std::int64_t events = 0;
        std::size_t pos = 14;
        while (pos + 8 <= file.size()) {
            const std::size_t n = (std::size_t(file[pos + 4]) << 24) | (file[pos + 5] << 16) | (file[pos + 6] << 8) | file[pos + 7];
            std::size_t p = pos + 8;
            const std::size_t end = p + n;
            while (p < end) {
                while (file[p] & 0x80) ++p; // delta
                ++p;
                const std::uint8_t status = file[p];
                if (status == 0xFF) {
                    p += 3 + file[p + 2];
                } else {
                    p += ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0) ? 2 : 3;
                }
                ++events;
            }
            pos = end;
        }
        benchmark::DoNotOptimize(events);
    }
    state.SetItemsProcessed(state.iterations() * benchsmf::FILE_EVENTS);
}
BENCHMARK(BM_SMFScanReference)->Unit(benchmark::kMillisecond);

} // namespace
