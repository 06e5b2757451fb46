// The unit's facade on its MIDI file player and recorder, and single MIDI messages
// queued through the player for its next render block.

#include "audiounit/MOQ_Ornitone_Extension_AudioUnit.h"

#include "midi/units/AUMIDIRecorder.h"
#include "midi/units/AUMIDISequencer.h"
#include "support/Extensions.h"
#include "midi/model/MIDIConstants.h"

namespace {
// Number of MIDI channels. Valid channels are 0 to 15; this is the bound in acceptsMessage and the
// loop limit of the per-channel "all" methods.
constexpr std::uint8_t kChannels = 16;
} // namespace

// ---- recorder --------------------------------------------------------------------------------

std::vector<AUMIDIEventExRef> MOQ_Ornitone_Extension_AudioUnit::getRecorderEvents() { return recorder->getEvents(); }
bool MOQ_Ornitone_Extension_AudioUnit::isRecording() { return recorder->isRecording(); }
// Position and count come from the recorder itself; only getRecorderTime is measured against the
// unit's render clock.
std::int64_t MOQ_Ornitone_Extension_AudioUnit::getRecorderLength() { return recorder->getPosition(); }
std::int64_t MOQ_Ornitone_Extension_AudioUnit::getRecorderCount() { return recorder->getCount(); }
// Samples since recording started: a render time of 96000 with a start time of 48000 gives 48000.
std::int64_t MOQ_Ornitone_Extension_AudioUnit::getRecorderTime() {
    return currentSampletime.load(std::memory_order_relaxed) - recorder->getStartTime();
}

// ---- file player -----------------------------------------------------------------------------

std::vector<AUMIDIEventExRef> MOQ_Ornitone_Extension_AudioUnit::getEvents() { return sequencer->getEventList(); }
// Playing is read as the inverse of the sequencer's public stopped flag.
bool MOQ_Ornitone_Extension_AudioUnit::isSequencerPlaying() { return !sequencer->stopped; }
void MOQ_Ornitone_Extension_AudioUnit::pauseSequencer() { sequencer->pause(); }
void MOQ_Ornitone_Extension_AudioUnit::continueSequencer() { sequencer->_continue(); }
// Chooses pause or continue from the stopped flag at the moment of the call.
void MOQ_Ornitone_Extension_AudioUnit::toggleSequencer() {
    if (isSequencerPlaying())
        pauseSequencer();
    else
        continueSequencer();
}
// Host or interface thread: the player finds the event in its next render call.
void MOQ_Ornitone_Extension_AudioUnit::seekSequencer(double value) { sequencer->requestSeek(value); }
// Playback rate is passed straight to the sequencer; no range is checked here.
void MOQ_Ornitone_Extension_AudioUnit::setRate(double value) { sequencer->setRate(value); }
double MOQ_Ornitone_Extension_AudioUnit::getRate() { return sequencer->getRate(); }
double MOQ_Ornitone_Extension_AudioUnit::getSequencerPositionInBeats() {
    return sequencer->getCurrentPositionInBeats();
}
double MOQ_Ornitone_Extension_AudioUnit::getSequenceerDurationInBeats() { return sequencer->getDurationInBeats(); }
std::int64_t MOQ_Ornitone_Extension_AudioUnit::getSequencerPositionInSamples() {
    return sequencer->getCurrentPositionInSamples();
}
std::int64_t MOQ_Ornitone_Extension_AudioUnit::getSequenceerDurationInSamples() {
    return sequencer->getDurationInSamples();
}
double MOQ_Ornitone_Extension_AudioUnit::getSequencerPositionInSeconds() { return sequencer->getPositionInSeconds(); }
double MOQ_Ornitone_Extension_AudioUnit::getSequencerDurationInSeconds() { return sequencer->getDurationInSeconds(); }
std::int64_t MOQ_Ornitone_Extension_AudioUnit::getSequencerCurrentEventIndex() {
    return sequencer->getCurrentEventIndex();
}
double MOQ_Ornitone_Extension_AudioUnit::getSequencerProgress() { return sequencer->getProgress(); }
std::int64_t MOQ_Ornitone_Extension_AudioUnit::getRunningNotesCount() { return sequencer->getRunningNotesCount(); }
std::vector<AUMIDIEventExRef> MOQ_Ornitone_Extension_AudioUnit::getRunningNotes() {
    return sequencer->getRunningNotes();
}
std::optional<foundation::URL> MOQ_Ornitone_Extension_AudioUnit::getCurrentFile() { return sequencer->currentFile(); }
std::uint8_t MOQ_Ornitone_Extension_AudioUnit::getPatchForChannel(std::uint8_t channel) {
    return sequencer->getPatchForChannel(channel);
}

// ---- single MIDI messages --------------------------------------------------------------------

// The status byte is base + channel, added: a channel above 15 would name another
// kind of message (or overflow the byte), so it is refused.
bool MOQ_Ornitone_Extension_AudioUnit::acceptsMessage(std::uint8_t channel, std::uint8_t status,
                                                      const char* operation) {
    // Checked first, so a bad channel is reported as a channel error even when the status would
    // also overflow.
    if (channel >= kChannels) {
        safeprint(kPrefix + "::" + operation + " : ERROR: The channel " + std::to_string(channel) +
                  " is invalid (0 to 15).");
        return false;
    }
    // The sum is done in int after promotion, so it cannot wrap: 0xF0 + 15 = 255 passes, 0xF5 + 12
    // = 257 is refused.
    if (status + channel > 0xFF) {
        safeprint(kPrefix + "::" + operation + " : ERROR: The status " + std::to_string(status) + " on channel " +
                  std::to_string(channel) + " does not fit in one byte.");
        return false;
    }
    return true;
}

