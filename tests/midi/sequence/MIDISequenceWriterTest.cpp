// Writing the node tree into the music sequence: the tempo rewrite, the status
// and meta dispatch with its class checks, offsets, the whole-sequence and
// one-track operations, their failure lines, the delegate, and a file round trip.

#include "tests/midi/sequence/RecordingDelegate.h"
#include "tests/midi/sequence/SequenceTestHelpers.h"

#include "midi/model/EventNodes.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <typeinfo>

namespace {

using Lines = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

// The info line printed for each note written, counted in later cases.
const char* const NOTE_INFO = "MIDISequence::Info: Eine Note wurde hinzugefügt.";
// The info line printed with an empty message, as for controllers and system resets.
const char* const INFO = "MIDISequence::Info: .";
// Printed for nodes that match no writable kind, such as tempo, unknown and parameter nodes.
const char* const INVALID_META = "MIDISequence::Warnung: Ein üngültiges META Element (0x00) wurde gefunden.";
// Printed when no kind claims a node's status mask or class.
const char* const UNASSIGNED = "MIDISequence::Warnung: Ein Element konnte der Sequenz nicht zugeordnet werden.";

// Every case here uses the SequenceCoreTest fixture.
class SequenceWriter : public SequenceCoreTest {};

// Makes a node of any class with only its position and channel set; every other field keeps its
// default.
template <class Node>
std::shared_ptr<Node> at(double position, std::uint8_t channel = 0) {
    auto node = std::make_shared<Node>();
    node->position = position;
    node->channel = channel;
    return node;
}

// A note with fixed velocity 100 and duration 0.5, so cases only vary where it sits and which key
// it is.
std::shared_ptr<MidiNoteEvent> note(double position, std::uint8_t channel, std::uint8_t number) {
    auto n = at<MidiNoteEvent>(position, channel);
    n->number = number;
    n->velocity = 100;
    n->duration = 0.5f;
    return n;
}

// A tempo node on channel 0.
std::shared_ptr<TempoEvent> tempo(double position, double bpm) {
    auto t = at<TempoEvent>(position);
    t->value = bpm;
    return t;
}

// A node as the generic meta operation makes it: a whole meta message as data.
std::shared_ptr<MetaEvent> wholeMeta(double position, std::uint8_t channel, std::uint8_t type, const Bytes& payload) {
    // Stores the whole meta message in data: 0xFF, the type, one length byte, then the payload;
    // two payload bytes give data of five bytes and length 5.
    auto m = at<MetaEvent>(position, channel);
    m->type = type;
    m->data = {0xFF, type, static_cast<std::uint8_t>(payload.size())};
    m->data.insert(m->data.end(), payload.begin(), payload.end());
    m->length = static_cast<std::uint32_t>(m->data.size());
    return m;
}

// Adds up the events on numbered tracks 0 to 15 only, so events on the tempo track never count.
std::size_t totalEvents(MIDISequence& s) {
    std::size_t n = 0;
    for (std::int64_t i = 0; i < 16; ++i) n += eventCount(s.getTrack(i));
    return n;
}

// Puts one controller on every numbered music track, so a test can see which were emptied.
void fillEveryTrack(MIDISequence& s) {
    // Status 0xB0 | i puts a controller on channel i and onto track i, so a later count of 0 on
    // any track shows that the track was emptied.
    for (std::uint8_t i = 0; i < 16; ++i) {
        const MIDIChannelMessage m{static_cast<std::uint8_t>(0xB0 | i), 1, 1, 0};
        ASSERT_EQ(MusicTrackNewMIDIChannelEvent(s.getTrack(i), 0.0, &m), noErr);
    }
}

} // namespace

// Before the write, the platform tempo track holds 100 bpm at 0, 140 bpm at 4, and a meta event at
// 2; the tempo-track node holds 120 bpm at 0, 90 bpm at 8, and a note.
TEST_F(SequenceWriter, TempoRewriteReplacesTempoEventsAndKeepsTheRest) {
    auto s = Sequence16::make16();
    MusicTrack tempoTrack = s->getTempoTrack();
    ASSERT_EQ(MusicTrackNewExtendedTempoEvent(tempoTrack, 0.0, 100.0), noErr);
    ASSERT_EQ(MusicTrackNewExtendedTempoEvent(tempoTrack, 4.0, 140.0), noErr);
    // Zeroed storage for a MIDIMetaEvent whose data length is 0; only its type is set.
    std::uint32_t signature[4] = {};
    auto* meta = reinterpret_cast<MIDIMetaEvent*>(signature);
    meta->metaEventType = 0x58;
    ASSERT_EQ(MusicTrackNewMetaEvent(tempoTrack, 2.0, meta), noErr);
    const auto tree = s->getSequenceNode();
    tree->getTempoTrack()->addEvent(tempo(0.0, 120.0));
    tree->getTempoTrack()->addEvent(tempo(8.0, 90.0));
    // Anything but a tempo change on the tempo-track node is left out without a word.
    tree->getTempoTrack()->addEvent(note(1.0, 0, 60));

    // The output is kept so the warning can be counted.
    const Lines lines = linesPrintedBy([&] { s->sequenceNodeToMusicSequence(); });

    const auto events = trackEvents(tempoTrack);
    // Three records remain: both old tempo events are replaced, the meta event stays between the
    // new ones, and the note is not written.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, kMusicEventType_ExtendedTempo);
    EXPECT_EQ(events[0].time, 0.0);
    EXPECT_EQ(events[0].bpm, 120.0);
    EXPECT_EQ(events[1].type, kMusicEventType_Meta);
    EXPECT_EQ(events[1].time, 2.0);
    EXPECT_EQ(events[2].type, kMusicEventType_ExtendedTempo);
    EXPECT_EQ(events[2].time, 8.0);
    EXPECT_EQ(events[2].bpm, 90.0);
    // The note on the tempo-track node reaches no numbered track.
    EXPECT_EQ(totalEvents(*s), 0u);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "MIDISequence::Warnung: Alle Tempo Events werden aus der Spur gelöscht."), 1);
}

