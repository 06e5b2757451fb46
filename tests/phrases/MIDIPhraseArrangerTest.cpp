// The arranger: its six tracks, the merged order, render records (bytes, sample
// times, note ends) and the Standard MIDI File read back by midicsv.

#include "phrases/MIDIPhraseArranger.h"
#include "tests/phrases/PhraseFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

using namespace phrasetest;

namespace {

// A chord phrase holding one C major block chord at each position, the last until `end`.
void blockChords(MIDIChordPhrase& phrase, const std::vector<double>& positions, double end) {
    // Every position gets the same C major triad; blockChordEvents receives the end of the last
    // block.
    Blocks blocks;
    for (double at : positions) blocks.push_back({at, {60, 64, 67}});
    detectChords(phrase, blockChordEvents(blocks, end));
}

// One rendered MIDI event flattened to compare by value; data2 is -1 for two-byte messages, and
// the defaulted == lets EXPECT_EQ compare whole vectors.
struct Record {
    std::int64_t sample;
    std::uint16_t length;
    int status, data1, data2;
    bool operator==(const Record&) const = default;
};
// Found by gtest through argument-dependent lookup, so failing Records print with the status byte
// in hex.
void PrintTo(const Record& r, std::ostream* os) {
    *os << "{" << r.sample << ", " << r.length << ", 0x" << std::hex << r.status << std::dec << ", " << r.data1
        << ", " << r.data2 << "}";
}

class Arranger : public SequenceCoreTest {
protected:
    // Holds the saved .mid file and the CSV that midicsv writes from it.
    moqtest::TempDir dir;
    MIDIPhraseArranger arranger;

    // Renders all tracks while capturing what they print, then checks that each event stands alone
    // as a MIDI render event on cable 0 before reducing it to a Record.
    std::vector<Record> render(Lines* lines = nullptr) {
        std::vector<AUMIDIEvent> events;
        const Lines printedLines = linesPrintedBy([&] { events = arranger.phraseEventsToAUMIDIEvents(); });
        if (lines) *lines = printedLines;
        std::vector<Record> records;
        for (const auto& e : events) {
            EXPECT_EQ(e.next, nullptr);
            EXPECT_EQ(e.eventType, AURenderEventMIDI);
            EXPECT_EQ(e.cable, 0);
            EXPECT_EQ(e.reserved, 0);
            // The third data byte is read only for three-byte messages; program change and channel
            // pressure are two bytes long.
            records.push_back({e.eventSampleTime, e.length, e.data[0], e.data[1], e.length == 3 ? e.data[2] : -1});
        }
        return records;
    }

