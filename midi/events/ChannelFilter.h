#pragma once
// The set of enabled MIDI channels shared by the render-event list stages. A
// stage asks filters() for the channel of every channel message it examines.
// Fixed storage: no operation allocates, so the render thread may call them all.

#include <array>
#include <cstdint>
#include <span>

class ChannelFilter {
public:
    ChannelFilter();
    virtual ~ChannelFilter() = default;

    // All 16 channels enabled. Subclasses that add tables override this and
    // call their own reset() at the end of their constructors.
    virtual void reset();
    // True when the channel is not enabled (channels above 15 never are).
    bool filters(std::uint8_t channel) const;
    void solo(std::uint8_t channel);
    void mute(std::uint8_t channel);
    void unmute(std::uint8_t channel);
    // Enables every channel without reaching a subclass's reset().
    void unmuteAll();
    void muteAll();

    // The enabled channels in the order they were enabled.
    std::span<const std::uint8_t> channelList() const { return {channels.data(), count}; }

    static constexpr std::uint8_t CHANNELS = 16;

private:
    void enableAll();

    std::array<std::uint8_t, CHANNELS> channels{};
    std::size_t count = 0;
};
