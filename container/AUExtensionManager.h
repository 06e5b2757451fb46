#pragma once
// Finds the plug-in in the component registry, has it instantiated, names the
// host context, has the engine player wire it in, and hands it to the delegate.
// The search runs once, on the global queue; the connection and both delegate
// calls run on the thread where the instantiation completed.
// Thread contract: make, togglePlayback and cleanup on the main thread;
// presets and currentPreset on one thread at a time.

#include "container/AUEnginePlayer.h"
#include "container/AUExtensionManagerDelegate.h"
#include "container/Preset.h"
#include "platform/audio/AudioComponent.h"
#include "platform/engine/AVAudioUnit.h"
#include "platform/ui/UIViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AUExtensionManager : public std::enable_shared_from_this<AUExtensionManager> {
public:
    // Makes a node for a description and calls back once, on a thread of the
    // platform's choosing, with the node (none when no unit could be made) and the error.
    using InstantiationHandler = std::function<void(std::shared_ptr<AVAudioUnit>, NSError)>;
    using Instantiator = std::function<void(const AudioComponentDescription&, InstantiationHandler)>;
    // Instantiation through the component registry, on the global queue.
    static Instantiator registryInstantiator();

    // init(delegate:): creates the engine player and schedules the search
    // before it returns. Tests hand in their own player.
    static std::shared_ptr<AUExtensionManager> make(std::shared_ptr<AUExtensionManagerDelegate> delegate,
                                                    std::shared_ptr<AUEnginePlayer> player = nullptr,
                                                    Instantiator instantiator = registryInstantiator());

    const std::shared_ptr<AUEnginePlayer>& auEngine() const { return auEngine_; }

    // The instantiated plug-in's audio unit, kept after a successful connection.
    std::shared_ptr<AUAudioUnit> audioUnit() const;
    // The plug-in's view controller, when the window has asked for one.
    std::shared_ptr<AUViewController> viewController() const;
    void setViewController(std::shared_ptr<AUViewController> controller);
    AudioComponentDescription componentDescription() const { return componentDescription_; }
    std::vector<AudioComponent> availableAudioUnits() const;

    std::vector<Preset> presets() const;
    std::optional<Preset> currentPreset() const;
    void setCurrentPreset(const std::optional<Preset>& preset);

    void connectParametersToControls();
    bool togglePlayback();
    void cleanup();

private:
    AUExtensionManager(std::shared_ptr<AUExtensionManagerDelegate> delegate, std::shared_ptr<AUEnginePlayer> player,
                       Instantiator instantiator);

    void loadForRelease();
    void selectfoundComponent(const AudioComponent& component, std::function<void()> completionHandler);
    void log(const AudioComponentDescription& description);
    void selectAudioUnitWithComponentDescription(const std::optional<AudioComponentDescription>& description,
                                                 std::function<void()> completionHandler);
    void onFoundComponent();

    std::shared_ptr<AUEnginePlayer> auEngine_;
    std::shared_ptr<AUExtensionManagerDelegate> delegate_;
    mutable std::mutex mutex_; // audioUnit, viewController, the found components
    std::shared_ptr<AUAudioUnit> audioUnit_;
    std::shared_ptr<AUViewController> viewController_;
    std::string componentName_ = "QLMR: MOQ Ornitone Extension";
    AudioComponentDescription componentDescription_;
    std::vector<AudioComponent> availableAudioUnits_;
    Instantiator instantiator_;
};

// "%#010x": 0x00000002 for 2, and ten zeros for 0 (the alternative form adds
// "0x" only to a value that is not zero).
std::string componentFlagsText(std::uint32_t flags);
