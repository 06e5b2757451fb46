/*
 * Wraps a system peak-limiter effect and keeps the attack time, decay time and pre-gain last given
 * to it. Construction registers the system units, builds the effect and sends the three stored
 * values. Each setter stores its field, and observe() clamps it in place and sends it as parameter
 * 0, 1 or 2. run() builds its own engine, attaches the effect only long enough to print node
 * diagnostics, then detaches it.
 */
#include "hosted/AUPeakLimiter.h"

#include "hosted/UnitDiagnostics.h"
#include "platform/dispatch/PrintLine.h"
#include "platform/engine/units/SystemAudioUnits.h"
#include "support/Extensions.h"

#include <cstdio>

namespace {
// These lines are written at once, on the calling thread.
void printNow(const std::string& text) {
    dispatch::writeLine(stdout, text);
    // The flush pushes the line out at once rather than leaving it in stdout's buffer.
    std::fflush(stdout);
}

// Passed as the header to each of the three print*Diagnostics calls at the end of this file.
const char* const LIMITER_DIAGNOSTICS_HEADER = "AUPeakLimiter::nodeDiagnostics(): ---------------------------------------------";
} // namespace

AUPeakLimiter::AUPeakLimiter() : AUPeakLimiter(PEAK_LIMITER_DESCRIPTION) {}

// The order matters: create() must make the effect before initialize() can find its unit. With a
// description that matches nothing, internalAU() is null and initialize() prints its error.
AUPeakLimiter::AUPeakLimiter(const AudioComponentDescription& description) : cd_(description) {
    registerSystemAudioUnits();
    create();
    initialize();
}

void AUPeakLimiter::create() { internalEffect_ = std::make_shared<AVAudioUnitEffect>(cd_); }

AudioUnit AUPeakLimiter::internalAU() const { return internalEffect_ ? internalEffect_->audioUnit() : nullptr; }

std::shared_ptr<AUAudioUnit> AUPeakLimiter::auAudioUnit() const {
    return internalEffect_ ? internalEffect_->auAudioUnit() : nullptr;
}

void AUPeakLimiter::initialize() {
    const AudioUnit au = internalAU();
    if (!au) {
        printNow("ERROR: Unit (peak limiter) not initialized.");
        return;
    }
    // The defaults (0.012, 0.024, 0.0) are sent as they stand, without observe()'s clamping; they
    // already lie inside the setters' ranges.
    AudioUnitSetParameter(au, 0, kAudioUnitScope_Global, 0, static_cast<float>(attackTime_), 0);
    AudioUnitSetParameter(au, 1, kAudioUnitScope_Global, 0, static_cast<float>(decayTime_), 0);
    AudioUnitSetParameter(au, 2, kAudioUnitScope_Global, 0, static_cast<float>(preGain_), 0);
    printNow("System Peak Limiter AudioUnit created and initialized.");
}

// The value is clamped even when no unit exists, so the stored field stays in range either way.
// Example: setDecayTime(0.1) stores 0.1, then the upper bound 0.06 replaces it before it is sent.
void AUPeakLimiter::observe(double& value, double lower, double upper, AudioUnitParameterID parameter) {
    if (value < lower) value = lower;
    if (upper < value) value = upper;
    // The unit's answer is not looked at: a refused value stays stored here.
    if (const AudioUnit au = internalAU())
        AudioUnitSetParameter(au, parameter, kAudioUnitScope_Global, 0, static_cast<float>(value), 0);
}

void AUPeakLimiter::setAttackTime(double seconds) {
    attackTime_ = seconds;
    // Ranges: attack 0.001–0.03 s, decay 0.001–0.06 s, pre-gain −40 to 40 dB.
    observe(attackTime_, 0.001, 0.03, 0);
}

void AUPeakLimiter::setDecayTime(double seconds) {
    decayTime_ = seconds;
    observe(decayTime_, 0.001, 0.06, 1);
}

void AUPeakLimiter::setPreGain(double decibels) {
    preGain_ = decibels;
    observe(preGain_, -40.0, 40.0, 2);
}

void AUPeakLimiter::modifyAttackTime(const Modification& change) {
    double value = attackTime_;
    // The change gets a copy of the field. Example: attack 0.012 and a change adding 0.03 gives
    // 0.042, which setAttackTime() clamps to 0.03.
    if (change && change(value)) setAttackTime(value);
}

void AUPeakLimiter::modifyDecayTime(const Modification& change) {
    double value = decayTime_;
    if (change && change(value)) setDecayTime(value);
}

void AUPeakLimiter::modifyPreGain(const Modification& change) {
    double value = preGain_;
    if (change && change(value)) setPreGain(value);
}

void AUPeakLimiter::run(const std::shared_ptr<AUAudioUnitBus>&) {
    if (!internalAU()) {
        printNow("ERROR: Unit (peak limiter) not initialized.");
        return;
    }
    printNow("CREATING AVAUDIO ENGINE ..");
    // engine_ is replaced on every run(), and the new engine stays held after run() returns.
    engine_ = std::make_shared<AVAudioEngine>();
    if (!engine_) {
        printNow("ERROR: Could not initialize internal audio engine.");
        return;
    }
    printNow("ATTACHING EFFECT ..");
    engine_->attachNode(internalEffect_);
    // Diagnostics are printed between attach and detach, while the effect is a node of the engine.
    nodeDiagnostics();
    printNow("DETACHING EFFECT ..");
    engine_->detachNode(internalEffect_);
}

void AUPeakLimiter::safeprint(const std::string& text) { ::safeprint(text); }

void AUPeakLimiter::nodeDiagnostics() {
    // The lambda captures this, so each line goes through the member safeprint(), which forwards
    // to the global one.
    printNodeDiagnostics(internalEffect_.get(), {LIMITER_DIAGNOSTICS_HEADER, [this](const std::string& line) { safeprint(line); }});
}

void AUPeakLimiter::busDiagnostics(AUAudioUnitBus& bus, NSInteger index) {
    printBusDiagnostics(bus, index, {LIMITER_DIAGNOSTICS_HEADER, [this](const std::string& line) { safeprint(line); }});
}

void AUPeakLimiter::unitDiagnostics(AUAudioUnit& unit) {
    printUnitDiagnostics(unit, {LIMITER_DIAGNOSTICS_HEADER, [this](const std::string& line) { safeprint(line); }});
}
