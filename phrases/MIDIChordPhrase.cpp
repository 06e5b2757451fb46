/*
 * Finds chords in a loaded phrase and plays them back as block chords. It walks the sorted note
 * starts and ends, keeping the set of sounding pitches, and asks the shared matcher for a rule at
 * every start. Each match becomes a chord at the start's position, quantised when quantizeEvents
 * is on. The master then keeps only chord changes, baseC is set from the lowest chord note, and
 * events1 is rebuilt from the rules. Later, transposeTrack on the master walks its chord spans and
 * replaces another track's chords with rules fitted to the master chord, then rebuilds that
 * track's events1, so buildChords must have run on both first.
 */
#include "phrases/MIDIChordPhrase.h"

#include "phrases/PhraseLines.h"
#include "support/DoubleText.h"

#include <algorithm>
#include <cmath>

// A function-local static gives one matcher for every chord phrase; findChordRule reads its last
// answers right after asking.
ChordRules& MIDIChordPhrase::chordRules() {
    static ChordRules rules;
    return rules;
}

void MIDIChordPhrase::loadPhrase(const foundation::URL& url) {
    MIDIPhrase::loadPhrase(url);
    // Also after a missing file: the chords then come from the events kept.
    buildChords();
}

// Writes only what the base phrase read; chords, events1 and any fitting are not saved.
void MIDIChordPhrase::savePhrase(const foundation::URL& url) { MIDIPhrase::savePhrase(url); }

// `sounding` holds the pitches started and not yet ended, in start order, and each start is
// matched against all of them: a held C (60) with a new E (64) gives {60, 64}, and a later G (67)
// gives {60, 64, 67}.
void MIDIChordPhrase::buildChords() {
    chords.clear();
    std::vector<std::int64_t> sounding;
    for (const auto& event : events) {
        if (event->type == PhraseEvent::NOTE_OFF) {
            // Removes one copy of the pitch; an end whose start was not seen changes nothing.
            const auto it = std::find(sounding.begin(), sounding.end(), static_cast<std::int64_t>(event->number));
            if (it != sounding.end()) sounding.erase(it);
        } else if (event->type == PhraseEvent::NOTE_ON) {
            sounding.push_back(event->number);
            findChordRule(sounding, event);
        }
    }
    // Only the master drops repeats of one chord; other tracks keep a chord per detected start.
    if (isMasterTrack) reduceChords();

    phraselines::print(isMasterTrack ? "MIDIChordPhrase: Following chord sequence (reduced) was detected: "
                                     : "MIDIChordPhrase: Following chord sequence was detected: ");
    for (std::size_t i = 0; i < chords.size(); ++i) {
        const auto& chord = chords[i];
        // The second number is position / 4 + 1, so a chord at beat 6 prints (2.5).
        phraselines::print(std::to_string(i) + " : " + chord->nrule->longName + " at " + doubleText(chord->position) +
                           " (" + doubleText(chord->position / 4.0 + 1.0) + ")");
    }

    // 255 stays when no chord holds a note, giving baseC 252; otherwise integer division drops to
    // the C below, e.g. lowest 62 gives 5 * 12 = 60.
    std::int64_t lowest = 255;
    for (const auto& chord : chords)
        for (const auto& note : chord->notes) lowest = std::min<std::int64_t>(lowest, note->number);
    phraselines::print("lowest note is: " + std::to_string(lowest));
    baseC = static_cast<std::uint8_t>(lowest / 12 * 12);
    phraselines::print("lowest octave start is: " + std::to_string(baseC));

    // Must come after baseC is set, since every regenerated tone is placed above it.
    regenerateEvents();
}

