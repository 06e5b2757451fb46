// Reading a pattern sequence: selection by the last Sequence Number and Channel
// Prefix across tracks, the conversion of every event type, limits, bad files and
// a write-read round trip.

#include "tests/midi/patterns/PatternTestHelpers.h"
#include "tests/midi/sequence/RecordingDelegate.h"

#include "midi/model/EventNodes.h"

#include <cstring>

namespace {

using Lines = std::vector<std::string>;
const char* const START = "--------------------------------- Pattern Sequence ------------------------------------START";
const char* const STOP = "--------------------------------- Pattern Sequence -------------------------------------STOP";

class PatternReader : public SequenceCoreTest {};

const char* const TEMPO_CHUNK = "1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, End_track\n";

std::string csvFile(int tracks, const std::string& body) {
    return "0, 0, Header, 1, " + std::to_string(tracks) + ", 480\n" + TEMPO_CHUNK + body + "0, 0, End_of_file\n";
}

struct Loaded {
    std::shared_ptr<MIDIPatternSequence> sequence = quietPatternSequence();
    Lines lines;
    void load(const std::string& path) {
        lines = linesPrintedBy([&] { sequence->loadFromFile(foundation::URL::fileURLWithPath(path)); });
    }
    std::vector<std::shared_ptr<EventNode>>& at(std::uint16_t section, std::uint8_t channel) {
        return sequence->getSections().at(section)->patterns.at(channel)->events;
    }
};

template <class T>
bool is(const std::shared_ptr<EventNode>& node) {
    return node && typeid(*node) == typeid(T);
}

} // namespace

TEST_F(PatternReader, SelectorsChooseThePatternAndTheSectionFollowsTheLastNumber) {
    moqtest::TempDir dir;
    Loaded r;
    r.load(midiFileFromCsv(dir, "select", csvFile(2,
        "2, 0, Start_track\n2, 0, Channel_prefix, 3\n2, 0, Sequence_number, 2\n"
        "2, 480, Control_c, 0, 7, 99\n2, 480, End_track\n")));
    // A file's sequence number is valid: the grid grows to it without a warning.
    EXPECT_EQ(countLine(r.lines, SECTION_WARNING), 0u);
    EXPECT_EQ(countLine(r.lines, START), 1u);
    ASSERT_EQ(r.sequence->getSections().size(), 3u);
    // The prefix is read while section 0 is still selected.
    ASSERT_EQ(r.at(0, 3).size(), 1u);
    EXPECT_TRUE(is<MetaChannelPrefixEvent>(r.at(0, 3)[0]));
    ASSERT_EQ(r.at(2, 3).size(), 2u);
    EXPECT_TRUE(is<MetaSequenceNumberEvent>(r.at(2, 3)[0]));
    EXPECT_TRUE(is<MidiControllerEvent>(r.at(2, 3)[1]));
    EXPECT_EQ(r.at(2, 3)[1]->position, 1.0);
    EXPECT_EQ(r.sequence->getCurrentPattern(), r.sequence->getSections()[2]->patterns[3]);
    EXPECT_EQ(r.sequence->getCurrentPatternIndex(), 2);
    EXPECT_EQ(r.sequence->getCurrentChannelIndex(), 3);
}

