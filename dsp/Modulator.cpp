/*
 * Steps a 24-bit fixed-point phase through a pair of borrowed wave tables and builds the
 * class-wide tables whenever the live count goes from 0 to 1. The constructor sets a rate of 48000
 * and calls init, which takes the table mutex, builds if needed, then sets mode, phase, frequency,
 * gain and the table pair. The destructor lowers the count under the same mutex and leaves the
 * tables in place. process indexes with phase >> lobits, so lobits from setTables must match the
 * tables in use.
 */
#include "dsp/Modulator.h"

#include <mutex>

#include "dsp/WaveTables.h"

#include <algorithm>
#include <cmath>

std::atomic<int64_t> Modulator::count{0};

namespace {
std::mutex& tablesMutex() {
    static std::mutex m;
    return m;
}
} // namespace
float Modulator::freqTable[128];
float Modulator::freqFactors[128];
float Modulator::waveSine[kTableSize];
float Modulator::waveSaw[kTableSize];
float Modulator::waveSineSquar[kTableSize];
float Modulator::waveSineQuad[kTableSize];
float Modulator::waveRampLinUp[kTableSize];
float Modulator::waveRampLinDown[kTableSize];
float Modulator::waveRampExponUp[kTableSize];
float Modulator::waveRampExponDown[kTableSize];
float Modulator::wave100[kTableSize];
float Modulator::waveRampLogUp[kTableSize];
float Modulator::waveRampLogDown[kTableSize];
float Modulator::maxFrequency = 22050.0f;

Modulator::Modulator() {
    setSamplerate(48000.0f);
    init();
}

Modulator::~Modulator() {
    std::lock_guard lock(tablesMutex());
    --count;
}

void Modulator::setSamplerate(float rate) {
    if (rate == 0.0f) return;
    fSamplerate = rate;
    // Phase units per sample per hertz: at 48000 Hz, 16777216 / 48000 ≈ 349.5.
    sicvt = static_cast<float>(kPhaseUnits) / rate;
}

void Modulator::buildTables() {
    // ratio is close to 2^(1/12), one semitone; starting three semitones up makes freqTable[n]
    // equal 6.875 * ratio^(n+3), so freqTable[69] ≈ 440.
    const double ratio = 1.059463094359;
    double v = 6.875 * ratio * ratio * ratio;
    for (float& f : freqTable) {
        f = static_cast<float>(v);
        v *= ratio;
    }
    for (int n = 0; n < 128; ++n) freqFactors[n] = freqTable[n] / freqTable[60];

    const float w = 6.2831855f;
    for (int i = 0; i < kTableSize; ++i) {
        const float x = static_cast<float>(i) * (1.0f / 4096.0f);
        const float s = std::sin(w * x);
        // The eighth root of |sin| stays near 1 except at the zero crossings, so waveSineSquar
        // sits near 1 for the first half cycle and near 0 for the second.
        const float q = std::sqrt(std::sqrt(std::sqrt(std::fabs(s))));
        waveSine[i] = (s + 1.0f) * 0.5f;
        waveSaw[i] = 1.0f - x;
        waveSineSquar[i] = i < kTableSize / 2 ? (q + 1.0f) * 0.5f : (1.0f - q) * 0.5f;
        waveSineQuad[i] = (s * s * s + 1.0f) * 0.5f;
        waveRampLinUp[i] = x;
        waveRampLinDown[i] = 1.0f - x;
        waveRampExponUp[i] = x * x * x;
    }
    for (int i = 0; i < kTableSize; ++i) waveRampExponDown[i] = waveRampExponUp[kTableSize - 1 - i];

    // wave100 runs from 440 * 2^-5 = 13.75 Hz at x = 0 to just under 14080 Hz, the value set here;
    // waveRampLogUp scales it into 0 .. 1 and multiplies by x.
    maxFrequency = 440.0f * 32.0f;
    for (int i = 0; i < kTableSize; ++i) {
        const float x = static_cast<float>(i) * (1.0f / 4096.0f);
        wave100[i] = 440.0f * std::exp2(10.0f * x - 5.0f);
        waveRampLogUp[i] = (wave100[i] / maxFrequency) * x;
    }
    for (int i = 0; i < kTableSize; ++i) waveRampLogDown[i] = waveRampLogUp[kTableSize - 1 - i];
}

