/*
 * Implements the synchronous side of the audio unit base: a one-time initialisation from a
 * component description, render-resource allocation that checks every bus has a format, and
 * host-side properties that are each read and written under one mutex so any host thread may use
 * them. Bus arrays are created on first request, and the subclass's render block is fetched once
 * and cached. Parameter calls resolve addresses through the parameter tree, and most other calls
 * return fixed defaults that a subclass overrides.
 */
#include "platform/audio/AUAudioUnit.h"

#include "platform/foundation/CLocale.h"

#include <cmath>

namespace {
// Reported for a description whose component type is zero.
constexpr OSStatus kParamErr = -50;
} // namespace

bool AUAudioUnit::initWithComponentDescription(const AudioComponentDescription& description,
                                               AudioComponentInstantiationOptions options, NSError* outError) {
    // The initialised check comes first, so a second call fails even with a valid description and
    // keeps the first description and options.
    if (initialized_) return failWithStatus(outError, kAudioUnitErr_InvalidProperty);
    if (description.componentType == 0) return failWithStatus(outError, kParamErr);
    description_ = description;
    options_ = options;
    initialized_ = true;
    return true;
}

bool AUAudioUnit::allocateRenderResources(NSError* outError) {
    if (!initialized_) return failWithStatus(outError, kAudioUnitErr_Uninitialized);
    // Uses the getters, which create empty arrays on first use, so a unit without busses passes;
    // one bus without a format fails the whole call and leaves the allocated flag unchanged.
    for (const auto& array : {inputBusses(), outputBusses()}) {
        if (!array) continue;
        for (const auto& bus : array->busses())
            if (!bus->format()) return failWithStatus(outError, kAudioUnitErr_FormatNotSupported);
    }
    renderResourcesAllocated_.store(true);
    return true;
}

void AUAudioUnit::deallocateRenderResources() { renderResourcesAllocated_.store(false); }

AUHostMusicalContextBlock AUAudioUnit::musicalContextBlock() const {
    // The block is copied out under the lock, so the caller keeps its own copy even if the host
    // replaces it; the other host blocks below follow the same pattern.
    std::lock_guard lock(mutex_);
    return musicalContextBlock_;
}
void AUAudioUnit::setMusicalContextBlock(AUHostMusicalContextBlock block) {
    std::lock_guard lock(mutex_);
    musicalContextBlock_ = std::move(block);
}
AUHostTransportStateBlock AUAudioUnit::transportStateBlock() const {
    std::lock_guard lock(mutex_);
    return transportStateBlock_;
}
void AUAudioUnit::setTransportStateBlock(AUHostTransportStateBlock block) {
    std::lock_guard lock(mutex_);
    transportStateBlock_ = std::move(block);
}
AUScheduleMIDIEventBlock AUAudioUnit::scheduleMIDIEventBlock() const {
    std::lock_guard lock(mutex_);
    return scheduleMIDIEventBlock_;
}
void AUAudioUnit::setScheduleMIDIEventBlock(AUScheduleMIDIEventBlock block) {
    std::lock_guard lock(mutex_);
    scheduleMIDIEventBlock_ = std::move(block);
}
AUMIDIOutputEventBlock AUAudioUnit::MIDIOutputEventBlock() const {
    std::lock_guard lock(mutex_);
    return midiOutputEventBlock_;
}
void AUAudioUnit::setMIDIOutputEventBlock(AUMIDIOutputEventBlock block) {
    std::lock_guard lock(mutex_);
    midiOutputEventBlock_ = std::move(block);
}

const AURenderBlock& AUAudioUnit::renderBlock() {
    // call_once runs the virtual internalRenderBlock at most once, even when threads race on the
    // first call; later changes to the subclass's block are never seen here.
    std::call_once(renderBlockOnce_, [this] { renderBlock_ = internalRenderBlock(); });
    return renderBlock_;
}

std::shared_ptr<AUAudioUnitBusArray> AUAudioUnit::inputBusses() {
    std::lock_guard lock(mutex_);
    // Created under the lock so that concurrent first calls share one array; it starts empty and
    // refers back to this unit without owning it.
    if (!inputBusses_) inputBusses_ = std::make_shared<AUAudioUnitBusArray>(this, AUAudioUnitBusType::Input);
    return inputBusses_;
}

std::shared_ptr<AUAudioUnitBusArray> AUAudioUnit::outputBusses() {
    std::lock_guard lock(mutex_);
    if (!outputBusses_) outputBusses_ = std::make_shared<AUAudioUnitBusArray>(this, AUAudioUnitBusType::Output);
    return outputBusses_;
}

std::shared_ptr<AUParameterTree> AUAudioUnit::parameterTree() const {
    std::lock_guard lock(mutex_);
    return parameterTree_;
}

