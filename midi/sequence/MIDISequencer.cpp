// The platform-sequencer file player: loads, routing, transport and patches.

#include "midi/sequence/MIDISequencer.h"
#include "platform/dispatch/PrintLine.h"

#include "platform/foundation/NSError.h"
#include "platform/engine/AVAudioUnit.h"
#include "platform/foundation/Bundle.h"
#include "support/DoubleText.h"
#include "support/Extensions.h"

#include <algorithm>
#include <cstdio>

namespace {

// Maps the Audio Toolbox sequencing error codes to their constant names for checkStatus. Every
// other status, noErr included, gives "unknown error".
const char* statusName(OSStatus status) {
    switch (status) {
    case kAudioToolboxErr_InvalidSequenceType: return "kAudioToolboxErr_InvalidSequenceType";
    case kAudioToolboxErr_TrackIndexError: return "kAudioToolboxErr_TrackIndexError";
    case kAudioToolboxErr_TrackNotFound: return "kAudioToolboxErr_TrackNotFound";
    case kAudioToolboxErr_EndOfTrack: return "kAudioToolboxErr_EndOfTrack";
    case kAudioToolboxErr_StartOfTrack: return "kAudioToolboxErr_StartOfTrack";
    case kAudioToolboxErr_IllegalTrackDestination: return "kAudioToolboxErr_IllegalTrackDestination";
    case kAudioToolboxErr_NoSequence: return "kAudioToolboxErr_NoSequence";
    case kAudioToolboxErr_InvalidEventType: return "kAudioToolboxErr_InvalidEventType";
    case kAudioToolboxErr_InvalidPlayerState: return "kAudioToolboxErr_InvalidPlayerState";
    case kAudioToolboxErr_CannotDoInCurrentContext: return "kAudioToolboxErr_CannotDoInCurrentContext";
    default: return "unknown error";
    }
}

} // namespace

std::shared_ptr<MIDISequencer> MIDISequencer::make() {
    // The local subclass can reach the protected constructor that make_shared cannot call
    // directly. Objects therefore always live in a shared_ptr, which shared_from_this in
    // loadMIDIFileAndParse depends on.
    struct Made : MIDISequencer {};
    return std::make_shared<Made>();
}

MIDISequencer::MIDISequencer() : defaultMIDIFile(foundation::ownBundle().URLForResource("test1", "mid")) {}

void MIDISequencer::connect(const std::shared_ptr<AVAudioEngine>& newEngine) {
    engine = newEngine;
    // A null engine is stored but leaves an existing sequencer in place. A later engine never
    // replaces the sequencer.
    if (engine && !sequencer) sequencer = std::make_shared<AVAudioSequencer>(engine);
}

// The unit is used only by the next load's routing. Tracks already routed stay on their earlier
// destination.
void MIDISequencer::connect(const std::shared_ptr<AVAudioUnit>& newUnit) { unit = newUnit; }

void MIDISequencer::loadMIDIFile(const foundation::URL& url) {
    // Patches are reset, playback stops and both lengths go to 0.0 before loading. A failed load
    // therefore leaves getLength() and getBeats() answering 1.0.
    resetPatches();
    if (sequencer) stop();
    lengthInSeconds = 0.0;
    lengthInBeats = 0.0;
    // With no sequencer nothing is loaded, and currentMIDIFile keeps its previous value.
    if (!sequencer) return;
    NSError error;
    if (!sequencer->loadFromURL(url, AVMusicSequenceLoadSMF_ChannelsToTracks, &error)) {
        debugprint("MIDISequencer::loadMIDIFile() : ERROR: The MIDI file could not be loaded: " +
                   error.localizedDescription());
        return;
    }
    debugprint("MIDISequencer::loadMIDIFile() : The following file was loaded into the sequencer: " +
               url.absoluteString());
    currentMIDIFile = url;
    // Tracks are measured only while routing, so without a unit the lengths stay 0.0.
    if (unit) {
        setTrackPorts();
        sequencer->prepareToPlay();
    }
}

