/*
 * Tests of the table-reading modulator. Its phase is an integer in which one cycle is 2^24 units,
 * and each sample advances it by a step set from frequency and sample rate. Shape 0 reads only the
 * first of its two wave tables. Static wave, frequency and factor tables are built when the first
 * instance comes alive and shared by later ones, alongside a static count of live instances. The
 * tests check setter clamping, table choice by number, cycle counting with its end callback,
 * limited and bidirectional cycles, and the noise oscillator.
 */
#include "dsp/Modulator.h"
#include "dsp/WaveTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

TEST(Modulator, ConstructionValues) {
    Modulator m;
    EXPECT_FLOAT_EQ(m.sicvt, 349.52533f);
    EXPECT_EQ(m.lobits, 12);
    EXPECT_EQ(m.waveTable1, Modulator::waveSine);
    EXPECT_EQ(m.waveTable2, Modulator::waveSine);
    EXPECT_EQ(m.getPhase(), 0.0f);
    EXPECT_EQ(m.getGain(), 0.5f);
    EXPECT_EQ(m.getShape(), 1.0f);
    EXPECT_EQ(m.getFrequency(), 1.0f);
    EXPECT_EQ(m.getMode(), 1);
    EXPECT_EQ(m.fSamplerate, 48000.0f);
    EXPECT_EQ(m.onCycleEnd, nullptr);
    EXPECT_EQ(m.triggerDestination, nullptr);
    EXPECT_EQ(m.noise.freq, 44100.0f);
    EXPECT_EQ(Modulator::maxFrequency, 14080.0f);
}

// Saw entry 7 is overwritten as a marker; a second modulator that rebuilt the tables would set it
// back to 1 - 7/4096. Only when no modulator existed before the test can a new one become the
// first again, and it restores the computed values.
TEST(Modulator, InstanceCountAndSharedTables) {
    const int64_t before = Modulator::count;
    auto first = std::make_unique<Modulator>();
    EXPECT_EQ(Modulator::count, before + 1);
    Modulator::waveSaw[7] = 42.0f; // marks the tables: a second modulator must not rebuild them
    {
        Modulator second;
        EXPECT_EQ(Modulator::count, before + 2);
        EXPECT_EQ(Modulator::waveSaw[7], 42.0f);
    }
    EXPECT_EQ(Modulator::count, before + 1);
    first.reset();
    EXPECT_EQ(Modulator::count, before);
    if (before == 0) {
        Modulator again; // the first of the process again: tables rebuilt with their values
        EXPECT_EQ(Modulator::waveSaw[7], 1.0f - 7.0f / 4096.0f);
    }
}

// Frequency is clamped to 0 .. rate - 1, gain to -1 .. 1 and shape to at least 0. Phase in cycles
// becomes cycles × 2^24 units: 0.5 gives 8388608 and 1.25 gives 20971520, 200 saturates at the
// int32 maximum, and negative or NaN gives 0. A zero sample rate is ignored, so sicvt keeps its
// 48000 Hz value.
TEST(Modulator, ClampedSetters) {
    Modulator m;
    m.setFrequency(48000.0f);
    EXPECT_EQ(m.getFrequency(), 47999.0f);
    m.setFrequency(-3.0f);
    EXPECT_EQ(m.getFrequency(), 0.0f);
    m.setGain(1.5f);
    EXPECT_EQ(m.getGain(), 1.0f);
    m.setGain(-2.0f);
    EXPECT_EQ(m.getGain(), -1.0f);
    m.setShape(-0.5f);
    EXPECT_EQ(m.getShape(), 0.0f);

    const std::pair<float, int64_t> phases[] = {{0.5f, 8388608}, {1.25f, 20971520}, {200.0f, 2147483647}, {-1.0f, 0}, {NAN, 0}};
    for (auto [cycles, units] : phases) {
        m.setPhase(cycles);
        EXPECT_EQ(m.phase, units) << cycles;
    }
    m.setPhase(0.5f);
    EXPECT_EQ(m.getPhase(), 0.5f);

    m.setSamplerate(0.0f);
    EXPECT_FLOAT_EQ(m.sicvt, 349.52533f);
    m.setSamplerate(44100.0f);
    EXPECT_FLOAT_EQ(m.sicvt, 380.43573f);
}

