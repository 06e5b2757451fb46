/*
 * Checks the sequence tree. A SequenceNode owns a tempo track and music tracks, a TrackNode owns
 * events and patterns, and a PatternNode owns events, while children point back up through weak
 * references. Event ids come from the static SequenceNode::counter: create() resets it to 1, and
 * each addEvent returns it and advances it. Tests that expect particular ids therefore create a
 * sequence first. The tests cover defaults, lookups and removals by id, identity and index, the
 * 1000-track limit, clamping of track indexes with printed warnings, clear(), dumps, diagnostics,
 * and that dropping the root frees every node.
 */
#include "tests/midi/model/DumpCapture.h"
#include "midi/model/EventNodes.h"
#include "midi/model/SequenceNode.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using std::make_shared;

std::string limitLine() { return "Fehler: Die Anzahl der Spuren ist auf 1000 begrenzt\n"; }

// Collects the uids in list order.
std::vector<std::int64_t> uidsOf(const PatternNode& node) {
    std::vector<std::int64_t> uids;
    for (const auto& event : node.events) uids.push_back(event->uid);
    return uids;
}

} // namespace

TEST(PatternNode, FreshNodeDefaults) {
    auto pattern = PatternNode::create();
    EXPECT_EQ(pattern->id, 0);
    // A pattern that has not been attached has expired sequence and track references.
    EXPECT_TRUE(pattern->sequence.expired());
    EXPECT_TRUE(pattern->track.expired());
    EXPECT_EQ(pattern->channel, 0);
    EXPECT_TRUE(pattern->isEmpty());
    EXPECT_EQ(pattern->offset, 0.0);
    EXPECT_EQ(pattern->bars, 1);
    EXPECT_EQ(pattern->beats, 4);
    EXPECT_FALSE(pattern->loop || pattern->mute || pattern->solo);
    EXPECT_EQ(pattern->text, "Pattern Beschreibung");
    EXPECT_EQ(pattern->copyright, "Copyright (C) MOQ Ornitone");
    EXPECT_EQ(pattern->name, "Pattern Name");
    EXPECT_EQ(pattern->deviceName, "Geraete Name");
    EXPECT_EQ(pattern->instrumentName, "Instrument Name");
    EXPECT_EQ(pattern->programName, "Programm Name");
    EXPECT_EQ(pattern->lyrics, "Songtext");
    EXPECT_EQ(pattern->marker, "Marker");
    EXPECT_EQ(pattern->cue, "Abspielmarke");
    EXPECT_FALSE(pattern->link);
}

TEST(PatternNode, AddEventHandsOutCounterIdsAndPointsBackAtThePattern) {
    auto sequence = SequenceNode::create();
    auto pattern = PatternNode::create();
    std::vector<std::shared_ptr<EventNode>> added;
    for (int i = 0; i < 3; ++i) {
        added.push_back(make_shared<MidiNoteEvent>());
        // The ids are 1, 2, 3 because create() reset the counter to 1. The counter then stands at
        // 4.
        EXPECT_EQ(pattern->addEvent(added.back()), i + 1);
    }
    EXPECT_EQ(uidsOf(*pattern), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(SequenceNode::counter.load(), 4);
    for (const auto& event : added) {
        EXPECT_EQ(event->pattern.lock(), pattern);
        // An event added to a pattern gets a back reference to the pattern but none to a track.
        EXPECT_TRUE(event->track.expired());
    }
    EXPECT_EQ(pattern->getEventCount(), 3);

    // The same event again: appended a second time under a new id.
    EXPECT_EQ(pattern->addEvent(added[0]), 4);
    EXPECT_EQ(pattern->getEventCount(), 4);
    // A null event is refused with -1 and nothing is appended.
    EXPECT_EQ(pattern->addEvent(nullptr), -1);
    EXPECT_EQ(pattern->getEventCount(), 4);
}

TEST(PatternNode, LookupsThatFindNothingAnswerQuietly) {
    auto pattern = PatternNode::create();
    // A missing id gives a fresh node with uid -1 rather than null, and the list stays empty.
    auto missing = pattern->getEvent(7);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->uid, -1);
    EXPECT_TRUE(pattern->isEmpty());
    EXPECT_EQ(pattern->eventChild(std::int64_t{7})->uid, -1);
    EXPECT_FALSE(pattern->removeEvent(std::int64_t{7}));

    // Positions outside the list: a fresh node, and nothing removed.
    pattern->addEvent(make_shared<UnknownEvent>());
    // -1 lies before the list and 1 and 100 lie past its single entry. Each gives a fresh node,
    // and removal there does nothing.
    for (std::ptrdiff_t index : {-1, 1, 100}) {
        auto outside = pattern->eventChild(AtIndex{index});
        ASSERT_TRUE(outside);
        EXPECT_EQ(outside->uid, -1);
        pattern->removeEvent(AtIndex{index});
        EXPECT_EQ(pattern->getEventCount(), 1);
    }
}

