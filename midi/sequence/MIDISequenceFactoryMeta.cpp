// Event factory: meta kinds (the generic one, sequence number, the text and the
// numeric kinds) and the user and extra operations.

#include "midi/sequence/MIDISequenceFactorySteps.h"

#include <algorithm>
#include <cstring>

// Meta data is laid out with three leading bytes before the payload, and `length` counts all of
// them. Length 7 with 10 bytes of data writes data[3..6], which is 4 bytes. Length 20 with the
// same data stops at the data's end and writes 7.
bool MIDISequence::writeMetaMessage(MusicTrack track, const MetaEvent& node) {
    // The payload runs from the fourth byte to `length`, never past the bytes
    // given. The record is sized for it: a file holds a meta event of any length.
    const std::size_t end = std::min<std::size_t>(node.length, node.data.size());
    // A length or data of three bytes or fewer gives an empty payload, written as a record with
    // dataLength 0.
    const std::size_t count = end > 3 ? end - 3 : 0;
    // Words of 32 bits keep the record aligned. The size rounds dataOffset plus the payload up to
    // whole words and adds one spare, so count 0 still has a full header, and every byte left over
    // is zero.
    std::vector<std::uint32_t> storage((MIDIMetaEventEx::dataOffset + count + 3) / 4 + 1, 0);
    // The header is read through the platform's MIDIMetaEvent layout; dataOffset tells where its
    // data bytes begin.
    auto* record = reinterpret_cast<MIDIMetaEvent*>(storage.data());
    record->metaEventType = node.type;
    record->dataLength = static_cast<std::uint32_t>(count);
    if (count > 0)
        std::memcpy(reinterpret_cast<std::uint8_t*>(storage.data()) + MIDIMetaEventEx::dataOffset,
                    node.data.data() + 3, count);
    const OSStatus status = MusicTrackNewMetaEvent(track, node.position, record);
    if (status != noErr) {
        safeprint(factorylines::ERROR_HEAD + std::to_string(status) + ". \nEs konnte kein META Event erzeugt werden.");
        checkStatus(status);
        // False tells the caller not to notify the delegate or move the song length.
        return false;
    }
    return true;
}

void MIDISequence::createMetaEvent(double position, std::int64_t length, const std::vector<std::uint8_t>& data,
                                   std::uint8_t type) {
    // Generic meta records always go into music track 0, whatever channel the node is hung under.
    const MusicTrack track = getTrack(0);
    // With no track 0 nothing is made: there is no node and no log of the data.
    if (!track) {
        safeprint("Fehler: Die Spur ist undefiniert.");
        return;
    }
    // A length of three or less holds no payload byte, so this returns silently before any node
    // exists.
    if (length <= 3) return;
    auto node = std::make_shared<MetaEvent>();
    node->type = type;
    node->position = position;
    node->data = data;
    node->length = static_cast<std::uint32_t>(length);
    // Logs each event's bytes in decimal; for example, length 5 with data {1, 2, 3} gives "META:
    // length: 5, data : [1, 2, 3]".
    std::string line = "META: length: " + std::to_string(length) + ", data : [";
    for (std::size_t i = 0; i < data.size(); ++i) line += (i ? ", " : "") + std::to_string(data[i]);
    safeprint(line + "]");
    // The node is hung before the data check, so an event with empty data stays in the tree but is
    // never written to the track.
    hangNode(node);
    if (data.empty()) {
        safeprint(factorylines::EMPTY_DATA);
        return;
    }
    if (!writeMetaMessage(track, *node)) return;
    notifyFound(node, &SequenceFoundDelegate::foundMetaEvent);
    // Only a written record notifies the delegate and extends the song length.
    ensureSongLength(position);
}

// The value goes through setSequenceNumber; writeMeta then writes whatever data and type the node
// holds.
void MIDISequence::createMetaSequenceNumberEvent(double position, std::uint16_t value) {
    auto node = std::make_shared<MetaSequenceNumberEvent>();
    node->position = position;
    node->setSequenceNumber(value);
    hangNode(node);
    createMetaSequenceNumberMessage(node);
}

