// Event factory: system exclusive, system common and system real-time kinds.

#include "midi/sequence/MIDISequenceFactorySteps.h"

#include <algorithm>
#include <cstring>

namespace {

// Sentence tail after the head and the status number; for example, noEvent("SYSEX") gives ". \nEs
// konnte kein SYSEX Event erzeugt werden."
std::string noEvent(const char* kind) {
    return std::string(". \nEs konnte kein ") + kind + " Event erzeugt werden.";
}

// Status byte from the node, with data bytes defaulting to 0. Status-only kinds pass just the
// node, and one-byte kinds leave data2 at 0.
MIDIChannelMessage systemMessage(const EventNode& node, std::uint8_t data1 = 0, std::uint8_t data2 = 0) {
    return MIDIChannelMessage{node.getStausByte(), data1, data2, 0};
}

} // namespace

// length arrives as 16 bits and is kept apart from data. The two may disagree; createSysExMessage
// settles this by taking the smaller.
void MIDISequence::createSysExEvent(double position, std::uint16_t length, const std::vector<std::uint8_t>& data) {
    auto node = std::make_shared<SystemExclusiveEvent>();
    node->position = position;
    node->data = data;
    node->length = length;
    hangNode(node);
    createSysExMessage(node);
}

void MIDISequence::createSysExMessage(const std::shared_ptr<SystemExclusiveEvent>& event) {
    // System exclusive always goes to music track 0, not the track of the node's channel.
    const MusicTrack track = messageTrack(0);
    if (!track) {
        safeprint(factorylines::NO_TRACK);
        return;
    }
    // Empty data leaves the hung node in the tree, writes nothing and tells no delegate.
    if (event->data.empty()) {
        safeprint(factorylines::EMPTY_DATA);
        return;
    }
    // The record carries no byte the node does not hold: a length past the data is cut to it.
    const std::size_t count = std::min<std::size_t>(event->length, event->data.size());
    // 32-bit words hold the length word followed by the bytes, rounded up with one spare word. For
    // example, count 5 gives (4 + 5 + 3) / 4 + 1 = 4 words, which is 16 bytes.
    std::vector<std::uint32_t> storage((sizeof(std::uint32_t) + count + 3) / 4 + 1, 0);
    auto* record = reinterpret_cast<MIDIRawData*>(storage.data());
    // A length of 0 with data present gives count 0 and writes a record with no bytes.
    record->length = static_cast<std::uint32_t>(count);
    std::memcpy(reinterpret_cast<std::uint8_t*>(storage.data()) + sizeof(std::uint32_t), event->data.data(), count);
    const OSStatus status = MusicTrackNewMIDIRawDataEvent(track, event->position, record);
    if (status != noErr) {
        safeprint(factorylines::ERROR_HEAD + std::to_string(status) + noEvent("SYSEX"));
        checkStatus(status);
        return;
    }
    // As with the channel kinds, only a written record reaches the delegate and the song length.
    notifyFound(event, &SequenceFoundDelegate::foundSysExEvent);
    ensureSongLength(event->position);
}

void MIDISequence::createSystemTimeCodeEvent(double position, std::uint8_t value) {
    auto node = std::make_shared<SystemTimeCodeEvent>();
    node->position = position;
    node->value = value;
    hangNode(node);
    // Hung first, then written, as with the other kinds here.
    createSystemTimeCodeMessage(node);
}

void MIDISequence::createSystemTimeCodeMessage(const std::shared_ptr<SystemTimeCodeEvent>& event) {
    // Time code keeps one data byte, sent as data1 with data2 at 0. It goes through the shared
    // channel-message step into the music track of the node's channel.
    writeChannelMessage(event, systemMessage(*event, event->value), factorylines::ERROR_HEAD, noEvent("TIME CODE"),
                        &SequenceFoundDelegate::foundSystemTimeCodeEvent, factorylines::NO_TRACK);
}

