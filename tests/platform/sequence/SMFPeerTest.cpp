// Cross-checks with other programs that read and write Standard MIDI Files:
// midicsv/csvmidi and mido. A missing tool fails the test.

#include "platform/sequence/MusicSequence.h"

#include "tests/common/TestSupport.h"
#include "tests/platform/sequence/SequenceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <filesystem>

using namespace seqtest;

namespace {

// Runs a shell command; its standard output, and its exit status in `status`.
std::string run(const std::string& command, int& status) {
    std::string out;
    // popen runs the command through the shell and gives a read end on its standard output.
    // Standard error is not captured.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        // -1 marks a process that could not be started, and the result is empty.
        status = -1;
        return out;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // pclose returns the shell's wait status, which is 0 only when the command exited normally
    // with code 0. Callers compare it with 0.
    status = ::pclose(pipe);
    return out;
}

void saveTo(MusicSequence s, const std::string& path) {
    // EraseFile lets a save replace an existing file, and 96 sets the ticks per beat that the
    // expected tick positions below assume. A failing ASSERT here ends only this helper, not the
    // calling test.
    ASSERT_EQ(MusicSequenceFileCreate(s, foundation::URL::fileURLWithPath(path), kMusicSequenceFile_MIDIType,
                                      kMusicSequenceFileFlags_EraseFile, 96), noErr);
}

// A sequence with a tempo, a time signature, notes, channel messages and system exclusive.
void fill(MusicSequence s, bool withEscapes) {
    MusicTrack t;
    ASSERT_EQ(MusicSequenceNewTrack(s, &t), noErr);
    const MusicTrack tempoT = tempoTrack(s);
    // 100 bpm is written as 600000 microseconds per beat.
    ASSERT_EQ(add(tempoT, tempo(0.0, 100.0)), noErr);
    // Time signature 3 over 2 to the power 2, that is 3/4, with 24 clocks per click and 8
    // thirty-seconds per beat.
    ASSERT_EQ(add(tempoT, meta(0.0, 0x58, {3, 2, 24, 8})), noErr);
    ASSERT_EQ(add(t, meta(0.0, 0x03, {'P', 'n', 'o'})), noErr);
    ASSERT_EQ(add(t, channel(0.0, 0xC1, 5)), noErr);
    // At 96 ticks per beat, note 60 sounds from tick 0 to 48 with release velocity 64, and note 62
    // from 48 to 144.
    ASSERT_EQ(add(t, note(0.0, 1, 60, 100, 64, 0.5f)), noErr);
    ASSERT_EQ(add(t, note(0.5, 1, 62, 80, 0, 1.0f)), noErr);
    ASSERT_EQ(add(t, channel(1.0, 0xB1, 7, 99)), noErr);
    // Pitch bend with LSB 0 and MSB 0x40 is 0x40 * 128 = 8192, the centre, which mido reports as
    // 0.
    ASSERT_EQ(add(t, channel(1.0, 0xE1, 0x00, 0x40)), noErr);
    // System exclusive at beat 1.25, tick 120.
    ASSERT_EQ(add(t, raw(1.25, {0xF0, 0x43, 0x12, 0xF7})), noErr);
    if (withEscapes) {
        // A song position message, which the file carries as an escaped F7 packet at tick 144.
        ASSERT_EQ(add(t, channel(1.5, 0xF2, 0x01, 0x02)), noErr);
    }
}

} // namespace

TEST(SMFPeers, MidicsvReadsOurFile) {
    moqtest::TempDir dir;
    const std::string path = dir.str() + "/ours.mid";
    Sequence s;
    fill(s, true);
    saveTo(s, path);
    int status = 0;
    const std::string csv = run("midicsv '" + path + "'", status);
    ASSERT_EQ(status, 0) << "midicsv missing or failed";
    // At tick 48 the note-off is written before the note-on, and at 144 the note-off comes before
    // the escaped packet. midicsv shows that packet as System_exclusive_packet with its status 242
    // (0xF2).
    const std::string expected =
        "0, 0, Header, 1, 2, 96\n"
        "1, 0, Start_track\n"
        "1, 0, Tempo, 600000\n"
        "1, 0, Time_signature, 3, 2, 24, 8\n"
        "1, 0, End_track\n"
        "2, 0, Start_track\n"
        "2, 0, Title_t, \"Pno\"\n"
        "2, 0, Program_c, 1, 5\n"
        "2, 0, Note_on_c, 1, 60, 100\n"
        "2, 48, Note_off_c, 1, 60, 64\n"
        "2, 48, Note_on_c, 1, 62, 80\n"
        "2, 96, Control_c, 1, 7, 99\n"
        "2, 96, Pitch_bend_c, 1, 8192\n"
        "2, 120, System_exclusive, 3, 67, 18, 247\n"
        "2, 144, Note_off_c, 1, 62, 0\n"
        "2, 144, System_exclusive_packet, 3, 242, 1, 2\n"
        "2, 144, End_track\n"
        "0, 0, End_of_file\n";
    EXPECT_EQ(csv, expected);
}

