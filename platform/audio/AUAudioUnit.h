#pragma once
// Base class of audio units. Construction is two-step: a subclass builds its own
// parts in its constructor and then calls initWithComponentDescription, which may
// fail (a constructor cannot call an override, and cannot report an error).
// The property getters are virtual with the platform's defaults; a unit
// replaces those it answers differently.

#include "platform/audio/AUAudioUnitBusArray.h"
#include "platform/audio/AUAudioUnitFactory.h"
#include "platform/audio/AUAudioUnitPreset.h"
#include "platform/audio/AUParameterTree.h"
#include "platform/audio/AudioComponent.h"
#include "platform/audio/AudioUnitCalls.h"
#include "platform/audio/AudioComponentDescription.h"
#include "platform/foundation/NSError.h"
#include "platform/audio/RenderTypes.h"
#include "platform/foundation/PropertyList.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using NSNumber = std::int64_t;
using NSIndexSet = std::vector<std::size_t>;

struct AUAudioUnitViewConfiguration {
    double width = 0;
    double height = 0;
    bool hostHasController = false;
};

class AUAudioUnit;

// The asynchronous answers: exactly one of unit and error is set.
using AUAudioUnitInstantiationCompletion = std::function<void(std::shared_ptr<AUAudioUnit> unit, const NSError* error)>;
// The unit's view controller, or null.
using AUViewControllerRequestCompletion = std::function<void(std::shared_ptr<AUViewControllerBase> viewController)>;
// The same, with the line that said why no view came (empty with a view, or when nothing said why).
using AUViewControllerFailureCompletion =
    std::function<void(std::shared_ptr<AUViewControllerBase> viewController, const std::string& failure)>;

class AUAudioUnit {
public:
    // Makes the first component that matches, on the component worker thread,
    // and calls `completion` once there. No match: error -3000.
    static void instantiateWithComponentDescription(const AudioComponentDescription& description,
                                                    AudioComponentInstantiationOptions options,
                                                    AUAudioUnitInstantiationCompletion completion);

    AUAudioUnit() = default;
    virtual ~AUAudioUnit() = default;
    AUAudioUnit(const AUAudioUnit&) = delete;
    AUAudioUnit& operator=(const AUAudioUnit&) = delete;

    // Refuses a description without a component type (error -50 in the OS-status
    // domain) and a second initialisation (kAudioUnitErr_InvalidProperty).
    bool initWithComponentDescription(const AudioComponentDescription& description,
                                      AudioComponentInstantiationOptions options, NSError* outError = nullptr);
    bool isInitialized() const { return initialized_; }
    const AudioComponentDescription& componentDescription() const { return description_; }
    AudioComponentInstantiationOptions instantiationOptions() const { return options_; }

    // Render resources. The base refuses before initialisation (-10867) and when a
    // bus has no format (-10868).
    virtual bool allocateRenderResources(NSError* outError = nullptr);
    virtual void deallocateRenderResources();
    bool renderResourcesAllocated() const { return renderResourcesAllocated_.load(); }
    virtual void reset() {}

    virtual AUAudioFrameCount maximumFramesToRender() const { return maximumFramesToRender_.load(); }
    virtual void setMaximumFramesToRender(AUAudioFrameCount frames) { maximumFramesToRender_.store(frames); }
    virtual bool shouldBypassEffect() const { return shouldBypassEffect_.load(); }
    virtual void setShouldBypassEffect(bool bypass) { shouldBypassEffect_.store(bypass); }

    // Blocks the host hands over (empty when it provides none).
    AUHostMusicalContextBlock musicalContextBlock() const;
    void setMusicalContextBlock(AUHostMusicalContextBlock block);
    AUHostTransportStateBlock transportStateBlock() const;
    void setTransportStateBlock(AUHostTransportStateBlock block);
    AUScheduleMIDIEventBlock scheduleMIDIEventBlock() const;
    void setScheduleMIDIEventBlock(AUScheduleMIDIEventBlock block);
    virtual AUMIDIOutputEventBlock MIDIOutputEventBlock() const;
    virtual void setMIDIOutputEventBlock(AUMIDIOutputEventBlock block);

    // The render call: the subclass's internal render block, fetched on the first
    // call and cached; later calls return the same block.
    const AURenderBlock& renderBlock();

    // Properties with the platform's defaults.
    virtual std::shared_ptr<AUAudioUnitBusArray> inputBusses();
    virtual std::shared_ptr<AUAudioUnitBusArray> outputBusses();
    virtual std::shared_ptr<AUParameterTree> parameterTree() const;
    virtual void setParameterTree(std::shared_ptr<AUParameterTree> tree);
    virtual std::vector<NSNumber> parametersForOverviewWithCount(NSInteger count);
    virtual std::vector<AUAudioUnitPreset> factoryPresets() { return {}; }
    virtual std::vector<AUAudioUnitPreset> userPresets() { return {}; }
    virtual bool supportsUserPresets() { return false; }
    virtual std::optional<AUAudioUnitPreset> currentPreset();
    virtual void setCurrentPreset(std::optional<AUAudioUnitPreset> preset);
    virtual std::optional<foundation::PropertyListDictionary> fullState();
    virtual void setFullState(std::optional<foundation::PropertyListDictionary> state);
    virtual std::optional<foundation::PropertyListDictionary> fullStateForDocument() { return fullState(); }
    virtual void setFullStateForDocument(std::optional<foundation::PropertyListDictionary> state) {
        setFullState(std::move(state));
    }
    // The base keeps no user presets of its own: every query fails with -66742.
    virtual std::optional<foundation::PropertyListDictionary> presetStateFor(const AUAudioUnitPreset& preset,
                                                                            NSError* outError = nullptr);
    virtual std::optional<std::vector<NSNumber>> channelCapabilities() { return std::nullopt; }
    virtual std::optional<std::vector<NSNumber>> channelMap() { return std::nullopt; }
    virtual void setChannelMap(std::optional<std::vector<NSNumber>>) {}
    virtual double latency() { return 0.0; }
    virtual double tailTime() { return 0.0; }
    virtual std::vector<std::string> MIDIOutputNames() { return {}; }
    virtual NSInteger virtualMIDICableCount() { return 0; }
    virtual bool isMusicDeviceOrEffect() { return false; }
    virtual bool canPerformInput() { return false; }
    virtual bool canPerformOutput() { return false; }
    virtual bool canProcessInPlace() { return false; }
    // The base accepts every configuration the host offers.
    virtual NSIndexSet supportedViewConfigurations(const std::vector<AUAudioUnitViewConfiguration>& available);