TEST(PatternNode, RemovalsByIdIdentityAndIndex) {
    // Resets the counter so the ids start at 1.
    SequenceNode::create();
    auto pattern = PatternNode::create();
    auto a = make_shared<MidiNoteEvent>(), b = make_shared<MidiNoteEvent>(), c = make_shared<MidiNoteEvent>();
    pattern->addEvent(a);
    pattern->addEvent(b);
    pattern->addEvent(c);
    b->uid = a->uid;   // two events with one id: only the first goes

    EXPECT_TRUE(pattern->removeEvent(a->uid));
    EXPECT_EQ(pattern->events, (PatternNode::EventList{b, c}));

    auto lookAlike = make_shared<MidiNoteEvent>();
    lookAlike->uid = c->uid;
    // Removal by pointer compares identity: a different node with the same uid is not removed.
    EXPECT_FALSE(pattern->removeEvent(std::static_pointer_cast<EventNode>(lookAlike)));
    EXPECT_TRUE(pattern->removeEvent(std::static_pointer_cast<EventNode>(c)));
    EXPECT_EQ(pattern->events, (PatternNode::EventList{b}));
    EXPECT_EQ(c->pattern.lock(), pattern) << "removal leaves the back reference";

    EXPECT_EQ(pattern->eventChild(AtIndex{0}), b);
    pattern->removeEvent(AtIndex{0});
    EXPECT_TRUE(pattern->isEmpty());
}

TEST(PatternNode, EventListTakesAnEventAtTheFront) {
    auto pattern = PatternNode::create();
    std::shared_ptr<EventNode> later = make_shared<MidiNoteEvent>();
    std::shared_ptr<EventNode> first = make_shared<MetaTrackNameEvent>(0.0, "Bass");
    pattern->addEvent(later);
    // eventChildren returns the list itself, so a caller can insert at the front. No id is
    // assigned that way.
    auto& list = pattern->eventChildren();
    list.insert(list.begin(), first);
    EXPECT_EQ(pattern->eventChild(AtIndex{0}), first);
    EXPECT_EQ(pattern->eventChild(AtIndex{1}), later);
}