// One node through eventsToMusicTrack: the lines, the record on the music track
// of the node's channel, and the delegate's calls.
TEST_F(SequenceWriter, EachNodeGoesThroughTheOperationOfItsClass) {
    // One node kind with the output it should produce.
    struct Case {
        // Shown by SCOPED_TRACE when a case fails.
        const char* name;
        // Builds a fresh node for each case.
        std::function<std::shared_ptr<EventNode>()> make;
        // The exact lines printed by the write.
        Lines lines;
        std::uint8_t track;      // where a written record lands
        Bytes bytes;             // its bytes (empty: nothing written anywhere)
        // Names of the delegate calls, in order.
        Lines calls;
    };
    // A note whose status mask is changed to 0x80 is refused with an info line, and nothing is
    // written.
    const auto noteOff = [] {
        auto n = note(1.0, 0, 60);
        n->statusMask = 0x80;
        return std::shared_ptr<EventNode>(n);
    };
    // Returns a factory for a bare EventNode with the given status mask; both 0xF4 and 0x10 end as
    // unassigned.
    const auto mask = [](std::uint8_t value) {
        return [value] {
            auto n = at<EventNode>(1.0);
            n->statusMask = value;
            return n;
        };
    };
    // On channel 9, so the record lands on track 9 with status 0xB9, although the call passes
    // track 0.
    const auto controller = [] {
        auto c = at<MidiControllerEvent>(1.0, 9);
        c->number = 7;
        c->value = 99;
        return std::shared_ptr<EventNode>(c);
    };
    // On channel 3, which gives status 0xA3 on track 3.
    const auto poly = [] {
        auto p = at<MidiPolyPressureEvent>(1.0, 3);
        p->number = 60;
        p->value = 5;
        return std::shared_ptr<EventNode>(p);
    };
    // The text is set first and the type changed afterwards; the node is still not written as a
    // track name.
    const auto retyped = [] {
        auto t = at<MetaTextEvent>(1.0);
        t->setText("x");
        t->type = META_TRACKNAME;
        return std::shared_ptr<EventNode>(t);
    };
    // For the note, the bytes are what trackEvents reports for a note record, not a raw status
    // message.
    const Case cases[] = {
        {"note", [] { return note(2.0, 1, 60); }, {NOTE_INFO}, 1, {1, 60, 100, 0}, {"NoteEvent"}},
        {"poly pressure", poly, {"MIDISequence::Info: Es wurde ein Polyphonic Aftertouch Event hinzugefügt."}, 3,
         {0xA3, 60, 5}, {"PolyPressureEvent"}},
        {"controller", controller, {INFO}, 9, {0xB9, 7, 99}, {"ControllerEvent"}},
        {"system reset", [] { return at<SystemResetEvent>(1.0); }, {INFO}, 0, {0xFF, 0, 0}, {"SystemResetEvent"}},
        {"note off", noteOff, {"MIDISequence::Info: Note Off nicht unterstützt."}, 0, {}, {}},
        {"tempo", [] { return tempo(1.0, 100.0); }, {INVALID_META}, 0, {}, {}},
        {"unknown", [] { return at<UnknownEvent>(1.0); }, {INVALID_META}, 0, {}, {}},
        {"parameter", [] { return at<AParameterEvent>(1.0); }, {INVALID_META}, 0, {}, {}},
        {"meta unknown", [] { return at<MetaUnknownEvent>(1.0); }, {}, 0, {}, {}},
        {"mask 0xF4", mask(0xF4), {UNASSIGNED}, 0, {}, {}},
        {"mask 0x10", mask(0x10), {UNASSIGNED}, 0, {}, {}},
        // A plain user event shares its mask with the system reset and is not one.
        {"user event", [] { return at<UserEvent>(1.0); }, {UNASSIGNED}, 0, {}, {}},
        // A text node whose type was changed is not a track name.
        {"retyped text", retyped, {UNASSIGNED}, 0, {}, {}},
        // A generic meta node is written as its maker writes it, into the track of its channel.
        {"generic meta", [] { return wholeMeta(1.0, 4, META_TRACKNAME, {'A', 'B'}); }, {}, 4, {0x03, 'A', 'B'}, {}},
        {"generic meta, unknown type", [] { return wholeMeta(1.0, 4, 0x60, {'A'}); }, {}, 0, {}, {}},
    };
    // Each case gets a fresh sequence and delegate, so counts and calls from one case never carry
    // into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Sequence16::make16();
        auto delegate = std::make_shared<RecordingDelegate>();
        s->setDelegate(delegate);
        const auto node = c.make();
        // Track 0 is passed every time; the cases show the node's channel, not this argument,
        // picks the track.
        EXPECT_EQ(linesPrintedBy([&] { s->eventsToMusicTrack(node, s->getTrack(0)); }), c.lines);
        // An empty byte list means nothing may appear on any numbered track.
        if (c.bytes.empty()) {
            EXPECT_EQ(totalEvents(*s), 0u);
        } else {
            const auto events = trackEvents(s->getTrack(c.track));
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].bytes, c.bytes);
            // With no offset given, the record time equals the node position.
            EXPECT_EQ(events[0].time, node->position);
            EXPECT_EQ(totalEvents(*s), 1u);
        }
        EXPECT_EQ(delegate->names(), c.calls);
    }
}

