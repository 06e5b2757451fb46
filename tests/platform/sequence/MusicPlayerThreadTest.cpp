// A music player driven from one thread while its playback thread delivers on
// the steady clock: no note is left hanging, whatever the order of the calls.

#include "platform/sequence/MusicPlayer.h"
#include "tests/platform/sequence/RecordingSink.h"
#include "tests/platform/sequence/SequenceTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

using namespace seqtest;

TEST(MusicPlayerThreadTest, StartStopAndSetTimeAgainstDelivery) {
    Sequence seq;
    auto sink = std::make_shared<RecordingSink>();
    ASSERT_EQ(MusicSequenceSetDefaultSink(seq, sink), noErr);
    MusicTrack t;
    ASSERT_EQ(MusicSequenceNewTrack(seq, &t), noErr);
    // Notes start every 0.05 beats and last 0.3, so about six overlap at once. Keys cycle as 36 +
    // i % 48, from 36 to 83, so overlapping notes never share a key.
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(add(t, note(i * 0.05, 0, std::uint8_t(36 + i % 48), 100, 0, 0.3f)), noErr);
    // 400 onsets at 0.05 beats span exactly 20 beats, so the loop wraps right after the last
    // onset, while that note, from 19.95 to 20.25, is still sounding.
    const MusicTrackLoopInfo loop{20.0, 0};
    ASSERT_EQ(MusicTrackSetProperty(t, kSequenceTrackProperty_LoopInfo, &loop, sizeof loop), noErr);

    MusicPlayer player;
    ASSERT_EQ(NewMusicPlayerWithClock(&player, std::make_shared<SteadyMusicPlayerClock>()), noErr);
    ASSERT_EQ(MusicPlayerSetSequence(player, seq), noErr);
    ASSERT_EQ(MusicPlayerSetPlayRateScalar(player, 8.0), noErr);
    // Each cycle of four rounds starts, jumps, changes rate and, every second cycle (rounds 3, 11
    // … 59), stops. Round 5, for example, jumps to 5 * 1.3 = 6.5 beats.
    for (int round = 0; round < 60; ++round) {
        switch (round % 4) {
        case 0: EXPECT_EQ(MusicPlayerStart(player), noErr); break;
        case 1: EXPECT_EQ(MusicPlayerSetTime(player, (round % 7) * 1.3), noErr); break;
        case 2: EXPECT_EQ(MusicPlayerSetPlayRateScalar(player, 4.0 + round % 5), noErr); break;
        case 3:
            if (round % 8 == 3) {
                EXPECT_EQ(MusicPlayerStop(player), noErr);
            }
            break;
        }
        MusicTimeStamp beat;
        EXPECT_EQ(MusicPlayerGetTime(player, &beat), noErr);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    ASSERT_EQ(DisposeMusicPlayer(player), noErr);

    // Every note-on was answered by a note-off of the same key.
    std::map<int, int> open;
    std::size_t ons = 0;
    for (const auto& m : sink->messages()) {
        ASSERT_EQ(m.size(), 3u);
        // Every note is on channel 0 with velocity 100, so note-ons arrive as 0x90 and note-offs
        // as 0x80. Each key's count is ons minus offs.
        if (m[0] == 0x90) ++open[m[1]], ++ons;
        else if (m[0] == 0x80) --open[m[1]];
    }
    EXPECT_GT(ons, 0u);
    for (const auto& [key, count] : open) EXPECT_EQ(count, 0) << "key " << key;
}
