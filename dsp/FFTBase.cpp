/*
 * Implements a phase-vocoder short-time transform. fifoStep collects samples until one hop of
 * stepSize new samples completes a frame. The subclass's onBufferReady then chains windowing and
 * the forward transform, conversion to magnitudes and true frequencies, optional conversion back
 * to a spectrum, and the inverse transform with windowed overlap-add into resynth. init derives
 * every size and step from lFrameSize and lOverlap and runs again after either changes.
 */
#include "dsp/FFTBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace SPECTRO {

namespace {

constexpr float kFallbackSamplerate = 48000.0f;

bool isValidRate(float rate) { return std::isfinite(rate) && rate > 0.0f; }

// Largest power of two not above size, kept within 2 .. kMaxFrameSize.
int32_t clampFrameSize(int32_t size) {
    // Example: 1000 gives 512, and 0 or a negative size gives 2.
    int32_t n = 2;
    while (n < FFTBase::kMaxFrameSize && n * 2 <= size) n *= 2;
    return n;
}

// d wrapped into -pi .. pi: d less pi times its half turns, truncated toward zero and then rounded
// away from zero to an even number. An accumulated phase can hold more half turns than an
// int32_t or the float product can resolve; such a d is wrapped by the exact remainder instead.
float wrapPhase(float d) {
    const float turns = d / kPi;
    if (!std::isfinite(turns)) return d;
    if (std::fabs(turns) >= 4194304.0f)
        return static_cast<float>(std::remainder(static_cast<double>(d), 2.0 * static_cast<double>(kPi)));
    int32_t q = static_cast<int32_t>(turns);
    // Example: d = 4 gives turns of about 1.27, q = 1 becomes 2, and the result is 4 - 2 pi, about
    // -2.28.
    if (q >= 0) q += q & 1;
    else q -= q & 1;
    return d - kPi * static_cast<float>(q);
}

} // namespace

bool FFTBase::isValidFrameSize(int32_t size) {
    return size >= 2 && size <= kMaxFrameSize && (size & (size - 1)) == 0;
}

FFTBase::FFTBase(int32_t frameSize, int32_t overlap, float samplerate)
    : lFrameSize(isValidFrameSize(frameSize) ? frameSize : clampFrameSize(frameSize)),
      fSamplerate(isValidRate(samplerate) ? samplerate : kFallbackSamplerate),
      lOverlap(overlap) {
    // The subclass is not built yet: only the base's own preparation can run here.
    FFTBase::init();
}

void FFTBase::setSamplerate(float rate) {
    if (!isValidRate(rate)) return;
    fSamplerate = rate;
    // Only the bin width follows the rate; sizes and buffers are untouched, so no init is needed.
    freqPerBin = rate / static_cast<float>(fftFrameSize);
}

void FFTBase::setSize(int32_t size) {
    if (!isValidFrameSize(size)) return;
    lFrameSize = size;
    init();
}

void FFTBase::setOverlap(int32_t overlap) {
    // Checked against the current frame; init clamps the overlap again if a smaller frame comes
    // later.
    if (overlap < 1 || overlap > fftFrameSize) return;
    lOverlap = overlap;
    init();
}

