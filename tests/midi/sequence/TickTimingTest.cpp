// Sample times from ticks: every event of a file at the sample its tick gives, by
// one rule, note-offs first where a note ends as the next one of its key starts;
// and a take played on the tick grid saved on it.

#include "midi/sequence/MIDIRecorder.h"
#include "midi/sequence/MIDISequence16.h"
#include "midi/sequence/TickClock.h"
#include "tests/midi/sequence/SequenceTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Timed {
    std::int64_t time;
    Bytes bytes;
    bool operator==(const Timed&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Timed& t) {
    os << "{" << t.time << ":";
    for (auto b : t.bytes) os << " " << int(b);
    return os << "}";
}

struct FileEvent {
    std::int64_t tick;
    Bytes bytes; // as the file holds them
};

void putVariableLength(Bytes& out, std::uint32_t value) {
    Bytes reversed{std::uint8_t(value & 0x7F)};
    while (value >>= 7) reversed.push_back(std::uint8_t(0x80 | (value & 0x7F)));
    out.insert(out.end(), reversed.rbegin(), reversed.rend());
}

// A format-0 file of the events, in the order given (by tick).
Bytes smf(int division, const std::vector<FileEvent>& events) {
    Bytes track;
    std::int64_t last = 0;
    for (const auto& e : events) {
        putVariableLength(track, static_cast<std::uint32_t>(e.tick - last));
        last = e.tick;
        track.insert(track.end(), e.bytes.begin(), e.bytes.end());
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    Bytes file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, std::uint8_t(division >> 8), std::uint8_t(division)};
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(std::uint8_t(track.size() >> shift));
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

// The sample of a tick at 120 beats per minute, in whole numbers: what the file says.
// A division with its top bit set is SMPTE timing, two beats a second: frames a second
// (29 stands for 29.97) times ticks a frame.
std::int64_t sampleOfTick(std::int64_t tick, int division, std::int64_t rate) {
    if (!(division & 0x8000)) return tick * rate / (2 * division);
    const int frames = 256 - (division >> 8);
    const std::int64_t hundredthFrames = frames == 29 ? 2997 : frames * 100;
    return tick * rate * 100 / (hundredthFrames * (division & 0xFF));
}

// The note and tempo events of an export, in its order.
std::vector<Timed> notesAndTempos(const std::vector<AUMIDIEventExRef>& events) {
    std::vector<Timed> out;
    for (const auto& e : events) {
        const Bytes bytes = e->array();
        const bool note = (bytes[0] & 0xE0) == 0x80;
        const bool tempo = bytes[0] == 0xFD && bytes[1] == 0x51;
        if (note || tempo) out.push_back({e->pEvent()->eventSampleTime, note ? Bytes(bytes.begin(), bytes.begin() + 3)
                                                                              : Bytes{0xFD, 0x51}});
    }
    return out;
}
std::vector<Timed> notesAndTempos(const std::vector<AUMIDIEvent>& records) {
    std::vector<Timed> out;
    for (const auto& r : records)
        if ((r.data[0] & 0xE0) == 0x80) out.push_back({r.eventSampleTime, Bytes(r.data, r.data + 3)});
    return out;
}

std::shared_ptr<MIDISequence16> loaded(const Bytes& file) {
    auto s = MIDISequence::make<MIDISequence16>();
    linesPrintedBy([&] {
        s->loadFromData(file);
        s->musicSequenceToSequenceNode();
    });
    return s;
}

// Notes of key 60 on channel 0 that touch, end to start, `count` of them `step` ticks
// long from `first` on, with a tempo change half way (the player keeps 120 beats a
// minute whatever the file's tempo, and the change lands at its own tick's sample).
struct Touching {
    int division;
    std::int64_t first;
    std::int64_t step;
    int count;
    std::int64_t rate;
};

std::vector<FileEvent> touchingNotes(const Touching& c) {
    std::vector<FileEvent> events;
    const std::int64_t tempoTick = c.first + c.step * (c.count / 2) + 1;
    bool tempoWritten = false;
    for (int i = 0; i < c.count; ++i) {
        const std::int64_t on = c.first + i * c.step;
        if (!tempoWritten && on >= tempoTick) {
            events.push_back({tempoTick, {0xFF, 0x51, 0x03, 0x0A, 0x2C, 0x2B}}); // 90 beats a minute
            tempoWritten = true;
        }
        events.push_back({on, {0x90, 60, 100}});
        events.push_back({on + c.step, {0x80, 60, 0}});
    }
    std::stable_sort(events.begin(), events.end(), [](const FileEvent& a, const FileEvent& b) { return a.tick < b.tick; });
    return events;
}

// What the file's ticks say: each event at its tick's sample; at one sample the
// note-off before the note-on.
std::vector<Timed> expectedTimes(const Touching& c, const std::vector<FileEvent>& events, bool withTempo) {
    std::vector<std::pair<Timed, int>> timed;
    for (const auto& e : events) {
        const bool tempo = e.bytes[0] == 0xFF;
        if (tempo && !withTempo) continue;
        const int rank = e.bytes[0] == 0x80 ? 0 : 1;
        timed.push_back({{sampleOfTick(e.tick, c.division, c.rate), tempo ? Bytes{0xFD, 0x51} : e.bytes}, rank});
    }
    // The tempo track's events come first in an export; at one sample the order is then off, tempo, on.
    std::stable_sort(timed.begin(), timed.end(), [](const auto& a, const auto& b) {
        if (a.first.time != b.first.time) return a.first.time < b.first.time;
        return a.second < b.second;
    });
    std::vector<Timed> out;
    for (auto& t : timed) out.push_back(std::move(t.first));
    return out;
}

const Touching kTouching[] = {
    {480, 154, 7, 2, 48000},   // 154 to 161, then 161 to 168: both at 8050, the off first
    {1000, 0, 377, 283, 48000}, {960, 0, 101, 300, 48000}, {480, 0, 7, 300, 48000},
    {480, 3, 7, 300, 44100},   {96, 5, 13, 200, 44100},    {960, 1, 101, 300, 96000},
    {0xE701, 0, 37, 100, 48000}, // 25 frames a second of one tick: 12.5 ticks a beat
    {0xE350, 0, 37, 100, 44100}, // 29.97 frames a second of 80 ticks: 1198.8 ticks a beat
    {0xE350, 0, 100003, 20, 44100}, // notes of 83 beats: a float's length rounded to whole ticks
};

} // namespace

