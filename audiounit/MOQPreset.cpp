/*
 * Holds a preset as a PresetPatch and routes reported parameters to one listener. The process-wide
 * delegate sits behind a mutex. A thread-local slot set by ListenerScope overrides it for the
 * current thread; scopes nest, and each restores the slot it found. makeFrom with a tree copies
 * the current values group by group. The dictionary and file methods pass straight to the patch.
 */
#include "audiounit/MOQPreset.h"

#include "support/Extensions.h"

#include <mutex>

namespace {
std::mutex delegateMutex;
std::shared_ptr<MOQPresetDelegate> sharedDelegate;

// active tells an open scope with a null listener apart from no scope at all: the first silences
// reads, the second lets them reach the delegate.
struct ThreadListener {
    bool active = false;
    MOQPresetDelegate* listener = nullptr;
};
thread_local ThreadListener threadListener;
} // namespace

// The slot is saved as found so the destructor can restore it; an inner scope thus ends without
// closing an outer one.
MOQPreset::ListenerScope::ListenerScope(MOQPresetDelegate* listener)
    : previous_(threadListener.listener), hadPrevious_(threadListener.active) {
    threadListener = {true, listener};
}

MOQPreset::ListenerScope::~ListenerScope() { threadListener = {hadPrevious_, previous_}; }

MOQPreset::MOQPreset() : patch_(std::make_unique<PresetPatch>(this)) {}

// Returns a copy of the shared pointer taken under the lock, so the caller can keep using that
// delegate even if another thread replaces it meanwhile.
std::shared_ptr<MOQPresetDelegate> MOQPreset::delegate() {
    std::lock_guard lock(delegateMutex);
    return sharedDelegate;
}

void MOQPreset::setDelegate(std::shared_ptr<MOQPresetDelegate> delegate) {
    std::lock_guard lock(delegateMutex);
    sharedDelegate = std::move(delegate);
}

void MOQPreset::foundParameter(std::int64_t group, const std::string& identifier, AUParameterAddress address,
                               AUValue value) {
    // An open scope always wins, even with a null listener: the parameter is then dropped instead
    // of going to the delegate.
    if (threadListener.active) {
        if (threadListener.listener) threadListener.listener->onFoundParameter(group, identifier, address, value);
        return;
    }
    if (auto d = delegate()) d->onFoundParameter(group, identifier, address, value);
}

void MOQPreset::setDescription(const AudioComponentDescription& description, std::int64_t version,
                               const std::string& name) {
    componentDescription = description;
    patch_->type = description.componentType;
    patch_->manufacturer = description.componentManufacturer;
    patch_->subtype = description.componentSubType;
    patch_->version = version;
    patch_->name = name;
}

bool MOQPreset::checkDescription(const AudioComponentDescription& description, std::int64_t) const {
    return componentDescription.componentManufacturer == description.componentManufacturer &&
           componentDescription.componentType == description.componentType &&
           componentDescription.componentSubType == description.componentSubType;
}

void MOQPreset::makeFrom(const std::shared_ptr<AUParameterGroup>& tree) {
    if (!tree) {
        safeprint("MOQPreset::makeFrom() : The parameter group has no children.");
        return;
    }
    appendGroups(*tree);
}

void MOQPreset::appendGroups(const AUParameterGroup& parent) {
    // Depth first: each group is saved before the groups beneath it, so a nested group follows its
    // parent in the patch's group list.
    for (const auto& child : parent.children()) {
        auto group = std::dynamic_pointer_cast<AUParameterGroup>(child);
        if (!group) continue; // parameters directly under the tree belong to no group
        auto saved = std::make_shared<PresetGroup>();
        saved->identifier = group->identifier();
        for (const auto& param : group->allParameters()) {
            auto p = std::make_shared<PresetParam>();
            p->address = param->address();
            p->identifier = param->identifier();
            p->value = param->value();
            saved->params.push_back(std::move(p));
        }
        patch_->groups.push_back(std::move(saved));
        appendGroups(*group);
    }
}

// An absent state leaves the patch as it is.
void MOQPreset::makeFrom(const std::optional<foundation::PropertyListDictionary>& state) {
    if (state) patch_->fromDictionary(*state);
}

foundation::PropertyListDictionary MOQPreset::getDictionary() { return patch_->toDictionary(); }

void MOQPreset::save(const foundation::URL& url) { patch_->saveToFile(url); }

void MOQPreset::load(const foundation::URL& url) { patch_->loadFromFile(url); }
