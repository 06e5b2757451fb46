/*
 * Tests the MIDI vocabulary: the status, controller and meta-tag enums and how they convert to and
 * from raw bytes, names, hex strings and hashes; the NoteNames list and midiNoteName for any int
 * key; the shared noteNames instance across threads; and the fixed name tables, whose row counts
 * and selected rows are pinned. Names are compared as exact strings, so every spelling in them is
 * part of the contract.
 */
#include "midi/model/MIDINameTables.h"
#include "midi/model/MIDIVocabulary.h"
#include "midi/model/NoteNames.h"

#include <limits>

#include <gtest/gtest.h>

#include <thread>
#include <unordered_set>

TEST(MIDIStatus, NamesMatchTheExactByte) {
    MIDIStatus any = MIDIStatus::NoteOn;
    const std::pair<std::uint8_t, const char*> cases[] = {
        {0x90, "Note On"},      {0x91, "Unknown MIDI Status"}, {0xF4, "Unknown MIDI Status"},
        {0xFF, "System Reset"}, {0x00, "Unknown MIDI Status"}, {0xF8, "MIDI Clock"},
        {0x80, "Note Off"},     {0xF7, "End Of System Exclusive"}, {0xFD, "Unknown MIDI Status"}};
    // getName looks up only exact status bytes, so 0x91 (Note On on channel 2) and the undefined
    // 0xF4 and 0xFD all give the unknown name.
    for (auto [byte, name] : cases) EXPECT_EQ(any.getName(byte), name) << int(byte);
    // getName depends only on its argument, never on the case it is called on.
    EXPECT_EQ(MIDIStatus(MIDIStatus::SysEx).getName(0x90), "Note On") << "the case called on plays no part";
    EXPECT_EQ(any.getHex(MIDIStatus::NoteOn), "0x90");
    EXPECT_EQ(any.getHex(MIDIStatus::Sync), "0xF8");
}

TEST(MIDIStatus, CasesFromRawValues) {
    // fromRawValue returns an empty optional for bytes with no case, such as the channel-2 Note
    // Off 0x85 or the data byte 0x7F.
    EXPECT_FALSE(MIDIStatus::fromRawValue(0x85));
    EXPECT_FALSE(MIDIStatus::fromRawValue(0x7F));
    auto fd = MIDIStatus::fromRawValue(0xFD);
    ASSERT_TRUE(fd);
    // 0xFD has a case even though getName calls that byte unknown, so having a case and having a
    // name are separate.
    EXPECT_EQ(*fd, MIDIStatus::_0xFD);
    EXPECT_EQ(fd->rawValue(), 0xFD);
    // The case spelled _0x4F is the one whose raw value is 0xF4.
    EXPECT_EQ(MIDIStatus::fromRawValue(0xF4)->rawValue(), MIDIStatus::_0x4F);
    EXPECT_EQ(MIDIStatus(MIDIStatus::PitchBend).rawValue(), 0xE0);
    std::uint8_t status = 0x90;
    // A plain status byte compares against a case by its raw value.
    EXPECT_TRUE(status == MIDIStatus::NoteOn) << "status bytes compare against the raw values";

    int count = 0;
    // Scanning all 256 bytes pins the number of cases at 23, so adding or removing a case breaks
    // this count.
    for (int b = 0; b < 256; ++b) count += MIDIStatus::fromRawValue(static_cast<std::uint8_t>(b)).has_value();
    EXPECT_EQ(count, 23);
}