// The offset is added to the node's own position, so two writes with 2.0 move it from 4 to 6 and
// then to 8, and the records land at 6 and 8.
TEST_F(SequenceWriter, OffsetIsAddedToTheNodeItself) {
    auto s = Sequence16::make16();
    const auto n = note(4.0, 0, 60);
    linesPrintedBy([&] {
        s->eventsToMusicTrack(n, s->getTrack(0), 2.0);
        EXPECT_EQ(n->position, 6.0);
        s->eventsToMusicTrack(n, s->getTrack(0), 2.0);
    });
    EXPECT_EQ(n->position, 8.0);
    const auto events = trackEvents(s->getTrack(0));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].time, 6.0);
    EXPECT_EQ(events[1].time, 8.0);
    // A node that is not written is shifted all the same.
    const auto unknown = at<UnknownEvent>(1.0);
    linesPrintedBy([&] { s->eventsToMusicTrack(unknown, s->getTrack(0), 0.5); });
    EXPECT_EQ(unknown->position, 1.5);
}

// The name node on track node 3 has channel 0 and so goes to track 0; the pattern on track node 2
// has offset 16.
TEST_F(SequenceWriter, NodesLandOnTheTrackOfTheirChannelAndPatternOffsetsStayOut) {
    auto s = Sequence16::make16();
    fillEveryTrack(*s);
    const auto tree = s->getSequenceNode();
    auto name = at<MetaTrackNameEvent>(0.5, 0);
    name->setText("Bass");
    tree->getTrack(3)->addEvent(name);
    tree->getTrack(3)->addEvent(note(1.0, 3, 40));
    auto pattern = PatternNode::create();
    pattern->offset = 16.0;
    pattern->addEvent(note(1.0, 2, 62));
    tree->getTrack(2)->addPattern(pattern);
    tree->getTrack(2)->addEvent(note(3.0, 2, 64));
    s->setSequenceLength(50.0);

    // The controllers from fillEveryTrack are removed before writing; only the four records from
    // the tree remain.
    const Lines lines = linesPrintedBy([&] { s->sequenceNodeToMusicSequence(); });

    const auto track0 = trackEvents(s->getTrack(0));
    ASSERT_EQ(track0.size(), 1u);
    EXPECT_EQ(track0[0].bytes, (Bytes{0x03, 'B', 'a', 's', 's'}));
    const auto track2 = trackEvents(s->getTrack(2));
    ASSERT_EQ(track2.size(), 2u);
    // The pattern's note is written at 1.0, not 17.0, and its node position stays 1.0 (checked
    // below).
    EXPECT_EQ(track2[0].time, 1.0);
    EXPECT_EQ(track2[0].bytes[1], 62);
    EXPECT_EQ(track2[1].time, 3.0);
    EXPECT_EQ(pattern->events[0]->position, 1.0);
    EXPECT_EQ(trackEvents(s->getTrack(3)).size(), 1u);
    EXPECT_EQ(totalEvents(*s), 4u);
    // The length starts again from 0: the latest start of a written non-meta event.
    EXPECT_EQ(s->getSequenceLength(), 3.0);
    // Three notes were written, so the note info line appears three times.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), NOTE_INFO), 3);
}

