// Standard MIDI File load and save of the music sequence, and its text dump.

#include "midi/sequence/MIDISequence.h"

#include "midi/sequence/SequenceLines.h"

void MIDISequence::loadFromFile(const foundation::URL& url) {
    MusicSequence fresh;
    OSStatus status = NewMusicSequence(&fresh);
    if (status != noErr) {
        sequencelines::error(status, "Es konnte keine Sequenz erzeugt werden.");
        return;
    }
    musicSequence = fresh;
    status = MusicSequenceFileLoad(musicSequence, url, kMusicSequenceFile_MIDIType, loadFlag);
    if (status != noErr) {
        sequencelines::error(status, "Die MIDI Datei konnte nicht geladen werden.");
        checkStatus(status);
        // A fresh 16-track sequence and tree, whatever the flags and maxTracks say.
        create(16);
    }
}

void MIDISequence::saveToFile(const foundation::URL& url) {
    if (!musicSequence) {
        safeprint("MIDISequence::Fehler: MusicSequence konnte nicht initialisiert werden.");
        lastSaveStatus = kAudioToolboxErr_NoSequence;
        return;
    }
    const OSStatus status = MusicSequenceFileCreate(musicSequence, url, kMusicSequenceFile_MIDIType,
                                                    kMusicSequenceFileFlags_EraseFile, 0);
    lastSaveStatus = status;
    if (status != noErr) {
        safeprint("MIDISequence::Fehler: Die MIDI Datei konnte nicht gespeichert werden. : " + std::to_string(status));
        checkStatus(status);
    }
}

void MIDISequence::diagnostics() {
    if (!musicSequence) {
        safeprint(sequencelines::NO_SEQUENCE);
        return;
    }
    CAShow(musicSequence);
}