TEST(SMFPeers, MidoReadsOurFile) {
    moqtest::TempDir dir;
    const std::string path = dir.str() + "/ours.mid";
    Sequence s;
    fill(s, false); // mido refuses escaped packets that hold status bytes
    saveTo(s, path);
    // The script prints the file type and resolution, then each message with its absolute tick,
    // found by summing the delta times.
    const std::string script = dir.write("read.py",
        "import sys, mido\n"
        "f = mido.MidiFile(sys.argv[1])\n"
        "print(f.type, f.ticks_per_beat)\n"
        "for i, track in enumerate(f.tracks):\n"
        "    t = 0\n"
        "    for m in track:\n"
        "        t += m.time\n"
        "        print(i, t, m.copy(time=0))\n").string();
    int status = 0;
    const std::string out = run("/usr/bin/python3 '" + script + "' '" + path + "'", status);
    ASSERT_EQ(status, 0) << "python3-mido missing or failed";
    // mido shows the system exclusive without its F0 and F7 framing, and the centred pitch bend as
    // 0.
    const std::string expected =
        "1 96\n"
        "0 0 MetaMessage('set_tempo', tempo=600000, time=0)\n"
        "0 0 MetaMessage('time_signature', numerator=3, denominator=4, clocks_per_click=24, notated_32nd_notes_per_beat=8, time=0)\n"
        "0 0 MetaMessage('end_of_track', time=0)\n"
        "1 0 MetaMessage('track_name', name='Pno', time=0)\n"
        "1 0 program_change channel=1 program=5 time=0\n"
        "1 0 note_on channel=1 note=60 velocity=100 time=0\n"
        "1 48 note_off channel=1 note=60 velocity=64 time=0\n"
        "1 48 note_on channel=1 note=62 velocity=80 time=0\n"
        "1 96 control_change channel=1 control=7 value=99 time=0\n"
        "1 96 pitchwheel channel=1 pitch=0 time=0\n"
        "1 120 sysex data=(67,18) time=0\n"
        "1 144 note_off channel=1 note=62 velocity=0 time=0\n"
        "1 144 MetaMessage('end_of_track', time=0)\n";
    EXPECT_EQ(out, expected);
}

TEST(SMFPeers, WeReadCsvmidiFiles) {
    moqtest::TempDir dir;
    // Format 0 at 120 ticks per beat. Tempo 750000 is 80 bpm, the channel 9 note lasts 60 ticks
    // (half a beat), and End_track at 240 gives a track length of 2 beats.
    const auto csv = dir.write("in.csv",
        "0, 0, Header, 0, 1, 120\n"
        "1, 0, Start_track\n"
        "1, 0, Tempo, 750000\n"
        "1, 0, Text_t, \"hello\"\n"
        "1, 0, Note_on_c, 9, 36, 127\n"
        "1, 60, Note_off_c, 9, 36, 10\n"
        "1, 60, Poly_aftertouch_c, 2, 40, 50\n"
        "1, 120, Channel_aftertouch_c, 2, 33\n"
        "1, 120, System_exclusive, 2, 1, 247\n"
        "1, 240, End_track\n"
        "0, 0, End_of_file\n");
    const std::string mid = dir.str() + "/in.mid";
    int status = 0;
    run("csvmidi '" + csv.string() + "' '" + mid + "'", status);
    ASSERT_EQ(status, 0) << "csvmidi missing or failed";
    Sequence s;
    ASSERT_EQ(MusicSequenceFileLoad(s, foundation::URL::fileURLWithPath(mid), kMusicSequenceFile_MIDIType, 0), noErr);
    // The tempo goes to the tempo track, and the text meta and channel events stay together in the
    // one track.
    EXPECT_EQ(eventsOf(tempoTrack(s)), (std::vector<Event>{tempo(0.0, 80.0)}));
    ASSERT_EQ(trackCount(s), 1u);
    EXPECT_EQ(eventsOf(track(s, 0)),
              (std::vector<Event>{meta(0.0, 0x01, {'h', 'e', 'l', 'l', 'o'}), note(0.0, 9, 36, 127, 10, 0.5f),
                                  channel(0.5, 0xA2, 40, 50), channel(1.0, 0xD2, 33), raw(1.0, {0xF0, 0x01, 0xF7})}));
    EXPECT_EQ(lengthOf(track(s, 0)), 2.0);
}

