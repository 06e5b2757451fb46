// Loading real Standard MIDI Files: the file is read on the main run loop and
// taken over by the render side; missing and damaged files; the matrix.
#include "midi/units/AUMIDISequencer.h"
#include "phrases/MIDIPhraseArranger.h"
#include "midi/units/MatrixSections.h"
#include "midi/sequence/MIDISequence16.h"
#include "tests/midi/sequence/SequenceTestHelpers.h"
#include "tests/midi/units/UnitsFixture.h"
#include "support/LineBudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace moqtest;

namespace {

struct LoadListener : AUMIDISequencerDelegate {
    int loads = 0;
    std::vector<std::int64_t> loops;
    void onSequencerEnd() override {}
    void onSequencerLoop(std::int64_t count) override { loops.push_back(count); }
    void onSequencerLoaded() override { ++loads; }
};

// A program change on channel 0, a note at beat 1 for one beat, a note on
// channel 9 at beat 2; 120 bpm, 480 ticks per beat.
const char* const SONG = "0, 0, Header, 1, 3, 480\n"
                         "1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, End_track\n"
                         "2, 0, Start_track\n2, 0, Program_c, 0, 5\n2, 480, Note_on_c, 0, 60, 100\n"
                         "2, 960, Note_off_c, 0, 60, 0\n2, 960, End_track\n"
                         "3, 0, Start_track\n3, 960, Note_on_c, 9, 36, 90\n3, 1200, Note_off_c, 9, 36, 0\n"
                         "3, 1200, End_track\n"
                         "0, 0, End_of_file\n";

struct LoadFixture : ::testing::Test {
    TempDir dir;
    AUMIDISequencer p;
    std::shared_ptr<LoadListener> listener = std::make_shared<LoadListener>();
    std::string song;

    void SetUp() override {
        dispatch::RunLoop::main().drain();
        song = midiFileFromCsv(dir, "song", SONG);
        p.delegate = listener;
    }
    void TearDown() override { logOf([] {}); }

    foundation::URL url(const std::string& path) { return foundation::URL::fileURLWithPath(path); }
    // The player's (time, bytes) pairs of its channel messages.
    std::vector<std::pair<std::int64_t, Bytes>> channelEvents() {
        std::vector<std::pair<std::int64_t, Bytes>> out;
        for (const auto& e : p.getEventList())
            if (e->array()[0] >= 0x80 && e->array()[0] < 0xF0) out.emplace_back(e->event().eventSampleTime, e->array());
        return out;
    }
};

} // namespace

TEST_F(LoadFixture, FileIsReadOffTheRenderSideAndTakenOverAtTheNextCall) {
    struct Case {
        double rate;
        std::int64_t beat;
    };
    for (const Case c : {Case{48000.0, 24000}, Case{44100.0, 22050}}) {
        p.setSamplerate(c.rate);
        logOf([&] { p.loadMIDIFile(url(song), true); });
        EXPECT_TRUE(p.isLoadOutstanding()); // read, but not yet taken over
        p.process(0, 16);
        EXPECT_FALSE(p.isLoadOutstanding());
        EXPECT_EQ(channelEvents(), (std::vector<std::pair<std::int64_t, Bytes>>{{0, {0xC0, 5}},
                                                                               {c.beat, {0x90, 60, 100}},
                                                                               {2 * c.beat, {0x80, 60, 0}},
                                                                               {2 * c.beat, {0x99, 36, 90}},
                                                                               {c.beat * 5 / 2, {0x89, 36, 0}}}))
            << c.rate;
        EXPECT_EQ(p.getPatchForChannel(0), 5);
        EXPECT_EQ(p.getPatchForChannel(16), 0);
        const auto tempos = p.getTempoEvents();
        ASSERT_EQ(tempos.size(), 1u);
        EXPECT_EQ(tempos[0]->array(), (Bytes{0xFD, 0x51, 120, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}));
    }
    EXPECT_EQ(listener->loads, 2);
}

