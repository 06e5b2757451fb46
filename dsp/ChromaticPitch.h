#pragma once
// Chromatic filter with a pitch factor per semitone band. Modes: 0 shifts every output bin by the
// factor of its band (phase vocoder), 1 scales magnitudes by it keeping frequencies, 2 applies the
// band gains to the magnitudes with the analysed phases, 3 is the inherited filter, 4 (or any
// other value) resynthesises the spectrum as analysed.
// One thread at a time; each analysis allocates its bin records, as the analyser's do.

#include "dsp/ChromaticFilter.h"
#include "dsp/PitchShifter.h"

#include <cstdint>

namespace SPECTRO {

class ChromaticPitch : public ChromaticFilter, protected SynthesisBins {
public:
    // Every factor 1, not throttled, mode 4.
    ChromaticPitch(int32_t frameSize, int32_t overlap, float samplerate);
    ~ChromaticPitch() override = default;

    void init() override;
    void onBufferReady() override;
    // Dispatches on the mode; the argument is not used.
    void onComplex(float* spectrum) override;
    void setChromaticFilterRange(int32_t from, int32_t to, float outside) override;
    void setOutsideRange(float value) override;

    virtual void setMode(int32_t mode) { lMode = mode; }
    virtual int32_t getMode() { return lMode; }
    // Amounts indexed by band number (at least 131 entries); a NULL array changes nothing.
    virtual void setChromaticPitches(float* amounts, float range);
    // Band note + 3 gets the factor mapped from amount and range; notes outside -3 .. 136 are ignored.
    virtual void setChromaticPitch(int32_t note, float amount, float range);
    virtual void shiftPitches();
    virtual void shiftMagnitudes();
    virtual void filter2();

protected:
    float chromaticPitches[Scala::kBands];
    bool bThrottled = false;
    int32_t lMode = 4;

private:
    // Common start of the three spectrum builders: false when there is nothing to build from.
    bool beginSynthesis();
    // Common end: the output bins into the object's spectrum.
    void finishSynthesis(bool accumulatePhases);
    // Output bin k takes source bin round1(k / p) with p the factor of its band, silent when p is
    // at or below threshold; p scales either the frequency (a pitch shift) or the magnitude.
    void moveBins(float threshold, bool scaleMagnitudes);
};

} // namespace SPECTRO
