// Standard MIDI File load and save of the music sequence, and its text dump.

#include "midi/sequence/MIDISequence.h"

#include "midi/sequence/SequenceLines.h"

#include <cerrno>
#include <cstring>
#include <functional>

// The lambda reads musicSequence only when loadWith runs it, so the file loads into the fresh
// sequence that loadWith has just installed, not into the one present at this call.
void MIDISequence::loadFromFile(const foundation::URL& url) {
    loadWith([&] { return MusicSequenceFileLoad(musicSequence, url, kMusicSequenceFile_MIDIType, loadFlag); });
}

void MIDISequence::loadFromData(const std::vector<std::uint8_t>& bytes) {
    loadWith([&] { return MusicSequenceFileLoadData(musicSequence, bytes, kMusicSequenceFile_MIDIType, loadFlag); });
}

// Runs the given loader against a new sequence. If the new sequence cannot be made, the old
// sequence and the old tree stay as they were, and load never runs.
void MIDISequence::loadWith(const std::function<OSStatus()>& load) {
    MusicSequence fresh;
    OSStatus status = NewMusicSequence(&fresh);
    if (status != noErr) {
        sequencelines::error(status, "Es konnte keine Sequenz erzeugt werden.");
        return;
    }
    // Installed before load() runs, because both loaders read this member. After a failed load the
    // sequence is replaced again by create.
    musicSequence = fresh;
    status = load();
    if (status != noErr) {
        sequencelines::error(status, "Die MIDI Datei konnte nicht geladen werden.");
        checkStatus(status);
        // A fresh 16-track sequence and tree, whatever the flags and maxTracks say.
        create(16);
    }
}

void MIDISequence::saveToFile(const foundation::URL& url) {
    // Nothing is written without a sequence, yet both last-save fields are still set. This keeps
    // them from describing an earlier save.
    if (!musicSequence) {
        safeprint("MIDISequence::Fehler: MusicSequence konnte nicht initialisiert werden.");
        lastSaveStatus = kAudioToolboxErr_NoSequence;
        lastSaveError = 0;
        return;
    }
    // The write's own errno stands behind these two statuses: the line names it.
    errno = 0;
    // The erase flag lets an existing file at url be replaced.
    const OSStatus status = MusicSequenceFileCreate(musicSequence, url, kMusicSequenceFile_MIDIType,
                                                    kMusicSequenceFileFlags_EraseFile, 0);
    lastSaveStatus = status;
    lastSaveError = status == ioErr || status == fnfErr ? errno : 0;
    if (status != noErr) {
        safeprint("MIDISequence::Fehler: Die MIDI Datei konnte nicht gespeichert werden. : " + std::to_string(status) +
                  (lastSaveError ? std::string(" (") + std::strerror(lastSaveError) + ")" : std::string()));
        checkStatus(status);
    }
}

// Prints the platform's dump of the sequence, or the no-sequence line when there is none.
void MIDISequence::diagnostics() {
    if (!musicSequence) {
        safeprint(sequencelines::NO_SEQUENCE);
        return;
    }
    CAShow(musicSequence);
}