TEST_F(LoadFixture, LoadAndStartInOneCyclePlayFromTheTopOnceTheEventsArrive) {
    std::string log = logOf([&] {
        p.loadMIDIFile(url(song), true);
        p.start(0);
    });
    EXPECT_TRUE(p.stopped); // nothing to play yet
    EXPECT_EQ(log.find("There is no MIDI data"), std::string::npos);
    // The first call after the load finished: the stop messages (the start's repeat
    // the load's, so they are sent once), then the file from position 0.
    const auto sent = sentOf(p.process(5000, 24001));
    EXPECT_FALSE(p.stopped);
    ASSERT_GE(sent.size(), 82u);
    EXPECT_EQ(sent[79], (Sent{24001 + 5000, {0xCF, 0, 0}, 1}));
    EXPECT_EQ(sent[80], (Sent{5000, {0xC0, 5}, 1}));
    EXPECT_EQ(sent[81], (Sent{29000, {0x90, 60, 100}, 1}));

    // A stop before the events arrive cancels the start.
    logOf([&] {
        p.loadMIDIFile(url(song), true);
        p.start(0);
        p.stop();
    });
    p.process(30000, 16);
    EXPECT_TRUE(p.stopped);
}

TEST_F(LoadFixture, AWaitingLoadIsTakenOverAtAWrap) {
    const std::string other = midiFileFromCsv(dir, "other",
                                              "0, 0, Header, 0, 1, 480\n1, 0, Start_track\n"
                                              "1, 0, Note_on_c, 0, 70, 1\n1, 240, Note_off_c, 0, 70, 0\n"
                                              "1, 240, End_track\n0, 0, End_of_file\n");
    logOf([&] {
        p.loadMIDIFile(url(song), true);
        p.process(0, 16);
        p.isLooping = true;
        p.start(0);
    });
    p.process(0, 16);
    logOf([&] { p.loadMIDIFile(url(other), false); });
    EXPECT_TRUE(p.getIsLoadPending());
    p.isLooping = true;
    p.start(0);
    // The first wrap plays the old file to its end and takes the waiting one over.
    for (std::int64_t t = 0; t < 200000 && listener->loops.empty(); t += 4096) p.process(t, 4096);
    EXPECT_EQ(listener->loops, std::vector<std::int64_t>{1});
    EXPECT_FALSE(p.getIsLoadPending());
    EXPECT_EQ(channelEvents(), (std::vector<std::pair<std::int64_t, Bytes>>{{0, {0x90, 70, 1}}, {12000, {0x80, 70, 0}}}));
    for (std::int64_t t = 100000; listener->loops.size() < 3; t += 4096) p.process(t, 4096);
    EXPECT_EQ(listener->loops, (std::vector<std::int64_t>{1, 2, 3}));
}

TEST_F(LoadFixture, SingleChannelPlayerPlaysEveryChannelMessageOnItsChannel) {
    p.isMultiChannel = false;
    p.currentChannel = 5;
    logOf([&] { p.loadMIDIFile(url(song), true); });
    p.process(0, 16);
    for (const auto& [time, bytes] : channelEvents()) EXPECT_EQ(bytes[0] & 0x0F, 5) << time;
    EXPECT_EQ(channelEvents().size(), 5u);
}

TEST_F(LoadFixture, LoadSequenceKeepsTheCurrentFile) {
    auto source = MIDISequence::make<MIDISequence16>();
    logOf([&] { source->loadFromFile(url(song)); });
    logOf([&] { p.loadSequence(source->getMusicSequence()); });
    p.process(0, 16);
    EXPECT_EQ(listener->loads, 1);
    EXPECT_FALSE(p.currentFile());
    EXPECT_EQ(channelEvents().size(), 5u);
}

