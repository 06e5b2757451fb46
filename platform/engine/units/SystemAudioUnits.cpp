#include "platform/engine/units/SystemAudioUnits.h"

#include "platform/engine/units/MIDISynthUnit.h"
#include "platform/engine/units/PassThroughUnit.h"
#include "platform/engine/units/PeakLimiterUnit.h"

#include <mutex>

namespace {
template <class Unit> AudioComponentFactory factoryOf() {
    return [](const AudioComponentDescription& description, AudioComponentInstantiationOptions options,
              NSError* outError) -> std::shared_ptr<AUAudioUnit> {
        auto unit = std::make_shared<Unit>();
        if (!unit->initWithComponentDescription(description, options, outError)) return nullptr;
        return unit;
    };
}
} // namespace

void registerSystemAudioUnits() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto& registry = AudioComponentRegistry::shared();
        registry.registerComponent({PASS_THROUGH_DESCRIPTION, "Pass Through", "MOQ", 0x00010000,
                                    factoryOf<PassThroughUnit>()});
        registry.registerComponent({MIDI_SYNTH_DESCRIPTION, "MIDI Synth", "System", 0x00010000,
                                    factoryOf<MIDISynthUnit>()});
        registry.registerComponent({PEAK_LIMITER_DESCRIPTION, "Peak Limiter", "System", 0x00010000,
                                    factoryOf<PeakLimiterUnit>()});
    });
}
