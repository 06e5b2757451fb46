// Chord detection of a dense master phrase (a chord on every 16th note of its
// 16 beats, cycling C, F, G and A minor) and one merge of six such tracks into
// render records. The phrase classes print a line per chord and event: those
// lines go nowhere while a benchmark runs. The reference is the matcher alone on the same sounding notes, the floor of
// the detection.

#include "bench/BenchReport.h"
#include "phrases/MIDIPhraseArranger.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int CHORDS = 64;      // one per 16th note over 16 beats
constexpr double STEP = 0.25;   // beats

const std::vector<std::vector<std::uint8_t>>& chordNotes() {
    static const std::vector<std::vector<std::uint8_t>> notes = {{60, 64, 67}, {65, 69, 72}, {67, 71, 74}, {57, 60, 64}};
    return notes;
}

MIDIPhrase::Events denseEvents(std::uint8_t channel) {
    MIDIPhrase::Events events;
    for (int i = 0; i < CHORDS; ++i) {
        const double at = i * STEP;
        for (std::uint8_t number : chordNotes()[static_cast<std::size_t>(i) % 4]) {
            for (std::int64_t type : {PhraseEvent::NOTE_ON, PhraseEvent::NOTE_OFF}) {
                auto e = std::make_shared<PhraseEvent>();
                e->type = type;
                e->channel = channel;
                e->number = number;
                e->position = type == PhraseEvent::NOTE_ON ? at : at + STEP;
                e->duration = STEP;
                events.push_back(std::move(e));
            }
        }
    }
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a->position < b->position; });
    return events;
}

void BM_DetectDenseMaster(benchmark::State& state) {
    bench::QuietOutput quiet;
    auto phrase = std::make_shared<MIDIChordPhrase>();
    phrase->isMasterTrack = true;
    phrase->events = denseEvents(0);
    for (auto _ : state) {
        phrase->buildChords();
        benchmark::DoNotOptimize(phrase->events1.data());
    }
    state.counters["chords"] = static_cast<double>(phrase->chords.size());
    state.counters["events1"] = static_cast<double>(phrase->events1.size());
}
BENCHMARK(BM_DetectDenseMaster)->Unit(benchmark::kMicrosecond);

void BM_MatcherAloneReference(benchmark::State& state) {
    // The sounding lists the detection hands to the matcher, one per note start.
    std::vector<std::vector<std::int64_t>> sounding;
    for (int i = 0; i < CHORDS; ++i) {
        std::vector<std::int64_t> now;
        for (std::uint8_t number : chordNotes()[static_cast<std::size_t>(i) % 4]) {
            now.push_back(number);
            sounding.push_back(now);
        }
    }
    ChordRules& matcher = MIDIChordPhrase::chordRules();
    for (auto _ : state) {
        for (const auto& notes : sounding) benchmark::DoNotOptimize(matcher.findMatches(notes).size());
    }
}
BENCHMARK(BM_MatcherAloneReference)->Unit(benchmark::kMicrosecond);

void BM_ArrangeSixTracksToRenderRecords(benchmark::State& state) {
    bench::QuietOutput quiet;
    MIDIPhraseArranger arranger;
    for (const auto& track : {arranger.chordTrack, arranger.padTrack, arranger.sequenceTrack, arranger.leadTrack,
                              arranger.bassTrack}) {
        track->events = denseEvents(static_cast<std::uint8_t>(track->channel));
        track->buildChords();
    }
    arranger.drumTrack->events = denseEvents(9);
    std::size_t records = 0;
    for (auto _ : state) {
        const auto events = arranger.phraseEventsToAUMIDIEvents();
        records = events.size();
        benchmark::DoNotOptimize(events.data());
    }
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_ArrangeSixTracksToRenderRecords)->Unit(benchmark::kMicrosecond);

} // namespace