TEST(MIDIControllers, CasesNamesAndHex) {
    // 0x2A to 0x39 and everything from 0x80 up have no case, while 0x3A just past that gap has
    // one.
    for (int b = 0x2A; b <= 0x39; ++b) EXPECT_FALSE(MIDIControllers::fromRawValue(static_cast<std::uint8_t>(b)));
    for (int b = 0x80; b <= 0xFF; ++b) EXPECT_FALSE(MIDIControllers::fromRawValue(static_cast<std::uint8_t>(b)));
    EXPECT_EQ(*MIDIControllers::fromRawValue(0x3A), MIDIControllers::_0x3A);
    EXPECT_EQ(*MIDIControllers::fromRawValue(0x40), MIDIControllers::Hold1);
    EXPECT_EQ(MIDIControllers(MIDIControllers::PolyOn).rawValue(), 0x7F);
    EXPECT_EQ(MIDIControllers(MIDIControllers::BankSelectLSB).rawValue(), 0x20);
    EXPECT_EQ(MIDIControllers(MIDIControllers::SoundController10).rawValue(), 0x4F);
    EXPECT_EQ(MIDIControllers(MIDIControllers::RPN_MSB).rawValue(), 0x65);
    EXPECT_EQ(MIDIControllers(MIDIControllers::AllSoundsOff).rawValue(), 0x78);

    MIDIControllers any = MIDIControllers::MainVolume;
    // Bytes without a name, including 0x2A and 0x80, which are outside the 7-bit range, give
    // "Controller" followed by the decimal number: 42 and 128.
    const std::pair<std::uint8_t, const char*> cases[] = {
        {0x03, "Controller 3"},    {0x2A, "Controller 42"},        {0x40, "Hold 1"},
        {0x7F, "Poly On / Mono Off"}, {0x80, "Controller 128"},    {0x77, "Controller 119"},
        {0x07, "Main Volume"},     {0x4F, "Sound Controller 10"},  {0x7E, "Mono On/ Poly Off"},
        {0x00, "Bank Select MSB"}, {0x5F, "Effect 5 Depth"}};
    for (auto [byte, name] : cases) EXPECT_EQ(any.getName(byte), name) << int(byte);
    EXPECT_EQ(any.getHex(MIDIControllers::Hold1), "0x40");
    // Hex is 0x plus two upper-case digits, zero-padded, so 0x0E and 0x00 keep their leading zero.
    EXPECT_EQ(any.getHex(MIDIControllers::_0x0E), "0x0E");
    EXPECT_EQ(any.getHex(MIDIControllers::BankSelectMSB), "0x00");
}

TEST(METATags, NamesAndCases) {
    METATags any = METATags::META_TEXTf;
    // 0xFF and 0x0A both read "Meta Unknown", yet only 0xFF has a case, META_UNKNOWN, as the next
    // lines check.
    const std::pair<std::uint8_t, const char*> cases[] = {
        {0x59, "Meta Kex"},         {0xFF, "Meta Unknown"},        {0x0A, "Meta Unknown"},
        {0xF1, "Meta Extended Note"}, {0x00, "Meta Sequencer Number"}, {0x20, "Meta Channel Preix"},
        {0x54, "Meta SMTPE Offset"}, {0xF3, "Meta AU Preset"}};
    for (auto [byte, name] : cases) EXPECT_EQ(any.getName(byte), name) << int(byte);
    EXPECT_EQ(METATags::fromRawValue(0xFF)->rawValue(), METATags::META_UNKNOWN);
    EXPECT_FALSE(METATags::fromRawValue(0x0A));
    EXPECT_EQ(METATags(METATags::META_AUPARAMETER).rawValue(), 0xF2);
}

TEST(VocabularyEnums, HashAndEqualityGoByTheRawValue) {
    // Duplicate NoteOn entries collapse, so the set holds 2 and hashing and equality both follow
    // the raw value.
    std::unordered_set<MIDIStatus> statuses{MIDIStatus::NoteOn, MIDIStatus::NoteOn, MIDIStatus::Stop};
    EXPECT_EQ(statuses.size(), 2u);
    EXPECT_NE(MIDIStatus(MIDIStatus::NoteOn), MIDIStatus(MIDIStatus::NoteOff));
}

TEST(NoteNames, TheNoteNameRule) {
    NoteNames names;
    ASSERT_EQ(names.values.size(), 128u);
    // The octave is key / 12 minus 2, so 60 is C3, 69 is A3 and 127 is G8, with sharps for the
    // black keys.
    const std::pair<int, const char*> cases[] = {{0, "C-2"}, {1, "C#-2"}, {11, "B-2"}, {12, "C-1"},
                                                 {24, "C0"}, {60, "C3"},  {69, "A3"},  {127, "G8"}};
    for (auto [key, name] : cases) EXPECT_EQ(names.values[static_cast<std::size_t>(key)], name);
}

