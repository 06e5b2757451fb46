/*
 * Tests FFTBase through FFTProbe. The raw transform is compared with a long-double direct
 * transform in both directions. Further tests cover the values derived from size, overlap and
 * rate, refusal or clamping of bad settings, what reset clears, magnitude normalisation and peak
 * decay, and frequency estimation from the phase change between two frames one hop apart. A small
 * vocoder subclass chains buffer2complex, complex2frequencies, frequencies2complex and
 * complex2buffer to check that resynthesis returns the input one frame late.
 */
#include "tests/dsp/SpectroProbe.h"
#include "tests/dsp/support/Dft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace {

using cd = std::complex<double>;

// fft works in place on interleaved real and imaginary floats.
std::vector<float> interleave(const std::vector<cd>& x) {
    std::vector<float> frame;
    for (cd v : x) {
        frame.push_back(static_cast<float>(v.real()));
        frame.push_back(static_cast<float>(v.imag()));
    }
    return frame;
}

// Largest deviation of the object's transform of x (sign -1 or +1) from a long-double direct
// transform, relative to the largest magnitude of the exact result.
double relativeError(const std::vector<cd>& x, int sign) {
    const int32_t n = static_cast<int32_t>(x.size());
    FFTProbe fft(n, 2, 48000.0f);
    std::vector<float> frame = interleave(x);
    fft.fft(sign, frame.data());
    const std::vector<std::complex<long double>> exact = dsptest::dftLong(x, sign);
    long double worst = 0, largest = 0;
    for (int32_t k = 0; k < n; ++k) {
        const std::complex<long double> got(frame[2 * k], frame[2 * k + 1]);
        worst = std::max(worst, std::abs(got - exact[k]));
        largest = std::max(largest, std::abs(exact[k]));
    }
    // The floor of 1 on the divisor turns the measure into an absolute error when every exact bin
    // is tiny.
    return static_cast<double>(worst / std::max(largest, 1.0L));
}

TEST(Transform, KnownSignalsMatchTheDirectTransform) {
    const double twoPi = 2.0 * M_PI;
    for (int32_t n : {2, 4, 8, 16, 64, 4096}) {
        SCOPED_TRACE(n);
        std::vector<cd> impulse(n), shifted(n), dc(n, cd(0.75, 0.0)), sine(n), noise(n);
        impulse[0] = 1.0;
        // For n = 2 there is no index 3, so the impulse is moved to index 1.
        shifted[n > 2 ? 3 : 1] = 1.0;
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        for (int32_t i = 0; i < n; ++i) {
            // Five cycles are used only when n > 8, which keeps the sine below the Nyquist bin for
            // small sizes.
            sine[i] = std::sin(twoPi * (n > 8 ? 5 : 1) * i / n);
            noise[i] = cd(u(rng), u(rng));
        }
        for (const auto* x : {&impulse, &shifted, &dc, &sine, &noise})
            for (int sign : {-1, +1}) EXPECT_LT(relativeError(*x, sign), 1e-5) << "sign " << sign;
    }
}

// Every size the spectral classes use, both directions, within 1e-5 of the exact result.
TEST(Transform, NoiseWithinOneInHundredThousandFrom256To8192) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int32_t n = 256; n <= 8192; n *= 2) {
        std::vector<cd> noise(n);
        for (cd& v : noise) v = cd(u(rng), u(rng));
        for (int sign : {-1, +1}) EXPECT_LT(relativeError(noise, sign), 1e-5) << n << " points, sign " << sign;
    }
}

TEST(Transform, ForwardSignAndScale) {
    constexpr int32_t n = 4096;
    std::vector<cd> sine(n);
    for (int32_t i = 0; i < n; ++i) sine[i] = std::sin(2.0 * M_PI * 5 * i / n);
    FFTProbe fft(n, 2, 48000.0f);
    std::vector<float> frame = interleave(sine);
    fft.fft(-1, frame.data());
    // sin = (e^{+i} - e^{-i}) / 2i: the forward kernel e^{-i} puts -i N/2 on bin 5.
    EXPECT_NEAR(frame[2 * 5], 0.0, 0.05);
    // For n = 4096 this is -2048 on bin 5 and +2048 on its mirror bin 4091: the transform is not
    // scaled.
    EXPECT_NEAR(frame[2 * 5 + 1], -n / 2.0, 0.05);
    EXPECT_NEAR(frame[2 * (n - 5) + 1], n / 2.0, 0.05);
}