TEST(PatternNode, QueriesByClassNoteRangeAndController) {
    auto pattern = PatternNode::create();
    // The fourth argument is the note number that getNotes matches, here 59, 60 and 61.
    auto n59 = make_shared<MidiNoteEvent>(0.0, 1.0f, 0, 59, 100, 0);
    auto n60 = make_shared<MidiNoteEvent>(1.0, 1.0f, 0, 60, 100, 0);
    auto n61 = make_shared<MidiNoteEvent>(2.0, 1.0f, 0, 61, 100, 0);
    auto volume = make_shared<MidiControllerEvent>(0.0, 0, 7, 100);
    auto pan = make_shared<MidiControllerEvent>(0.0, 0, 10, 64);
    auto text = make_shared<MetaTextEvent>(0.0, "t");
    auto user = make_shared<UserEvent>();
    for (std::shared_ptr<EventNode> e : std::initializer_list<std::shared_ptr<EventNode>>{n59, volume, n60, text, pan, n61, user})
        pattern->addEvent(e);

    using Notes = std::vector<std::shared_ptr<MidiNoteEvent>>;
    EXPECT_EQ(pattern->getNotes(), (Notes{n59, n60, n61}));
    // The first argument is the upper bound and the second the lower: (61, 59) takes all three,
    // while (59, 61) matches nothing.
    EXPECT_EQ(pattern->getNotes(std::uint8_t{60}, std::uint8_t{60}), (Notes{n60}));
    EXPECT_EQ(pattern->getNotes(std::uint8_t{61}, std::uint8_t{59}), (Notes{n59, n60, n61}));
    EXPECT_TRUE(pattern->getNotes(std::uint8_t{59}, std::uint8_t{61}).empty());
    // Plain integers are a note range too; positions are written as floating-point numbers.
    const struct {
        int high, low;
        Notes expected;
    } ranges[] = {{60, 60, {n60}}, {61, 59, {n59, n60, n61}}, {59, 61, {}}, {300, -5, {n59, n60, n61}},
                  {-1, -5, {}}, {60, 316, {}}};
    for (const auto& r : ranges)
        EXPECT_EQ(pattern->getNotes(r.high, r.low), r.expected) << r.high << " " << r.low;
    EXPECT_EQ(pattern->getNotes(60, 60), (Notes{n60}));
    // The floating-point overload ignores the positions 1.0 and 2.0 and returns every note.
    EXPECT_EQ(pattern->getNotes(1.0, 2.0), (Notes{n59, n60, n61}));
    // Controller number 7 selects only the volume event, not pan on 10.
    EXPECT_EQ(pattern->getControllers(7), (std::vector<std::shared_ptr<MidiControllerEvent>>{volume}));

    // A base class finds every subclass; the positions change nothing.
    auto users = pattern->getElementsOfClass<UserEvent>();
    // The two matches are the text event, a UserEvent subclass, and the plain UserEvent.
    EXPECT_EQ(users.size(), 2u);
    EXPECT_EQ(pattern->getElementsOfClass<UserEvent>(10.0, 20.0), users);
    EXPECT_EQ(pattern->getElementsOfClass<EventNode>().size(), 7u);
    EXPECT_EQ(pattern->getElementsOfClass<MetaEvent>().size(), 1u);
}

TEST(PatternNode, ClearEventsKeepsTheCounter) {
    SequenceNode::create();
    auto pattern = PatternNode::create();
    for (int i = 0; i < 3; ++i) pattern->addEvent(make_shared<UnknownEvent>());
    // clearEvents empties the list but leaves the counter, so the next id is 4, not 1.
    pattern->clearEvents();
    EXPECT_TRUE(pattern->isEmpty());
    auto next = make_shared<UnknownEvent>();
    EXPECT_EQ(pattern->addEvent(next), 4);
}

TEST(PatternNode, DumpPrintsItsLinesAtOnceAndTheEventLinesAfterwards) {
    auto sequence = SequenceNode::create();
    auto track = sequence->getTrack(0);
    auto pattern = PatternNode::create();
    pattern->id = 3;
    pattern->offset = 8.0;
    pattern->loop = true;
    auto event = make_shared<SystemStartEvent>(2.0);
    // The event is added before the pattern is attached, so the attach gives it the track
    // reference printed in the dump.
    pattern->addEvent(event);
    track->addPattern(pattern);

    // The pattern's own lines come first, then the event count and each event's lines. The event's
    // uid is 1 and its status mask and byte are 250.
    EXPECT_EQ(printedBy([&] { pattern->dumpout(); }),
              "\tsequence: " + described("SequenceNode", sequence.get()) + ".\n\ttrack: " +
                  described("TrackNode", track.get()) +
                  ".\n\tid: 3.\n\tchannel: 0.\n\toffset: 8.0.\n\tbars: 1.\n\tbeats: 4.\n\tloop: true.\n"
                  "\tmute: false.\n\tsolo: false.\n\n\tDie Anzahl der Events ist 1.\n\tEvents:\n"
                  "\n\t\tEvent " + described("SystemStartEvent", event.get()) + ":\n"
                  "\t\tpattern: " + described("PatternNode", pattern.get()) + ".\n\t\ttrack: " +
                  described("TrackNode", track.get()) +
                  ".\n\t\tuid: 1.\n\t\tstatus mask: 250.\n\t\tstatus byte: 250.\n\t\tposition: 2.0.\n"
                  "\t\tchannel: 0.\n");
}

