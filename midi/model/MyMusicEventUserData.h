#pragma once
// Holds a user event of up to 1024 data bytes for the music-sequence interface.

#include "midi/model/RecordHolder.h"

class MyMusicEventUserData final : public RecordHolder<MusicEventUserDataEx, MusicEventUserData> {
public:
    MyMusicEventUserData() = default;
    explicit MyMusicEventUserData(std::span<const std::uint8_t> data) : RecordHolder(data) {}

    MusicEventUserData* MusicEventUserDataPtr() { return recordPtr(); }
    const MusicEventUserData* MusicEventUserDataPtr() const { return recordPtr(); }
};
