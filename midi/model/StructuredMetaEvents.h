#pragma once
// Meta events whose payload has fields (set tempo, SMPTE offset, time and key
// signature), the sequencer-specific kind and the node for any other type byte.
// Get operations decode into a fresh value object; the "V" operations give the
// same fields as a display line.

#include "midi/model/MIDIValueHelpers.h"
#include "midi/model/MetaEvents.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class MetaSetTempoEvent : public MetaEvent {
public:
    MetaSetTempoEvent() {
        type = META_SETTEMPO;
        length = 3;
    }
    MetaSetTempoEvent(double position, std::uint8_t value1, std::uint8_t value2, std::uint8_t value3);
    Tempo getTempo() const;
    std::string getTempoV() const;   // "7, 161, 32"
    void setTempo(std::uint8_t value1, std::uint8_t value2, std::uint8_t value3);

private:
    std::optional<Tempo> decode() const;   // prints the kind's error when short
};

class MetaSMTPOffsetEvent : public MetaEvent {
public:
    MetaSMTPOffsetEvent() {
        type = META_SMTPOFFSET;
        length = 5;
    }
    MetaSMTPOffsetEvent(double position, std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds,
                        std::uint8_t frames, std::uint8_t fract);
    SMTPOffset getOffset() const;
    std::string getOffsetV() const;   // "1:2:3:4:5"
    void setOffset(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds, std::uint8_t frames,
                   std::uint8_t fract);

private:
    std::optional<SMTPOffset> decode() const;
};

class MetaTimeSignatureEvent : public MetaEvent {
public:
    MetaTimeSignatureEvent() {
        type = META_TIMESIGNATURE;
        length = 4;
    }
    MetaTimeSignatureEvent(double position, std::uint8_t numerator, std::uint8_t denumerator, std::uint8_t _8th,
                           std::uint8_t _32nd);
    // The denominator is 2 to the power of the second byte. Bytes of 8 or more
    // would need more than 8 bits; they give the largest that fits, 128.
    TimeSignature getSignature() const;
    std::string getSignatureV() const;   // "6/8, 24, 8"
    // denumerator is stored as given: the power of two a file expects (2 = quarter).
    void setSignature(std::uint8_t numerator, std::uint8_t denumerator, std::uint8_t _8th, std::uint8_t _32nd);

private:
    std::optional<TimeSignature> decode() const;
};

class MetaKeySignatureEvent : public MetaEvent {
public:
    MetaKeySignatureEvent() {
        type = META_KEYSIGNATURE;
        length = 2;
    }
    MetaKeySignatureEvent(double position, std::uint8_t sf, std::uint8_t mi);
    KeySignature getSignature() const;
    std::string getSignatureV() const;   // mode first: "1, 254"
    void setSignature(std::uint8_t sf, std::uint8_t mi);

private:
    std::optional<KeySignature> decode() const;
};

// Meta kinds whose payload is any bytes, made from a position and the bytes.
template <std::uint8_t Type>
class MetaAnyPayloadEvent : public MetaEvent {
public:
    MetaAnyPayloadEvent() { type = Type; }
    MetaAnyPayloadEvent(double position, std::uint32_t length, const std::vector<std::uint8_t>& data)
        : MetaAnyPayloadEvent() {
        this->position = position;
        setData(length, data);
    }
};

class MetaSequencerSpecificEvent : public MetaAnyPayloadEvent<META_SPECIFIC> {
public:
    using MetaAnyPayloadEvent::MetaAnyPayloadEvent;
};

// Any meta type the system has no kind for; its own type byte is not kept.
class MetaUnknownEvent : public MetaAnyPayloadEvent<META_UNKNOWN> {
public:
    using MetaAnyPayloadEvent::MetaAnyPayloadEvent;
};
