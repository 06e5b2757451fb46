#pragma once
// The plug-in's principal, what its entry hands a host: it makes the audio unit
// and, on the first view request, loads the view library and has it make the
// window's controller. It links no window code, so a host that only renders maps
// none of the window's libraries.
// Threads: the host calls it on its component worker thread; both calls are
// serialised here. The unit owns its principal, so the principal keeps the unit
// weakly; it keeps the controller it was given, which keeps the unit weakly too.

#include "audiounit/MOQ_Ornitone_Extension_AudioUnit.h"
#include "platform/audio/AUAudioUnitFactory.h"

#include <memory>
#include <mutex>
#include <string>

class OrnitoneExtensionPrincipal : public AUAudioUnitFactory {
public:
    // `viewLibrary`: the full path of the view library to load on the first view request.
    explicit OrnitoneExtensionPrincipal(std::string viewLibrary);

    // A new unit, linked to the controller if a view was made; null with `outError`
    // set when the unit refuses the description (an earlier unit stays).
    std::shared_ptr<AUAudioUnit> createAudioUnit(const AudioComponentDescription& description,
                                                 NSError* outError = nullptr) override;
    // The controller, made on the first call for the unit this principal made last;
    // null, with the cause on the error stream and for the view request's answer,
    // when the view library cannot be loaded or refuses (the next request tries again).
    std::shared_ptr<AUViewControllerBase> viewController() override;

private:
    // Calls the view library's entry for `unit`, with the present controller if any.
    bool callViewEntry(const std::shared_ptr<ViewedAudioUnit>& unit);

    std::mutex mutex_;
    const std::string viewLibrary_;
    std::weak_ptr<MOQ_Ornitone_Extension_AudioUnit> unit_;
    std::shared_ptr<AUViewControllerBase> controller_;
};

// The full path of `name` in the folder of the library that holds this code (the
// plug-in library), or empty when that folder cannot be found.
std::string besideOwnLibrary(const std::string& name);