TEST_F(LoadFixture, MissingDamagedAndFolderPathsLoadNothing) {
    std::ofstream(dir.str() + "/short.mid", std::ios::binary) << std::string("MThd\0\0\0\6\0\1", 10);
    std::filesystem::create_directory(dir.str() + "/folder.mid");
    struct Case {
        std::string path;
        bool exists;
    };
    for (const Case& c : {Case{dir.str() + "/none.mid", false}, Case{dir.str() + "/short.mid", true},
                          Case{dir.str() + "/folder.mid", true}}) {
        AUMIDISequencer fresh;
        const std::string log = logOf([&] {
            fresh.loadMIDIFile(url(c.path), true);
            fresh.start(0);
        });
        if (!c.exists) {
            EXPECT_NE(log.find("The given MIDI file (" + c.path + " does not exist."), std::string::npos);
        }
        const std::string later = logOf([&] { fresh.process(0, 16); });
        EXPECT_NE(later.find("There is no MIDI data available for playing."), std::string::npos) << c.path;
        EXPECT_TRUE(fresh.stopped) << c.path;
        EXPECT_EQ(fresh.getFileEventCount(), 0u) << c.path;
        EXPECT_EQ(fresh.currentFile().has_value(), c.exists) << c.path;
    }
}

// A pipe would block the main run loop for ever and a huge file take its memory:
// both are refused unread with a line naming the file, and the player is left as
// after any file it cannot read.
TEST_F(LoadFixture, PipesFoldersAndHugeFilesAreRefusedWithALineNamingThem) {
    const std::string pipe = dir.str() + "/pipe.mid";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.str() + "/folder.mid");
    const auto sparse = [&](const std::string& name, std::uint64_t size) {
        const std::string path = dir.str() + "/" + name;
        std::ofstream(path, std::ios::binary).close();
        EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
        return path;
    };
    const std::string playerLimit = foundation::byteCountText(PlayerFileWork::FILE_LIMIT);
    ASSERT_LT(PlayerFileWork::FILE_LIMIT, foundation::readlimit::MIDI_FILE);
    const struct {
        std::string path, reason;
    } cases[] = {
        {pipe, "could not be opened: it is not a regular file."},
        {dir.str() + "/folder.mid", "could not be opened: it is a folder."},
        {sparse("huge.mid", 3ull << 30), "was not read: it is larger than " + playerLimit + "."},
        // Within the sequence reader's limit, over the player's own.
        {sparse("over.mid", PlayerFileWork::FILE_LIMIT + 1), "was not read: it is larger than " + playerLimit + "."},
    };
    for (const auto& c : cases) {
        AUMIDISequencer fresh;
        fresh.delegate = listener;
        const int loadsBefore = listener->loads;
        const std::string log = logOf([&] { fresh.loadMIDIFile(url(c.path), true); });
        EXPECT_NE(log.find("AUMIDISequencer::ERROR: The file '" + c.path + "' " + c.reason), std::string::npos)
            << log;
        logOf([&] { fresh.process(0, 16); });
        EXPECT_EQ(fresh.getFileEventCount(), 0u) << c.path;
        EXPECT_TRUE(fresh.currentFile().has_value()) << c.path;
        EXPECT_EQ(listener->loads, loadsBefore + 1) << c.path;
    }
}

// The limit is checked on the descriptor that is then read: a load opens its file
// once, so a file put in its place after the check can never be the one read.
TEST_F(LoadFixture, ALoadOpensItsFileOnceForTheCheckAndTheRead) {
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, song.c_str(), IN_OPEN), 0);
    logOf([&] { p.loadMIDIFile(url(song), true); });
    p.process(0, 16);
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->mask & IN_OPEN) ++opens;
            at += sizeof(inotify_event) + event->len;
        }
    ::close(watch);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(channelEvents().size(), 5u);
}

TEST_F(LoadFixture, LoadOutlivingItsPlayerDoesNoHarm) {
    {
        AUMIDISequencer shortLived;
        logOf([] {});
        shortLived.loadMIDIFile(url(song), true);
    }
    // The request of a player that is gone is dropped with its work (ASan watches the rest).
    EXPECT_EQ(logOf([] {}).find("will be loaded and parsed"), std::string::npos);
}

