// The recorder sequence: sample mode, wall-clock mode and the tempo clamps.
#include "midi/sequence/MIDIRecorder.h"

#include "support/DoubleText.h"
#include "support/Extensions.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>

namespace {
// Printed for every event that arrives while no take runs; unlike the note warnings, it has no
// line budget.
const char* const STOPPED_LINE = "Warnung: Der MIDI Recorder wurde angehalten, empfängt aber Ereignisse.";

// The largest doubles that still convert to a 64-bit integer.
constexpr double INT64_LOW = -9223372036854775808.0;
// setBeatPosition clamps into this range so that the int64 conversion in relativeBeats stays
// defined; 2^63 itself would not fit.
constexpr double INT64_HIGH = 9223372036854774784.0;

// Returns a − b, or the int64 end the true result lies beyond when that difference overflows: a =
// max and b = −1 gives max, while a = min and b = 1 gives min.
std::int64_t saturatedDifference(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (!__builtin_sub_overflow(a, b, &result)) return result;
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}
} // namespace

double MIDIRecorder::systemSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// -- Wall-clock mode -----------------------------------------------------------------

void MIDIRecorder::setBeatPosition(double position) {
    // Infinity and NaN both become 0.0.
    startPosition = std::isfinite(position) ? std::clamp(position, INT64_LOW, INT64_HIGH) : 0.0;
}

void MIDIRecorder::start() {
    // startPosition is kept, so a take can resume from a set beat position; open notes from an
    // earlier take are dropped.
    startTime = wallClock();
    isStarted = true;
    notes.clear();
}

void MIDIRecorder::pause() {
    // Notes open at the pause are discarded, so their later note-offs find no match.
    isStarted = false;
    notes.clear();
}

void MIDIRecorder::stop() {
    // Pending warning counts are printed before the state is reset.
    closeNoteWarnings();
    isStarted = false;
    startTime = 0.0;
    startPosition = 0.0;
    notes.clear();
}

void MIDIRecorder::reset() {
    if (sequenceNode) sequenceNode->clear();
}

double MIDIRecorder::getCurrentPositionInBeats() {
    // Elapsed seconds plus startPosition, times beatsFactor (2.0 by default): started at 100.0,
    // now 101.5, startPosition 0 gives 3.0 beats. Each call also prints the position.
    const double position = ((wallClock() - startTime) + startPosition) * beatsFactor;
    safeprint("Info: Momentane Position ist: " + doubleText(position));
    return position;
}

void MIDIRecorder::noteOn(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity) {
    if (!acceptsEvents()) return;
    Note open;
    open.channel = channel;
    open.number = note;
    open.velocity = velocity;
    open.position = getCurrentPositionInBeats();
    // A second note-on for a key that is already open adds another entry instead of replacing the
    // first.
    notes.push_back(open);
}

void MIDIRecorder::noteOff(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity) {
    if (!acceptsEvents()) return;
    const double now = getCurrentPositionInBeats();
    bool matched = false;
    // erase returns the next element, so scanning goes on and every matching open note closes with
    // the same end time.
    for (auto it = notes.begin(); it != notes.end();) {
        if (it->channel == channel && it->number == note && it->duration == 0.0) {
            it->release = velocity;
            it->duration = now - it->position;
            createNoteEvent(it->position, it->channel, it->number, it->velocity, it->release,
                            static_cast<float>(it->duration));
            it = notes.erase(it);
            matched = true;
        } else {
            ++it;
        }
    }
    if (!matched) safeprint("Warnung: Eine OFF Note konnte nicht zugeordnet werden.");
}

// Controllers are not recorded in wall-clock mode.
void MIDIRecorder::controller(std::uint8_t, std::uint8_t, std::uint8_t) {}

// -- Tempo -------------------------------------------------------------------------------

void MIDIRecorder::setTempofactor(double value) {
    tempoFactor = value;
    // A value of 0.05 becomes 0.1, and 25 becomes 10.0.
    if (tempoFactor < 0.1)
        tempoFactor = 0.1;
    else if (tempoFactor > 10.0)
        tempoFactor = 10.0;
}

void MIDIRecorder::setTempo(double value) {
    tempo = value;
    // The factor follows the clamped tempo: 240 gives 2.0, and 6 becomes 12, giving 0.1.
    if (tempo < 12.0)
        tempo = 12.0;
    else if (tempo > 1200.0)
        tempo = 1200.0;
    setTempofactor(tempo / 120.0);
    // The tempo track receives the unclamped value.
    MIDISequence::setTempo(value);
}