TEST_F(PatternReader, SequenceNumbersAreReadMostSignificantByteFirst) {
    moqtest::TempDir dir;
    Loaded wide;
    wide.load(midiFileFromCsv(dir, "wide", csvFile(2,
        "2, 0, Start_track\n2, 0, Sequence_number, 256\n2, 0, Control_c, 0, 7, 1\n2, 0, End_track\n")));
    EXPECT_EQ(wide.sequence->getSections().size(), 257u);
    // Sections the reader makes name nothing: the number, then the file's controller.
    ASSERT_EQ(wide.at(256, 0).size(), 2u);
    EXPECT_TRUE(is<MetaSequenceNumberEvent>(wide.at(256, 0)[0]));
    EXPECT_TRUE(is<MidiControllerEvent>(wide.at(256, 0)[1]));
    EXPECT_TRUE(wide.at(0, 0).empty());

    Loaded empty;
    empty.load(midiFileFromCsv(dir, "empty", csvFile(2,
        "2, 0, Start_track\n2, 0, Unknown_meta_event, 0, 0\n2, 0, Control_c, 0, 7, 1\n2, 0, End_track\n")));
    EXPECT_EQ(empty.sequence->getSections().size(), 1u);
    EXPECT_EQ(countLine(empty.lines, "Fehler: Das Sequenznummer Event ist nicht initialisiert."), 1u);
    ASSERT_EQ(empty.at(0, 0).size(), 2u); // the number, then the controller
    EXPECT_TRUE(is<MetaSequenceNumberEvent>(empty.at(0, 0)[0]));
}

TEST_F(PatternReader, GridEventsBeforeAnySelectorAndInALaterTrackFollowTheLastSelection) {
    moqtest::TempDir dir;
    Loaded r;
    r.load(midiFileFromCsv(dir, "carry", csvFile(3,
        "2, 0, Start_track\n2, 0, Control_c, 1, 7, 1\n2, 0, Channel_prefix, 4\n2, 0, Sequence_number, 1\n"
        "2, 0, End_track\n"
        "3, 0, Start_track\n3, 240, Control_c, 2, 7, 2\n3, 240, Note_on_c, 2, 60, 90\n3, 480, Note_off_c, 2, 60, 0\n"
        "3, 480, End_track\n")));
    // The controller fills pattern 0 of section 0: the name the reader gave the section gives way.
    ASSERT_EQ(r.at(0, 0).size(), 1u);
    EXPECT_TRUE(is<MidiControllerEvent>(r.at(0, 0)[0]));
    ASSERT_EQ(r.at(1, 4).size(), 3u);
    const auto carried = std::dynamic_pointer_cast<MidiControllerEvent>(r.at(1, 4)[1]);
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->channel, 2);
    EXPECT_EQ(carried->value, 2);
    // A note goes to the node tree by track index, and a node of its own to the selected pattern.
    const auto note = r.sequence->getSequenceNode()->getTrack(0)->getNotes();
    ASSERT_EQ(note.size(), 1u);
    EXPECT_EQ(note[0]->position, 0.5);
    const auto inPattern = std::dynamic_pointer_cast<MidiNoteEvent>(r.at(1, 4)[2]);
    ASSERT_TRUE(inPattern);
    EXPECT_NE(inPattern, note[0]);
    EXPECT_EQ(inPattern->position, 0.5);
    EXPECT_EQ(inPattern->number, 60);
    EXPECT_EQ(inPattern->velocity, 90);
    EXPECT_EQ(inPattern->duration, 0.5f);
    EXPECT_EQ(inPattern->pattern.lock(), r.sequence->getSections()[1]->patterns[4]);
}

