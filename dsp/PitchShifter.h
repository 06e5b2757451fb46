#pragma once
// Phase-vocoder pitch shifter: every frame's bins are moved to bins scaled by a factor that
// glides to each new setting over twelve frames. A factor of exactly 1 bypasses the effect
// without delay. One thread at a time; nothing is allocated while processing.
// Also the helpers the per-band pitch shifter shares: Interpolator2, round1, getAbsVal and the
// synthesis bins.

#include "dsp/DynaBuffer.h"
#include "dsp/FFTBase.h"

#include <cstdint>

namespace SPECTRO {

// floor(x + 0.5) as a 32-bit integer (2.5 gives 3, -2.5 gives -2); values beyond the integer
// range saturate, and a value that is not a number gives 0.
int32_t round1(float x);
// -x when x < 0, else x.
float getAbsVal(float x);

// A value that glides linearly to a destination over a number of getValue calls.
struct Interpolator2 {
    float fDestination = 1.0f;
    float fValue = 1.0f;
    float fStep = 0.0f; // 0 at rest
    int64_t lSteps = 1;
    int64_t lDelay = 0; // calls to wait before the glide moves

    // Advances the glide by one call and answers the current value.
    float getValue();
    // A glide to value over steps calls (at least 1); a distance below 0.0001 jumps at once.
    void setDestinationValue(float value, long steps);
};

// Output bins of a resynthesis built from moved analysis bins: their magnitudes, true
// frequencies and running phases, zeroed when made.
class SynthesisBins {
protected:
    void sizeSynthesis(int32_t bins);
    // Silences every output bin.
    void clearSynthesis();
    // Output bin k takes source bin `source` (silent when it lies outside 0 .. lastBin), its
    // magnitude times magnitudeFactor and its frequency times frequencyFactor; silent as well when
    // that frequency exceeds limit.
    void takeBin(int32_t k, int32_t source, int32_t lastBin, const float* magnitudes, const float* frequencies,
                 float magnitudeFactor, float frequencyFactor, float limit);

    DynaBuffer synth_frequencies;
    DynaBuffer synth_magnitudes;
    DynaBuffer sum_phases;
};

class PitchShifter : public FFTBase, protected SynthesisBins {
public:
    // Factor 1 with the glide at rest on 1 (bypassed); bins above half the rate are silenced.
    PitchShifter(int32_t frameSize, int32_t overlap, float samplerate);
    ~PitchShifter() override = default;

    void process(float* buffer, int32_t count) override;
    void init() override;
    void onBufferReady() override;
    void onAnalysis(float* freqs, float* mags) override;
    using FFTBase::onComplex;

    // 2 is an octave up, 0.5 an octave down; exactly 1 bypasses.
    virtual void setShift(float factor);
    // The target factor, not the gliding one.
    virtual float getShift() { return fShift; }
    // Hook without a frame; does nothing.
    virtual void onComplex() {}
    virtual void shiftPitch();

protected:
    float fShift = 1.0f;
    Interpolator2 interpolator;
    float fMaxFrequency;
};

} // namespace SPECTRO
