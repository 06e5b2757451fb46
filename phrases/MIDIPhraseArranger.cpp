/*
 * Merges the tracks into one list sorted by position. The chord track's events1 comes first, then
 * those of the pad, sequence, lead and bass tracks, each fitted to the master just before it is
 * read, and last the drum events as read. endsAfterDuration runs beside that list, index by index.
 * save writes note starts with their lengths through a new sequence. phraseEventsToAUMIDIEvents
 * turns the list into render records at sample times, adding ends for chord-track notes. Both
 * rebuild the merge, so the fitting runs again on each call.
 */
#include "phrases/MIDIPhraseArranger.h"

#include "midi/model/MIDIVocabulary.h"
#include "midi/sequence/MIDISequence.h"
#include "midi/sequence/TickClock.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Beats to samples by the rule sequences are played with; false when no sample
// time can hold it.
bool sampleTime(double beats, AUEventSampleTime& out) {
    // 2 beats give 48000 samples; the product only checks the range, and the time itself comes
    // from the clock.
    const double samples = beats * MIDIPhraseArranger::SAMPLESPERBEAT;
    if (!std::isfinite(samples) || samples < -9.2e18 || samples > 9.2e18) return false;
    // Made once, on the first call, with the sequence's MIDI resolution.
    static const TickClock clock(MIDISequence::midiResolution, MIDIPhraseArranger::SAMPLESPERBEAT);
    out = clock.samplesAtBeats(beats);
    return true;
}

AUMIDIEvent record(AUEventSampleTime time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                   std::uint16_t length) {
    AUMIDIEvent event{};
    event.next = nullptr;
    event.eventSampleTime = time;
    event.eventType = AURenderEventMIDI;
    event.reserved = 0;
    event.length = length;
    event.cable = 0;
    event.data[0] = status;
    event.data[1] = data1;
    // Program change and channel pressure are two bytes long; their third byte stays 0.
    event.data[2] = length == 3 ? data2 : 0;
    return event;
}

} // namespace

MIDIPhraseArranger::MIDIPhraseArranger()
    : chordTrack(std::make_shared<MIDIChordPhrase>()),
      padTrack(std::make_shared<MIDIChordPhrase>()),
      sequenceTrack(std::make_shared<MIDIChordPhrase>()),
      leadTrack(std::make_shared<MIDIChordPhrase>()),
      bassTrack(std::make_shared<MIDIChordPhrase>()),
      drumTrack(std::make_shared<MIDIPhrase>()) {
    chordTrack->channel = 0;
    // Only the chord track is the master; the others are fitted to it in mixChannels.
    chordTrack->isMasterTrack = true;
    bassTrack->channel = 10;
    leadTrack->channel = 11;
    sequenceTrack->channel = 12;
    padTrack->channel = 13;
    drumTrack->channel = 9;
    drumTrack->quantizeEvents = false;
}

void MIDIPhraseArranger::loadTrack(std::int64_t, const foundation::URL&) {}

void MIDIPhraseArranger::mixChannels() {
    std::vector<std::pair<std::shared_ptr<PhraseEvent>, bool>> mixed;
    const auto addChordTrack = [&mixed](const MIDIChordPhrase& track) {
        // events1 holds only note starts, so each is flagged to get an end after its length.
        for (const auto& event : track.events1) mixed.emplace_back(event, event->type == PhraseEvent::NOTE_ON);
    };
    if (chordTrack) addChordTrack(*chordTrack);
    for (const auto* track : {&padTrack, &sequenceTrack, &leadTrack, &bassTrack}) {
        if (!*track) continue;
        // Fitting changes the track's chords and events1 before they are read.
        if (chordTrack) chordTrack->transposeTrack(*track);
        addChordTrack(**track);
    }
    if (drumTrack)
        for (const auto& event : drumTrack->events) mixed.emplace_back(event, false);

    // Stable, so at one position the order stays chords, pad, sequence, lead, bass, drums.
    std::stable_sort(mixed.begin(), mixed.end(),
                     [](const auto& a, const auto& b) { return a.first->position < b.first->position; });
    events.clear();
    endsAfterDuration.clear();
    events.reserve(mixed.size());
    endsAfterDuration.reserve(mixed.size());
    for (auto& [event, ends] : mixed) {
        events.push_back(std::move(event));
        endsAfterDuration.push_back(ends);
    }
}

