#pragma once
// Event nodes with a byte payload of any length (user data, system exclusive,
// and through MetaEvent every meta kind), and the placeholders for sequence
// events without MIDI content.

#include "midi/model/EventNode.h"
#include "midi/model/MIDIConstants.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class UserEvent : public EventNode {
public:
    UserEvent() { statusMask = 0xFF; }

    // Payload length as recorded by whoever filled the node; kept apart from
    // data.size(), which getLength() reports.
    std::uint32_t length = 0;
    std::vector<std::uint8_t> data;

    using EventNode::toHex;
    // Each byte as "%2X" followed by a blank.
    std::string toHex() const;
    // One character per byte: ASCII below 0x80, Mac OS Roman above.
    std::string toText() const;
    std::vector<std::uint8_t> getData() const { return data; }
    // Appends the bytes (a fresh node ends up holding exactly them; the event
    // factory relies on appending to a filled one) and sets length to the
    // number of bytes held. len is not used.
    void setData(std::uint32_t len, const std::vector<std::uint8_t>& bytes);
    std::ptrdiff_t getLength() const { return static_cast<std::ptrdiff_t>(data.size()); }

    void dumpout() const override;

protected:
    // The four payload lines (length, data, hexadecimal, verbose).
    void dumpPayload() const;
};

class SystemExclusiveEvent : public UserEvent {
public:
    SystemExclusiveEvent() { statusMask = 0xF0; }
    const std::uint8_t start = 0xF0;
    const std::uint8_t stop = 0xF7;
    std::uint8_t type = META_SYSEX;   // kind byte of the node
    // Four lines of its own, without the event-node lines.
    void dumpout() const override;
};

// Placeholders for the platform's extended-note, parameter and preset events;
// their payload is not kept.
class AExtendedNoteOnEvent : public EventNode {};
class AParameterEvent : public EventNode {};
class AAUPresetEvent : public EventNode {};