    // The host's name for where the unit sits (a track name); any thread.
    std::optional<std::string> contextName() const;
    void setContextName(std::optional<std::string> name);

    // Calls `completion` once, on the component worker thread, with the view
    // controller of the principal that made this unit (null for a unit made in
    // process, a plug-in without a view, or a view that could not be made). A UI
    // host casts it to its view-controller type. Any thread but the render thread.
    void requestViewController(AUViewControllerRequestCompletion completion);
    void requestViewController(AUViewControllerFailureCompletion completion);
    // Set by the loader. The unit keeps its principal alive, so the principal
    // must refer back to the unit only weakly.
    void setPrincipal(std::shared_ptr<AUAudioUnitFactory> principal);

    // Where the unit came from: set by the component registry when it makes the
    // unit; name, manufacturer and version are the registry entry's.
    void setComponent(AudioComponent component);
    const AudioComponent& component() const { return component_; }
    std::optional<std::string> audioUnitName() const;
    virtual std::optional<std::string> audioUnitShortName() const { return std::nullopt; }
    std::optional<std::string> componentName() const;
    std::optional<std::string> manufacturerName() const;
    std::uint32_t componentVersion() const;

    // Further properties hosts read, with the platform's defaults.
    virtual bool allParameterValues() const { return false; }
    virtual NSInteger MIDIOutputBufferSizeHint() const { return 0; }
    virtual bool providesUserInterface() const { return false; }
    virtual NSInteger renderQuality() const { return 127; }
    virtual bool supportsMPE() const { return false; }
    // Set by an engine that renders offline (manual rendering).
    bool isRenderingOffline() const { return renderingOffline_.load(std::memory_order_relaxed); }
    void setRenderingOffline(bool offline) { renderingOffline_.store(offline, std::memory_order_relaxed); }

    // A text that names the unit and its component, for logs and diagnostics.
    std::string description() const;

    // The C-style calls on the unit's handle (AudioUnitCalls.h) land here.
    // The base knows no property (-10879). Parameters go through the parameter
    // tree: an unknown address, or a value outside the range or not finite,
    // answers -10878. The base is no music device (-4).
    virtual OSStatus setPropertyValue(AudioUnitPropertyID property, AudioUnitScope scope, AudioUnitElement element,
                                      const void* data, std::uint32_t dataSize);
    // Copies the property's value into `outData` when `*ioDataSize` is large
    // enough and sets `*ioDataSize` to its size; the base knows none (-10879).
    virtual OSStatus getPropertyValue(AudioUnitPropertyID property, AudioUnitScope scope, AudioUnitElement element,
                                      void* outData, std::uint32_t* ioDataSize);
    virtual OSStatus setParameterValue(AudioUnitParameterID parameter, AudioUnitScope scope,
                                       AudioUnitElement element, AudioUnitParameterValue value,
                                       std::uint32_t bufferOffset);
    virtual OSStatus getParameterValue(AudioUnitParameterID parameter, AudioUnitScope scope,
                                       AudioUnitElement element, AudioUnitParameterValue* outValue);
    virtual OSStatus musicDeviceMIDIEvent(std::uint32_t status, std::uint32_t data1, std::uint32_t data2,
                                          std::uint32_t offsetSampleFrame);

protected:
    // The render call of the subclass; the base has none (an empty block).
    virtual AUInternalRenderBlock internalRenderBlock() { return {}; }

private:
    AudioComponentDescription description_;
    AudioComponentInstantiationOptions options_ = 0;
    bool initialized_ = false;

    std::atomic<bool> renderResourcesAllocated_{false};
    std::atomic<AUAudioFrameCount> maximumFramesToRender_{512};
    std::atomic<bool> shouldBypassEffect_{false};
    std::atomic<bool> renderingOffline_{false};
    AudioComponent component_;

    std::once_flag renderBlockOnce_;
    AURenderBlock renderBlock_;

    // Host-side properties, set and read on the host's threads.
    mutable std::mutex mutex_;
    AUHostMusicalContextBlock musicalContextBlock_;
    AUHostTransportStateBlock transportStateBlock_;
    AUScheduleMIDIEventBlock scheduleMIDIEventBlock_;
    AUMIDIOutputEventBlock midiOutputEventBlock_;
    std::shared_ptr<AUAudioUnitBusArray> inputBusses_;
    std::shared_ptr<AUAudioUnitBusArray> outputBusses_;
    std::shared_ptr<AUParameterTree> parameterTree_;
    std::optional<AUAudioUnitPreset> currentPreset_;
    std::optional<foundation::PropertyListDictionary> fullState_;
    std::optional<std::string> contextName_;
    std::shared_ptr<AUAudioUnitFactory> principal_;
};
