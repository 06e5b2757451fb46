// Pattern files read into phrases: what is kept, its order, ids and channels,
// the length in beats, and what a bad or missing file does.

#include "phrases/MIDIPhrase.h"
#include "tests/phrases/PhraseFixtures.h"

#include <gtest/gtest.h>

using namespace phrasetest;

namespace {

// Each test gets a fresh phrase and its own temporary directory; load returns the lines printed
// while reading.
class PhraseLoad : public SequenceCoreTest {
protected:
    moqtest::TempDir dir;
    std::shared_ptr<MIDIPhrase> phrase = std::make_shared<MIDIPhrase>();

    Lines load(const std::string& path) {
        return linesPrintedBy([&] { phrase->loadPhrase(url(path)); });
    }
};

// A new phrase has no sequence or URL, channel 0, base C at 60 and quantizes at precision 8; a
// default event has id -1, type 0 and value 100.
TEST_F(PhraseLoad, FreshPhrase) {
    EXPECT_EQ(phrase->sequence, nullptr);
    EXPECT_TRUE(phrase->events.empty());
    EXPECT_FALSE(phrase->currentURL.has_value());
    EXPECT_EQ(phrase->currentLength, 0);
    EXPECT_EQ(phrase->currentID, 0);
    EXPECT_EQ(phrase->channel, 0);
    EXPECT_EQ(phrase->baseC, 60);
    EXPECT_TRUE(phrase->quantizeEvents);
    EXPECT_EQ(phrase->quantizePrecision, 8.0);
    const PhraseEvent e;
    EXPECT_EQ(e.id, -1);
    EXPECT_EQ(e.type, 0);
    EXPECT_EQ(e.value, 100);
    EXPECT_EQ(e.value2, 0);
}

// Events from the reader: a start at exactly 16 beats is the last one kept.
TEST_F(PhraseLoad, KeepsWhatStartsByTheSixteenthBeat) {
    // A note yields a start and an end, and the controller adds one more, so three events and two
    // ids are used when kept; an end past 16 beats is clamped to 16.
    const struct {
        double position;
        bool kept;
    } cases[] = {{16.0, true}, {16.001, false}, {15.999, true}};
    for (const auto& c : cases) {
        auto p = std::make_shared<MIDIPhrase>();
        p->foundNoteEvent(std::make_shared<MidiNoteEvent>(c.position, 0.5f, 0, 60, 90, 0));
        p->foundControllerEvent(std::make_shared<MidiControllerEvent>(c.position, 0, 7, 90));
        EXPECT_EQ(p->events.size(), c.kept ? 3u : 0u) << c.position;
        EXPECT_EQ(p->currentID, c.kept ? 2 : 0) << c.position;
        if (c.kept) {
            EXPECT_EQ(p->events[1]->position, std::min(c.position + 0.5, 16.0)) << c.position;
        }
    }
}

// Notes take the phrase's channel 13 while the controller keeps its own channel 0. A start and its
// end share an id, so ids run 0 for the first note, 1 for the controller, 2 and 3 for the next
// notes, leaving 4 as the next id.
TEST_F(PhraseLoad, NotesBecomeStartAndEndWithIdsAndThePhrasesChannel) {
    const auto path = writePattern(dir, "ids", [](MIDISequence16& s) {
        s.createNoteEvent(0.0, 0, 60, 90, 12, 1.0f);
        s.createControllerEvent(0.5, 0, 7, 80);
        s.createNoteEvent(1.0, 0, 62, 91, 0, 0.5f);
        s.createNoteEvent(15.5, 0, 64, 92, 0, 1.0f);
        s.createMetaMarkerEvent(2.0, "here");
    });
    phrase->channel = 13;
    const Lines lines = load(path);
    EXPECT_TRUE(printed(lines, "marker: 2.0"));
    EXPECT_TRUE(printed(lines, "MIDIPhrase: Sequence length is: 15.5"));

    // The first field reads 1 for a start, 2 for an end and 3 for the controller; the last note's
    // end lands at 16.0.
    EXPECT_EQ(view(phrase->events), (std::vector<EventView>{{1, 60, 0.0, 1.0},
                                                            {3, 7, 0.5, 0.0},
                                                            {2, 60, 1.0, 1.0},
                                                            {1, 62, 1.0, 0.5},
                                                            {2, 62, 1.5, 0.5},
                                                            {1, 64, 15.5, 1.0},
                                                            {2, 64, 16.0, 1.0}}));
    const std::int64_t ids[] = {0, 1, 0, 2, 2, 3, 3};
    const int channels[] = {13, 0, 13, 13, 13, 13, 13};
    for (std::size_t i = 0; i < phrase->events.size(); ++i) {
        EXPECT_EQ(phrase->events[i]->id, ids[i]) << i;
        EXPECT_EQ(phrase->events[i]->channel, channels[i]) << i;
    }
    EXPECT_EQ(phrase->events[0]->value, 90);
    EXPECT_EQ(phrase->events[0]->value2, 12);
    EXPECT_EQ(phrase->events[2]->value, 90); // the end repeats the start's velocities
    EXPECT_EQ(phrase->events[2]->value2, 12);
    EXPECT_EQ(phrase->events[1]->value, 80);
    EXPECT_EQ(phrase->currentID, 4);
    // The printed length is 15.5, but the length in beats rounds the last end at 16.0 up to whole
    // beats.
    EXPECT_EQ(phrase->currentLength, 16);
    ASSERT_TRUE(phrase->currentURL.has_value());
    EXPECT_EQ(phrase->currentURL->path(), path);
}

// Length is rounded up to whole beats (3.2 gives 4) and capped at 16 (20 gives 16).
TEST_F(PhraseLoad, LengthIsRoundedUpToWholeBeatsAndCappedAtSixteen) {
    const struct {
        const char* name;
        double last;
        std::int64_t beats;
    } cases[] = {{"short", 3.2, 4}, {"whole", 8.0, 8}, {"long", 20.0, 16}};
    for (const auto& c : cases) {
        const auto path = writePattern(dir, c.name, [&](MIDISequence16& s) {
            s.createNoteEvent(1.0, 0, 60, 100, 0, 1.0f);
            s.createNoteEvent(c.last - 1.0, 0, 62, 100, 0, 1.0f);
            s.createControllerEvent(c.last, 0, 1, 1);
        });
        load(path);
        EXPECT_EQ(phrase->currentLength, c.beats) << c.name;
        for (const auto& e : phrase->events) EXPECT_LE(e->position, 16.0) << c.name;
    }
    // The 20-beat file: the note at 19 and the change at 20 are gone.
    EXPECT_EQ(phrase->events.size(), 2u);
}

// Events at one position keep the order in which they were read: channel 0 before channel 1, and
// the end at 1.0 before the starts at 1.0.
TEST_F(PhraseLoad, TwoTracksSortStablyByPosition) {
    const auto path = writePattern(dir, "two", [](MIDISequence16& s) {
        s.createNoteEvent(0.0, 0, 60, 100, 0, 1.0f);
        s.createNoteEvent(1.0, 0, 64, 100, 0, 1.0f);
        s.createNoteEvent(0.0, 1, 48, 100, 0, 2.0f);
        s.createNoteEvent(1.0, 1, 52, 100, 0, 1.0f);
    });
    load(path);
    EXPECT_EQ(view(phrase->events), (std::vector<EventView>{{1, 60, 0.0, 1.0},
                                                            {1, 48, 0.0, 2.0},
                                                            {2, 60, 1.0, 1.0},
                                                            {1, 64, 1.0, 1.0},
                                                            {1, 52, 1.0, 1.0},
                                                            {2, 64, 2.0, 1.0},
                                                            {2, 48, 2.0, 2.0},
                                                            {2, 52, 2.0, 1.0}}));
}

// A note on channel 1 with the same pitch and start as one already read is dropped with a warning,
// while a repeat that starts where the first note ends is kept, so only two ids are used.
TEST_F(PhraseLoad, ASecondStartOfOnePitchAtOneBeatIsDroppedALegatoRepeatIsNot) {
    const auto path = writePattern(dir, "dup", [](MIDISequence16& s) {
        s.createNoteEvent(0.0, 0, 60, 100, 0, 1.0f);
        s.createNoteEvent(1.0, 0, 60, 100, 0, 1.0f); // starts where the first ends
        s.createNoteEvent(1.0, 1, 60, 100, 0, 0.5f); // same pitch, same start, other channel
    });
    const Lines lines = load(path);
    EXPECT_TRUE(printed(lines, "Warning: Duplicated note event (60) at position 1.0."));
    EXPECT_EQ(view(phrase->events), (std::vector<EventView>{{1, 60, 0.0, 1.0},
                                                            {2, 60, 1.0, 1.0},
                                                            {1, 60, 1.0, 1.0},
                                                            {2, 60, 2.0, 1.0}}));
    EXPECT_EQ(phrase->currentID, 2);
}

// A missing file prints one error and leaves the sequence, events, URL and length of the earlier
// load untouched.
TEST_F(PhraseLoad, MissingFileKeepsThePhraseUnreadableFileLeavesItEmpty) {
    const auto path = writePattern(dir, "good", [](MIDISequence16& s) { s.createNoteEvent(0.0, 0, 60, 100, 0, 1.0f); });
    load(path);
    const auto sequence = phrase->sequence;
    const auto events = phrase->events;
    const auto length = phrase->currentLength;

    EXPECT_EQ(load(dir.str() + "/nothing.mid"), Lines{"MIDIPhrase: Error: The pattern file does not exist."});
    EXPECT_EQ(phrase->sequence, sequence);
    EXPECT_EQ(phrase->events, events);
    EXPECT_EQ(phrase->currentURL->path(), path);
    EXPECT_EQ(phrase->currentLength, length);

    // For each unreadable content, a new, empty sequence replaces the old one, and the events and
    // length are cleared.
    for (const std::string& content : {std::string("not a MIDI file"), std::string("MThd\0\0\0\6\0\1\0\2\1\xE0", 14)}) {
        const auto bad = dir.write("bad.mid", content);
        const Lines lines = load(bad.string());
        EXPECT_TRUE(printed(lines, "MIDIPhrase: Sequence length is: 0.0"));
        EXPECT_TRUE(phrase->events.empty());
        EXPECT_EQ(phrase->currentLength, 0);
        EXPECT_NE(phrase->sequence, sequence);
    }
}

// Saving before any load writes no file; after a load, the saved copy reads back into the same
// events.
TEST_F(PhraseLoad, SaveWritesTheSequenceAsRead) {
    const auto copy = dir.str() + "/copy.mid";
    linesPrintedBy([&] { phrase->savePhrase(url(copy)); });
    EXPECT_FALSE(std::filesystem::exists(copy));

    const auto path = writePattern(dir, "source", [](MIDISequence16& s) {
        s.createNoteEvent(0.5, 0, 67, 100, 0, 1.5f);
        s.createControllerEvent(1.0, 0, 10, 64);
    });
    load(path);
    linesPrintedBy([&] { phrase->savePhrase(url(copy)); });
    auto again = std::make_shared<MIDIPhrase>();
    linesPrintedBy([&] { again->loadPhrase(url(copy)); });
    EXPECT_EQ(view(again->events), view(phrase->events));
}

} // namespace
