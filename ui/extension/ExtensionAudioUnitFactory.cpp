/*
 * Makes each unit by passing the host's description to the audio unit class's own create, with the
 * error pointer passed through unchanged.
 */
#include "ui/extension/ExtensionAudioUnitFactory.h"

#include "audiounit/MOQ_Ornitone_Extension_AudioUnit.h"

std::shared_ptr<AUAudioUnit> ExtensionAudioUnitFactory::createAudioUnit(const AudioComponentDescription& description,
                                                                        NSError* outError) {
    return MOQ_Ornitone_Extension_AudioUnit::create(description, 0, outError);
}
