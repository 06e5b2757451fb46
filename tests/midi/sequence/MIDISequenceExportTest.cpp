/*
 * These tests check how the sequence turns tempo-track events and node-tree events into render
 * events with sample times, byte payloads, ids and cable numbers. Both the shared-reference list
 * and the plain platform records are covered. Each test builds a sequence and fills its tempo
 * track or its track nodes. It captures the printed lines while converting, then compares the
 * result through the Seen projection of time, type and bytes. In every case shown, sample times
 * count half a second per beat, so 1.5 beats at 48000 samples a second is 36000.
 */
#include "tests/midi/sequence/SequenceTestHelpers.h"

#include "midi/model/EventNodes.h"

#include "support/LineBudget.h"

#include <gtest/gtest.h>

#include <cstdlib>

using Lines = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Seen reduces either kind of event to time, type and payload, so both export forms can be
// compared against one expected list. The defaulted == compares all three fields.
struct Seen {
    std::int64_t time;
    int type;
    Bytes bytes;
    bool operator==(const Seen&) const = default;
};

// Printer for gtest, so a mismatch shows each Seen with its bytes as numbers rather than as raw
// characters.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    os << "{" << s.time << ", " << s.type << ", [";
    for (auto b : s.bytes) os << int(b) << " ";
    return os << "]}";
}

// For shared-reference events the bytes come from the event's own array. For plain records they
// are the first length bytes of data.
std::vector<Seen> seen(const std::vector<AUMIDIEventExRef>& events) {
    std::vector<Seen> out;
    for (const auto& e : events) out.push_back({e->pEvent()->eventSampleTime, int(e->pEvent()->eventType), e->array()});
    return out;
}

std::vector<Seen> seen(const std::vector<AUMIDIEvent>& records) {
    std::vector<Seen> out;
    for (const auto& r : records) out.push_back({r.eventSampleTime, int(r.eventType), Bytes(r.data, r.data + r.length)});
    return out;
}

// Makes a default node, sets its beat position and hangs it on the given track node. It goes
// through tracks.at, which throws for a track index past the end.
template <class Node, class... Fields>
std::shared_ptr<Node> addNode(const std::shared_ptr<MIDISequence>& s, std::size_t track, double position) {
    auto node = std::make_shared<Node>();
    node->position = position;
    s->getSequenceNode()->tracks.at(track)->addEvent(node);
    return node;
}

// Builds the expected tempo payload: three leading bytes ending in the one-byte tempo, then the
// three-byte meta form. Its value is microseconds per beat, high byte first; for example, 500000
// is 60000000 divided by 120.
Bytes tempoBytes(std::uint8_t tempoByte, std::uint32_t us) {
    return {0xFD, 0x51, tempoByte, 0xFF, 0x51, 0x03, std::uint8_t(us >> 16), std::uint8_t(us >> 8), std::uint8_t(us)};
}

} // namespace

using TempoRenderEvents = SequenceCoreTest;

