/*
 * Wraps one audio unit as an engine node. Bus counts, formats and names are read from the unit,
 * with empty or zero answers when there is none. allocateRenderResources() brings the unit's bus
 * formats to the engine's render rate and caches its render block. During renderNode() the inputs
 * for the current call are parked in members, so the unit's input requests through pullBlock_ are
 * answered by pullInput() from them. The output is then scaled by the node's gain.
 */
#include "platform/engine/AVAudioUnit.h"

#include <algorithm>
#include <cstring>

// The delegating constructor runs first. When no component matches, unit_ is null, and the
// requested description is kept so description_ still records it.
AVAudioUnit::AVAudioUnit(const AudioComponentDescription& description)
    : AVAudioUnit(AudioComponentRegistry::shared().instantiateFirstMatch(description)) {
    if (!unit_) description_ = description;
}

AVAudioUnit::AVAudioUnit(std::shared_ptr<AUAudioUnit> unit)
    : AVAudioNode(0, 0, nullptr), unit_(std::move(unit)), handle_(unit_) {
    if (unit_) description_ = unit_->componentDescription();
    // The unit asks for input through this block, which serves it from the inputs renderNode()
    // parked for the current call.
    pullBlock_ = [this](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount frames,
                        NSInteger bus, AudioBufferList* data) { return pullInput(frames, bus, data); };
}

void AVAudioUnit::instantiateWithComponentDescription(const AudioComponentDescription& description,
                                                      AudioComponentInstantiationOptions options,
                                                      AVAudioUnitInstantiationCompletion completion) {
    // The completion gets a subclass chosen by component type: "aumu" gives an instrument, "aufx"
    // or "aumf" an effect, anything else a plain unit. A failed instantiation forwards its error
    // with no node, and a missing completion makes the result be dropped.
    AUAudioUnit::instantiateWithComponentDescription(
        description, options,
        [completion = std::move(completion)](std::shared_ptr<AUAudioUnit> unit, const NSError* error) {
            if (!completion) return;
            if (!unit) return completion(nullptr, error);
            std::shared_ptr<AVAudioUnit> node;
            const OSType type = unit->componentDescription().componentType;
            if (type == fourCharCode("aumu"))
                node = std::make_shared<AVAudioUnitMIDIInstrument>(std::move(unit));
            else if (type == fourCharCode("aufx") || type == fourCharCode("aumf"))
                node = std::make_shared<AVAudioUnitEffect>(std::move(unit));
            else
                node = std::make_shared<AVAudioUnit>(std::move(unit));
            completion(std::move(node), nullptr);
        });
}

// Resources are released only if the unit still holds them.
AVAudioUnit::~AVAudioUnit() {
    if (unit_ && unit_->renderResourcesAllocated()) unit_->deallocateRenderResources();
}

std::string AVAudioUnit::name() const { return unit_ ? unit_->audioUnitName().value_or("") : ""; }
std::string AVAudioUnit::manufacturerName() const { return unit_ ? unit_->manufacturerName().value_or("") : ""; }
std::uint32_t AVAudioUnit::version() const { return unit_ ? unit_->componentVersion() : 0; }

NSInteger AVAudioUnit::numberOfInputs() const { return unit_ ? unit_->inputBusses()->count() : 0; }
NSInteger AVAudioUnit::numberOfOutputs() const { return unit_ ? unit_->outputBusses()->count() : 0; }

std::shared_ptr<AVAudioFormat> AVAudioUnit::inputFormatForBus(AVAudioNodeBus bus) const {
    if (!unit_) return nullptr;
    const auto b = (*unit_->inputBusses())[bus];
    return b ? b->format() : nullptr;
}

std::shared_ptr<AVAudioFormat> AVAudioUnit::outputFormatForBus(AVAudioNodeBus bus) const {
    if (!unit_) return nullptr;
    const auto b = (*unit_->outputBusses())[bus];
    return b ? b->format() : nullptr;
}

std::optional<std::string> AVAudioUnit::nameForInputBus(AVAudioNodeBus bus) const {
    const auto b = unit_ ? (*unit_->inputBusses())[bus] : nullptr;
    if (!b || b->name().empty()) return std::nullopt;
    return b->name();
}

std::optional<std::string> AVAudioUnit::nameForOutputBus(AVAudioNodeBus bus) const {
    const auto b = unit_ ? (*unit_->outputBusses())[bus] : nullptr;
    if (!b || b->name().empty()) return std::nullopt;
    return b->name();
}

double AVAudioUnit::latency() const { return unit_ ? unit_->latency() : 0.0; }

// The format is returned as is when it is null, when no positive render rate is known, or when it
// already matches. Otherwise a standard format at the render rate is built with the same channel
// count, so stereo at 44100 with a render rate of 48000 becomes standard stereo at 48000.
std::shared_ptr<AVAudioFormat> AVAudioUnit::busFormat(std::shared_ptr<AVAudioFormat> format, double renderRate) const {
    if (!format || renderRate <= 0.0 || format->sampleRate() == renderRate) return format;
    return AVAudioFormat::standardFormat(renderRate, format->channelCount());
}

