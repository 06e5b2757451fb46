#pragma once
// Meta events: the base class with its type byte, and the simple kinds
// (sequence number, the nine text kinds, channel prefix, MIDI port, end of track).
// A kind's class and its type byte agree: writers pick the kind by the byte.

#include "midi/model/MIDIConstants.h"
#include "midi/model/UserEvents.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class MetaEvent : public UserEvent {
public:
    MetaEvent() { statusMask = 0; }
    std::uint8_t type = META_SPECIFIC;   // until its maker says otherwise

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
        type = META_SEQUENCENUMBER;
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

class MetaTextEvent : public MetaTextKindEvent<META_TEXT> {
public:
    using MetaTextKindEvent::MetaTextKindEvent;
};
class MetaCopyrightEvent : public MetaTextKindEvent<META_COPYRIGHT> {
public:
    using MetaTextKindEvent::MetaTextKindEvent;
};
class MetaTrackNameEvent : public MetaTextKindEvent<META_TRACKNAME> {
public:
    using MetaTextKindEvent::MetaTextKindEvent;
};
class MetaInstrumentNameEvent : public MetaTextKindEvent<META_INSTRUMENTNAME> {
public:
    using MetaTextKindEvent::MetaTextKindEvent;
};
class MetaLyricsEvent : public MetaTextKindEvent<META_LYRICS> {
public:
    using MetaTextKindEvent::MetaTextKindEvent;
};
class MetaMarkerEvent : public MetaTextKindEvent<META_MARKER> {
public:
    using MetaTextKindEvent::MetaTextKindEvent;
};
class MetaCuePointEvent : public MetaTextKindEvent<META_CUEPOINT> {
public:
    using MetaTextKindEvent::MetaTextKindEvent;
};
class MetaProgramNameEvent : public MetaTextKindEvent<META_PROGRAMNAME> {
public:
    using MetaTextKindEvent::MetaTextKindEvent;
};
class MetaDeviceNameEvent : public MetaTextKindEvent<META_DEVICENAME> {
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

class MetaChannelPrefixEvent : public MetaOneByteEvent<META_CHANNELPREFIX> {
public:
    MetaChannelPrefixEvent() = default;
    MetaChannelPrefixEvent(double position, std::uint8_t value) {
        this->position = position;
        setPrefix(value);
    }
    std::uint8_t getPrefix() const { return byte(); }
    void setPrefix(std::uint8_t value) { replacePayload({value}); }
};

class MetaMidiPortEvent : public MetaOneByteEvent<META_MIDIPORT> {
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
        type = META_EOT;
        length = 0;
    }
    explicit MetaEndOfTrackEvent(double position) : MetaEndOfTrackEvent() { this->position = position; }
};
