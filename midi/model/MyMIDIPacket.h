#pragma once
// Holds a MIDI packet of up to 4 data bytes; longer data is cut to 4 so that
// nothing is written past the packet's data area. Time stamp 0 until set.

#include "midi/model/RecordHolder.h"

class MyMIDIPacket final : public RecordHolder<MIDIPacketEx, MIDIPacket> {
public:
    MyMIDIPacket() = delete;
    explicit MyMIDIPacket(std::span<const std::uint8_t> data) : RecordHolder(data) {}

    MIDIPacket* MIDIPacketPtr() { return recordPtr(); }
    const MIDIPacket* MIDIPacketPtr() const { return recordPtr(); }
};