// -- Sample mode ---------------------------------------------------------------------------

void MIDIRecorder::setStartPosition(double sampletime) { setBeatPosition(sampletime); }

void MIDIRecorder::setSamplerate(double samplerate) {
    // A rate that cannot divide would make every position infinite: keep the last one.
    if (std::isfinite(samplerate) && samplerate > 0.0) samplesPerBeat = samplerate / 2.0;
}

// The take is saved at midiResolution ticks a beat: a position becomes the tick whose
// sample time (by the rule the player plays files with) is nearest, so a take played
// on the tick grid is saved on it.
double MIDIRecorder::samplesToBeats(std::int64_t samplePosition) {
    // The clock works with samplesPerBeat scaled by tempoFactor; the chosen tick is then turned
    // into beats, so at 480 ticks a beat, tick 240 gives 0.5.
    const TickClock clock(midiResolution, samplesPerBeat * tempoFactor);
    return static_cast<double>(clock.tickNearestSamples(samplePosition)) / midiResolution;
}

bool MIDIRecorder::acceptsEvents() const {
    if (!isStarted) safeprint(STOPPED_LINE);
    return isStarted;
}

double MIDIRecorder::relativeBeats(std::int64_t position) {
    // The truncating cast drops the fraction, so 100.7 counts as sample 100.
    return samplesToBeats(saturatedDifference(position, static_cast<std::int64_t>(startPosition)));
}

void MIDIRecorder::noteOnAtSamplePosition(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity,
                                          std::int64_t position) {
    if (!acceptsEvents()) return;
    Note open;
    open.channel = channel;
    open.number = note;
    open.velocity = velocity;
    open.position = relativeBeats(position);
    // The raw sample time is kept so that the note-off can test the length in exact samples, not
    // in rounded beats.
    open.samplePosition = position;
    notes.push_back(open);
}

void MIDIRecorder::noteOffAtSamplePosition(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity,
                                           std::int64_t position) {
    if (!acceptsEvents()) return;
    // find_if returns the earliest pushed match, so repeated note-ons of one key close first in,
    // first out.
    const auto open = std::find_if(notes.begin(), notes.end(), [&](const Note& n) {
        return n.channel == channel && n.number == note && n.duration == 0.0;
    });
    if (open == notes.end()) {
        // Only the lines the budget still allows are printed; closeNoteWarnings later reports how
        // many were left out.
        if (unmatchedOffLines.take())
            safeprint("Warnung: Eine OFF Note " + std::to_string(note) + " auf Kanal " + std::to_string(channel) +
                      " konnte nicht zugeordnet werden, an position " + std::to_string(position) + ".");
        return;
    }
    // A note-on at sample 1000 with its note-off at 1000 gives 0, and a note-off at 900 gives
    // −100; both notes are removed without an event.
    open->sampleDuration = saturatedDifference(position, open->samplePosition);
    if (open->sampleDuration <= 0) {
        if (zeroLengthLines.take()) safeprint("Warnung: MIDI Note mit der Länge 0 oder negativ wurde entfernt.");
        notes.erase(open);
        return;
    }
    open->release = velocity;
    const double end = relativeBeats(position);
    open->duration = end - open->position;
    // Ticks are whole: a note shorter than half a tick may end at its own start, as the
    // file would hold it anyway; only a negative length is an error.
    if (!(open->duration >= 0.0))
        safeprint("ERROR: Die Dauer der Note ist " + doubleText(open->duration) + ", von " +
                  doubleText(open->position) + " bis " + doubleText(end) + ".");
    // The note is copied before erase invalidates the iterator, and the event is made from the
    // copy.
    const Note closed = *open;
    notes.erase(open);
    createNoteEvent(closed.position, closed.channel, closed.number, closed.velocity, closed.release,
                    static_cast<float>(closed.duration));
}

void MIDIRecorder::controllerAtSamplePosition(std::uint8_t channel, std::uint8_t number, std::uint8_t value,
                                              std::int64_t position) {
    if (acceptsEvents()) createControllerEvent(relativeBeats(position), channel, number, value);
}

void MIDIRecorder::polyPressureAtSamplePosition(std::uint8_t channel, std::uint8_t number, std::uint8_t value,
                                                std::int64_t position) {
    if (acceptsEvents()) createPolyphonicPressureEvent(relativeBeats(position), channel, number, value);
}