TEST_F(TempoRenderEvents, BytesTimesAndIds) {
    struct Case {
        double bpm;
        double at;
        double rate;
        std::int64_t time;
        Bytes bytes;
    };
    // Worked cases: 90 bpm gives 60000000/90 = 666666.7, written as 666667. 254.9 keeps 254 (0xFE)
    // in the single byte with 235386 microseconds. At 255 the byte falls back to 0x78 while the
    // microseconds still follow the bpm. 0.5 bpm gives byte 0, and its 120000000 microseconds are
    // capped at 0xFFFFFF. Zero and negative bpm fall back to 120 entirely. The 90 bpm event at
    // beat 2 lands at 48000 samples, one second, so the beats before it count at half a second
    // each.
    const Case cases[] = {
        {120.0, 0.0, 44100.0, 0, tempoBytes(0x78, 500000)},
        {90.0, 2.0, 48000.0, 48000, tempoBytes(0x5A, 666667)},
        {100.0, 0.00001, 48000.0, 0, tempoBytes(0x64, 600000)},
        {254.9, 0.0, 48000.0, 0, tempoBytes(0xFE, 235386)},
        {255.0, 0.0, 48000.0, 0, tempoBytes(0x78, 235294)},
        {0.5, 0.0, 48000.0, 0, tempoBytes(0x00, 0xFFFFFF)},
        {-3.0, 0.0, 48000.0, 0, tempoBytes(0x78, 500000)},
        {0.0, 0.0, 48000.0, 0, tempoBytes(0x78, 500000)},
    };
    // Each case gets a fresh sequence, so only its one tempo event is read. The 0.00001-beat case
    // works out to 0.24 samples and lands at 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bpm);
        auto s = MIDISequence::make();
        ASSERT_EQ(MusicTrackNewExtendedTempoEvent(s->getTempoTrack(), c.at, c.bpm), noErr);
        std::vector<AUMIDIEventExRef> events;
        linesPrintedBy([&] { events = s->getTempoEvents(s->getTempoTrack(), c.rate); });
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(seen(events), (std::vector<Seen>{{c.time, 9, c.bytes}}));
        // The first tempo event's id is 1000000, and later ones count up from there. Duration
        // carries the bpm itself, beats stays 0 and meta is 0x7F.
        EXPECT_EQ(events[0]->id, 1000000);
        EXPECT_EQ(events[0]->duration, c.bpm);
        EXPECT_EQ(events[0]->beats, 0.0);
        EXPECT_EQ(events[0]->meta, 0x7F);
    }
}

// Three 120 bpm tempo events surround a meta event at beat 2. The meta event is only warned about,
// never converted. The lines come in beat order, so the info line for beat 0 comes before the
// warning.
TEST_F(TempoRenderEvents, OtherEventsAreReportedAndEmptyTracksSaySo) {
    auto s = MIDISequence::make();
    const MusicTrack tempo = s->getTempoTrack();
    for (double at : {0.0, 4.0, 8.0}) ASSERT_EQ(MusicTrackNewExtendedTempoEvent(tempo, at, 120.0), noErr);
    // Twelve zeroed bytes laid out as a MIDIMetaEvent on a little-endian host: type 0x58 in the
    // first byte and a data length of 4 in the length field. That leaves room for four zero data
    // bytes after the eight-byte header.
    std::vector<std::uint8_t> meta(12, 0);
    meta[0] = 0x58;
    meta[4] = 4;
    ASSERT_EQ(MusicTrackNewMetaEvent(tempo, 2.0, reinterpret_cast<const MIDIMetaEvent*>(meta.data())), noErr);
    // The walk overwrites this current tempo with what it reads, so getTempo reports 120
    // afterwards, not 90.
    s->setCurrentTempo(90.0);
    std::vector<AUMIDIEventExRef> events;
    const Lines lines = linesPrintedBy([&] { events = s->getTempoEvents(tempo, 48000.0); });
    ASSERT_EQ(events.size(), 3u);
    // Ids run 1000000, 1000001 and 1000002 over the three tempo events; the skipped meta event
    // takes no id.
    EXPECT_EQ(events[2]->id, 1000002);
    EXPECT_EQ(lines.at(1), "MIDISequence::Warnung: Anderes MIDI Event auf der Tempospur vom Type 5 gefunden.");
    EXPECT_EQ(lines.at(0), "MIDISequence::Info: Extended Tempo Event: 120.0, Position = 0.0");
    EXPECT_EQ(s->getTempo(), 120.0);

    // A tempo track with no events prints a single warning and returns an empty list.
    auto fresh = MIDISequence::make();
    EXPECT_EQ(linesPrintedBy([&] { events = fresh->getTempoEvents(fresh->getTempoTrack(), 48000.0); }),
              (Lines{"MIDISequence::Warnung: Die Spur enthält keine Daten."}));
    EXPECT_TRUE(events.empty());
}

using RenderEventExport = SequenceCoreTest;

