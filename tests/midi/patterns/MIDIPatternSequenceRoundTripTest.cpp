// Pattern files through repeated loads and saves of one sequence, read by
// midicsv: every pattern, section and event stays, the file stays the same from
// save to save, and a grid that a file could not hold is refused when it is read.

#include "tests/midi/patterns/PatternTestHelpers.h"

#include "midi/model/EventNodes.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using Lines = std::vector<std::string>;

class PatternRoundTrip : public SequenceCoreTest {};

// One pattern track as the writer lays it out: channel, section, then the rows
// ("<tick>, <event>, <arguments>") and the end at the last row's tick.
struct PatternTrack {
    int section;
    int channel;
    Lines rows;
};

// The pattern tracks of a file, numbered from 2 on, as midicsv prints them.
std::string patternRows(const std::vector<PatternTrack>& tracks) {
    std::string out;
    int number = 2;
    for (const auto& t : tracks) {
        const std::string n = std::to_string(number++);
        out += n + ", 0, Start_track\n" + n + ", 0, Channel_prefix, " + std::to_string(t.channel) + "\n" + n +
               ", 0, Sequence_number, " + std::to_string(t.section) + "\n";
        std::string end = "0";
        for (const auto& row : t.rows) {
            out += n + ", " + row + "\n";
            end = row.substr(0, row.find(','));
        }
        out += n + ", " + end + ", End_track\n";
    }
    return out;
}

// The tempo track holds its tempo and then the given rows ("<tick>, <event>, <arguments>").
std::string csvFile(const std::vector<PatternTrack>& tracks, const Lines& tempoRows = {}) {
    std::string tempo = "1, 0, Start_track\n1, 0, Tempo, 500000\n";
    std::string end = "0";
    for (const auto& row : tempoRows) {
        tempo += "1, " + row + "\n";
        end = row.substr(0, row.find(','));
    }
    tempo += "1, " + end + ", End_track\n";
    return "0, 0, Header, 1, " + std::to_string(tracks.size() + 1) + ", 480\n" + tempo + patternRows(tracks) +
           "0, 0, End_of_file\n";
}