TEST_F(LoadFixture, SaveWritesTheCurrentSequenceAndTheSecondFormWritesNothing) {
    logOf([&] { p.loadMIDIFile(url(song), true); });
    p.process(0, 16);
    const std::string out = dir.str() + "/copy.mid";
    logOf([&] {
        p.saveMIDIFile(url(out));
        p.saveMIDIFile2(url(dir.str() + "/second.mid"));
        p.loadArranger();
    });
    EXPECT_TRUE(std::filesystem::exists(out));
    EXPECT_FALSE(std::filesystem::exists(dir.str() + "/second.mid"));
    // The player's arranger is there from the start and stays empty.
    ASSERT_TRUE(p.arranger);
    EXPECT_TRUE(p.arranger->getEvents().empty());
    AUMIDISequencer reader;
    logOf([&] { reader.loadMIDIFile(url(out), true); });
    reader.process(0, 16);
    EXPECT_EQ(reader.getFileEventCount(), p.getFileEventCount());
}

TEST_F(LoadFixture, MatrixShapeStartsEachLoadOnceAndEmptiesTheQueues) {
    MatrixSections matrix;
    ASSERT_EQ(matrix.sections.size(), 8u);
    for (const auto& section : matrix.sections) {
        ASSERT_EQ(section.tracks.size(), 16u);
        for (std::size_t t = 0; t < 16; ++t) {
            EXPECT_EQ(section.tracks[t]->currentChannel, t);
            EXPECT_FALSE(section.tracks[t]->isMultiChannel);
            EXPECT_TRUE(section.tracks[t]->isLooping);
        }
    }
    EXPECT_EQ(matrix.process(0, 512), nullptr);
    EXPECT_TRUE(matrix.allEvents.empty());

    AUMIDISequencer& player = *matrix.sections[1].tracks[3];
    logOf([&] { player.loadMIDIFile(url(song), true); });
    AURenderEvent* first = nullptr;
    const std::string log = logOf([&] { first = matrix.process(1000, 512); });
    EXPECT_EQ(log.find("There is no MIDI data"), std::string::npos);
    ASSERT_NE(first, nullptr);
    // Started at this call's time: the tempo event (nine bytes in the file), then the program change.
    EXPECT_EQ(first->MIDI.eventSampleTime, 1000);
    EXPECT_EQ(first->MIDI.data[0], 0xFD);
    ASSERT_NE(first->head.next, nullptr);
    EXPECT_EQ(first->head.next->MIDI.data[0], 0xC3);
    for (const AURenderEvent* e = first; e; e = e->head.next) EXPECT_LE(e->MIDI.length, 3);
    // Started once: later calls go on through the file instead of starting over.
    AURenderEvent* second = nullptr;
    const std::string later = logOf([&] { second = matrix.process(1000 + 24000, 512); });
    EXPECT_EQ(later.find("start()"), std::string::npos);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first); // two lists, the first still valid
    EXPECT_EQ(second->MIDI.data[0], 0x93);
    EXPECT_EQ(first->head.next->MIDI.data[0], 0xC3);
    // The start's all-off messages were not left in the player's queue.
    for (const Sent& s : sentOf(player.process(30000, 16))) EXPECT_NE(s.bytes[1], 123);
    matrix.deallocateRealtimeEventListHead(first);
    matrix.deallocateRealtimeEventListHead(second);
    matrix.deallocateRealtimeEventListHead(nullptr);
}