// The create calls put nodes in the tree and also write records; all four land on track 0,
// including the meta event made with channel 5.
TEST_F(SequenceWriter, ARewriteReplacesWhatTheTracksHeld) {
    auto s = Sequence16::make16();
    linesPrintedBy([&] {
        s->createNoteEvent(0.0, 0, 60, 100, 0, 1.0f);
        s->createMetaEvent(0.0, 5, {0xFF, 0x01, 0x02, 'h', 'i'}, 0x01);
        s->createMetaTextEvent(0.0, "t");
        s->createSystemStartEvent(0.0);
    });
    const auto written = trackEvents(s->getTrack(0));
    ASSERT_EQ(written.size(), 4u);
    // Two rewrites in a row give the same records in the same order; tracks are emptied before
    // writing, so nothing doubles.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        linesPrintedBy([&] { s->sequenceNodeToMusicSequence(); });
        const auto again = trackEvents(s->getTrack(0));
        ASSERT_EQ(again.size(), written.size());
        for (std::size_t i = 0; i < written.size(); ++i) {
            EXPECT_EQ(again[i].type, written[i].type);
            EXPECT_EQ(again[i].bytes, written[i].bytes);
            EXPECT_EQ(again[i].time, written[i].time);
        }
    }
}

// A track node with channel 20 has no music track; its error names 20, its note is skipped, and
// the rest is still written.
TEST_F(SequenceWriter, ATrackNodeWhoseMusicTrackIsMissingIsSkipped) {
    auto s = Sequence16::make16();
    const auto tree = s->getSequenceNode();
    tree->getTrack(3)->addEvent(note(1.0, 3, 40));
    tree->getTrack(3)->channel = 20;
    tree->getTrack(4)->addEvent(note(1.0, 4, 41));
    const Lines lines = linesPrintedBy([&] { s->sequenceNodeToMusicSequence(); });
    EXPECT_NE(std::find(lines.begin(), lines.end(), "MIDISequence::Fehler: Eine Spur 20 konnte nicht abgerufen werden."),
              lines.end());
    EXPECT_EQ(eventCount(s->getTrack(3)), 0u);
    EXPECT_EQ(eventCount(s->getTrack(4)), 1u);
}

// The first tempo insert is refused while every numbered track holds a controller.
TEST_F(SequenceWriter, ARefusedTempoEndsTheWholeWrite) {
    auto s = Sequence16::make16();
    fillEveryTrack(*s);
    const auto tree = s->getSequenceNode();
    tree->getTempoTrack()->addEvent(tempo(0.0, 120.0));
    tree->getTempoTrack()->addEvent(tempo(4.0, 90.0));
    tree->getTrack(1)->addEvent(note(1.0, 1, 60));
    MusicSequenceTestHooks::failNextCalls("MusicTrackNewExtendedTempoEvent", 1, paramErr);
    const Lines lines = linesPrintedBy([&] { s->sequenceNodeToMusicSequence(); });
    ASSERT_FALSE(lines.empty());
    // The tempo error is the last line, so the note on track node 1 is never written.
    EXPECT_EQ(lines.back(), "MIDISequence::Fehler: Das Tempo Event konnte nicht eingefügt werden.");
    // The numbered tracks were emptied before the tempo step and stay empty; the old tempo track
    // content is gone too.
    EXPECT_EQ(totalEvents(*s), 0u);
    EXPECT_EQ(eventCount(s->getTempoTrack()), 0u);
}

// A failed tempo track fetch prints only its own line, yet every numbered track is already empty,
// so emptying comes before the fetch.
TEST_F(SequenceWriter, TempoTrackFailuresStopAfterTheTracksWereEmptied) {
    auto s = Sequence16::make16();
    fillEveryTrack(*s);
    s->getSequenceNode()->getTrack(1)->addEvent(note(1.0, 1, 60));
    MusicSequenceTestHooks::failNextCalls("MusicSequenceGetTempoTrack", 1, -7);
    EXPECT_EQ(linesPrintedBy([&] { s->sequenceNodeToMusicSequence(); }),
              Lines{"MIDISequence::Fehler: Die Tempo Spur konnte nicht abgerufen werden."});
    EXPECT_EQ(totalEvents(*s), 0u);
}

// Writing one track node as the whole sequence empties all tracks, then puts its note on track 2
// and its channel-0 name on track 0: two records in total.
TEST_F(SequenceWriter, OneTrackNodeAsTheWholeSequence) {
    auto s = Sequence16::make16();
    fillEveryTrack(*s);
    const auto track2 = s->getSequenceNode()->getTrack(2);
    track2->addEvent(note(1.0, 2, 60));
    auto name = at<MetaTrackNameEvent>(0.0, 0);
    name->setText("N");
    track2->addEvent(name);
    linesPrintedBy([&] { s->trackNodeToMusicSequence(track2); });
    EXPECT_EQ(eventCount(s->getTrack(2)), 1u);
    EXPECT_EQ(trackEvents(s->getTrack(0)).at(0).type, kMusicEventType_Meta);
    EXPECT_EQ(totalEvents(*s), 2u);
}

