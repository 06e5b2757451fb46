/*
 * Exercises AUMIDIRecorder from the outside: the idle state, how recording keys each event to the
 * start time, which messages it drops, and how a take is saved and read back. Each test makes its
 * own recorder and events with midi(). It reads the kept take with takeOf() and the saved file
 * with savedNotes(), or through midicsv and mido via output(). Quiet goes first in every test so
 * that log text from earlier work stays out of the test's own logOf captures. The save tests also
 * check that a failed save keeps the take and leaves the target file untouched.
 */
#include "midi/units/AUMIDIRecorder.h"
#include "platform/foundation/SandboxFiles.h"
#include "midi/model/ChannelVoiceEvents.h"
#include "midi/sequence/MIDISequence16.h"
#include "tests/midi/units/UnitsFixture.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>

using namespace moqtest;

namespace {

// The length passed is the byte count, so two-byte and three-byte messages are both built as
// given.
AUMIDIEventEx midi(std::int64_t time, Bytes bytes) {
    const auto n = static_cast<std::uint32_t>(bytes.size());
    return AUMIDIEventEx(AURenderEventType::MIDI, bytes, n, time);
}

// Gives the take in the recorder's own order as (sample time, bytes) pairs, so one EXPECT_EQ
// compares the whole take.
std::vector<std::pair<std::int64_t, Bytes>> takeOf(AUMIDIRecorder& r) {
    std::vector<std::pair<std::int64_t, Bytes>> take;
    for (const auto& e : r.getEvents()) take.emplace_back(e->event().eventSampleTime, e->array());
    return take;
}

// The constructor drains the main run loop before the test starts. The destructor runs logOf on an
// empty body, so lines still pending are taken into its discarded result.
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
    // i % 128 keeps the controller value within seven bits; all 600 events are kept.
    for (int i = 0; i < 600; ++i) r.record(midi(i, {0xB0, 7, std::uint8_t(i % 128)}));
    EXPECT_EQ(r.getCount(), 600); // the monitor's 512-event limit does not apply to a take
}

