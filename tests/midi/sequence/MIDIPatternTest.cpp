// The pattern track editor: its one track, range corrections, the edits within
// and between patterns, pattern nodes written with their track properties,
// and files.

#include "midi/sequence/MIDIPattern.h"
#include "tests/midi/sequence/SequenceTestHelpers.h"
#include "tests/platform/sequence/SequenceTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

using Lines = std::vector<std::string>;
// (time, controller number) of every event of a track, in track order.
using Events = std::vector<std::pair<double, int>>;

// Flattens a track into (time, second record byte) pairs. For the controller messages built below,
// that byte is the controller number; a record too short to hold it gives -1.
Events eventsIn(MusicTrack track) {
    Events out;
    for (const auto& e : seqtest::eventsOf(track)) out.emplace_back(e.time, e.record.size() > 1 ? e.record[1] : -1);
    return out;
}

// Builds patterns whose events carry their origin: each controller number is twice the beat it was
// first written at. After an edit, the expected lists written with at() show both where an event
// now sits and where it came from.
class Pattern : public SequenceCoreTest {
protected:
    // A pattern whose track holds controller i at each beat of `times`, `length` beats long.
    std::shared_ptr<MIDIPattern> pattern(std::vector<double> times, double length) {
        auto p = MIDISequence::make<MIDIPattern>();
        for (std::size_t i = 0; i < times.size(); ++i) {
            const MIDIChannelMessage cc{0xB0, std::uint8_t(times[i] * 2), 0, 0}; // number = beat × 2
            // Events go straight into the track rather than through the pattern's edit methods, so
            // only the edit under test prints lines.
            EXPECT_EQ(MusicTrackNewMIDIChannelEvent(p->getMusicTrack(), times[i], &cc), noErr);
        }
        // The length is set inside linesPrintedBy so its lines stay out of the test output. The
        // range corrections below compare bounds against this length.
        linesPrintedBy([&] { p->setTrackLength(p->getMusicTrack(), length); });
        return p;
    }
    // For example, at({{3.5, 0.5}}) expects an event at beat 3.5 with number 1, the one first
    // written at beat 0.5.
    static Events at(std::initializer_list<std::pair<double, double>> timeAndSource) {
        Events e;
        for (auto [time, source] : timeAndSource) e.emplace_back(time, int(source * 2));
        return e;
    }
};

// The pattern returns its single music track for any index, including 7 and, after setChannel(5),
// 5. A new pattern has no tree, a load flag of 0 and length 0.
TEST_F(Pattern, OneTrackWhateverTheIndex) {
    auto p = MIDISequence::make<MIDIPattern>();
    EXPECT_EQ(p->getNumberOfTracks(), 1);
    EXPECT_TRUE(p->getMusicTrack());
    EXPECT_EQ(p->getTrack(7), p->getMusicTrack());
    EXPECT_EQ(p->getTrack(0), p->getMusicTrack());
    EXPECT_EQ(p->getMaxTracks(), 1);
    EXPECT_EQ(p->getLoadFlag(), 0u);
    EXPECT_EQ(p->getSequenceNodeField(), nullptr);
    EXPECT_EQ(p->getLength(), 0.0);
    p->setChannel(5);
    EXPECT_EQ(p->getTrack(5), p->getMusicTrack());
}