TEST(TrackNode, DefaultsAndAddEventPointsBackAtTheTrack) {
    auto track = TrackNode::create();
    EXPECT_FALSE(track->isTempoTrack);
    EXPECT_TRUE(track->patterns.empty());
    EXPECT_EQ(track->text, "Spur Beschreibung");
    EXPECT_EQ(track->name, "Spur Name");
    EXPECT_EQ(track->programName, "Programm Name");
    EXPECT_EQ(track->id, 0);

    SequenceNode::create();
    auto event = make_shared<MidiNoteEvent>();
    // The id is 1 because the create() just above reset the counter. The event gets a track
    // reference and no pattern reference.
    EXPECT_EQ(track->addEvent(event), 1);
    EXPECT_EQ(event->track.lock(), track);
    EXPECT_TRUE(event->pattern.expired());
}

TEST(TrackNode, AddPatternSkipsAnIdAndAttachesThePatternAndItsEvents) {
    auto sequence = SequenceNode::create();
    auto track = sequence->getTrack(0);
    auto pattern = PatternNode::create();
    auto early = make_shared<MidiNoteEvent>();
    auto patternEvent = make_shared<UnknownEvent>();
    pattern->events.push_back(patternEvent);   // placed directly, no id taken
    pattern->id = 9;

    // addPattern returns the pattern's own id, 9, and still advances the counter from 1 to 2, so
    // the next event id is 2.
    EXPECT_EQ(track->addPattern(pattern), 9);
    EXPECT_EQ(SequenceNode::counter.load(), 2);
    EXPECT_EQ(track->addEvent(early), 2);
    EXPECT_EQ(pattern->sequence.lock(), sequence);
    EXPECT_EQ(pattern->track.lock(), track);
    // Events already in the pattern receive the track reference too.
    EXPECT_EQ(patternEvent->track.lock(), track);
    EXPECT_EQ(track->getPatternCount(), 1);
    // A null pattern is refused with 0 and not added.
    EXPECT_EQ(track->addPattern(nullptr), 0);
    EXPECT_EQ(track->getPatternCount(), 1);
}

TEST(TrackNode, PatternLookupsAndRemovals) {
    auto track = TrackNode::create();
    // A missing id gives a fresh, unattached pattern rather than null.
    auto missing = track->getPattern(5);
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->track.expired());
    EXPECT_TRUE(track->patterns.empty());

    auto a = PatternNode::create(), b = PatternNode::create(), c = PatternNode::create();
    a->id = 1;
    b->id = 2;
    c->id = 2;
    for (const auto& p : {a, b, c}) track->addPattern(p);
    EXPECT_EQ(track->getPattern(2), b);
    EXPECT_EQ(track->patternChild(std::uint16_t{2}), b);
    // With two patterns sharing id 2, lookup and removal both act on the first, b.
    EXPECT_TRUE(track->removePattern(std::uint16_t{2}));
    EXPECT_EQ(track->patterns, (TrackNode::PatternList{a, c}));
    EXPECT_FALSE(track->removePattern(std::uint16_t{7}));
    // An unknown pattern, even an empty one, is not removed.
    EXPECT_FALSE(track->removePattern(PatternNode::create()));
    EXPECT_TRUE(track->removePattern(a));
    EXPECT_EQ(track->patternChild(AtIndex{0}), c);
    // An index past the end gives a fresh unattached pattern, and removal there changes nothing.
    EXPECT_EQ(track->patternChild(AtIndex{5})->track.expired(), true);
    track->removePattern(AtIndex{5});
    EXPECT_EQ(track->getPatternCount(), 1);
    track->removePattern(AtIndex{0});
    EXPECT_EQ(track->getPatternCount(), 0);
}

