/*
 * Shared header for the effect tests. The dsptest helpers make deterministic noise and sines and
 * measure the level of one frequency. Each probe subclass re-exposes protected state of an effect
 * through using declarations. CrossModulatorProbe and SuperSpectroProbe also override virtual
 * hooks, record what passes through them, and then call the base so processing is unchanged.
 */
#pragma once
// Test views of the spectral effects: working fields made readable, and signal helpers.

#include "dsp/ChromaticFilter.h"
#include "dsp/ChromaticPitch.h"
#include "dsp/CrossModulator.h"
#include "dsp/PitchShifter.h"
#include "dsp/SuperSpectro.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

namespace dsptest {

// Uniform noise in -0.5 .. 0.5, the same for the same seed.
inline std::vector<float> noise(size_t n, unsigned seed) {
    // A fixed seed gives the same noise on every run and platform, because mt19937's sequence is
    // fixed by the standard.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-0.5f, 0.5f);
    std::vector<float> v(n);
    for (float& x : v) x = u(rng);
    return v;
}

inline std::vector<float> sine(double hz, double rate, size_t count, double amplitude = 0.5) {
    std::vector<float> v(count);
    for (size_t i = 0; i < count; ++i) v[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * hz * i / rate));
    return v;
}

// Amplitude of the component at hz in samples [from, from + count), Hann-windowed.
inline double level(const std::vector<float>& x, size_t from, size_t count, double hz, double rate) {
    std::complex<double> sum = 0.0;
    double weights = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / count);
        sum += w * x[from + i] * std::polar(1.0, -2.0 * M_PI * hz * (from + i) / rate);
        weights += w;
    }
    return 2.0 * std::abs(sum) / weights;
}

// A ratio of 0.01 gives -40 dB.
inline double decibels(double ratio) { return 20.0 * std::log10(ratio); }

} // namespace dsptest

struct CrossModulatorProbe : SPECTRO::CrossModulator {
    using CrossModulator::CrossModulator;
    using CrossModulator::chromaticIndex;
    using CrossModulator::complex;
    using CrossModulator::complex2;
    using CrossModulator::fftFrameSize;
    using CrossModulator::fftFrameSize2;
    using CrossModulator::inFifoLatency;
    using CrossModulator::iterator;
    using CrossModulator::lAnalysisCounter;
    using CrossModulator::lRangeFrom;
    using CrossModulator::lRangeTo;
    using CrossModulator::scala;
    using CrossModulator::stepSize;

    std::vector<int32_t> rebuiltOnAnalysis; // analysis number (1-based) of every band rebuild
    bool capture = false;
    std::vector<float> before, first, after, levels;
    std::vector<int32_t> bands;

    void createChromaticBands() override {
        // The analysis number is recorded before the rebuild runs.
        rebuiltOnAnalysis.push_back(lAnalysisCounter);
        CrossModulator::createChromaticBands();
    }
    void onComplex(float* spectrum) override {
        // Only a capturing probe records anything, and only for complex2's spectrum; every other
        // call passes straight to the base.
        if (!capture || spectrum != complex2.getBuffer()) return CrossModulator::onComplex(spectrum);
        const size_t n = 2 * static_cast<size_t>(fftFrameSize);
        before.assign(spectrum, spectrum + n);
        // complex holds the first input's spectrum, which the tests use as one factor of the
        // product.
        first.assign(complex.getBuffer(), complex.getBuffer() + n);
        CrossModulator::onComplex(spectrum);
        after.assign(spectrum, spectrum + n);
        // Levels and the per-bin band index are read after the base call, so they are the ones
        // this frame used.
        levels.assign(scala.chromatic, scala.chromatic + Scala::kBands);
        bands.assign(chromaticIndex.get(), chromaticIndex.get() + fftFrameSize2 + 1);
    }
};

struct PitchShifterProbe : SPECTRO::PitchShifter {
    using PitchShifter::PitchShifter;
    using PitchShifter::fftFrameSize2;
    using PitchShifter::fMaxFrequency;
    using PitchShifter::freqPerBin;
    using PitchShifter::frequencies;
    using PitchShifter::inFifoLatency;
    using PitchShifter::interpolator;
    using PitchShifter::iterator;
    using PitchShifter::magnitudes;
    using PitchShifter::sum_phases;
    using PitchShifter::synth_frequencies;
    using PitchShifter::synth_magnitudes;
};

struct ChromaticFilterProbe : SPECTRO::ChromaticFilter {
    using ChromaticFilter::ChromaticFilter;
    using ChromaticFilter::bInverted;
    using ChromaticFilter::chromatic;
    using ChromaticFilter::chromaticFilterBands;
    using ChromaticFilter::chromaticIndex;
    using ChromaticFilter::inFifoLatency;
    using ChromaticFilter::iterator;
};

struct ChromaticPitchProbe : SPECTRO::ChromaticPitch {
    using ChromaticPitch::ChromaticPitch;
    using ChromaticPitch::bThrottled;
    using ChromaticPitch::chromaticFilterBands;
    using ChromaticPitch::chromaticPitches;
    using ChromaticPitch::inFifoLatency;
    using ChromaticPitch::iterator;
    using ChromaticPitch::skip;
};

struct SuperSpectroProbe : SPECTRO::SuperSpectro {
    using SuperSpectro::SuperSpectro;
    using SuperSpectro::fftFrameSize;
    using SuperSpectro::inFifoLatency;
    using SuperSpectro::iterator;
    using SuperSpectro::output;
    using SuperSpectro::resynth;
    using SuperSpectro::stepSize;
    using SuperSpectro::waveletSpectrum;

    int bands = 0;
    std::vector<float> firstBand; // spectrum of the first band of the last frame, before the transform
    void complex2buffer2(float* spectrum, float scale) override {
        // The spectrum is copied only on the call where bands was still 0; every call is counted.
        if (bands++ == 0) firstBand.assign(spectrum, spectrum + waveletSpectrum.getSize());
        SuperSpectro::complex2buffer2(spectrum, scale);
    }
};
