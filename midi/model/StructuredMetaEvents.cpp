/*
 * Packs and unpacks the fixed-layout meta events. Each setter hands its bytes to replacePayload.
 * Each decode first asks payloadHolds for the byte count its kind needs, which prints the kind's
 * error line when the payload is short, and then reads data into a value object. Get returns that
 * object, or a default-constructed one on failure. The V form joins the same fields into a display
 * string, empty on failure. Constructors delegate to the default constructor, which sets type and
 * length, before storing position and payload.
 */
#include "midi/model/StructuredMetaEvents.h"

namespace {
const char* const tempoMissing = "Fehler: Das Tempo Event ist nicht initialisiert.";
const char* const offsetMissing = "Fehler: Das SMTP Event ist nicht initialisiert.";
// Key-signature decoding reuses this same message.
const char* const signatureMissing = "Fehler: Das Signatur Event ist nicht initialisiert.";

// Puts the separator only between fields: {1, 2, 3} with ":" gives "1:2:3", and an empty list
// gives "". to_string prints each byte as a number, not a character.
std::string joined(std::initializer_list<std::uint8_t> fields, const char* separator) {
    std::string text;
    for (std::uint8_t field : fields) {
        if (!text.empty()) text += separator;
        text += std::to_string(field);
    }
    return text;
}
} // namespace

MetaSetTempoEvent::MetaSetTempoEvent(double position, std::uint8_t value1, std::uint8_t value2,
                                     std::uint8_t value3)
    : MetaSetTempoEvent() {
    this->position = position;
    setTempo(value1, value2, value3);
}

void MetaSetTempoEvent::setTempo(std::uint8_t value1, std::uint8_t value2, std::uint8_t value3) {
    replacePayload({value1, value2, value3});
}

std::optional<Tempo> MetaSetTempoEvent::decode() const {
    if (!payloadHolds(3, tempoMissing)) return std::nullopt;
    // Only three bytes are stored; the fourth field of Tempo is filled with 0.
    return Tempo{data[0], data[1], data[2], 0};
}

Tempo MetaSetTempoEvent::getTempo() const { return decode().value_or(Tempo{}); }

std::string MetaSetTempoEvent::getTempoV() const {
    auto t = decode();
    return t ? joined({t->b1, t->b2, t->b3}, ", ") : "";
}

MetaSMTPOffsetEvent::MetaSMTPOffsetEvent(double position, std::uint8_t hours, std::uint8_t minutes,
                                         std::uint8_t seconds, std::uint8_t frames, std::uint8_t fract)
    : MetaSMTPOffsetEvent() {
    this->position = position;
    setOffset(hours, minutes, seconds, frames, fract);
}

void MetaSMTPOffsetEvent::setOffset(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds,
                                    std::uint8_t frames, std::uint8_t fract) {
    replacePayload({hours, minutes, seconds, frames, fract});
}

std::optional<SMTPOffset> MetaSMTPOffsetEvent::decode() const {
    if (!payloadHolds(5, offsetMissing)) return std::nullopt;
    return SMTPOffset{data[0], data[1], data[2], data[3], data[4]};
}

SMTPOffset MetaSMTPOffsetEvent::getOffset() const { return decode().value_or(SMTPOffset{}); }

std::string MetaSMTPOffsetEvent::getOffsetV() const {
    auto o = decode();
    return o ? joined({o->hours, o->minutes, o->seconds, o->frames, o->fract}, ":") : "";
}

MetaTimeSignatureEvent::MetaTimeSignatureEvent(double position, std::uint8_t numerator, std::uint8_t denumerator,
                                               std::uint8_t _8th, std::uint8_t _32nd)
    : MetaTimeSignatureEvent() {
    this->position = position;
    setSignature(numerator, denumerator, _8th, _32nd);
}

void MetaTimeSignatureEvent::setSignature(std::uint8_t numerator, std::uint8_t denumerator, std::uint8_t _8th,
                                          std::uint8_t _32nd) {
    replacePayload({numerator, denumerator, _8th, _32nd});
}

std::optional<TimeSignature> MetaTimeSignatureEvent::decode() const {
    if (!payloadHolds(4, signatureMissing)) return std::nullopt;
    // The exponent is capped at 7 because 1 << 8 would not fit the uint8_t field. A stored 6, 3,
    // 24, 8 decodes to denominator 1 << 3 = 8, which displays as "6/8, 24, 8".
    auto power = data[1] < 8 ? data[1] : 7;
    return TimeSignature{data[0], static_cast<std::uint8_t>(1u << power), data[2], data[3]};
}

TimeSignature MetaTimeSignatureEvent::getSignature() const { return decode().value_or(TimeSignature{}); }

std::string MetaTimeSignatureEvent::getSignatureV() const {
    auto s = decode();
    return s ? std::to_string(s->numerator) + "/" + joined({s->denumerator, s->_8th, s->_32nd}, ", ") : "";
}

MetaKeySignatureEvent::MetaKeySignatureEvent(double position, std::uint8_t sf, std::uint8_t mi)
    : MetaKeySignatureEvent() {
    this->position = position;
    setSignature(sf, mi);
}

void MetaKeySignatureEvent::setSignature(std::uint8_t sf, std::uint8_t mi) { replacePayload({sf, mi}); }

std::optional<KeySignature> MetaKeySignatureEvent::decode() const {
    if (!payloadHolds(2, signatureMissing)) return std::nullopt;
    // Storage order is sf then mi, the same order setSignature takes them.
    return KeySignature{data[0], data[1]};
}

KeySignature MetaKeySignatureEvent::getSignature() const { return decode().value_or(KeySignature{}); }

std::string MetaKeySignatureEvent::getSignatureV() const {
    auto k = decode();
    return k ? joined({k->mi, k->sf}, ", ") : "";   // mode first
}
