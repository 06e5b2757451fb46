// Standard MIDI File load and save on a generated 100,000-event format-1 file
// whose channels each span two chunks (so loading by channel merges them).
// Items are the file's events. The reference walks the same bytes without
// keeping anything: the floor a reader cannot beat. A second file holds 16,384
// small chunks that all start at 0 (goal: loading by channel under 50 ms, at
// least a million events a second, as for the first).

#include "bench/GeneratedSMF.h"
#include "platform/audio/MIDIMessageLength.h"
#include "platform/sequence/MusicSequence.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// 16,384 chunks of four notes each (note on and off: eight events), on the
// sixteen channels in turn, every chunk starting at tick 0 so that each channel's
// track folds a thousand chunks that overlap in time.
constexpr int MANY_CHUNKS = 16384;
constexpr std::int64_t MANY_CHUNKS_EVENTS = std::int64_t(MANY_CHUNKS) * 8;

const std::vector<std::uint8_t>& manyChunksFile() {
    static const std::vector<std::uint8_t> file = [] {
        std::vector<std::uint8_t> f{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
        f.push_back(static_cast<std::uint8_t>(MANY_CHUNKS >> 8));
        f.push_back(static_cast<std::uint8_t>(MANY_CHUNKS & 0xFF));
        f.push_back(0x01);
        f.push_back(0xE0);
        for (int c = 0; c < MANY_CHUNKS; ++c) {
            const auto channel = static_cast<std::uint8_t>(c % 16);
            std::vector<std::uint8_t> body;
            for (int n = 0; n < 4; ++n) {
                const auto key = static_cast<std::uint8_t>(48 + (c + n) % 24);
                body.insert(body.end(), {std::uint8_t(n == 0 ? c % 7 : 0), std::uint8_t(0x90 | channel), key, 100});
                body.insert(body.end(), {0x60, std::uint8_t(0x80 | channel), key, 64});
            }
            body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
            f.insert(f.end(), {'M', 'T', 'r', 'k'});
            benchsmf::put32(f, static_cast<std::uint32_t>(body.size()));
            f.insert(f.end(), body.begin(), body.end());
        }
        return f;
    }();
    return file;
}


// Loads the file by channel, as the file player does.
void loadByChannel(benchmark::State& state, const std::vector<std::uint8_t>& file, std::int64_t events) {
    for (auto _ : state) {
        MusicSequence s;
        NewMusicSequence(&s);
        if (MusicSequenceFileLoadData(s, file, kMusicSequenceFile_MIDIType, kMusicSequenceLoadSMF_ChannelsToTracks) != noErr)
            state.SkipWithError("load failed");
        DisposeMusicSequence(s);
    }
    state.SetItemsProcessed(state.iterations() * events);
}

void BM_SMFLoad(benchmark::State& state) { loadByChannel(state, benchsmf::generatedFile(), benchsmf::FILE_EVENTS); }
BENCHMARK(BM_SMFLoad)->Unit(benchmark::kMillisecond);

void BM_SMFLoad16384Chunks(benchmark::State& state) { loadByChannel(state, manyChunksFile(), MANY_CHUNKS_EVENTS); }
BENCHMARK(BM_SMFLoad16384Chunks)->Unit(benchmark::kMillisecond);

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
                    p += midiMessageLength(status);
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