TEST_F(PatternReader, EveryEventTypeBecomesItsNode) {
    auto s = quietPatternSequence();
    auto delegate = std::make_shared<RecordingDelegate>();
    s->setDelegate(delegate);
    MusicTrack track;
    ASSERT_EQ(MusicSequenceNewTrack(s->getMusicSequenceField(), &track), noErr);
    const auto meta = [&](double at, std::uint8_t type, const std::string& text) {
        std::vector<std::uint8_t> record(MIDIMetaEventEx::dataOffset + text.size() + 4, 0);
        record[0] = type;
        const auto length = static_cast<std::uint32_t>(text.size());
        std::memcpy(record.data() + 4, &length, 4);
        std::memcpy(record.data() + MIDIMetaEventEx::dataOffset, text.data(), text.size());
        ASSERT_EQ(MusicTrackNewMetaEvent(track, at, reinterpret_cast<const MIDIMetaEvent*>(record.data())), noErr);
    };
    const auto channel = [&](double at, std::uint8_t status, std::uint8_t d1, std::uint8_t d2) {
        const MIDIChannelMessage m{status, d1, d2, 0};
        ASSERT_EQ(MusicTrackNewMIDIChannelEvent(track, at, &m), noErr);
    };
    meta(0.0, 0x08, "prog");
    meta(0.0, 0x09, "dev");
    meta(0.0, 0x60, "x");
    channel(1.0, 0x93, 60, 1);
    channel(1.0, 0xF8, 0, 0);
    channel(1.0, 0xE2, 0x00, 0x40);
    // A user record announcing 2000 bytes, all of them there.
    std::vector<std::uint8_t> user(4 + 2000, 0x55);
    const std::uint32_t userLength = 2000;
    std::memcpy(user.data(), &userLength, 4);
    ASSERT_EQ(MusicSequenceTestHooks::insertEvent(track, 2.0, kMusicEventType_User, user.data(),
                                                  static_cast<std::uint32_t>(user.size())), noErr);
    const ExtendedNoteOnEvent extended{7, 0, 4.0f, {2, 60.0f, 100.0f}};
    ASSERT_EQ(MusicTrackNewExtendedNoteEvent(track, 12.5, &extended), noErr);
    // A record-less event of a kind that needs one.
    ASSERT_EQ(MusicSequenceTestHooks::insertEvent(track, 3.0, kMusicEventType_MIDIChannelMessage, nullptr, 0), noErr);

    const Lines lines = linesPrintedBy([&] { s->musicTrackToPatterns(); });

    // The sequence's own events: the name the reader gave the section gave way to them.
    const auto& grid = s->getSections()[0]->patterns[0]->events;
    ASSERT_EQ(grid.size(), 5u);
    EXPECT_TRUE(is<MetaProgramNameEvent>(grid[0]));
    EXPECT_EQ(std::static_pointer_cast<MetaEvent>(grid[0])->type, 0x08);
    EXPECT_TRUE(is<MetaDeviceNameEvent>(grid[1]));
    EXPECT_EQ(std::static_pointer_cast<MetaEvent>(grid[1])->type, 0x09);
    ASSERT_TRUE(is<MetaUnknownEvent>(grid[2]));
    EXPECT_EQ(std::static_pointer_cast<MetaEvent>(grid[2])->type, 0x60); // kept, to be written back
    EXPECT_TRUE(is<UnknownEvent>(grid[3]));
    const auto bend = std::dynamic_pointer_cast<MidiPitchBendEvent>(grid[4]);
    ASSERT_TRUE(bend);
    EXPECT_EQ(bend->channel, 2);
    EXPECT_EQ(bend->bend->msb, 0x00);
    EXPECT_EQ(bend->bend->lsb, 0x40);
    const auto users = s->getSequenceNode()->getTrack(0)->getElementsOfClass<UserEvent>();
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0]->length, 2000u);
    EXPECT_EQ(users[0]->data.size(), 1024u);
    EXPECT_EQ(s->getSequenceLength(), 12.5);
    EXPECT_EQ(countLine(lines, "Warnung: Unbekanntes Meta Event erhalten."), 1u);
    EXPECT_EQ(countLine(lines, "Fehler: Es wurde ein NULL Pointer als Event übergeben!"), 1u);
    EXPECT_EQ(delegate->names(), (Lines{"MetaProgramNameEvent", "MetaDeviceNameEvent", "MetaUnknownEvent",
                                        "UnknownEvent", "PitchBendEvent", "UserEvent"}));
}

