// Pattern files through repeated loads and saves of one sequence, read by
// midicsv: every pattern, section and event stays, the file stays the same from
// save to save, and a grid that a file could not hold is refused when it is read.

#include "tests/midi/patterns/PatternTestHelpers.h"

#include "midi/model/EventNodes.h"
#include "platform/sequence/MusicSequenceTestHooks.h"

#include <filesystem>
#include <functional>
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
    // What the first save writes: the file's tracks, but none that holds nothing besides its selectors.
    std::vector<PatternTrack> saved;
    std::size_t sections;
    // Rows of the file's tempo track after its tempo; a save keeps the track as it is.
    Lines tempoRows = {};
};

// A System_exclusive row of `bytes` data bytes (its closing F7 among them).
std::string sysEx(int bytes) {
    std::string row = "System_exclusive, " + std::to_string(bytes);
    for (int i = 1; i < bytes; ++i) row += ", " + std::to_string(i % 128);
    return row + ", 247";
}

std::vector<RoundTripCase> roundTripCases() {
    const PatternTrack named0{0, 0, {NAME}};
    const std::vector<PatternTrack> kinds = {
        {0, 0, {"0, Title_t, \"Drums\"", "0, Control_c, 0, 7, 100"}},
        {0, 9, {"0, Program_c, 9, 5", "240, Control_c, 9, 10, 64", "1800, Poly_aftertouch_c, 9, 36, 20"}},
        {1, 0, {NAME}},
        {1, 2, {"480, Pitch_bend_c, 2, 8192", "960, Text_t, \"fill\"", "960, Channel_aftertouch_c, 2, 90"}},
        {1, 15, {"0, Marker_t, \"A\"", "120, System_exclusive, 3, 126, 127, 247"}},
    };
    // Sections the file skips are made, but name nothing and are not written.
    const std::vector<PatternTrack> gaps = {named0, {3, 4, {"0, Control_c, 4, 7, 1"}}};
    // A first pattern without a name keeps none; one with only its selectors is empty and not written.
    const std::vector<PatternTrack> unnamed = {{0, 0, {"0, Control_c, 0, 1, 2"}}, {1, 0, {}}, {1, 1, {"0, Control_c, 1, 1, 3"}}};
    const std::vector<PatternTrack> unnamedSaved = {unnamed[0], unnamed[2]};
    // Notes, overlapping and on several channels, with a release velocity; section 2 holds notes alone.
    const std::vector<PatternTrack> notes = {
        {0, 0, {NAME, "0, Note_on_c, 0, 60, 100", "240, Note_off_c, 0, 60, 0"}},
        {1, 3, {"0, Control_c, 3, 7, 5", "120, Note_on_c, 3, 64, 90", "480, Note_on_c, 3, 67, 80",
                "600, Note_off_c, 3, 64, 0", "960, Note_off_c, 3, 67, 64"}},
        {2, 9, {"0, Note_on_c, 9, 36, 127", "0, Note_on_c, 9, 42, 60", "60, Note_off_c, 9, 36, 0",
                "60, Note_off_c, 9, 42, 0"}},
    };
    // A foreign file's tempo track with metas and a note besides its tempo: the reader puts them in
    // pattern 0 of section 0, and the saved tempo track holds them, each once; no pattern track gets a copy.
    const Lines tempoMetas = {"0, Time_signature, 3, 2, 24, 8", "0, Key_signature, -2, \"major\"",
                              "0, Text_t, \"intro\"",         "0, Note_on_c, 0, 50, 80",
                              "240, Note_off_c, 0, 50, 0",      "1920, Marker_t, \"B\""};
    const std::vector<PatternTrack> foreign = {{0, 0, {"0, Control_c, 0, 7, 100"}},
                                               {1, 2, {"480, Note_on_c, 2, 62, 70", "720, Note_off_c, 2, 62, 0"}}};
    // Without a track of its own, pattern 0 of section 0 holds only the tempo track's events.
    const std::vector<PatternTrack> noFirst = {foreign[1]};
    // A tempo track that selects a section: its events stand in that section, and the track keeps the number.
    const Lines tempoSelects = {"0, Sequence_number, 2", "0, Time_signature, 6, 3, 24, 8", "960, Text_t, \"two\""};
    // Far section numbers in small files: the grid grows to them, and the save is as small as the file.
    const std::vector<PatternTrack> farApart = {{0, 0, {"0, Control_c, 0, 7, 1"}}, {20000, 0, {"0, Control_c, 0, 7, 2"}}};
    const std::vector<PatternTrack> farOnly = {{5000, 0, {"0, Control_c, 0, 7, 2"}}};
    const std::vector<PatternTrack> lastSection = {{65535, 15, {"0, Note_on_c, 15, 60, 100", "480, Note_off_c, 15, 60, 0"}}};
    // Sections past the last one with events hold nothing a save keeps: the grid ends before them.
    const std::vector<PatternTrack> trailing = {named0, {7, 3, {}}, {65535, 0, {}}};
    // Meta types without a class of their own, in a pattern and in the tempo track, and payloads at the bound.
    const std::vector<PatternTrack> unknownMetas = {
        {0, 0, {"0, Unknown_meta_event, 96, 2, 1, 2"}},
        {0, 1, {"0, Unknown_meta_event, 255, 0", "0, Control_c, 1, 7, 3"}},
    };
    const Lines unknownTempoMetas = {"0, Unknown_meta_event, 10, 1, 65"};
    const std::vector<PatternTrack> longest = {
        {0, 0, {"0, Text_t, \"" + std::string(1024, 'a') + "\"", "0, " + sysEx(1023)}}}; // the message with its F0: 1024 bytes
    return {
        {"OneNamedSection", {named0}, {named0}, 1},
        {"MetaTypesWithoutAClass", unknownMetas, unknownMetas, 1, unknownTempoMetas},
        {"PayloadsOf1024Bytes", longest, longest, 1},
        {"NotesInPatterns", notes, notes, 3},
        {"TempoTrackMetas", foreign, foreign, 2, tempoMetas},
        {"TempoTrackMetasWithoutAFirstPattern", noFirst, noFirst, 2, tempoMetas},
        {"TempoTrackSelectsASection", foreign, foreign, 3, tempoSelects},
        {"EventKindsOnSeveralChannels", kinds, kinds, 2},
        {"SectionsTheFileSkips", gaps, gaps, 4},
        {"FirstPatternsWithoutName", unnamed, unnamedSaved, 2},
        {"TwoPatternsFarApart", farApart, farApart, 20001},
        {"OnePatternAtSection5000", farOnly, farOnly, 5001},
        {"TheLastSection", lastSection, lastSection, 65536},
        {"SelectorsPastTheLastEvents", trailing, {named0}, 1},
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
    // The file as csvmidi writes what a save should give: the save is no larger but for the status byte of
    // each event, which csvmidi leaves out where the status runs on.
    std::size_t events = c.tempoRows.size();
    for (const auto& track : c.saved) events += track.rows.size();
    const std::size_t expectedSize = fileBytes(midiFileFromCsv(dir, "expected", expected)).size() + events;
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
        EXPECT_LE(fileBytes(path).size(), expectedSize) << "cycle " << cycle;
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

std::string readRefusal(const std::string& path, const std::string& reason) {
    return "MIDIPatternSequence::ERROR: The file '" + path + "' was not read: " + reason + ".";
}

const std::string GRID_TOO_LARGE =
    "its grid needs more than 10000 tracks, one for each pattern with events, and a pattern file holds at most 10000";

// `count` patterns of one controller each, channel by channel through the sections, one track each.
std::vector<PatternTrack> patternTracks(int count) {
    std::vector<PatternTrack> tracks;
    for (int i = 0; i < count; ++i)
        tracks.push_back({i / 16, i % 16, {"0, Control_c, " + std::to_string(i % 16) + ", 7, " + std::to_string(i % 128)}});
    return tracks;
}

// Sixteen tracks, one per channel, each selecting the sections 0 to sections - 1 in turn with a controller
// in each: sixteen patterns per section in few tracks.
std::vector<PatternTrack> channelTracks(int sections) {
    std::vector<PatternTrack> channels;
    for (int c = 0; c < 16; ++c) {
        PatternTrack t{0, c, {}};
        for (int section = 0; section < sections; ++section) {
            t.rows.push_back(std::to_string(section) + ", Sequence_number, " + std::to_string(section));
            t.rows.push_back(std::to_string(section) + ", Control_c, " + std::to_string(c) + ", 7, 1");
        }
        channels.push_back(t);
    }
    return channels;
}

// Tempo-track rows selecting `count` patterns channel by channel from section `from` on, each with an empty
// text when `text` (otherwise the selectors alone).
Lines tempoSelections(int from, int count, bool text) {
    Lines rows;
    for (int i = 0; i < count; ++i) {
        rows.push_back("0, Sequence_number, " + std::to_string(from + i / 16));
        rows.push_back("0, Channel_prefix, " + std::to_string(i % 16));
        if (text) rows.push_back("0, Text_t, \"\"");
    }
    return rows;
}

const std::string GRID_TOO_LARGE_WITH_TEMPO_TRACK =
    "its grid needs more than 10000 patterns with events, a track each or events of its tempo track, and a pattern "
    "file holds at most 10000";

// What a fresh grid saves: its one named section.
std::string freshGridFile(const moqtest::TempDir& dir) {
    auto fresh = quietPatternSequence();
    const std::string path = dir.str() + "/fresh.mid";
    linesPrintedBy([&] { fresh->saveToFile(foundation::URL::fileURLWithPath(path)); });
    return midicsv(path);
}

} // namespace

TEST_F(PatternRoundTrip, TheLargestGridThatLoadsSavesAndReadsBack) {
    moqtest::TempDir dir;
    // 10000 tracks of a pattern each: as many tracks and patterns as a pattern file holds.
    const std::string input = midiFileFromCsv(dir, "largest", csvFile(patternTracks(10000)));
    auto s = quietPatternSequence();
    Lines lines = linesPrintedBy([&] { s->loadFromFile(foundation::URL::fileURLWithPath(input)); });
    expectNoFailure(lines, "load");
    ASSERT_EQ(s->getSections().size(), 625u);
    const std::string first = dir.str() + "/first.mid";
    lines = linesPrintedBy([&] { s->saveToFile(foundation::URL::fileURLWithPath(first)); });
    expectNoFailure(lines, "save");
    // Writing the grid's ten thousand patterns prints a few lines and a count, not a line for each event.
    EXPECT_LT(lines.size(), 100u) << lines.size() << " lines";
    ASSERT_EQ(s->getLastSaveStatus(), noErr);
    EXPECT_EQ(midicsv(first), csvFile(patternTracks(10000)));

    expectNoFailure(linesPrintedBy([&] { s->loadFromFile(foundation::URL::fileURLWithPath(first)); }), "reload");
    ASSERT_EQ(s->getSections().size(), 625u);
    const auto& last = s->getSections()[624]->patterns[15]->events;
    ASSERT_FALSE(last.empty());
    EXPECT_TRUE(std::dynamic_pointer_cast<MidiControllerEvent>(last.back()));
    const std::string second = dir.str() + "/second.mid";
    expectNoFailure(linesPrintedBy([&] { s->saveToFile(foundation::URL::fileURLWithPath(second)); }), "second save");
    EXPECT_EQ(fileBytes(second), fileBytes(first));

    // An edit that gives the full grid one more pattern is refused at the save; the file and the grid stay.
    s->getPattern(625, 0)->addEvent(controller(0.0, 0));
    lines = linesPrintedBy([&] { s->saveToFile(foundation::URL::fileURLWithPath(first)); });
    Lines failures;
    for (const auto& line : lines)
        if (line.find("ERROR") != std::string::npos) failures.push_back(line);
    EXPECT_EQ(failures, Lines{"MIDIPatternSequence::ERROR: The grid was not saved to '" + first +
                              "': it needs 10001 tracks, one for each pattern with events, and a pattern file holds at "
                              "most 10000."});
    EXPECT_EQ(s->getLastSaveStatus(), paramErr);
    EXPECT_EQ(fileBytes(first), fileBytes(second));
    EXPECT_EQ(s->getSections().size(), 626u);
}

// Files past the bound, each refused whole with one line naming it and the bound: the grid is then one
// fresh section in a fresh sequence, and its save is that of a fresh grid. Checked with midicsv.
TEST_F(PatternRoundTrip, AFilePastABoundIsRefusedWholeWithOneLine) {
    moqtest::TempDir dir;
    const struct {
        const char* name;
        std::string csv;
        std::string reason;
    } files[] = {
        // One track more than a file holds, each of them a pattern.
        {"tracks10001", csvFile(patternTracks(10001)),
         "it holds 10001 tracks besides the tempo track, and a pattern file holds at most 10000"},
        // Few tracks and sections, but more patterns than a file holds: 16 channels over 626 sections.
        {"patterns10016", csvFile(channelTracks(626)), GRID_TOO_LARGE},
        {"patterns11200", csvFile(channelTracks(700)), GRID_TOO_LARGE},
        // Patterns the tempo track fills count as well (its selectors too: they are saved with it), alone and
        // beside those of the pattern tracks.
        {"tempoTrackTexts10001", csvFile({{0, 0, {"0, Control_c, 0, 7, 1"}}}, tempoSelections(0, 10001, true)),
         GRID_TOO_LARGE_WITH_TEMPO_TRACK},
        {"tempoTrackSelectors10001", csvFile({}, tempoSelections(0, 10001, false)), GRID_TOO_LARGE_WITH_TEMPO_TRACK},
        {"tempoTrack5008AndPatterns5008", csvFile(channelTracks(313), tempoSelections(1000, 5008, true)),
         GRID_TOO_LARGE_WITH_TEMPO_TRACK},
        // Payloads a pattern's event cannot hold whole: loaded, they would be saved cut.
        {"text1025", csvFile({{0, 0, {"0, Control_c, 0, 7, 1"}}, {0, 1, {"0, Text_t, \"" + std::string(1025, 'a') + "\""}}}),
         "an event of its track 2 holds 1025 bytes, and an event in a pattern holds at most 1024"},
        {"sysEx4096InTheTempoTrack", csvFile({{0, 0, {"0, Control_c, 0, 7, 1"}}}, {"0, " + sysEx(4096)}),
         "an event of its tempo track holds 4097 bytes, and an event in a pattern holds at most 1024"},
    };
    const std::string fresh = freshGridFile(dir);
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::string path = midiFileFromCsv(dir, f.name, f.csv);
        auto s = quietPatternSequence();
        const Lines lines = linesPrintedBy([&] { s->loadFromFile(foundation::URL::fileURLWithPath(path)); });
        Lines failures;
        for (const auto& line : lines)
            if (line.find("ERROR") != std::string::npos || line.find("Fehler") != std::string::npos ||
                line.find("Warnung") != std::string::npos || line.find("WARNING") != std::string::npos)
                failures.push_back(line);
        EXPECT_EQ(failures, Lines{readRefusal(path, f.reason)});
        // Nothing of the file stays: one fresh section, no track, an empty tempo track and node tree.
        ASSERT_EQ(s->getSections().size(), 1u);
        EXPECT_EQ(s->getSections()[0]->patterns[0]->events.size(), 1u);
        EXPECT_EQ(s->getNumberOfTracks(), 0);
        EXPECT_TRUE(s->getSequenceNode()->getTempoTrack()->eventChildren().empty());
        const std::string saved = dir.str() + "/" + f.name + "-saved.mid";
        expectNoFailure(linesPrintedBy([&] { s->saveToFile(foundation::URL::fileURLWithPath(saved)); }), "save");
        EXPECT_EQ(midicsv(saved), fresh);
    }
}

