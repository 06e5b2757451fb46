/*
 * Lists the registry components that match a description, each wrapped in a host-facing component
 * object, through a single function-local manager.
 */
#include "platform/audio/AVAudioUnitComponentManager.h"

AVAudioUnitComponentManager& AVAudioUnitComponentManager::sharedAudioUnitComponentManager() {
    static AVAudioUnitComponentManager manager;
    return manager;
}

std::vector<AVAudioUnitComponent> AVAudioUnitComponentManager::componentsMatchingDescription(
    const AudioComponentDescription& description) const {
    std::vector<AVAudioUnitComponent> found;
    // Results keep the registry's search order.
    for (auto& component : AudioComponentRegistry::shared().componentsMatching(description))
        found.emplace_back(std::move(component));
    return found;
}