// Each case starts from events at beats 0–7 in an 8-beat pattern. Bounds are corrected first: a
// negative start becomes 0, an end past the length becomes 8, and swapped bounds are put back in
// order. Equal bounds stop the edit with an error. Ends are exclusive, so clear(2, 4) keeps beat
// 4. cut(6, 2) becomes cut(2, 6) and pulls beats 6 and 7 back to 2 and 3. cut(9, 12) clips both
// ends to 8 and then fails as equal. move shifts events by the target, so target 20 is cut to 8
// and beats 6 and 7 land at 14 and 15.
TEST_F(Pattern, RangeEditsCorrectTheirBoundsFirst) {
    const std::vector<double> beats = {0, 1, 2, 3, 4, 5, 6, 7};
    struct Case {
        const char* what;
        std::function<void(MIDIPattern&)> edit;
        Lines lines;
        Events after;
    };
    const Case cases[] = {
        {"clear beyond both ends", [](MIDIPattern& p) { p.clearRange(-2.0, 10.0); },
         {"Warnung: Die Anfangsposition ist kleiner als 0.0.", "Warnung: Die Endposition ist größer als die Länge 8.0."},
         {}},
        {"clear a middle range", [](MIDIPattern& p) { p.clearRange(2.0, 4.0); }, {},
         at({{0, 0}, {1, 1}, {4, 4}, {5, 5}, {6, 6}, {7, 7}})},
        {"cut with swapped bounds", [](MIDIPattern& p) { p.cut(6.0, 2.0); },
         {"Warnung: Die Anfangsposition ist größer als die Endposition."},
         at({{0, 0}, {1, 1}, {2, 6}, {3, 7}})},
        {"equal bounds change nothing", [](MIDIPattern& p) { p.clearRange(3.0, 3.0); },
         {"Fehler: Die Anfangsposition ist gleich der Endposition."},
         at({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}})},
        {"a range past the end becomes empty", [](MIDIPattern& p) { p.cut(9.0, 12.0); },
         {"Warnung: Die Anfangsposition ist größer als die Länge 8.0.",
          "Warnung: Die Endposition ist größer als die Länge 8.0.",
          "Fehler: Die Anfangsposition ist gleich der Endposition."},
         at({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}})},
        {"a negative move becomes 0.0", [](MIDIPattern& p) { p.move(0.0, 4.0, -1.0); },
         {"Warnung: Die Zielposition ist 0.0."},
         at({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}})},
        {"a move by 3", [](MIDIPattern& p) { p.move(0.0, 2.0, 3.0); }, {},
         at({{2, 2}, {3, 3}, {3, 0}, {4, 4}, {4, 1}, {5, 5}, {6, 6}, {7, 7}})}, // moved events follow those already there
        {"a move past the length is cut to it", [](MIDIPattern& p) { p.move(6.0, 8.0, 20.0); },
         {"Warnung: Die Zielposition ist kleiner die Länge 8.0."},
         at({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {14, 6}, {15, 7}})},
        {"bounds that are not numbers are refused by the track",
         [](MIDIPattern& p) { p.clearRange(std::nan(""), 4.0); },
         {"Fehler: Die Spur konnte nicht geleert werden."},
         at({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}})},
    };
    // Each case gets a fresh pattern, so one case's edit never feeds the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = pattern(beats, 8.0);
        EXPECT_EQ(linesPrintedBy([&] { c.edit(*p); }), c.lines);
        EXPECT_EQ(eventsIn(p->getMusicTrack()), c.after);
    }
}