// Parses the file into a new MIDISequence16 with this object as delegate, so program changes met
// during the parse fill the patch records. The parsed sequence is then turned back into file bytes
// and loaded, so what plays is the parsed sequence rather than the file as read.
void MIDISequencer::loadMIDIFileAndParse(const foundation::URL& url) {
    resetPatches();
    if (sequencer) stop();
    lengthInSeconds = 0.0;
    lengthInBeats = 0.0;
    if (!sequencer) {
        debugprint("MIDISequencer::loadMIDIFileAndParse() : ERROR: sequencer is nil");
        return;
    }
    // Each parsing load replaces the previous parse sequence.
    sequences = MIDISequence::make<MIDISequence16>();
    sequences->setDelegate(shared_from_this());
    sequences->loadFromFile(url);
    sequences->musicSequenceToSequenceNode();
    // Reading is done: the patches are recorded, later factory calls need not reach us.
    sequences->setDelegate(nullptr);
    musicSequence = sequences->getMusicSequence();

    const auto data = sequenceData(musicSequence);
    if (!data) {
        debugprint("MIDISequencer::loadMIDIFileAndParse() : ERROR: Could not receive data from music sequence.");
        return;
    }
    NSError error;
    if (!sequencer->loadFromData(*data, AVMusicSequenceLoadSMF_ChannelsToTracks, &error)) {
        debugprint("MIDISequencer::loadMIDIFileAndParse() : ERROR: The external sequencer could not load Data. "
                   "Status: " +
                   error.localizedDescription());
        return;
    }
    debugprint("MIDISequencer::loadMIDIFileAndParse() : The external sequencer was loaded with data.");
    currentMIDIFile = url;
    if (unit) {
        setTrackPorts();
        sequencer->prepareToPlay();
    }
}

std::optional<std::vector<std::uint8_t>> MIDISequencer::sequenceData(MusicSequence sequence) {
    std::vector<std::uint8_t> bytes;
    const OSStatus status = MusicSequenceFileCreateData(sequence, kMusicSequenceFile_MIDIType,
                                                        kMusicSequenceFileFlags_EraseFile, 480, &bytes);
    if (status != noErr) {
        debugprint("MIDISequencer::sequenceData() : Error: Could not convert music sequence to data. Status: " +
                   std::to_string(status));
        return std::nullopt;
    }
    return bytes;
}

void MIDISequencer::measure(const AVMusicTrack& track) {
    // Both values only grow between loads. Example: tracks of 12.5 s and 30 s leave
    // lengthInSeconds at 30.
    lengthInSeconds = std::max(lengthInSeconds, track.lengthInSeconds());
    lengthInBeats = std::max(lengthInBeats, track.lengthInBeats());
    debugprint("lengthInSeconds: " + doubleText(lengthInSeconds) + ", lengthInBeats: " + doubleText(lengthInBeats));
}

void MIDISequencer::setTrackPorts() {
    if (!unit) {
        debugprint("MIDISequencer::setTrackPorts() : ERROR: The synthesizer is nil.");
        return;
    }
    if (!sequencer) return;
    // Every track, tempo track included, goes to the one connected unit.
    if (auto tempo = sequencer->tempoTrack()) tempo->setDestinationAudioUnit(unit);
    for (const auto& track : sequencer->tracks()) {
        measure(*track);
        track->setDestinationAudioUnit(unit);
    }
}

void MIDISequencer::setTrackPorts(const std::vector<std::shared_ptr<AVAudioUnit>>& units) {
    if (!sequences || units.empty()) {
        debugprint("MIDISequencer::setTrackPorts() : ERROR: The unit count is smaller than the channel number.");
        return;
    }
    if (!sequencer) return;
    if (auto tempo = sequencer->tempoTrack()) tempo->setDestinationAudioUnit(units.front());
    const auto tracks = sequencer->tracks();
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        measure(*tracks[i]);
        // The track index is capped at 255 for the byte argument. Example: if track 2 reads
        // channel 9, it goes to units[9].
        const std::uint8_t channel = sequences->getChannelAssignment(static_cast<std::uint8_t>(std::min<std::size_t>(i, 0xFF)));
        // Example: with 9 units, channel 9 stops routing here. Earlier tracks keep their new unit
        // and later tracks keep their old one.
        if (channel >= units.size()) {
            debugprint("MIDISequencer::setTrackPorts() : ERROR: The unit count is smaller than the channel number.");
            return;
        }
        tracks[i]->setDestinationAudioUnit(units[channel]);
    }
}

bool MIDISequencer::isPlaying() { return sequencer && sequencer->isPlaying(); }

// Always starts from beat 0, restarting if already playing. currentPosition is neither read nor
// changed.
bool MIDISequencer::start() {
    if (!sequencer) return false;
    if (isPlaying()) stop();
    sequencer->setCurrentPositionInBeats(0.0);
    NSError error;
    if (!sequencer->startAndReturnError(&error)) {
        dispatch::writeLine(stdout, "Error: The sequencer could not be started: " + error.localizedDescription());
        return false;
    }
    dispatch::writeLine(stdout, "The sequencer is playing.");
    return true;
}