TEST_F(PatternReader, ASequenceWithMoreTracksThanTheMaximumIsNotReadAtAll) {
    auto s = quietPatternSequence();
    linesPrintedBy([&] { s->clearAllSections(); });
    for (int i = 0; i < 5; ++i) {
        MusicTrack track;
        ASSERT_EQ(MusicSequenceNewTrack(s->getMusicSequenceField(), &track), noErr);
        const MIDIChannelMessage m{0xB0, 7, static_cast<std::uint8_t>(i), 0};
        ASSERT_EQ(MusicTrackNewMIDIChannelEvent(track, 0.0, &m), noErr);
    }
    s->setMaxTracks(3);
    const Lines lines = linesPrintedBy([&] { s->musicTrackToPatterns(); });
    EXPECT_EQ(countLine(lines, "MIDIPatternSequence::ERROR: The sequence was not read: it holds 5 tracks besides the "
                               "tempo track, and a pattern file holds at most 3."),
              1u);
    // Not one of the tracks is read: one fresh section in a fresh sequence.
    ASSERT_EQ(s->getSections().size(), 1u);
    EXPECT_TRUE(s->getSections()[0]->patterns[0]->getControllers(7).empty());
    EXPECT_EQ(s->getNumberOfTracks(), 0);
}

TEST_F(PatternReader, AnUnloadableFileEndsWithOneFreshSection) {
    moqtest::TempDir dir;
    const auto bad = dir.write("bad.mid", std::string("MThd\0\0\0\6\0\1\0\2", 12));
    Loaded r;
    r.load(bad.string());
    EXPECT_EQ(countLine(r.lines, START), 1u);
    EXPECT_EQ(countLine(r.lines, STOP), 1u);
    ASSERT_EQ(r.sequence->getSections().size(), 1u);
    EXPECT_EQ(r.at(0, 0).size(), 1u);
    EXPECT_EQ(r.sequence->getNumberOfTracks(), 16);
}

TEST_F(PatternReader, AWrittenGridReadsBackIntoItsPatterns) {
    moqtest::TempDir dir;
    const std::string mid = dir.str() + "/grid.mid";
    auto s = quietPatternSequence();
    linesPrintedBy([&] {
        s->getPattern(1, 9)->addEvent(controller(0.5, 9, 3));
        s->getPattern(1, 2)->addEvent(controller(1.5, 2, 4));
        s->saveToFile(foundation::URL::fileURLWithPath(mid));
    });
    Loaded r;
    r.load(mid);
    // Tracks in order (0,0), (1,0), (1,2), (1,9); each prefix is read while the
    // previous track's section is still selected.
    const auto classes = [&](std::uint16_t section, std::uint8_t channel) {
        Lines out;
        for (const auto& n : r.at(section, channel)) out.push_back(typeid(*n).name());
        return out;
    };
    const std::string name = typeid(MetaTrackNameEvent).name();
    const std::string prefix = typeid(MetaChannelPrefixEvent).name();
    const std::string number = typeid(MetaSequenceNumberEvent).name();
    const std::string control = typeid(MidiControllerEvent).name();
    // The file names its patterns: the names the reader gave sections 0 and 1 gave way.
    EXPECT_EQ(classes(0, 0), (Lines{prefix, number, name, prefix}));
    EXPECT_EQ(classes(1, 0), (Lines{number, name}));
    EXPECT_EQ(classes(1, 2), (Lines{prefix, number, control}));
    EXPECT_EQ(classes(1, 9), (Lines{prefix, number, control}));
    EXPECT_TRUE(r.at(0, 2).empty());
    EXPECT_EQ(r.at(1, 9)[2]->position, 0.5);
    EXPECT_EQ(std::static_pointer_cast<MidiControllerEvent>(r.at(1, 2)[2])->value, 4);
}

namespace {

struct PrefixCase {
    const char* name;
    std::string body;     // the file's tracks after the tempo track
    int tracks;           // the header's count
    std::size_t dropped;  // the events no pattern takes
    std::size_t sections; // the grid after the read
};

} // namespace