// The notes keep positions 1.0 and 2.0 despite the pattern offset of 4.0, and land on the tracks
// of their channels, 5 and 7.
TEST_F(SequenceWriter, OnePatternAsTheWholeSequence) {
    auto s = Sequence16::make16();
    fillEveryTrack(*s);
    auto pattern = PatternNode::create();
    pattern->offset = 4.0;
    pattern->addEvent(note(1.0, 5, 60));
    pattern->addEvent(note(2.0, 7, 61));
    linesPrintedBy([&] { s->patternNodeToMusicSequence(pattern); });
    EXPECT_EQ(trackEvents(s->getTrack(5)).at(0).time, 1.0);
    EXPECT_EQ(trackEvents(s->getTrack(7)).at(0).time, 2.0);
    EXPECT_EQ(totalEvents(*s), 2u);

    // Into one music track: only that one is emptied first.
    auto t = Sequence16::make16();
    fillEveryTrack(*t);
    // Only track 5 is emptied; the channel-7 note still goes to track 7 next to its controller,
    // giving 16 - 1 + 2 = 17 records.
    linesPrintedBy([&] { t->patternNodeToMusicTrack(pattern, t->getTrack(5)); });
    EXPECT_EQ(eventCount(t->getTrack(5)), 1u);
    EXPECT_EQ(eventCount(t->getTrack(7)), 2u);
    EXPECT_EQ(totalEvents(*t), 17u);
}

// Each broken call prints exactly one line, naming the first missing argument in its order of
// checks.
TEST_F(SequenceWriter, MissingArgumentsAreNamedInTheOrderOfTheTests) {
    auto s = Sequence16::make16();
    auto bare = Sequence16::make16();
    // The setter that writes the field directly clears the sequence without the warning that
    // setMusicSequence prints.
    bare->setMusicSequenceField(MusicSequence());
    auto treeless = Sequence16::make16();
    treeless->setSequenceNodeField(nullptr);
    const MusicTrack track = s->getTrack(0);
    const auto trackNode = s->getSequenceNode()->getTrack(0);
    const std::string noSequence = "MIDISequence::Fehler: Die Ziel Sequenz ist undefiniert.";
    const std::string noTrack = "MIDISequence::Fehler: Die Ziel Spur ist undefiniert.";
    const std::string noTrackNode = "MIDISequence::Fehler: Die Quell Spur ist undefiniert.";
    const std::string noPattern = "MIDISequence::Fehler: Das Quell Pattern ist undefiniert.";
    // For track operations the target track is checked before the source node; for pattern
    // operations the source pattern comes before the target track, as the last two pattern rows
    // show.
    const struct {
        std::function<void()> call;
        std::string line;
    } cases[] = {
        {[&] { bare->sequenceNodeToMusicSequence(); }, noSequence},
        {[&] { treeless->sequenceNodeToMusicSequence(); }, "MIDISequence::Fehler: Die Quell Sequenz ist undefiniert."},
        {[&] { bare->trackNodeToMusicTrack(nullptr, MusicTrack()); }, noSequence},
        {[&] { s->trackNodeToMusicTrack(nullptr, MusicTrack()); }, noTrack},
        {[&] { s->trackNodeToMusicTrack(nullptr, track); }, noTrackNode},
        {[&] { bare->eventsToMusicTrack(nullptr, MusicTrack()); }, noSequence},
        {[&] { s->eventsToMusicTrack(nullptr, MusicTrack()); }, noTrack},
        {[&] { s->eventsToMusicTrack(nullptr, track); }, "MIDISequence::Fehler: Das Event ist undefiniert."},
        {[&] { bare->trackNodeToMusicSequence(nullptr); }, noSequence},
        {[&] { s->trackNodeToMusicSequence(nullptr); }, noTrackNode},
        {[&] { bare->patternNodeToMusicTrack(nullptr, MusicTrack()); }, noSequence},
        {[&] { s->patternNodeToMusicTrack(nullptr, MusicTrack()); }, noPattern},
        {[&] { s->patternNodeToMusicTrack(trackNode, MusicTrack()); }, noTrack},
        {[&] { bare->patternNodeToMusicSequence(nullptr); }, noSequence},
        {[&] { s->patternNodeToMusicSequence(nullptr); }, noPattern},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(linesPrintedBy(c.call), Lines{c.line});
    }
}

