#include "midi/units/AUMIDIRecorder.h"
#include "tests/midi/units/UnitsFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace moqtest;

namespace {

AUMIDIEventEx midi(std::int64_t time, Bytes bytes) {
    const auto n = static_cast<std::uint32_t>(bytes.size());
    return AUMIDIEventEx(AURenderEventType::MIDI, bytes, n, time);
}

std::vector<std::pair<std::int64_t, Bytes>> takeOf(AUMIDIRecorder& r) {
    std::vector<std::pair<std::int64_t, Bytes>> take;
    for (const auto& e : r.getEvents()) take.emplace_back(e->event().eventSampleTime, e->array());
    return take;
}

struct Quiet {
    Quiet() { dispatch::RunLoop::main().drain(); }
    ~Quiet() { logOf([] {}); }
};

} // namespace

TEST(AUMIDIRecorder, NewRecorderIsIdleAndKeepsEverything) {
    Quiet quiet;
    AUMIDIRecorder r;
    EXPECT_FALSE(r.isRecording());
    EXPECT_FALSE(r.autoClear);
    EXPECT_EQ(r.getCount(), 0);
    EXPECT_EQ(r.getPosition(), 0);
    EXPECT_EQ(r.getStartTime(), 0);
    r.record(midi(5, {0x90, 60, 100})); // not recording: ignored
    EXPECT_EQ(r.getCount(), 0);

    r.start(0);
    for (int i = 0; i < 600; ++i) r.record(midi(i, {0xB0, 7, std::uint8_t(i % 128)}));
    EXPECT_EQ(r.getCount(), 600); // the monitor's 512-event limit does not apply to a take
}

TEST(AUMIDIRecorder, RecordsRelativeToTheStartAndSkipsNoteZero) {
    Quiet quiet;
    AUMIDIRecorder r;
    r.start(1000);
    EXPECT_TRUE(r.isRecording());
    EXPECT_EQ(r.getStartTime(), 1000);
    const std::string log = logOf([&] {
        r.record(midi(1000, {0x90, 60, 100}));
        r.record(midi(1200, {0x90, 0, 100})); // note 0: never recorded
        r.record(midi(1300, {0x81, 0, 0}));
        r.record(midi(1400, {0x90, 1, 100})); // note 1 is
        r.record(midi(1500, {0xB0, 0, 5}));   // controller 0 is no note
        r.record(midi(900, {0xE0, 0, 64}));    // before the start: a negative time
        r.record(midi(25000, {0x80, 60, 0}));
    });
    EXPECT_EQ(takeOf(r), (std::vector<std::pair<std::int64_t, Bytes>>{{0, {0x90, 60, 100}},
                                                                       {400, {0x90, 1, 100}},
                                                                       {500, {0xB0, 0, 5}},
                                                                       {-100, {0xE0, 0, 64}},
                                                                       {24000, {0x80, 60, 0}}}));
    EXPECT_EQ(r.getCount(), 5);
    EXPECT_EQ(r.getPosition(), 24000);
    EXPECT_EQ(r.getRunningNotesCount(), 1); // note 1 is still held
    EXPECT_EQ(log.find("AUMIDIRecorder::record() : Recorded MIDI event: AUMIDIEvent(next: null, eventSampleTime: 0, "
                       "eventType: 8, reserved: 0, length: 3, cable: 0, data: (144, 60, 100))\n"),
              0u);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 5);

    r.stop();
    EXPECT_FALSE(r.isRecording());
    EXPECT_EQ(r.getPosition(), 0);
    EXPECT_EQ(r.getStartTime(), 0);
    EXPECT_EQ(r.getCount(), 5); // the take stays for saving
    r.record(midi(30000, {0x90, 62, 100}));
    EXPECT_EQ(r.getCount(), 5);

    r.start(50); // a new take throws the old one away
    EXPECT_EQ(r.getCount(), 0);
    r.reset();
    EXPECT_FALSE(r.isRecording());
}

TEST(AUMIDIRecorder, SavingSortsTheTakeAndSaysWritingIsNotAvailable) {
    Quiet quiet;
    TempDir dir;
    const auto file = foundation::URL::fileURLWithPath((dir.path() / "take.mid").string());
    AUMIDIRecorder r;
    EXPECT_EQ(logOf([&] { r.save(file); }), "AUMIDIRecorder::save() : ERROR: The recorder list is empty.\n");
    r.start(0);
    EXPECT_EQ(logOf([&] { r.save(file); }), "AUMIDIRecorder::save() : ERROR: The recorder list is empty.\n");

    r.record(midi(300, {0x90, 60, 100}));
    r.record(midi(100, {0xB0, 7, 1}));
    r.record(midi(300, {0xB0, 7, 2}));
    EXPECT_EQ(logOf([&] { r.save(file); }),
              "AUMIDIRecorder::save() : ERROR: Writing Standard MIDI Files is not available yet; nothing was written to " +
                  file.path() + "\n");
    EXPECT_FALSE(std::filesystem::exists(file.path()));
    // In time order, equal times in the order recorded; the take stays and recording goes on.
    EXPECT_EQ(takeOf(r), (std::vector<std::pair<std::int64_t, Bytes>>{
                             {100, {0xB0, 7, 1}}, {300, {0x90, 60, 100}}, {300, {0xB0, 7, 2}}}));
    EXPECT_TRUE(r.isRecording());
    EXPECT_EQ(r.getCount(), 3);
}