TEST(Transform, InverseRoundTripGivesTheFrameTimesN) {
    for (int32_t n : {16, 4096}) {
        FFTProbe fft(n, 2, 48000.0f);
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        std::vector<float> original(2 * n);
        for (float& v : original) v = u(rng);
        std::vector<float> frame = original;
        fft.fft(-1, frame.data());
        fft.fft(+1, frame.data());
        // The pair is unnormalised, so the round trip returns each value times n; the tolerance
        // grows with n.
        for (int32_t i = 0; i < 2 * n; ++i) ASSERT_NEAR(frame[i], original[i] * n, 1e-4 * n) << i;
    }
    FFTProbe fft(8, 2, 48000.0f);
    // A null frame must be ignored without a crash.
    fft.fft(-1, nullptr); // nothing to transform, nothing touched
}

// A phase accumulated far beyond the int range (frequencies2complex keeps adding into it) still
// gives a finite deviation in -pi .. pi; the half turns are never converted to an integer.
TEST(FFTBase, HugeAccumulatedPhaseStaysDefined) {
    FFTProbe f(64, 4, 48000.0f);
    f.complex.clear();
    f.complex[2 * 3] = 1.0f; // bin 3, phase 0
    for (float previous : {-1e12f, 3e9f, 1e30f, -3.0e38f}) {
        f.phases[3] = previous;
        // A null frame makes the call use the object's own complex buffer, which holds bin 3.
        f.complex2frequencies(nullptr);
        const float freq = f.getFrequencies(3);
        ASSERT_TRUE(std::isfinite(freq)) << previous;
        // The deviation is at most half an overlap's worth of bins either side of the centre.
        EXPECT_LE(std::fabs(freq - 3 * f.freqPerBin), f.osamp * f.freqPerBin / 2.0f + 1e-3f) << previous;
    }
}

TEST(FFTBase, ConstructionValues) {
    FFTProbe f(4096, 2, 48000.0f);
    // For 4096 at overlap 2: the hop is 2048, the latency is 4096 - 2048 = 2048, iterator starts
    // at that latency, freqPerBin is 48000 / 4096 = 11.71875, and the expected phase advance per
    // hop is 2 pi x 2048 / 4096 = pi.
    EXPECT_EQ(f.fftFrameSize2, 2048);
    EXPECT_EQ(f._2fftFrameSize, 8192);
    EXPECT_EQ(f.stepSize, 2048);
    EXPECT_EQ(f.inFifoLatency, 2048);
    EXPECT_EQ(f.iterator, 2048);
    EXPECT_FLOAT_EQ(f.freqPerBin, 11.71875f);
    EXPECT_FLOAT_EQ(f.expct, SPECTRO::kPi);
    EXPECT_EQ(f.max, 1.0f);
    EXPECT_EQ(f.window[0], 0.0f);
    EXPECT_EQ(f.window[2048], 1.0f);
    // complex holds N + 1 interleaved pairs, and phases holds one entry per bin from 0 to N/2.
    EXPECT_EQ(f.complex.getSize(), 2 * 4097);
    EXPECT_EQ(f.phases.getSize(), 2049);
    EXPECT_EQ(f.resynth.getSize(), 8192);

    f.setSamplerate(44100.0f);
    // 44100 / 4096 = 10.766602; a new rate changes the bin spacing but not the hop.
    EXPECT_FLOAT_EQ(f.freqPerBin, 10.766602f);
    EXPECT_EQ(f.stepSize, 2048);
    EXPECT_EQ(f.getSamplerate(), 44100.0f);
}

TEST(FFTBase, SmallerSizeKeepsTheLargerBlocks) {
    FFTProbe f(4096, 2, 48000.0f);
    f.setSize(1024);
    EXPECT_EQ(f.getSize(), 1024);
    EXPECT_EQ(f.fftFrameSize2, 512);
    EXPECT_EQ(f.stepSize, 512);
    // Shrinking keeps the larger allocation, yet the window is rebuilt for 1024, peaking at its
    // centre, 512.
    EXPECT_EQ(f.window.getSize(), 4096);
    EXPECT_EQ(f.window[512], 1.0f);
    f.setOverlap(4);
    EXPECT_EQ(f.stepSize, 256);
    // At overlap 4 the hop is 1024 / 4 = 256, and iterator returns to the latency 1024 - 256 =
    // 768.
    EXPECT_EQ(f.iterator, 768);
}

