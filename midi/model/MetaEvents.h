#pragma once
// Meta events: the base class with its type byte, and the simple kinds
// (sequence number, the nine text kinds, channel prefix, MIDI port, end of track).
// The type bytes are the Standard MIDI File meta types; the shared META_*
// constants carry the same values.

#include "UserEvents.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class MetaEvent : public UserEvent {
public:
    MetaEvent() { statusMask = 0; }
    std::uint8_t type = 0x7F;   // sequencer specific until its maker says otherwise

    // The user-event dump, then its four payload lines once more.
    void dumpout() const override;

protected:
    // Replaces the payload and sets length to its byte count.
    void replacePayload(std::vector<std::uint8_t> bytes);
    // True when data holds at least `needed` bytes; otherwise prints `message`.
    bool payloadHolds(std::size_t needed, const char* message) const;
};

class MetaSequenceNumberEvent : public MetaEvent {
public:
    MetaSequenceNumberEvent() {
        type = 0x00;
        length = 2;
    }
    MetaSequenceNumberEvent(double position, std::uint16_t number);
    // Most significant byte first, as Standard MIDI Files store it.
    std::uint16_t getSequenceNumber() const;
    void setSequenceNumber(std::uint16_t number);
    void dumpout() const override;
};

// The nine text kinds behave alike; only their type byte differs. getText()
// gives one character per byte (no UTF-8 decoding), setText() stores UTF-8.
template <std::uint8_t Type>
class MetaTextKindEvent : public MetaEvent {
public:
    MetaTextKindEvent() { type = Type; }
    MetaTextKindEvent(double position, const std::string& text) : MetaTextKindEvent() {
        this->position = position;
        setText(text);
    }
    std::string getText() const { return toText(); }
    void setText(const std::string& text) { replacePayload(std::vector<std::uint8_t>(text.begin(), text.end())); }
};

class MetaTextEvent : public MetaTextKindEvent<0x01> {
public:
    using MetaTextKindEvent::MetaTextKindEvent;
};
class MetaCopyrightEvent : public MetaTextKindEvent<0x02> {
public:
    using MetaTextKindEvent::MetaTextKindEvent;
};
class MetaTrackNameEvent : public MetaTextKindEvent<0x03> {
public:
    using MetaTextKindEvent::MetaTextKindEvent;
};
class MetaInstrumentNameEvent : public MetaTextKindEvent<0x04> {
public:
    using MetaTextKindEvent::MetaTextKindEvent;
};
class MetaLyricsEvent : public MetaTextKindEvent<0x05> {
public:
    using MetaTextKindEvent::MetaTextKindEvent;
};
class MetaMarkerEvent : public MetaTextKindEvent<0x06> {
public:
    using MetaTextKindEvent::MetaTextKindEvent;
};
class MetaCuePointEvent : public MetaTextKindEvent<0x07> {
public:
    using MetaTextKindEvent::MetaTextKindEvent;
};
class MetaProgramNameEvent : public MetaTextKindEvent<0x08> {
public:
    using MetaTextKindEvent::MetaTextKindEvent;
};
class MetaDeviceNameEvent : public MetaTextKindEvent<0x09> {
public:
    using MetaTextKindEvent::MetaTextKindEvent;
};

// Channel prefix and MIDI port: one payload byte.
template <std::uint8_t Type>
class MetaOneByteEvent : public MetaEvent {
public:
    MetaOneByteEvent() {
        type = Type;
        length = 1;
    }

protected:
    // Both kinds print the prefix text when the byte is missing.
    std::uint8_t byte() const {
        return payloadHolds(1, "Fehler: Das Prefix Event ist nicht initialisiert.") ? data[0] : 0;
    }
};

class MetaChannelPrefixEvent : public MetaOneByteEvent<0x20> {
public:
    MetaChannelPrefixEvent() = default;
    MetaChannelPrefixEvent(double position, std::uint8_t value) {
        this->position = position;
        setPrefix(value);
    }
    std::uint8_t getPrefix() const { return byte(); }
    void setPrefix(std::uint8_t value) { replacePayload({value}); }
};

class MetaMidiPortEvent : public MetaOneByteEvent<0x21> {
public:
    MetaMidiPortEvent() = default;
    MetaMidiPortEvent(double position, std::uint8_t value) {
        this->position = position;
        setPort(value);
    }
    std::uint8_t getPort() const { return byte(); }
    void setPort(std::uint8_t value) { replacePayload({value}); }
};

class MetaEndOfTrackEvent : public MetaEvent {
public:
    MetaEndOfTrackEvent() {
        type = 0x2F;
        length = 0;
    }
    explicit MetaEndOfTrackEvent(double position) : MetaEndOfTrackEvent() { this->position = position; }
};