void Modulator::init() {
    // The first instance builds the shared tables; one that is made on another
    // thread at the same time waits until they are complete.
    std::lock_guard lock(tablesMutex());
    // count++ answers the old value, so only the instance taking the count from 0 to 1 builds.
    if (count++ == 0) buildTables();
    lobits = 12;
    setMode(1);
    setPhase(0.0f);
    setFrequency(1.0f);
    setGain(0.5f);
    retrigger();
    setTable(65);
}

void Modulator::setPhase(float cycles) {
    if (!(cycles >= 0.0f)) {
        phase = 0;
        return;
    }
    const float units = static_cast<float>(kPhaseUnits) * cycles;
    // Through a signed 32-bit integer, saturating rather than overflowing.
    phase = units >= 2147483648.0f ? 2147483647 : static_cast<int64_t>(static_cast<int32_t>(units));
}

void Modulator::setFrequency(float hz) {
    fFrequency = hz;
    if (fFrequency < 0.0f) fFrequency = 0.0f;
    // Keeping the frequency below the rate keeps the per-sample increment below one cycle of
    // 16777216 units.
    if (fFrequency >= fSamplerate) fFrequency = fSamplerate - 1.0f;
}

void Modulator::setGain(float gain) { fGain = std::clamp(gain, -1.0f, 1.0f); }

void Modulator::setShape(float value) { fShape = std::clamp(value, 0.0f, 1.0f); }

void Modulator::retrigger() {
    setPhase(0.0f);
    currentIndex = 0;
    cycles = 0;
    currentValue = 0.0f;
}

void Modulator::setTables(const float* first, const float* second, int32_t size) {
    if (size < 1 || size > kPhaseUnits || (size & (size - 1)) != 0) return;
    waveTable1 = first;
    waveTable2 = second;
    int64_t doublings = 0;
    // lobits counts the left shifts that lift size to 2^24: size 4096 gives 12 and a mask of 4095,
    // so the top 12 phase bits pick the entry; size 2^24 gives 0.
    for (int64_t n = size; (n & kPhaseUnits) == 0; n <<= 1) ++doublings;
    lobits = doublings;
}

void Modulator::setTable(int32_t n) {
    const float* second = nullptr;
    switch (n) {
    case 0: second = WaveTables::table_tri(); break;
    case 1: second = WaveTables::table_saw(); break;
    case 2: second = WaveTables::table_sqr(); break;
    default: second = WaveTables::table_number(n); break;
    }
    if (second == nullptr) setTables(waveSine, waveSine, kTableSize);
    else setTables(WaveTables::table_sine(), second, kTableSize);
}

void Modulator::process(float* out, int32_t frames) {
    if (out == nullptr) return;
    if (waveTable1 == nullptr || waveTable2 == nullptr) {
        std::fill(out, out + std::max(frames, 0), 0.0f);
        return;
    }
    const int64_t mask = tableMask();
    // Example: 1 Hz at 48000 gives llround(349.5) = 350 units, about 47935 samples per cycle.
    const int64_t increment = std::llround(static_cast<double>(fFrequency) * static_cast<double>(sicvt));
    const float first = 1.0f - fShape;
    for (int32_t i = 0; i < frames; ++i) {
        if (numCycles > 0 && cycles >= numCycles) {
            out[i] = currentValue;
            continue;
        }
        int64_t index = (phase >> lobits) & mask;
        // On odd cycles index 0 reads entry mask, running the table backwards.
        if (isBidirectional && (cycles & 1)) index = mask - index;
        currentIndex = index;
        currentValue = (waveTable1[index] * first + waveTable2[index] * fShape) * fGain;
        out[i] = currentValue;

        phase += increment;
        if (phase >= kPhaseUnits || phase < 0) {
            // The double modulo brings a negative phase back into 0 .. 2^24 - 1 as well, since %
            // keeps the sign.
            phase = ((phase % kPhaseUnits) + kPhaseUnits) % kPhaseUnits;
            ++cycles;
            if (onCycleEnd != nullptr) onCycleEnd(triggerDestination);
        }
    }
}