// Dereferences unit_ without a check; its only caller here checks it first. A bus is set only when
// busFormat() gives a different format.
void AVAudioUnit::takeRenderRate(double rate) {
    for (const auto& array : {unit_->inputBusses(), unit_->outputBusses()}) {
        if (!array) continue;
        for (const auto& bus : array->busses())
            if (auto format = busFormat(bus->format(), rate); format != bus->format()) bus->setFormat(format);
    }
}

bool AVAudioUnit::setInputFormat(AVAudioNodeBus bus, std::shared_ptr<AVAudioFormat> format) {
    const auto b = unit_ ? (*unit_->inputBusses())[bus] : nullptr;
    return b && b->setFormat(std::move(format));
}

bool AVAudioUnit::setOutputFormat(AVAudioNodeBus bus, std::shared_ptr<AVAudioFormat> format) {
    const auto b = unit_ ? (*unit_->outputBusses())[bus] : nullptr;
    return b && b->setFormat(std::move(format));
}

// Any earlier allocation is released first, so the new frame limit and bus rates apply. The render
// block is fetched only after a successful allocation, and on failure the base class is not
// allocated.
bool AVAudioUnit::allocateRenderResources(AVAudioFrameCount maximumFrames, NSError* outError) {
    if (unit_) {
        if (unit_->renderResourcesAllocated()) unit_->deallocateRenderResources();
        // The engine may render at another rate than the one the unit was
        // connected with (manual rendering set up later): it is told now.
        takeRenderRate(renderSampleRate());
        unit_->setMaximumFramesToRender(maximumFrames);
        if (!unit_->allocateRenderResources(outError)) return false;
        renderBlock_ = unit_->renderBlock();
    }
    return AVAudioNode::allocateRenderResources(maximumFrames, outError);
}

void AVAudioUnit::deallocateRenderResources() {
    if (unit_ && unit_->renderResourcesAllocated()) unit_->deallocateRenderResources();
    AVAudioNode::deallocateRenderResources();
}

// Answers kAudioUnitErr_NoConnection for a missing list, a bus outside the inputs parked by
// renderNode(), a null input, or an input with no buffers.
AUAudioUnitStatus AVAudioUnit::pullInput(AUAudioFrameCount frames, NSInteger bus, AudioBufferList* data) const {
    if (!data || bus < 0 || bus >= currentInputCount_ || !currentInputs_[bus]) return kAudioUnitErr_NoConnection;
    const AudioBufferList& in = *currentInputs_[bus];
    if (in.mNumberBuffers == 0) return kAudioUnitErr_NoConnection;
    // With a mono connection and a unit asking for two channels, c = 0 and c = 1 both read
    // mBuffers[0].
    for (std::uint32_t c = 0; c < data->mNumberBuffers; ++c) {
        // A unit that asks for more channels than the connection carries gets the last one again.
        const AudioBuffer& src = in.mBuffers[std::min(c, in.mNumberBuffers - 1)];
        AudioBuffer& dst = data->mBuffers[c];
        if (dst.mData)
            std::memcpy(dst.mData, src.mData, frames * sizeof(float));
        else
            dst.mData = src.mData; // the unit reads the engine's buffer in place
        dst.mDataByteSize = frames * static_cast<std::uint32_t>(sizeof(float));
    }
    return noErr;
}

OSStatus AVAudioUnit::renderNode(const AudioTimeStamp& timestamp, AVAudioFrameCount frames,
                                 const AudioBufferList* const* inputs, NSInteger inputCount,
                                 AudioBufferList* output) {
    // With no render block, because there is no unit or no allocation yet, the node outputs
    // silence.
    if (!renderBlock_) {
        silenceAudioBufferList(*output, frames);
        return noErr;
    }
    // The inputs are valid only for this call. Clearing them afterwards makes a pull outside
    // render answer NoConnection.
    currentInputs_ = inputs;
    currentInputCount_ = inputCount;
    AudioUnitRenderActionFlags flags = 0;
    // Renders output bus 0 with no MIDI output block, and hands the unit pullBlock_ for its input.
    const OSStatus status = renderBlock_(&flags, &timestamp, frames, 0, output, nullptr, &pullBlock_);
    currentInputs_ = nullptr;
    currentInputCount_ = 0;
    if (status != noErr) return status;
    // Gain is applied only after a successful render, and skipped at exactly 1. For example, 0.5
    // halves every sample of every channel.
    const float gain = outputGain();
    if (gain != 1.0f)
        for (std::uint32_t c = 0; c < output->mNumberBuffers; ++c) {
            auto* d = static_cast<float*>(output->mBuffers[c].mData);
            for (AVAudioFrameCount i = 0; i < frames; ++i) d[i] *= gain;
        }
    return noErr;
}
