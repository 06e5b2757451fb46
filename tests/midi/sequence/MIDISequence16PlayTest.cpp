// The sixteen-channel sequence played on its own music player.

#include "midi/sequence/MIDISequence16.h"
#include "tests/midi/sequence/SequenceTestHelpers.h"
#include "tests/platform/sequence/RecordingSink.h"

namespace {

using Message = std::vector<std::uint8_t>;
using Messages = std::vector<Message>;

// Plays a three-event sequence into a recording sink under a virtual clock. The events are note 60
// on channel 0 at beat 0 for 2 beats, controller 7 on channel 3 at beat 1, and note 36 on channel
// 9 at beat 1.5 for half a beat.
class SixteenChannelPlayback : public SequenceCoreTest {
protected:
    void SetUp() override {
        SequenceCoreTest::SetUp();
        // The clock becomes the default before anything plays. TearDown removes it only after
        // releasing the sequence.
        MusicPlayerSetDefaultClock(clock);
        sequence = MIDISequence::make<MIDISequence16>();
        linesPrintedBy([&] {
            sequence->createNoteEvent(0.0, 0, 60, 100, 0, 2.0f);
            sequence->createControllerEvent(1.0, 3, 7, 64);
            sequence->createNoteEvent(1.5, 9, 36, 120, 0, 0.5f);
        });
        ASSERT_EQ(MusicSequenceSetDefaultSink(sequence->getMusicSequence(), sink), noErr);
    }
    void TearDown() override {
        sequence.reset();
        MusicPlayerSetDefaultClock(nullptr);
        SequenceCoreTest::TearDown();
    }

    std::shared_ptr<VirtualMusicPlayerClock> clock = std::make_shared<VirtualMusicPlayerClock>();
    std::shared_ptr<seqtest::RecordingSink> sink = std::make_shared<seqtest::RecordingSink>(clock);
    std::shared_ptr<MIDISequence16> sequence;
};

TEST_F(SixteenChannelPlayback, TheDefaultDestinationReceivesTheEventsInOrder) {
    EXPECT_TRUE(linesPrintedBy([&] { sequence->play(); }).empty());
    // Both notes end at beat 2, and channel 0's off arrives before channel 9's.
    clock->advance(1.5); // beat 3 at 120 beats per minute
    EXPECT_EQ(sink->messages(), (Messages{{0x90, 60, 100}, {0xB3, 7, 64}, {0x99, 36, 120}, {0x80, 60, 0},
                                          {0x89, 36, 0}}));
}

TEST_F(SixteenChannelPlayback, ASecondPlayReplacesTheFirstPlayer) {
    // A second play stops the first player, which sends the off for its sounding note, then plays
    // again from beat 0.
    sequence->play();
    clock->advance(0.25); // beat 0.5: the first note sounds
    sequence->play();      // the first player ends its note and goes
    clock->advance(1.5);
    EXPECT_EQ(sink->messages(), (Messages{{0x90, 60, 100}, {0x80, 60, 0}, {0x90, 60, 100}, {0xB3, 7, 64},
                                          {0x99, 36, 120}, {0x80, 60, 0}, {0x89, 36, 0}}));

    // The sequence's end stops the player it keeps.
    sink->clear();
    sequence->play();
    clock->settle();
    // After settling, releasing the sequence stops its player, so only the first note's on and its
    // off reach the sink.
    sequence.reset();
    clock->advance(2.0);
    EXPECT_EQ(sink->messages(), (Messages{{0x90, 60, 100}, {0x80, 60, 0}}));
}

// Each case fails one player step with the invalid-player-state code. play prints the numbered
// head, the sentence, the code and its description, and nothing reaches the sink within the
// following second.
TEST_F(SixteenChannelPlayback, RefusedStepsPrintTheirNumberedLines) {
    struct Case {
        const char* function;
        const char* head;
        const char* sentence;
    };
    const Case cases[] = {
        {"NewMusicPlayer", "269 Fehler: -10852. ", "Der Player konnte nicht erzeugt werden."},
        {"MusicPlayerSetSequence", "277 Fehler: -10852. ", "Die Sequenz konnte nicht dem Player zugeordnet werden."},
        {"MusicPlayerPreroll", "285 Fehler: -10852. ", "Die Sequenz konnte nicht vorbereitet werden."},
        {"MusicPlayerStart", "293 Fehler: -10852. ", "Die Sequenz konnte nicht gestartet werden."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        MusicSequenceTestHooks::failNextCalls(c.function, 1, kAudioToolboxErr_InvalidPlayerState);
        const auto lines = linesPrintedBy([&] { sequence->play(); });
        EXPECT_EQ(lines, (std::vector<std::string>{c.head, c.sentence, "Fehler: -10852",
                                                   description(kAudioToolboxErr_InvalidPlayerState),
                                                   "Ungültiger Player Status."}));
        clock->advance(1.0);
        EXPECT_TRUE(sink->received().empty());
    }
    // With an empty music sequence, play prints only the undefined-sequence line.
    linesPrintedBy([&] { sequence->setMusicSequence(MusicSequence()); });
    EXPECT_EQ(linesPrintedBy([&] { sequence->play(); }),
              (std::vector<std::string>{"Fehler: Die Sequenz ist undefiniert."}));
}

} // namespace
