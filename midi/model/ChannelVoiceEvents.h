#pragma once
// Event nodes of the channel voice messages, the tempo change and the node for
// events without a kind of their own. The run-time class of a node is its kind.

#include "EventNode.h"
#include "MIDIValueHelpers.h"

#include <memory>

class UnknownEvent : public EventNode {};

// One tempo change of the tempo track; carries the tempo track's channel 0xFF.
class TempoEvent : public EventNode {
public:
    TempoEvent() { channel = 0xFF; }
    double value = 120.0;   // beats per minute
    void dumpout() const override;
};

// A note with its length: note-on and note-off in one node.
class MidiNoteEvent : public EventNode {
public:
    MidiNoteEvent() { statusMask = 0x90; }
    MidiNoteEvent(double position, float duration, std::uint8_t channel, std::uint8_t note,
                  std::uint8_t velocity, std::uint8_t release);
    float duration = 0.0f;  // beats
    std::uint8_t number = 0;
    std::uint8_t velocity = 0;
    std::uint8_t releaseVelocity = 0;
    void dumpout() const override;
};

class MidiPolyPressureEvent : public EventNode {
public:
    MidiPolyPressureEvent() { statusMask = 0xA0; }
    MidiPolyPressureEvent(double position, std::uint8_t channel, std::uint8_t number, std::uint8_t value);
    std::uint8_t number = 0;
    std::uint8_t value = 0;
};

class MidiControllerEvent : public EventNode {
public:
    MidiControllerEvent() { statusMask = 0xB0; }
    MidiControllerEvent(double position, std::uint8_t channel, std::uint8_t number, std::uint8_t value);
    std::uint8_t number = 0;
    std::uint8_t value = 0;
};

class MidiProgramChangeEvent : public EventNode {
public:
    MidiProgramChangeEvent() { statusMask = 0xC0; }
    MidiProgramChangeEvent(double position, std::uint8_t channel, std::uint8_t value);
    std::uint8_t value = 0;
};

class MidiChannelPressureEvent : public EventNode {
public:
    MidiChannelPressureEvent() { statusMask = 0xD0; }
    MidiChannelPressureEvent(double position, std::uint8_t channel, std::uint8_t value);
    std::uint8_t value = 0;
};

class MidiPitchBendEvent : public EventNode {
public:
    MidiPitchBendEvent() { statusMask = 0xE0; }
    // Shares the given bend with the caller: a change through either is seen by both.
    MidiPitchBendEvent(double position, std::uint8_t channel, std::shared_ptr<PitchBend> bend);
    std::shared_ptr<PitchBend> bend = std::make_shared<PitchBend>();
};