using TickTiming = SequenceCoreTest;

TEST_F(TickTiming, EveryEventOfAFileLandsOnItsTicksSampleNoteOffsFirst) {
    for (const auto& c : kTouching) {
        SCOPED_TRACE(::testing::Message() << "division " << c.division << ", step " << c.step << ", rate " << c.rate);
        const auto events = touchingNotes(c);
        auto s = loaded(smf(c.division, events));
        std::vector<AUMIDIEventExRef> played;
        std::vector<AUMIDIEvent> records;
        linesPrintedBy([&] {
            played = s->nodesToAUMIDIEvent(static_cast<double>(c.rate), 1);
            records = s->nodesToAUMIDIEvent(static_cast<double>(c.rate));
        });
        EXPECT_EQ(notesAndTempos(played), expectedTimes(c, events, true));
        EXPECT_EQ(notesAndTempos(records), expectedTimes(c, events, false));
    }
}

TEST_F(TickTiming, TheClockIsExactWhereATickIsAWholeSampleAndItsInverseFindsTheTick) {
    struct Case {
        std::int64_t ticksPerBeat;
        double samplesPerBeat;
        std::int64_t tick;
        std::int64_t samples;
    };
    const Case cases[] = {
        {480, 24000.0, 161, 8050},        {480, 22050.0, 1, 45},           {480, 22050.0, 480, 22050},
        {480, 22050.5, 960, 44101},       {1000, 24000.0, 377 * 7, 63336}, {480, 24000.0, -7, -350},
        {480, 24000.0, -1, -50},          {7, 3.0, 5, 2},                  {480, 0.5, 481, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ticksPerBeat << " " << c.samplesPerBeat << " " << c.tick);
        const TickClock clock(c.ticksPerBeat, c.samplesPerBeat);
        EXPECT_EQ(clock.samplesAtTick(c.tick), c.samples);
        EXPECT_EQ(clock.samplesAtBeats(static_cast<double>(c.tick) / static_cast<double>(c.ticksPerBeat)), c.samples);
    }
    // The way back: every tick's own sample time gives the tick again, where ticks are
    // at least a sample apart.
    for (const auto& [ticksPerBeat, samplesPerBeat] :
         {std::pair{480, 24000.0}, {480, 22050.0}, {960, 48000.0}, {1000, 22050.5}, {96, 48000.0}, {480, 480.0}}) {
        const TickClock clock(ticksPerBeat, samplesPerBeat);
        for (std::int64_t tick = -50; tick < 5000; ++tick)
            ASSERT_EQ(clock.tickNearestSamples(clock.samplesAtTick(tick)), tick) << ticksPerBeat << " " << samplesPerBeat;
    }
    // Between two ticks the nearer one, the later one halfway.
    const TickClock fifty(480, 24000.0);
    EXPECT_EQ(fifty.tickNearestSamples(8074), 161);
    EXPECT_EQ(fifty.tickNearestSamples(8075), 162);
    EXPECT_EQ(fifty.tickNearestSamples(8076), 162);
    // A position no tick makes keeps its own floor; a note's end comes from its ticks.
    EXPECT_EQ(fifty.samplesAtBeats(0.1234567), 2962);
    EXPECT_EQ(fifty.samplesAtBeats(-0.1234567), -2963);
    EXPECT_EQ(fifty.samplesAtNoteEnd(154.0 / 480.0, static_cast<float>(7.0 / 480.0)), 8050);
}

