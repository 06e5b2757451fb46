#pragma once
// Two-input spectral effect: the first signal's spectrum, scaled by an amount and by the level of
// the semitone band each bin belongs to, multiplies the second signal's spectrum component by
// component; the product replaces the second signal, inFifoLatency samples late.
// One thread at a time; the band records are rebuilt (allocated) on every eighth frame.

#include "dsp/FFTBase.h"
#include "dsp/Scala.h"

#include <cstdint>
#include <memory>

namespace SPECTRO {

class CrossModulator : public FFTBase {
public:
    // Amount 1, band levels summed over MIDI notes 0 .. 127, bands built on the first frame.
    CrossModulator(int32_t frameSize, int32_t overlap, float samplerate);
    ~CrossModulator() override = default;

    // One signal alone has nothing to modulate: the buffer stays as it is.
    void process(float* buffer, int32_t count) override;
    void init() override;
    void onBufferReady() override;
    void onAnalysis(float* freqs, float* mags) override;
    void onComplex(float* spectrum) override;

    // Notes from .. to - 1 whose band levels are summed; unchecked (the sums clamp the range).
    virtual void setRange(int32_t from, int32_t to);
    virtual void setAmount(float amount) { fAmount = amount; }
    virtual float getAmount() { return fAmount; }
    // first drives, second is modulated and replaced by the result.
    virtual void process(float* first, float* second, int32_t count);
    virtual void crossmodulate();
    virtual void createChromaticBands();

protected:
    float fAmount = 1.0f;
    int32_t lRangeFrom = 0;
    int32_t lRangeTo = 128;
    DynaBuffer input2;
    DynaBuffer complex2;
    Scala scala;
    int32_t lAnalysisCounter = 0;
    // Band number of each bin 0 .. fftFrameSize2; sized by init with the frame.
    std::unique_ptr<int32_t[]> chromaticIndex;

private:
    void sizeOwnBuffers();
};

} // namespace SPECTRO
