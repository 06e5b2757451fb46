#pragma once
// A moment of an audio timeline: a sample time at a sample rate and/or a host
// time. A value type; any thread.

#include "platform/audio/RenderTypes.h"

#include <string>

class AVAudioTime {
public:
    static AVAudioTime timeWithHostTime(std::uint64_t hostTime);
    static AVAudioTime timeWithSampleTime(AUEventSampleTime sampleTime, double sampleRate);
    static AVAudioTime timeWithAudioTimeStamp(const AudioTimeStamp& stamp, double sampleRate);

    bool isSampleTimeValid() const { return sampleTimeValid_; }
    bool isHostTimeValid() const { return hostTimeValid_; }
    AUEventSampleTime sampleTime() const { return sampleTime_; }
    double sampleRate() const { return sampleRate_; }
    std::uint64_t hostTime() const { return hostTime_; }
    AudioTimeStamp audioTimeStamp() const;

    // "<AVAudioTime: sample time 1024 at 48000.0 Hz, host time 0>"; parts that are
    // not valid are left out.
    std::string description() const;

    bool operator==(const AVAudioTime&) const = default;

private:
    AUEventSampleTime sampleTime_ = 0;
    double sampleRate_ = 0.0;
    std::uint64_t hostTime_ = 0;
    bool sampleTimeValid_ = false;
    bool hostTimeValid_ = false;
};