TEST_F(RenderEventExport, NodesBecomeEventsAtSampleTimes) {
    auto s = Sequence16::make16();
    auto note = addNode<MidiNoteEvent>(s, 0, 1.5);
    note->number = 60;
    note->velocity = 100;
    note->duration = 0.5f;
    auto single = addNode<MidiNoteEvent>(s, 1, 0.25);
    single->channel = 16; // only its low four bits reach the status byte
    single->number = 62;
    single->velocity = 90;
    single->duration = 0.7f;
    auto program = addNode<MidiProgramChangeEvent>(s, 3, 0.00004);
    program->channel = 3;
    program->value = 5;
    auto pressure = addNode<MidiChannelPressureEvent>(s, 15, 3.0);
    pressure->channel = 15;
    pressure->value = 64;
    auto bend = addNode<MidiPitchBendEvent>(s, 1, 3.0);
    bend->channel = 1;
    bend->bend->msb = 0x00;
    bend->bend->lsb = 0x40;
    auto text = addNode<MetaTextEvent>(s, 0, 1.0);
    text->data = {'a', 'b', 'c'};
    text->length = 3;
    auto key = addNode<MetaKeySignatureEvent>(s, 0, 1.0);
    key->data = {0, 0};
    key->length = 2;
    // The clock node at beat 2 comes out as three zero bytes at 48000. The converter reports it
    // with the INVALID EVENT (status) line but still returns it.
    auto clock = addNode<SystemClockEvent>(s, 0, 2.0);
    ASSERT_EQ(MusicTrackNewExtendedTempoEvent(s->getTempoTrack(), 0.0, 120.0), noErr);

    std::vector<AUMIDIEventExRef> events;
    const Lines lines = linesPrintedBy([&] { events = s->nodesToAUMIDIEvent(48000.0, 1); });
    // Events are sorted by sample time with the tempo event first at 0. At 72000 the pitch bend on
    // track 1 comes before the channel pressure on track 15, although it was added later. The
    // entries sharing a time on track 0 keep the order they were added.
    const std::vector<Seen> expected{
        {0, 9, tempoBytes(0x78, 500000)},
        {0, 8, {0xC3, 5}},
        {6000, 8, {0x90, 62, 90}},
        {22800, 8, {0x80, 62, 0}}, // 0.7f × 24000.0f in single precision: 16800
        {24000, 9, {0xFD, 0x01, 0x00, 'a', 'b', 'c'}},
        {24000, 9, {0xFD, 0x59, 0x00, 0x00, 0x00}},
        {36000, 8, {0x90, 60, 100}},
        {48000, 8, {0x80, 60, 0}},
        {48000, 8, {0, 0, 0}},
        {72000, 8, {0xE1, 0x00, 0x40}},
        {72000, 8, {0xDF, 64}},
    };
    EXPECT_EQ(seen(events), expected);
    // Ids are renumbered to each event's index in the sorted list, so here the tempo event gets 0
    // rather than the tempo-only export's 1000000.
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i]->id, std::int64_t(i));
    // The cable argument, 1, is set on the MIDI events built from nodes.
    EXPECT_EQ(events[1]->pEvent()->cable, 1);
    EXPECT_EQ(events[0]->pEvent()->cable, 0); // the tempo event keeps its own
    // beats and duration come from the node. The note-on keeps beat 1.5 and duration 0.5, its
    // note-off sits at beat 2.0 with duration 0, and the clock event reports beat 0.
    EXPECT_EQ(events[6]->beats, 1.5);
    EXPECT_EQ(events[6]->duration, 0.5);
    EXPECT_EQ(events[7]->beats, 2.0);
    EXPECT_EQ(events[7]->duration, 0.0);
    // meta holds the text event's meta type, 0x01.
    EXPECT_EQ(events[4]->meta, 0x01);
    EXPECT_EQ(events[8]->beats, 0.0);
    EXPECT_EQ(lines.back(), "INVALID EVENT (status): time 48000, type 8, length 3, bytes 00 00 00");

    // At 44100 samples a second.
    auto other = Sequence16::make16();
    // The same note at 44100 samples a second: one beat is 22050 samples, so 1.5 beats gives 33075
    // and the note-off at 2.0 beats gives 44100.
    auto n = addNode<MidiNoteEvent>(other, 0, 1.5);
    n->number = 60;
    n->velocity = 100;
    n->duration = 0.5f;
    linesPrintedBy([&] { events = other->nodesToAUMIDIEvent(44100.0, 0); });
    EXPECT_EQ(seen(events), (std::vector<Seen>{{33075, 8, {0x90, 60, 100}}, {44100, 8, {0x80, 60, 0}}}));
}