// Track node 0 gets a note and a text node; track node 1 gets a program change.
TEST_F(SequenceWriter, TheDelegateHearsOfEachWrittenNodeOnlyOnTheMainRunLoop) {
    auto s = Sequence16::make16();
    auto delegate = std::make_shared<RecordingDelegate>();
    s->setDelegate(delegate);
    const auto tree = s->getSequenceNode();
    tree->getTrack(0)->addEvent(note(0.0, 0, 60));
    tree->getTrack(1)->addEvent(at<MidiProgramChangeEvent>(1.0, 1));
    auto text = at<MetaTextEvent>(2.0);
    text->setText("a");
    tree->getTrack(0)->addEvent(text);
    // Runs pending main-loop work first, so only calls from this write are seen later.
    dispatch::RunLoop::main().drain();
    // Silences the write's output for both passes.
    moqtest::CaptureStdout quiet;
    s->sequenceNodeToMusicSequence();
    // Right after the write no call has arrived, because the reports wait on the main run loop.
    EXPECT_TRUE(delegate->calls.empty());
    dispatch::RunLoop::main().drain();
    // Calls arrive for track node 0 first, then track node 1, and the third call carries the same
    // node object that is in the tree.
    EXPECT_EQ(delegate->names(), (Lines{"NoteEvent", "MetaTextEvent", "ProgramChangeEvent"}));
    EXPECT_EQ(delegate->calls[2].second, tree->getTrack(1)->events[0]);

    // A write the layer refuses is not reported.
    delegate->calls.clear();
    // Notes and text nodes are still reported, so the one refused channel event is the program
    // change, and only its report is missing.
    MusicSequenceTestHooks::failNextCalls("MusicTrackNewMIDIChannelEvent", 1, paramErr);
    s->sequenceNodeToMusicSequence();
    dispatch::RunLoop::main().drain();
    quiet.finish();
    EXPECT_EQ(delegate->names(), (Lines{"NoteEvent", "MetaTextEvent"}));
}

namespace {

// A node as one comparable line: class, position, channel and the fields of its kind.
std::string describe(const EventNode& node) {
    // Joins the class name, position and channel with the fields of each kind the node matches, so
    // two lists of nodes can be compared as strings.
    std::ostringstream out;
    out << typeid(node).name() << " @" << node.position << " ch" << int(node.channel);
    if (const auto* n = dynamic_cast<const MidiNoteEvent*>(&node))
        out << " " << int(n->number) << "/" << int(n->velocity) << "/" << int(n->releaseVelocity) << "/" << n->duration;
    if (const auto* n = dynamic_cast<const MidiPolyPressureEvent*>(&node)) out << " " << int(n->number) << "=" << int(n->value);
    if (const auto* n = dynamic_cast<const MidiControllerEvent*>(&node)) out << " " << int(n->number) << "=" << int(n->value);
    if (const auto* n = dynamic_cast<const MidiProgramChangeEvent*>(&node)) out << " " << int(n->value);
    if (const auto* n = dynamic_cast<const MidiChannelPressureEvent*>(&node)) out << " " << int(n->value);
    // A pitch bend prints the msb and lsb of its bend part.
    if (const auto* n = dynamic_cast<const MidiPitchBendEvent*>(&node)) out << " " << int(n->bend->msb) << "," << int(n->bend->lsb);
    if (const auto* n = dynamic_cast<const TempoEvent*>(&node)) out << " bpm " << n->value;
    if (const auto* n = dynamic_cast<const MetaEvent*>(&node)) out << " type " << int(n->type);
    if (const auto* n = dynamic_cast<const UserEvent*>(&node)) {
        out << " length " << n->length << " [";
        for (auto b : n->data) out << int(b) << " ";
        out << "]";
    }
    return out.str();
}

// A stable sort by position keeps nodes with equal positions in their input order, so that order
// must match too.
template <class List>
Lines describeInTimeOrder(const List& nodes) {
    std::vector<std::shared_ptr<EventNode>> sorted(nodes.begin(), nodes.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a->position < b->position; });
    Lines out;
    for (const auto& n : sorted) out.push_back(describe(*n));
    return out;
}

// Status masks 0x80 through 0xEF count as channel voice.
bool isChannelVoice(const EventNode& node) { return node.statusMask >= 0x80 && node.statusMask < 0xF0; }

// The bytes an escaped system message keeps in a file: its status and its data bytes.
std::shared_ptr<EventNode> asEscapedPacket(const EventNode& node) {
    auto packet = at<SystemExclusiveEvent>(node.position);
    packet->data = {node.statusMask};
    if (const auto* n = dynamic_cast<const SystemTimeCodeEvent*>(&node)) packet->data.push_back(n->value);
    if (const auto* n = dynamic_cast<const SystemSongSelectEvent*>(&node)) packet->data.push_back(n->value);
    if (const auto* n = dynamic_cast<const SystemSongPositionPointerEvent*>(&node))
        packet->data.insert(packet->data.end(), {n->msb, n->lsb});
    packet->length = static_cast<std::uint32_t>(packet->data.size());
    return packet;
}

// Runs a shell command and returns its standard output; the exit status must be 0, and a pipe that
// fails to open gives an empty string, so the later searches fail.
std::string commandOutput(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        // Reads until fread returns 0.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        EXPECT_EQ(pclose(pipe), 0) << command << "\n" << text;
    }
    return text;
}

