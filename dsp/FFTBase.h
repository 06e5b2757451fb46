#pragma once
// Short-time Fourier transform base: the working buffers of an overlapping-frame transform and
// every stage of analysis and resynthesis as its own virtual operation, so that a subclass can
// chain them and replace any one of them. A NULL buffer argument stands for the object's own buffer.

#include "dsp/DynaBuffer.h"
#include "dsp/FourierTransform.h"

#include <cmath>
#include <cstdint>

namespace SPECTRO {

class FFTBase {
public:
    // Largest frame size accepted; larger or non-power-of-two sizes are clamped by the
    // constructor and refused by setSize.
    static constexpr int32_t kMaxFrameSize = 1 << 16;

    FFTBase(int32_t frameSize, int32_t overlap, float samplerate);
    virtual ~FFTBase() = default;
    FFTBase(const FFTBase&) = delete;
    FFTBase& operator=(const FFTBase&) = delete;

    // Ignores a rate that is not a positive finite number (the bin width would divide by it).
    virtual void setSamplerate(float rate);
    // Ignores a size that is not a power of two between 2 and kMaxFrameSize.
    virtual void setSize(int32_t size);
    // Ignores a factor outside 1 .. frame size.
    virtual void setOverlap(int32_t overlap);
    virtual float getSamplerate() { return fSamplerate; }
    virtual int32_t getSize() { return lFrameSize; }
    virtual int32_t getOverlap() { return lOverlap; }

    virtual float* getFrequencies() { return frequencies.getBuffer(); }
    virtual float* getMagnitudes() { return magnitudes.getBuffer(); }
    virtual float* getMagnitudesNormalized() { return magnitudes_norm.getBuffer(); }
    virtual float* getMagnitudesPeaks() { return magnitudes_peaks.getBuffer(); }
    virtual float* getPhases() { return phases.getBuffer(); }
    virtual float* getWave() { return input.getBuffer(); }
    // Indexed reads answer 0 for an index outside the buffer.
    virtual float getFrequencies(int32_t i) { return at(frequencies, i); }
    virtual float getMagnitudes(int32_t i) { return at(magnitudes, i); }
    virtual float getMagnitudesNormalized(int32_t i) { return at(magnitudes_norm, i); }
    virtual float getMagnitudesPeaks(int32_t i) { return at(magnitudes_peaks, i); }
    virtual float getPhases(int32_t i) { return at(phases, i); }
    virtual float getWave(int32_t i) { return at(input, i); }

    virtual void process(float* samples, int32_t count) = 0;
    virtual void reset() { clear(); }

    virtual void buffer2complex(float* samples, float* frame);
    virtual void complex2frequencies(float* frame);
    virtual void frequencies2complex(float* mags, float* freqs, float* accumulator, float* frame);
    virtual void complex2buffer(float* frame, float* out);
    virtual void doOutput(float* out);
    virtual void shiftInput(float* buffer);
    virtual void shiftResyn();
    virtual void init();
    virtual void clear();
    virtual void onBufferReady() = 0;
    virtual void onAnalysis(float* freqs, float* mags);
    virtual void onComplex(float* /*frame*/) {}
    virtual void fft(int32_t sign, float* frame);

    static bool isValidFrameSize(int32_t size);

protected:
    // One sample through the input first-in-first-out buffer, the step every feeding loop
    // shares: stores the sample at the write position and answers the finished output sample of
    // that position (inFifoLatency samples late). When a frame is complete, onBufferReady runs
    // and the input slides on by one hop, and so does the second FIFO when one is given.
    float fifoStep(float sample, float* secondFifo = nullptr);
    // Replaces count samples of buffer by the processed signal; a NULL buffer, a count of 0 or
    // less, or missing buffers do nothing.
    void processInPlace(float* buffer, int32_t count);
    // Zeroes the negative frequencies of a frame (floats fftFrameSize + 2 .. 2 fftFrameSize - 1),
    // so that a spectrum built from bins 0 .. fftFrameSize2 resynthesises as a real signal.
    void clearNegativeFrequencies(float* frame);

    static float at(DynaBuffer& buffer, int32_t i) {
        return (i >= 0 && i < buffer.getSize()) ? buffer[i] : 0.0f;
    }

    DynaBuffer window;
    DynaBuffer complex;
    DynaBuffer input;
    DynaBuffer output;
    DynaBuffer frequencies;
    DynaBuffer magnitudes;
    DynaBuffer magnitudes_norm;
    DynaBuffer magnitudes_peaks;
    DynaBuffer phases;
    DynaBuffer resynth;

    int32_t lFrameSize;
    float fSamplerate;
    int32_t lOverlap;
    float max = 1.0f;
    float freqPerBin = 0.0f;
    float expct = 0.0f;
    int32_t fftFrameSize = 0;
    int32_t fftFrameSize2 = 0;
    int32_t _2fftFrameSize = 0;
    int32_t inFifoLatency = 0;
    int32_t osamp = 0;
    int32_t stepSize = 0;
    int32_t iterator = 0;

private:
    // Tables of the transform for fftFrameSize, prepared by init.
    FourierTransform<float> transform;
};

// Single-precision constants shared by the spectral classes.
inline constexpr float kPi = 3.1415927f;
inline constexpr float kTwoPi = 6.2831855f;

// Takes the value of a frame counter and advances it; true when the value taken is a multiple of
// divisor (at least 1). At the top of its range the count restarts from the same remainder, so
// the rhythm goes on unbroken instead of overflowing.
inline bool takeCount(int32_t& counter, int32_t divisor) {
    const int32_t taken = counter;
    counter = taken == INT32_MAX ? taken % divisor + 1 : taken + 1;
    return taken % divisor == 0;
}

// Decaying values that reach the subnormal range are flushed to zero.
inline float flushSubnormal(float value) {
    return (value != 0.0f && std::fpclassify(value) == FP_SUBNORMAL) ? 0.0f : value;
}

} // namespace SPECTRO