    // The saved file as midicsv reads it: the header's division and the channel messages.
    struct Csv {
        int division = 0;
        Lines channelLines;   // "tick, kind, channel, ..." without the track number
    };
    // Needs the external midicsv tool on the PATH; the paths are quoted in single quotes for the
    // shell, and a nonzero exit fails the test.
    Csv saveAndRead() {
        const std::string path = dir.str() + "/arrangement.mid";
        linesPrintedBy([&] { arranger.save(url(path)); });
        const std::string csvPath = dir.str() + "/arrangement.csv";
        EXPECT_EQ(std::system(("midicsv '" + path + "' '" + csvPath + "'").c_str()), 0);
        Csv csv;
        std::istringstream in(moqtest::readFile(csvPath));
        for (std::string line; std::getline(in, line);) {
            // The division, in ticks per quarter note, is the last field of midicsv's Header
            // record.
            if (line.find("Header") != std::string::npos) csv.division = std::stoi(line.substr(line.rfind(',') + 1));
            for (const char* kind : {"Note_on_c", "Note_off_c", "Control_c", "Program_c", "Pitch_bend_c",
                                     "Channel_aftertouch_c", "Poly_aftertouch_c"})
                if (line.find(kind) != std::string::npos) csv.channelLines.push_back(line.substr(line.find(',') + 2));
        }
        return csv;
    }
};

// The chord track is the only master and the drum track the only one that does not quantize; the
// channels count down from 13 for pad to 9 for drums.
TEST_F(Arranger, SixTracksOnTheirChannels) {
    const struct {
        std::shared_ptr<MIDIPhrase> track;
        std::int64_t channel;
        bool master, quantizes;
    } cases[] = {{arranger.chordTrack, 0, true, true},     {arranger.padTrack, 13, false, true},
                 {arranger.sequenceTrack, 12, false, true}, {arranger.leadTrack, 11, false, true},
                 {arranger.bassTrack, 10, false, true},     {arranger.drumTrack, 9, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.track->channel, c.channel);
        EXPECT_EQ(c.track->quantizeEvents, c.quantizes) << c.channel;
        EXPECT_TRUE(c.track->events.empty()) << c.channel;
        const auto chordTrack = std::dynamic_pointer_cast<MIDIChordPhrase>(c.track);
        if (chordTrack) {
            EXPECT_EQ(chordTrack->isMasterTrack, c.master) << c.channel;
        }
    }
    // Only the drum track is a plain phrase, and nothing has built a sequence or a merged event
    // list yet.
    EXPECT_EQ(std::dynamic_pointer_cast<MIDIChordPhrase>(arranger.drumTrack), nullptr);
    EXPECT_EQ(arranger.getSequence(), nullptr);
    EXPECT_TRUE(arranger.getEvents().empty());

    // Loading a track through the arranger reads nothing.
    arranger.drumTrack->events.push_back(phraseEvent(PhraseEvent::NOTE_ON, 9, 36, 0.0));
    const auto pad = arranger.padTrack;
    // Loading from an empty path replaces no track object and leaves the drum event in place.
    arranger.loadTrack(0, foundation::URL::fileURLWithPath(""));
    arranger.loadTrack(1, foundation::URL::fileURLWithPath(""));
    EXPECT_EQ(arranger.padTrack, pad);
    EXPECT_EQ(arranger.drumTrack->events.size(), 1u);
}

// With no events at all, each of the four non-master tracks still prints its regenerated events,
// so fitting runs even when it has nothing to fit.
TEST_F(Arranger, EmptyTracksGiveNothingButStillFit) {
    Lines lines;
    EXPECT_TRUE(render(&lines).empty());
    for (int channel : {13, 12, 11, 10})
        EXPECT_TRUE(printed(lines, "Following events on channel " + std::to_string(channel) + " were (re)generated: "));
    const Csv csv = saveAndRead();
    EXPECT_TRUE(csv.channelLines.empty()) << ::testing::PrintToString(csv.channelLines);
    // Saving builds the sequence even when nothing is written to it.
    ASSERT_NE(arranger.getSequence(), nullptr);
}

// Render times are 24000 samples per beat: beat 1.0 gives 24000 and 1.5 gives 36000, and the end
// is sent as a note-on (0x90 | channel 9) with velocity 0.
TEST_F(Arranger, DrumNoteBytesAndTimes) {
    auto& drums = arranger.drumTrack->events;
    drums.push_back(phraseEvent(PhraseEvent::NOTE_ON, 9, 36, 1.0, 100, 0.5));
    drums.push_back(phraseEvent(PhraseEvent::NOTE_OFF, 9, 36, 1.5, 100, 0.5));
    EXPECT_EQ(render(), (std::vector<Record>{{24000, 3, 0x99, 36, 100}, {36000, 3, 0x99, 36, 0}}));

    const Csv csv = saveAndRead();
    // d ticks make one beat, so beat 1 is tick d and beat 1.5 is tick d * 3 / 2.
    const int d = csv.division;
    ASSERT_GT(d, 0);
    ASSERT_EQ(csv.channelLines.size(), 2u) << ::testing::PrintToString(csv.channelLines);
    EXPECT_EQ(csv.channelLines[0], std::to_string(d) + ", Note_on_c, 9, 36, 100");
    // The end is written at 1.5 beats, as a note-off or a note-on of velocity 0.
    const std::string end = csv.channelLines[1];
    EXPECT_TRUE(end == std::to_string(d * 3 / 2) + ", Note_off_c, 9, 36, 0" ||
                end == std::to_string(d * 3 / 2) + ", Note_on_c, 9, 36, 0")
        << end;
}

// Program change, controller, pitch bend and channel pressure give status bytes 0xC0, 0xB9, 0xE2
// and 0xD3; types 0 and 7 and channel 16 render nothing, and the output is ordered by sample time.
TEST_F(Arranger, EveryKindBecomesItsMessage) {
    auto& drums = arranger.drumTrack->events;
    drums.push_back(phraseEvent(PhraseEvent::CONTROLLER, 9, 7, 0.5, 90));
    drums.push_back(phraseEvent(PhraseEvent::PROGRAM_CHANGE, 0, 5, 0.00001));
    drums.push_back(phraseEvent(PhraseEvent::PITCH_BEND, 2, 0x40, 0.75, 0x10));
    drums.push_back(phraseEvent(PhraseEvent::CHANNEL_PRESSURE, 3, 64, 0.75));
    drums.push_back(phraseEvent(0, 1, 11, 0.25));
    drums.push_back(phraseEvent(7, 1, 12, 0.25));
    drums.push_back(phraseEvent(PhraseEvent::NOTE_ON, 16, 60, 0.25)); // no such channel
    // The program change at 0.00001 beats gives 0.24 samples, which truncates to sample 0.
    EXPECT_EQ(render(), (std::vector<Record>{{0, 2, 0xC0, 5, -1},
                                             {12000, 3, 0xB9, 7, 90},
                                             {18000, 3, 0xE2, 0x40, 0x10},
                                             {18000, 2, 0xD3, 64, -1}}));

    // The channel-16 note is taken out before saving.
    drums.pop_back();
    Csv csv = saveAndRead();
    // In the CSV, pitch bend appears as one 14-bit value, value2 * 128 + value, here 0x10 * 128 +
    // 0x40 = 2112.
    const int d = csv.division;
    std::sort(csv.channelLines.begin(), csv.channelLines.end()); // midicsv lists them track by track
    // The program change at 0.00001 beats lands on the first tick.
    EXPECT_EQ(csv.channelLines,
              (Lines{"0, Program_c, 0, 5", std::to_string(d / 2) + ", Control_c, 9, 7, 90",
                     std::to_string(d * 3 / 4) + ", Channel_aftertouch_c, 3, 64",
                     std::to_string(d * 3 / 4) + ", Pitch_bend_c, 2, " + std::to_string(0x10 * 128 + 0x40)}));
}

// The pad plays on channel 13 (status 0x9D); at sample 24000 the first chord's ends come before
// the second chord's starts.
TEST_F(Arranger, ChordTrackNotesEndAfterTheirLengthBeforeTheNextStart) {
    // Pad chords at 0 and 1, each one beat long; no master chords, so they play as found.
    blockChords(*arranger.padTrack, {0.0, 1.0}, 2.0);
    const auto records = render();
    std::vector<Record> expected;
    for (int n : {60, 64, 67}) expected.push_back({0, 3, 0x9D, n, 100});
    for (int n : {60, 64, 67}) expected.push_back({24000, 3, 0x9D, n, 0});
    for (int n : {60, 64, 67}) expected.push_back({24000, 3, 0x9D, n, 100});
    for (int n : {60, 64, 67}) expected.push_back({48000, 3, 0x9D, n, 0});
    EXPECT_EQ(records, expected);

    // The master's chord lasts to the end of the phrase, less the gap.
    arranger.padTrack = std::make_shared<MIDIChordPhrase>();
    // The pad track was swapped for an empty phrase so that only the master chord renders.
    blockChords(*arranger.chordTrack, {0.0}, 16.0);
    const auto master = render();
    ASSERT_EQ(master.size(), 6u);
    // 15.9999 beats times 24000 is 383997.6 samples, truncated to 383997.
    EXPECT_EQ(master[3], (Record{static_cast<std::int64_t>(15.9999 * 24000), 3, 0x90, 60, 0}));
    EXPECT_EQ(master[3].sample, 383997);
}

// At sample 0 the events follow track order: chord, pad, sequence, lead, bass and then drums,
// three notes each plus one drum hit.
TEST_F(Arranger, SamePositionKeepsTrackOrderAndFitsEveryTime) {
    for (const auto& track : {arranger.chordTrack, arranger.padTrack, arranger.sequenceTrack, arranger.leadTrack,
                              arranger.bassTrack}) {
        blockChords(*track, {0.0}, 4.0);
    }
    arranger.drumTrack->events.push_back(phraseEvent(PhraseEvent::NOTE_ON, 9, 36, 0.0, 100, 0.5));
    arranger.drumTrack->events.push_back(phraseEvent(PhraseEvent::NOTE_OFF, 9, 36, 0.5));

    const auto first = render();
    std::vector<int> statusAtZero;
    for (const auto& r : first)
        if (r.sample == 0) statusAtZero.push_back(r.status);
    EXPECT_EQ(statusAtZero, (std::vector<int>{0x90, 0x90, 0x90, 0x9D, 0x9D, 0x9D, 0x9C, 0x9C, 0x9C, 0x9B, 0x9B, 0x9B,
                                               0x9A, 0x9A, 0x9A, 0x99}));
    std::vector<int> mergedChannels;
    for (const auto& e : arranger.getEvents()) mergedChannels.push_back(e->channel);
    // The merged list holds 15 chord-note starts and the two drum events; it carries no chord-note
    // ends.
    EXPECT_EQ(mergedChannels, (std::vector<int>{0, 0, 0, 13, 13, 13, 12, 12, 12, 11, 11, 11, 10, 10, 10, 9, 9}));
    EXPECT_EQ(arranger.padTrack->chords[0]->nrule->longName, "C Major (*)");

    // A second render fits the tracks again but gives the same records and names, so fitting an
    // already fitted track changes nothing.
    const auto second = render();
    EXPECT_EQ(second, first);
    EXPECT_EQ(arranger.getEvents().size(), 17u);
    EXPECT_EQ(arranger.padTrack->chords[0]->nrule->longName, "C Major (*)");
}

// A chord track that is not a master prints one error for each of the four tracks it would fit,
// and the pad keeps its own chord name without the (*) mark.
TEST_F(Arranger, AChordTrackThatIsNoMasterFitsNothing) {
    blockChords(*arranger.padTrack, {0.0}, 1.0);
    auto plain = std::make_shared<MIDIChordPhrase>();
    blockChords(*plain, {0.0}, 1.0);
    arranger.chordTrack = plain;
    Lines lines;
    const auto records = render(&lines);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Error: Only a master track can transpose other tracks."), 4);
    EXPECT_EQ(arranger.padTrack->chords[0]->nrule->longName, "C Major");
    EXPECT_EQ(records.size(), 12u); // three notes each of chord and pad track, each with its end
}

} // namespace
