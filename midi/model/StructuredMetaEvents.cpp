#include "StructuredMetaEvents.h"

namespace {
const char* const tempoMissing = "Fehler: Das Tempo Event ist nicht initialisiert.";
const char* const offsetMissing = "Fehler: Das SMTP Event ist nicht initialisiert.";
const char* const signatureMissing = "Fehler: Das Signatur Event ist nicht initialisiert.";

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

Tempo MetaSetTempoEvent::getTempo() const {
    Tempo tempo;
    if (payloadHolds(3, tempoMissing)) {
        tempo.b1 = data[0];
        tempo.b2 = data[1];
        tempo.b3 = data[2];
    }
    return tempo;
}

std::string MetaSetTempoEvent::getTempoV() const {
    if (!payloadHolds(3, tempoMissing)) return "";
    return joined({data[0], data[1], data[2]}, ", ");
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

SMTPOffset MetaSMTPOffsetEvent::getOffset() const {
    SMTPOffset offset;
    if (payloadHolds(5, offsetMissing)) {
        offset.hours = data[0];
        offset.minutes = data[1];
        offset.seconds = data[2];
        offset.frames = data[3];
        offset.fract = data[4];
    }
    return offset;
}

std::string MetaSMTPOffsetEvent::getOffsetV() const {
    if (!payloadHolds(5, offsetMissing)) return "";
    return joined({data[0], data[1], data[2], data[3], data[4]}, ":");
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

bool MetaTimeSignatureEvent::decode(TimeSignature& signature) const {
    if (!payloadHolds(4, signatureMissing)) return false;
    signature.numerator = data[0];
    signature.denumerator = static_cast<std::uint8_t>(1u << (data[1] < 8 ? data[1] : 7));
    signature._8th = data[2];
    signature._32nd = data[3];
    return true;
}

TimeSignature MetaTimeSignatureEvent::getSignature() const {
    TimeSignature signature;
    decode(signature);
    return signature;
}

std::string MetaTimeSignatureEvent::getSignatureV() const {
    TimeSignature s;
    if (!decode(s)) return "";
    return std::to_string(s.numerator) + "/" + joined({s.denumerator, s._8th, s._32nd}, ", ");
}

MetaKeySignatureEvent::MetaKeySignatureEvent(double position, std::uint8_t sf, std::uint8_t mi)
    : MetaKeySignatureEvent() {
    this->position = position;
    setSignature(sf, mi);
}

void MetaKeySignatureEvent::setSignature(std::uint8_t sf, std::uint8_t mi) { replacePayload({sf, mi}); }

KeySignature MetaKeySignatureEvent::getSignature() const {
    KeySignature signature;
    if (payloadHolds(2, signatureMissing)) {
        signature.sf = data[0];
        signature.mi = data[1];
    }
    return signature;
}

std::string MetaKeySignatureEvent::getSignatureV() const {
    if (!payloadHolds(2, signatureMissing)) return "";
    return joined({data[1], data[0]}, ", ");
}