// A file of many system-exclusive events prints a bounded log: the first few
// events with their lines, then one line that counts the rest; every event converts.
TEST_F(RenderEventExport, ManySystemExclusiveEventsPrintTheFirstFewAndACount) {
    // Positions step by an eighth of a beat. The check on fewer than 100 lines makes sure no
    // per-event output slips past the budget for the remaining events.
    constexpr std::size_t COUNT = 1000;
    auto s = Sequence16::make16();
    for (std::size_t i = 0; i < COUNT; ++i) {
        auto n = addNode<SystemExclusiveEvent>(s, 0, static_cast<double>(i) / 8);
        n->data = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
        n->length = 6;
    }
    std::vector<AUMIDIEventExRef> events;
    const Lines lines = linesPrintedBy([&] { events = s->nodesToAUMIDIEvent(48000.0, 0); });
    EXPECT_EQ(events.size(), COUNT);
    // The dump prints each byte in hex, padded to two characters and followed by a space, so 0x09
    // and 0x01 show as " 9" and " 1".
    EXPECT_EQ(std::count(lines.begin(), lines.end(), " S Y S E X : length = 6 : F0 7E 7F  9  1 F7 "),
              static_cast<long>(LineBudget::SHOWN));
    EXPECT_LT(lines.size(), 100u);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "MIDISequence: " + std::to_string(COUNT - LineBudget::SHOWN) +
                                " more system-exclusive and user events were converted without a line each.");
}