// No checks happen here; each caller goes through acceptsMessage first.
void MOQ_Ornitone_Extension_AudioUnit::queueMessage(std::uint8_t channel, std::uint8_t status, std::uint8_t data1,
                                                    std::uint8_t data2) {
    sequencer->sendEvent(channel, status, data1, data2);
}

void MOQ_Ornitone_Extension_AudioUnit::sendNoteOn(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity,
                                                  MIDISendTime) {
    // The MIDISendTime argument is not used by any send method; every message goes to the player's
    // next block.
    if (acceptsMessage(channel, STATUS_NOTEON, "sendNoteOn()")) queueMessage(channel, STATUS_NOTEON, note, velocity);
}

void MOQ_Ornitone_Extension_AudioUnit::sendNoteOff(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity,
                                                   MIDISendTime) {
    if (acceptsMessage(channel, STATUS_NOTEOFF, "sendNoteOff()")) queueMessage(channel, STATUS_NOTEOFF, note, velocity);
}

void MOQ_Ornitone_Extension_AudioUnit::sendController(std::uint8_t channel, std::uint8_t controller,
                                                      std::uint8_t value, MIDISendTime) {
    if (acceptsMessage(channel, STATUS_CONTROLLER, "sendController()"))
        queueMessage(channel, STATUS_CONTROLLER, controller, value);
}

void MOQ_Ornitone_Extension_AudioUnit::sendProgramChange(std::uint8_t channel, std::uint8_t msb, std::uint8_t lsb,
                                                         std::uint8_t program, MIDISendTime) {
    // Only one check, against the controller status, covers all three messages. They are queued as
    // bank MSB, bank LSB, then program, because a bank select takes effect on the program change
    // that follows it.
    if (!acceptsMessage(channel, STATUS_CONTROLLER, "sendProgramChange()")) return;
    queueMessage(channel, STATUS_CONTROLLER, CONTROLLER_BANKSELECT_MSB, msb);
    queueMessage(channel, STATUS_CONTROLLER, CONTROLLER_BANKSELECT_LSB, lsb);
    queueMessage(channel, STATUS_PROGRAM, program, 0);
}

void MOQ_Ornitone_Extension_AudioUnit::sendProgramChange(std::uint8_t channel, std::uint8_t program,
                                                         MIDISendTime) {
    // The program-change message has one data byte, so the second data byte is sent as 0.
    if (acceptsMessage(channel, STATUS_PROGRAM, "sendProgramChange()")) queueMessage(channel, STATUS_PROGRAM, program, 0);
}

void MOQ_Ornitone_Extension_AudioUnit::sendEvent(std::uint8_t channel, std::uint8_t status, std::uint8_t value1,
                                                 std::uint8_t value2, MIDISendTime) {
    // Any status byte is accepted if the channel is 0–15 and status + channel fits in a byte.
    if (acceptsMessage(channel, status, "sendEvent()")) queueMessage(channel, status, value1, value2);
}

void MOQ_Ornitone_Extension_AudioUnit::sendAllNotesOff(std::uint8_t channel) {
    if (acceptsMessage(channel, STATUS_CONTROLLER, "sendAllNotesOff()"))
        queueMessage(channel, STATUS_CONTROLLER, CONTROLLER_NOTES_OFF, 0);
}

// Each of the 16 channels is checked on its own; the summary line is printed after all of them.
void MOQ_Ornitone_Extension_AudioUnit::sendAllNotesOff() {
    for (std::uint8_t c = 0; c < kChannels; ++c) sendAllNotesOff(c);
    safeprint(kPrefix + "::sendAllNotesOff()");
}

void MOQ_Ornitone_Extension_AudioUnit::sendAllSoundsOff(std::uint8_t channel) {
    if (acceptsMessage(channel, STATUS_CONTROLLER, "sendAllSoundsOff()"))
        queueMessage(channel, STATUS_CONTROLLER, CONTROLLER_SOUNDS_OFF, 0);
}

// Same per-channel loop as sendAllNotesOff, with its own summary line at the end.
void MOQ_Ornitone_Extension_AudioUnit::sendAllSoundsOff() {
    for (std::uint8_t c = 0; c < kChannels; ++c) sendAllSoundsOff(c);
    safeprint(kPrefix + "::sendAllSoundsOff()");
}

void MOQ_Ornitone_Extension_AudioUnit::resetAllControllers(std::uint8_t channel) {
    if (acceptsMessage(channel, STATUS_CONTROLLER, "resetAllControllers()"))
        queueMessage(channel, STATUS_CONTROLLER, CONTROLLER_RESET_CONTROLLERS, 0);
}

void MOQ_Ornitone_Extension_AudioUnit::resetAllControllers() {
    // Unlike the notes-off and sounds-off loops, this one prints no summary line.
    for (std::uint8_t c = 0; c < kChannels; ++c) resetAllControllers(c);
}

// The channel goes into the status byte here and the player is handed channel 0.
void MOQ_Ornitone_Extension_AudioUnit::resetProgram(std::uint8_t channel) {
    // Channel 3 is queued as status STATUS_PROGRAM + 3 on channel 0, program 0.
    if (acceptsMessage(channel, STATUS_PROGRAM, "resetProgram()"))
        queueMessage(0, static_cast<std::uint8_t>(STATUS_PROGRAM + channel), 0, 0);
}

void MOQ_Ornitone_Extension_AudioUnit::resetPrograms() {
    for (std::uint8_t c = 0; c < kChannels; ++c) resetProgram(c);
}
