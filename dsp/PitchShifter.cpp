/*
 * Drives the frame hooks of FFTBase and holds the helpers shared with the per-band shifter. When
 * the target factor is not 1, onBufferReady turns the frame into bin magnitudes and frequencies
 * and onAnalysis moves them through shiftPitch before writing the output frame; at factor 1 the
 * complex frame is written back without that analysis. The glide advances once per shifted frame,
 * so a new factor is reached after twelve of them.
 */
#include "dsp/PitchShifter.h"

#include <cmath>
#include <limits>

namespace SPECTRO {

int32_t round1(float x) {
    // Rounding in double keeps the +0.5 exact for large floats; the NaN check must come first
    // because every comparison with NaN is false.
    const double r = std::floor(static_cast<double>(x) + 0.5);
    if (std::isnan(r)) return 0;
    if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (r <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

float getAbsVal(float x) { return x < 0.0f ? -x : x; }

float Interpolator2::getValue() {
    if (lDelay > 0) {
        --lDelay;
        return fValue;
    }
    if (fStep == 0.0f) return fValue;
    fValue += fStep;
    // Rounding overshoot snaps to the destination and ends the glide: 1 to 2 in 12 steps moves
    // about 0.0833 a call and rests on exactly 2.
    if ((fStep < 0.0f && fValue <= fDestination) || (fStep > 0.0f && fValue >= fDestination)) {
        fValue = fDestination;
        fStep = 0.0f;
    }
    return fValue;
}

void Interpolator2::setDestinationValue(float value, long steps) {
    // A repeated destination leaves a running glide as it is.
    if (value == fDestination) return;
    lSteps = steps >= 1 ? steps : 1;
    fDestination = value;
    fStep = fDestination - fValue;
    if (getAbsVal(fStep) < 0.0001f) {
        fValue = fDestination;
        fStep = 0.0f;
    } else {
        fStep = fStep / static_cast<float>(lSteps);
    }
    fStep = flushSubnormal(fStep);
}

void SynthesisBins::sizeSynthesis(int32_t bins) {
    synth_frequencies.ensure(bins);
    synth_magnitudes.ensure(bins);
    sum_phases.ensure(bins);
}

void SynthesisBins::clearSynthesis() {
    synth_magnitudes.clear();
    synth_frequencies.clear();
}

void SynthesisBins::takeBin(int32_t k, int32_t source, int32_t lastBin, const float* magnitudes,
                            const float* frequencies, float magnitudeFactor, float frequencyFactor, float limit) {
    if (source < 0 || source > lastBin) return;
    const float frequency = frequencies[source] * frequencyFactor;
    if (frequency > limit) {
        synth_magnitudes[k] = 0.0f;
        synth_frequencies[k] = 0.0f;
        return;
    }
    synth_magnitudes[k] = magnitudes[source] * magnitudeFactor;
    synth_frequencies[k] = frequency;
}

PitchShifter::PitchShifter(int32_t frameSize, int32_t overlap, float samplerate)
    : FFTBase(frameSize, overlap, samplerate), fMaxFrequency(fSamplerate * 0.5f) {
    // One synthesis bin for each analysis bin 0 .. fftFrameSize2 inclusive; init sizes them again
    // after FFTBase::init.
    sizeSynthesis(fftFrameSize2 + 1);
}

void PitchShifter::init() {
    FFTBase::init();
    sizeSynthesis(fftFrameSize2 + 1);
}

void PitchShifter::process(float* buffer, int32_t count) {
    // The buffer is left untouched and no frame is gathered.
    if (fShift == 1.0f) return;
    processInPlace(buffer, count);
}

void PitchShifter::setShift(float factor) {
    fShift = factor;
    interpolator.setDestinationValue(factor, 12);
}

void PitchShifter::onBufferReady() {
    buffer2complex(input.getBuffer(), complex.getBuffer());
    if (fShift != 1.0f) complex2frequencies(complex.getBuffer());
}

void PitchShifter::onAnalysis(float* /*freqs*/, float* /*mags*/) {
    if (fShift != 1.0f) shiftPitch();
    complex2buffer(complex.getBuffer(), output.getBuffer());
}

void PitchShifter::shiftPitch() {
    float* mags = magnitudes.getBuffer();
    float* freqs = frequencies.getBuffer();
    if (mags == nullptr || freqs == nullptr || synth_magnitudes.getBuffer() == nullptr ||
        synth_frequencies.getBuffer() == nullptr)
        return;
    const int32_t n2 = fftFrameSize2;
    mags[0] = 0.0f; // the DC bin is dropped
    freqs[0] = 0.0f;
    clearSynthesis();
    const float s = interpolator.getValue();
    // Not a factor: the frame is resynthesised unshifted.
    if (!(s > 0.0f)) return;
    // Output bin k reads source bin round(k / s) at s times its frequency. With s = 2, bin 5 takes
    // bin 3 (2.5 rounds up); with s = 0.5, bins above n2 / 2 have no source and stay silent; bins
    // moved past half the rate are silenced.
    for (int32_t k = 0; k <= n2; ++k)
        takeBin(k, round1(static_cast<float>(k) / s), n2, mags, freqs, 1.0f, s, fMaxFrequency);
    frequencies2complex(synth_magnitudes.getBuffer(), synth_frequencies.getBuffer(), sum_phases.getBuffer(),
                        complex.getBuffer());
    clearNegativeFrequencies(complex.getBuffer());
}

} // namespace SPECTRO
