// Event factory: the channel-voice kinds and the hanging of a node in the tree.

#include "midi/sequence/MIDISequenceFactorySteps.h"

namespace {

// Sentence tail that follows ERROR_HEAD and the status number when a write is refused. For
// example, forChannel("PROGRAM CHANGE Event", 3) ends the line with "…kein PROGRAM CHANGE Event
// für Kanal 3 erzeugt werden."
std::string forChannel(const char* kind, std::uint8_t channel) {
    return std::string(". \nEs konnte kein ") + kind + " für Kanal " + std::to_string(channel) + " erzeugt werden.";
}

// The status byte comes from the node itself and the data bytes are used as given. The
// one-data-byte kinds pass 0 as data2, and the last field is left 0.
MIDIChannelMessage channelMessage(const EventNode& node, std::uint8_t data1, std::uint8_t data2) {
    return MIDIChannelMessage{node.getStausByte(), data1, data2, 0};
}

} // namespace

// Every create method calls this before writing the message, so the node stays in the tree even
// when the track write is refused or no track exists.
void MIDISequence::hangNode(const std::shared_ptr<EventNode>& node) {
    if (!sequenceNode) {
        // A pattern has no tree of its own: the event still goes into the music track.
        safeprint("MIDISequence::Warnung: Es gibt keinen Knotenbaum, das Event wird nur in die Spur geschrieben.");
        return;
    }
    // The tree's track is chosen by the node's channel, the same number messageTrack is given for
    // the music track.
    sequenceNode->getTrack(node->channel)->addEvent(node);
}

// Node first, then its note message; the duration travels as a float into both the node and the
// MIDINoteMessage.
void MIDISequence::createNoteEvent(double position, std::uint8_t channel, std::uint8_t note, std::uint8_t velocity,
                                   std::uint8_t releaseVelocity, float duration) {
    auto node = std::make_shared<MidiNoteEvent>();
    node->channel = channel;
    node->position = position;
    node->duration = duration;
    node->number = note;
    node->velocity = velocity;
    node->releaseVelocity = releaseVelocity;
    hangNode(node);
    createNoteMessage(node);
}

void MIDISequence::createNoteMessage(const std::shared_ptr<MidiNoteEvent>& event) {
    // Only channels 0 to 15 get a track. A note on channel 16 or higher logs NO_TRACK, while its
    // node, already hung, stays in the tree.
    const MusicTrack track = event->channel > 15 ? MusicTrack() : messageTrack(event->channel);
    if (!track) {
        safeprint(factorylines::NO_TRACK);
        return;
    }
    const MIDINoteMessage message{event->channel, event->number, event->velocity, event->releaseVelocity,
                                  event->duration};
    // Written at the node's position in beats. The duration inside the message gives the note its
    // end, so no separate note-off is written here.
    const OSStatus status = MusicTrackNewMIDINoteEvent(track, event->position, &message);
    if (status != noErr) {
        safeprint(factorylines::ERROR_HEAD + std::to_string(status) + ". \nEs konnte keine neue Note für Kanal " +
                  std::to_string(event->channel) + " erzeugt werden.");
        // On failure the delegate is not told and the song length is left as it was.
        checkStatus(status);
        return;
    }
    // The delegate hears of the note later, on the main run loop, after this method has returned.
    notifyFound(event, &SequenceFoundDelegate::foundNoteEvent);
    ensureSongLength(event->position);
}

// Poly pressure carries a key number besides the value; the constructor takes position, channel,
// number and value in that order.
void MIDISequence::createPolyphonicPressureEvent(double position, std::uint8_t channel, std::uint8_t number,
                                                 std::uint8_t value) {
    auto node = std::make_shared<MidiPolyPressureEvent>(position, channel, number, value);
    hangNode(node);
    createPolyphonicPressureMessage(node);
}

void MIDISequence::createPolyphonicPressureMessage(const std::shared_ptr<MidiPolyPressureEvent>& event) {
    // Key number as the first data byte, pressure value as the second.
    writeChannelMessage(event, channelMessage(*event, event->number, event->value), factorylines::ERROR_HEAD,
                        forChannel("POLY PRESSURE Event", event->channel), &SequenceFoundDelegate::foundPolyPressureEvent,
                        factorylines::NO_TRACK);
}

void MIDISequence::createControllerEvent(double position, std::uint8_t channel, std::uint8_t number,
                                         std::uint8_t value) {
    auto node = std::make_shared<MidiControllerEvent>(position, channel, number, value);
    hangNode(node);
    createControllerMessage(node);
}

void MIDISequence::createControllerMessage(const std::shared_ptr<MidiControllerEvent>& event) {
    // This kind's lines have always read so; log readers match on them.
    writeChannelMessage(event, channelMessage(*event, event->number, event->value), factorylines::ERROR_HEAD,
                        ". \nEs konnte kein CONTROLLER Eventfür Kanal " + std::to_string(event->channel) +
                            " erzeugt werden.",
                        &SequenceFoundDelegate::foundControllerEvent, "MIDISequence::Die Spur ist undefiniert.");
}

void MIDISequence::createProgramChangeEvent(double position, std::uint8_t channel, std::uint8_t value) {
    auto node = std::make_shared<MidiProgramChangeEvent>(position, channel, value);
    hangNode(node);
    createProgramChangeMessage(node);
}

void MIDISequence::createProgramChangeMessage(const std::shared_ptr<MidiProgramChangeEvent>& event) {
    // One data byte, the program value; the second byte is 0.
    writeChannelMessage(event, channelMessage(*event, event->value, 0), factorylines::ERROR_HEAD,
                        forChannel("PROGRAM CHANGE Event", event->channel),
                        &SequenceFoundDelegate::foundProgramChangeEvent, factorylines::NO_TRACK);
}

void MIDISequence::createAfterTouchEvent(double position, std::uint8_t channel, std::uint8_t value) {
    auto node = std::make_shared<MidiChannelPressureEvent>(position, channel, value);
    hangNode(node);
    createAfterTouchMessage(node);
}

void MIDISequence::createAfterTouchMessage(const std::shared_ptr<MidiChannelPressureEvent>& event) {
    // Channel pressure has one data byte like program change, so its second byte is 0.
    writeChannelMessage(event, channelMessage(*event, event->value, 0), factorylines::ERROR_HEAD,
                        forChannel("CHANNEL PRESSURE Event", event->channel),
                        &SequenceFoundDelegate::foundChannelPressureEvent, factorylines::NO_TRACK);
}

void MIDISequence::createPitchWheelEvent(double position, std::uint8_t channel, std::uint8_t msb, std::uint8_t lsb) {
    auto node = std::make_shared<MidiPitchBendEvent>();
    node->channel = channel;
    node->position = position;
    // The two bend bytes are kept as given; they are not joined into one 14-bit value here.
    node->bend->msb = msb;
    node->bend->lsb = lsb;
    hangNode(node);
    createPitchWheelMessage(node);
}

void MIDISequence::createPitchWheelMessage(const std::shared_ptr<MidiPitchBendEvent>& event) {
    // Bytes in the order they were received: msb first, as the recorder hands them in.
    writeChannelMessage(event, channelMessage(*event, event->bend->msb, event->bend->lsb), factorylines::ERROR_HEAD,
                        forChannel("PITCHBEND Event", event->channel), &SequenceFoundDelegate::foundPitchBendEvent,
                        factorylines::NO_TRACK);
}