// Channel pressure and program change carry one data byte: the first one received.
void MIDIRecorder::aftertouchAtSamplePosition(std::uint8_t channel, std::uint8_t number, std::uint8_t,
                                              std::int64_t position) {
    // The third byte is dropped.
    if (acceptsEvents()) createAfterTouchEvent(relativeBeats(position), channel, number);
}

void MIDIRecorder::programChangeAtSamplePosition(std::uint8_t channel, std::uint8_t number, std::uint8_t,
                                                 std::int64_t position) {
    if (acceptsEvents()) createProgramChangeEvent(relativeBeats(position), channel, number);
}

// The two bytes reach the file in the order they were received.
void MIDIRecorder::pitchWheelAtSamplePosition(std::uint8_t channel, std::uint8_t number, std::uint8_t value,
                                              std::int64_t position) {
    if (acceptsEvents()) createPitchWheelEvent(relativeBeats(position), channel, number, value);
}

void MIDIRecorder::sysexAtSamplePosition(std::int64_t length, const std::vector<std::uint8_t>& data,
                                         std::int64_t position) {
    if (!acceptsEvents()) return;
    // The length is fitted to 16 bits: −5 becomes 0, and 70000 becomes 65535; the data vector is
    // passed whole.
    createSysExEvent(relativeBeats(position), static_cast<std::uint16_t>(std::clamp<std::int64_t>(length, 0, 0xFFFF)),
                     data);
}

void MIDIRecorder::metaAtSamplePosition(std::int64_t length, const std::vector<std::uint8_t>& data,
                                        std::int64_t position, std::uint8_t type) {
    // Unlike sysex, the meta length is passed on without being clamped.
    if (acceptsEvents()) createMetaEvent(relativeBeats(position), length, data, type);
}

void MIDIRecorder::addAUMIDIEvent(const AUMIDIEventEx& event) {
    const AUMIDIEvent e = event.event();
    // Byte 0 is the status byte; bytes 1 and 2 are its data, read only by the channel messages
    // below.
    const std::uint8_t status = e.data[0];
    const std::uint8_t d1 = e.data[1];
    const std::uint8_t d2 = e.data[2];
    const std::int64_t t = e.eventSampleTime;
    if (status == 0xF0) {
        sysexAtSamplePosition(event.length(), event.array(), t);
        return;
    }
    // 0xF7 arriving alone is ignored.
    if (status == 0xF7) return;
    if (status == 0xFD) {
        // The meta type comes from the event wrapper, not from its data bytes.
        metaAtSamplePosition(event.length(), event.array(), t, event.meta);
        return;
    }
    // Data bytes without a status, and events shorter than two bytes, are dropped.
    if (status < 0x80 || event.length() < 2) return;
    // The low nibble is the channel: 0x93 is a note-on on channel 3.
    const std::uint8_t channel = status & 0x0F;
    switch (status & 0xF0) {
    case 0x80: noteOffAtSamplePosition(channel, d1, d2, t); break;
    case 0x90:
        // A note-on with velocity 0 counts as a note-off with release velocity 64.
        if (d2 == 0)
            noteOffAtSamplePosition(channel, d1, 64, t);
        else
            noteOnAtSamplePosition(channel, d1, d2, t);
        break;
    case 0xB0: controllerAtSamplePosition(channel, d1, d2, t); break;
    case 0xA0: polyPressureAtSamplePosition(channel, d1, d2, t); break;
    case 0xD0: aftertouchAtSamplePosition(channel, d1, d2, t); break;
    case 0xC0: programChangeAtSamplePosition(channel, d1, d2, t); break;
    case 0xE0: pitchWheelAtSamplePosition(channel, d1, d2, t); break;
    default: safeprint(std::to_string(0xF0)); break; // other system messages are not recorded
    }
}

void MIDIRecorder::addAUMIDIEvents(const std::vector<AUMIDIEventExRef>& events) {
    // Null entries are skipped; closing the warnings after each batch makes one run of warnings
    // last a single batch.
    for (const auto& event : events)
        if (event) addAUMIDIEvent(*event);
    closeNoteWarnings();
}

void MIDIRecorder::closeNoteWarnings() {
    // Each budget yields one summary line, or an empty string when there is nothing to report;
    // empty lines are not printed.
    for (const std::string& line :
         {zeroLengthLines.close("Warnung: ", " weitere MIDI Noten mit der Länge 0 oder negativ wurden entfernt."),
          unmatchedOffLines.close("Warnung: ", " weitere OFF Noten konnten nicht zugeordnet werden.")})
        if (!line.empty()) safeprint(line);
}