void MIDISequence::createSystemSongPositionPointerEvent(double position, std::uint8_t msb, std::uint8_t lsb) {
    auto node = std::make_shared<SystemSongPositionPointerEvent>();
    node->position = position;
    // msb and lsb stay separate bytes and are sent in that order as data1 and data2.
    node->msb = msb;
    node->lsb = lsb;
    hangNode(node);
    createSystemSongPositionPointerMessage(node);
}

void MIDISequence::createSystemSongPositionPointerMessage(const std::shared_ptr<SystemSongPositionPointerEvent>& event) {
    writeChannelMessage(event, systemMessage(*event, event->msb, event->lsb), factorylines::ERROR_HEAD,
                        noEvent("SONG POSITION POINTER"), &SequenceFoundDelegate::foundSystemSongPositionPointerEvent,
                        factorylines::NO_TRACK);
}

void MIDISequence::createSystemSongSelectEvent(double position, std::uint8_t value) {
    auto node = std::make_shared<SystemSongSelectEvent>();
    node->position = position;
    node->value = value;
    hangNode(node);
    createSystemSongSelectMessage(node);
}

void MIDISequence::createSystemSongSelectMessage(const std::shared_ptr<SystemSongSelectEvent>& event) {
    // Song select keeps its one value byte as data1.
    writeChannelMessage(event, systemMessage(*event, event->value), factorylines::ERROR_HEAD, noEvent("SONG SELECT"),
                        &SequenceFoundDelegate::foundSystemSongSelectEvent, factorylines::NO_TRACK);
}

// The seven kinds without data bytes: the node, then its message.
#define MOQ_STATUS_ONLY_KIND(Kind, NodeClass, Found, Sentence, Head)                                     \
    void MIDISequence::create##Kind##Event(double position) {                                            \
        auto node = std::make_shared<NodeClass>();                                                       \
        node->position = position;                                                                       \
        hangNode(node);                                                                                  \
        create##Kind##Message(node);                                                                     \
    }                                                                                                    \
    void MIDISequence::create##Kind##Message(const std::shared_ptr<NodeClass>& event) {                  \
        writeChannelMessage(event, systemMessage(*event), Head, noEvent(Sentence),                       \
                            &SequenceFoundDelegate::Found, factorylines::NO_TRACK);                      \
    }

// Each line expands to a create…Event and create…Message pair. Head replaces ERROR_HEAD only in
// the refused-write line; the no-track line stays NO_TRACK.
MOQ_STATUS_ONLY_KIND(SystemTuneRequest, SystemTuneRequestEvent, foundSystemTuneRequestEvent, "TUNE REQUEST",
                     factorylines::ERROR_HEAD)
MOQ_STATUS_ONLY_KIND(SystemTimingClock, SystemClockEvent, foundSystemClockEvent, "CLOCK", factorylines::ERROR_HEAD)
// The start kind's refusal line has always carried its own number in front.
MOQ_STATUS_ONLY_KIND(SystemStart, SystemStartEvent, foundSystemStartEvent, "START", "1662 Fehler: ")
MOQ_STATUS_ONLY_KIND(SystemContinue, SystemContinueEvent, foundSystemContinueEvent, "CONTINUE",
                     factorylines::ERROR_HEAD)
MOQ_STATUS_ONLY_KIND(SystemStop, SystemStopEvent, foundSystemStopEvent, "STOP", factorylines::ERROR_HEAD)
MOQ_STATUS_ONLY_KIND(SystemActiveSensing, SystemActiveSensingEvent, foundSystemActiveSensingEvent, "ACTIVE SENSING",
                     factorylines::ERROR_HEAD)
MOQ_STATUS_ONLY_KIND(SystemReset, SystemResetEvent, foundSystemResetEvent, "SYSTEM RESET", factorylines::ERROR_HEAD)

#undef MOQ_STATUS_ONLY_KIND
