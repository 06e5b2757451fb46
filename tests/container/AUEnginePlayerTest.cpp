// The engine player: its line sequences, loop reports, stops, the plug-in's
// connection, replacement and removal, its MIDI output, and its failures.

#include "tests/container/ContainerFixtures.h"

#include "platform/audio/AudioComponent.h"
#include "platform/engine/AVAudioSession.h"

#include <atomic>

using containertest::ContainerTest;
using containertest::HalvingEffect;
using containertest::RecordingDelegate;
using containertest::SilentNamesEffect;
using containertest::splitLines;

namespace {

// Two effect descriptions that differ only in subtype. SetUp registers a factory for each, so
// AVAudioUnitEffect can be built from either one.
const AudioComponentDescription HALVING{fourCharCode("aufx"), fourCharCode("hALF"), fourCharCode("Test"), 0, 0};
const AudioComponentDescription QUIET{fourCharCode("aufx"), fourCharCode("qUIE"), fourCharCode("Test"), 0, 0};

class PlayerTest : public ContainerTest {
public:
    void SetUp() override {
        ContainerTest::SetUp();
        AudioComponentRegistry::shared().registerComponent({HALVING, "Halving", "Test", 0x10000, audioComponentFactory<HalvingEffect>()});
        AudioComponentRegistry::shared().registerComponent({QUIET, "Quiet", "Test", 0x10000, audioComponentFactory<SilentNamesEffect>()});
    }
    // A member, so it is built with the fixture before SetUp and destroyed with it after TearDown;
    // its lifetime covers every registration a test makes.
    ScopedAudioComponentRegistry registry;
};

// The prefix of most player lines. Some error and warning lines use another form and are written
// out in full.
const std::string P = "AUEnginePlayer: ";

TEST_F(PlayerTest, FirstStartWithoutPlugInThenTwoPassesThenStop) {
    // Loop 2 is the only file; the capture starts before the first toggle so the start lines are
    // caught.
    auto player = makePlayer({2});
    auto delegate = std::make_shared<RecordingDelegate>();
    player->setDelegate(delegate);
    moqtest::CaptureStdout capture;
    EXPECT_TRUE(player->toggle());
    // Waits for two loop callbacks from the delegate, that is, two finished passes.
    ASSERT_TRUE(runUntil([&] { return std::count_if(delegate->events.begin(), delegate->events.end(),
                                                    [](auto& e) { return e.rfind("loop", 0) == 0; }) >= 2; }));
    EXPECT_FALSE(player->toggle());
    dispatch::RunLoop::main().drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // longer than a pass: a stopped loop reports nothing
    dispatch::RunLoop::main().drain();
    const auto lines = splitLines(capture.finish());

    const std::vector<std::string> expectedStart{
        P + "Audio file at '" + loopPath(2) + "' was selected for loading into the player.",
        P + "The player was connected to the mainMixerNode.",
        loopPath(2),
        P + "Audio session was set active.",
        P + "Audio engine starting.",
        P + "Current audio file '" + loopPath(2) + "' looped: 1.",
        P + "Current audio file '" + loopPath(2) + "' looped: 2.",
    };
    // At least the seven start lines plus the two stop lines; how many loop lines fall between
    // them depends on timing.
    ASSERT_GE(lines.size(), expectedStart.size() + 2);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7), expectedStart);
    // Stopping: the session line for the deactivation, then the report.
    const std::vector<std::string> tail(lines.end() - 2, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{P + "Audio session was set active.", P + "Audio engine stopping."}));
    // A third pass may or may not finish before the stop, and the printed "looped: 3." and the
    // delegate's "loop 2" must agree on whether it did. Printed counts start at 1, while delegate
    // counts start at 0.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.find("looped: 3.") != std::string::npos; }),
              std::count_if(delegate->events.begin(), delegate->events.end(), [](auto& e) { return e == "loop 2"; }));
    // The least a run produces: file, state true, loop 0, loop 1 and state false.
    ASSERT_GE(delegate->events.size(), 5u);
    EXPECT_EQ(delegate->events[0], "file " + loopPath(2));
    EXPECT_EQ(delegate->events[1], "state true");
    EXPECT_EQ(delegate->events[2], "loop 0");
    EXPECT_EQ(delegate->events[3], "loop 1");
    EXPECT_EQ(delegate->events.back(), "state false");
    EXPECT_FALSE(player->isPlaying());

    // The next start loads anew: the count starts again from 0.
    delegate->events.clear();
    EXPECT_TRUE(player->toggle());
    ASSERT_TRUE(runUntil([&] { return std::find(delegate->events.begin(), delegate->events.end(), "loop 0") !=
                                      delegate->events.end(); }));
    EXPECT_EQ(std::count(delegate->events.begin(), delegate->events.end(), "loop 1"), 0);
}

