#pragma once
// Spectral filter with one gain per semitone band: an analyser that also resynthesises, scaling
// every frame's bins by the gain of the band the last analysis put them in.
// One thread at a time; with chromatic analysis on, each analysis allocates its bin records.

#include "dsp/Spectro.h"

#include <cstdint>

namespace SPECTRO {

class ChromaticFilter : public Analyzer {
public:
    // Chromatic analysis on, every gain 1, not inverted.
    ChromaticFilter(int32_t frameSize, int32_t overlap, float samplerate);
    ~ChromaticFilter() override;

    void process(float* buffer, int32_t count) override;
    using Analyzer::process;
    void onBufferReady() override;
    // Filters the object's own spectrum; the argument is not used.
    void onComplex(float* spectrum) override;

    // Silences the bands outside notes from .. to (inside when inverted), then gives the bands
    // beyond the MIDI range the outside gain.
    virtual void setChromaticFilterRange(int32_t from, int32_t to, float outside);
    // Gains indexed by band number (at least 131 entries); a NULL array changes nothing.
    virtual void setChromaticFilterBands(float* gains, float outside);
    // Band note + 3 gets 2 x gain, squared above 1; notes outside -3 .. 136 are ignored.
    virtual void setChromaticFilterBand(int32_t note, float gain);
    // Band note + 3 gets gain as it is; notes outside -3 .. 136 are ignored.
    virtual void setChromaticFilterBand2(int32_t note, float gain);
    virtual void setInverted(bool inverted) { bInverted = inverted; }
    // The 12 bands beyond the MIDI range (0, 1, 2 and 131 .. 139).
    virtual void setOutsideRange(float gain);
    // Scales spectrum (the object's own when NULL) by the band gains; unchanged while no band
    // assignment exists.
    virtual void filter(float* spectrum);
    virtual void createChromaticSpectrum() { Analyzer::createSpectrum(); }

protected:
    // First and last band of MIDI notes 0 .. 127.
    static constexpr int32_t kFirstMidiBand = 3;
    static constexpr int32_t kLastMidiBand = 130;
    static bool hasBand(int32_t note) { return note >= -3 && note < Scala::kBands - 3; }
    // True when band b is silenced by a range from .. to under the inversion setting.
    bool silencedByRange(int32_t b, int32_t from, int32_t to) const;

    float chromaticFilterBands[Scala::kBands];
    bool bInverted = false;
};

} // namespace SPECTRO
