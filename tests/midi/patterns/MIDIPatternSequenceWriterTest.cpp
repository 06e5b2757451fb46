// Writing a pattern sequence: one track per written pattern with its header
// pair, offsets kept out of the events, rewrites, and the file peers read.

#include "tests/midi/patterns/PatternTestHelpers.h"

#include "midi/model/EventNodes.h"

#include <fstream>
#include <iterator>

namespace {

using Lines = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

class PatternWriter : public SequenceCoreTest {};

// The track a pattern is linked to, event by event.
std::vector<TrackEvent> linked(const std::shared_ptr<PatternNode>& pattern) { return trackEvents(pattern->link); }

// Event bytes here start at the meta type, with no FF or length: 0x20 is Channel Prefix and 0x00
// is Sequence Number, whose section is split high byte first, so section 258 gives {0x00, 0x01,
// 0x02}.
void expectHeader(const std::vector<TrackEvent>& events, std::uint8_t channel, std::uint16_t section) {
    // An ASSERT inside a void helper returns only from the helper, so the calling test keeps
    // running after a failure here.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0].bytes, (Bytes{0x20, channel}));
    EXPECT_EQ(events[1].bytes, (Bytes{0x00, static_cast<std::uint8_t>(section >> 8), static_cast<std::uint8_t>(section)}));
    EXPECT_EQ(events[0].time, 0.0);
    EXPECT_EQ(events[1].time, 0.0);
}

// The extra parentheses keep the declaration from parsing as a function. A file that fails to open
// gives an empty vector.
Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

// A fresh sequence holds one named pattern in section 0, channel 0.
TEST_F(PatternWriter, AFreshSequenceSavesTheTempoTrackAndOnePatternTrack) {
    moqtest::TempDir dir;
    const std::string mid = dir.str() + "/fresh.mid";
    auto s = quietPatternSequence();
    linesPrintedBy([&] { s->saveToFile(foundation::URL::fileURLWithPath(mid)); });
    const Bytes file = readBytes(mid);
    // Delta 0 before each: Channel Prefix 0, Sequence Number 0 (two bytes), the name.
    Bytes expected = {0x00, 0xFF, 0x20, 0x01, 0x00, 0x00, 0xFF, 0x00, 0x02, 0x00, 0x00, 0x00, 0xFF, 0x03, 0x0B};
    // The 11 characters of the name match the length byte 0x0B written just before them.
    for (char ch : std::string("New Pattern")) expected.push_back(static_cast<std::uint8_t>(ch));
    // The header and name may sit anywhere in the file, so the test searches for the run of bytes
    // instead of checking a fixed position.
    EXPECT_NE(std::search(file.begin(), file.end(), expected.begin(), expected.end()), file.end());
    const std::string csvPath = dir.str() + "/fresh.csv";
    // This needs midicsv on the PATH; a nonzero exit fails the test before the CSV is read.
    ASSERT_EQ(std::system(("midicsv '" + mid + "' '" + csvPath + "'").c_str()), 0);
    std::ifstream in(csvPath);
    const std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // In midicsv's Header line, 1 is the file format and 2 is the track count, meaning the tempo
    // track plus one pattern track.
    EXPECT_NE(csv.find("0, 0, Header, 1, 2, "), std::string::npos) << csv;
    // midicsv numbers tracks from 1, so track 2 is the pattern track.
    EXPECT_NE(csv.find("2, 0, Channel_prefix, 0\n2, 0, Sequence_number, 0\n2, 0, Title_t, \"New Pattern\""),
              std::string::npos)
        << csv;
}

TEST_F(PatternWriter, EachNonEmptyPatternGetsATrackWithItsChannelAndSection) {
    auto s = quietPatternSequence();
    std::shared_ptr<PatternNode> zero, nine, late;
    linesPrintedBy([&] {
        // The first argument is the section and the second is the channel; the header checks below
        // bear this out.
        zero = s->getPattern(1, 0);
        nine = s->getPattern(1, 9);
        late = s->getPattern(2, 3);
        zero->addEvent(controller(0.0));
        nine->addEvent(controller(1.0, 9));
        late->addEvent(controller(0.0));
        late->addEvent(controller(3.75));
        // An event's own channel does not choose the track: the pattern does.
        s->getPattern(0, 2)->addEvent(controller(0.5, 5));
        s->updateSequence();
    });
    // Sections 1 and 2 write their named first patterns too.
    EXPECT_EQ(s->getNumberOfTracks(), 6);
    expectHeader(linked(zero), 0, 1);
    expectHeader(linked(nine), 9, 1);
    EXPECT_EQ(nine->channel, 9);
    // Sections start 4 apart, so section 1 starts at 4.0 and section 2 at 8.0.
    EXPECT_EQ(nine->offset, 4.0);
    const auto lateEvents = linked(late);
    expectHeader(lateEvents, 3, 2);
    // Four events are the header pair plus the two controllers; no name is written for a pattern
    // that is not first in its section.
    ASSERT_EQ(lateEvents.size(), 4u);
    // The time stays 3.75 although the pattern's offset is 8.0, because the offset is not added to
    // event times.
    EXPECT_EQ(lateEvents[3].time, 3.75);
    EXPECT_EQ(late->offset, 8.0);
    const auto fifth = linked(s->getSections()[0]->patterns[2]);
    ASSERT_EQ(fifth.size(), 3u);
    // 0xB5 is a control change on channel 5, taken from the event itself, even though the event
    // sits on pattern 2's track.
    EXPECT_EQ(fifth[2].bytes, (Bytes{0xB5, 7, 1}));
    EXPECT_TRUE(s->getSections()[1]->patterns[1]->isEmpty());
    // A pattern that was never touched stays empty and gets no track.
    EXPECT_FALSE(s->getSections()[1]->patterns[1]->link);
}

TEST_F(PatternWriter, WritingAgainReplacesHeaderAndTrack) {
    moqtest::TempDir dir;
    auto s = quietPatternSequence();
    auto pattern = s->getPattern(0, 0);
    linesPrintedBy([&] {
        s->saveToFile(foundation::URL::fileURLWithPath(dir.str() + "/a.mid"));
        s->saveToFile(foundation::URL::fileURLWithPath(dir.str() + "/b.mid"));
    });
    // The header and name live in the pattern itself, and the second save does not add them again.
    ASSERT_EQ(pattern->events.size(), 3u);
    EXPECT_TRUE(std::dynamic_pointer_cast<MetaChannelPrefixEvent>(pattern->events[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<MetaSequenceNumberEvent>(pattern->events[1]));
    EXPECT_TRUE(std::dynamic_pointer_cast<MetaTrackNameEvent>(pattern->events[2]));
    // The first save's track is gone: the only track is the new one.
    EXPECT_EQ(s->getNumberOfTracks(), 1);
    const auto events = linked(pattern);
    ASSERT_EQ(events.size(), 3u);
    expectHeader(events, 0, 0);
    // 0x03 is the Track Name meta type.
    EXPECT_EQ(events[2].bytes[0], 0x03);
}

TEST_F(PatternWriter, UpdateTrackWritesEmptyPatternsAndRefusesChannelSixteen) {
    auto s = quietPatternSequence();
    // Asking for section 2 creates sections 0 to 2.
    linesPrintedBy([&] { s->getPattern(2, 0); });
    // Channels run from 0 to 15, so 16 is refused and no track is written.
    EXPECT_EQ(linesPrintedBy([&] { s->updateTrack(16); }),
              Lines{"Fehler: Mit dem Pattern Index (Kanal) stimmt etwas nicht."});
    EXPECT_EQ(s->getNumberOfTracks(), 1);
    linesPrintedBy([&] { s->updateTrack(15); });
    // Pattern 15 in each of the three sections gets a track even though it is empty: 1 + 3 = 4.
    EXPECT_EQ(s->getNumberOfTracks(), 4);
    for (std::uint16_t section = 0; section < 3; ++section) {
        const auto pattern = s->getSections()[section]->patterns[15];
        EXPECT_EQ(pattern->events.size(), 2u);
        const auto events = linked(pattern);
        EXPECT_EQ(events.size(), 2u);
        expectHeader(events, 15, section);
    }
    // Only sections 0 to 2 exist, so section 3 is refused.
    EXPECT_EQ(linesPrintedBy([&] { s->updateSection(3); }),
              Lines{"Fehler: Mit der Anzahl der Sektionen stimmt etwas nicht."});
    EXPECT_EQ(s->getNumberOfTracks(), 4);
}

TEST_F(PatternWriter, AMissingTrackOrPatternIsNamed) {
    auto s = quietPatternSequence();
    const auto pattern = s->getPattern(0, 0);
    EXPECT_EQ(linesPrintedBy([&] { s->patternNodeToMusicTrack(nullptr, MusicTrack()); }),
              Lines{"Fehler: Das Quell Pattern ist undefiniert."});
    EXPECT_EQ(linesPrintedBy([&] { s->patternNodeToMusicTrack(pattern, MusicTrack()); }),
              Lines{"Fehler: Die Ziel Spur ist undefiniert."});
    // A refused new track leaves the link none and nothing is written.
    MusicSequenceTestHooks::failNextCalls("MusicSequenceNewTrack", 1, -50);
    const Lines lines = linesPrintedBy([&] { s->updateSection(0); });
    EXPECT_FALSE(pattern->link);
    EXPECT_EQ(countLine(lines, "Fehler: Die Ziel Spur ist undefiniert."), 1u);
    // Nothing was saved before this point, so no tracks exist.
    EXPECT_EQ(s->getNumberOfTracks(), 0);
}
