/*
 * Keeps the process-wide component registry: entries registered in code, followed by entries built
 * from manifests found in component folders. The folder scan runs on the first search and again on
 * rescan. Searches copy both lists under one mutex and match against the copy. Matching treats
 * zero type, subtype and manufacturer codes as wildcards and compares flags under the search's
 * mask. Instantiation runs the entry's factory and tells the resulting unit which entry made it.
 */
#include "platform/audio/AudioComponent.h"

#include "platform/audio/AUAudioUnit.h"

#include "platform/audio/ComponentFolders.h"
#include "platform/audio/ComponentLoader.h"
#include "platform/audio/ComponentManifest.h"
#include "platform/foundation/BoundedFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>

bool audioComponentMatches(const AudioComponentDescription& search, const AudioComponentDescription& entry) {
    if (search.componentType != 0 && search.componentType != entry.componentType) return false;
    if (search.componentSubType != 0 && search.componentSubType != entry.componentSubType) return false;
    if (search.componentManufacturer != 0 && search.componentManufacturer != entry.componentManufacturer)
        return false;
    // With componentFlagsMask 0, both sides of the test are 0, so flags never exclude an entry.
    return (entry.componentFlags & search.componentFlagsMask) == (search.componentFlags & search.componentFlagsMask);
}

// Shared state: entries registered in code, the entries from the last folder scan, and whether a
// scan has run.
struct AudioComponentRegistry::State {
    mutable std::mutex mutex;
    std::vector<AudioComponent> entries;
    bool scanned = false;
    std::vector<AudioComponent> manifestEntries;
};

namespace {

namespace fs = std::filesystem;

void skipManifest(const fs::path& manifest, const std::string& why) {
    std::fprintf(stderr, "AudioComponentRegistry: skipped %s: %s\n", manifest.c_str(), why.c_str());
}

std::optional<ComponentManifest> readManifestFile(const fs::path& path) {
    std::string bytes;
    // Reads at most COMPONENT_MANIFEST_MAX_BYTES. Every failure is logged and gives nullopt, so
    // one bad manifest only skips its own folder.
    switch (foundation::readBoundedFile(path.string(), COMPONENT_MANIFEST_MAX_BYTES, bytes)) {
    case foundation::FileReadStatus::ok: break;
    case foundation::FileReadStatus::missing:
    case foundation::FileReadStatus::notRegularFile: skipManifest(path, "no such file"); return std::nullopt;
    case foundation::FileReadStatus::tooLarge:
        skipManifest(path, "the manifest is larger than " + std::to_string(COMPONENT_MANIFEST_MAX_BYTES) + " bytes");
        return std::nullopt;
    case foundation::FileReadStatus::unreadable:
    case foundation::FileReadStatus::pseudoFile: skipManifest(path, "cannot read it"); return std::nullopt;
    }
    std::string why;
    auto manifest = readComponentManifest(bytes, &why);
    if (!manifest) skipManifest(path, why);
    return manifest;
}

// The components of one folder: its subfolders named "*.component", by name.
void scanFolder(const std::string& folder, std::vector<AudioComponent>& found) {
    std::error_code ec;
    std::vector<fs::path> components;
    // An error opening or advancing the iterator ends the walk quietly, keeping what was found so
    // far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        // An error on one entry makes is_directory false, which skips that entry alone.
        if (it->path().extension() == ".component" && it->is_directory(entryError)) components.push_back(it->path());
    }
    // Sorting by path makes the result independent of the order the directory lists its entries.
    std::sort(components.begin(), components.end());
    for (const auto& component : components) {
        const auto manifest = readManifestFile(component / COMPONENT_MANIFEST_FILE);
        if (!manifest) continue;
        AudioComponentEntry entry;
        entry.description = manifest->description;
        splitComponentName(*manifest, entry.manufacturer, entry.name);
        entry.version = manifest->version;
        entry.factory = manifestComponentFactory(*manifest, component.string());
        found.push_back(std::make_shared<const AudioComponentEntry>(std::move(entry)));
    }
}

std::vector<AudioComponent> scanFolders() {
    std::vector<AudioComponent> found;
    std::vector<std::string> unused;
    const auto folders = audioComponentFolders(&unused);
    // Lines that audioComponentFolders returns in the out list are logged to stderr; only the
    // returned folders are scanned.
    for (const auto& line : unused) std::fprintf(stderr, "AudioComponentRegistry: %s\n", line.c_str());
    for (const auto& folder : folders) scanFolder(folder, found);
    return found;
}

} // namespace