TEST(FFTBase, InvalidSettingsAreRefusedOrClamped) {
    FFTProbe f(4096, 2, 48000.0f);
    // Zero, negative, 1, a non-power of two and twice the maximum are all refused, so the size
    // stays 4096.
    for (int32_t size : {0, -8, 1, 3000, SPECTRO::FFTBase::kMaxFrameSize * 2}) f.setSize(size);
    EXPECT_EQ(f.getSize(), 4096);
    for (int32_t overlap : {0, -1, 8192}) f.setOverlap(overlap);
    EXPECT_EQ(f.getOverlap(), 2);
    for (float rate : {0.0f, -44100.0f, NAN}) f.setSamplerate(rate);
    EXPECT_EQ(f.getSamplerate(), 48000.0f);

    // In the constructor 3000 is rounded down to 2048, overlap 0 becomes 1 so the hop is the whole
    // frame, and rate 0 is replaced by a positive rate.
    FFTProbe odd(3000, 0, 0.0f); // clamped to a power of two below, overlap at least 1
    EXPECT_EQ(odd.getSize(), 2048);
    EXPECT_EQ(odd.stepSize, 2048);
    EXPECT_GT(odd.getSamplerate(), 0.0f);
    FFTProbe wide(8, 64, 48000.0f);
    // 8 / 64 rounds to 0, and the hop is kept at 1 or more.
    EXPECT_EQ(wide.stepSize, 1);
    // Bins outside 0..2048 read as 0 instead of indexing past the buffer.
    EXPECT_EQ(f.getMagnitudes(-1), 0.0f);
    EXPECT_EQ(f.getMagnitudes(2049), 0.0f);
}

TEST(FFTBase, ResetZeroesStateButKeepsMagnitudesWindowAndMax) {
    FFTProbe f(64, 2, 48000.0f);
    for (DynaBuffer* b : {&f.input, &f.output, &f.complex, &f.phases, &f.resynth, &f.magnitudes}) (*b)[1] = 5.0f;
    f.max = 3.0f;
    f.iterator = 40;
    f.reset();
    for (DynaBuffer* b : {&f.input, &f.output, &f.complex, &f.phases, &f.resynth}) EXPECT_EQ((*b)[1], 0.0f);
    EXPECT_EQ(f.magnitudes[1], 5.0f);
    EXPECT_EQ(f.max, 3.0f);
    EXPECT_GT(f.window[1], 0.0f);
    // For size 64 at overlap 2 the latency, and so the reset iterator, is 32.
    EXPECT_EQ(f.iterator, 32);
}

TEST(FFTBase, NormalisationFollowsLoudFramesAndSinksSlowly) {
    FFTProbe f(8, 2, 48000.0f);
    std::vector<float> mags(5, 0.5f);
    // max starts at 1.0. A frame peaking at 0.5 is divided by 1.0, then max sinks by 0.01 to 0.99.
    f.onAnalysis(nullptr, mags.data());
    EXPECT_FLOAT_EQ(f.getMagnitudesNormalized(0), 0.5f); // divided by 1.0
    EXPECT_FLOAT_EQ(f.max, 0.99f);

    mags[2] = 5.0f;
    // A louder frame raises max to its 5.0 first, so its peak normalises to 1. Quieter frames then
    // divide by a max that has sunk to 4.99 and then 4.98.
    f.onAnalysis(nullptr, mags.data());
    EXPECT_FLOAT_EQ(f.getMagnitudesNormalized(2), 1.0f);
    mags[2] = 2.0f;
    f.onAnalysis(nullptr, mags.data());
    EXPECT_FLOAT_EQ(f.getMagnitudesNormalized(2), 2.0f / 4.99f);
    f.onAnalysis(nullptr, mags.data());
    EXPECT_FLOAT_EQ(f.getMagnitudesNormalized(2), 2.0f / 4.98f);
}

TEST(FFTBase, PeaksDecayByFactorUntilSubnormal) {
    FFTProbe f(8, 2, 48000.0f);
    std::vector<float> mags(5, 0.0f);
    mags[1] = 1.0f;
    f.onAnalysis(nullptr, mags.data());
    EXPECT_EQ(f.getMagnitudesPeaks(1), 1.0f);
    mags[1] = 0.0f;
    float expected = 1.0f;
    int frames = 0;
    // Peaks shrink by a factor of 0.93 per frame and snap to 0 once subnormal; getting from 1.0
    // down to the float subnormal range takes about 1200 frames.
    while (f.getMagnitudesPeaks(1) != 0.0f) {
        f.onAnalysis(nullptr, mags.data());
        expected *= 0.93f;
        if (std::fpclassify(expected) == FP_SUBNORMAL) expected = 0.0f;
        ASSERT_EQ(f.getMagnitudesPeaks(1), expected);
        ASSERT_LT(++frames, 2000);
    }
    EXPECT_GT(frames, 1000); // it went all the way down through the normal range
}

