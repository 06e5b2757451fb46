// The sequence object's tables and the status texts of failed platform calls.

#include "midi/sequence/MIDISequence.h"

#include "platform/foundation/NSError.h"
#include "support/Extensions.h"

std::uint8_t MIDISequence::getChannelAssignment(std::uint8_t channel) {
    // The argument is a position in the list: entry k belongs to the k-th track read.
    if (channel < channelAssignments.size()) return channelAssignments[channel]->channel;
    // Beyond the list's end the result is 0, the same as an assignment to channel 0.
    return 0;
}

std::uint8_t MIDISequence::getPatchForChannel(std::uint8_t channel) {
    // A channel with no patch entry reads as patch 0.
    return channel < patches.size() ? patches[channel] : 0;
}

void MIDISequence::checkStatus(OSStatus status) {
    // Three lines are printed for any status, noErr included: the number, the system's
    // description, then a text chosen below.
    safeprint("Fehler: " + std::to_string(status));
    safeprint(NSError::osStatus(status).localizedDescription());
    // Status codes outside this switch keep the generic text.
    const char* text = "Etwas ist fehlgeschlagen.";
    switch (status) {
    case kAudioToolboxErr_InvalidSequenceType: text = "Ungültiger Sequenztyp."; break;
    case kAudioToolboxErr_TrackIndexError: text = "Falscher Spur Index."; break;
    case kAudioToolboxErr_TrackNotFound: text = "Spur wurde nicht gefunden."; break;
    case kAudioToolboxErr_EndOfTrack: text = "Ende der Spur."; break;
    case kAudioToolboxErr_StartOfTrack: text = "Anfang der Spur."; break;
    case kAudioToolboxErr_IllegalTrackDestination: text = "Ungültiges Spurenziel."; break;
    case kAudioToolboxErr_NoSequence: text = "Keine Sequenz."; break;
    case kAudioToolboxErr_InvalidEventType: text = "Ungültiger Event Typ."; break;
    case kAudioToolboxErr_InvalidPlayerState: text = "Ungültiger Player Status."; break;
    case kAudioToolboxErr_CannotDoInCurrentContext: text = "Aktion im momentanen Kontext nicht möglich."; break;
    default: break;
    }
    safeprint(text);
}