// A Channel Prefix of 16 or more selects no pattern: what follows it until the next prefix is left out, and
// one line names the file, how many events besides the prefixes and why (none, no line). The rest loads, and saves and reads back unchanged.
TEST_F(PatternReader, EventsAfterAChannelPrefixPastFifteenAreLeftOutWithOneLineNamingTheFile) {
    const PrefixCase cases[] = {
        {"prefix16",
         "2, 0, Start_track\n2, 0, Channel_prefix, 2\n2, 0, Control_c, 2, 7, 1\n2, 0, Channel_prefix, 16\n"
         "2, 0, Sequence_number, 3\n2, 0, Control_c, 0, 7, 2\n2, 0, Note_on_c, 0, 60, 90\n2, 240, Note_off_c, 0, 60, 0\n"
         "2, 240, End_track\n",
         2, 3, 1},
        {"prefix255InALaterTrack",
         "2, 0, Start_track\n2, 0, Channel_prefix, 1\n2, 0, Control_c, 1, 7, 1\n2, 0, End_track\n"
         "3, 0, Start_track\n3, 0, Channel_prefix, 255\n3, 0, Control_c, 0, 7, 2\n3, 0, Channel_prefix, 4\n"
         "3, 0, Control_c, 4, 7, 3\n3, 0, End_track\n",
         3, 1, 1},
        // The prefixes are the reason, not events left out: one note, however many prefixes led to it.
        {"oneNote",
         "2, 0, Start_track\n2, 0, Note_on_c, 0, 60, 90\n2, 0, Channel_prefix, 16\n2, 0, Channel_prefix, 20\n"
         "2, 0, Note_on_c, 0, 62, 90\n2, 240, Note_off_c, 0, 62, 0\n2, 240, Note_off_c, 0, 60, 0\n2, 240, End_track\n",
         2, 1, 1},
        {"onlyThePrefix",
         "2, 0, Start_track\n2, 0, Control_c, 0, 7, 1\n2, 0, Channel_prefix, 20\n2, 0, End_track\n", 2, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        moqtest::TempDir dir;
        const std::string path = midiFileFromCsv(dir, c.name, csvFile(c.tracks, c.body));
        Loaded r;
        r.load(path);
        Lines said;
        for (const auto& line : r.lines)
            if (line.find("Fehler") != std::string::npos || line.find("Warnung") != std::string::npos ||
                line.find("WARNING") != std::string::npos || line.find("ERROR") != std::string::npos)
                said.push_back(line);
        const Lines expected{"MIDIPatternSequence::WARNING: The file '" + path + "' was read without " +
                             std::to_string(c.dropped) + (c.dropped == 1 ? " event" : " events") +
                             ": a Channel Prefix of 16 or more selects no pattern, a pattern's channel is 0 to 15."};
        EXPECT_EQ(said, c.dropped == 0 ? Lines{} : expected);
        EXPECT_EQ(r.sequence->getSections().size(), c.sections);

        // What was read saves and reads back into the same patterns, without a line.
        const std::string saved = dir.str() + "/saved.mid";
        const auto count = [](const MIDIPatternSequence& s) {
            std::size_t events = 0;
            for (const auto& section : s.getSections())
                for (std::size_t ch = 0; ch < section->patterns.size(); ++ch)
                    if (section->patterns.isMade(ch))
                        for (const auto& e : section->patterns[ch]->events)
                            events += e && !is<MetaChannelPrefixEvent>(e) && !is<MetaSequenceNumberEvent>(e) ? 1 : 0;
            return events;
        };
        const std::size_t events = count(*r.sequence);
        linesPrintedBy([&] { r.sequence->saveToFile(foundation::URL::fileURLWithPath(saved)); });
        Loaded back;
        back.load(saved);
        for (const auto& line : back.lines) EXPECT_EQ(line.find("WARNING"), std::string::npos) << line;
        EXPECT_EQ(back.sequence->getSections().size(), c.sections);
        EXPECT_EQ(count(*back.sequence), events);
    }
}