void MIDISequence::createMetaSequenceNumberMessage(const std::shared_ptr<MetaSequenceNumberEvent>& event) {
    // Kinds written through writeMeta do not call ensureSongLength, unlike createMetaEvent and the
    // channel kinds.
    writeMeta(event, ". \nEs konnte kein META TRACKNUMBER Event erzeugt werden.",
              &SequenceFoundDelegate::foundMetaSequenceNumberEvent);
}

// Text kinds: node with the text's UTF-8 bytes, then its message.
#define MOQ_TEXT_KIND(Kind, Sentence)                                                                      \
    void MIDISequence::createMeta##Kind##Event(double position, const std::string& text) {                 \
        auto node = std::make_shared<Meta##Kind##Event>();                                                 \
        node->position = position;                                                                         \
        node->setText(text);                                                                               \
        hangNode(node);                                                                                    \
        createMeta##Kind##Message(node);                                                                   \
    }                                                                                                      \
    void MIDISequence::createMeta##Kind##Message(const std::shared_ptr<Meta##Kind##Event>& event) {        \
        writeMeta(event, ". \nEs konnte kein META " Sentence " Event erzeugt werden.",                     \
                  &SequenceFoundDelegate::foundMeta##Kind##Event);                                         \
    }

// Each line expands to two methods. Sentence must be a string literal because it is joined to the
// literals around it at compile time; for example, Text gives "…kein META DESCRIPTION Event
// erzeugt werden."
MOQ_TEXT_KIND(Text, "DESCRIPTION")
MOQ_TEXT_KIND(Copyright, "COPYRIGHT")
MOQ_TEXT_KIND(TrackName, "TRACKNAME")
MOQ_TEXT_KIND(InstrumentName, "INSTRUMENTNAME")
MOQ_TEXT_KIND(Lyrics, "LYRICS")
MOQ_TEXT_KIND(Marker, "TEXTMARKER")
MOQ_TEXT_KIND(CuePoint, "CUEPOINT")
MOQ_TEXT_KIND(ProgramName, "PROGRAMNAME")
MOQ_TEXT_KIND(DeviceName, "DEVICENAME")

#undef MOQ_TEXT_KIND

void MIDISequence::createMetaChannelPrefixEvent(double position, std::uint8_t prefix) {
    auto node = std::make_shared<MetaChannelPrefixEvent>();
    node->position = position;
    node->setPrefix(prefix);
    hangNode(node);
    createMetaChannelPrefixMessage(node);
}

void MIDISequence::createMetaChannelPrefixMessage(const std::shared_ptr<MetaChannelPrefixEvent>& event) {
    // The sentence's spelling is the one logs have always shown.
    writeMeta(event, ". \nEs konnte kein META CANNELPREFIX Event erzeugt werden.",
              &SequenceFoundDelegate::foundMetaChannelPrefixEvent);
}

void MIDISequence::createMetaMidiPortEvent(double position, std::uint8_t port) {
    auto node = std::make_shared<MetaMidiPortEvent>();
    node->position = position;
    node->setPort(port);
    hangNode(node);
    createMetaMidiPortMessage(node);
}

void MIDISequence::createMetaMidiPortMessage(const std::shared_ptr<MetaMidiPortEvent>& event) {
    writeMeta(event, ". \nEs konnte kein META MIDIPORT Event erzeugt werden.",
              &SequenceFoundDelegate::foundMetaMidiPortEvent);
}

void MIDISequence::createMetaEndOfTrackEvent(double position) {
    // End of track takes no value, so the node is written with whatever data its constructor gave
    // it.
    auto node = std::make_shared<MetaEndOfTrackEvent>();
    node->position = position;
    hangNode(node);
    createMetaEndOfTrackMessage(node);
}

void MIDISequence::createMetaEndOfTrackMessage(const std::shared_ptr<MetaEndOfTrackEvent>& event) {
    writeMeta(event, ". \nEs konnte kein META ENDOFTRACK Event erzeugt werden.",
              &SequenceFoundDelegate::foundMetaEndOfTrackEvent);
}

