#pragma once
// What a plug-in library hands its host: the principal object that makes the
// plug-in's audio units and, when a host asks, their view controller; and the C
// entry through which the host gets it.
// Thread contract: the host calls the entry, createAudioUnit and viewController on
// its loading worker thread; a principal must make no widget or other thread-bound
// object there.

#include "platform/audio/AudioComponentDescription.h"
#include "platform/foundation/NSError.h"

#include <cstdint>
#include <memory>
#include <string>

class AUAudioUnit;

// What a host gets for a view request: the base of every view controller, known
// here without the window library, so a host that never asks for a view never
// loads one. A host with a window casts it to its view-controller type.
class AUViewControllerBase {
public:
    virtual ~AUViewControllerBase();
};

class AUAudioUnitFactory {
public:
    virtual ~AUAudioUnitFactory();
    // A new, initialised unit for the description, or null with `outError` set.
    virtual std::shared_ptr<AUAudioUnit> createAudioUnit(const AudioComponentDescription& description,
                                                         NSError* outError = nullptr) = 0;
    // The view controller of the units this principal made, or null for a plug-in
    // without one (the default) or whose view could not be made. A plug-in may load
    // its view code only here, on the first request.
    virtual std::shared_ptr<AUViewControllerBase> viewController();
};

// A principal whose viewController() answers null says why with one line, on the
// thread of that call: the line goes to the error stream, and the view request hands
// it to a host that asks why (a window shows it where the view would be).
void reportViewControllerFailure(const std::string& line);

// The version of this platform interface a host offers to a plug-in's entry.
// A plug-in built against another layout of the shared types answers null.
constexpr std::uint32_t AU_PLATFORM_INTERFACE_VERSION = 2;

// A plug-in library's entry, named by its component manifest: for the version it
// was built for, it stores a new principal in the host's empty `principal`; for
// another version it leaves `principal` alone (its layout may differ). The plug-in
// makes the owner itself, so a principal that hands out shared references to
// itself (a view controller does) is owned from birth.
extern "C" {
typedef void (*AudioComponentEntryPoint)(std::uint32_t platformInterfaceVersion,
                                         std::shared_ptr<AUAudioUnitFactory>* principal);
}
