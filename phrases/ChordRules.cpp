/*
 * Builds one rule per chord type and key by shifting the type's semitones by the key and folding
 * them into 0..11, then matches sounding keys by pitch class and places notes on a rule's tones.
 * findMatches, reduceToOctave and transpose leave their answers in exactMatch, opattern and keys
 * for the getters until the next call.
 */
#include "phrases/ChordRules.h"

#include "phrases/EnumMIDIChords.h"
#include "phrases/MIDINotes.h"
#include "phrases/PhraseLines.h"

#include <algorithm>
#include <string>

namespace {

// Brings a key into 0..127 by steps of 127 (not 128): 128 counts as 1 and -1 as
// 126. Computed in one step, so that a far-off value cannot keep a loop busy.
std::int64_t wrapBy127(std::int64_t v) {
    // E.g. 128 gives 1, 255 gives 1, -1 gives 126.
    if (v > 127) return (v - 1) % 127 + 1;
    if (v < 0) return (v % 127 + 127) % 127;
    return v;
}

} // namespace

ChordRules::ChordRules() { makeRules(); }

void ChordRules::makeRules() {
    std::int64_t counter = 0;
    // Types 0 to 13, twelve keys each; each of these rows has tones, so counter equals type * 12 +
    // key.
    for (std::int64_t type = 0; type < EnumMIDIChords(EnumMIDIChords::NUMBEROFCHORDSINKEY).rawValue(); ++type) {
        for (std::int64_t key = 0; key < 12; ++key) {
            std::vector<std::int64_t> tones = EnumMIDIChords::getRule(type);
            if (tones.empty()) continue;
            auto rule = std::make_shared<ChordRule>();
            rule->index = counter++;
            // One subtraction is enough: a tone of at most 10 plus a key of at most 11 stays below
            // 24.
            for (std::int64_t& tone : tones) {
                tone += key;
                while (tone >= 12) tone -= 12;
            }
            rule->rule = std::move(tones);
            rule->shortName = EnumMIDINotes::getName(key) + EnumMIDIChords::getShortName(type);
            rule->longName = EnumMIDINotes::getName(key) + " " + EnumMIDIChords::getLongName(type);
            rules.push_back(std::move(rule));
        }
    }
}

std::vector<std::shared_ptr<ChordRule>> ChordRules::findMatches(const std::vector<std::int64_t>& notes) {
    std::vector<std::shared_ptr<ChordRule>> result;
    exactMatch = -1;
    // Returns before reduceToOctave, so opattern keeps the previous call's counts.
    if (notes.empty()) return result;
    const std::vector<std::int64_t> pitchClasses = reduceToOctave(notes);
    const std::size_t n = pitchClasses.size();
    for (const auto& rule : rules) {
        // A rule fits when its first n tones all lie among the n pitch classes: keys 60, 64, 67
        // give {0, 4, 7}, so the type 2 rule in key 0 fits exactly, types 9 and 11 fit with a tone
        // to spare, type 1 is too short.
        if (rule->rule.size() < n) continue;
        const bool fits = std::all_of(rule->rule.begin(), rule->rule.begin() + static_cast<std::ptrdiff_t>(n),
                                      [&](std::int64_t tone) {
                                          return std::binary_search(pitchClasses.begin(), pitchClasses.end(), tone);
                                      });
        if (!fits) continue;
        // A place in result, not in rules; a later exact fit replaces an earlier one.
        if (rule->rule.size() == n) exactMatch = static_cast<std::int64_t>(result.size());
        result.push_back(rule);
    }
    return result;
}

std::shared_ptr<ChordRule> ChordRules::getExactMatch(const std::vector<std::shared_ptr<ChordRule>>& values) const {
    if (exactMatch < 0 || exactMatch >= static_cast<std::int64_t>(values.size())) return nullptr;
    return values[static_cast<std::size_t>(exactMatch)];
}

std::vector<std::int64_t> ChordRules::reduceToOctave(const std::vector<std::int64_t>& notes) {
    if (notes.empty()) {
        phraselines::print("Warning: The notes array is empty.");
        return {};
    }
    std::fill(opattern.begin(), opattern.end(), 0);
    // Keys are wrapped into 0..127 first, so 128 counts as pitch class 1.
    for (std::int64_t v : notes) ++opattern[static_cast<std::size_t>(wrapBy127(v) % 12)];
    std::vector<std::int64_t> result;
    for (std::int64_t pc = 0; pc < 12; ++pc)
        if (opattern[static_cast<std::size_t>(pc)] > 0) result.push_back(pc);
    return result;
}

std::vector<std::int64_t> ChordRules::transpose(const std::shared_ptr<ChordRule>& rule,
                                                const std::vector<std::int64_t>& notes) {
    std::fill(keys.begin(), keys.end(), 0);
    // A rule without tones has nothing to offer: no note takes a key.
    const std::vector<std::int64_t> tones = rule ? rule->rule : std::vector<std::int64_t>{};
    // Each note marks every key of the next tone in turn, so two notes on the key-0 type 2 rule
    // {0, 4, 7} mark only pitch classes 0 and 4.
    if (!tones.empty()) {
        std::size_t j = 0;
        for (std::size_t i = 0; i < notes.size(); ++i) {
            for (std::int64_t key = 0; key < 128; ++key)
                if (key % 12 == tones[j]) keys[static_cast<std::size_t>(key)] = 1;
            if (++j == tones.size()) j = 0;
        }
    }
    // Placed in the given order, so an earlier note can take a key a later one wanted; notes 61,
    // 62 on that rule take 64 and 72.
    for (std::int64_t note : notes) {
        // A note below 0 looks from key 0 up; above 127 there is no key to take.
        for (std::int64_t key = std::max<std::int64_t>(note, 0); key < 128; ++key) {
            if (keys[static_cast<std::size_t>(key)] == 1) {
                keys[static_cast<std::size_t>(key)] = 2;
                break;
            }
        }
    }
    std::vector<std::int64_t> result;
    for (std::int64_t key = 0; key < 128; ++key)
        if (keys[static_cast<std::size_t>(key)] == 2) result.push_back(key);
    return result;
}

void ChordRules::dumpout() const {
    phraselines::print("The count of chord rules is: " + std::to_string(rules.size()));
    for (const auto& rule : rules)
        phraselines::print(std::to_string(rule->index) + ": " + rule->shortName + ", " + rule->longName);
}