TEST(TrackNode, DumpPrintsEventsThenPatterns) {
    auto sequence = SequenceNode::create();
    auto track = sequence->getTrack(0);
    auto pattern = PatternNode::create();
    track->addPattern(pattern);
    std::string out = printedBy([&] { track->dumpout(); });
    std::string expected = "\tsequence: " + described("SequenceNode", sequence.get()) +
                           ".\n\tisTempoTrack: false.\n\tchannel: 0.\n\n\tDie Anzahl der Events ist 0.\n"
                           "\tEvents:\n\n\tDie Anzahl der Patterns ist 1.\n\tPatterns:\n\n\t\tPattern " +
                           described("PatternNode", pattern.get()) + ":\n\tsequence: ";
    // Only the start is compared: the track's own events print before its patterns, and the nested
    // pattern dump follows.
    EXPECT_EQ(out.substr(0, expected.size()), expected);
}

TEST(SequenceNode, CreateGivesTheTempoTrackAndOneTrack) {
    // create() resets the shared counter to 1, whatever its previous value.
    SequenceNode::counter = 57;
    auto sequence = SequenceNode::create();
    EXPECT_EQ(SequenceNode::counter.load(), 1);
    auto tempo = sequence->getTempoTrack();
    ASSERT_TRUE(tempo);
    EXPECT_TRUE(tempo->isTempoTrack);
    // The tempo track is kept apart from tracks and has channel 0xFF. The one music track has
    // channel 0.
    EXPECT_EQ(tempo->channel, 0xFF);
    EXPECT_EQ(tempo->text, "Spur Beschreibung");
    EXPECT_EQ(tempo->name, "Spur Name");
    EXPECT_EQ(tempo->sequence.lock(), sequence);
    EXPECT_EQ(sequence->numberOfTracks, 1);
    EXPECT_EQ(sequence->getTrackCount(), 1);
    EXPECT_EQ(sequence->tracks[0]->channel, 0);
    EXPECT_FALSE(sequence->tracks[0]->isTempoTrack);
    EXPECT_EQ(sequence->tracks[0]->sequence.lock(), sequence);
    EXPECT_EQ(sequence->text, "Song Beschreibung");
    EXPECT_EQ(sequence->copyright, "Copyright (C) MOQ Ornitone");
    EXPECT_EQ(SequenceNode::maxTracks, 1000);
}

TEST(SequenceNode, CreateWithATrackCount) {
    struct Case {
        std::uint16_t count;
        std::size_t tracks;
        std::string printed;
    };
    // Over the limit, or zero, the call prints its line and falls back to a single track.
    const Case cases[] = {
        {1, 1, ""},
        {16, 16, ""},
        {1000, 1000, ""},
        {1001, 1, limitLine()},
        {0, 1, "Fehler: Die Anzahl der Spuren muss mindestens 1 sein\n"},
    };
    for (const auto& c : cases) {
        std::shared_ptr<SequenceNode> sequence;
        EXPECT_EQ(printedBy([&] { sequence = SequenceNode::create(c.count); }), c.printed) << c.count;
        EXPECT_EQ(sequence->tracks.size(), c.tracks) << c.count;
        EXPECT_EQ(sequence->numberOfTracks, c.tracks) << c.count;
        for (std::size_t i = 0; i < sequence->tracks.size(); ++i) {
            // Track i carries channel i; from 256 on the byte wraps around.
            ASSERT_EQ(sequence->tracks[i]->channel, i & 0xFF) << c.count << " track " << i;
            ASSERT_EQ(sequence->tracks[i]->sequence.lock(), sequence);
        }
    }
}

TEST(SequenceNode, AddTrackStopsAtTheLimit) {
    auto sequence = SequenceNode::create();
    // 999 more tracks bring the total to the limit of 1000.
    for (int i = 0; i < 999; ++i) sequence->addTrack();
    EXPECT_EQ(sequence->getTrackCount(), 1000);
    std::uint16_t id = 5;
    // A track beyond the limit is refused with the limit line, the call returns 0, and both counts
    // stay at 1000.
    EXPECT_EQ(printedBy([&] { id = sequence->addTrack(); }), limitLine());
    EXPECT_EQ(id, 0);
    EXPECT_EQ(sequence->getTrackCount(), 1000);
    EXPECT_EQ(sequence->numberOfTracks, 1000);
}

