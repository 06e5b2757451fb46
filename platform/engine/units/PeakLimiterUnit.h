#pragma once
// The system peak limiter ('aufx' 'lmtr'): parameters 0 attack time (s,
// 0.001–0.03), 1 decay time (s, 0.001–0.06), 2 pre-gain (dB, -40–40). Output =
// input × pre-gain × one limiter gain for both channels, delayed by the attack
// time, which it reports as its latency.
// Thread contract: as SystemUnitBase; parameters from any thread but the render
// thread, which reads them at the start of each buffer.

#include "platform/engine/units/PeakLimiterKernel.h"
#include "platform/engine/units/SystemUnitBase.h"

class PeakLimiterUnit final : public SystemUnitBase {
public:
    enum Parameter : AUParameterAddress { AttackTime = 0, DecayTime = 1, PreGain = 2 };

    PeakLimiterUnit();
    double latency() override;
    double tailTime() override;

protected:
    bool prepare(double sampleRate, AUAudioFrameCount maximumFrames, AVAudioChannelCount channels) override;
    AUAudioUnitStatus process(const AudioTimeStamp& timestamp, AUAudioFrameCount frames,
                              AudioBufferList& output) override;

private:
    PeakLimiterKernel kernel_;
    std::atomic<double> sampleRate_{DEFAULT_SAMPLE_RATE};
};
