#pragma once
// A phrase that finds the chords its notes form after every load and plays them
// back as block chords from the C at or below its lowest chord note. The master
// phrase of an arrangement keeps only chord changes, lets each chord last to the
// next, and fits other chord phrases to its chords. All chord phrases share one
// matcher that keeps the answers of its last call: detection and fitting run on
// one thread at a time. No locks; messages go to stdout.

#include "phrases/ChordRules.h"
#include "phrases/MIDIPhrase.h"

#include <cstdint>
#include <memory>
#include <vector>

class MIDIChordPhrase : public MIDIPhrase {
public:
    // One detected chord: a copy of the matched rule (owned by the chord; fitting
    // replaces it), where it stands, and the note starts that formed it.
    class Chord {
    public:
        std::shared_ptr<ChordRule> nrule;
        double position = 0.0;
        Events notes;
    };

    static constexpr double DONOTOVERLAPP = 0.0001; // beats left free before the next master chord
    static constexpr double MINDURATION = 0.03125;  // shortest master chord event, in beats

    // The matcher of every chord phrase, made on first use.
    static ChordRules& chordRules();

    void loadPhrase(const foundation::URL& url) override;
    void savePhrase(const foundation::URL& url) override;

    // Finds the chord sequence of `events`, sets baseC and regenerates events1.
    virtual void buildChords();
    virtual void findChordRule(const std::vector<std::int64_t>& current, const std::shared_ptr<PhraseEvent>& event);
    virtual void addChord(const std::shared_ptr<Chord>& chord);
    // Keeps only chord changes.
    virtual void reduceChords();
    // Rebuilds events1 from the chords: one note start per chord tone.
    virtual void regenerateEvents();
    // On the master: fits the track's chords to this phrase's chords and
    // regenerates the track's events1.
    virtual void transposeTrack(const std::shared_ptr<MIDIChordPhrase>& track);
    // Fits the track's chords that start in [from, to) to chord `index` of this phrase.
    virtual void transposeChords(double from, double to, const std::shared_ptr<MIDIChordPhrase>& track,
                                 std::int64_t index);

    bool isMasterTrack = false;   // set by the owner before loading
    Events events1;               // regenerated note starts, each with its length
    std::vector<std::shared_ptr<Chord>> chords;

private:
    // The chords' positions, then the end of the phrase.
    std::vector<double> boundaries() const;
};
