#pragma once
// Six phrase tracks of one arrangement merged into one time-ordered stream: the
// chord track is the master whose chords the pad, sequence, lead and bass tracks
// are fitted to; the drum track plays as read. The stream leaves as a Standard
// MIDI File or as MIDI render records at 24000 samples per beat, whatever the
// sample rate. Runs on its caller's thread, one thread at a time; never on the
// render thread (it allocates and prints).

#include "midi/sequence/MIDISequence16.h"
#include "phrases/MIDIChordPhrase.h"
#include "phrases/MIDIPhrase.h"
#include "platform/audio/RenderTypes.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <memory>
#include <vector>

class MIDIPhraseArranger {
public:
    static constexpr double SAMPLESPERBEAT = 24000.0;

    // Six empty tracks on channels 0 (chords, the master), 13 (pad), 12
    // (sequence), 11 (lead), 10 (bass) and 9 (drums, not quantised).
    MIDIPhraseArranger();
    virtual ~MIDIPhraseArranger() = default;

    // Tracks are filled through their own loadPhrase; this changes nothing.
    virtual void loadTrack(std::int64_t track, const foundation::URL& url);
    // Merges the tracks and writes them as a Standard MIDI File; failures are
    // printed by the sequence layer.
    virtual void save(const foundation::URL& url);
    // Merges the tracks into render records sorted by sample time. Notes of the
    // chord tracks get their ends here, after their length.
    virtual std::vector<AUMIDIEvent> phraseEventsToAUMIDIEvents();

    const std::shared_ptr<MIDISequence16>& getSequence() const { return sequence; }
    const MIDIPhrase::Events& getEvents() const { return events; }

    std::shared_ptr<MIDIChordPhrase> chordTrack;
    std::shared_ptr<MIDIChordPhrase> padTrack;
    std::shared_ptr<MIDIChordPhrase> sequenceTrack;
    std::shared_ptr<MIDIChordPhrase> leadTrack;
    std::shared_ptr<MIDIChordPhrase> bassTrack;
    std::shared_ptr<MIDIPhrase> drumTrack;

private:
    // Rebuilds `events` (fitting the four melodic tracks to the chord track
    // first) and, beside it, which of them are chord-track note starts whose end
    // the render list adds.
    virtual void mixChannels();

    std::shared_ptr<MIDISequence16> sequence;
    MIDIPhrase::Events events;
    std::vector<bool> endsAfterDuration;
};