void MIDISequence::createMetaSetTempoEvent(double position, std::uint8_t value1, std::uint8_t value2,
                                           std::uint8_t value3) {
    auto node = std::make_shared<MetaSetTempoEvent>();
    node->position = position;
    // The three bytes go to setTempo in the order received.
    node->setTempo(value1, value2, value3);
    hangNode(node);
    createMetaSetTempoMessage(node);
}

void MIDISequence::createMetaSetTempoMessage(const std::shared_ptr<MetaSetTempoEvent>& event) {
    writeMeta(event, ". \nEs konnte kein META SETTEMPO Event erzeugt werden.",
              &SequenceFoundDelegate::foundMetaSetTempoEvent);
}

void MIDISequence::createMetaSMTPOffsetEvent(double position, std::uint8_t hours, std::uint8_t minutes,
                                             std::uint8_t seconds, std::uint8_t frames, std::uint8_t fract) {
    auto node = std::make_shared<MetaSMTPOffsetEvent>();
    node->position = position;
    // All five time fields pass unchanged to setOffset; nothing here checks their ranges.
    node->setOffset(hours, minutes, seconds, frames, fract);
    hangNode(node);
    createMetaSMTPOffsetMessage(node);
}

void MIDISequence::createMetaSMTPOffsetMessage(const std::shared_ptr<MetaSMTPOffsetEvent>& event) {
    writeMeta(event, ". \nEs konnte kein META SMTPOFFSET Event erzeugt werden.",
              &SequenceFoundDelegate::foundMetaSMTPOffsetEvent);
}

void MIDISequence::createMetaTimeSignatureEvent(double position, std::uint8_t numerator, std::uint8_t denumerator,
                                                std::uint8_t _8th, std::uint8_t _32nd) {
    auto node = std::make_shared<MetaTimeSignatureEvent>();
    node->position = position;
    // Numerator, denominator and the two counts go unchanged to setSignature; no range is checked
    // here.
    node->setSignature(numerator, denumerator, _8th, _32nd);
    hangNode(node);
    createMetaTimeSignatureMessage(node);
}

void MIDISequence::createMetaTimeSignatureMessage(const std::shared_ptr<MetaTimeSignatureEvent>& event) {
    writeMeta(event, ". \nEs konnte kein META TIMESIGNATURE Event erzeugt werden.",
              &SequenceFoundDelegate::foundMetaTimeSignatureEvent);
}

void MIDISequence::createMetaKeySignatureEvent(double position, std::uint8_t sf, std::uint8_t mi) {
    auto node = std::make_shared<MetaKeySignatureEvent>();
    node->position = position;
    // sf and mi are stored as given through setSignature.
    node->setSignature(sf, mi);
    hangNode(node);
    createMetaKeySignatureMessage(node);
}

void MIDISequence::createMetaKeySignatureMessage(const std::shared_ptr<MetaKeySignatureEvent>& event) {
    writeMeta(event, ". \nEs konnte kein META KEYSIGNATURE Event erzeugt werden.",
              &SequenceFoundDelegate::foundMetaKeySignatureEvent);
}

void MIDISequence::createMetaSequencerSpecificEvent(double position, std::uint32_t length,
                                                    const std::vector<std::uint8_t>& data) {
    auto node = std::make_shared<MetaSequencerSpecificEvent>();
    node->position = position;
    // length is handed to setData together with the data; it is not checked against the data's
    // size here.
    node->setData(length, data);
    hangNode(node);
    createMetaSequencerSpecificMessage(node);
}

void MIDISequence::createMetaSequencerSpecificMessage(const std::shared_ptr<MetaSequencerSpecificEvent>& event) {
    writeMeta(event, ". \nEs konnte kein META SEQUENCERSPECIFIC Event erzeugt werden.",
              &SequenceFoundDelegate::foundMetaSequencerSpecificEvent);
}

// Makes no node and writes no record: it only checks that track 0 exists and extends the song
// length to position.
void MIDISequence::createUserEvent(double position) {
    if (!getTrack(0)) {
        safeprint(factorylines::NO_TRACK);
        return;
    }
    ensureSongLength(position);
}

// The qualified call binds to MIDISequence's own createUserEvent, so an override in a subclass
// would not be reached from here.
void MIDISequence::createExtraEvent(double position) { MIDISequence::createUserEvent(position); }
