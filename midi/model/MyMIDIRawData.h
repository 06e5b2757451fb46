#pragma once
// Holds a system-exclusive event of up to 1024 data bytes for the music-sequence
// interface.

#include "midi/model/RecordHolder.h"

class MyMIDIRawData final : public RecordHolder<MIDIRawDataEx, MIDIRawData> {
public:
    MyMIDIRawData() = default;
    explicit MyMIDIRawData(std::span<const std::uint8_t> data) : RecordHolder(data) {}

    MIDIRawData* MIDIRawDataPtr() { return recordPtr(); }
    const MIDIRawData* MIDIRawDataPtr() const { return recordPtr(); }
};
