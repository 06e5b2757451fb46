/*
 * Exercises the recorder, which turns timed MIDI byte events, or direct note calls, into note,
 * controller, pitch-bend and program-change nodes. They land on the tree track matching their
 * channel. In sample mode an event's sample time, less the start position, is turned into beats.
 * In wall-clock mode an injected clock gives seconds. Note-ons wait for a matching off;
 * zero-length notes and offs without an on are dropped with warnings that are capped after eight.
 * Takes are saved, then read back by a MIDISequence16 and by the external midicsv tool.
 */
#include "midi/sequence/MIDIRecorder.h"
#include "midi/sequence/MIDISequence16.h"
#include "midi/model/ChannelVoiceEvents.h"
#include "tests/midi/sequence/SequenceTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Wraps the bytes as a MIDI render event at the given sample time, with the byte count as its
// length.
AUMIDIEventExRef render(std::int64_t time, Bytes bytes) {
    const auto n = static_cast<std::uint32_t>(bytes.size());
    return std::make_shared<AUMIDIEventEx>(AURenderEventType::MIDI, bytes, n, time);
}

// A note as found in the tree, with the track it sits on. The defaulted == compares every field,
// so whole lists can be compared.
struct NoteSeen {
    std::uint8_t track, number, velocity, release;
    double position;
    float duration;
    bool operator==(const NoteSeen&) const = default;
};

// Collects notes track by track in rising index, and within a track in element order.
std::vector<NoteSeen> notesOf(const std::shared_ptr<SequenceNode>& tree) {
    std::vector<NoteSeen> seen;
    for (std::uint16_t t = 0; t < tree->getTrackCount(); ++t)
        for (const auto& n : tree->getTrack(t)->getElementsOfClass<MidiNoteEvent>())
            seen.push_back({static_cast<std::uint8_t>(t), n->number, n->velocity, n->releaseVelocity, n->position,
                            n->duration});
    return seen;
}

class RecorderSequence : public SequenceCoreTest {
protected:
    // Returns a recorder at the given rate and tempo 120, already started, because a stopped
    // recorder only warns.
    std::shared_ptr<MIDIRecorder> started(double samplerate = 48000.0) {
        auto r = MIDISequence::make<MIDIRecorder>();
        r->setSamplerate(samplerate);
        linesPrintedBy([&] { r->setTempo(120.0); });
        r->start();
        return r;
    }
};

} // namespace

// A new recorder has 16 tracks in both sequence and tree, is not started, and at its defaults
// holds 24000 samples per beat, tempo factor 1 and beats factor 2.
TEST_F(RecorderSequence, NewRecorderHasSixteenTracksAndDefaults) {
    auto r = MIDISequence::make<MIDIRecorder>();
    EXPECT_EQ(r->getNumberOfTracks(), 16);
    EXPECT_EQ(r->getSequenceNode()->getTrackCount(), 16);
    EXPECT_FALSE(r->getIsStarted());
    EXPECT_DOUBLE_EQ(r->getSamplesPerBeat(), 24000.0);
    EXPECT_DOUBLE_EQ(r->getTempoFactor(), 1.0);
    EXPECT_DOUBLE_EQ(r->getBeatsFactor(), 2.0);
}