// A tree with one node of every writable kind, made by the factory on a sequence
// of its own, so that only the writer fills the sequence that is saved.
std::shared_ptr<SequenceNode> treeOfEveryKind() {
    // The create calls also write records into the source sequence, which is then dropped; only
    // its tree is handed to the writer.
    auto source = Sequence16::make16();
    linesPrintedBy([&] {
        MIDISequence& s = *source;
        s.createMetaSequenceNumberEvent(0.0, 0x1234);
        s.createMetaSMTPOffsetEvent(0.0, 1, 2, 3, 4, 5);
        s.createNoteEvent(0.0, 0, 60, 100, 40, 1.0f);
        s.createPolyphonicPressureEvent(0.5, 4, 60, 90);
        s.createControllerEvent(1.0, 9, 7, 99);
        s.createProgramChangeEvent(1.0, 15, 33);
        // Its three bytes form the value 500000 that the csv line expects.
        s.createMetaSetTempoEvent(1.0, 0x07, 0xA1, 0x20);
        s.createAfterTouchEvent(1.5, 1, 77);
        s.createPitchWheelEvent(2.0, 3, 0x12, 0x34);
        s.createSysExEvent(2.0, 6, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
        s.createSystemTimeCodeEvent(2.25, 0x35);
        s.createSystemSongPositionPointerEvent(2.25, 0x12, 0x34);
        s.createSystemSongSelectEvent(2.25, 5);
        s.createSystemTuneRequestEvent(2.25);
        s.createSystemTimingClockEvent(2.5);
        s.createSystemStartEvent(2.5);
        s.createSystemContinueEvent(2.5);
        s.createSystemStopEvent(2.5);
        s.createSystemActiveSensingEvent(2.5);
        s.createSystemResetEvent(2.5);
        s.createMetaTextEvent(3.0, "text");
        s.createMetaCopyrightEvent(3.0, "(c)");
        s.createMetaTrackNameEvent(3.0, "name");
        s.createMetaInstrumentNameEvent(3.0, "instrument");
        s.createMetaLyricsEvent(3.0, "la");
        s.createMetaMarkerEvent(3.0, "mark");
        s.createMetaCuePointEvent(3.0, "cue");
        s.createMetaProgramNameEvent(3.0, "program");
        s.createMetaDeviceNameEvent(3.0, "device");
        s.createMetaChannelPrefixEvent(3.25, 5);
        s.createMetaMidiPortEvent(3.25, 1);
        s.createMetaTimeSignatureEvent(3.25, 3, 2, 24, 8);
        s.createMetaKeySignatureEvent(3.25, 0xFD, 1);
        s.createMetaSequencerSpecificEvent(3.5, 3, {0x41, 0x01, 0x02});
        s.createMetaEndOfTrackEvent(4.0);
    });
    const auto tree = source->getSequenceNode();
    // Tempo nodes are added straight to the tempo-track node, since no create call makes them.
    tree->getTempoTrack()->addEvent(tempo(0.0, 100.0));
    tree->getTempoTrack()->addEvent(tempo(2.0, 80.0));
    return tree;
}

} // namespace

