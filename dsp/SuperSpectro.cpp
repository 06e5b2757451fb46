/*
 * Turns each full input frame into a sum of wavelet bands. onBufferReady windows the frame and
 * transforms it forward into complex, clears output once, then walks scales s (periods in samples)
 * upward by a fixed ratio. For each scale it weights a narrow range of bins into waveletSpectrum,
 * and complex2buffer2 transforms that band back, overlap-adds it into resynth and adds the result
 * into output. waveletSpectrum is sized by both the constructor and init from fftFrameSize, so it
 * must follow any frame size change.
 */
#include "dsp/SuperSpectro.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace SPECTRO {

SuperSpectro::SuperSpectro(int32_t frameSize, int32_t overlap, float samplerate)
    : FFTBase(frameSize, overlap, samplerate) {
    // Interleaved real and imaginary pairs for bins 0 .. fftFrameSize; onBufferReady stops writing
    // at this size.
    waveletSpectrum.ensure(2 * (fftFrameSize + 1));
}

void SuperSpectro::init() {
    FFTBase::init();
    waveletSpectrum.ensure(2 * (fftFrameSize + 1));
}

void SuperSpectro::clear() {
    FFTBase::clear();
    waveletSpectrum.clear();
}

void SuperSpectro::process(float* buffer, int32_t count) { processInPlace(buffer, count); }

void SuperSpectro::buffer2complex(float* in, float* spectrum) {
    const float* source = in ? in : input.getBuffer();
    const float* w = window.getBuffer();
    float* target = spectrum ? spectrum : complex.getBuffer();
    // With any buffer missing nothing is written and no transform runs.
    if (source == nullptr || w == nullptr || target == nullptr) return;
    for (int32_t k = 0; k < fftFrameSize; ++k) {
        target[2 * k] = source[k] * w[k];
        target[2 * k + 1] = 0.0f;
    }
    fft(-1, target);
}

void SuperSpectro::complex2buffer(float* spectrum, float* out) { FFTBase::complex2buffer(spectrum, out); }

void SuperSpectro::doOutput(float* out) {
    float* target = out ? out : output.getBuffer();
    const float* acc = resynth.getBuffer();
    if (target == nullptr || acc == nullptr) return;
    for (int32_t k = 0; k < stepSize; ++k) target[k] += acc[k];
}

void SuperSpectro::complex2buffer2(float* spectrum, float /*scale*/) {
    float* c = spectrum ? spectrum : complex.getBuffer();
    if (c == nullptr) return;
    onComplex(c);
    fft(+1, c);
    const float d = static_cast<float>(fftFrameSize2) * static_cast<float>(osamp);
    float* acc = resynth.getBuffer();
    const float* w = window.getBuffer();
    if (acc != nullptr && w != nullptr)
        for (int32_t k = 0; k < fftFrameSize; ++k) acc[k] += 2.0f * w[k] * c[2 * k] / d;
    // Because doOutput adds rather than copies, every band of a frame sums into the output cleared
    // before the band loop.
    doOutput(output.getBuffer());
    shiftResyn();
}

float SuperSpectro::wavelet(float k, float f0, float sigma) {
    // Shared by every object: the sigma of the first call in the process fixes it.
    static const double two_pi_f0 = 6.2831854820251465 * static_cast<double>(sigma);
    const float a = f0 * sigma;
    // Equals 2 pi sigma (k f0 - 1), so the Gaussian peaks at bin k = 1 / f0 = N / s, the band's
    // centre.
    const double x = static_cast<double>((6.2831855f * k) * a) - two_pi_f0;
    const float gauss = static_cast<float>(1.8827925275534296 * std::exp(-0.5 * x * x));
    return std::sqrt(a) * gauss;
}

void SuperSpectro::onBufferReady() {
    // Scales are periods in samples: sMax that of 110 Hz, sMin that of 880 Hz (at least 2).
    const float sMax = fSamplerate / 110.0f;
    const float sMin = std::max(fSamplerate / 880.0f, 2.0f);
    const float span = sMax - sMin;
    // At 48 kHz sMax is 436.36 and sMin 54.545, so span is 381.8 and count 382, which bounds the
    // loop below.
    const uint32_t count = (span > 0.0f ? static_cast<uint32_t>(span) : 0u) + 1u;
    // Chosen so that span steps from sMin reach sMax: 8 to the power 1 / 381.8 at 48 kHz.
    const double ratio = std::pow(static_cast<double>(sMax / sMin), 1.0 / static_cast<double>(span));
    const double n = static_cast<double>(lFrameSize);

    buffer2complex(input.getBuffer(), complex.getBuffer());
    output.clear();
    float* band = waveletSpectrum.getBuffer();
    const float* spectrum = complex.getBuffer();
    if (band == nullptr || spectrum == nullptr) return;
    const int64_t bandFloats = waveletSpectrum.getSize();

    double s = sMin;
    for (uint32_t i = 0; s <= static_cast<double>(sMax); ++i) {
        waveletSpectrum.clear();
        // With N = 4096 and s = 54.545 the bounds are 67.6 and 82.6, so bins 67 to 81 are
        // weighted.
        const double loBin = 0.9 * n / s;
        const double hiBin = 1.1 * n / s;
        if (i > count) break;
        // s >= 2 keeps both bounds below 0.55 N: the conversions stay in range.
        const uint32_t lo = static_cast<uint32_t>(loBin);
        const uint32_t hi = static_cast<uint32_t>(hiBin);
        const float f0 = static_cast<float>(s / n);
        for (uint32_t k = lo; k < hi; ++k) {
            // An index past the buffer abandons the rest of the frame's bands, not just this one.
            if (2 * static_cast<int64_t>(k) >= bandFloats) return;
            // Only the real entries are set; the imaginary entries keep what the clear above left.
            band[2 * k] = wavelet(static_cast<float>(k), f0, 10.0f) * spectrum[2 * k];
        }
        complex2buffer2(band, static_cast<float>(s));
        s *= ratio;
    }
}

} // namespace SPECTRO