TEST_F(PlayerTest, PlugInConnectedBeforeTheFirstStartThenStarted) {
    auto player = makePlayer({1});
    auto node = std::make_shared<AVAudioUnitEffect>(HALVING);
    ASSERT_TRUE(node->auAudioUnit());
    moqtest::CaptureStdout capture;
    bool completed = false;
    // The completion runs before connect returns, since completed is checked right after the call.
    player->connect(node, [&] { completed = true; });
    EXPECT_TRUE(completed);
    auto mixer = player->engine().mainMixerNode();
    // Before the first start no file is loaded, so nothing is wired into the mixer yet; the mixer
    // only feeds the output node.
    EXPECT_FALSE(player->engine().inputConnectionPointForNode(mixer.get(), 0)); // main mixer → output only
    EXPECT_EQ(player->engine().inputConnectionPointForNode(player->engine().outputNode().get(), 0)->node, mixer);
    // The expected lines below show the unit reporting MIDI output names, and the player gives
    // such a unit a MIDI output block.
    EXPECT_TRUE(node->auAudioUnit()->MIDIOutputEventBlock());
    const auto connectLines = splitLines(capture.finish());
    EXPECT_EQ(connectLines, (std::vector<std::string>{
                                P + "A new audio unit will be connected.",
                                P + "The audio unit reports MIDI output names. Assigning a handling block.",
                                P + "Audio unit was attached.",
                                "AUEnginePlayer::ERROR: There was a problem with the file processing format or the file is nil (yet).",
                            }));

    moqtest::CaptureStdout again;
    EXPECT_TRUE(player->toggle());
    // Waits until the output node has rendered, that is, until lastRenderTime holds a value.
    ASSERT_TRUE(runUntil([&] { return !player->engine().outputNode()->lastRenderTime() ? false : true; }));
    dispatch::RunLoop::main().drain();
    auto lines = splitLines(again.finish());
    // The unit's MIDI may be printed as soon as the engine renders, before the
    // start is reported on the main queue: those lines are checked elsewhere.
    std::erase_if(lines, [](const std::string& line) { return line.rfind(P + "MIDI event from audio unit", 0) == 0; });
    // On the first start, the file is loaded and the chain is taken apart and rebuilt with the
    // plug-in before the session and engine lines.
    const std::vector<std::string> expected{
        P + "Audio file at '" + loopPath(1) + "' was selected for loading into the player.",
        P + "Player was (temporarily) disconnecting from the main mixer.",
        P + "Audio unit was (temporarily) disconnecting from the player.",
        "2",
        P + "Audio unit re-connecting to the player.",
        P + "Audio unit re-connectingto the main mixer.",
        loopPath(1),
        P + "Audio session was set active.",
        P + "Audio engine starting.",
    };
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 9), expected);
    // After the start the chain is player node, then the effect, then the main mixer.
    EXPECT_EQ(player->engine().inputConnectionPointForNode(node.get(), 0)->node, player->playerNode());
    EXPECT_EQ(player->engine().inputConnectionPointForNode(mixer.get(), 0)->node, node);
}

