#pragma once
// What a plug-in library hands its host: the principal object that makes the
// plug-in's audio units, and the C entry through which the host gets it.
// Thread contract: the host calls the entry and createAudioUnit on its loading
// worker thread; a principal must make no widget or other thread-bound object there.

#include "platform/audio/AudioComponentDescription.h"
#include "platform/foundation/NSError.h"

#include <cstdint>
#include <memory>

class AUAudioUnit;

class AUAudioUnitFactory {
public:
    virtual ~AUAudioUnitFactory() = default;
    // A new, initialised unit for the description, or null with `outError` set.
    virtual std::shared_ptr<AUAudioUnit> createAudioUnit(const AudioComponentDescription& description,
                                                         NSError* outError = nullptr) = 0;
};

// The version of this platform interface a host offers to a plug-in's entry.
// A plug-in built against another layout of the shared types answers null.
constexpr std::uint32_t AU_PLATFORM_INTERFACE_VERSION = 1;

// A plug-in library's entry, named by its component manifest: for the version
// it was built for, a new principal (owned by the caller), else null.
extern "C" {
typedef AUAudioUnitFactory* (*AudioComponentEntryPoint)(std::uint32_t platformInterfaceVersion);
}