// One case per row: what the take holds, what the tree gets, what is printed.
TEST_F(RecorderSequence, SampleModeTable) {
    struct Case {
        const char* name;
        double samplerate;
        std::vector<std::pair<std::int64_t, Bytes>> events;
        std::vector<NoteSeen> notes;
        std::vector<std::string> lines;
    };
    // Thousands of unusable notes in one take: the first eight lines, then the count.
    constexpr int MANY = 3960;
    // Each of the 3960 steps adds a note-on and a note-off at the same sample, so every note has
    // length 0. It also adds an off for key 61 that never had an on.
    std::vector<std::pair<std::int64_t, Bytes>> zeroLength, unmatched;
    for (int i = 0; i < MANY; ++i) {
        zeroLength.push_back({i, {0x90, 60, 100}});
        zeroLength.push_back({i, {0x80, 60, 0}});
        unmatched.push_back({i, {0x80, 61, 0}});
    }
    // After eight single warnings, the rest are counted in one line: 3960 − 8 = 3952.
    std::vector<std::string> zeroLines(8, "Warnung: MIDI Note mit der Länge 0 oder negativ wurde entfernt.");
    zeroLines.push_back("Warnung: 3952 weitere MIDI Noten mit der Länge 0 oder negativ wurden entfernt.");
    std::vector<std::string> unmatchedLines;
    for (int i = 0; i < 8; ++i)
        unmatchedLines.push_back("Warnung: Eine OFF Note 61 auf Kanal 0 konnte nicht zugeordnet werden, an position " +
                                 std::to_string(i) + ".");
    unmatchedLines.push_back("Warnung: 3952 weitere OFF Noten konnten nicht zugeordnet werden.");
    // At 48 kHz and tempo 120, 24000 samples make a beat, so an off at 24000 gives duration 1.0
    // and one at 12000 gives 0.5. In the oldest-note case, ons at 0 and 24000 and an off at 48000
    // close only the first, with duration 2.0; the second stays open and is absent from the tree.
    // The unmatched off reports its channel 3 and sample 500. At 44.1 kHz, 22050 samples make a
    // beat.
    const std::vector<Case> cases = {
        {"many zero-length notes", 48000.0, zeroLength, {}, zeroLines},
        {"many unmatched note-offs", 48000.0, unmatched, {}, unmatchedLines},
        {"note on channel 2, one beat", 48000.0, {{0, {0x92, 60, 100}}, {24000, {0x82, 60, 64}}},
         {{2, 60, 100, 64, 0.0, 1.0f}}, {}},
        {"velocity-0 note-on closes with release 64", 48000.0, {{0, {0x90, 60, 100}}, {12000, {0x90, 60, 0}}},
         {{0, 60, 100, 64, 0.0, 0.5f}}, {}},
        {"zero length is dropped", 48000.0, {{100, {0x90, 60, 100}}, {100, {0x80, 60, 0}}}, {},
         {"Warnung: MIDI Note mit der Länge 0 oder negativ wurde entfernt."}},
        {"one note-off closes the oldest", 48000.0,
         {{0, {0x90, 61, 90}}, {24000, {0x90, 61, 80}}, {48000, {0x80, 61, 1}}}, {{0, 61, 90, 1, 0.0, 2.0f}}, {}},
        {"unmatched note-off", 48000.0, {{500, {0x83, 70, 0}}}, {},
         {"Warnung: Eine OFF Note 70 auf Kanal 3 konnte nicht zugeordnet werden, an position 500."}},
        {"other system status prints 240", 48000.0, {{0, {0xF2, 1, 2}}}, {}, {"240"}},
        {"one byte writes and prints nothing", 48000.0, {{0, {0x90}}}, {}, {}},
        {"44.1 kHz: half the rate makes a beat", 44100.0, {{0, {0x90, 60, 100}}, {22050, {0x80, 60, 0}}},
         {{0, 60, 100, 0, 0.0, 1.0f}}, {}},
    };
    // Each case gets its own started recorder, so open notes never carry over.
    for (const auto& c : cases) {
        auto r = started(c.samplerate);
        std::vector<AUMIDIEventExRef> events;
        for (const auto& [t, bytes] : c.events) events.push_back(render(t, bytes));
        const auto lines = linesPrintedBy([&] { r->addAUMIDIEvents(events); });
        EXPECT_EQ(notesOf(r->getSequenceNode()), c.notes) << c.name;
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

// Events arrive out of time order, and each lands on its channel's track. The controller at 48000
// samples goes to beat 2.0 on track 0. The channel-5 bend goes to track 5 with the first data byte
// in msb and the second in lsb. The channel-3 program change goes to track 3.
TEST_F(RecorderSequence, ChannelKindsReachTheirTracksInReceivedByteOrder) {
    auto r = started();
    linesPrintedBy([&] {
        r->addAUMIDIEvent(*render(48000, {0xB0, 7, 100}));
        r->addAUMIDIEvent(*render(24000, {0xE5, 0x00, 0x40}));
        r->addAUMIDIEvent(*render(0, {0xC3, 9, 0}));
    });
    auto tree = r->getSequenceNode();
    const auto controllers = tree->getTrack(0)->getElementsOfClass<MidiControllerEvent>();
    ASSERT_EQ(controllers.size(), 1u);
    EXPECT_DOUBLE_EQ(controllers[0]->position, 2.0);
    EXPECT_EQ(controllers[0]->number, 7);
    const auto bends = tree->getTrack(5)->getElementsOfClass<MidiPitchBendEvent>();
    ASSERT_EQ(bends.size(), 1u);
    EXPECT_EQ(bends[0]->bend->msb, 0x00);
    EXPECT_EQ(bends[0]->bend->lsb, 0x40);
    EXPECT_EQ(tree->getTrack(3)->getElementsOfClass<MidiProgramChangeEvent>().at(0)->value, 9);
}

// A recorder never started warns once per event and writes nothing to any track.
TEST_F(RecorderSequence, StoppedRecorderWarnsAndWritesNothing) {
    auto r = MIDISequence::make<MIDIRecorder>();
    const auto lines = linesPrintedBy([&] {
        r->addAUMIDIEvent(*render(0, {0x90, 60, 100}));
        r->addAUMIDIEvent(*render(0, {0xB0, 7, 1}));
    });
    EXPECT_EQ(lines, std::vector<std::string>(2, "Warnung: Der MIDI Recorder wurde angehalten, empfängt aber Ereignisse."));
    EXPECT_TRUE(notesOf(r->getSequenceNode()).empty());
    EXPECT_TRUE(r->getSequenceNode()->getTrack(0)->isEmpty());
}

// The factor is tempo ÷ 120: 240 gives 2.0, under which 24000 samples read as 0.5 beat. Tempo 5 is
// raised to 12, giving 0.1. setTempofactor(20) is cut to 10.
TEST_F(RecorderSequence, TempoClamps) {
    auto r = MIDISequence::make<MIDIRecorder>();
    linesPrintedBy([&] { r->setTempo(240.0); });
    EXPECT_DOUBLE_EQ(r->getTempoFactor(), 2.0);
    EXPECT_DOUBLE_EQ(r->samplesToBeats(24000), 0.5);
    linesPrintedBy([&] { r->setTempo(5.0); });
    EXPECT_DOUBLE_EQ(r->getTempoValue(), 12.0);
    EXPECT_DOUBLE_EQ(r->getTempoFactor(), 0.1);
    r->setTempofactor(20.0);
    EXPECT_DOUBLE_EQ(r->getTempoFactor(), 10.0);
}

// A start of 24000 samples is subtracted first, so the on at 24000 lands at beat 0 and its off at
// 48000 one beat later. A NaN start reads as 0, and 1e300 is clamped below 9.3e18.
TEST_F(RecorderSequence, StartPositionOffsetsAndOutOfRangeValuesStayFinite) {
    auto r = started();
    r->setStartPosition(24000.0);
    linesPrintedBy([&] { r->addAUMIDIEvents({render(24000, {0x90, 60, 1}), render(48000, {0x80, 60, 0})}); });
    EXPECT_EQ(notesOf(r->getSequenceNode()), (std::vector<NoteSeen>{{0, 60, 1, 0, 0.0, 1.0f}}));
    r->setStartPosition(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(r->getStartPosition(), 0.0);
    r->setStartPosition(1e300);
    EXPECT_LT(r->getStartPosition(), 9.3e18);
    // Arithmetic at the ends of the range saturates instead of overflowing.
    EXPECT_TRUE(std::isfinite(r->samplesToBeats(std::numeric_limits<std::int64_t>::min())));
}

// The clock returns now, and the start is at 1000. At 120, 0.25 s is half a beat, so the repeated
// key opens at 0.5. The off at 1001 (beat 2) closes both notes, with durations 2.0 and 1.5, both
// with release 10. A further off finds nothing open and its last line warns. After stop, a noteOn
// prints one line; reset empties the tree.
TEST_F(RecorderSequence, WallClockModeWithInjectedClock) {
    double now = 1000.0;
    auto r = MIDISequence::make<MIDIRecorder>();
    r->setWallClock([&] { return now; });
    r->start();
    linesPrintedBy([&] {
        r->noteOn(1, 64, 90);
        now = 1000.25;
        r->noteOn(1, 64, 80); // the same key again
        now = 1001.0;
        r->noteOff(1, 64, 10); // closes both
    });
    EXPECT_EQ(notesOf(r->getSequenceNode()),
              (std::vector<NoteSeen>{{1, 64, 90, 10, 0.0, 2.0f}, {1, 64, 80, 10, 0.5, 1.5f}}));
    const auto lines = linesPrintedBy([&] { r->noteOff(1, 64, 0); });
    EXPECT_EQ(lines.back(), "Warnung: Eine OFF Note konnte nicht zugeordnet werden.");
    now = 1002.0;
    r->setBeatPosition(0.5);
    // Reading the position also prints it as an info line.
    EXPECT_EQ(linesPrintedBy([&] { EXPECT_DOUBLE_EQ(r->getCurrentPositionInBeats(), 5.0); }),
              std::vector<std::string>{"Info: Momentane Position ist: 5.0"});
    r->stop();
    EXPECT_EQ(linesPrintedBy([&] { r->noteOn(0, 1, 1); }).size(), 1u);
    r->reset();
    EXPECT_TRUE(notesOf(r->getSequenceNode()).empty());
}

// Notes on channels 0 and 1 start at 0 and 12000 samples (half a beat) and each lasts 24000
// samples, one beat. The recorder stops before saving. Read back through a MIDISequence16, the
// same notes return, and the tempo track holds exactly one tempo event, with 120 as its third
// value.
TEST_F(RecorderSequence, TakeSavedAndReloadedGivesTheSameNotesAndOneTempo) {
    moqtest::TempDir dir;
    const std::string mid = dir.str() + "/take.mid";
    auto r = started();
    linesPrintedBy([&] {
        r->addAUMIDIEvents({render(0, {0x90, 60, 100}), render(12000, {0x91, 64, 70}), render(24000, {0x80, 60, 64}),
                            render(36000, {0x81, 64, 0})});
        r->stop();
        r->saveToFile(foundation::URL::fileURLWithPath(mid));
    });
    auto loaded = MIDISequence::make<MIDISequence16>();
    std::vector<AUMIDIEventExRef> tempos;
    linesPrintedBy([&] {
        loaded->loadFromFile(foundation::URL::fileURLWithPath(mid));
        loaded->musicSequenceToSequenceNode();
        tempos = loaded->getTempoEvents(loaded->getTempoTrack(), 48000.0);
    });
    EXPECT_EQ(notesOf(loaded->getSequenceNode()),
              (std::vector<NoteSeen>{{0, 60, 100, 64, 0.0, 1.0f}, {1, 64, 70, 0, 0.5, 1.0f}}));
    ASSERT_EQ(tempos.size(), 1u);
    EXPECT_EQ(tempos[0]->array()[2], 120);
}

// One event of each recorded kind is added: note, controller, pitch bend, poly and channel
// aftertouch, a text meta event and a sysex at 24000 samples. In midicsv output, that one beat
// shows as tick 480. The bend reads 6674 = 0x34 × 128 + 0x12. Tempo 500000 microseconds per
// quarter is 120 beats per minute.
TEST_F(RecorderSequence, FileOfEveryRecordedKindIsReadByMidicsv) {
    moqtest::TempDir dir;
    const std::string mid = dir.str() + "/kinds.mid";
    auto r = started();
    auto text = std::make_shared<AUMIDIEventEx>(AURenderEventType::MIDISysEx, Bytes{0xFD, 0x01, 0x00, 'A', 'B'},
                                                5, 0);
    text->meta = 0x01;
    std::vector<AUMIDIEventExRef> take = {render(0, {0x90, 60, 100}),  render(24000, {0x80, 60, 0}),
                                          render(0, {0xB2, 7, 99}),     render(0, {0xE3, 0x12, 0x34}),
                                          render(0, {0xA1, 60, 5}),     render(0, {0xD1, 33, 0}),
                                          text};
    take.push_back(std::make_shared<AUMIDIEventEx>(AURenderEventType::MIDISysEx,
                                                   Bytes{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, 6, 24000));
    linesPrintedBy([&] {
        r->addAUMIDIEvents(take);
        r->saveToFile(foundation::URL::fileURLWithPath(mid));
    });
    int status = -1;
    // 2>&1 folds midicsv's errors into the output, so a failing run shows why.
    const std::string csv = moqtest::commandOutput("midicsv '" + mid + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << csv;
    for (const char* expected :
         {"0, Note_on_c, 0, 60, 100", "480, Note_off_c, 0, 60, 0", "0, Control_c, 2, 7, 99",
          "0, Pitch_bend_c, 3, 6674", "0, Poly_aftertouch_c, 1, 60, 5", "0, Channel_aftertouch_c, 1, 33",
          "0, Text_t, \"AB\"", "480, System_exclusive, 5, 126, 127, 9, 1, 247", "0, Tempo, 500000"})
        EXPECT_NE(csv.find(expected), std::string::npos) << expected << "\n" << csv;
}