// Loads asked for between two turns of the main run loop, in every order of
// forced and waiting ones (and missing files): the last forced file is put in
// place, a waiting one waits for the wrap unless a later request replaced it, no
// load stays outstanding, and a start asked for with them begins.
TEST_F(LoadFixture, ForcedAndWaitingLoadsInOneTurnAreNeverLost) {
    const auto noteFile = [&](const std::string& name, int key) {
        return midiFileFromCsv(dir, name,
                               "0, 0, Header, 0, 1, 480\n1, 0, Start_track\n1, 0, Note_on_c, 0, " +
                                   std::to_string(key) + ", 100\n1, 240, Note_off_c, 0, " + std::to_string(key) +
                                   ", 0\n1, 480, End_track\n0, 0, End_of_file\n");
    };
    const std::string base = noteFile("base", 40), a = noteFile("a", 60), b = noteFile("b", 70);
    const std::string missing = dir.str() + "/missing.mid";
    struct Load {
        char file; // 'A', 'B' or 'M' (missing)
        bool force;
    };
    struct Case {
        const char* name;
        std::vector<Load> loads;
        int keyNow;     // the note of the file in place after the next render call
        bool pending;   // a waiting load left for the wrap
        int keyAtWrap;  // the note after the first wrap
    };
    const Case cases[] = {
        {"forced, then waiting", {{'A', true}, {'B', false}}, 60, true, 70},
        {"waiting, then forced", {{'A', false}, {'B', true}}, 70, false, 70},
        {"forced, then forced", {{'A', true}, {'B', true}}, 70, false, 70},
        {"waiting, then waiting", {{'A', false}, {'B', false}}, 40, true, 70},
        {"forced, then waiting for a missing file", {{'A', true}, {'M', false}}, 60, false, 60},
        {"forced missing, then waiting", {{'M', true}, {'B', false}}, 40, true, 70},
        {"waiting, then forced missing", {{'B', false}, {'M', true}}, 40, false, 40},
        {"forced, waiting, forced", {{'A', true}, {'B', false}, {'A', true}}, 60, false, 60},
    };
    const auto keyInPlace = [](const AUMIDISequencer& player) {
        for (const auto& e : player.getEventList())
            if ((e->array()[0] & 0xF0) == 0x90) return static_cast<int>(e->array()[1]);
        return 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AUMIDISequencer player;
        player.isLooping = true;
        logOf([&] { player.loadMIDIFile(url(base), true); });
        player.process(0, 16);
        ASSERT_EQ(keyInPlace(player), 40);
        logOf([&] {
            for (const Load& load : c.loads)
                player.loadMIDIFile(url(load.file == 'A' ? a : load.file == 'B' ? b : missing), load.force);
            player.start(0);
        });
        player.process(1000, 16);
        EXPECT_EQ(keyInPlace(player), c.keyNow);
        EXPECT_FALSE(player.isLoadOutstanding());
        EXPECT_FALSE(player.stopped) << "the start waits for a load that cannot arrive";
        EXPECT_EQ(player.getIsLoadPending(), c.pending);
        std::int64_t time = 1016;
        for (int calls = 0; player.loopCount < 1 && calls < 100; ++calls, time += 4096) player.process(time, 4096);
        ASSERT_EQ(player.loopCount, 1);
        EXPECT_EQ(keyInPlace(player), c.keyAtWrap);
        EXPECT_FALSE(player.getIsLoadPending());
        logOf([] {});
    }
    // A reset leaves the player empty: loads asked for before it are not put in place.
    AUMIDISequencer player;
    logOf([&] {
        player.loadMIDIFile(url(a), true);
        player.loadMIDIFile(url(b), false);
        player.reset();
    });
    player.process(0, 16);
    EXPECT_EQ(player.getFileEventCount(), 0u);
    EXPECT_FALSE(player.isLoadOutstanding());
    EXPECT_FALSE(player.getIsLoadPending());
}

// Loads asked for faster than they are played are replaced before they are read:
// however many come, in however many turns, only the newest is read, so the player
// holds the file it plays and the newest one asked for, never a row of them.
TEST_F(LoadFixture, LoadsReplacedBeforeTheyPlayAreNeverRead) {
    constexpr int TURNS = 20, LOADS = 16;
    dispatch::RunLoop::main().drain();
    CaptureStdout out;
    for (int turn = 0; turn < TURNS; ++turn) {
        for (int i = 0; i < LOADS; ++i) p.loadMIDIFile(url(song), true);
        dispatch::RunLoop::main().drain();
    }
    p.process(0, 16);
    dispatch::RunLoop::main().drain();
    p.start(0);
    p.process(16, 16);
    dispatch::RunLoop::main().drain();
    const std::string log = out.finish();
    EXPECT_FALSE(p.stopped);
    const auto count = [&](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("will be loaded and parsed"), 1u) << log;
    // Each turn says in one line how many it replaced; together, all but the one read.
    std::size_t replaced = 0;
    for (std::size_t at = log.find("AUMIDISequencer: "); at != std::string::npos; at = log.find("AUMIDISequencer: ", at + 1)) {
        const std::size_t end = log.find('\n', at);
        const std::string line = log.substr(at, end - at);
        if (line.find(" replaced by a later one before its file was read.") != std::string::npos)
            replaced += std::stoul(line.substr(std::string("AUMIDISequencer: ").size()));
    }
    EXPECT_EQ(replaced, static_cast<std::size_t>(TURNS * LOADS - 1));
}

