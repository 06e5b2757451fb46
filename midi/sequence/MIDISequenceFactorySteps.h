#pragma once
// The steps every kind of the event factory shares: telling the delegate, and
// writing a channel, system or meta message into the music track of the node's
// channel. Included only by the factory's source files.

#include "midi/model/MyMIDIMetaEvent.h"
#include "midi/sequence/MIDISequence.h"
#include "platform/dispatch/RunLoop.h"
#include "support/Extensions.h"

#include <string>

namespace factorylines {
inline const char* const NO_TRACK = "MIDISequence::Fehler: Die Spur ist undefiniert.";
inline const char* const EMPTY_DATA =
    "MIDISequence::Warnung: Es befinden sich keine Einträge im übergebenen Daten Objekt.";
inline const char* const ERROR_HEAD = "MIDISequence::Fehler: ";
} // namespace factorylines

template <class Node>
void MIDISequence::notifyFound(const std::shared_ptr<Node>& node,
                               void (SequenceFoundDelegate::*found)(const std::shared_ptr<Node>&)) {
    if (!getDelegate()) return;
    // The task keeps both alive; a delegate swapped in before it runs gets the call.
    dispatch::RunLoop::main().async([self = shared_from_this(), node, found] {
        if (const auto current = self->getDelegate()) ((*current).*found)(node);
    });
}

template <class Node>
void MIDISequence::writeChannelMessage(const std::shared_ptr<Node>& node, const MIDIChannelMessage& message,
                                       const std::string& failureHead, const std::string& sentence,
                                       void (SequenceFoundDelegate::*found)(const std::shared_ptr<Node>&),
                                       const char* noTrackLine) {
    // A channel past 15 would push the status byte out of its kind: no track takes it.
    const bool channelKind = node->statusMask >= 0x80 && node->statusMask < 0xF0;
    const MusicTrack track = channelKind && node->channel > 15 ? MusicTrack() : messageTrack(node->channel);
    if (!track) {
        safeprint(noTrackLine);
        return;
    }
    const OSStatus status = MusicTrackNewMIDIChannelEvent(track, node->position, &message);
    if (status != noErr) {
        safeprint(failureHead + std::to_string(status) + sentence);
        checkStatus(status);
        return;
    }
    notifyFound(node, found);
    ensureSongLength(node->position);
}

template <class Node>
void MIDISequence::writeMeta(const std::shared_ptr<Node>& node, const char* sentence,
                             void (SequenceFoundDelegate::*found)(const std::shared_ptr<Node>&)) {
    const MusicTrack track = messageTrack(node->channel);
    if (!track) {
        safeprint(factorylines::NO_TRACK);
        return;
    }
    MyMIDIMetaEvent record(node->data);
    record.ext().metaEventType = node->type;
    const OSStatus status = MusicTrackNewMetaEvent(track, node->position, record.MIDIMetaEventPtr());
    if (status != noErr) {
        safeprint(factorylines::ERROR_HEAD + std::to_string(status) + sentence);
        checkStatus(status);
        return;
    }
    notifyFound(node, found);
}