TEST_F(PlayerTest, PlugInSendsMIDIThatIsPrintedOnTheMainQueue) {
    auto player = makePlayer({1});
    auto node = std::make_shared<AVAudioUnitEffect>(HALVING);
    player->connect(node);
    moqtest::CaptureStdout capture;
    ASSERT_TRUE(player->toggle());
    // The first buffer's note, however loaded the machine.
    runUntil([&] { return capture.sofar().find("MIDI event") != std::string::npos; }, std::chrono::seconds(60));
    const auto lines = splitLines(capture.finish());
    const auto midi = std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.find("MIDI event") != std::string::npos; });
    ASSERT_NE(midi, lines.end());
    // The same bytes that the "note on" case below prints.
    EXPECT_NE(midi->find(", data: 144, 60, 100"), std::string::npos) << *midi;
}

TEST_F(PlayerTest, MIDIBlockCopiesWhatItIsLentAndPrintsLater) {
    auto player = makePlayer({1});
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        NSInteger length;
        bool nullBytes;
        std::vector<std::string> lines;
    };
    const std::string at = P + "MIDI event from audio unit at: 7, data: ";
    const std::string warning = "AUEnginePlayer::WARNING: The MIDI data length is not as expected.";
    // Exactly three bytes print as given. Any other length prints a warning, then the first three
    // bytes filled out with zeros (192, 5 becomes 192, 5, 0; five bytes keep the first three). A
    // zero or negative length prints zeros. A null pointer prints zeros with no warning.
    const Case cases[] = {
        {"note on", {144, 60, 100}, 3, false, {at + "144, 60, 100"}},
        {"two bytes", {192, 5}, 2, false, {warning, at + "192, 5, 0"}},
        {"sysex longer than three", {240, 1, 2, 3, 247}, 5, false, {warning, at + "240, 1, 2"}},
        {"no bytes", {}, 0, false, {warning, at + "0, 0, 0"}},
        {"negative length", {144, 60, 100}, -1, false, {warning, at + "0, 0, 0"}},
        {"null pointer", {}, 3, true, {at + "0, 0, 0"}},
    };
    for (const auto& c : cases) {
        moqtest::CaptureStdout capture;
        std::vector<std::uint8_t> lent = c.bytes;
        // The block returns 0 in every case. It must copy the bytes during the call, because they
        // are overwritten right after it and printing happens only when the main run loop drains.
        EXPECT_EQ(player->midiOutBlock(7, 0, c.length, c.nullBytes ? nullptr : lent.data()), 0) << c.what;
        std::fill(lent.begin(), lent.end(), 0xEE); // the bytes are only valid during the call
        EXPECT_EQ(capture.finish(), "") << c.what << ": nothing printed on the calling thread";
        moqtest::CaptureStdout drained;
        dispatch::RunLoop::main().drain();
        EXPECT_EQ(splitLines(drained.finish()), c.lines) << c.what;
    }

    // A full ring drops what does not fit and says so once.
    const std::uint8_t note[3] = {128, 64, 0};
    // MIDI_RING_SIZE + 5 events are sent without draining. The ring keeps MIDI_RING_SIZE of them,
    // and the drain prints those plus one warning that counts the 5 that did not fit.
    for (std::size_t i = 0; i < AUEnginePlayer::MIDI_RING_SIZE + 5; ++i) player->midiOutBlock(1, 0, 3, note);
    moqtest::CaptureStdout drained;
    dispatch::RunLoop::main().drain();
    const auto lines = splitLines(drained.finish());
    ASSERT_EQ(lines.size(), AUEnginePlayer::MIDI_RING_SIZE + 1);
    EXPECT_EQ(lines.back(), "AUEnginePlayer::WARNING: 5 MIDI events from the audio unit were dropped: the queue was full.");
}