TEST_F(SequenceWriter, EveryWritableKindSurvivesAFileAndItsPeers) {
    moqtest::TempDir dir;
    const std::string mid = dir.str() + "/every.mid";
    const auto tree = treeOfEveryKind();
    auto writer = Sequence16::make16();
    // The writer gets the finished tree through the field setter and writes it before saving.
    writer->setSequenceNodeField(tree);
    linesPrintedBy([&] {
        writer->sequenceNodeToMusicSequence();
        writer->saveToFile(foundation::URL::fileURLWithPath(mid));
    });

    // midicsv: every event at its tick (480 per beat); music track n is file track n + 2.
    const std::string csv = commandOutput("midicsv '" + mid + "'");
    for (const char* expected :
         {"1, 0, Tempo, 600000", "1, 960, Tempo, 750000", "2, 0, Sequence_number, 4660",
          "2, 0, SMPTE_offset, 1, 2, 3, 4, 5", "2, 0, Note_on_c, 0, 60, 100", "2, 480, Note_off_c, 0, 60, 40",
          "6, 240, Poly_aftertouch_c, 4, 60, 90", "11, 480, Control_c, 9, 7, 99", "17, 480, Program_c, 15, 33",
          "2, 480, Tempo, 500000", "3, 720, Channel_aftertouch_c, 1, 77", "5, 960, Pitch_bend_c, 3, ",
          "2, 960, System_exclusive, 5, 126, 127, 9, 1, 247", "2, 1080, System_exclusive_packet, 2, 241, 53",
          "2, 1080, System_exclusive_packet, 3, 242, 18, 52", "2, 1080, System_exclusive_packet, 2, 243, 5",
          "2, 1080, System_exclusive_packet, 1, 246", "2, 1200, System_exclusive_packet, 1, 248",
          "2, 1200, System_exclusive_packet, 1, 255", "2, 1440, Text_t, \"text\"",
          "2, 1440, Copyright_t, \"(c)\"", "2, 1440, Title_t, \"name\"", "2, 1440, Instrument_name_t, \"instrument\"",
          "2, 1440, Lyric_t, \"la\"", "2, 1440, Marker_t, \"mark\"", "2, 1440, Cue_point_t, \"cue\"",
          "2, 1560, Channel_prefix, 5", "2, 1560, MIDI_port, 1", "2, 1560, Time_signature, 3, 2, 24, 8",
          "2, 1560, Key_signature, -3, \"minor\"", "2, 1680, Sequencer_specific, 3, 65, 1, 2",
          "2, 1920, End_track"}) {
        EXPECT_NE(csv.find(expected), std::string::npos) << expected << "\n" << csv;
    }
    // Counts every escaped system line: four at 2.25 and six at 2.5 give 10.
    std::size_t packets = 0;
    for (auto at = csv.find("System_exclusive_packet"); at != std::string::npos;
         at = csv.find("System_exclusive_packet", at + 1))
        ++packets;
    EXPECT_EQ(packets, 10u) << csv;

    // mido reads the same file; its own decoding of the sequence number and the escapes.
    const std::string mido = commandOutput(
        "/usr/bin/python3 -c \"import mido,sys\n"
        "f = mido.MidiFile(sys.argv[1], clip=True)\n"
        "for i, t in enumerate(f.tracks):\n"
        "    tick = 0\n"
        "    for m in t:\n"
        "        tick += m.time\n"
        "        v = m.number if m.type == 'sequence_number' else ''\n"
        "        print(i, tick, m.type, v)\n\" '" + mid + "'");
    for (const char* expected : {"0 960 set_tempo", "1 0 sequence_number 4660", "1 0 note_on", "1 480 note_off",
                                 "1 480 set_tempo", "4 960 pitchwheel", "1 1680 sequencer_specific",
                                 "1 1920 end_of_track"})
        EXPECT_NE(mido.find(expected), std::string::npos) << expected << "\n" << mido;

    // Read back with the file's tracks kept: the same nodes, track node by track node.
    auto reader = Sequence16::make16();
    // Load flag 0 keeps the file's own track layout, so music track i comes back as track node i.
    reader->setLoadFlag(0);
    linesPrintedBy([&] {
        reader->loadFromFile(foundation::URL::fileURLWithPath(mid));
        // Loading fills only the platform sequence; this call rebuilds the tree from it.
        reader->musicSequenceToSequenceNode();
    });
    // Tempo changes come back on the tempo-track node, on its channel 0xFF.
    std::vector<std::shared_ptr<EventNode>> expectedTempo;
    // Expected tempo nodes are put on channel 0xFF, as the reader gives them.
    const auto tempoChange = [&](double position, double bpm) {
        auto t = tempo(position, bpm);
        t->channel = 0xFF;
        expectedTempo.push_back(t);
    };
    for (const auto& t : tree->getTempoTrack()->getElementsOfClass<TempoEvent>()) tempoChange(t->position, t->value);
    for (std::uint16_t i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        std::vector<std::shared_ptr<EventNode>> expected;
        for (const auto& node : tree->getTrack(i)->events) {
            // System messages above 0xF0 come back as escaped packets, not as their own classes.
            if (node->statusMask > 0xF0) {
                expected.push_back(asEscapedPacket(*node));
            } else if (std::dynamic_pointer_cast<MetaEndOfTrackEvent>(node)) {
                continue; // the end of the track is its length
            } else if (std::dynamic_pointer_cast<MetaSetTempoEvent>(node)) {
                // The set-tempo meta returns as a tempo change on the tempo track: 60000000 /
                // 500000 gives 120 bpm.
                tempoChange(node->position, 120.0);
            } else {
                expected.push_back(node);
            }
        }
        // Both sides are sorted by time first, since the reader can order nodes differently from
        // the tree.
        EXPECT_EQ(describeInTimeOrder(reader->getSequenceNode()->getTrack(i)->events), describeInTimeOrder(expected));
    }
    EXPECT_EQ(describeInTimeOrder(reader->getSequenceNode()->getTempoTrack()->events), describeInTimeOrder(expectedTempo));

    // Split by channel instead, the channel-voice nodes come back the same.
    auto byChannel = Sequence16::make16();
    // With channels split into tracks, only channel-voice nodes are compared, on both sides.
    byChannel->setLoadFlag(kMusicSequenceLoadSMF_ChannelsToTracks);
    linesPrintedBy([&] {
        byChannel->loadFromFile(foundation::URL::fileURLWithPath(mid));
        byChannel->musicSequenceToSequenceNode();
    });
    for (std::uint16_t i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        std::vector<std::shared_ptr<EventNode>> expected, read;
        for (const auto& n : tree->getTrack(i)->events)
            if (isChannelVoice(*n)) expected.push_back(n);
        for (const auto& n : byChannel->getSequenceNode()->getTrack(i)->events)
            if (isChannelVoice(*n)) read.push_back(n);
        EXPECT_EQ(describeInTimeOrder(read), describeInTimeOrder(expected));
    }
}
