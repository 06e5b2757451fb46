#pragma once
// Spectral analyser: analyses one full input frame every so many hops (at most a set number of
// analyses per second), keeps the base's per-bin results and, with chromatic analysis on, sorts
// the bins into the semitone bands of its Scala and sums a chromatic spectrum per MIDI note.

#include "dsp/FFTBase.h"
#include "dsp/Scala.h"

#include <cstdint>
#include <memory>

namespace SPECTRO {

class Analyzer : public FFTBase {
public:
    Analyzer(int32_t frameSize, int32_t overlap, float samplerate);
    ~Analyzer() override = default;

    void setSamplerate(float rate) override;
    void process(float* samples, int32_t count) override;
    void init() override;
    void clear() override;
    void onBufferReady() override;
    void onAnalysis(float* freqs, float* mags) override;

    // Analyses per second; 0 or less analyses every full frame.
    virtual void setUpdateRate(int32_t rate);
    virtual void setChromatic(bool on);
    // Feeds the sum left + right of each stereo sample.
    virtual void process(float* left, float* right, int32_t count);
    virtual void createSpectrum();

    Scala scala;

protected:
    // Sized to the current frame; resized by init while chromatic analysis is on, so that a
    // larger frame never writes past its end.
    std::unique_ptr<int32_t[]> chromaticIndex;
    bool chromatic = false;
    int32_t lUpdaterate = 0;
    int32_t skip = 0;
    int32_t updaterate = 1;

    // Takes the frame count and advances it: true when the frame taken is one to analyse.
    bool frameDue();

private:
    void computeUpdateDivisor();
    void allocateChromaticIndex();
};

// Sorts bins 0 .. lastBin into the semitone bands in one upward pass by their true frequencies:
// releases the bands' previous records, pushes a new record per bin into its band and writes
// the band number of bin k into chromaticIndex[k]. The analyser and the cross modulator share it.
// False, with nothing touched, when a buffer is missing.
bool assignBinsToBands(Scala& scala, int32_t* chromaticIndex, const float* magnitudes, const float* frequencies,
                       const float* phases, int32_t lastBin);

} // namespace SPECTRO