TEST(SequenceNode, GetTrackLowersAnIndexPastTheEndWithAWarning) {
    auto sequence = SequenceNode::create(2);
    std::shared_ptr<TrackNode> found;
    // Index 5 with 2 tracks prints a warning naming 2 and returns the last track.
    EXPECT_EQ(printedBy([&] { found = sequence->getTrack(5); }),
              "Warnung: Der Spur Index wurde auf das Maximum (2) gesetzt. \n");
    EXPECT_EQ(found, sequence->tracks[1]);
    // child(1) is in range, so it prints nothing.
    EXPECT_EQ(printedBy([&] { found = sequence->child(1); }), "");
    EXPECT_EQ(found, sequence->tracks[1]);
}

TEST(SequenceNode, GetTrackSurvivesATrackListAndCountOutOfStep) {
    auto sequence = SequenceNode::create(3);
    sequence->numberOfTracks = 40;   // a caller's direct write
    // The index is clamped to the real list, tracks[2], not to the larger count.
    EXPECT_EQ(sequence->getTrack(20), sequence->tracks[2]);

    sequence->numberOfTracks = 0;
    std::shared_ptr<TrackNode> found;
    // With the count at 0, the warning names 0, yet the call still returns the first track in the
    // list.
    EXPECT_EQ(printedBy([&] { found = sequence->getTrack(0); }),
              "Warnung: Der Spur Index wurde auf das Maximum (0) gesetzt. \n");
    EXPECT_EQ(found, sequence->tracks[0]);

    sequence->tracks.clear();
    // An empty list gives a warning and a fresh track with no sequence, not null.
    EXPECT_EQ(printedBy([&] { found = sequence->getTrack(0); }), "Warnung: Die Sequenz hat keine Spuren.\n");
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->sequence.expired());
}

TEST(SequenceNode, TrackLookupAndRemovalById) {
    auto sequence = SequenceNode::create(3);
    auto first = sequence->tracks[0], second = sequence->tracks[1];
    second->id = 7;
    EXPECT_EQ(sequence->getrack(7), second);
    // Unlike getTrack, a missing id gives null here.
    EXPECT_EQ(sequence->getrack(8), nullptr);
    sequence->numberOfTracks = 40; // a caller's direct write, kept by a removal that finds nothing
    sequence->removeTrack(8);
    EXPECT_EQ(sequence->getTrackCount(), 3);
    EXPECT_EQ(sequence->numberOfTracks, 40);
    sequence->removeTrack(0);   // ids are 0 unless numbered: the first track goes
    // A removal that finds its track resets numberOfTracks to the list size, 2.
    EXPECT_EQ(sequence->children(), (SequenceNode::TrackList{second, sequence->tracks[1]}));
    EXPECT_EQ(sequence->numberOfTracks, 2);
}

TEST(SequenceNode, CreatingAnotherSequenceRestartsTheIds) {
    auto first = SequenceNode::create();
    first->getTrack(0)->addEvent(make_shared<UnknownEvent>());
    first->getTrack(0)->addEvent(make_shared<UnknownEvent>());
    auto second = SequenceNode::create();
    // The second create() reset the shared counter, so the first sequence hands out id 1 again
    // after already using 1 and 2.
    EXPECT_EQ(first->getTrack(0)->addEvent(make_shared<UnknownEvent>()), 1);
}

TEST(SequenceNode, ClearEmptiesContentsButKeepsTheStructure) {
    auto sequence = SequenceNode::create(3);
    auto tracks = sequence->tracks;
    sequence->tempoTrack->addEvent(make_shared<TempoEvent>());
    sequence->tempoTrack->addPattern(PatternNode::create());
    for (const auto& track : tracks) {
        track->addEvent(make_shared<MidiNoteEvent>());
        track->addPattern(PatternNode::create());
    }
    auto counter = SequenceNode::counter.load();
    // clear empties every music track's events and patterns and the tempo track's events, but
    // keeps the tempo track's patterns. The track list, the counter and numberOfTracks stay as
    // they were.
    sequence->clear();
    EXPECT_EQ(sequence->tracks, tracks);
    for (const auto& track : tracks) {
        EXPECT_TRUE(track->isEmpty());
        EXPECT_EQ(track->getPatternCount(), 0);
    }
    EXPECT_TRUE(sequence->tempoTrack->isEmpty());
    EXPECT_EQ(sequence->tempoTrack->getPatternCount(), 1) << "the tempo track keeps its patterns";
    EXPECT_EQ(SequenceNode::counter.load(), counter);
    EXPECT_EQ(sequence->numberOfTracks, 3);
}

