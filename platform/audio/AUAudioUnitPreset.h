#pragma once
// A preset as hosts see it: a number (0 or more for factory presets, negative for
// user presets) and a name.

#include "platform/audio/RenderTypes.h"

#include <string>

struct AUAudioUnitPreset {
    NSInteger number = 0;
    std::string name;

    bool operator==(const AUAudioUnitPreset&) const = default;
    // "<AUAudioUnitPreset: 3 \"Warm\">"
    std::string description() const { return "<AUAudioUnitPreset: " + std::to_string(number) + " \"" + name + "\">"; }
};
