#pragma once
// Event nodes of the channel voice messages, the tempo change and the node for
// events without a kind of their own. The run-time class of a node is its kind.

#include "midi/model/EventNode.h"
#include "midi/model/MIDIValueHelpers.h"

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

// Channel messages with two data bytes: a note or controller number and a value.
template <std::uint8_t Status>
class MidiNumberValueEvent : public EventNode {
public:
    MidiNumberValueEvent() { statusMask = Status; }
    MidiNumberValueEvent(double position, std::uint8_t channel, std::uint8_t number, std::uint8_t value)
        : MidiNumberValueEvent() {
        this->position = position;
        this->channel = channel;
        this->number = number;
        this->value = value;
    }
    std::uint8_t number = 0;
    std::uint8_t value = 0;
};

// Channel messages with one data byte.
template <std::uint8_t Status>
class MidiValueEvent : public EventNode {
public:
    MidiValueEvent() { statusMask = Status; }
    MidiValueEvent(double position, std::uint8_t channel, std::uint8_t value) : MidiValueEvent() {
        this->position = position;
        this->channel = channel;
        this->value = value;
    }
    std::uint8_t value = 0;
};

// number: the note; value: the pressure.
class MidiPolyPressureEvent : public MidiNumberValueEvent<0xA0> {
public:
    using MidiNumberValueEvent::MidiNumberValueEvent;
};

class MidiControllerEvent : public MidiNumberValueEvent<0xB0> {
public:
    using MidiNumberValueEvent::MidiNumberValueEvent;
};

// value: the program number.
class MidiProgramChangeEvent : public MidiValueEvent<0xC0> {
public:
    using MidiValueEvent::MidiValueEvent;
};

class MidiChannelPressureEvent : public MidiValueEvent<0xD0> {
public:
    using MidiValueEvent::MidiValueEvent;
};

class MidiPitchBendEvent : public EventNode {
public:
    MidiPitchBendEvent() { statusMask = 0xE0; }
    // Shares the given bend with the caller: a change through either is seen by both.
    MidiPitchBendEvent(double position, std::uint8_t channel, std::shared_ptr<PitchBend> bend);
    std::shared_ptr<PitchBend> bend = std::make_shared<PitchBend>();
};
