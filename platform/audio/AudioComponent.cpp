#include "platform/audio/AudioComponent.h"

#include "platform/audio/AUAudioUnit.h"

#include <algorithm>
#include <mutex>

bool audioComponentMatches(const AudioComponentDescription& search, const AudioComponentDescription& entry) {
    if (search.componentType != 0 && search.componentType != entry.componentType) return false;
    if (search.componentSubType != 0 && search.componentSubType != entry.componentSubType) return false;
    if (search.componentManufacturer != 0 && search.componentManufacturer != entry.componentManufacturer)
        return false;
    return (entry.componentFlags & search.componentFlagsMask) == (search.componentFlags & search.componentFlagsMask);
}

struct AudioComponentRegistry::State {
    mutable std::mutex mutex;
    std::vector<AudioComponent> entries;
};

AudioComponentRegistry& AudioComponentRegistry::shared() {
    static AudioComponentRegistry registry;
    return registry;
}

AudioComponentRegistry::State& AudioComponentRegistry::state() const {
    static State state;
    return state;
}

AudioComponent AudioComponentRegistry::registerComponent(AudioComponentEntry entry, bool inFront) {
    auto component = std::make_shared<const AudioComponentEntry>(std::move(entry));
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (inFront)
        s.entries.insert(s.entries.begin(), component);
    else
        s.entries.push_back(component);
    return component;
}

bool AudioComponentRegistry::remove(const AudioComponent& component) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    const auto it = std::find(s.entries.begin(), s.entries.end(), component);
    if (it == s.entries.end()) return false;
    s.entries.erase(it);
    return true;
}

AudioComponent AudioComponentRegistry::findNext(const AudioComponent& previous,
                                                const AudioComponentDescription& search) const {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.entries.begin();
    if (previous) {
        it = std::find(s.entries.begin(), s.entries.end(), previous);
        if (it == s.entries.end()) return nullptr; // a removed entry has no successor
        ++it;
    }
    for (; it != s.entries.end(); ++it)
        if (audioComponentMatches(search, (*it)->description)) return *it;
    return nullptr;
}

std::vector<AudioComponent> AudioComponentRegistry::componentsMatching(const AudioComponentDescription& search) const {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    std::vector<AudioComponent> found;
    for (const auto& e : s.entries)
        if (audioComponentMatches(search, e->description)) found.push_back(e);
    return found;
}

std::shared_ptr<AUAudioUnit> AudioComponentRegistry::instantiate(const AudioComponent& component,
                                                                 AudioComponentInstantiationOptions options,
                                                                 NSError* outError) {
    if (!component || !component->factory) {
        if (outError) *outError = NSError::osStatus(kAudioComponentErr_InvalidComponent);
        return nullptr;
    }
    auto unit = component->factory(component->description, options, outError);
    if (!unit) {
        if (outError && outError->code == 0) *outError = NSError::osStatus(kAudioComponentErr_InvalidComponent);
        return nullptr;
    }
    unit->setComponent(component);
    return unit;
}

std::shared_ptr<AUAudioUnit> AudioComponentRegistry::instantiateFirstMatch(const AudioComponentDescription& description,
                                                                           AudioComponentInstantiationOptions options,
                                                                           NSError* outError) const {
    const auto component = findNext(nullptr, description);
    if (!component) {
        if (outError) *outError = NSError::osStatus(kAudioComponentErr_InvalidComponent);
        return nullptr;
    }
    return instantiate(component, options, outError);
}

std::vector<AudioComponent> AudioComponentRegistry::snapshot() const {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.entries;
}

void AudioComponentRegistry::restore(std::vector<AudioComponent> entries) {
    auto& s = state();
    std::vector<AudioComponent> old; // released outside the lock
    std::lock_guard lock(s.mutex);
    old.swap(s.entries);
    s.entries = std::move(entries);
}
