/*
 * Adds the platform's three built-in units to the shared component registry, each with a display
 * name, a manufacturer label, version 0x00010000 and a factory for its unit class.
 */
#include "platform/engine/units/SystemAudioUnits.h"

#include "platform/engine/units/MIDISynthUnit.h"
#include "platform/engine/units/PassThroughUnit.h"
#include "platform/engine/units/PeakLimiterUnit.h"

#include <mutex>


void registerSystemAudioUnits() {
    // call_once keeps repeated or concurrent calls from registering anything twice and keeps the
    // registration order fixed.
    static std::once_flag once;
    std::call_once(once, [] {
        auto& registry = AudioComponentRegistry::shared();
        registry.registerComponent({PASS_THROUGH_DESCRIPTION, "Pass Through", "MOQ", 0x00010000,
                                    audioComponentFactory<PassThroughUnit>()});
        registry.registerComponent({MIDI_SYNTH_DESCRIPTION, "MIDI Synth", "System", 0x00010000,
                                    audioComponentFactory<MIDISynthUnit>()});
        registry.registerComponent({PEAK_LIMITER_DESCRIPTION, "Peak Limiter", "System", 0x00010000,
                                    audioComponentFactory<PeakLimiterUnit>()});
    });
}
