/*
 * Wraps PeakLimiterKernel as a one-in, one-out system effect. The three parameters are read from
 * their atomics and passed to the kernel at prepare time and again at the start of every buffer.
 * The kernel then limits the output buffers in place. The rate stored by prepare() also drives
 * latency().
 */
#include "platform/engine/units/PeakLimiterUnit.h"

#include <cmath>

PeakLimiterUnit::PeakLimiterUnit() : SystemUnitBase(1, 1) {
    makeParameters({{"attackTime", "Attack Time", 0.001f, 0.03f, 0.012f, kAudioUnitParameterUnit_Seconds},
                    {"decayTime", "Decay Time", 0.001f, 0.06f, 0.024f, kAudioUnitParameterUnit_Seconds},
                    {"preGain", "Pre-Gain", -40.0f, 40.0f, 0.0f, kAudioUnitParameterUnit_Decibels}});
}

double PeakLimiterUnit::latency() {
    // The delay is a whole number of samples at the rendering rate.
    const double rate = sampleRate_.load();
    // Example: attack 0.012 s at 44100 Hz gives round(529.2) = 529 samples, reported as about
    // 0.011995 s; never less than one sample is reported.
    return std::max(1.0, std::round(parameterValue(AttackTime) * rate)) / rate;
}

double PeakLimiterUnit::tailTime() { return latency(); }

bool PeakLimiterUnit::prepare(double sampleRate, AUAudioFrameCount, AVAudioChannelCount channels) {
    if (sampleRate <= 0) return false;
    sampleRate_ = sampleRate;
    kernel_.prepare(sampleRate, channels);
    kernel_.setParameters(parameterValue(AttackTime), parameterValue(DecayTime), parameterValue(PreGain));
    return true;
}

AUAudioUnitStatus PeakLimiterUnit::process(const AudioTimeStamp&, AUAudioFrameCount frames, AudioBufferList& output) {
    kernel_.setParameters(parameterValue(AttackTime), parameterValue(DecayTime), parameterValue(PreGain));
    float* channels[2] = {nullptr, nullptr};
    const std::uint32_t n = std::min<std::uint32_t>(output.mNumberBuffers, 2);
    for (std::uint32_t c = 0; c < n; ++c) channels[c] = static_cast<float*>(output.mBuffers[c].mData);
    kernel_.process(channels, n, frames);
    return noErr;
}