TEST_F(LoadFixture, ANewPlayerHoldsAnEmptySequenceThatItCanSave) {
    AUMIDISequencer fresh;
    ASSERT_TRUE(fresh.getSequence());
    EXPECT_TRUE(fresh.getTempoEvents().empty()); // an empty tempo track, not a missing sequence
    const std::string out = dir.str() + "/empty.mid";
    logOf([&] { fresh.saveMIDIFile(url(out)); });
    ASSERT_TRUE(std::filesystem::exists(out));
    // The tempo track and sixteen empty tracks, one per channel.
    const std::string csv = commandOutput("midicsv '" + out + "'");
    EXPECT_EQ(csv.find("0, 0, Header, 1, 17, "), 0u) << csv;
    std::size_t tracks = 0;
    for (auto at = csv.find("Start_track"); at != std::string::npos; at = csv.find("Start_track", at + 1)) ++tracks;
    EXPECT_EQ(tracks, 17u);
}

namespace {

// A format-0 file of a note and `count` copies of `event` (delta time first) after it.
std::string denseTrackFile(const TempDir& dir, const std::string& name, const std::string& event, int count) {
    std::string track("\x00\x90\x3C\x64", 4);
    for (int i = 0; i < count; ++i) track += event;
    track += std::string("\x00\x80\x3C\x00\x00\xFF\x2F\x00", 8);
    const auto size = static_cast<std::uint32_t>(track.size());
    const std::string file = std::string("MThd\0\0\0\6\0\0\0\1\1\xE0MTrk", 18) + static_cast<char>(size >> 24) +
                             static_cast<char>(size >> 16) + static_cast<char>(size >> 8) + static_cast<char>(size) +
                             track;
    return dir.write(name, file).string();
}

} // namespace

// Files dense in events that print a line each as they load: the first few lines,
// then one line that counts the rest; the file's note still loads.
TEST_F(LoadFixture, DenseFilesPrintTheFirstFewLinesAndOneCount) {
    constexpr int COUNT = 3000;
    struct Case {
        const char* name;
        std::string event;
        std::string eachLine; // the line each event prints
        std::string countLead, countTail;
    };
    const std::vector<Case> cases = {
        {"escapes.mid", std::string("\x00\xF7\x00", 3), "error: user event length is smaller than 1.",
         "MIDISequence: ", " more meta and user events that cannot be converted were left out without a line each."},
        {"texts.mid", std::string("\x00\xFF\x01\x00", 4), "error: data count of meta is zero.", "MIDISequence: ",
         " more meta and user events that cannot be converted were left out without a line each."},
        {"tempi.mid", std::string("\x00\xFF\x51\x03\x07\xA1\x20", 7),
         "MIDISequence::Info: Extended Tempo Event: 120.0, Position = 0.0", "MIDISequence::Info: ",
         " more tempo events were read without a line each."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = denseTrackFile(dir, c.name, c.event, COUNT);
        const std::string log = logOf([&] { p.loadMIDIFile(url(file), true); });
        std::vector<std::string> lines;
        std::istringstream in(log);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        EXPECT_LT(lines.size(), 100u) << log.substr(0, 4000);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), c.eachLine), static_cast<long>(LineBudget::SHOWN));
        const std::string countLine = c.countLead + std::to_string(COUNT - LineBudget::SHOWN) + c.countTail;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), countLine), 1) << log.substr(0, 4000);
        p.process(0, 16);
        EXPECT_EQ(channelEvents().size(), 2u);
    }
}
