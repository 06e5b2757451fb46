/*
 * Keeps one gain per band, where a band is MIDI note + 3, so notes 0 .. 127 use bands 3 .. 130 and
 * the other bands take the outside gain. The setters write that table, and filter reads it through
 * chromaticIndex, which gives each bin its band. onBufferReady turns the input block into a
 * spectrum, analyses it only when frameDue() allows, and always converts the spectrum back into
 * the output.
 */
#include "dsp/ChromaticFilter.h"

#include <algorithm>

namespace SPECTRO {

namespace {

// 0.25 gives 0.5, 0.5 gives 1, 0.75 gives 2.25 and 1 gives 4.
float mapGain(float gain) {
    // Both branches give 1 at 0.5, so the curve is linear up to that point and quadratic above it.
    const float v = 2.0f * gain;
    return v > 1.0f ? v * v : v;
}

} // namespace

ChromaticFilter::ChromaticFilter(int32_t frameSize, int32_t overlap, float samplerate)
    : Analyzer(frameSize, overlap, samplerate) {
    std::fill(std::begin(chromaticFilterBands), std::end(chromaticFilterBands), 1.0f);
    setChromatic(true);
}

ChromaticFilter::~ChromaticFilter() { setChromatic(false); }

void ChromaticFilter::process(float* buffer, int32_t count) { processInPlace(buffer, count); }

void ChromaticFilter::onBufferReady() {
    buffer2complex(input.getBuffer(), complex.getBuffer());
    if (frameDue()) complex2frequencies(complex.getBuffer());
    complex2buffer(complex.getBuffer(), output.getBuffer());
}

void ChromaticFilter::onComplex(float* /*spectrum*/) { filter(complex.getBuffer()); }

void ChromaticFilter::filter(float* spectrum) {
    float* c = spectrum ? spectrum : complex.getBuffer();
    // Without a bin-to-band map the spectrum is left as it is.
    if (c == nullptr || !chromaticIndex) return;
    const int32_t n = fftFrameSize;
    for (int32_t j = 0; j <= fftFrameSize2; ++j) {
        const float g = chromaticFilterBands[chromaticIndex[j]];
        // Each bin scales its interleaved pair and the mirrored pair counted from the end: with n
        // 8 and j 1, that is floats 2, 3, 13 and 12.
        for (int32_t p : {2 * j, 2 * j + 1, 2 * n - 1 - 2 * j, 2 * n - 2 - 2 * j}) c[p] *= g;
    }
}

void ChromaticFilter::setChromaticFilterBand(int32_t note, float gain) {
    if (hasBand(note)) chromaticFilterBands[note + 3] = mapGain(gain);
}

void ChromaticFilter::setChromaticFilterBand2(int32_t note, float gain) {
    if (hasBand(note)) chromaticFilterBands[note + 3] = gain;
}

void ChromaticFilter::setChromaticFilterBands(float* gains, float outside) {
    if (gains == nullptr) return;
    // The array is indexed by band, not by note: only gains[3] .. gains[130] are read.
    for (int32_t b = kFirstMidiBand; b <= kLastMidiBand; ++b) chromaticFilterBands[b] = mapGain(gains[b]);
    setOutsideRange(outside);
}

bool ChromaticFilter::silencedByRange(int32_t b, int32_t from, int32_t to) const {
    // Compared in 64 bits: a note bound near the int range must not overflow when moved to bands.
    const int64_t first = static_cast<int64_t>(from) + 3;
    // For notes 60 .. 64 this gives bands 63 .. 67; when not inverted, every other MIDI band is
    // silenced.
    const int64_t last = static_cast<int64_t>(to) + 3;
    const bool inside = b >= first && b <= last;
    return bInverted ? inside : !inside;
}

void ChromaticFilter::setChromaticFilterRange(int32_t from, int32_t to, float outside) {
    for (int32_t b = kFirstMidiBand; b <= kLastMidiBand; ++b)
        if (silencedByRange(b, from, to)) chromaticFilterBands[b] = 0.0f;
    setOutsideRange(outside);
}

void ChromaticFilter::setOutsideRange(float gain) {
    for (int32_t b = 0; b < kFirstMidiBand; ++b) chromaticFilterBands[b] = gain;
    for (int32_t b = kLastMidiBand + 1; b < Scala::kBands; ++b) chromaticFilterBands[b] = gain;
}

} // namespace SPECTRO