std::string midicsv(const std::string& mid) {
    const std::string csv = mid + ".csv";
    EXPECT_EQ(std::system(("midicsv '" + mid + "' '" + csv + "'").c_str()), 0) << "midicsv refused " << mid;
    std::ifstream in(csv);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// No failure or lost-track line: warnings about a growing grid are the reader's own.
void expectNoFailure(const Lines& lines, const std::string& when) {
    Lines failures;
    for (const auto& line : lines)
        if (line.find("Fehler") != std::string::npos || line.find("ERROR") != std::string::npos)
            failures.push_back(line);
    EXPECT_EQ(failures, Lines{}) << when;
}

const std::string NAME = "0, Title_t, \"New Pattern\"";

struct RoundTripCase {
    const char* name;
    std::vector<PatternTrack> file;
    // What the first save writes: the file's tracks, and a named first pattern for every
    // section that the file leaves without one.
    std::vector<PatternTrack> saved;
    std::size_t sections;
    // Rows of the file's tempo track after its tempo; a save keeps the track as it is.
    Lines tempoRows = {};
};

std::vector<RoundTripCase> roundTripCases() {
    const PatternTrack named0{0, 0, {NAME}};
    const std::vector<PatternTrack> kinds = {
        {0, 0, {"0, Title_t, \"Drums\"", "0, Control_c, 0, 7, 100"}},
        {0, 9, {"0, Program_c, 9, 5", "240, Control_c, 9, 10, 64", "1800, Poly_aftertouch_c, 9, 36, 20"}},
        {1, 0, {NAME}},
        {1, 2, {"480, Pitch_bend_c, 2, 8192", "960, Text_t, \"fill\"", "960, Channel_aftertouch_c, 2, 90"}},
        {1, 15, {"0, Marker_t, \"A\"", "120, System_exclusive, 3, 126, 127, 247"}},
    };
    const std::vector<PatternTrack> gaps = {named0, {3, 4, {"0, Control_c, 4, 7, 1"}}};
    const std::vector<PatternTrack> gapsSaved = {named0, {1, 0, {NAME}}, {2, 0, {NAME}}, {3, 0, {NAME}},
                                                 {3, 4, {"0, Control_c, 4, 7, 1"}}};
    // A first pattern without a name keeps none; one with only its selectors is empty and gets one.
    const std::vector<PatternTrack> unnamed = {{0, 0, {"0, Control_c, 0, 1, 2"}}, {1, 0, {}}, {1, 1, {"0, Control_c, 1, 1, 3"}}};
    const std::vector<PatternTrack> unnamedSaved = {{0, 0, {"0, Control_c, 0, 1, 2"}}, {1, 0, {NAME}},
                                                    {1, 1, {"0, Control_c, 1, 1, 3"}}};
    // Notes, overlapping and on several channels, with a release velocity; section 2 holds notes alone.
    const std::vector<PatternTrack> notes = {
        {0, 0, {NAME, "0, Note_on_c, 0, 60, 100", "240, Note_off_c, 0, 60, 0"}},
        {1, 3, {"0, Control_c, 3, 7, 5", "120, Note_on_c, 3, 64, 90", "480, Note_on_c, 3, 67, 80",
                "600, Note_off_c, 3, 64, 0", "960, Note_off_c, 3, 67, 64"}},
        {2, 9, {"0, Note_on_c, 9, 36, 127", "0, Note_on_c, 9, 42, 60", "60, Note_off_c, 9, 36, 0",
                "60, Note_off_c, 9, 42, 0"}},
    };
    const std::vector<PatternTrack> notesSaved = {notes[0], {1, 0, {NAME}}, notes[1], {2, 0, {NAME}}, notes[2]};
    // A foreign file's tempo track with metas and a note besides its tempo: the reader puts them in
    // pattern 0 of section 0, and the saved tempo track holds them, each once; no pattern track gets a copy.
    const Lines tempoMetas = {"0, Time_signature, 3, 2, 24, 8", "0, Key_signature, -2, \"major\"",
                              "0, Text_t, \"intro\"",         "0, Note_on_c, 0, 50, 80",
                              "240, Note_off_c, 0, 50, 0",      "1920, Marker_t, \"B\""};
    const std::vector<PatternTrack> foreign = {{0, 0, {"0, Control_c, 0, 7, 100"}},
                                               {1, 2, {"480, Note_on_c, 2, 62, 70", "720, Note_off_c, 2, 62, 0"}}};
    const std::vector<PatternTrack> foreignSaved = {foreign[0], {1, 0, {NAME}}, foreign[1]};
    // Without a track of its own, pattern 0 of section 0 holds the tempo track's metas and its name.
    const std::vector<PatternTrack> noFirst = {foreign[1]};
    const std::vector<PatternTrack> noFirstSaved = {named0, {1, 0, {NAME}}, foreign[1]};
    return {
        {"OneNamedSection", {named0}, {named0}, 1},
        {"NotesInPatterns", notes, notesSaved, 3},
        {"TempoTrackMetas", foreign, foreignSaved, 2, tempoMetas},
        {"TempoTrackMetasWithoutAFirstPattern", noFirst, noFirstSaved, 2, tempoMetas},
        {"EventKindsOnSeveralChannels", kinds, kinds, 2},
        {"SectionsTheFileSkips", gaps, gapsSaved, 4},
        {"FirstPatternsWithoutName", unnamed, unnamedSaved, 2},
    };
}

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class PatternRoundTripTable : public SequenceCoreTest, public ::testing::WithParamInterface<RoundTripCase> {};

} // namespace

