#pragma once
// Wavelet band resynthesis: every frame is split into Gaussian-weighted bands one sample period
// apart between 110 Hz and 880 Hz (382 bands at 48 kHz); each band is transformed back and added
// into the output. One thread at a time; nothing is allocated while processing.

#include "dsp/FFTBase.h"

#include <cstdint>

namespace SPECTRO {

class SuperSpectro : public FFTBase {
public:
    SuperSpectro(int32_t frameSize, int32_t overlap, float samplerate);
    ~SuperSpectro() override = default;

    void process(float* buffer, int32_t count) override;
    // Checks the input actually used (the given one or the object's own).
    void buffer2complex(float* in, float* spectrum) override;
    void complex2buffer(float* spectrum, float* out) override;
    // Adds the finished samples to the output instead of copying them.
    void doOutput(float* out) override;
    void init() override;
    void clear() override;
    void onBufferReady() override;
    void onComplex(float* /*spectrum*/) override {}

    // Inverse transform of one band's spectrum (the object's own when NULL) and its overlap-add;
    // scale is not used.
    virtual void complex2buffer2(float* spectrum, float scale);

    // Gaussian weight of bin k for the band of relative frequency f0 and width sigma. The first
    // call in the process fixes the centre term from its sigma for every later call.
    float wavelet(float k, float f0, float sigma);

protected:
    DynaBuffer waveletSpectrum;
};

} // namespace SPECTRO