AudioComponentRegistry& AudioComponentRegistry::shared() {
    static AudioComponentRegistry registry;
    return registry;
}

AudioComponentRegistry::State& AudioComponentRegistry::state() const {
    // A function-local static is built once, safely across threads, on first use, and every call
    // returns that same state.
    static State state;
    return state;
}

AudioComponent AudioComponentRegistry::registerComponent(AudioComponentEntry entry, bool inFront) {
    auto component = std::make_shared<const AudioComponentEntry>(std::move(entry));
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // inFront puts the entry ahead of all code-registered entries. Manifest entries still follow
    // every code-registered one in searches.
    if (inFront)
        s.entries.insert(s.entries.begin(), component);
    else
        s.entries.push_back(component);
    return component;
}

bool AudioComponentRegistry::remove(const AudioComponent& component) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Compares pointer identity, so only the exact registered object is removed. Manifest entries
    // are not in this list and give false.
    const auto it = std::find(s.entries.begin(), s.entries.end(), component);
    if (it == s.entries.end()) return false;
    s.entries.erase(it);
    return true;
}

std::vector<AudioComponent> AudioComponentRegistry::searchList() const {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // The first scan runs while the mutex is held, so concurrent first searches wait for one scan
    // instead of each scanning.
    if (!s.scanned) {
        s.manifestEntries = scanFolders();
        s.scanned = true;
    }
    std::vector<AudioComponent> all;
    all.reserve(s.entries.size() + s.manifestEntries.size());
    all.insert(all.end(), s.entries.begin(), s.entries.end());
    all.insert(all.end(), s.manifestEntries.begin(), s.manifestEntries.end());
    return all;
}

void AudioComponentRegistry::rescan() {
    // The scan runs without the lock and its result is swapped in, so searches during a rescan
    // keep seeing the previous list.
    auto found = scanFolders();
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.manifestEntries.swap(found);
    s.scanned = true;
}

AudioComponent AudioComponentRegistry::findNext(const AudioComponent& previous,
                                                const AudioComponentDescription& search) const {
    const auto all = searchList();
    auto it = all.begin();
    // A null previous starts at the front. Otherwise the search resumes right after previous's
    // position in a fresh copy of the list.
    if (previous) {
        it = std::find(all.begin(), all.end(), previous);
        if (it == all.end()) return nullptr; // a removed entry has no successor
        ++it;
    }
    for (; it != all.end(); ++it)
        if (audioComponentMatches(search, (*it)->description)) return *it;
    return nullptr;
}

std::vector<AudioComponent> AudioComponentRegistry::componentsMatching(const AudioComponentDescription& search) const {
    std::vector<AudioComponent> found;
    for (const auto& e : searchList())
        if (audioComponentMatches(search, e->description)) found.push_back(e);
    return found;
}

std::shared_ptr<AUAudioUnit> AudioComponentRegistry::instantiate(const AudioComponent& component,
                                                                 AudioComponentInstantiationOptions options,
                                                                 NSError* outError) {
    // A missing component or factory reports kAudioComponentErr_InvalidComponent when an error
    // slot is given.
    if (!component || !component->factory) {
        if (outError) *outError = NSError::osStatus(kAudioComponentErr_InvalidComponent);
        return nullptr;
    }
    auto unit = component->factory(component->description, options, outError);
    if (!unit) {
        // A null unit with no error code set gets the invalid-component error. A nonzero code set
        // by the factory is kept.
        if (outError && outError->code == 0) *outError = NSError::osStatus(kAudioComponentErr_InvalidComponent);
        return nullptr;
    }
    unit->setComponent(component);
    return unit;
}

std::shared_ptr<AUAudioUnit> AudioComponentRegistry::instantiateFirstMatch(const AudioComponentDescription& description,
                                                                           AudioComponentInstantiationOptions options,
                                                                           NSError* outError) const {
    // Passing null takes the first matching entry in search order.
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
    // Covers only entries registered in code; manifest entries come from scanning, not from
    // restore.
    return s.entries;
}

void AudioComponentRegistry::restore(std::vector<AudioComponent> entries) {
    auto& s = state();
    // old is declared before the lock_guard, so it is destroyed after the lock is released.
    // Replaced entries whose last reference it holds are freed outside the mutex.
    std::vector<AudioComponent> old; // released outside the lock
    std::lock_guard lock(s.mutex);
    old.swap(s.entries);
    s.entries = std::move(entries);
}