TEST_F(PlayerTest, ReplacingAndRemovingThePlugIn) {
    auto player = makePlayer({3, 1});
    auto a = std::make_shared<AVAudioUnitEffect>(HALVING);
    auto b = std::make_shared<AVAudioUnitEffect>(QUIET);
    player->connect(a);
    ASSERT_TRUE(player->toggle());
    auto mixer = player->engine().mainMixerNode();

    moqtest::CaptureStdout capture;
    bool completedWhilePlaying = false;
    // The completion records whether the player node is playing at the moment it runs.
    player->connect(b, [&] { completedWhilePlaying = player->playerNode()->isPlaying(); });
    EXPECT_TRUE(completedWhilePlaying); // the node played again before the completion
    // The replaced unit is detached and belongs to no engine.
    EXPECT_EQ(a->engine(), nullptr);
    EXPECT_FALSE(b->auAudioUnit()->MIDIOutputEventBlock()); // no MIDI names, no block
    EXPECT_EQ(player->engine().inputConnectionPointForNode(b.get(), 0)->node, player->playerNode());
    EXPECT_EQ(player->engine().inputConnectionPointForNode(mixer.get(), 0)->node, b);
    // Wired with the file's processing format; the unit takes its channels at the rate it is rendered at.
    EXPECT_EQ(b->inputFormatForBus(0)->channelCount(), player->file()->processingFormat()->channelCount());
    EXPECT_EQ(b->inputFormatForBus(0)->sampleRate(), player->engine().outputNode()->outputFormatForBus(0)->sampleRate());
    EXPECT_EQ(splitLines(capture.finish()),
              (std::vector<std::string>{P + "A new audio unit will be connected.",
                                        P + "Audio unit was disconnecting and detaching.",
                                        P + "Audio unit was attached.",
                                        P + "Audio Unit was connected to the player.",
                                        P + "Audio Unit was connected to the main mixer."}));

    // Removing it: the loop is reset once, during the removal, and the lines come in order.
    moqtest::CaptureStdout removal;
    player->disconnect();
    // P.substr(0, 14) is "AUEnginePlayer", the name without its colon and space, as in the other
    // warning lines.
    EXPECT_EQ(splitLines(removal.finish()),
              (std::vector<std::string>{P.substr(0, 14) + "::WARNING: Function connect() with argument 'nil' causes disconnection.",
                                        P + "Audio unit was disconnecting and detaching.",
                                        P + "Performed audio unit disconnection.",
                                        P + "The audio unit was set to 'nil'."}));
    EXPECT_EQ(player->activeAVAudioUnit(), nullptr);
    // After removal, the player node feeds the mixer directly again.
    EXPECT_EQ(player->engine().inputConnectionPointForNode(mixer.get(), 0)->node, player->playerNode());
}

TEST_F(PlayerTest, DisconnectWithoutPlugInOrFileResetsTheLoopOnce) {
    auto player = makePlayer({1});
    moqtest::CaptureStdout capture;
    std::vector<std::string> order;
    // With no plug-in and no file, connect(nullptr) still runs its completion exactly once, after
    // the warning, the format error and the reset line.
    player->connect(nullptr, [&] { order.push_back("completion"); });
    EXPECT_EQ(splitLines(capture.finish()),
              (std::vector<std::string>{"AUEnginePlayer::WARNING: Function connect() with argument 'nil' causes disconnection.",
                                        "AUEnginePlayer: ERROR: There is a problem with the audio file processing format.",
                                        P + "The audio unit was set to 'nil'."}));
    EXPECT_EQ(order.size(), 1u);
}

