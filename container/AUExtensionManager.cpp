/*
 * Finds the plug-in through the component registry and brings it into the engine player. make
 * builds the manager and at once queues the search, which stores the matches, logs the first and
 * passes its description to the instantiator. The instantiator's callback keeps the node's audio
 * unit under mutex_ and asks auEngine_ to connect the node; connect's completion tells the
 * delegate of the node, then runs onFoundComponent, which ends with onEngineInitialized. Each
 * failure checked here prints a line and ends the chain, so neither delegate call arrives.
 */
#include "container/AUExtensionManager.h"

#include "container/ContainerOutput.h"
#include "platform/dispatch/GlobalQueue.h"
#include "support/Extensions.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

using container::printLine;
using container::printText;

namespace {

// The search key: the plug-in, a music effect.
constexpr AudioComponentDescription PLUGIN_DESCRIPTION{fourCharCode("aumf"), fourCharCode("mqOr"),
                                                       fourCharCode("QLMR"), 2, 0};

std::string codeText(std::uint32_t code) { return UInt32::stringValue(code); }

std::string describe(const AudioComponentDescription& d) {
    return "AudioComponentDescription(componentType: " + codeText(d.componentType) +
           ", componentSubType: " + codeText(d.componentSubType) +
           ", componentManufacturer: " + codeText(d.componentManufacturer) +
           ", componentFlags: " + std::to_string(d.componentFlags) +
           ", componentFlagsMask: " + std::to_string(d.componentFlagsMask) + ")";
}

// Picks the node class from the component type alone: an instrument for "aumu", an effect for
// "aufx" and "aumf" (so PLUGIN_DESCRIPTION yields an effect node), and a plain AVAudioUnit for any
// other type.
std::shared_ptr<AVAudioUnit> nodeFor(const AudioComponentDescription& description) {
    const auto type = description.componentType;
    if (type == fourCharCode("aumu")) return std::make_shared<AVAudioUnitMIDIInstrument>(description);
    if (type == fourCharCode("aufx") || type == fourCharCode("aumf"))
        return std::make_shared<AVAudioUnitEffect>(description);
    return std::make_shared<AVAudioUnit>(description);
}

} // namespace

std::string componentFlagsText(std::uint32_t flags) {
    char text[16];
    // The widest result, 0xffffffff, is ten characters plus the terminator, so 16 bytes always
    // suffice.
    std::snprintf(text, sizeof text, "%#010x", flags);
    return text;
}

AUExtensionManager::Instantiator AUExtensionManager::registryInstantiator() {
    return [](const AudioComponentDescription& description, InstantiationHandler handler) {
        // Each call queues one job on the global queue, and that job calls the handler exactly
        // once, whichever branch it takes.
        dispatch::globalAsync([description, handler = std::move(handler)] {
            auto node = nodeFor(description);
            // A node whose audio unit could not be made is reported as none with
            // kAudioComponentErr_InvalidComponent; success passes an empty NSError.
            if (!node->auAudioUnit()) {
                handler(nullptr, NSError::osStatus(kAudioComponentErr_InvalidComponent));
                return;
            }
            handler(std::move(node), NSError{});
        });
    };
}

std::shared_ptr<AUExtensionManager> AUExtensionManager::make(std::shared_ptr<AUExtensionManagerDelegate> delegate,
                                                             std::shared_ptr<AUEnginePlayer> player,
                                                             Instantiator instantiator) {
    if (!player) player = std::make_shared<AUEnginePlayer>();
    std::shared_ptr<AUExtensionManager> manager(
        new AUExtensionManager(std::move(delegate), std::move(player), std::move(instantiator)));
    // The search uses shared_from_this, which works only once the shared_ptr above owns the
    // manager; from the constructor it would throw std::bad_weak_ptr.
    manager->loadForRelease();
    return manager;
}

AUExtensionManager::AUExtensionManager(std::shared_ptr<AUExtensionManagerDelegate> delegate,
                                       std::shared_ptr<AUEnginePlayer> player, Instantiator instantiator)
    : auEngine_(std::move(player)), delegate_(std::move(delegate)), componentDescription_(PLUGIN_DESCRIPTION),
      instantiator_(std::move(instantiator)) {}

std::shared_ptr<AUAudioUnit> AUExtensionManager::audioUnit() const {
    std::lock_guard lock(mutex_);
    return audioUnit_;
}

std::shared_ptr<AUViewController> AUExtensionManager::viewController() const {
    std::lock_guard lock(mutex_);
    return viewController_;
}

void AUExtensionManager::setViewController(std::shared_ptr<AUViewController> controller) {
    std::lock_guard lock(mutex_);
    viewController_ = std::move(controller);
}

std::vector<AudioComponent> AUExtensionManager::availableAudioUnits() const {
    std::lock_guard lock(mutex_);
    return availableAudioUnits_;
}