// Each case builds one bad node on a plain sequence and checks only the last lines printed and the
// event count. A meta node needs both data and a length of at least 1. A system-exclusive node
// converts after its dump line. A user node is dumped first, then refused when its data starts
// with 0 or is empty.
TEST_F(RenderEventExport, MetaAndUserNodesThatCannotTravel) {
    struct Case {
        const char* name;
        std::function<void(const std::shared_ptr<MIDISequence>&)> add;
        Lines tail; // the last lines printed
        std::size_t events;
    };
    const Case cases[] = {
        {"meta without data", [](auto s) { addNode<MetaTextEvent>(s, 0, 0.0)->length = 3; },
         {"error: data count of meta is zero."}, 0},
        {"meta of length 0", [](auto s) { addNode<MetaTextEvent>(s, 0, 0.0)->data = {1}; },
         {"error: meta length is smaller than 1."}, 0},
        {"system exclusive", [](auto s) {
             auto n = addNode<SystemExclusiveEvent>(s, 0, 0.0);
             n->data = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
             n->length = 6;
         }, {" S Y S E X : length = 6 : F0 7E 7F  9  1 F7 "}, 1},
        {"user data led by 0", [](auto s) {
             auto n = addNode<UserEvent>(s, 0, 0.0);
             n->data = {0, 1};
             n->length = 2;
         }, {" U S E R E V E N T : length = 2 :  0  1 ", "error: data of user event is 0."}, 0},
        {"user data empty", [](auto s) { addNode<UserEvent>(s, 0, 0.0)->length = 2; },
         {" U S E R E V E N T : length = 2 : ", "error: user event length is smaller than 1."}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = MIDISequence::make();
        c.add(s);
        std::vector<AUMIDIEventExRef> events;
        const Lines lines = linesPrintedBy([&] { events = s->nodesToAUMIDIEvent(48000.0, 0); });
        ASSERT_GE(lines.size(), c.tail.size());
        EXPECT_EQ(Lines(lines.end() - c.tail.size(), lines.end()), c.tail);
        EXPECT_EQ(events.size(), c.events);
    }
    // A sequence whose node tree is null converts to an empty list without printing anything.
    auto s = MIDISequence::make();
    s->setSequenceNodeField(nullptr);
    EXPECT_TRUE(linesPrintedBy([&] { EXPECT_TRUE(s->nodesToAUMIDIEvent(48000.0, 0).empty()); }).empty());
}

// The one-argument overload returns plain AUMIDIEvent records; with no tempo event, beat 1 at
// 44100 is 22050 and beat 1.5 is 33075. A note of duration 0 gives its on and off at the same
// time. The tempo meta node becomes a three-byte record. The system-exclusive node at beat 2
// appears as F0 00 00 and is reported with an invalid-type line. The TempoEvent node adds no
// record.
TEST_F(RenderEventExport, PlatformRecords) {
    auto s = Sequence16::make16();
    auto note = addNode<MidiNoteEvent>(s, 0, 1.5);
    note->number = 60;
    note->velocity = 100;
    note->duration = 0.0f;
    auto program = addNode<MidiProgramChangeEvent>(s, 3, 0.0);
    program->channel = 3;
    program->value = 5;
    auto tempoMeta = addNode<MetaSetTempoEvent>(s, 0, 1.0);
    tempoMeta->data = {0x07, 0xA1, 0x20};
    tempoMeta->length = 3;
    auto sysex = addNode<SystemExclusiveEvent>(s, 2, 2.0);
    sysex->data = {0xF0, 0xF7};
    sysex->length = 2;
    addNode<TempoEvent>(s, 1, 0.0);
    std::vector<AUMIDIEvent> records;
    const Lines lines = linesPrintedBy([&] { records = s->nodesToAUMIDIEvent(44100.0); });
    EXPECT_EQ(seen(records), (std::vector<Seen>{{0, 8, {0xC3, 5}}, {22050, 8, {0xFD, 0x51, 0}},
                                                {33075, 8, {0x90, 60, 100}}, {33075, 8, {0x80, 60, 0}},
                                                {44100, 9, {0xF0, 0, 0}}}));
    EXPECT_EQ(lines, (Lines{"stop", "INVALID EVENT (type): time 44100, type 9, length 3, bytes F0 00 00"}));
}

// The file has 96 ticks per beat, with tempos of 500000 at beat 0 and 600000 at beat 1. After
// loading, musicSequenceToSequenceNode rebuilds the node tree that the export reads.
TEST_F(RenderEventExport, EndToEndFromACsvmidiFile) {
    moqtest::TempDir dir;
    const std::string mid = midiFileFromCsv(dir, "song",
        "0, 0, Header, 1, 2, 96\n"
        "1, 0, Start_track\n1, 0, Tempo, 500000\n1, 96, Tempo, 600000\n1, 96, End_track\n"
        "2, 0, Start_track\n"
        "2, 0, Program_c, 9, 3\n"
        "2, 0, Note_on_c, 9, 36, 100\n2, 48, Note_off_c, 9, 36, 0\n"
        "2, 96, Control_c, 1, 7, 99\n"
        "2, 96, Note_on_c, 1, 60, 90\n2, 192, Note_off_c, 1, 60, 10\n"
        "2, 192, End_track\n0, 0, End_of_file\n");
    auto s = Sequence16::make16();
    std::vector<AUMIDIEventExRef> events;
    linesPrintedBy([&] {
        s->loadFromFile(foundation::URL::fileURLWithPath(mid));
        s->musicSequenceToSequenceNode();
        events = s->nodesToAUMIDIEvent(48000.0, 1);
    });
    // Each tempo event appears at its own beat, but sample times after beat 1 still count 24000
    // per beat: the note-off at tick 192, beat 2, lands at 48000. The note-off velocity of 10 in
    // the file comes out as 0.
    const std::vector<Seen> expected{
        {0, 9, tempoBytes(0x78, 500000)},
        {0, 8, {0xC9, 3}},
        {0, 8, {0x99, 36, 100}},
        {12000, 8, {0x89, 36, 0}},
        {24000, 9, tempoBytes(0x64, 600000)},
        {24000, 8, {0xB1, 7, 99}},
        {24000, 8, {0x91, 60, 90}},
        {48000, 8, {0x81, 60, 0}},
    };
    EXPECT_EQ(seen(events), expected);
    // Only MIDI events are checked for the cable argument; the tempo events are skipped by this
    // test.
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i]->id, std::int64_t(i));
        if (events[i]->pEvent()->eventType == AURenderEventMIDI) {
            EXPECT_EQ(events[i]->pEvent()->cable, 1);
        }
    }
}