TEST(FFTBase, TrueFrequencyBetweenBinCentres) {
    constexpr int32_t n = 1024;
    FFTProbe f(n, 4, 48000.0f);
    // At 1024 points freqPerBin is 46.875, so hz is about 1017.3 Hz, between bins 21 and 22; both
    // must report it within 0.5 Hz.
    const double hz = 1000.0 + 0.37 * f.freqPerBin; // between two bin centres
    std::vector<float> block(n);
    auto fill = [&](int32_t start) {
        for (int32_t i = 0; i < n; ++i) block[i] = static_cast<float>(std::sin(2.0 * M_PI * hz * (start + i) / 48000.0));
    };
    fill(0);
    f.buffer2complex(block.data(), nullptr);
    f.complex2frequencies(nullptr);
    // The frequency comes from the phase change against the previous frame, so the second block
    // starts one hop later in time.
    fill(f.stepSize); // the next hop
    f.buffer2complex(block.data(), nullptr);
    f.complex2frequencies(nullptr);
    const int32_t k = static_cast<int32_t>(hz / f.freqPerBin);
    for (int32_t bin : {k, k + 1}) EXPECT_NEAR(f.getFrequencies(bin), hz, 0.5) << bin;
}

TEST(FFTBase, FrameArgumentsAndUpperPairs) {
    FFTProbe f(8, 2, 48000.0f);
    // 18 floats are the 2 x (8 + 1) interleaved pairs of an 8-point frame.
    std::vector<float> frame(18, 0.0f);
    frame[0] = 3.0f; // DC pair
    f.complex2frequencies(frame.data());
    // A DC value of 3 is read back as magnitude 6.
    EXPECT_FLOAT_EQ(f.getMagnitudes(0), 6.0f); // its own buffer was filled
    EXPECT_FLOAT_EQ(f.getMagnitudesNormalized(0), 1.0f);

    std::vector<float> target(16, 9.0f);
    f.frequencies2complex(nullptr, nullptr, nullptr, target.data());
    // Only the 5 bin pairs, floats 0..9, are written; the upper floats keep 9.
    for (int32_t i = 10; i < 16; ++i) EXPECT_EQ(target[i], 9.0f) << i;
    // Magnitude 6 at phase 0 is written back as 6 on the real part of bin 0.
    EXPECT_FLOAT_EQ(target[0], 6.0f);
}

// Analysis followed by resynthesis at unchanged frequencies reproduces the input one frame late.
TEST(FFTBase, ResynthesisReproducesTheInputDelayed) {
    struct Vocoder : FFTProbe {
        using FFTProbe::FFTProbe;
        std::vector<float> accumulator = std::vector<float>(fftFrameSize2 + 1, 0.0f);
        void onComplex(float* frame) override {
            // Zeroing every float from N + 2 onward clears the bins above N/2 before the inverse
            // transform.
            for (int32_t i = _2fftFrameSize / 2 + 2; i < _2fftFrameSize; ++i) frame[i] = 0.0f;
        }
        void onBufferReady() override {
            buffer2complex(nullptr, nullptr);
            complex2frequencies(nullptr);
            frequencies2complex(nullptr, nullptr, accumulator.data(), nullptr);
            complex2buffer(nullptr, nullptr);
        }
        // Mimics a per-sample FIFO: each sample goes in at iterator, the output is read
        // inFifoLatency behind, and a full frame triggers processing and a one-hop shift of the
        // input.
        float run(float sample) {
            input[iterator] = sample;
            const float out = output[iterator - inFifoLatency];
            if (++iterator >= fftFrameSize) {
                iterator = inFifoLatency;
                onBufferReady();
                shiftInput(nullptr);
            }
            return out;
        }
    } v(512, 4, 48000.0f);
    std::vector<float> in(8192), out(8192);
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 440.0 * i / 48000.0));
    for (size_t i = 0; i < in.size(); ++i) out[i] = v.run(in[i]);
    // One frame of 512 samples is the delay; the correlation starts at sample 2048 so that warm-up
    // is skipped.
    const int32_t delay = v.fftFrameSize;
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = 2048; i < in.size(); ++i) {
        xy += in[i - delay] * out[i];
        xx += in[i - delay] * in[i - delay];
        yy += out[i] * out[i];
    }
    EXPECT_GT(xy / std::sqrt(xx * yy), 0.999);
    EXPECT_NEAR(std::sqrt(yy / xx), 1.5, 0.05); // the overlap-add gain of the squared Hann window
}

} // namespace