std::vector<Preset> AUExtensionManager::presets() const {
    std::vector<Preset> out;
    // audioUnit() copies the pointer under the lock, so the unit is used afterwards without
    // mutex_; no unit gives an empty list.
    if (auto unit = audioUnit())
        for (const auto& preset : unit->factoryPresets()) out.push_back(Preset(std::make_shared<AUAudioUnitPreset>(preset)));
    return out;
}

std::optional<Preset> AUExtensionManager::currentPreset() const {
    auto unit = audioUnit();
    if (!unit) return std::nullopt;
    auto preset = unit->currentPreset();
    if (!preset) return std::nullopt;
    return Preset(std::make_shared<AUAudioUnitPreset>(*preset));
}

void AUExtensionManager::setCurrentPreset(const std::optional<Preset>& preset) {
    auto unit = audioUnit();
    if (!unit) return;
    // A Preset without an audioUnitPreset clears the unit's current preset, just as an empty
    // optional does.
    if (preset && preset->audioUnitPreset)
        unit->setCurrentPreset(*preset->audioUnitPreset);
    else
        unit->setCurrentPreset(std::nullopt);
}

bool AUExtensionManager::togglePlayback() { return auEngine_->toggle(); }

void AUExtensionManager::cleanup() { auEngine_->finalize(); }

void AUExtensionManager::connectParametersToControls() {
    if (!audioUnit()) printLine("WARNING: Audio unit is nil (yet?).");
}

void AUExtensionManager::loadForRelease() {
    printLine("NOTE: WE ARE IN AUDIO UNIT RELEASE MODE. ENSURE THE STORYBOARD CONNECTIONS ARE VALID!");
    // self keeps the manager alive through the search, the instantiation callback and connect's
    // completion.
    dispatch::globalAsync([self = shared_from_this()] {
        auto found = AudioComponentRegistry::shared().componentsMatching(self->componentDescription_);
        {
            std::lock_guard lock(self->mutex_);
            // Stored even when empty, so availableAudioUnits shows the search's outcome; only the
            // first match is used.
            self->availableAudioUnits_ = found;
        }
        if (found.empty()) {
            printLine("ERROR: There were no audio units found.");
            return;
        }
        self->selectfoundComponent(found.front(), [self] { self->onFoundComponent(); });
    });
}

void AUExtensionManager::selectfoundComponent(const AudioComponent& component, std::function<void()> completionHandler) {
    // A null component ends the chain: the completion is dropped, so onEngineInitialized never
    // reaches the delegate.
    if (!component) {
        printLine("ERROR: Component is nil.");
        return;
    }
    printLine("AUExtensionManager: Loaded component has following properties.");
    log(component->description);
    selectAudioUnitWithComponentDescription(component->description, std::move(completionHandler));
}

void AUExtensionManager::log(const AudioComponentDescription& description) {
    // program_invocation_short_name is the GNU C library's name of the running program without its
    // directory.
    printText("\nProcess Name: " + std::string(program_invocation_short_name) + " PID: " + std::to_string(getpid()) +
              "\n\n");
    printText("AUExtension (\ntype: " + codeText(description.componentType) +
              "\nsubtype: " + codeText(description.componentSubType) +
              "\nmanufacturer: " + codeText(description.componentManufacturer) +
              "\nflags: " + componentFlagsText(description.componentFlags) + "\n)\n");
}

void AUExtensionManager::selectAudioUnitWithComponentDescription(
    const std::optional<AudioComponentDescription>& description, std::function<void()> completionHandler) {
    if (!description) {
        printLine("Error: Component description is nil.");
        return;
    }
    // The description is copied because the callback may run on another thread after this call
    // returns; the NSError is ignored, and only a missing node counts as failure.
    instantiator_(*description, [self = shared_from_this(), description = *description,
                                 completionHandler = std::move(completionHandler)](std::shared_ptr<AVAudioUnit> node,
                                                                                   NSError) {
        if (!node) {
            printLine(describe(description));
            printLine("Error: Could not instantiate audio unit.");
            return;
        }
        printLine("AUExtensionManager: Audio unit was found, making connections now ...");
        auto unit = node->auAudioUnit();
        if (unit) unit->setContextName(std::string("running in distribution host"));
        {
            // Kept, so that presets, the current preset and the parameter hook-up reach it.
            std::lock_guard lock(self->mutex_);
            // Stored before connect, so presets and currentPreset already find the unit when the
            // delegate hears of the node.
            self->audioUnit_ = unit;
        }
        // The delegate's onFoundComponent comes first, then completionHandler, which from the
        // search is onFoundComponent here and so onEngineInitialized; delegate_ is set only in the
        // constructor, so it is read without mutex_.
        self->auEngine_->connect(node, [self, node, completionHandler] {
            printLine("AUExtensionManager: Performed audio unit connection.");
            if (self->delegate_) self->delegate_->onFoundComponent(node);
            completionHandler();
        });
    });
}

void AUExtensionManager::onFoundComponent() {
    connectParametersToControls();
    if (delegate_) delegate_->onEngineInitialized();
}
