#pragma once
// The factory role of a plug-in's principal class: the host hands it a component
// description and receives the unit made for it. Called on whatever thread the
// host asks from; an implementation only makes and stores the unit there.

#include "platform/audio/AudioComponentDescription.h"
#include "platform/foundation/NSError.h"

#include <memory>

class AUAudioUnit;

class AUAudioUnitFactory {
public:
    virtual ~AUAudioUnitFactory() = default;
    // The new unit, or null with the reason in `outError` (when given).
    virtual std::shared_ptr<AUAudioUnit> createAudioUnit(const AudioComponentDescription& description,
                                                         NSError* outError = nullptr) = 0;
};