// setTable(n) pairs the shipped sine, as first table, with shipped table n as second; numbers such
// as -1 and 65 fall back to the static sine for both. setTables sets lobits to 24 minus log2 of
// the size (4096 gives 12, 1024 gives 14, 1 gives 24). It refuses a size of zero, a negative size,
// one that is not a power of two, or one above 2^24, and then keeps the previous tables.
TEST(Modulator, TableSelection) {
    Modulator m;
    m.setTable(0);
    EXPECT_EQ(m.waveTable1, WaveTables::table_sine());
    EXPECT_EQ(m.waveTable2, WaveTables::table_tri());
    m.setTable(2);
    EXPECT_EQ(m.waveTable2, WaveTables::table_sqr());
    m.setTable(37);
    EXPECT_EQ(m.waveTable1, WaveTables::table_sine());
    EXPECT_EQ(m.waveTable2, WaveTables::table_number(37));
    for (int n : {-1, 65}) {
        m.setTable(n);
        EXPECT_EQ(m.waveTable1, Modulator::waveSine);
        EXPECT_EQ(m.waveTable2, Modulator::waveSine);
    }
    float a[4] = {}, b[4] = {};
    m.setTables(a, b, 1024);
    EXPECT_EQ(m.lobits, 14);
    m.setTables(a, b, 16777216);
    EXPECT_EQ(m.lobits, 0);
    m.setTables(b, a, 1);
    EXPECT_EQ(m.lobits, 24);
    for (int size : {0, -4, 1000, 1 << 25}) m.setTables(nullptr, nullptr, size); // refused
    EXPECT_EQ(m.waveTable1, b);
    EXPECT_EQ(m.lobits, 24);
}

// Each static wave has 4096 entries. wave100 puts 440 Hz at index 2048 and 440/32 = 13.75 Hz at
// index 0. freqTable maps MIDI notes to hertz, with note 69 at 440. freqFactors is the ratio to
// note 60, so note 72 gives 2 and note 0 gives 2^-5.
TEST(Modulator, ComputedWaves) {
    Modulator m;
    EXPECT_EQ(Modulator::waveSineSquar[0], 0.5f);
    EXPECT_EQ(Modulator::waveSineSquar[1024], 1.0f);
    EXPECT_EQ(Modulator::waveSineSquar[3072], 0.0f);
    EXPECT_EQ(Modulator::waveSine[0], 0.5f);
    EXPECT_EQ(Modulator::waveSaw[0], 1.0f);
    EXPECT_EQ(Modulator::waveSaw[4095], 1.0f / 4096.0f);
    EXPECT_FLOAT_EQ(Modulator::waveRampExponDown[0], std::pow(4095.0f / 4096.0f, 3.0f));
    EXPECT_FLOAT_EQ(Modulator::wave100[0], 13.75f);
    EXPECT_FLOAT_EQ(Modulator::wave100[2048], 440.0f);
    EXPECT_NEAR(Modulator::wave100[4095], 14056.19f, 0.01f);
    EXPECT_EQ(Modulator::waveRampLogUp[0], 0.0f);
    EXPECT_FLOAT_EQ(Modulator::waveRampLogUp[2048], 0.015625f);
    EXPECT_NEAR(Modulator::waveRampLogUp[4095], 0.99807f, 1e-5f);
    EXPECT_EQ(Modulator::waveRampLogDown[0], Modulator::waveRampLogUp[4095]);
    EXPECT_NEAR(Modulator::freqTable[0], 8.1758f, 1e-4f);
    EXPECT_NEAR(Modulator::freqTable[60], 261.6256f, 1e-3f);
    EXPECT_NEAR(Modulator::freqTable[69], 440.0f, 1e-3f);
    EXPECT_NEAR(Modulator::freqTable[127], 12543.85f, 0.01f);
    EXPECT_FLOAT_EQ(Modulator::freqFactors[0], 0.03125f);
    EXPECT_EQ(Modulator::freqFactors[60], 1.0f);
    EXPECT_FLOAT_EQ(Modulator::freqFactors[72], 2.0f);
}

