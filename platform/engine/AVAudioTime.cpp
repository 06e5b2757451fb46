/*
 * Builds and prints timeline moments whose sample and host parts are each valid or not.
 * Conversions to and from AudioTimeStamp carry only the parts whose validity flag is set.
 */
#include "platform/engine/AVAudioTime.h"

#include "platform/foundation/CLocale.h"

AVAudioTime AVAudioTime::timeWithHostTime(std::uint64_t hostTime) {
    AVAudioTime t;
    t.hostTime_ = hostTime;
    t.hostTimeValid_ = true;
    return t;
}

AVAudioTime AVAudioTime::timeWithSampleTime(AUEventSampleTime sampleTime, double sampleRate) {
    AVAudioTime t;
    t.sampleTime_ = sampleTime;
    t.sampleRate_ = sampleRate;
    t.sampleTimeValid_ = true;
    return t;
}

AVAudioTime AVAudioTime::timeWithAudioTimeStamp(const AudioTimeStamp& stamp, double sampleRate) {
    AVAudioTime t;
    t.sampleRate_ = sampleRate;
    // Each part is taken only if its flag is set. A stamp with neither flag gives an invalid time
    // that still keeps sampleRate.
    if (stamp.mFlags & kAudioTimeStampSampleTimeValid) {
        // The cast truncates toward zero, so 1023.7 becomes 1023.
        t.sampleTime_ = static_cast<AUEventSampleTime>(stamp.mSampleTime);
        t.sampleTimeValid_ = true;
    }
    if (stamp.mFlags & kAudioTimeStampHostTimeValid) {
        t.hostTime_ = stamp.mHostTime;
        t.hostTimeValid_ = true;
    }
    return t;
}

AudioTimeStamp AVAudioTime::audioTimeStamp() const {
    // Zero-initialised, so the flags start empty and a part that is not valid stays zero.
    AudioTimeStamp stamp{};
    if (sampleTimeValid_) {
        stamp.mSampleTime = static_cast<double>(sampleTime_);
        stamp.mFlags |= kAudioTimeStampSampleTimeValid;
    }
    if (hostTimeValid_) {
        stamp.mHostTime = hostTime_;
        stamp.mFlags |= kAudioTimeStampHostTimeValid;
    }
    return stamp;
}

std::string AVAudioTime::description() const {
    std::string text = "<AVAudioTime:";
    if (sampleTimeValid_)
        text += foundation::formatC(" sample time %lld at %.1f Hz", static_cast<long long>(sampleTime_), sampleRate_);
    if (hostTimeValid_)
        text += foundation::formatC("%s host time %llu", sampleTimeValid_ ? "," : "",
                                    static_cast<unsigned long long>(hostTime_));
    if (!sampleTimeValid_ && !hostTimeValid_) text += " invalid";
    return text + ">";
}
