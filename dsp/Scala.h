#pragma once
// The 140 semitone bands from MIDI note -3 to 136 and the chromatic spectrum summed from them.
// Band b holds MIDI note b - 3 and is centred on 6.875 * 2^(b/12) Hz; its edges lie a quarter
// tone from the centre, the lower edge excluded and the upper edge included.

#include "dsp/CPointerList.h"

#include <cstdint>
#include <memory>

// One spectral bin as the analyser hands it to a band; the band owns it from then on.
struct BinRecord {
    float magnitude;
    float frequency;
    float phase;
};

class Tone {
public:
    Tone() = default;
    ~Tone() { clear(); }
    Tone(const Tone&) = delete;
    Tone& operator=(const Tone&) = delete;

    // Releases every bin record and empties the band.
    void clear();
    // Sum of the magnitudes of the band's records; 0 for an empty band.
    float getSum();
    // The band owns its records until clear().
    void add(std::unique_ptr<BinRecord> record) { bins.Push(record.release()); }

    SDO::CPointerList bins;
    int32_t index = -1;
    int32_t note = -1;
    int32_t octave = -2;
    int32_t group = -1;
    int32_t white = -1;
    float lowerfreq = 0.0f;
    float centerfreq = 0.0f;
    float upperfreq = 0.0f;
    char name[5] = {};
};

class Names {
public:
    Names();
    // Pitch-class name followed by the octave, or "-" outside notes 0 to 127. The text lives in
    // this object's buffer, which its next call overwrites; callers copy it at once.
    const char* getName(int32_t note, int32_t octave);
    // 1 white key, 0 black key, -1 outside notes 0 to 127.
    int32_t getWhite(int32_t note);

private:
    char names[12][3];
    char result[8];
};

// Decimal text of value in at most length characters including the terminator. A NULL buffer
// selects a shared static buffer of 128 characters; " " when formatting fails.
const char* itoa(int32_t value, char* buffer, int32_t length);

class Scala {
public:
    static constexpr int32_t kBands = 140;
    // Band n + 3 must exist for note n: notes 0 .. 136.
    static constexpr int32_t kNoteLimit = kBands - 3;

    Scala();
    Scala(const Scala&) = delete;
    Scala& operator=(const Scala&) = delete;

    void clear();
    // Adds each band's sum into chromatic[first .. end - 1]; the range is clamped to the notes
    // that have a band.
    void chromaticScaleSums(int32_t first, int32_t end);
    // Averages chromatic[first .. end - 1] over the sums since the last read, optionally scaled to
    // at most 1.0; the next sums start again from zero. The range is clamped to the array.
    float* getChromatic(int32_t first, int32_t end, bool normalize);

    Tone tones[kBands];
    float chromatic[kBands] = {};
    bool clearChromatic = false;
    int32_t chromaticCount = 0;

    // Each object's own: getName() writes into its result buffer, so bands built
    // on two threads at once must not share one.
    Names names;
};
