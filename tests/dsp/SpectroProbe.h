/*
 * Subclasses that re-export the spectral classes' protected fields so tests can read the FFT
 * framing, bins and buffers. FFTProbe overrides process and onBufferReady with empty bodies so
 * FFTBase can be built alone. AnalyzerProbe counts analyses.
 */
#pragma once
// Test views of the spectral classes: their working fields made readable.

#include "dsp/Spectro.h"

#include <vector>

struct FFTProbe : SPECTRO::FFTBase {
    using FFTBase::FFTBase;
    void process(float*, int32_t) override {}
    void onBufferReady() override {}
    using FFTBase::_2fftFrameSize;
    using FFTBase::complex;
    using FFTBase::expct;
    using FFTBase::fftFrameSize;
    using FFTBase::fftFrameSize2;
    using FFTBase::freqPerBin;
    using FFTBase::inFifoLatency;
    using FFTBase::input;
    using FFTBase::iterator;
    using FFTBase::magnitudes;
    using FFTBase::max;
    using FFTBase::osamp;
    using FFTBase::output;
    using FFTBase::phases;
    using FFTBase::resynth;
    using FFTBase::stepSize;
    using FFTBase::window;
};

struct AnalyzerProbe : SPECTRO::Analyzer {
    using Analyzer::Analyzer;
    using Analyzer::chromatic;
    using Analyzer::chromaticIndex;
    using Analyzer::fftFrameSize2;
    using Analyzer::frequencies;
    using Analyzer::input;
    using Analyzer::lUpdaterate;
    using Analyzer::magnitudes;
    using Analyzer::skip;
    using Analyzer::updaterate;

    int analyses = 0;
    // Counts each analysis, then hands on to the analyser's own handler so its chromatic results
    // still update.
    void onAnalysis(float* f, float* m) override {
        ++analyses;
        Analyzer::onAnalysis(f, m);
    }
};
