#pragma once
// Peak-envelope follower: attack, release and decay times in seconds and in samples, and the
// coefficients derived from them. Attack and release never run faster than 16 samples.

#include <cstdint>

class Follower {
public:
    static constexpr float kMinimumSamples = 16.0f;

    Follower();

    // Puts attack, release and decay back to their defaults for the new rate.
    void setSamplerate(float rate);
    // Times outside 0 .. 1 s (attack, decay) or 0 .. 10 s (release) are ignored.
    void setAttack(float seconds);
    void setRelease(float seconds);
    void setDecay(float seconds);
    void init() {
        currentPeak = 0.0;
        holdRemaining = 0;
    }
    void reset() { init(); }

    // Follows the peak of |in| over count samples and writes the envelope to out (which may be
    // NULL). The envelope climbs linearly by increase per sample, so a full-scale step is reached
    // after attackTime samples; after a peak it holds for decayTime samples, then falls by
    // decrease per sample towards the input level.
    void process(const float* in, float* out, int32_t count);

    float fSamplerate = 48000.0f;
    float fAttack = 0.01f;
    float fRelease = 0.5f;
    float fDecay = 0.0001f;
    float attackTime = 480.0f;
    float releaseTime = 24000.0f;
    int32_t decayTime = 4;
    double increase = 1.0 / 480.0;
    double decrease = 1.0 / 24000.0;
    double currentPeak = 0.0;

private:
    int32_t holdRemaining = 0;
};