void AUAudioUnit::setParameterTree(std::shared_ptr<AUParameterTree> tree) {
    std::lock_guard lock(mutex_);
    parameterTree_ = std::move(tree);
}

std::vector<NSNumber> AUAudioUnit::parametersForOverviewWithCount(NSInteger) { return {}; }

std::optional<AUAudioUnitPreset> AUAudioUnit::currentPreset() {
    std::lock_guard lock(mutex_);
    return currentPreset_;
}

void AUAudioUnit::setCurrentPreset(std::optional<AUAudioUnitPreset> preset) {
    std::lock_guard lock(mutex_);
    currentPreset_ = std::move(preset);
}

std::optional<foundation::PropertyListDictionary> AUAudioUnit::fullState() {
    std::lock_guard lock(mutex_);
    return fullState_;
}

void AUAudioUnit::setFullState(std::optional<foundation::PropertyListDictionary> state) {
    std::lock_guard lock(mutex_);
    fullState_ = std::move(state);
}

std::optional<foundation::PropertyListDictionary> AUAudioUnit::presetStateFor(const AUAudioUnitPreset&,
                                                                              NSError* outError) {
    failWithStatus(outError, kAudioUnitErr_PresetNotFound);
    return std::nullopt;
}

NSIndexSet AUAudioUnit::supportedViewConfigurations(const std::vector<AUAudioUnitViewConfiguration>& available) {
    NSIndexSet all;
    // Every offered index, in order: three configurations give {0, 1, 2}, and none gives an empty
    // set.
    for (std::size_t i = 0; i < available.size(); ++i) all.push_back(i);
    return all;
}

std::optional<std::string> AUAudioUnit::contextName() const {
    std::lock_guard lock(mutex_);
    return contextName_;
}

void AUAudioUnit::setContextName(std::optional<std::string> name) {
    std::lock_guard lock(mutex_);
    contextName_ = std::move(name);
}

void AUAudioUnit::setComponent(AudioComponent component) { component_ = std::move(component); }

std::optional<std::string> AUAudioUnit::audioUnitName() const {
    // These lookups answer empty until setComponent has given a component, and componentVersion
    // answers 0 until then.
    if (!component_) return std::nullopt;
    return component_->name;
}

std::optional<std::string> AUAudioUnit::componentName() const {
    if (!component_) return std::nullopt;
    return component_->componentName();
}

std::optional<std::string> AUAudioUnit::manufacturerName() const {
    if (!component_) return std::nullopt;
    return component_->manufacturer;
}

std::uint32_t AUAudioUnit::componentVersion() const { return component_ ? component_->version : 0; }

std::string AUAudioUnit::description() const {
    // The address is formatted with C-locale %p, followed by the component name or "no component"
    // and the type, subtype and manufacturer as quoted four-character text.
    return "<AUAudioUnit: " + foundation::formatC("%p", static_cast<const void*>(this)) + ", " + componentName().value_or("no component") + ", '" +
           fourCharCodeText(description_.componentType) + "' '" + fourCharCodeText(description_.componentSubType) +
           "' '" + fourCharCodeText(description_.componentManufacturer) + "'>";
}

OSStatus AUAudioUnit::setPropertyValue(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, const void*,
                                       std::uint32_t) {
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUAudioUnit::getPropertyValue(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, void*,
                                       std::uint32_t*) {
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUAudioUnit::setParameterValue(AudioUnitParameterID parameter, AudioUnitScope, AudioUnitElement,
                                        AudioUnitParameterValue value, std::uint32_t) {
    // The virtual getter copies the tree pointer under the lock, so the lookup and setValue run
    // without the mutex and an overriding parameterTree is honoured.
    const auto tree = parameterTree();
    const auto param = tree ? tree->parameterWithAddress(parameter) : nullptr;
    // isfinite rejects NaN and infinities before the range test; bounds are inclusive, so with a
    // range of 0 to 1 a value of 1.0 is set, while 1.0001 answers the error and leaves the
    // parameter unchanged.
    if (!param || !std::isfinite(value) || value < param->minValue() || value > param->maxValue())
        return kAudioUnitErr_InvalidParameter;
    param->setValue(value);
    return noErr;
}

OSStatus AUAudioUnit::getParameterValue(AudioUnitParameterID parameter, AudioUnitScope, AudioUnitElement,
                                        AudioUnitParameterValue* outValue) {
    const auto tree = parameterTree();
    const auto param = tree ? tree->parameterWithAddress(parameter) : nullptr;
    // A missing tree and an unknown address both answer the error without writing *outValue.
    if (!param) return kAudioUnitErr_InvalidParameter;
    *outValue = param->value();
    return noErr;
}

OSStatus AUAudioUnit::musicDeviceMIDIEvent(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {
    return kAudio_UnimplementedError;
}