// retrigger clears phase, cycle count and current value but keeps frequency, gain and tables.
TEST(Modulator, RetriggerKeepsTheSettings) {
    Modulator m;
    m.setFrequency(5.0f);
    m.setGain(0.25f);
    m.setTable(3);
    m.setPhase(0.75f);
    m.cycles = 9;
    m.currentValue = 0.4f;
    m.retrigger();
    EXPECT_EQ(m.phase, 0);
    EXPECT_EQ(m.cycles, 0);
    EXPECT_EQ(m.currentValue, 0.0f);
    EXPECT_EQ(m.getFrequency(), 5.0f);
    EXPECT_EQ(m.getGain(), 0.25f);
    EXPECT_EQ(m.waveTable2, WaveTables::table_number(3));
}

// At 750 Hz and 48000 Hz a cycle lasts 64 samples, so 640 samples finish 10 cycles, each calling
// onCycleEnd with triggerDestination. With setNumCycles(2) the output holds after index 127. With
// isBidirectional the second cycle reads the table from its end, so a quarter of the way in it
// reads entry 4095 - 1024.
TEST(Modulator, ProcessReadsTheTablesAtTheSetFrequency) {
    Modulator m;
    m.setFrequency(750.0f); // 2^18 phase units per sample: 64 samples per cycle
    m.setGain(1.0f);
    int ends = 0;
    m.onCycleEnd = [](void* d) { ++*static_cast<int*>(d); };
    m.triggerDestination = &ends;
    std::vector<float> out(640);
    m.process(out.data(), 640);
    EXPECT_EQ(ends, 10);
    EXPECT_EQ(m.cycles, 10);
    EXPECT_EQ(out[0], Modulator::waveSine[0]); // the unipolar sine starts mid-way
    EXPECT_EQ(out[16], Modulator::waveSine[1024]); // a quarter cycle later
    EXPECT_EQ(out[48], Modulator::waveSine[3072]);
    EXPECT_EQ(out[64], out[0]);

    m.retrigger();
    m.setTable(1);
    m.setShape(0.0f); // all the first table: the shipped sine
    m.setNumCycles(2);
    m.process(out.data(), 640);
    EXPECT_EQ(m.cycles, 2);
    EXPECT_EQ(out[639], out[127]); // held after the second cycle
    EXPECT_EQ(out[16], WaveTables::table_sine()[1024]);

    m.retrigger();
    m.isBidirectional = true; // the second cycle runs backwards
    m.setNumCycles(0);
    m.process(out.data(), 128);
    EXPECT_EQ(out[64 + 16], WaveTables::table_sine()[4095 - 1024]);
}

// setFrequency clamps to at most 1, so asking for 2 gives freq 48000 at a rate of 48000 Hz.
TEST(NoiseOscillator, FrequencyFollowsTheRate) {
    NoiseOscillator n;
    EXPECT_EQ(n.randseed, 33333u);
    EXPECT_EQ(n.freq, 44100.0f);
    n.setFrequency(0.0f);
    EXPECT_EQ(n.freq, 0.0f);
    n.setSamplerate(48000.0f);
    EXPECT_EQ(n.freq, 1.0f);
    n.setFrequency(2.0f);
    EXPECT_EQ(n.fFrequency, 1.0f);
    EXPECT_EQ(n.freq, 48000.0f);
}

} // namespace