bool MIDISequencer::pause() {
    if (sequencer) {
        if (isPlaying()) sequencer->stop();
        // Answers true even with no sequencer; the saved position is what play() resumes from.
        currentPosition = sequencer->currentPositionInBeats();
    } else {
        currentPosition = 0.0;
    }
    dispatch::writeLine(stdout, "The sequencer was paused.");
    return true;
}

bool MIDISequencer::play() {
    if (!sequencer) return false;
    if (isPlaying()) stop();
    sequencer->setCurrentPositionInBeats(currentPosition);
    NSError error;
    if (!sequencer->startAndReturnError(&error)) {
        // After a failed start the sequencer rewinds to 0, but currentPosition keeps the value the
        // next play() will use.
        sequencer->setCurrentPositionInBeats(0.0);
        dispatch::writeLine(stdout, "Error: The sequencer could not be started. Status: " + error.localizedDescription());
        return false;
    }
    dispatch::writeLine(stdout, "The sequencer is playing / continuing.");
    return true;
}

bool MIDISequencer::stop() {
    if (!isPlaying()) return false;
    sequencer->stop();
    // currentPosition is left as it was, so a play() after stop() resumes at the last pause, not
    // at 0.
    sequencer->setCurrentPositionInBeats(0.0);
    dispatch::writeLine(stdout, "The sequencer was stopped.");
    return true;
}

double MIDISequencer::getPosition() {
    if (!sequencer) return 0.0;
    // Four seconds of slack past the longest track. Example: with 30 s, the rewind comes once the
    // position passes 34 s. With nothing measured, the length counts as 1.0, so the rewind comes
    // after 5 s.
    const double end = getLength() + 4.0;
    if (end < sequencer->currentPositionInSeconds()) {
        if (isPlaying()) stop();
        sequencer->setCurrentPositionInBeats(0.0);
        dispatch::writeLine(stdout, "The sequencer has been finished.");
    }
    // Checked in seconds but answered in beats.
    return sequencer->currentPositionInBeats();
}

// Never 0.0, so callers that divide by the length do not divide by zero.
double MIDISequencer::getLength() { return lengthInSeconds > 0.0 ? lengthInSeconds : 1.0; }

double MIDISequencer::getBeats() { return lengthInBeats > 0.0 ? lengthInBeats : 1.0; }

double MIDISequencer::getTime() { return sequencer ? sequencer->currentPositionInSeconds() : 0.0; }

std::map<std::string, std::string> MIDISequencer::getInfo() {
    return sequencer ? sequencer->userInfo() : std::map<std::string, std::string>{};
}

void MIDISequencer::setTempo(float factor) {
    // The factor is the playback rate handed to the sequencer, not a tempo in beats per minute.
    if (sequencer) sequencer->setRate(factor);
}

void MIDISequencer::setPosition(float value) {
    if (sequencer) sequencer->setCurrentPositionInBeats(static_cast<double>(value));
}

void MIDISequencer::checkStatus(OSStatus status) {
    dispatch::writeLine(stdout, "Error: " + std::to_string(status));
    dispatch::writeLine(stdout, NSError::osStatus(status).localizedDescription());
    dispatch::writeLine(stdout, statusName(status));
}

void MIDISequencer::resetPatches() {
    // Both lists start with program 0 as their one entry, and every channel slot starts at 0.
    melodicPatches.assign(1, 0);
    rhythmicPatches.assign(1, 0);
    patches.fill(0);
}

std::uint8_t MIDISequencer::getPatch(int channel) const {
    // A channel out of range answers 0, the same as a channel with no program change seen.
    if (channel < 0 || channel > 15) return 0;
    return patches[static_cast<std::size_t>(channel)];
}

void MIDISequencer::foundProgramChangeEvent(const std::shared_ptr<MidiProgramChangeEvent>& event) {
    if (!event) return;
    // A channel outside 0 to 15 has no slot; the program still counts for the list.
    if (event->channel < patches.size()) patches[event->channel] = event->value;
    // The list keeps first appearances in order, without duplicates. Program 0 is already in it
    // from resetPatches, so it is never added twice. The rhythmic list is not filled here.
    if (std::find(melodicPatches.begin(), melodicPatches.end(), event->value) == melodicPatches.end())
        melodicPatches.push_back(event->value);
}