// The save counts as the reader does: a grid whose patterns with events, those the tempo track fills among
// them, pass the bound is not saved, for it would not read back. Shown with a bound of 3.
TEST_F(PatternRoundTrip, PatternsTheTempoTrackFillsCountTowardTheBoundAtTheSaveAsAtTheRead) {
    moqtest::TempDir dir;
    // The tempo track fills (1, 0) and (1, 1), the pattern track (0, 0): three, at the bound.
    const std::string input =
        midiFileFromCsv(dir, "three", csvFile({{0, 0, {"0, Control_c, 0, 7, 1"}}}, tempoSelections(1, 2, true)));
    auto s = quietPatternSequence();
    s->setMaxTracks(3);
    expectNoFailure(linesPrintedBy([&] { s->loadFromFile(foundation::URL::fileURLWithPath(input)); }), "load");
    ASSERT_EQ(s->getSections().size(), 2u);
    const std::string saved = dir.str() + "/saved.mid";
    expectNoFailure(linesPrintedBy([&] { s->saveToFile(foundation::URL::fileURLWithPath(saved)); }), "save");
    expectNoFailure(linesPrintedBy([&] { s->loadFromFile(foundation::URL::fileURLWithPath(saved)); }), "reload");
    ASSERT_EQ(s->getSections().size(), 2u);

    // One pattern more needs one track only, yet four patterns with events: refused, the file kept.
    const std::string before = fileBytes(saved);
    s->getPattern(2, 0)->addEvent(controller(0.0, 0));
    const Lines lines = linesPrintedBy([&] { s->saveToFile(foundation::URL::fileURLWithPath(saved)); });
    Lines failures;
    for (const auto& line : lines)
        if (line.find("ERROR") != std::string::npos) failures.push_back(line);
    EXPECT_EQ(failures, Lines{"MIDIPatternSequence::ERROR: The grid was not saved to '" + saved +
                              "': it needs 4 patterns with events, a track each or events of its tempo track, and a "
                              "pattern file holds at most 3."});
    EXPECT_EQ(s->getLastSaveStatus(), paramErr);
    EXPECT_EQ(fileBytes(saved), before);
}

