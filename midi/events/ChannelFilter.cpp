/*
 * Keeps the enabled channels as a packed prefix of a 16-entry array, in the order enabled, so a
 * lookup is a linear scan of at most 16 entries.
 */
#include "midi/events/ChannelFilter.h"

#include <algorithm>

ChannelFilter::ChannelFilter() { ChannelFilter::reset(); }

void ChannelFilter::enableAll() {
    for (std::uint8_t c = 0; c < CHANNELS; ++c) channels[c] = c;
    count = CHANNELS;
}

void ChannelFilter::reset() { enableAll(); }

bool ChannelFilter::filters(std::uint8_t channel) const {
    const auto enabled = channelList();
    return std::find(enabled.begin(), enabled.end(), channel) == enabled.end();
}

void ChannelFilter::solo(std::uint8_t channel) {
    if (channel >= CHANNELS) return;
    channels[0] = channel;
    count = 1;
}

void ChannelFilter::mute(std::uint8_t channel) {
    auto* end = channels.data() + count;
    auto* found = std::find(channels.data(), end, channel);
    if (found == end) return;
    // Shifts the later entries down one place, keeping the prefix packed and in order.
    std::copy(found + 1, end, found);
    --count;
}

void ChannelFilter::unmute(std::uint8_t channel) {
    // The filters() check keeps duplicates out, so count never exceeds 16.
    if (channel >= CHANNELS || !filters(channel)) return;
    channels[count++] = channel;
}

void ChannelFilter::unmuteAll() { enableAll(); }

void ChannelFilter::muteAll() { count = 0; }
