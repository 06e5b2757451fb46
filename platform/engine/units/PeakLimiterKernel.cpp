#include "platform/engine/units/PeakLimiterKernel.h"

#include <algorithm>
#include <cmath>

void PeakLimiterKernel::prepare(double sampleRate, std::uint32_t channels) {
    sampleRate_ = sampleRate;
    channels_ = channels;
    capacity_ = static_cast<std::uint32_t>(std::ceil(MAXIMUM_ATTACK * sampleRate)) + 2;
    delayLine_.assign(static_cast<std::size_t>(channels) * capacity_, 0.0f);
    minValues_.assign(capacity_, 1.0f);
    minTimes_.assign(capacity_, 0);
    average_.assign(capacity_, 1.0f);
    attack_ = -1.0; // the next setParameters() sets the delay
    restart();
}

void PeakLimiterKernel::restart() {
    std::fill(delayLine_.begin(), delayLine_.end(), 0.0f);
    delayIndex_ = 0;
    minHead_ = 0;
    minCount_ = 0;
    std::fill(average_.begin(), average_.end(), 1.0f);
    averageIndex_ = 0;
    averageSum_ = static_cast<double>(delay_) + 1.0;
    time_ = 0;
    gain_ = 1.0f;
}

void PeakLimiterKernel::setParameters(double attackSeconds, double decaySeconds, double preGainDecibels) {
    if (capacity_ == 0) return;
    if (attackSeconds != attack_) {
        attack_ = attackSeconds;
        delay_ = std::clamp<std::uint32_t>(static_cast<std::uint32_t>(std::lround(attackSeconds * sampleRate_)), 1,
                                           capacity_ - 2);
        restart();
    }
    if (decaySeconds != decay_) {
        decay_ = decaySeconds;
        releaseCoefficient_ = static_cast<float>(std::exp(-1.0 / (decaySeconds * sampleRate_)));
    }
    if (preGainDecibels != preGainDecibels_) {
        preGainDecibels_ = preGainDecibels;
        preGain_ = static_cast<float>(std::pow(10.0, preGainDecibels / 20.0));
    }
}

void PeakLimiterKernel::process(float* const* channels, std::uint32_t channelCount, std::uint32_t frames) {
    const std::uint32_t n = std::min(channelCount, channels_);
    const std::uint32_t window = delay_ + 1;
    for (std::uint32_t i = 0; i < frames; ++i) {
        // Detector: the gain this sample needs.
        float peak = 0.0f;
        for (std::uint32_t c = 0; c < n; ++c) {
            float x = channels[c][i] * preGain_;
            if (!std::isfinite(x)) x = 0.0f;
            channels[c][i] = x;
            peak = std::max(peak, std::fabs(x));
        }
        const float needed = peak > 1.0f ? 1.0f / peak : 1.0f;

        // Minimum over the last D + 1 samples (the one leaving the delay now included).
        while (minCount_ > 0 && minValues_[(minHead_ + minCount_ - 1) % capacity_] >= needed) --minCount_;
        const std::uint32_t slot = (minHead_ + minCount_) % capacity_;
        minValues_[slot] = needed;
        minTimes_[slot] = time_;
        ++minCount_;
        while (minTimes_[minHead_] + window <= time_) {
            minHead_ = (minHead_ + 1) % capacity_;
            --minCount_;
        }
        const float minimum = minValues_[minHead_];

        // Its average over D + 1 samples ramps the gain down over the attack time;
        // every term is at most the need of the sample leaving the delay.
        averageSum_ += static_cast<double>(minimum) - average_[averageIndex_];
        average_[averageIndex_] = minimum;
        averageIndex_ = (averageIndex_ + 1) % window;
        const float target = std::min(static_cast<float>(averageSum_ / window), minimum);

        // Falls at once to the target, recovers toward it with the decay time.
        gain_ = target < gain_ ? target : target + (gain_ - target) * releaseCoefficient_;

        for (std::uint32_t c = 0; c < n; ++c) {
            float* line = delayLine_.data() + static_cast<std::size_t>(c) * capacity_;
            const float delayed = line[delayIndex_];
            line[delayIndex_] = channels[c][i];
            float y = delayed * gain_;
            // Only rounding can carry a product past full scale.
            if (y > 1.0f) y = 1.0f;
            if (y < -1.0f) y = -1.0f;
            channels[c][i] = y;
        }
        delayIndex_ = (delayIndex_ + 1) % delay_;
        ++time_;
    }
}
