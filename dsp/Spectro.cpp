/*
 * Feeds mono or summed stereo samples one at a time into FFTBase's FIFO and analyses only every
 * updaterate-th ready frame. With chromatic mode on, each analysed frame's bins are handed to the
 * Scala as BinRecords, chromaticIndex keeps each bin's band, and the band sums are added to the
 * chromatic spectrum for notes 0 .. 126. chromaticIndex holds fftFrameSize2 + 1 entries, and init
 * allocates it again.
 */
#include "dsp/Spectro.h"

#include <cmath>
#include <cstdio>

namespace SPECTRO {

Analyzer::Analyzer(int32_t frameSize, int32_t overlap, float samplerate)
    : FFTBase(frameSize, overlap, samplerate) {
    setChromatic(false);
    setUpdateRate(128);
    std::printf("DIAGNOSTICS: FFT Analyzer loaded. [ %p ]\n", static_cast<void*>(this));
    std::fflush(stdout);
}

void Analyzer::computeUpdateDivisor() {
    if (lUpdaterate == 0) {
        updaterate = 1;
        return;
    }
    // Frames per second divided by lUpdaterate, rounded up: at 48000 Hz with 2048-point frames and
    // osamp 4 that is 93.75 frames, so an update rate of 10 analyses every 10th frame and 128
    // analyses every frame.
    const float frames = fSamplerate / static_cast<float>(fftFrameSize) * static_cast<float>(osamp) /
                         static_cast<float>(lUpdaterate);
    const float divisor = std::ceil(frames);
    // A divisor below 1 would make the frame test divide by zero.
    updaterate = (divisor >= 1.0f && divisor < 2147483520.0f) ? static_cast<int32_t>(divisor) : 1;
}

void Analyzer::setSamplerate(float rate) {
    FFTBase::setSamplerate(rate);
    computeUpdateDivisor();
}

void Analyzer::setUpdateRate(int32_t rate) {
    lUpdaterate = rate > 0 ? rate : 0;
    computeUpdateDivisor();
    skip = 0;
}

void Analyzer::allocateChromaticIndex() {
    chromaticIndex = std::make_unique<int32_t[]>(static_cast<size_t>(fftFrameSize2) + 1);
}

void Analyzer::setChromatic(bool on) {
    chromatic = on;
    chromaticIndex.reset();
    if (on) allocateChromaticIndex();
}

void Analyzer::init() {
    FFTBase::init();
    if (chromatic) allocateChromaticIndex();
}

void Analyzer::clear() {
    FFTBase::clear();
    skip = 0;
}

void Analyzer::process(float* samples, int32_t count) {
    if (samples == nullptr || input.getBuffer() == nullptr || output.getBuffer() == nullptr) return;
    for (int32_t i = 0; i < count; ++i) fifoStep(samples[i]);
}

void Analyzer::process(float* left, float* right, int32_t count) {
    if (left == nullptr || right == nullptr || input.getBuffer() == nullptr || output.getBuffer() == nullptr) return;
    // The channels are added, not averaged.
    for (int32_t i = 0; i < count; ++i) fifoStep(left[i] + right[i]);
}

bool Analyzer::frameDue() { return takeCount(skip, updaterate); }

void Analyzer::onBufferReady() {
    if (frameDue()) {
        buffer2complex(nullptr, nullptr);
        complex2frequencies(nullptr);
    }
}

void Analyzer::onAnalysis(float* freqs, float* mags) {
    FFTBase::onAnalysis(freqs, mags);
    if (chromatic) createSpectrum();
}

void Analyzer::createSpectrum() {
    if (assignBinsToBands(scala, chromaticIndex.get(), magnitudes.getBuffer(), frequencies.getBuffer(),
                          phases.getBuffer(), fftFrameSize2))
        scala.chromaticScaleSums(0, 127);
}

bool assignBinsToBands(Scala& scala, int32_t* chromaticIndex, const float* magnitudes, const float* frequencies,
                       const float* phases, int32_t lastBin) {
    if (chromaticIndex == nullptr || magnitudes == nullptr || frequencies == nullptr || phases == nullptr)
        return false;
    // The previous frame's records are deleted first.
    scala.clear();
    const auto assign = [&](int32_t bin, int32_t band) {
        scala.tones[band].add(std::make_unique<BinRecord>(BinRecord{magnitudes[bin], frequencies[bin], phases[bin]}));
        chromaticIndex[bin] = band;
    };
    constexpr int32_t lastBand = Scala::kBands - 1;
    int32_t b = 0;
    // b only moves up across bins. A bin at or below band b's lower edge goes to band b - 1 (band
    // 0 when b is 0), one inside band b goes to b and moves b on, and one above every band goes to
    // the last band. Example: after a bin lands in band 72, b is 73, so a bin at 450 Hz, below
    // 452.9 Hz, also goes to 72.
    for (int32_t k = 0; k <= lastBin; ++k) {
        const float f = frequencies[k];
        for (;;) {
            const Tone& band = scala.tones[b];
            if (f <= band.lowerfreq) {
                assign(k, b > 0 ? b - 1 : 0);
                break;
            }
            if (f <= band.upperfreq) {
                assign(k, b);
                if (b < lastBand) ++b;
                break;
            }
            if (b < lastBand) {
                ++b;
                continue;
            }
            assign(k, lastBand);
            break;
        }
    }
    return true;
}

} // namespace SPECTRO