namespace {

// A foreign file whose tempo track holds more than its tempo: the reader puts those events in pattern 0
// of section 0.
const Lines TEMPO_ROWS = {"0, Time_signature, 3, 2, 24, 8", "0, Key_signature, -2, \"major\"", "0, Text_t, \"intro\"",
                          "0, Note_on_c, 0, 50, 80", "240, Note_off_c, 0, 50, 0", "1920, Marker_t, \"B\""};
const std::vector<PatternTrack> TEMPO_PATTERNS = {{0, 0, {"0, Control_c, 0, 7, 100"}},
                                                  {1, 2, {"480, Note_on_c, 2, 62, 70", "720, Note_off_c, 2, 62, 0"}}};

template <class T>
std::shared_ptr<T> first(const PatternNode& pattern) {
    for (const auto& event : pattern.events)
        if (auto match = std::dynamic_pointer_cast<T>(event)) return match;
    return nullptr;
}

struct TempoEditCase {
    const char* name;
    std::function<void(MIDIPatternSequence&)> edit;
    Lines tempoRows;                    // the saved tempo track after its tempo
    std::vector<PatternTrack> patterns; // the saved pattern tracks
};

std::vector<TempoEditCase> tempoEditCases() {
    const auto firstPattern = [](MIDIPatternSequence& s) -> PatternNode& { return *s.getSections()[0]->patterns[0]; };
    return {
        {"Unedited", [](MIDIPatternSequence&) {}, TEMPO_ROWS, TEMPO_PATTERNS},
        {"TextChanged", [=](MIDIPatternSequence& s) { first<MetaTextEvent>(firstPattern(s))->setText("verse"); },
         {TEMPO_ROWS[0], TEMPO_ROWS[1], "0, Text_t, \"verse\"", TEMPO_ROWS[3], TEMPO_ROWS[4], TEMPO_ROWS[5]},
         TEMPO_PATTERNS},
        {"MarkerMoved", [=](MIDIPatternSequence& s) { first<MetaMarkerEvent>(firstPattern(s))->position = 8.0; },
         {TEMPO_ROWS[0], TEMPO_ROWS[1], TEMPO_ROWS[2], TEMPO_ROWS[3], TEMPO_ROWS[4], "3840, Marker_t, \"B\""},
         TEMPO_PATTERNS},
        {"NoteChanged", [=](MIDIPatternSequence& s) { first<MidiNoteEvent>(firstPattern(s))->velocity = 30; },
         {TEMPO_ROWS[0], TEMPO_ROWS[1], TEMPO_ROWS[2], "0, Note_on_c, 0, 50, 30", TEMPO_ROWS[4], TEMPO_ROWS[5]},
         TEMPO_PATTERNS},
        {"KeySignatureRemoved",
         [=](MIDIPatternSequence& s) { firstPattern(s).removeEvent(first<MetaKeySignatureEvent>(firstPattern(s))); },
         {TEMPO_ROWS[0], TEMPO_ROWS[2], TEMPO_ROWS[3], TEMPO_ROWS[4], TEMPO_ROWS[5]}, TEMPO_PATTERNS},
        // Taken into another pattern, the event is that pattern's, and written in its track.
        {"TextMovedToAnotherPattern",
         [=](MIDIPatternSequence& s) {
             const auto text = first<MetaTextEvent>(firstPattern(s));
             firstPattern(s).removeEvent(text);
             s.getPattern(1, 2)->addEvent(text);
         },
         {TEMPO_ROWS[0], TEMPO_ROWS[1], TEMPO_ROWS[3], TEMPO_ROWS[4], TEMPO_ROWS[5]},
         {TEMPO_PATTERNS[0],
          {1, 2, {"0, Text_t, \"intro\"", "480, Note_on_c, 2, 62, 70", "720, Note_off_c, 2, 62, 0"}}}},
        // An event added beside them is the pattern's own.
        {"EventAddedBeside",
         [=](MIDIPatternSequence& s) { firstPattern(s).addEvent(std::make_shared<MetaCuePointEvent>(1.0, "cue")); },
         TEMPO_ROWS, {{0, 0, {"0, Control_c, 0, 7, 100", "480, Cue_point_t, \"cue\""}}, TEMPO_PATTERNS[1]}},
    };
}

void PrintTo(const TempoEditCase& c, std::ostream* os) { *os << c.name; }

class TempoTrackEdits : public SequenceCoreTest, public ::testing::WithParamInterface<TempoEditCase> {};

} // namespace

