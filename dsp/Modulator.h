#pragma once
// Wave-table low-frequency modulator: a pair of wave tables read with a 24-bit fixed-point phase
// (2^24 units per cycle), with frequency, gain, shape, mode, cycle counters and two callback slots.
// The class-wide note-frequency tables and computed unipolar waves are built by the first init()
// of the process and stand while any modulator lives; the shipped bipolar tables come from
// WaveTables. Tables are borrowed, never freed.

#include "dsp/NoiseOscillator.h"

#include <atomic>
#include <cstdint>

class Modulator {
public:
    static constexpr int32_t kTableSize = 4096;
    static constexpr int64_t kPhaseUnits = 16777216; // one cycle

    using Callback = void (*)(void* destination);

    Modulator();
    ~Modulator();
    Modulator(const Modulator&) = delete;
    Modulator& operator=(const Modulator&) = delete;

    // A rate of exactly 0 is ignored.
    void setSamplerate(float rate);
    void init();
    void setMode(int32_t mode) { lMode = mode; }
    int32_t getMode() const { return lMode; }
    // Position in cycles, not wrapped; negative gives 0, saturates at 2147483647 units.
    void setPhase(float cycles);
    float getPhase() const { return static_cast<float>(phase) / static_cast<float>(kPhaseUnits); }
    void setFrequency(float hz);
    float getFrequency() const { return fFrequency; }
    void setGain(float gain);
    float getGain() const { return fGain; }
    void setShape(float value);
    float getShape() const { return fShape; }
    void setNumCycles(int32_t n) { numCycles = n; }
    int32_t getNumCycles() const { return numCycles; }
    void retrigger();
    // Ignores a size that is not a power of two from 1 to 2^24.
    void setTables(const float* first, const float* second, int32_t size);
    // 0 tri, 1 saw, 2 sqr, 3 .. 64 the numbered tables, each paired with the shipped sine;
    // any other number selects the computed waveSine twice.
    void setTable(int32_t n);

    // Writes count values: the two tables cross-faded by shape (0 the first, 1 the second) and
    // scaled by gain. The phase advances by frequency x sicvt per sample; at each wrap cycles
    // counts up and onCycleEnd is called with triggerDestination; once numCycles (when above 0)
    // cycles have run, the output holds its last value. A bidirectional modulator reads every
    // other cycle backwards.
    void process(float* out, int32_t count);

    Callback onCycleEnd = nullptr;
    Callback onSyncReceived = nullptr;
    void* triggerDestination = nullptr;
    NoiseOscillator noise;
    bool isBidirectional = false;
    int32_t lMode = 0;
    float fSamplerate = 48000.0f;
    float fFrequency = 1.0f;
    float fGain = 1.0f;
    float fShape = 1.0f;
    float currentValue = 0.0f;
    float sicvt = 0.0f;
    int64_t lobits = 0;
    int64_t phase = 0;
    int64_t currentIndex = 0;
    int32_t cycles = 0;
    int32_t numCycles = 0;
    const float* waveTable1 = nullptr;
    const float* waveTable2 = nullptr;

    static std::atomic<int64_t> count; // instances live now; made on several threads
    static float freqTable[128];
    static float freqFactors[128];
    static float waveSine[kTableSize];
    static float waveSaw[kTableSize];
    static float waveSineSquar[kTableSize];
    static float waveSineQuad[kTableSize];
    static float waveRampLinUp[kTableSize];
    static float waveRampLinDown[kTableSize];
    static float waveRampExponUp[kTableSize];
    static float waveRampExponDown[kTableSize];
    static float wave100[kTableSize];
    static float waveRampLogUp[kTableSize];
    static float waveRampLogDown[kTableSize];
    static float maxFrequency;

private:
    static void buildTables();
    int64_t tableMask() const { return (kPhaseUnits >> lobits) - 1; }
};