void MIDIChordPhrase::findChordRule(const std::vector<std::int64_t>& current,
                                    const std::shared_ptr<PhraseEvent>& event) {
    // findMatches must come first: getMatchingIndex and getOctavePattern read the matcher's answer
    // to this call.
    ChordRules& matcher = chordRules();
    const auto matches = matcher.findMatches(current);
    if (matches.empty()) {
        phraselines::print("MIDIChordPhrase: Warning: No chord detected.");
        return;
    }
    const std::int64_t exact = matcher.getMatchingIndex();
    if (exact == -1) {
        phraselines::print("MIDIChordPhrase: Warning: No exact chord match (possibly precalculation).");
        return;
    }
    // Any index other than -1 that falls outside `matches` also leaves no chord.
    if (exact < 0 || exact >= static_cast<std::int64_t>(matches.size())) return;
    const auto& match = matches[static_cast<std::size_t>(exact)];

    auto chord = std::make_shared<Chord>();
    // Holds only this start; addChord adds the starts of a chord it replaces.
    chord->notes.push_back(event);
    chord->position = event->position;
    // A grid of no steps (or of no number of steps) cannot snap anything.
    if (quantizeEvents && quantizePrecision > 0.0 && std::isfinite(quantizePrecision))
        chord->position = std::round(event->position * quantizePrecision) / quantizePrecision;

    // A copy, so the octave tones appended below stay out of the matcher's own rule.
    chord->nrule = std::make_shared<ChordRule>(*match);
    // Doubled pitch classes sound an octave higher (tripled ones two octaves too).
    const std::vector<std::int64_t> counts = matcher.getOctavePattern();
    // Loops over a copy because the loop appends to the rule itself; e.g. tone 4 counted twice
    // adds 16, counted three or more times adds 16 and 28.
    const std::vector<std::int64_t> tones = chord->nrule->rule;
    for (std::int64_t tone : tones) {
        const std::int64_t c = std::min<std::int64_t>(counts[static_cast<std::size_t>(tone)], 3);
        if (c >= 2) chord->nrule->rule.push_back(tone + 12);
        if (c == 3) chord->nrule->rule.push_back(tone + 24);
    }
    addChord(chord);
}

// An earlier chord at the same position with fewer tones hands its starts to the new one and is
// removed (only the first such). If a chord is still last at this position, it wins and the new
// one is dropped: C-E then C-E-G at beat 0 keeps C-E-G with both starts; C-E-G then C-E keeps
// C-E-G.
void MIDIChordPhrase::addChord(const std::shared_ptr<Chord>& chord) {
    for (auto it = chords.begin(); it != chords.end(); ++it) {
        const auto& other = *it;
        if (other->position == chord->position && other->nrule->rule.size() < chord->nrule->rule.size()) {
            chord->notes.insert(chord->notes.end(), other->notes.begin(), other->notes.end());
            chords.erase(it);
            break;
        }
    }
    if (!chords.empty() && chords.back()->position == chord->position) {
        phraselines::print("Warning: Multiple chords at position " + doubleText(chord->position) +
                           " were filtered out.");
        return;
    }
    chords.push_back(chord);
}

// Compares only the rule index, so indices 3, 3, 5, 3 become 3, 5, 3; each run of one index keeps
// its first chord.
void MIDIChordPhrase::reduceChords() {
    std::vector<std::shared_ptr<Chord>> kept;
    for (const auto& chord : chords)
        if (kept.empty() || chord->nrule->index != kept.back()->nrule->index) kept.push_back(chord);
    chords = std::move(kept);
}

// n chords give n + 1 values; chord i spans [result[i], result[i + 1]), and the last one ends at
// beat 16.
std::vector<double> MIDIChordPhrase::boundaries() const {
    std::vector<double> result;
    result.reserve(chords.size() + 1);
    for (const auto& chord : chords) result.push_back(chord->position);
    result.push_back(static_cast<double>(MAXBEATLENGTH));
    return result;
}