// A grid event read from the tempo track is saved as the grid holds it: edited, moved or deleted. The file
// then reads back into the same grid and saves the same bytes.
TEST_P(TempoTrackEdits, AreSavedAndReadBack) {
    const TempoEditCase& c = GetParam();
    moqtest::TempDir dir;
    const std::string input = midiFileFromCsv(dir, "input", csvFile(TEMPO_PATTERNS, TEMPO_ROWS));
    auto s = quietPatternSequence();
    expectNoFailure(linesPrintedBy([&] { s->loadFromFile(foundation::URL::fileURLWithPath(input)); }), "load");
    c.edit(*s);
    const std::string first = dir.str() + "/first.mid";
    expectNoFailure(linesPrintedBy([&] { s->saveToFile(foundation::URL::fileURLWithPath(first)); }), "save");
    ASSERT_EQ(s->getLastSaveStatus(), noErr);
    EXPECT_EQ(midicsv(first), csvFile(c.patterns, c.tempoRows));
    expectNoFailure(linesPrintedBy([&] { s->loadFromFile(foundation::URL::fileURLWithPath(first)); }), "reload");
    const std::string second = dir.str() + "/second.mid";
    expectNoFailure(linesPrintedBy([&] { s->saveToFile(foundation::URL::fileURLWithPath(second)); }), "second save");
    EXPECT_TRUE(fileBytes(second) == fileBytes(first));
}