void FFTBase::init() {
    // A smaller frame may leave the overlap above the frame size; the hop must stay at least 1.
    lOverlap = std::clamp(lOverlap, 1, lFrameSize);
    osamp = lOverlap;
    const int32_t n = lFrameSize;
    fftFrameSize = n;
    fftFrameSize2 = n / 2;
    _2fftFrameSize = 2 * n;

    // ensure never shrinks, so after a smaller frame the buffers keep their larger blocks and
    // their old contents beyond n.
    window.ensure(n);
    complex.ensure(2 * (n + 1));
    input.ensure(n);
    output.ensure(n);
    for (DynaBuffer* bins : {&frequencies, &magnitudes, &magnitudes_norm, &magnitudes_peaks, &phases})
        bins->ensure(n / 2 + 1);
    resynth.ensure(2 * n);
    transform.prepare(n);

    if (float* w = window.getBuffer()) {
        for (int32_t k = 0; k < n; ++k)
            w[k] = -0.5f * std::cos(kTwoPi * static_cast<float>(k) / static_cast<float>(n)) + 0.5f;
    }

    freqPerBin = fSamplerate / static_cast<float>(n);
    // Example: n = 1024 and osamp = 4 give stepSize 256, expct pi / 2 and inFifoLatency 768. An
    // overlap that does not divide n truncates the hop, so 3 gives 341.
    stepSize = n / osamp;
    expct = kTwoPi * static_cast<float>(stepSize) / static_cast<float>(n);
    inFifoLatency = n - stepSize;
    // iterator runs from inFifoLatency to fftFrameSize - 1, so a frame completes after every
    // stepSize samples.
    iterator = inFifoLatency;
    max = 1.0f;
}

void FFTBase::clear() {
    for (DynaBuffer* b : {&complex, &input, &output, &frequencies, &magnitudes_norm, &magnitudes_peaks,
                          &phases, &resynth})
        b->clear();
    iterator = inFifoLatency;
}

float FFTBase::fifoStep(float sample, float* secondFifo) {
    input[iterator] = sample;
    // iterator - inFifoLatency runs over 0 .. stepSize - 1, the hop that doOutput copied into
    // output for the last frame.
    const float finished = output[iterator - inFifoLatency];
    if (++iterator >= fftFrameSize) {
        iterator = inFifoLatency;
        onBufferReady();
        shiftInput(nullptr);
        if (secondFifo != nullptr) shiftInput(secondFifo);
    }
    return finished;
}

void FFTBase::processInPlace(float* buffer, int32_t count) {
    if (buffer == nullptr || count <= 0 || input.getBuffer() == nullptr || output.getBuffer() == nullptr) return;
    for (int32_t i = 0; i < count; ++i) buffer[i] = fifoStep(buffer[i]);
}

void FFTBase::clearNegativeFrequencies(float* frame) {
    if (frame == nullptr) return;
    for (int32_t k = fftFrameSize + 2; k < _2fftFrameSize; ++k) frame[k] = 0.0f;
}

void FFTBase::buffer2complex(float* samples, float* frame) {
    if (window.getBuffer() == nullptr || input.getBuffer() == nullptr) return;
    const float* source = samples ? samples : input.getBuffer();
    float* target = frame ? frame : complex.getBuffer();
    if (target == nullptr) return;
    const float* w = window.getBuffer();
    for (int32_t k = 0; k < fftFrameSize; ++k) {
        // Interleaved real and imaginary parts; the real input leaves every imaginary part 0.
        target[2 * k] = source[k] * w[k];
        target[2 * k + 1] = 0.0f;
    }
    fft(-1, target);
}

void FFTBase::complex2frequencies(float* frame) {
    const float* source = frame ? frame : complex.getBuffer();
    if (source == nullptr) return;
    float* mags = magnitudes.getBuffer();
    float* freqs = frequencies.getBuffer();
    float* phase = phases.getBuffer();
    if (mags == nullptr || freqs == nullptr || phase == nullptr) return;

    for (int32_t k = 0; k <= fftFrameSize2; ++k) {
        const float re = source[2 * k];
        const float im = source[2 * k + 1];
        const float magnitude = 2.0f * std::sqrt(re * re + im * im);
        const float angle = std::atan2(im, re);
        float d = angle - phase[k];
        phase[k] = angle;
        d -= static_cast<float>(k) * expct;
        d = wrapPhase(d);
        // This is the deviation from the bin centre, in bins. Example: with n = 1024 at 48 kHz
        // (freqPerBin 46.875), a deviation of 0.5 in bin 10 gives 468.75 + 23.4375 = 492.1875 Hz.
        d = static_cast<float>(osamp) * d / kTwoPi;
        mags[k] = magnitude;
        freqs[k] = static_cast<float>(k) * freqPerBin + d * freqPerBin;
    }
    onAnalysis(freqs, mags);
}

