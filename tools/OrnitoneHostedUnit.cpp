#include "tools/OrnitoneHostedUnit.h"

#include "tools/HostRenderer.h"
#include "core/script/ScriptTypes.h"
#include "platform/audio/AVAudioUnitComponentManager.h"
#include "platform/audio/AudioUnitCalls.h"
#include "platform/dispatch/RunLoop.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>

namespace {
// The plug-in's parameter tree: 128 parameters from 0 to 1.
constexpr std::uint32_t ORNITONE_PARAMETER_COUNT = 128;

std::string componentText(const AudioComponentDescription& d) {
    return "'" + fourCharCodeText(d.componentType) + "' '" + fourCharCodeText(d.componentSubType) + "' '" +
           fourCharCodeText(d.componentManufacturer) + "'";
}

struct Loading {
    std::mutex mutex;
    std::shared_ptr<AUAudioUnit> unit;
    std::optional<NSError> error;
    std::atomic<bool> done{false};
};
} // namespace

AudioComponentDescription ornitoneComponentDescription() {
    return {fourCharCode("aumf"), fourCharCode("mqOr"), fourCharCode("QLMR"), 0, 0};
}

void checkOrnitoneParameter(const HostParameterSetting& setting) {
    requireParameterInRange(setting, setting.address < ORNITONE_PARAMETER_COUNT, 0.0, 1.0);
}

HostedUnit makeOrnitoneHostedUnit() {
    const AudioComponentDescription description = ornitoneComponentDescription();
    if (AVAudioUnitComponentManager::sharedAudioUnitComponentManager().componentsMatchingDescription(description).empty())
        throw HostUnitUnavailable("no audio unit " + componentText(description) + " is registered");

    auto loading = std::make_shared<Loading>();
    AUAudioUnit::instantiateWithComponentDescription(
        description, 0, [loading](std::shared_ptr<AUAudioUnit> unit, const NSError* error) {
            {
                std::lock_guard lock(loading->mutex);
                loading->unit = std::move(unit);
                if (error) loading->error = *error;
            }
            loading->done.store(true);
        });
    // What the plug-in posts to the main run loop while it loads runs meanwhile.
    while (!loading->done.load()) dispatch::RunLoop::main().runFor(std::chrono::milliseconds(5));
    dispatch::RunLoop::main().drain();

    std::lock_guard lock(loading->mutex);
    // Running out of memory or of threads is no fault of the unit: status 1, not 2.
    if (!loading->unit && loading->error && loading->error->domain == NSPOSIXErrorDomain &&
        (loading->error->code == ENOMEM || loading->error->code == EAGAIN))
        throw HostRenderError("the audio unit could not be made: " +
                              std::string(loading->error->code == ENOMEM ? "memory ran out"
                                                                         : "resources ran out (" +
                                                                               loading->error->localizedDescription() + ")"));
    if (!loading->unit)
        throw HostUnitUnavailable("the audio unit could not be loaded: " +
                                  (loading->error ? loading->error->localizedDescription() : std::string("no unit")));
    HostedUnit hosted;
    hosted.unit = loading->unit;
    // A host hands a script to the unit the way it restores a saved state: as the
    // state's script link, which the unit compiles.
    hosted.compileScript = [unit = hosted.unit](const std::string& path) {
        auto state = unit->fullState();
        if (!state) throw HostRenderError("the unit keeps no state to link a script into");
        state->set("link", path);
        unit->setFullState(std::move(state));
    };
    // The unit says through its own property whether its script ran; a unit that
    // cannot say is taken at its word that nothing went wrong.
    hosted.scriptProblem = [unit = hosted.unit]() -> std::optional<std::string> {
        std::int32_t state = 0;
        std::uint32_t size = sizeof state;
        if (unit->getPropertyValue(kOrnitoneProperty_ScriptRunState, kAudioUnitScope_Global, 0, &state, &size) !=
            noErr)
            return std::nullopt;
        switch (static_cast<ScriptRunState>(state)) {
        case ScriptRunState::Running:
            return std::nullopt;
        case ScriptRunState::Pending:
            return "the script never started";
        case ScriptRunState::NotBuilt:
            return "the script did not compile";
        case ScriptRunState::Stopped:
            break;
        }
        return "the script was switched off by an error";
    };
    return hosted;
}