INSTANTIATE_TEST_SUITE_P(Edits, TempoTrackEdits, ::testing::ValuesIn(tempoEditCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// When the tempo track cannot be written, nothing is: the save fails with the status and one line, and the
// file on disk stays as it was.
TEST_F(PatternRoundTrip, ATempoTrackThatCannotBeWrittenFailsTheSave) {
    moqtest::TempDir dir;
    const std::string input = midiFileFromCsv(dir, "input", csvFile(TEMPO_PATTERNS, TEMPO_ROWS));
    auto s = quietPatternSequence();
    linesPrintedBy([&] { s->loadFromFile(foundation::URL::fileURLWithPath(input)); });
    first<MetaTextEvent>(*s->getSections()[0]->patterns[0])->setText("verse");
    const std::string path = dir.str() + "/kept.mid";
    const std::string before = dir.write("kept.mid", "old bytes").string();
    for (const char* function : {"MusicTrackClear", "MusicTrackNewExtendedTempoEvent", "MusicEventIteratorGetEventInfo",
                                 "MusicEventIteratorNextEvent"}) {
        SCOPED_TRACE(function);
        MusicSequenceTestHooks::failNextCalls(function, 1, -7);
        const Lines lines = linesPrintedBy([&] { s->saveToFile(foundation::URL::fileURLWithPath(path)); });
        MusicSequenceTestHooks::reset();
        Lines failures;
        for (const auto& line : lines)
            if (line.find("ERROR") != std::string::npos || line.find("Fehler") != std::string::npos) failures.push_back(line);
        EXPECT_EQ(failures, Lines{"MIDIPatternSequence::ERROR: The grid was not saved to '" + path +
                                  "': its tempo track could not be written (status -7)."});
        EXPECT_EQ(s->getLastSaveStatus(), -7);
        EXPECT_EQ(fileBytes(before), "old bytes");
    }
    // Without a failure the same grid saves, the edit with it.
    expectNoFailure(linesPrintedBy([&] { s->saveToFile(foundation::URL::fileURLWithPath(path)); }), "save");
    EXPECT_EQ(s->getLastSaveStatus(), noErr);
    EXPECT_EQ(midicsv(path), csvFile(TEMPO_PATTERNS, {TEMPO_ROWS[0], TEMPO_ROWS[1], "0, Text_t, \"verse\"",
                                                     TEMPO_ROWS[3], TEMPO_ROWS[4], TEMPO_ROWS[5]}));
}