TEST(SMFPeers, WeReadMidoFilesWithRunningStatus) {
    moqtest::TempDir dir;
    const std::string mid = dir.str() + "/mido.mid";
    const auto script = dir.write("write.py",
        "import sys, mido\n"
        "f = mido.MidiFile(type=1, ticks_per_beat=96)\n"
        "t0 = mido.MidiTrack(); f.tracks.append(t0)\n"
        "t0.append(mido.MetaMessage('set_tempo', tempo=400000))\n"
        "t = mido.MidiTrack(); f.tracks.append(t)\n"
        "t.append(mido.Message('note_on', channel=3, note=60, velocity=100, time=0))\n"
        "t.append(mido.Message('note_on', channel=3, note=64, velocity=90, time=0))\n"
        "t.append(mido.Message('note_on', channel=3, note=60, velocity=0, time=48))\n"
        "t.append(mido.Message('note_off', channel=3, note=64, velocity=7, time=48))\n"
        "t.append(mido.Message('control_change', channel=3, control=7, value=99, time=0))\n"
        "t.append(mido.Message('control_change', channel=3, control=10, value=1, time=0))\n"
        "f.save(sys.argv[1])\n");
    int status = 0;
    run("/usr/bin/python3 '" + script.string() + "' '" + mid + "'", status);
    ASSERT_EQ(status, 0) << "python3-mido missing or failed";
    const std::string bytes = moqtest::readFile(mid);
    // 0x00 0x40 0x5A is delta 0, key 64, velocity 90 with no status byte, meaning the second
    // note-on uses running status. The test requires this before reading.
    ASSERT_NE(bytes.find(std::string("\x00\x40\x5A", 3)), std::string::npos) << "mido wrote no running status";
    Sequence s;
    ASSERT_EQ(MusicSequenceFileLoad(s, foundation::URL::fileURLWithPath(mid), kMusicSequenceFile_MIDIType,
                                    kMusicSequenceLoadSMF_ChannelsToTracks), noErr);
    // 400000 microseconds per beat is 150 bpm.
    EXPECT_EQ(eventsOf(tempoTrack(s)), (std::vector<Event>{tempo(0.0, 150.0)}));
    ASSERT_EQ(trackCount(s), 1u);
    // Note 60 is ended at tick 48 by a zero-velocity note-on (0.5 beat, release 0). Note 64 is
    // ended at 96 by a note-off with velocity 7 (1.0 beat). Channel 3 is the only channel with
    // events, and nothing is left over for a final track.
    EXPECT_EQ(eventsOf(track(s, 0)), (std::vector<Event>{note(0.0, 3, 60, 100, 0, 0.5f), note(0.0, 3, 64, 90, 7, 1.0f),
                                                          channel(1.0, 0xB3, 7, 99), channel(1.0, 0xB3, 10, 1)}));
}

namespace {

// midicsv's and mido's reading of a file, note and controller lines only.
struct PeerReading {
    std::string csv;
    std::string mido;
};

PeerReading peersRead(const moqtest::TempDir& dir, const std::string& path) {
    PeerReading reading;
    int status = 0;
    // The pipeline's exit status is grep's, as the last command, so it is 0 when at least one line
    // matched.
    reading.csv = run("midicsv '" + path + "' | grep -E 'Note_|Control_c'", status);
    EXPECT_EQ(status, 0) << "midicsv missing or failed";
    const std::string script = dir.write("notes.py",
        "import sys, mido\n"
        "for track in mido.MidiFile(sys.argv[1]).tracks:\n"
        "    t = 0\n"
        "    for m in track:\n"
        "        t += m.time\n"
        "        if m.type in ('note_on', 'note_off', 'control_change'):\n"
        "            print(t, m.copy(time=0))\n").string();
    reading.mido = run("/usr/bin/python3 '" + script + "' '" + path + "'", status);
    EXPECT_EQ(status, 0) << "python3-mido missing or failed";
    return reading;
}

} // namespace

