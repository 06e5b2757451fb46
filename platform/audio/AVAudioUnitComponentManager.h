#pragma once
// The component registry as hosts list it: the components that match a
// description, in registry order, with their names and versions.
// Thread contract: any thread but the render thread.

#include "platform/audio/AudioComponent.h"

#include <vector>

class AVAudioUnitComponent {
public:
    explicit AVAudioUnitComponent(AudioComponent component) : component_(std::move(component)) {}

    const AudioComponentDescription& audioComponentDescription() const { return component_->description; }
    const std::string& name() const { return component_->name; }
    const std::string& manufacturerName() const { return component_->manufacturer; }
    std::uint32_t version() const { return component_->version; }
    const AudioComponent& audioComponent() const { return component_; }

private:
    AudioComponent component_;
};

class AVAudioUnitComponentManager {
public:
    static AVAudioUnitComponentManager& sharedAudioUnitComponentManager();
    // 0 in the description's codes is a wildcard; flags compare under its mask.
    std::vector<AVAudioUnitComponent> componentsMatchingDescription(const AudioComponentDescription& description) const;

private:
    AVAudioUnitComponentManager() = default;
};
