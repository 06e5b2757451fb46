#pragma once
// Settings and state of the modulator's noise source. It keeps its own rate (44100 Hz after
// construction): the modulator does not pass its rate on.

#include <cstdint>

class NoiseOscillator {
public:
    NoiseOscillator();

    void init();
    // freq follows the rate, kept within 1 .. rate.
    void setSamplerate(float rate);
    // fraction of the rate, clamped to 0 .. 1.
    void setFrequency(float fraction);

    uint32_t randseed = 33333;
    float fFrequency = 1.0f;
    float fVolume = 1.0f;
    int64_t lMode = 0;
    float samplerate = 44100.0f;
    float freq = 44100.0f;
    float noise = 0.0f;
    float noise2 = 0.0f;
    float last = 0.0f;
    float inc = 0.0f;
    float skip = 0.0f;
};