// A take whose notes fall on the tick grid is saved on it: read back and played at
// the take's rate, every event is where it was recorded.
TEST_F(TickTiming, ATakeOnTheTickGridIsSavedOnIt) {
    moqtest::TempDir dir;
    for (const std::int64_t rate : {48000, 44100, 96000}) {
        SCOPED_TRACE(rate);
        const Touching c{480, 3, 7, 300, rate};
        const auto events = touchingNotes(c);
        std::vector<AUMIDIEventExRef> take;
        for (const auto& e : events)
            if (e.bytes[0] != 0xFF)
                take.push_back(std::make_shared<AUMIDIEventEx>(AURenderEventType::MIDI, e.bytes, 3,
                                                               sampleOfTick(e.tick, c.division, rate)));
        const std::string mid = dir.str() + "/take" + std::to_string(rate) + ".mid";
        auto r = MIDISequence::make<MIDIRecorder>();
        r->setSamplerate(static_cast<double>(rate));
        linesPrintedBy([&] {
            r->setTempo(120.0);
            r->start();
            r->addAUMIDIEvents(take);
            r->stop();
            r->saveToFile(foundation::URL::fileURLWithPath(mid));
        });
        auto back = MIDISequence::make<MIDISequence16>();
        std::vector<AUMIDIEventExRef> played;
        linesPrintedBy([&] {
            back->loadFromFile(foundation::URL::fileURLWithPath(mid));
            back->musicSequenceToSequenceNode();
            played = back->nodesToAUMIDIEvent(static_cast<double>(rate), 1);
        });
        std::vector<Timed> notes;
        for (const auto& t : notesAndTempos(played))
            if (t.bytes[0] != 0xFD) notes.push_back(t);
        EXPECT_EQ(notes, expectedTimes(c, events, false));
    }
}
