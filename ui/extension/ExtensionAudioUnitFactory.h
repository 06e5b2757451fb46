#pragma once
// The plug-in's principal as its library hands it to a host: it makes the
// plug-in's audio unit. It holds nothing of the units it makes, so a unit may
// keep it alive without a cycle.
// Thread contract: created and asked on the host's loading thread; makes no widget.

#include "platform/audio/AUAudioUnitFactory.h"

class ExtensionAudioUnitFactory : public AUAudioUnitFactory {
public:
    std::shared_ptr<AUAudioUnit> createAudioUnit(const AudioComponentDescription& description,
                                                 NSError* outError) override;
};