// Keys outside the MIDI range keep the pattern (floored octave) and never read outside the table.
TEST(NoteNames, KeysOutsideTheMidiRange) {
    // Octaves use floor division: -1 floors to octave -1, minus 2 is -3, note B; int's minimum
    // floors to -178956971, minus 2 is -178956973, remainder 4, note E, without overflow.
    const struct {
        int key;
        const char* name;
    } cases[] = {{0, "C-2"}, {-1, "B-3"}, {-12, "C-3"}, {-13, "B-4"}, {127, "G8"}, {128, "G#8"},
                 {std::numeric_limits<int>::min(), "E-178956973"}};
    for (const auto& c : cases) EXPECT_EQ(midiNoteName(c.key), c.name) << c.key;
}

TEST(NoteNames, KeyNumberLookup) {
    // The lookup is an exact, case-sensitive match: lower case, a space or a flat spelling gives
    // -1, as does an empty string.
    const std::pair<const char*, std::ptrdiff_t> cases[] = {{"C3", 60}, {"G8", 127}, {"C#-2", 1}, {"c3", -1},
                                                            {"C 3", -1}, {"Db3", -1}, {"", -1}};
    for (auto [key, number] : cases) EXPECT_EQ(noteNames->getKeyNumber(key), number) << key;
    // An emptied list finds nothing and returns -1.
    NoteNames empty;
    empty.values.clear();
    EXPECT_EQ(empty.getKeyNumber("C3"), -1);
}

TEST(NoteNames, BlackKeys) {
    // Black keys follow key mod 12, so 126 (F#8) is black; keys below 0 or past 127 are not.
    const std::pair<std::ptrdiff_t, bool> cases[] = {{1, true},  {126, true}, {0, false}, {127, false},
                                                     {-1, false}, {128, false}, {3, true}, {4, false}};
    for (auto [key, black] : cases) EXPECT_EQ(noteNames->isBlackKey(key), black) << key;

    NoteNames shortened;
    shortened.values.resize(10);
    EXPECT_TRUE(shortened.isBlackKey(1));
    // 10 mod 12 is A#, a black note, so false here shows that keys past the list's size are
    // refused before the pattern is tested.
    EXPECT_FALSE(shortened.isBlackKey(10));
    EXPECT_FALSE(shortened.isBlackKey(126)) << "a key past a shortened list is not black";
}

TEST(NoteNames, SharedInstanceIsBuiltOnceForAllThreads) {
    NoteNames* seen[2] = {};
    // Both threads dereference noteNames at once, so one shared instance must come out for both.
    std::thread a([&] { seen[0] = &*noteNames; }), b([&] { seen[1] = &*noteNames; });
    a.join();
    b.join();
    EXPECT_EQ(seen[0], seen[1]);
    // The address the threads see is the same one seen from the test's own thread.
    EXPECT_EQ(seen[0], noteNames.operator->());
}

TEST(NameTables, RowCounts) {
    // Counts are pinned so that a missing or extra row shifts every later index and fails here.
    EXPECT_EQ(MIDIStatusNames.size(), 18u);
    EXPECT_EQ(MIDIControllerNames.size(), 128u);
    EXPECT_EQ(MIDIKeyNames.size(), 128u);
    EXPECT_EQ(MIDIPatchNames.size(), 128u);
    EXPECT_EQ(MIDIDrumNames.size(), 128u);
    EXPECT_EQ(MIDIMetaNames.size(), 18u);
}

