/*
 * Adds a factor per band, chromaticPitches, beside the inherited gains, and lets lMode choose what
 * onComplex does with the analysed spectrum. Modes 0 and 1 go through moveBins and mode 2 through
 * filter2. Each of them starts with beginSynthesis and ends with finishSynthesis, which writes the
 * built bins into the object's spectrum. The synthesis bins are sized to fftFrameSize2 + 1 at
 * construction and again after each init.
 */
#include "dsp/ChromaticPitch.h"

#include <algorithm>
#include <cmath>

namespace SPECTRO {

namespace {

// With range 2: 1 gives 2, 0.5 gives 1, 0.25 gives 0.5, -0.25 gives 1.25, -1 gives 0.5.
float mapFactor(float amount, float range) {
    // A positive amount gives amount x range (0.75 with range 2 gives 1.5); a negative one gives 1
    // + amount + 1 / range (-0.75 with range 2 gives 0.75).
    if (amount > 0.0f) return 1.0f + ((amount * range) - 1.0f);
    if (amount < 0.0f) return 1.0f + (amount + 1.0f / range);
    return 1.0f;
}

} // namespace

ChromaticPitch::ChromaticPitch(int32_t frameSize, int32_t overlap, float samplerate)
    : ChromaticFilter(frameSize, overlap, samplerate) {
    std::fill(std::begin(chromaticPitches), std::end(chromaticPitches), 1.0f);
    sizeSynthesis(fftFrameSize2 + 1);
}

void ChromaticPitch::init() {
    ChromaticFilter::init();
    sizeSynthesis(fftFrameSize2 + 1);
}

void ChromaticPitch::onBufferReady() {
    buffer2complex(input.getBuffer(), complex.getBuffer());
    // Unthrottled, every frame is analysed in the modes that change the spectrum.
    if ((!bThrottled && lMode != 4) || frameDue()) complex2frequencies(complex.getBuffer());
    complex2buffer(complex.getBuffer(), output.getBuffer());
}

void ChromaticPitch::onComplex(float* /*spectrum*/) {
    switch (lMode) {
    case 0: shiftPitches(); break;
    case 1: shiftMagnitudes(); break;
    case 2: filter2(); break;
    case 3: filter(complex.getBuffer()); break;
    // Mode 4 and any unknown mode leave the analysed spectrum as it is.
    default: break;
    }
}

void ChromaticPitch::setChromaticPitch(int32_t note, float amount, float range) {
    if (hasBand(note)) chromaticPitches[note + 3] = mapFactor(amount, range);
}

void ChromaticPitch::setChromaticPitches(float* amounts, float range) {
    if (amounts == nullptr) return;
    for (int32_t b = kFirstMidiBand; b <= kLastMidiBand; ++b) chromaticPitches[b] = mapFactor(amounts[b], range);
}

void ChromaticPitch::setChromaticFilterRange(int32_t from, int32_t to, float outside) {
    // The base call reaches this class's setOutsideRange through the virtual table, so the factors
    // get the outside value there as well.
    ChromaticFilter::setChromaticFilterRange(from, to, outside);
    for (int32_t b = kFirstMidiBand; b <= kLastMidiBand; ++b)
        if (silencedByRange(b, from, to)) chromaticPitches[b] = 0.0f;
    setOutsideRange(outside);
}

void ChromaticPitch::setOutsideRange(float value) {
    ChromaticFilter::setOutsideRange(value);
    for (int32_t b = 0; b < kFirstMidiBand; ++b) chromaticPitches[b] = value;
    for (int32_t b = kLastMidiBand + 1; b < Scala::kBands; ++b) chromaticPitches[b] = value;
}

bool ChromaticPitch::beginSynthesis() {
    // If any buffer or the band map is missing, nothing is built and the spectrum stays as
    // analysed.
    if (!chromaticIndex || complex.getBuffer() == nullptr || magnitudes.getBuffer() == nullptr ||
        frequencies.getBuffer() == nullptr || phases.getBuffer() == nullptr ||
        synth_magnitudes.getBuffer() == nullptr || synth_frequencies.getBuffer() == nullptr ||
        sum_phases.getBuffer() == nullptr)
        return false;
    magnitudes[0] = 0.0f; // the DC bin is dropped
    frequencies[0] = 0.0f;
    clearSynthesis();
    return true;
}

void ChromaticPitch::finishSynthesis(bool accumulatePhases) {
    float* c = complex.getBuffer();
    if (accumulatePhases) {
        frequencies2complex(synth_magnitudes.getBuffer(), synth_frequencies.getBuffer(), sum_phases.getBuffer(), c);
    } else {
        // Without phase accumulation each bin keeps its analysed phase: the real part is m cos
        // phase and the imaginary part is m sin phase.
        for (int32_t k = 0; k <= fftFrameSize2; ++k) {
            c[2 * k] = synth_magnitudes[k] * std::cos(phases[k]);
            c[2 * k + 1] = synth_magnitudes[k] * std::sin(phases[k]);
        }
    }
    clearNegativeFrequencies(c);
}

void ChromaticPitch::moveBins(float threshold, bool scaleMagnitudes) {
    if (!beginSynthesis()) return;
    // This is half the sample rate (22050 at 44100), handed to takeBin.
    const float limit = fSamplerate * 0.5f;
    const int32_t n2 = fftFrameSize2;
    for (int32_t k = 0; k <= n2; ++k) {
        const float p = chromaticPitches[chromaticIndex[k]];
        // The negated test also counts a NaN factor as silent; mode 0 needs a factor above 0.01,
        // while mode 1 takes any positive factor.
        if (!(p > threshold)) continue; // silent
        // Output bin k reads source bin round1(k / p): with p 2, bin 10 reads bin 5. In mode 0 p
        // goes in the frequency argument, in mode 1 in the magnitude one.
        takeBin(k, round1(static_cast<float>(k) / p), n2, magnitudes.getBuffer(), frequencies.getBuffer(),
                scaleMagnitudes ? p : 1.0f, scaleMagnitudes ? 1.0f : p, limit);
    }
    finishSynthesis(true);
}

void ChromaticPitch::shiftPitches() { moveBins(0.01f, false); }

void ChromaticPitch::shiftMagnitudes() { moveBins(0.0f, true); }

void ChromaticPitch::filter2() {
    if (!beginSynthesis()) return;
    for (int32_t k = 0; k <= fftFrameSize2; ++k)
        synth_magnitudes[k] = chromaticFilterBands[chromaticIndex[k]] * magnitudes[k];
    finishSynthesis(false);
}

} // namespace SPECTRO
