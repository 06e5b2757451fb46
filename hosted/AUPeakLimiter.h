#pragma once
// Runs the system peak limiter as an effect node and holds its three parameters
// (attack time, decay time, pre-gain): every store clamps the value to its range
// and sends it to the unit at once. run(bus:) attaches the effect for a moment
// to an engine of its own and prints the node's diagnostics.
// Thread contract: every operation on the caller's thread. The lines of
// construction and run() go straight to standard output; the diagnostics are
// queued on the main run loop (safeprint).

#include "platform/engine/AVAudioEngine.h"
#include "platform/engine/AVAudioUnit.h"

#include <functional>
#include <memory>
#include <string>

class AUPeakLimiter {
public:
    // Makes the effect and sends the three initial values; prints one line.
    AUPeakLimiter();
    // Made from another description (tests: a description that matches nothing).
    explicit AUPeakLimiter(const AudioComponentDescription& description);

    const std::shared_ptr<AVAudioUnitEffect>& internalEffect() const { return internalEffect_; }
    // A plain replacement: sends nothing, attaches or detaches nothing.
    void setInternalEffect(std::shared_ptr<AVAudioUnitEffect> effect) { internalEffect_ = std::move(effect); }
    std::shared_ptr<AUAudioUnit> auAudioUnit() const;

    double attackTime() const { return attackTime_; }
    double decayTime() const { return decayTime_; }
    double preGain() const { return preGain_; }
    // Store, clamp to the range, send (when the effect has a unit). Not a number
    // fails both comparisons and is stored and sent as it is.
    void setAttackTime(double seconds);
    void setDecayTime(double seconds);
    void setPreGain(double decibels);
    // In-place changes (`attackTime += 0.001`): the change works on the stored
    // value; the store is clamped and sent once, after the change. A change that
    // answers false is abandoned: the property keeps its value, nothing is sent.
    using Modification = std::function<bool(double&)>;
    void modifyAttackTime(const Modification& change);
    void modifyDecayTime(const Modification& change);
    void modifyPreGain(const Modification& change);

    // The bus is accepted and not used.
    void run(const std::shared_ptr<AUAudioUnitBus>& bus);
    void nodeDiagnostics();
    void busDiagnostics(AUAudioUnitBus& bus, NSInteger index);
    void unitDiagnostics(AUAudioUnit& unit);
    void safeprint(const std::string& text);

private:
    void create();
    void initialize();
    AudioUnit internalAU() const;
    void observe(double& value, double lower, double upper, AudioUnitParameterID parameter);

    const AudioComponentDescription cd_;
    std::shared_ptr<AVAudioEngine> engine_;
    std::shared_ptr<AVAudioUnitEffect> internalEffect_;
    double attackTime_ = 0.012;
    double decayTime_ = 0.024;
    double preGain_ = 0.0;
};