TEST_P(PatternRoundTripTable, LoadsAndSavesKeepEveryPatternAndTheFile) {
    const RoundTripCase& c = GetParam();
    moqtest::TempDir dir;
    std::string path = midiFileFromCsv(dir, "input", csvFile(c.file, c.tempoRows));
    const std::string expected = csvFile(c.saved, c.tempoRows);
    auto s = quietPatternSequence();
    // One sequence loads and saves in turn, as an editor does.
    for (int cycle = 0; cycle < 4; ++cycle) {
        const auto url = foundation::URL::fileURLWithPath(path);
        expectNoFailure(linesPrintedBy([&] { s->loadFromFile(url); }), "load " + std::to_string(cycle));
        ASSERT_EQ(s->getSections().size(), c.sections) << "cycle " << cycle;
        path = dir.str() + "/save" + std::to_string(cycle) + ".mid";
        expectNoFailure(linesPrintedBy([&] { s->saveToFile(foundation::URL::fileURLWithPath(path)); }),
                        "save " + std::to_string(cycle));
        ASSERT_EQ(s->getLastSaveStatus(), noErr);
        EXPECT_EQ(midicsv(path), expected) << "cycle " << cycle;
        EXPECT_EQ(s->getNumberOfTracks(), static_cast<std::int64_t>(c.saved.size())) << "cycle " << cycle;
    }
}

