/*
 * Tracks a peak envelope. The setters turn seconds into sample counts at the current rate and into
 * per-sample steps, and process climbs, holds or lowers the envelope one sample at a time.
 */
#include "dsp/Follower.h"

#include <cmath>
#include <limits>

namespace {

// Seconds times rate truncated toward zero, saturated instead of overflowing the integer.
int32_t wholeSamples(float seconds, float rate) {
    const float product = seconds * rate;
    // A NaN product fails the self-comparison and counts as 0 samples.
    if (!(product == product)) return 0;
    if (product >= 2147483520.0f) return std::numeric_limits<int32_t>::max();
    if (product <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(product);
}

} // namespace

Follower::Follower() {
    setSamplerate(48000.0f);
    init();
}

void Follower::setSamplerate(float rate) {
    fSamplerate = rate;
    setAttack(0.01f);
    setRelease(0.5f);
    setDecay(0.0001f);
}

void Follower::setAttack(float seconds) {
    // Written as a negated range test, so NaN is refused too.
    if (!(seconds >= 0.0f && seconds <= 1.0f)) return;
    fAttack = seconds;
    attackTime = seconds * fSamplerate;
    // Example: 0.01 s at 48 kHz gives 480 samples and an increase of 1/480 per sample; 0.0001 s
    // would give 4.8, which is raised to 16.
    if (!(attackTime >= kMinimumSamples)) attackTime = kMinimumSamples;
    increase = 1.0 / static_cast<double>(attackTime);
}

void Follower::setRelease(float seconds) {
    if (!(seconds >= 0.0f && seconds <= 10.0f)) return;
    fRelease = seconds;
    releaseTime = seconds * fSamplerate;
    if (!(releaseTime >= kMinimumSamples)) releaseTime = kMinimumSamples;
    decrease = 1.0 / static_cast<double>(releaseTime);
}

void Follower::setDecay(float seconds) {
    if (!(seconds >= 0.0f && seconds <= 1.0f)) return;
    fDecay = seconds;
    // Truncated, so the default 0.0001 s at 48 kHz holds for 4 samples.
    decayTime = wholeSamples(seconds, fSamplerate);
}

void Follower::process(const float* in, float* out, int32_t count) {
    if (in == nullptr) return;
    for (int32_t i = 0; i < count; ++i) {
        const double level = std::fabs(static_cast<double>(in[i]));
        if (level >= currentPeak) {
            currentPeak = std::fmin(currentPeak + increase, level);
            // Any sample at or above the envelope restarts the hold, even while the envelope is
            // still climbing.
            holdRemaining = decayTime;
        } else if (holdRemaining > 0) {
            --holdRemaining;
        } else if (level < currentPeak) {
            currentPeak = std::fmax(currentPeak - decrease, level);
        }
        if (out != nullptr) out[i] = static_cast<float>(currentPeak);
    }
}