TEST(SequenceNode, WithoutATempoTrackClearAndDiagnosticsCarryOn) {
    auto sequence = SequenceNode::create();
    // With no tempo track, clear skips it and diagnostics prints nil in its place.
    sequence->tempoTrack = nullptr;
    sequence->clear();
    EXPECT_EQ(sequence->getTempoTrack(), nullptr);
    EXPECT_NE(printedBy([&] { sequence->diagnostics(); }).find("\n\tTrack 0 / Tempo Track:\n\tnil.\n"),
              std::string::npos);
}

TEST(SequenceNode, DiagnosticsFramesTheTempoTrackAndTracks) {
    auto sequence = SequenceNode::create();
    auto track = sequence->tracks[0];
    auto emptyTrackDump = [&](const char* isTempoTrack, int channel) {
        return "\tsequence: " + described("SequenceNode", sequence.get()) + ".\n\tisTempoTrack: " + isTempoTrack +
               ".\n\tchannel: " + std::to_string(channel) +
               ".\n\n\tDie Anzahl der Events ist 0.\n\tEvents:\n\n\tDie Anzahl der Patterns ist 0.\n\tPatterns:\n";
    };
    // Diagnostics prints a START banner, the sequence, the tempo track's dump, the track count,
    // each track's dump and a STOP banner.
    EXPECT_EQ(printedBy([&] { sequence->diagnostics(); }),
              "\n\n+++++++++++++++++++++++++++++++++++++ Sequence +++++++++++++++++++++++++++++++++++++START\n\n\n" +
                  described("SequenceNode", sequence.get()) + "\n\n\tTrack 0 / Tempo Track:\n" +
                  emptyTrackDump("true", 255) + "\nDie Anzahl der (Music) Tracks ist 1.\nTracks:\n\n\tTrack " +
                  described("TrackNode", track.get()) + ":\n" + emptyTrackDump("false", 0) +
                  "\n\n+++++++++++++++++++++++++++++++++++++ Sequence ++++++++++++++++++++++++++++++++++++++STOP\n\n\n");
}

TEST(SequenceNode, ReleasingTheRootFreesTheWholeTree) {
    std::weak_ptr<SequenceNode> root;
    std::weak_ptr<TrackNode> tempo, track;
    std::weak_ptr<PatternNode> pattern;
    std::weak_ptr<EventNode> trackEvent, patternEvent;
    std::weak_ptr<PitchBend> bend;
    {
        auto sequence = SequenceNode::create(4);
        root = sequence;
        tempo = sequence->tempoTrack;
        auto t = sequence->getTrack(2);
        track = t;
        auto p = PatternNode::create();
        pattern = p;
        auto pe = make_shared<MidiPitchBendEvent>();
        // Watches the bend member that the pitch-bend event owns.
        bend = pe->bend;
        patternEvent = pe;
        p->addEvent(pe);
        t->addPattern(p);
        auto te = make_shared<MetaTextEvent>(0.0, "x");
        trackEvent = te;
        t->addEvent(te);
        sequence->tempoTrack->addEvent(make_shared<TempoEvent>());
    }
    // Every node has expired, so the back references from children to their parents do not keep
    // the tree alive.
    EXPECT_TRUE(root.expired());
    EXPECT_TRUE(tempo.expired());
    EXPECT_TRUE(track.expired());
    EXPECT_TRUE(pattern.expired());
    EXPECT_TRUE(trackEvent.expired());
    EXPECT_TRUE(patternEvent.expired());
    EXPECT_TRUE(bend.expired());
}