INSTANTIATE_TEST_SUITE_P(Grids, PatternRoundTripTable, ::testing::ValuesIn(roundTripCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PatternRoundTrip, AThousandSectionGridWithNotesStaysTheSameThroughTwentySaves) {
    moqtest::TempDir dir;
    auto s = quietPatternSequence();
    std::size_t patterns = 0;
    linesPrintedBy([&] {
        for (std::uint16_t section = 0; section < 1000; ++section) {
            const auto channel = static_cast<std::uint8_t>(section % 16);
            const auto pattern = s->getPattern(section, channel);
            pattern->addEvent(controller(0.25 * channel, channel, section % 128));
            pattern->addEvent(std::make_shared<MidiNoteEvent>(0.5, 0.25f, channel, 60 + section % 12, 100, 0));
            patterns += channel == 0 ? 1 : 2; // the section's named first pattern, and this one
        }
    });
    const std::string first = dir.str() + "/first.mid";
    expectNoFailure(linesPrintedBy([&] { s->saveToFile(foundation::URL::fileURLWithPath(first)); }), "first save");
    const std::string bytes = fileBytes(first);
    const std::string csv = midicsv(first);
    EXPECT_NE(csv.find("0, 0, Header, 1, " + std::to_string(patterns + 1) + ", 480"), std::string::npos);
    EXPECT_NE(csv.find(", 840, Control_c, 7, 7, 103\n"), std::string::npos); // section 999: channel 7 at beat 1.75
    EXPECT_NE(csv.find(", 240, Note_on_c, 7, 63, 100\n"), std::string::npos);
    EXPECT_NE(csv.find(", 360, Note_off_c, 7, 63, 0\n"), std::string::npos);

    std::string path = first;
    for (int cycle = 1; cycle <= 20; ++cycle) {
        Lines lines = linesPrintedBy([&] { s->loadFromFile(foundation::URL::fileURLWithPath(path)); });
        path = dir.str() + "/cycle" + std::to_string(cycle) + ".mid";
        const Lines saved = linesPrintedBy([&] { s->saveToFile(foundation::URL::fileURLWithPath(path)); });
        lines.insert(lines.end(), saved.begin(), saved.end());
        expectNoFailure(lines, "cycle " + std::to_string(cycle));
        ASSERT_EQ(s->getSections().size(), 1000u) << "cycle " << cycle;
        ASSERT_TRUE(fileBytes(path) == bytes) << "cycle " << cycle << ": the file changed";
    }
    EXPECT_EQ(s->getNumberOfTracks(), static_cast<std::int64_t>(patterns));
}

namespace {

std::string readRefusal(const std::string& path) {
    return "MIDIPatternSequence::ERROR: The file '" + path +
           "' was not read: its grid needs more than 10000 tracks, one for each pattern with events, and a pattern "
           "file holds at most 10000.";
}

// One track that selects the given section: the grid grows to it, every section with its name.
std::string lastSectionFile(int section) {
    return csvFile({{section, 0, {"0, Control_c, 0, 7, 1"}}});
}

} // namespace

TEST_F(PatternRoundTrip, TheLargestGridThatLoadsSavesAndReadsBack) {
    moqtest::TempDir dir;
    auto s = quietPatternSequence();
    Lines lines = linesPrintedBy(
        [&] { s->loadFromFile(foundation::URL::fileURLWithPath(midiFileFromCsv(dir, "last", lastSectionFile(9999)))); });
    expectNoFailure(lines, "load");
    ASSERT_EQ(s->getSections().size(), 10000u);
    const std::string first = dir.str() + "/first.mid";
    expectNoFailure(linesPrintedBy([&] { s->saveToFile(foundation::URL::fileURLWithPath(first)); }), "save");
    ASSERT_EQ(s->getLastSaveStatus(), noErr);
    const std::string csv = midicsv(first);
    EXPECT_NE(csv.find("0, 0, Header, 1, 10001, 480\n"), std::string::npos);
    EXPECT_NE(csv.find("10001, 0, Channel_prefix, 0\n10001, 0, Sequence_number, 9999\n10001, 0, Control_c, 0, 7, 1\n"),
              std::string::npos);

    expectNoFailure(linesPrintedBy([&] { s->loadFromFile(foundation::URL::fileURLWithPath(first)); }), "reload");
    ASSERT_EQ(s->getSections().size(), 10000u);
    const auto& last = s->getSections()[9999]->patterns[0]->events;
    ASSERT_FALSE(last.empty());
    EXPECT_TRUE(std::dynamic_pointer_cast<MidiControllerEvent>(last.back()));
    const std::string second = dir.str() + "/second.mid";
    expectNoFailure(linesPrintedBy([&] { s->saveToFile(foundation::URL::fileURLWithPath(second)); }), "second save");
    EXPECT_EQ(fileBytes(second), fileBytes(first));

    // An edit that gives the full grid one more pattern is refused at the save; the file and the grid stay.
    s->getPattern(0, 1)->addEvent(controller(0.0, 1));
    lines = linesPrintedBy([&] { s->saveToFile(foundation::URL::fileURLWithPath(first)); });
    EXPECT_EQ(lines, Lines{"MIDIPatternSequence::ERROR: The grid was not saved to '" + first +
                           "': it needs 10001 tracks, one for each pattern with events, and a pattern file holds at "
                           "most 10000."});
    EXPECT_EQ(s->getLastSaveStatus(), paramErr);
    EXPECT_EQ(fileBytes(first), fileBytes(second));
    EXPECT_EQ(s->getSections().size(), 10000u);
}

TEST_F(PatternRoundTrip, AFileWhoseGridCouldNotBeSavedIsRefusedWithOneLine) {
    moqtest::TempDir dir;
    // Sixteen channels over 700 sections: few sections, but more patterns than a file holds.
    std::vector<PatternTrack> channels;
    for (int c = 0; c < 16; ++c) {
        PatternTrack t{0, c, {}};
        for (int section = 0; section < 700; ++section) {
            t.rows.push_back(std::to_string(section) + ", Sequence_number, " + std::to_string(section));
            t.rows.push_back(std::to_string(section) + ", Control_c, " + std::to_string(c) + ", 7, 1");
        }
        channels.push_back(t);
    }
    const struct {
        const char* name;
        std::string csv;
    } files[] = {
        {"section10000", lastSectionFile(10000)},
        {"section65533", lastSectionFile(65533)},
        {"channels", csvFile(channels)},
    };
    for (const auto& f : files) {
        const std::string path = midiFileFromCsv(dir, f.name, f.csv);
        auto s = quietPatternSequence();
        const Lines lines = linesPrintedBy([&] { s->loadFromFile(foundation::URL::fileURLWithPath(path)); });
        Lines failures;
        for (const auto& line : lines)
            if (line.find("ERROR") != std::string::npos || line.find("Fehler") != std::string::npos)
                failures.push_back(line);
        EXPECT_EQ(failures, Lines{readRefusal(path)}) << f.name;
        // As after a file that does not load: one fresh section, and nothing of the file to save.
        EXPECT_EQ(s->getSections().size(), 1u) << f.name;
        EXPECT_EQ(s->getNumberOfTracks(), 0) << f.name;
    }
}
