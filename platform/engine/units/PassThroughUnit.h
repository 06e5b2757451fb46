#pragma once
// The generic effect: output = input. What an effect node made from an
// all-zero description runs.

#include "platform/engine/units/SystemUnitBase.h"

class PassThroughUnit final : public SystemUnitBase {
public:
    PassThroughUnit() : SystemUnitBase(1, 1) {}

protected:
    bool prepare(double, AUAudioFrameCount, AVAudioChannelCount) override { return true; }
    AUAudioUnitStatus process(const AudioTimeStamp&, AUAudioFrameCount, AudioBufferList&) override { return noErr; }
};