TEST_F(PlayerTest, FailuresAreReportedAndThePlayerGoesOn) {
    struct Case {
        const char* what;
        std::vector<int> numbers;
        std::string outputSetting;
        bool failSession;
        std::vector<std::string> mustPrint;
        bool playingAfter;
    };
    const Case cases[] = {
        {"a missing loop", {42}, "null", false,
         {"AUEnginePlayer::ERROR: The audio file '42.m4a' was not found inside the resource folder for the app.",
          "AUEnginePlayer::ERROR: `file` parameter must not be nil.", P + "Audio engine starting."},
         true},
        {"an engine that cannot start", {1}, "device:No Such Device", false,
         {"AUEnginePlayer::ERROR: Could not start audio engine. error: There is no audio output device named 'No Such Device'."},
         false},
        {"a refused session", {1}, "null", true,
         {"AUEnginePlayer::ERROR: Could not set audio session active true. system error: session refused.",
          P + "Audio engine starting."},
         true},
    };
    for (const auto& c : cases) {
        // Lasts one iteration: each case sets MOQ_AUDIO_OUTPUT, and the old value comes back
        // before the next case.
        moqtest::ScopedEnv setting("MOQ_AUDIO_OUTPUT", c.outputSetting);
        // Armed before the player is made and cleared after the drain, so only this case's session
        // calls fail.
        if (c.failSession) AVAudioSession::sharedInstance().failNextCallsWith(NSError{NSOSStatusErrorDomain, -1, "session refused"});
        auto player = makePlayer(c.numbers);
        auto delegate = std::make_shared<RecordingDelegate>();
        player->setDelegate(delegate);
        moqtest::CaptureStdout capture;
        // toggle returns whether the player plays. A missing file or a refused session still lets
        // the engine start; a missing output device does not.
        EXPECT_EQ(player->toggle(), c.playingAfter) << c.what;
        dispatch::RunLoop::main().drain();
        AVAudioSession::sharedInstance().failNextCallsWith(std::nullopt);
        const std::string text = capture.finish();
        // Each expected line must appear whole, ending in a newline, anywhere in the output.
        for (const auto& line : c.mustPrint) EXPECT_NE(text.find(line + "\n"), std::string::npos) << c.what << ": " << line << "\n" << text;
        if (!c.playingAfter) {
            EXPECT_EQ(text.find("Audio engine starting."), std::string::npos) << c.what;
            EXPECT_EQ(std::count(delegate->events.begin(), delegate->events.end(), "state true"), 0) << c.what;
        }
        // The player is finalized and the main run loop drained before the next case's player is
        // made.
        player->finalize();
        dispatch::RunLoop::main().drain();
    }
}

// Hears nothing; notes the thread on which the player that holds it ends.
class EndWatchingDelegate final : public AUEnginePlayerDelegate {
public:
    explicit EndWatchingDelegate(std::atomic<std::thread::id>& endedOn) : endedOn_(endedOn) {}
    // The test keeps no other reference to this delegate, so this runs when the player lets go of
    // it.
    ~EndWatchingDelegate() override { endedOn_.store(std::this_thread::get_id()); }
    void onPlayerStateChanged(bool) override {}
    void onFileSelect(const std::string&) override {}
    void onLoop(long) override {}

private:
    std::atomic<std::thread::id>& endedOn_;
};

TEST_F(PlayerTest, AStoppedPlayerEndsOnTheThreadThatLetsGoOfIt) {
    // The pending pass's completion holds the player. Once stopped, the player node
    // keeps none of it on its notifier thread, so the player never ends there: at
    // the end of a program that thread would find the main run loop already gone.
    for (int round = 0; round < 5; ++round) {
        // Reset each round; the default id means the delegate has not ended yet.
        std::atomic<std::thread::id> endedOn{};
        {
            // Built directly, with a draw that always returns loop 1.
            auto player = std::make_shared<AUEnginePlayer>(
                container::ContainerBundle(foundation::URL::fileURLWithPath(dir.str())), [] { return 1; });
            player->setDelegate(std::make_shared<EndWatchingDelegate>(endedOn));
            ASSERT_TRUE(player->toggle());
            ASSERT_TRUE(runUntil([&] { return player->engine().outputNode()->lastRenderTime().has_value(); }));
            player->finalize();
            dispatch::RunLoop::main().drain();
        }
        // The player must already have ended when the block closes, and on the test's own thread.
        EXPECT_EQ(endedOn.load(), std::this_thread::get_id()) << "round " << round;
        runUntil([&] { return endedOn.load() != std::thread::id{}; }); // let a late end pass before the next round
    }
}

TEST(AUEnginePlayerLoops, RandomNumbersCoverOneToEighty) {
    auto draw = AUEnginePlayer::randomLoopNumbers();
    // Both start outside the range, so the first draw sets them.
    int low = 1000, high = -1000;
    // If every number from 1 to 80 is drawn about equally often, a given end is missed in 20000
    // draws with chance (79/80)^20000, about e^-250.
    for (int i = 0; i < 20000; ++i) {
        const int n = draw();
        low = std::min(low, n);
        high = std::max(high, n);
    }
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 80);
}

} // namespace