TEST(NameTables, PinnedRows) {
    struct Row {
        const NameTable& table;
        std::size_t row;
        const char* text;
    };
    // Table texts differ from the enum names, e.g. row 7 reads "Volume" where MIDIControllers
    // reads "Main Volume", and rows without a name carry a "Controller No." or key-name filler.
    const Row rows[] = {
        {MIDIKeyNames, 37, "C#1"},  {MIDIKeyNames, 36, "C1"},  {MIDIKeyNames, 60, "C3"},
        {MIDIKeyNames, 0, "C-2"},   {MIDIKeyNames, 127, "G8"},
        {MIDIControllerNames, 0, "Bank Select"},          {MIDIControllerNames, 3, "Controller No. 3"},
        {MIDIControllerNames, 7, "Volume"},               {MIDIControllerNames, 16, "General Purpose 1"},
        {MIDIControllerNames, 18, "General Purpose 3"},   {MIDIControllerNames, 19, "General Purpose 4"},
        {MIDIControllerNames, 20, "Controller No. 20"},   {MIDIControllerNames, 32, "Controller LSB 0"},
        {MIDIControllerNames, 63, "Controller LSB 31"},   {MIDIControllerNames, 66, "Sustenuto On/Off"},
        {MIDIControllerNames, 70, "Sound Controller 1"},  {MIDIControllerNames, 79, "Sound Controller 10"},
        {MIDIControllerNames, 80, "General Purpose 5"},   {MIDIControllerNames, 83, "General Purpose 8"},
        {MIDIControllerNames, 85, "Controller No. 85"},   {MIDIControllerNames, 91, "Effect 1 Depth"},
        {MIDIControllerNames, 95, "Effect 5 Depth"},      {MIDIControllerNames, 119, "Controller No. 119"},
        {MIDIControllerNames, 120, "All Sound Off"},      {MIDIControllerNames, 127, "Poly Mode"},
        {MIDIDrumNames, 0, "C-2"},  {MIDIDrumNames, 34, "A#0"}, {MIDIDrumNames, 35, "Acoustic Bass Drum"},
        {MIDIDrumNames, 42, "Closed Hi Hat"},             {MIDIDrumNames, 44, "Pedal Hi-Hat"},
        {MIDIDrumNames, 60, "Hi Bongo"},                  {MIDIDrumNames, 81, "Open Triangle"},
        {MIDIDrumNames, 82, "A#4"}, {MIDIDrumNames, 127, "G8"},
        {MIDIPatchNames, 0, "Acoustic Grand Piano"},      {MIDIPatchNames, 7, "Clavi"},
        {MIDIPatchNames, 31, "Guitar harmonics"},         {MIDIPatchNames, 50, "SynthStrings 1"},
        {MIDIPatchNames, 51, "SynthStrings 2"},           {MIDIPatchNames, 62, "SynthBrass 1"},
        {MIDIPatchNames, 63, "SynthBrass 2"},             {MIDIPatchNames, 87, "Lead 8 (bass + lead)"},
        {MIDIPatchNames, 103, "FX 8 (sci-fi)"},           {MIDIPatchNames, 109, "Bag pipe"},
        {MIDIPatchNames, 111, "Shanai"},                  {MIDIPatchNames, 115, "Woodblock"},
        {MIDIPatchNames, 127, "Gunshot"},
        {MIDIMetaNames, 0, "SEQUENCE NUMBER"},            {MIDIMetaNames, 14, "SMTP OFFSET"},
        {MIDIMetaNames, 17, "SEQUENCER SPECIFIC"},
        {MIDIStatusNames, 0, "NOTE OFF"},                 {MIDIStatusNames, 11, "SYSTEM EXCLUSIVE"},
        {MIDIStatusNames, 12, "TIMING CLOCK"},            {MIDIStatusNames, 17, "SYSTEM RESET"},
    };
    for (const auto& r : rows) EXPECT_EQ(r.table[r.row], r.text) << r.row;
}

TEST(NameTables, KeyTableMatchesTheNoteNamesAndEveryRowIsFilled) {
    // The key table must equal a freshly built NoteNames list, and every row of the other tables
    // must be non-empty.
    EXPECT_EQ(MIDIKeyNames.rows(), NoteNames().values);
    for (const NameTable* table : {&MIDIStatusNames, &MIDIControllerNames, &MIDIPatchNames, &MIDIDrumNames,
                                   &MIDIMetaNames})
        for (const auto& text : *table) EXPECT_FALSE(text.empty());
}