void FFTBase::frequencies2complex(float* mags, float* freqs, float* accumulator, float* frame) {
    const float* m = mags ? mags : magnitudes.getBuffer();
    const float* f = freqs ? freqs : frequencies.getBuffer();
    // With no accumulator given, this is phases, the same buffer in which analysis stores its last
    // phases.
    float* a = accumulator ? accumulator : phases.getBuffer();
    float* c = frame ? frame : complex.getBuffer();
    if (m == nullptr || f == nullptr || a == nullptr || c == nullptr) return;
    for (int32_t k = 0; k <= fftFrameSize2; ++k) {
        float d = (f[k] - static_cast<float>(k) * freqPerBin) / freqPerBin;
        d = kTwoPi * d / static_cast<float>(osamp);
        d += static_cast<float>(k) * expct;
        a[k] += d;
        c[2 * k] = m[k] * std::cos(a[k]);
        c[2 * k + 1] = m[k] * std::sin(a[k]);
    }
}

void FFTBase::complex2buffer(float* frame, float* out) {
    if (window.getBuffer() == nullptr) return;
    float* c = frame ? frame : complex.getBuffer();
    if (c == nullptr) return;
    // Runs on the spectrum before the inverse transform, the point where a subclass can alter it.
    onComplex(c);
    fft(+1, c);
    float* acc = resynth.getBuffer();
    if (acc == nullptr) return;
    const float* w = window.getBuffer();
    // Example: n = 1024 and osamp = 4 give 2048, so each hop adds w times the real part divided by
    // 1024.
    const float divisor = static_cast<float>(fftFrameSize2 * osamp);
    for (int32_t k = 0; k < fftFrameSize; ++k) acc[k] += 2.0f * w[k] * c[2 * k] / divisor;
    doOutput(out);
    // Runs after doOutput, so the finished hop is copied out before the accumulator slides by
    // stepSize.
    shiftResyn();
}

void FFTBase::doOutput(float* out) {
    float* target = out ? out : output.getBuffer();
    if (target == nullptr || resynth.getBuffer() == nullptr) return;
    std::memcpy(target, resynth.getBuffer(), static_cast<size_t>(stepSize) * sizeof(float));
}

void FFTBase::shiftResyn() {
    if (float* acc = resynth.getBuffer())
        std::memmove(acc, acc + stepSize, static_cast<size_t>(fftFrameSize) * sizeof(float));
}

void FFTBase::shiftInput(float* buffer) {
    float* target = buffer ? buffer : input.getBuffer();
    if (target == nullptr) return;
    for (int32_t k = 0; k < inFifoLatency; ++k) target[k] = target[k + stepSize];
}

void FFTBase::onAnalysis(float* /*freqs*/, float* mags) {
    float* norm = magnitudes_norm.getBuffer();
    float* peaks = magnitudes_peaks.getBuffer();
    if (mags == nullptr || norm == nullptr || peaks == nullptr) return;

    // Starting at 1 lifts max back to at least 1 on every frame, so quiet frames are never scaled
    // up.
    float frameMax = 1.0f;
    for (int32_t k = 0; k <= fftFrameSize2; ++k)
        if (mags[k] > 1.0f && mags[k] > frameMax) frameMax = mags[k];
    if (frameMax > max) max = frameMax;

    for (int32_t k = 0; k <= fftFrameSize2; ++k) norm[k] = mags[k] / max;
    for (int32_t k = 0; k <= fftFrameSize2; ++k) {
        float p = peaks[k];
        if (norm[k] >= p) p = norm[k];
        else p = flushSubnormal(p * 0.93f);
        peaks[k] = p;
    }
    // The running maximum sinks by 0.01 per frame, so after a loud frame of 5 the scale returns
    // towards 1 over about 400 quiet frames.
    max -= 0.01f;
}

void FFTBase::fft(int32_t sign, float* frame) { transform.transform(sign, frame); }

} // namespace SPECTRO
