#pragma once
// Holds a meta event of up to 1024 data bytes for the music-sequence interface.
// Set the type through `ext().metaEventType`, then hand `MIDIMetaEventPtr()` to
// the track while the holder lives.

#include "midi/model/RecordHolder.h"

class MyMIDIMetaEvent final : public RecordHolder<MIDIMetaEventEx, MIDIMetaEvent> {
public:
    MyMIDIMetaEvent() = default;
    explicit MyMIDIMetaEvent(std::span<const std::uint8_t> data) : RecordHolder(data) {}

    MIDIMetaEvent* MIDIMetaEventPtr() { return recordPtr(); }
    const MIDIMetaEvent* MIDIMetaEventPtr() const { return recordPtr(); }
};
