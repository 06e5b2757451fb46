#pragma once
// The component registry: which audio units this process can make, found by
// component description. Entries registered in process carry a factory; the
// registry hands out the first match in registration order.
// Thread contract: every call may come from any thread except the render thread
// (the registry takes a mutex); factories run on the calling thread, outside it.

#include "platform/audio/AudioComponentDescription.h"
#include "platform/audio/RenderTypes.h"
#include "platform/foundation/NSError.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AUAudioUnit;

// Makes a unit of the entry's own description (a search may hold wildcards);
// the unit comes back initialised, or null with the error set.
using AudioComponentFactory = std::function<std::shared_ptr<AUAudioUnit>(
    const AudioComponentDescription& description, AudioComponentInstantiationOptions options, NSError* outError)>;

// The factory of a unit class that is default-constructible and finishes its
// construction in initWithComponentDescription.
template <class Unit> AudioComponentFactory audioComponentFactory() {
    return [](const AudioComponentDescription& description, AudioComponentInstantiationOptions options,
              NSError* outError) -> std::shared_ptr<AUAudioUnit> {
        auto unit = std::make_shared<Unit>();
        if (!unit->initWithComponentDescription(description, options, outError)) return nullptr;
        return unit;
    };
}

struct AudioComponentEntry {
    AudioComponentDescription description; // the flags mask of an entry is unused
    std::string name;                       // "Peak Limiter"
    std::string manufacturer;               // "System"
    std::uint32_t version = 0x00010000;     // major in the high 16 bits
    AudioComponentFactory factory;

    // "Manufacturer: Name", as component listings show it.
    std::string componentName() const { return manufacturer + ": " + name; }
};

// A registered component. The entry stays alive while a unit made from it lives,
// also after it has been removed from the registry.
using AudioComponent = std::shared_ptr<const AudioComponentEntry>;

// Whether an entry answers a search: 0 in the search's type, subtype or
// manufacturer matches anything; the flags are compared under the search's mask.
bool audioComponentMatches(const AudioComponentDescription& search, const AudioComponentDescription& entry);

class AudioComponentRegistry {
public:
    static AudioComponentRegistry& shared();

    // Appends an entry (or puts it in front of all others) and returns it.
    AudioComponent registerComponent(AudioComponentEntry entry, bool inFront = false);
    // Takes an entry out of the searches; false when it is not registered.
    bool remove(const AudioComponent& component);

    // The first match after `previous` (from the start when null), or null.
    AudioComponent findNext(const AudioComponent& previous, const AudioComponentDescription& search) const;
    std::vector<AudioComponent> componentsMatching(const AudioComponentDescription& search) const;
    std::size_t count(const AudioComponentDescription& search) const { return componentsMatching(search).size(); }

    // Makes a unit of the component: calls its factory and tells the unit which
    // component it came from. Null (error -3000, invalid component) when the
    // entry has no factory or the factory fails.
    static std::shared_ptr<AUAudioUnit> instantiate(const AudioComponent& component,
                                                    AudioComponentInstantiationOptions options = 0,
                                                    NSError* outError = nullptr);
    // The first match, made; null when nothing matches or making fails.
    std::shared_ptr<AUAudioUnit> instantiateFirstMatch(const AudioComponentDescription& description,
                                                       AudioComponentInstantiationOptions options = 0,
                                                       NSError* outError = nullptr) const;

    // The whole list, for tests that put fakes in front or hide entries and
    // put everything back afterwards.
    std::vector<AudioComponent> snapshot() const;
    void restore(std::vector<AudioComponent> entries);

private:
    AudioComponentRegistry() = default;
    struct State;
    State& state() const;
};

constexpr OSStatus kAudioComponentErr_InvalidComponent = -3000; // "bad component", as the platform says

// Restores the registry's list when it goes out of scope (tests).
class ScopedAudioComponentRegistry {
public:
    ScopedAudioComponentRegistry() : saved_(AudioComponentRegistry::shared().snapshot()) {}
    ~ScopedAudioComponentRegistry() { AudioComponentRegistry::shared().restore(std::move(saved_)); }
    ScopedAudioComponentRegistry(const ScopedAudioComponentRegistry&) = delete;
    ScopedAudioComponentRegistry& operator=(const ScopedAudioComponentRegistry&) = delete;

private:
    std::vector<AudioComponent> saved_;
};
