/*
 * Prints tempo and note nodes after the common event fields, and fills note and pitch-bend nodes
 * from constructor arguments.
 */
#include "midi/model/ChannelVoiceEvents.h"

#include "support/Extensions.h"
#include "midi/model/NodeText.h"

#include <utility>

void TempoEvent::dumpout() const {
    // The base fields are printed first, then this kind's own.
    EventNode::dumpout();
    safeprint("\t\tvalue: " + nodetext::decimal(value) + ".");
}

// Delegating to the default constructor sets statusMask to 0x90 before the given fields are
// assigned.
MidiNoteEvent::MidiNoteEvent(double position, float duration, std::uint8_t channel, std::uint8_t note,
                             std::uint8_t velocity, std::uint8_t release)
    : MidiNoteEvent() {
    this->position = position;
    this->duration = duration;
    this->channel = channel;
    this->number = note;
    this->velocity = velocity;
    this->releaseVelocity = release;
}

void MidiNoteEvent::dumpout() const {
    EventNode::dumpout();
    safeprint("\t\tduration: " + nodetext::decimal(duration) + ".");
    safeprint("\t\tnumber: " + std::to_string(number) + ".");
    safeprint("\t\tvelocity: " + std::to_string(velocity) + ".");
    safeprint("\t\treleaseVelocity: " + std::to_string(releaseVelocity) + ".");
}

// Delegating sets statusMask to 0xE0 and makes a fresh bend, which a non-null argument then
// replaces.
MidiPitchBendEvent::MidiPitchBendEvent(double position, std::uint8_t channel, std::shared_ptr<PitchBend> bend)
    : MidiPitchBendEvent() {
    this->position = position;
    this->channel = channel;
    if (bend) this->bend = std::move(bend);   // a null bend keeps the event's own
}
