/*
 * Tests ChannelFilter, where filters(c) true means channel c is blocked. A new filter passes
 * channels 0 to 15 and blocks all others. solo, mute and unmute edit the channel list and ignore
 * channels above 15.
 */
#include "midi/events/ChannelFilter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// channelList is copied into a vector so it can be compared with expected lists.
std::vector<std::uint8_t> listOf(const ChannelFilter& f) { return {f.channelList().begin(), f.channelList().end()}; }
} // namespace

TEST(ChannelFilter, NewFilterPassesChannelsZeroToFifteenOnly) {
    ChannelFilter f;
    for (int c = 0; c < 16; ++c) EXPECT_FALSE(f.filters(static_cast<std::uint8_t>(c))) << c;
    EXPECT_TRUE(f.filters(16));
    EXPECT_TRUE(f.filters(255));
}

TEST(ChannelFilter, SoloMuteUnmuteKeepTheListConsistent) {
    ChannelFilter f;
    f.solo(3);
    EXPECT_FALSE(f.filters(3));
    EXPECT_TRUE(f.filters(4));
    f.solo(16);
    // solo(16) is ignored, so the list stays {3}.
    EXPECT_EQ(listOf(f), std::vector<std::uint8_t>{3});

    f.reset();
    f.mute(5);
    EXPECT_TRUE(f.filters(5));
    f.mute(5);
    f.mute(16);
    EXPECT_EQ(f.channelList().size(), 15u);
    f.unmute(5);
    // unmute appends the channel at the end of the list.
    EXPECT_EQ(listOf(f).back(), 5);
    // Unmuting a channel already passed, or one above 15, leaves the count at 16.
    f.unmute(2);
    f.unmute(200);
    EXPECT_EQ(f.channelList().size(), 16u);

    f.muteAll();
    for (int c = 0; c < 16; ++c) EXPECT_TRUE(f.filters(static_cast<std::uint8_t>(c)));
    f.unmuteAll();
    EXPECT_EQ(listOf(f), (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
}

TEST(ChannelFilter, UnmuteAllDoesNotReachASubclassReset) {
    struct Counting : ChannelFilter {
        int resets = 0;
        void reset() override {
            ChannelFilter::reset();
            ++resets;
        }
    } f;
    f.muteAll();
    // unmuteAll restores every channel without going through the virtual reset.
    f.unmuteAll();
    EXPECT_EQ(f.resets, 0);
    EXPECT_FALSE(f.filters(7));
    f.reset();
    EXPECT_EQ(f.resets, 1);
}
