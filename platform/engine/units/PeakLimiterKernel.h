#pragma once
// A look-ahead peak limiter: the audio is delayed by the attack time while one
// gain for all channels falls, in a straight line, to what the loudest sample
// needs when it arrives, so no output sample exceeds full scale. The gain then
// recovers toward 1 with the decay time as its time constant. A non-finite
// input sample comes out as 0 and is not seen by the detector.
// Thread contract: prepare() off the render thread; process() on it, without
// heap or locks.

#include <cstdint>
#include <vector>

class PeakLimiterKernel {
public:
    static constexpr double MAXIMUM_ATTACK = 0.03; // seconds

    // Sizes every buffer for the sample rate and the channel count.
    void prepare(double sampleRate, std::uint32_t channels);
    // Takes new settings at the start of a buffer. A new attack time changes the
    // delay: the limiter starts over from silence.
    void setParameters(double attackSeconds, double decaySeconds, double preGainDecibels);
    void process(float* const* channels, std::uint32_t channelCount, std::uint32_t frames);

    // The delay the limiter adds, in samples and seconds.
    std::uint32_t delaySamples() const { return delay_; }
    double latencySeconds() const { return sampleRate_ > 0 ? delay_ / sampleRate_ : 0.0; }
    // The gain applied to the last sample.
    float gain() const { return gain_; }

private:
    void restart();

    double sampleRate_ = 0.0;
    std::uint32_t channels_ = 0;
    std::uint32_t capacity_ = 0; // largest delay + 1
    std::uint32_t delay_ = 1;    // D samples
    float preGain_ = 1.0f;
    float releaseCoefficient_ = 0.0f;
    double attack_ = -1.0, decay_ = -1.0, preGainDecibels_ = 0.0;

    std::vector<float> delayLine_;  // channels × capacity, D long in use
    std::uint32_t delayIndex_ = 0;
    // Sliding minimum of the needed gain over D + 1 samples: a monotonic queue.
    std::vector<float> minValues_;
    std::vector<std::uint64_t> minTimes_;
    std::uint32_t minHead_ = 0, minCount_ = 0;
    // Moving average of that minimum over D + 1 samples.
    std::vector<float> average_;
    std::uint32_t averageIndex_ = 0;
    double averageSum_ = 0.0;
    std::uint64_t time_ = 0;
    float gain_ = 1.0f;
};