TEST(AUMIDIRecorder, RecordsRelativeToTheStartAndSkipsNoteZero) {
    Quiet quiet;
    AUMIDIRecorder r;
    // Times are stored minus the start: 1000 becomes 0, 1400 becomes 400, 900 becomes -100 and
    // 25000 becomes 24000.
    r.start(1000);
    EXPECT_TRUE(r.isRecording());
    EXPECT_EQ(r.getStartTime(), 1000);
    const std::string log = logOf([&] {
        r.record(midi(1000, {0x90, 60, 100}));
        r.record(midi(1200, {0x90, 0, 100})); // note 0: never recorded
        // A note-off of key 0, even on another channel, is dropped like the note-on of key 0
        // before it.
        r.record(midi(1300, {0x81, 0, 0}));
        r.record(midi(1400, {0x90, 1, 100})); // note 1 is
        r.record(midi(1500, {0xB0, 0, 5}));   // controller 0 is no note
        r.record(midi(900, {0xE0, 0, 64}));    // before the start: a negative time
        r.record(midi(25000, {0x80, 60, 0}));
    });
    // The take keeps arrival order, not time order: -100 comes after 500.
    EXPECT_EQ(takeOf(r), (std::vector<std::pair<std::int64_t, Bytes>>{{0, {0x90, 60, 100}},
                                                                       {400, {0x90, 1, 100}},
                                                                       {500, {0xB0, 0, 5}},
                                                                       {-100, {0xE0, 0, 64}},
                                                                       {24000, {0x80, 60, 0}}}));
    EXPECT_EQ(r.getCount(), 5);
    EXPECT_EQ(r.getPosition(), 24000);
    // Key 60 was switched on and then off, and key 1 was only switched on, so one note is running.
    EXPECT_EQ(r.getRunningNotesCount(), 1); // note 1 is still held
    EXPECT_EQ(log.find("AUMIDIRecorder::record() : Recorded MIDI event: AUMIDIEvent(next: null, eventSampleTime: 0, "
                       "eventType: 8, reserved: 0, length: 3, cable: 0, data: (144, 60, 100))\n"),
              0u);
    // One log line for each of the five kept events, and none for the two key-0 messages.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 5);

    r.stop();
    EXPECT_FALSE(r.isRecording());
    // Stop clears the position and the start time but keeps the events.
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

// What the saved file holds, read back through the sequence layer: (track, key, beat, length).
struct SavedNote {
    int track, key;
    double beat, length;
    bool operator==(const SavedNote&) const = default;
};

// Reads a file through MIDISequence16 and its node tree, and lists every MidiNoteEvent of each
// track. When asked, it also reports the third byte of the tempo event if there is exactly one
// tempo event, and -1 otherwise.
std::vector<SavedNote> savedNotes(const foundation::URL& file, int* tempo = nullptr) {
    std::vector<SavedNote> notes;
    auto s = MIDISequence::make<MIDISequence16>();
    logOf([&] {
        s->loadFromFile(file);
        s->musicSequenceToSequenceNode();
        if (tempo) {
            const auto tempos = s->getTempoEvents(s->getTempoTrack(), 48000.0);
            *tempo = tempos.size() == 1 ? tempos[0]->array()[2] : -1;
        }
    });
    auto tree = s->getSequenceNode();
    for (std::uint16_t t = 0; t < tree->getTrackCount(); ++t)
        for (const auto& n : tree->getTrack(t)->getElementsOfClass<MidiNoteEvent>())
            notes.push_back({t, n->number, n->position, n->duration});
    return notes;
}

// Runs a shell command, fails the test on a non-zero exit status and returns the command's output.
std::string output(const std::string& command) {
    int status = -1;
    const std::string text = commandOutput(command, &status);
    EXPECT_EQ(status, 0) << command << "\n" << text;
    return text;
}

TEST(AUMIDIRecorder, ATakeSavedIsReadBackAlikeByTheLayerMidicsvAndMido) {
    Quiet quiet;
    TempDir dir;
    const auto file = foundation::URL::fileURLWithPath((dir.path() / "take.mid").string());
    AUMIDIRecorder r;
    r.start(1000);
    r.record(midi(1000, {0x90, 60, 100}));
    r.record(midi(25000, {0x80, 60, 0}));
    logOf([&] { r.save(file); });
    int tempo = 0;
    // 24000 samples count as one beat here: the note is at beat 0 and is one beat long, which
    // midicsv shows as 480 ticks.
    EXPECT_EQ(savedNotes(file, &tempo), (std::vector<SavedNote>{{0, 60, 0.0, 1.0}}));
    EXPECT_EQ(tempo, 120);
    const std::string csv = output("midicsv '" + file.path() + "'");
    EXPECT_NE(csv.find(", 0, Note_on_c, 0, 60, 100"), std::string::npos) << csv;
    EXPECT_NE(csv.find(", 480, Note_off_c, 0, 60, 0"), std::string::npos) << csv;
    EXPECT_NE(csv.find(", 0, Tempo, 500000"), std::string::npos) << csv;
    // The script merges all tracks, adds up the delta ticks and prints each note or tempo event's
    // position in beats.
    const std::string mido = output("/usr/bin/python3 -c \"import mido,sys\n"
                                    "f=mido.MidiFile(sys.argv[1]);t=0\n"
                                    "for m in mido.merge_tracks(f.tracks):\n"
                                    "  t+=m.time\n"
                                    "  if m.type in ('note_on','note_off','set_tempo'): print(t/f.ticks_per_beat, m.type, getattr(m,'note',''), getattr(m,'tempo',''))\" '" +
                                    file.path() + "'");
    EXPECT_EQ(mido, "0.0 set_tempo  500000\n0.0 note_on 60 \n1.0 note_off 60 \n");
}

TEST(AUMIDIRecorder, SavesFollowTheTakeInTimeOrder) {
    Quiet quiet;
    TempDir dir;
    const auto file = foundation::URL::fileURLWithPath((dir.path() / "take.mid").string());
    AUMIDIRecorder r;
    EXPECT_EQ(logOf([&] { r.save(file); }), "AUMIDIRecorder::save() : ERROR: The recorder list is empty.\n");
    r.start(0);
    // A started take with no events is still empty, and no file is written.
    EXPECT_EQ(logOf([&] { r.save(file); }), "AUMIDIRecorder::save() : ERROR: The recorder list is empty.\n");
    EXPECT_FALSE(std::filesystem::exists(file.path()));

    // At 44100 samples a second and 120 beats a minute, 22050 samples make one beat.
    r.setSamplerate(44100.0);
    r.record(midi(22050, {0x80, 62, 0})); // out of order: recorded before its note-on
    r.record(midi(0, {0x90, 62, 100}));
    r.record(midi(100, {0x90, 0, 100})); // key 0 is never recorded
    r.record(midi(22050, {0x91, 64, 100})); // still held at the save
    logOf([&] { r.save(file); });
    // Only key 62 is saved. Its off was recorded before its on, and key 64 is still held, so key
    // 64 is not written.
    EXPECT_EQ(savedNotes(file), (std::vector<SavedNote>{{0, 62, 0.0, 1.0}}));
    EXPECT_EQ(takeOf(r).size(), 3u); // the take stays, sorted
    EXPECT_EQ(takeOf(r)[0].first, 0);

    // A save during a take, then a longer one once the held note ends.
    EXPECT_TRUE(r.isRecording());
    // The off for key 64 on channel 1 closes the held note. That note lands on track 1 at beat 1,
    // one beat long, next to key 62 on track 0.
    r.record(midi(44100, {0x81, 64, 0}));
    logOf([&] { r.save(file); });
    EXPECT_EQ(savedNotes(file), (std::vector<SavedNote>{{0, 62, 0.0, 1.0}, {1, 64, 1.0, 1.0}}));
}

// A save that writes nothing says so in one line naming the file and the reason,
// and keeps the take: a later save to another file writes it whole.
TEST(AUMIDIRecorder, ASaveThatCannotBeWrittenKeepsTheTake) {
    Quiet quiet;
    TempDir dir;
    const std::string folder = dir.path().string();
    struct Case {
        const char* name;
        foundation::URL url;
        const char* reason;
    };
    const Case cases[] = {
        {"no path", foundation::URL(), "no file name was given"},
        {"missing folder", foundation::URL::fileURLWithPath(folder + "/no/such/take.mid"), "its folder does not exist"},
        {"a folder", foundation::URL::fileURLWithPath(folder), "it cannot be written there (Is a directory)"},
        {"a pipe", foundation::URL::fileURLWithPath(folder + "/pipe"), "it is not a regular file"},
        {"a device node", foundation::URL::fileURLWithPath(folder + "/null"), "it is not a regular file"},
    };
    ASSERT_EQ(::mkfifo((folder + "/pipe").c_str(), 0600), 0);
    // The null device's number, made in the temp folder (root only; elsewhere the row is skipped).
    const bool haveDevice = ::mknod((folder + "/null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    AUMIDIRecorder r;
    r.start(0);
    r.record(midi(0, {0x90, 60, 100}));
    r.record(midi(24000, {0x80, 60, 0}));
    r.stop();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "a device node" && !haveDevice) continue;
        const std::string log = logOf([&] { r.save(c.url); });
        const std::string line = "AUMIDIRecorder::save() : ERROR: The take could not be saved to '" + c.url.path() +
                                 "' (" + c.reason + "); it was kept and can be saved to another file.\n";
        EXPECT_NE(log.find(line), std::string::npos) << log;
        // Since 458 found the phrase, find equal to rfind means it appears exactly once.
        EXPECT_EQ(log.find("could not be saved"), log.rfind("could not be saved")) << log; // one line
        // Each failed save keeps both recorded events.
        EXPECT_EQ(takeOf(r).size(), 2u);
    }
    struct stat kept{};
    ASSERT_EQ(::stat((folder + "/pipe").c_str(), &kept), 0);
    // The failed saves did not put a regular file in place of the pipe or the device.
    EXPECT_TRUE(S_ISFIFO(kept.st_mode)); // not replaced by a file
    if (haveDevice) {
        ASSERT_EQ(::stat((folder + "/null").c_str(), &kept), 0);
        EXPECT_TRUE(S_ISCHR(kept.st_mode));
    }
    const auto file = foundation::URL::fileURLWithPath(folder + "/take.mid");
    // The same take then saves without error to a regular file in an existing folder.
    EXPECT_EQ(logOf([&] { r.save(file); }).find("could not be saved"), std::string::npos);
    EXPECT_EQ(savedNotes(file), (std::vector<SavedNote>{{0, 60, 0.0, 1.0}}));
}

// On a full file system (a small tmpfs, filled first, where one can be mounted) a
// save names the cause, the host's save and a script's alike, and leaves no file.
TEST(AUMIDIRecorder, ASaveOnAFullFileSystemSaysSo) {
    Quiet quiet;
    TempDir dir;
    const std::filesystem::path mounted = dir.path() / "full";
    std::filesystem::create_directories(mounted);
    // Mounting needs privilege; the test is skipped where the mount fails.
    if (::mount("tmpfs", mounted.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no small file system can be mounted here";
    // Detaches the mount when the test leaves scope, including through a failed ASSERT.
    struct Unmount {
        std::filesystem::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mounted};
    {
        std::FILE* filler = std::fopen((mounted / "filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        const std::string block(4096, 'x');
        // Writes and flushes 4 KiB blocks until a write or flush fails, which leaves the 64k tmpfs
        // full.
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
        }
        std::fclose(filler);
    }
    AUMIDIRecorder r;
    r.start(0);
    for (int i = 0; i < 64; ++i) r.record(midi(i * 100, {0x90, 60, 100}));
    r.stop();
    const auto file = foundation::URL::fileURLWithPath((mounted / "take.mid").string());
    // Names the mount as a writable place for the second form of save, so both save paths run into
    // the full disk.
    const foundation::WritablePlaces places({foundation::WritablePlace("temp", mounted.string())});
    const std::string line = "AUMIDIRecorder::save() : ERROR: The take could not be saved to '" + file.path() +
                             "' (it cannot be written there (No space left on device)); it was kept and can be "
                             "saved to another file.\n";
    EXPECT_NE(logOf([&] { r.save(file); }).find(line), std::string::npos);
    EXPECT_NE(logOf([&] { r.save(file, places, file.path()); }).find(line), std::string::npos);
    std::vector<std::string> left;
    // A failed save leaves no partial take.mid behind; only the filler remains.
    for (const auto& e : std::filesystem::directory_iterator(mounted)) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"filler"});
}