void MIDIPhraseArranger::save(const foundation::URL& url) {
    mixChannels();
    sequence = MIDISequence::make<MIDISequence16>();
    for (const auto& e : events) {
        switch (e->type) {
        case PhraseEvent::NOTE_ON:
            sequence->createNoteEvent(e->position, e->channel, e->number, e->value, e->value2,
                                      static_cast<float>(e->duration));
            break;
        case PhraseEvent::CONTROLLER:
            sequence->createControllerEvent(e->position, e->channel, e->number, e->value);
            break;
        case PhraseEvent::PROGRAM_CHANGE:
            sequence->createProgramChangeEvent(e->position, e->channel, e->number);
            break;
        case PhraseEvent::PITCH_BEND:
            sequence->createPitchWheelEvent(e->position, e->channel, e->number, e->value);
            break;
        case PhraseEvent::CHANNEL_PRESSURE:
            sequence->createAfterTouchEvent(e->position, e->channel, e->number);
            break;
        default: // note ends follow from the starts' lengths; unknown kinds are skipped
            break;
        }
    }
    sequence->saveToFile(url);
}

std::vector<AUMIDIEvent> MIDIPhraseArranger::phraseEventsToAUMIDIEvents() {
    mixChannels();
    std::vector<AUMIDIEvent> result;
    result.reserve(events.size() * 2);
    for (std::size_t i = 0; i < events.size(); ++i) {
        const PhraseEvent& e = *events[i];
        // A channel above 15 would turn the status into another kind of message.
        if (e.channel > 15) continue;
        AUEventSampleTime time = 0;
        // An event with no sample time is dropped, together with any end it would get.
        if (!sampleTime(e.position, time)) continue;
        // The status byte is the message kind plus the channel, which the check above keeps within
        // 0 to 15.
        const auto status = [&e](MIDIStatus kind) { return static_cast<std::uint8_t>(kind.rawValue() + e.channel); };
        switch (e.type) {
        case PhraseEvent::NOTE_ON: {
            result.push_back(record(time, status(MIDIStatus::NoteOn), e.number, e.value, 3));
            // A chord track's note has no end of its own: it ends after its length,
            // before any note that starts at that same sample.
            AUEventSampleTime end = 0;
            // Ends go out as note starts with velocity 0; if the end has no sample time, the note
            // gets no end.
            if (endsAfterDuration[i] && sampleTime(e.position + e.duration, end))
                result.push_back(record(end, status(MIDIStatus::NoteOn), e.number, 0, 3));
            break;
        }
        case PhraseEvent::NOTE_OFF:
            // Drum note ends are also sent as note starts with velocity 0.
            result.push_back(record(time, status(MIDIStatus::NoteOn), e.number, 0, 3));
            break;
        case PhraseEvent::CONTROLLER:
            result.push_back(record(time, status(MIDIStatus::ControlChange), e.number, e.value, 3));
            break;
        case PhraseEvent::PROGRAM_CHANGE:
            result.push_back(record(time, status(MIDIStatus::ProgramChange), e.number, 0, 2));
            break;
        case PhraseEvent::PITCH_BEND:
            result.push_back(record(time, status(MIDIStatus::PitchBend), e.number, e.value, 3));
            break;
        case PhraseEvent::CHANNEL_PRESSURE:
            result.push_back(record(time, status(MIDIStatus::ChannelPressure), e.number, 0, 2));
            break;
        default:
            break;
        }
    }
    // Ends were pushed beside their starts, so this sort moves them to their own sample time;
    // being stable, records at one sample keep the order they were made in.
    std::stable_sort(result.begin(), result.end(),
                     [](const AUMIDIEvent& a, const AUMIDIEvent& b) { return a.eventSampleTime < b.eventSampleTime; });
    return result;
}
