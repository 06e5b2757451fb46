#pragma once
// A preset of the plug-in's audio unit, as the container lists it. Only the
// extension manager makes them.

#include "platform/audio/AUAudioUnitPreset.h"

#include <memory>
#include <string>

class AUExtensionManager;

class Preset {
public:
    std::shared_ptr<AUAudioUnitPreset> audioUnitPreset;

    NSInteger number() const { return audioUnitPreset->number; }
    std::string name() const { return audioUnitPreset->name; }

private:
    friend class AUExtensionManager;
    explicit Preset(std::shared_ptr<AUAudioUnitPreset> preset) : audioUnitPreset(std::move(preset)) {}
};
