/*
 * Supplies the AUAudioUnit plumbing the system units share. The constructor builds the busses, and
 * makeParameters builds the tree and the atomic values process() reads. allocateRenderResources
 * hands the output format to the subclass's prepare(). The render block pulls input into the
 * output buffers before calling process(), and it runs only after a successful allocation.
 */
#include "platform/engine/units/SystemUnitBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Each requested bus is its own stereo bus at 44100 Hz, capped at two channels; hasInput_ alone
// decides whether the render block pulls input.
SystemUnitBase::SystemUnitBase(int inputs, int outputs) : hasInput_(inputs > 0) {
    auto stereo = [] {
        auto bus = std::make_shared<AUAudioUnitBus>(AVAudioFormat::standardFormat(DEFAULT_SAMPLE_RATE, 2));
        bus->setMaximumChannelCount(2);
        return bus;
    };
    std::vector<std::shared_ptr<AUAudioUnitBus>> in, out;
    for (int i = 0; i < inputs; ++i) in.push_back(stereo());
    for (int i = 0; i < outputs; ++i) out.push_back(stereo());
    inputBusses()->replaceBusses(std::move(in));
    outputBusses()->replaceBusses(std::move(out));
}

void SystemUnitBase::makeParameters(const std::vector<ParameterSpec>& specs, const char* groupIdentifier,
                                    const char* groupName) {
    std::vector<std::shared_ptr<AUParameterNode>> params;
    // Specs past the eighth are dropped, since values_ holds eight atomics; each parameter's
    // address is its index.
    for (std::size_t i = 0; i < specs.size() && i < MAXIMUM_PARAMETERS; ++i) {
        const auto& s = specs[i];
        auto p = AUParameterTree::createParameterWithIdentifier(
            s.identifier, s.name, i, s.min, s.max, s.unit, std::nullopt,
            kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable, std::nullopt, std::nullopt);
        p->setValue(s.initial);
        // Seeding the atomic lets process() see the initial value before anything is set through
        // the tree.
        values_[i].store(s.initial);
        params.push_back(p);
    }
    std::shared_ptr<AUParameterTree> tree;
    if (groupIdentifier)
        tree = AUParameterTree::createTreeWithChildren(
            {AUParameterTree::createGroupWithIdentifier(groupIdentifier, groupName ? groupName : groupIdentifier,
                                                        std::move(params))});
    else
        tree = AUParameterTree::createTreeWithChildren(std::move(params));
    // A value outside the range (or not a number) set through the tree is kept
    // out of the audio: the render side sees the nearest bound, or the old value.
    tree->setImplementorValueObserver([this, specs](AUParameter* param, AUValue value) {
        const auto address = param->address();
        // Example: a decay time of 0.1 set through the tree reaches values_ as 0.06, while NaN or
        // an unknown address leaves the stored value as it was. specs is copied into the lambda,
        // so the caller's vector need not outlive it.
        if (address >= specs.size() || std::isnan(value)) return;
        values_[address].store(std::clamp(value, specs[address].min, specs[address].max));
    });
    tree->setImplementorValueProvider(
        [this](AUParameter* param) { return values_[std::min<std::size_t>(param->address(), MAXIMUM_PARAMETERS - 1)].load(); });
    setParameterTree(tree);
}

bool SystemUnitBase::allocateRenderResources(NSError* outError) {
    if (!AUAudioUnit::allocateRenderResources(outError)) return false;
    const auto bus = (*outputBusses())[0];
    const auto format = bus ? bus->format() : nullptr;
    // A missing format or a refusing prepare() undoes the base allocation, leaving the unit
    // unallocated and reporting an unsupported format.
    if (!format || !prepare(format->sampleRate(), maximumFramesToRender(), format->channelCount())) {
        AUAudioUnit::deallocateRenderResources();
        if (outError) *outError = NSError::osStatus(kAudioUnitErr_FormatNotSupported);
        return false;
    }
    return true;
}

void SystemUnitBase::deallocateRenderResources() {
    // The subclass releases its state before the base gives up its resources.
    unprepare();
    AUAudioUnit::deallocateRenderResources();
}

AUInternalRenderBlock SystemUnitBase::internalRenderBlock() {
    return [this](AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timestamp, AUAudioFrameCount frames,
                  NSInteger, AudioBufferList* output, const AURenderEvent*,
                  const AURenderPullInputBlock* pull) -> AUAudioUnitStatus {
        if (frames > maximumFramesToRender()) return kAudioUnitErr_TooManyFramesToProcess;
        if (!renderResourcesAllocated()) return kAudioUnitErr_Uninitialized;
        if (hasInput_) {
            if (!pull || !*pull) return kAudioUnitErr_NoConnection;
            // The input is pulled straight into the output buffers; processing runs in place.
            const AUAudioUnitStatus status = (*pull)(flags, timestamp, frames, 0, output);
            if (status != noErr) return status;
        }
        return process(*timestamp, frames, *output);
    };
}