void MIDIChordPhrase::regenerateEvents() {
    events1.clear();
    // Ids restart at 0 on every call.
    std::int64_t nextID = 0;
    const std::vector<double> bounds = boundaries();
    for (std::size_t i = 0; i < chords.size(); ++i) {
        const auto& chord = chords[i];
        if (!chord->nrule) continue;
        const auto& tones = chord->nrule->rule;
        for (std::size_t j = 0; j < tones.size(); ++j) {
            auto event = std::make_shared<PhraseEvent>();
            event->id = nextID++;
            event->type = PhraseEvent::NOTE_ON;
            event->channel = static_cast<std::uint8_t>(channel);
            // Tones are semitones above baseC: tone 4 over baseC 60 is key 64.
            std::int64_t number = tones[j] + baseC;
            if (number >= 128) number -= 127;
            event->number = static_cast<std::uint8_t>(number);
            event->value = 100;
            event->value2 = 0;
            event->position = chord->position;
            // Other tracks take the length of the j-th start that formed the chord, with the last
            // start serving any further tones: 5 tones over 3 starts give tones 3 and 4 the third
            // start's length.
            if (!isMasterTrack) {
                // A chord made by detection always holds a note; one built by hand may not.
                if (chord->notes.empty()) continue;
                event->duration = chord->notes[std::min(j, chord->notes.size() - 1)]->duration;
                events1.push_back(std::move(event));
                continue;
            }
            // The master lets each chord last until the next, less DONOTOVERLAPP: chords at 0 and
            // 4 give 3.9999 beats, and the last lasts to beat 16. A gap of zero or less (two
            // chords at one position, or one at 16 or later) plays nothing.
            const double gap = bounds[i + 1] - bounds[i];
            if (gap <= 0.0) continue;
            event->duration = gap - DONOTOVERLAPP;
            if (event->duration < MINDURATION) {
                phraselines::print("Warning: A chord event is too short " + doubleText(event->duration) +
                                   " and filtered out.");
                continue;
            }
            events1.push_back(std::move(event));
        }
    }

    phraselines::print(isMasterTrack ? "Following chord events (reduced) were (re)generated: "
                                     : "Following events on channel " + std::to_string(channel) +
                                           " were (re)generated: ");
    for (const auto& event : events1) {
        phraselines::print(std::to_string(event->id) + " (" + std::to_string(event->number) +
                           ") position: " + doubleText(event->position) + ", duration: " + doubleText(event->duration));
    }
}

// The track keeps the baseC that its own buildChords set.
void MIDIChordPhrase::transposeTrack(const std::shared_ptr<MIDIChordPhrase>& track) {
    if (!isMasterTrack) {
        phraselines::print("Error: Only a master track can transpose other tracks.");
        return;
    }
    if (!track) return;
    const std::vector<double> bounds = boundaries();
    for (std::size_t i = 0; i < chords.size(); ++i)
        transposeChords(bounds[i], bounds[i + 1], track, static_cast<std::int64_t>(i));
    track->regenerateEvents();
}

void MIDIChordPhrase::transposeChords(double from, double to, const std::shared_ptr<MIDIChordPhrase>& track,
                                      std::int64_t index) {
    if (!track || index < 0 || index >= static_cast<std::int64_t>(chords.size())) return;
    const auto& master = chords[static_cast<std::size_t>(index)]->nrule;
    for (const auto& chord : track->chords) {
        // Only chords that have a rule and start inside [from, to) change.
        if (!chord->nrule || chord->position < from || chord->position >= to) continue;
        // Sorts the track chord's own rule in place before it is replaced; since the rule is
        // replaced, a later call starts from the tones of the previous fitting.
        std::sort(chord->nrule->rule.begin(), chord->nrule->rule.end());
        auto fitted = std::make_shared<ChordRule>();
        // Takes the master chord's index, inversion and names, marked with (*); only the tones
        // come from the matcher's transpose.
        fitted->index = master->index;
        fitted->inversion = master->inversion;
        fitted->longName = master->longName + " (*)";
        fitted->shortName = master->shortName + " (*)";
        fitted->rule = chordRules().transpose(master, chord->nrule->rule);
        chord->nrule = std::move(fitted);
    }
}