// a holds beats 0–3 over 4 beats; b holds 0.5 and 1.5 over 2 beats. Merges add events at their
// times, shifted by the target. Copies insert and push later events right by the span. mergeTo(b)
// without a range stops at b's length 2, so only a's beats 0 and 1 arrive. copyFrom(b, 0, 2, 1)
// moves a's beats 1–3 to 3–5 and places b's events at 1.5 and 2.5. copyTo(b, 1, 3, 1) pushes b's
// 1.5 to 3.5.
TEST_F(Pattern, MergesAndCopiesBetweenTwoPatterns) {
    struct Case {
        const char* what;
        std::function<void(const std::shared_ptr<MIDIPattern>&, const std::shared_ptr<MIDIPattern>&)> edit;
        Events a, b; // afterwards
    };
    const Case cases[] = {
        {"a merges all of b", [](auto a, auto b) { a->mergeFrom(b); },
         at({{0, 0}, {0.5, 0.5}, {1, 1}, {1.5, 1.5}, {2, 2}, {3, 3}}), at({{0.5, 0.5}, {1.5, 1.5}})},
        {"a merges into b as long as b", [](auto a, auto b) { a->mergeTo(b); },
         at({{0, 0}, {1, 1}, {2, 2}, {3, 3}}), at({{0, 0}, {0.5, 0.5}, {1, 1}, {1.5, 1.5}})},
        {"a merges a range of b at 3", [](auto a, auto b) { a->mergeFrom(b, 0.0, 2.0, 3.0); },
         at({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {3.5, 0.5}, {4.5, 1.5}}), at({{0.5, 0.5}, {1.5, 1.5}})},
        {"a merges a range into b at 1", [](auto a, auto b) { a->mergeTo(b, 2.0, 4.0, 1.0); },
         at({{0, 0}, {1, 1}, {2, 2}, {3, 3}}), at({{0.5, 0.5}, {1, 2}, {1.5, 1.5}, {2, 3}})},
        {"a inserts a copy of b at 1", [](auto a, auto b) { a->copyFrom(b, 0.0, 2.0, 1.0); },
         at({{0, 0}, {1.5, 0.5}, {2.5, 1.5}, {3, 1}, {4, 2}, {5, 3}}), at({{0.5, 0.5}, {1.5, 1.5}})},
        {"a inserts a copy into b at 1", [](auto a, auto b) { a->copyTo(b, 1.0, 3.0, 1.0); },
         at({{0, 0}, {1, 1}, {2, 2}, {3, 3}}), at({{0.5, 0.5}, {1, 1}, {2, 2}, {3.5, 1.5}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto a = pattern({0, 1, 2, 3}, 4.0);
        auto b = pattern({0.5, 1.5}, 2.0);
        // When both tracks exist, none of the six edits prints anything.
        EXPECT_TRUE(linesPrintedBy([&] { c.edit(a, b); }).empty());
        EXPECT_EQ(eventsIn(a->getMusicTrack()), c.a);
        EXPECT_EQ(eventsIn(b->getMusicTrack()), c.b);
    }

    // Without the other pattern nothing happens, in either direction.
    auto a = pattern({0, 1}, 4.0);
    // With an empty pointer, each of the six calls prints the undefined-source line once and
    // leaves a's events unchanged.
    const std::shared_ptr<MIDIPattern> none;
    const Lines lines = linesPrintedBy([&] {
        a->mergeFrom(none);
        a->mergeTo(none);
        a->mergeFrom(none, 0.0, 1.0, 0.0);
        a->mergeTo(none, 0.0, 1.0, 0.0);
        a->copyFrom(none, 0.0, 1.0, 0.0);
        a->copyTo(none, 0.0, 1.0, 0.0);
    });
    EXPECT_EQ(lines, Lines(6, "Fehler: Die Quell Spur ist undefiniert."));
    EXPECT_EQ(eventsIn(a->getMusicTrack()), at({{0, 0}, {1, 1}}));
}

// Each case writes a one-event node into a fresh pattern, then reads back the track's loop, mute,
// solo and offset properties. The length is bars × beats, so 2 × 4 = 8 and 1 × 3 = 3. With loop
// off, the loop duration reads 0. A negative offset leaves the track offset at 0.
TEST_F(Pattern, PatternNodeSetsLengthLoopMuteSoloAndOffset) {
    struct Case {
        const char* what;
        std::uint8_t bars, beats;
        bool loop, mute, solo;
        double offset;
        double length;
        MusicTrackLoopInfo loopInfo;
        bool muted, soloed;
        double trackOffset;
    };
    const Case cases[] = {
        {"2 × 4 looping", 2, 4, true, false, false, 0.0, 8.0, {9.0, 0}, false, false, 0.0},
        {"solo without mute", 1, 4, false, false, true, 0.0, 4.0, {0.0, 0}, false, true, 0.0},
        {"muted, with an offset", 1, 3, false, true, false, 2.5, 3.0, {0.0, 0}, true, false, 2.5},
        {"a negative offset is not written", 1, 4, false, false, false, -1.0, 4.0, {0.0, 0}, false, false, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = MIDISequence::make<MIDIPattern>();
        auto node = PatternNode::create();
        node->bars = c.bars;
        node->beats = c.beats;
        node->loop = c.loop;
        node->mute = c.mute;
        node->solo = c.solo;
        node->offset = c.offset;
        node->addEvent(std::make_shared<MidiControllerEvent>(1.0, 0, 7, 100));
        linesPrintedBy([&] { p->patternNodeToMusicSequence(node); });
        const MusicTrack t = p->getMusicTrack();
        EXPECT_EQ(eventsIn(t), (Events{{1.0, 7}}));
        EXPECT_EQ(p->getLength(), c.length);
        // These start at values no case expects (-1, 2, -9), so a read that leaves them untouched
        // shows up as a failure.
        MusicTrackLoopInfo loop{-1, -1};
        Boolean muted = 2, soloed = 2;
        double offset = -9;
        std::uint32_t size = sizeof loop;
        ASSERT_EQ(MusicTrackGetProperty(t, kSequenceTrackProperty_LoopInfo, &loop, &size), noErr);
        // Before each read, size is set to the size of the variable it fills; mute and solo go
        // into a one-byte Boolean.
        size = 1;
        ASSERT_EQ(MusicTrackGetProperty(t, kSequenceTrackProperty_MuteStatus, &muted, &size), noErr);
        ASSERT_EQ(MusicTrackGetProperty(t, kSequenceTrackProperty_SoloStatus, &soloed, &size), noErr);
        size = sizeof offset;
        ASSERT_EQ(MusicTrackGetProperty(t, kSequenceTrackProperty_OffsetTime, &offset, &size), noErr);
        EXPECT_EQ(loop.loopDuration, c.loopInfo.loopDuration);
        EXPECT_EQ(loop.numberOfLoops, c.loopInfo.numberOfLoops);
        EXPECT_EQ(muted != 0, c.muted);
        EXPECT_EQ(soloed != 0, c.soloed);
        EXPECT_EQ(offset, c.trackOffset);
    }
    auto p = MIDISequence::make<MIDIPattern>();
    // A null node prints the undefined-source-pattern line.
    EXPECT_EQ(linesPrintedBy([&] { p->patternNodeToMusicTrack(nullptr, p->getMusicTrack()); }),
              (Lines{"Fehler: Das Quell Pattern ist undefiniert."}));
}

// The track node's single note replaces all three of the pattern's events, leaving one event at
// beat 0.5. A null node prints the undefined-source-track line.
TEST_F(Pattern, TrackNodeWithItsPatternsReplacesTheTrack) {
    auto p = pattern({0, 1, 2}, 4.0);
    auto tree = SequenceNode::create(1);
    auto trackNode = tree->getTrack(0);
    trackNode->addEvent(std::make_shared<MidiNoteEvent>(0.5, 1.0f, 0, 60, 100, 0));
    p->trackNodeToMusicSequence(trackNode);
    ASSERT_EQ(seqtest::eventsOf(p->getMusicTrack()).size(), 1u);
    EXPECT_EQ(seqtest::eventsOf(p->getMusicTrack())[0].time, 0.5);
    EXPECT_EQ(linesPrintedBy([&] { p->trackNodeToMusicTrack(nullptr, MusicTrack()); }),
              (Lines{"Fehler: Die Quell Spur ist undefiniert."}));
}

TEST_F(Pattern, SaveAndLoadThroughASetTree) {
    moqtest::TempDir dir;
    const auto url = foundation::URL::fileURLWithPath((dir.path() / "pattern.mid").string());

    auto p = MIDISequence::make<MIDIPattern>();
    // Without a tree, saving prints the undefined-source-track line and writes no file. Rebuilding
    // the track from the tree prints the same line.
    EXPECT_EQ(linesPrintedBy([&] { p->saveToFile(url); }), (Lines{"Fehler: Die Quell Spur ist undefiniert."}));
    EXPECT_FALSE(std::filesystem::exists(url.path()));
    EXPECT_EQ(linesPrintedBy([&] { p->sequenceNodeToMusicSequence(); }),
              (Lines{"Fehler: Die Quell Spur ist undefiniert."}));

    // The one-track tree holds a 2-beat note at beat 1 and a controller at beat 2; with it set,
    // the save writes a file.
    p->setSequenceNodeField(SequenceNode::create(1));
    p->getSequenceNode()->getTrack(0)->addEvent(std::make_shared<MidiNoteEvent>(1.0, 2.0f, 0, 64, 90, 0));
    p->getSequenceNode()->getTrack(0)->addEvent(std::make_shared<MidiControllerEvent>(2.0, 0, 7, 100));
    linesPrintedBy([&] { p->saveToFile(url); });
    ASSERT_TRUE(std::filesystem::exists(url.path()));
    // A peer reads the note and the controller at beats 1 and 2 of the file's division.
    const std::string csvPath = (dir.path() / "pattern.csv").string();
    // The external midicsv tool must be installed. Single quotes keep spaces in the temporary path
    // from splitting the command.
    ASSERT_EQ(std::system(("midicsv '" + url.path() + "' '" + csvPath + "'").c_str()), 0) << "midicsv refused the file";
    const std::string csv = moqtest::readFile(csvPath);
    const auto header = csv.find("Header, ");
    ASSERT_NE(header, std::string::npos);
    // The division is the last comma field of the header row. The note-on then sits at 1 ×
    // division, its off at (1 + 2) × division, and the controller at 2 × division.
    const int division = std::stoi(csv.substr(csv.find_last_of(',', csv.find('\n', header)) + 1));
    EXPECT_NE(csv.find(", " + std::to_string(division) + ", Note_on_c, 0, 64, 90"), std::string::npos) << csv;
    EXPECT_NE(csv.find(", " + std::to_string(3 * division) + ", Note_off_c, 0, 64, 0"), std::string::npos) << csv;
    EXPECT_NE(csv.find(", " + std::to_string(2 * division) + ", Control_c, 0, 7, 100"), std::string::npos) << csv;

    auto loaded = MIDISequence::make<MIDIPattern>();
    const MusicTrack before = loaded->getMusicTrack();
    // Loading into a pattern without a tree prints the undefined-source-track line. It still takes
    // over the file's track, holding events at beats 1 and 2.
    EXPECT_EQ(linesPrintedBy([&] { loaded->loadFromFile(url); }), (Lines{"Fehler: Die Quell Spur ist undefiniert."}));
    EXPECT_NE(loaded->getMusicTrack(), before); // the loaded file's track, not the old one
    const auto events = seqtest::eventsOf(loaded->getMusicTrack());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].time, 1.0);
    EXPECT_EQ(events[1].time, 2.0);
    // Even after a load, every index returns the one track.
    EXPECT_EQ(loaded->getTrack(3), loaded->getMusicTrack());

    // With a tree set, the load rebuilds it from the file.
    loaded->setSequenceNodeField(SequenceNode::create(1));
    // With a tree set, the load fills its track 0 from the file, note first and then the
    // controller.
    linesPrintedBy([&] { loaded->loadFromFile(url); });
    const auto& nodes = loaded->getSequenceNode()->getTrack(0)->eventChildren();
    ASSERT_EQ(nodes.size(), 2u);
    auto note = std::dynamic_pointer_cast<MidiNoteEvent>(nodes[0]);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->position, 1.0);
    EXPECT_EQ(note->number, 64);
    // Clearing 0–1.5 removes the note at beat 1 and keeps the controller at beat 2.
    loaded->clearRange(0.0, 1.5); // edits reach the loaded track
    EXPECT_EQ(seqtest::eventsOf(loaded->getMusicTrack()).size(), 1u);
}

// The hook fails the next call of the named function once, with paramErr. The pattern is still
// made but holds no track. Its length reads 0, and clearRange and mergeFrom print the
// undefined-target-track line instead of editing.
TEST_F(Pattern, FailedCreationLeavesNoTrackToWorkOn) {
    struct Case {
        const char* function;
        Lines lines;
    };
    const Case cases[] = {
        {"NewMusicSequence", {"51 Fehler: -50. ", "Es konnte keine Sequenz erzeugt werden."}},
        {"MusicSequenceNewTrack", {"Fehler: Die interne Spur konnte nicht erzeugt werden. : -50"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        MusicSequenceTestHooks::failNextCalls(c.function, 1, paramErr);
        std::shared_ptr<MIDIPattern> p;
        // The lines printed on creation carry paramErr's code.
        EXPECT_EQ(linesPrintedBy([&] { p = MIDISequence::make<MIDIPattern>(); }), c.lines);
        EXPECT_FALSE(p->getMusicTrack());
        double length = -1;
        linesPrintedBy([&] { length = p->getLength(); });
        EXPECT_EQ(length, 0.0);
        EXPECT_EQ(linesPrintedBy([&] { p->clearRange(0.0, 1.0); }), (Lines{"Fehler: Die Ziel Spur ist undefiniert."}));
        // The other pattern is valid, so mergeFrom fails only for the missing target.
        auto other = pattern({0}, 2.0);
        EXPECT_EQ(linesPrintedBy([&] { p->mergeFrom(other); }), (Lines{"Fehler: Die Ziel Spur ist undefiniert."}));
    }
}

} // namespace