TEST(SMFPeers, ANoteWhoseVelocityIsZeroIsSavedAsANoteThatEveryReaderKeeps) {
    moqtest::TempDir dir;
    const std::string path = dir.str() + "/soft.mid";
    Sequence s;
    MusicTrack t;
    ASSERT_EQ(MusicSequenceNewTrack(s, &t), noErr);
    // Both peers below show a velocity of 0 written as 1 in the note-on, so no reader meets a
    // zero-velocity note-on that would end the note.
    ASSERT_EQ(add(t, note(0.0, 0, 60, 0, 0, 1.0f)), noErr);
    ASSERT_EQ(add(t, note(1.0, 0, 62, 128, 0, 1.0f)), noErr); // the velocity byte keeps its low seven bits: 0
    ASSERT_EQ(add(t, note(2.0, 0, 64, 100, 0, 1.0f)), noErr);
    saveTo(s, path);
    const PeerReading peers = peersRead(dir, path);
    // Each note lasts one beat, 96 ticks, and its note-off is a 0x80 message with velocity 0.
    EXPECT_EQ(peers.csv, "2, 0, Note_on_c, 0, 60, 1\n"
                         "2, 96, Note_off_c, 0, 60, 0\n"
                         "2, 96, Note_on_c, 0, 62, 1\n"
                         "2, 192, Note_off_c, 0, 62, 0\n"
                         "2, 192, Note_on_c, 0, 64, 100\n"
                         "2, 288, Note_off_c, 0, 64, 0\n");
    EXPECT_EQ(peers.mido, "0 note_on channel=0 note=60 velocity=1 time=0\n"
                          "96 note_off channel=0 note=60 velocity=0 time=0\n"
                          "96 note_on channel=0 note=62 velocity=1 time=0\n"
                          "192 note_off channel=0 note=62 velocity=0 time=0\n"
                          "192 note_on channel=0 note=64 velocity=100 time=0\n"
                          "288 note_off channel=0 note=64 velocity=0 time=0\n");
    // Read back by us: three notes, none lost to a note-off.
    Sequence back;
    ASSERT_EQ(MusicSequenceFileLoad(back, foundation::URL::fileURLWithPath(path), kMusicSequenceFile_MIDIType, 0),
              noErr);
    ASSERT_EQ(trackCount(back), 1u);
    // Velocities come back as 1, the value written, and all three notes keep their one-beat
    // length.
    EXPECT_EQ(eventsOf(track(back, 0)), (std::vector<Event>{note(0.0, 0, 60, 1, 0, 1.0f), note(1.0, 0, 62, 1, 0, 1.0f),
                                                             note(2.0, 0, 64, 100, 0, 1.0f)}));
}

TEST(SMFPeers, PositionsBeyondWhatAFileHoldsAreRefusedAndTheLastOneItHoldsIsRead) {
    // 96 ticks per beat; a delta time holds at most 0x0FFFFFFF ticks.
    const double lastTick = double(0x0FFFFFFF) / 96.0;
    struct Case {
        const char* name;
        std::vector<Event> events;
        OSStatus status;
    };
    // A save fails when any tick, a note's end included, needs a delta past that limit. With a
    // single event, the first delta is its absolute tick. 0x10000000 / 96 is exactly one tick
    // beyond.
    const std::vector<Case> cases = {
        {"the last tick a first gap holds", {channel(lastTick, 0xB0, 7, 99)}, noErr},
        {"one tick beyond it", {channel(double(0x10000000) / 96.0, 0xB0, 7, 99)}, paramErr},
        {"beat 1e17", {channel(1e17, 0xB0, 7, 99)}, paramErr},
        {"beat 1e17 after another event", {channel(1.0, 0xB0, 7, 1), channel(1e17, 0xB0, 7, 99)}, paramErr},
        {"two events at absurd beats", {channel(1e17, 0xB0, 7, 1), channel(1e300, 0xB0, 7, 99)}, paramErr},
        {"the largest beat", {channel(1.0, 0xB0, 7, 1), channel(1.7976931348623157e308, 0xB0, 7, 99)}, paramErr},
        {"a note whose end is absurd", {note(1.0, 0, 60, 100, 0, 1e30f)}, paramErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        moqtest::TempDir dir;
        const std::string path = dir.str() + "/far.mid";
        Sequence s;
        MusicTrack t;
        ASSERT_EQ(MusicSequenceNewTrack(s, &t), noErr);
        for (const Event& e : c.events) ASSERT_EQ(add(t, e), noErr);
        EXPECT_EQ(MusicSequenceFileCreate(s, foundation::URL::fileURLWithPath(path), kMusicSequenceFile_MIDIType,
                                          kMusicSequenceFileFlags_EraseFile, 96),
                  c.status);
        // A refused save must not leave a file at the path.
        if (c.status != noErr) {
            EXPECT_FALSE(std::filesystem::exists(path));
            continue;
        }
        const PeerReading peers = peersRead(dir, path);
        // 268435455 is 0x0FFFFFFF, and both peers see the control change at exactly that tick.
        EXPECT_EQ(peers.csv, "2, 268435455, Control_c, 0, 7, 99\n");
        EXPECT_EQ(peers.mido, "268435455 control_change channel=0 control=7 value=99 time=0\n");
    }
}
