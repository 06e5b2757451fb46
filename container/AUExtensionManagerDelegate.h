#pragma once
// What the extension manager tells its delegate (the main view controller), on
// the thread where the plug-in's instantiation completed.

#include <memory>

class AVAudioUnit;

class AUExtensionManagerDelegate {
public:
    virtual ~AUExtensionManagerDelegate() = default;
    // The plug-in's node, instantiated and connected to the engine player.
    virtual void onFoundComponent(std::shared_ptr<AVAudioUnit> unit) = 0;
    // Right after onFoundComponent and the parameter hook-up.
    virtual void onEngineInitialized() = 0;
};
