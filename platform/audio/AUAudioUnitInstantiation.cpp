// The asynchronous side of AUAudioUnit: instantiation through the component
// registry and the view request, both answered on the component worker thread.

#include "platform/audio/AUAudioUnit.h"
#include "platform/audio/AUAudioUnitFactory.h"
#include "platform/audio/ComponentWorker.h"

// Defined here so that hosts and plug-ins share one type identity for principals.
AUAudioUnitFactory::~AUAudioUnitFactory() = default;

void AUAudioUnit::instantiateWithComponentDescription(const AudioComponentDescription& description,
                                                      AudioComponentInstantiationOptions options,
                                                      AUAudioUnitInstantiationCompletion completion) {
    runOnComponentWorker([description, options, completion = std::move(completion)] {
        NSError error;
        auto unit = AudioComponentRegistry::shared().instantiateFirstMatch(description, options, &error);
        if (!completion) return;
        if (unit)
            completion(std::move(unit), nullptr);
        else
            completion(nullptr, &error);
    });
}

void AUAudioUnit::setPrincipal(std::shared_ptr<AUAudioUnitFactory> principal) {
    std::lock_guard lock(mutex_);
    principal_ = std::move(principal);
}

void AUAudioUnit::requestViewController(AUViewControllerRequestCompletion completion) {
    std::shared_ptr<AUAudioUnitFactory> principal;
    {
        std::lock_guard lock(mutex_);
        principal = principal_;
    }
    runOnComponentWorker([principal = std::move(principal), completion = std::move(completion)]() mutable {
        if (completion) completion(std::move(principal));
    });
}
