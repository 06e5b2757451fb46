#pragma once
// What the parameter and template views use of the plug-in view controller: its
// parameter list, its audio unit and the flag that keeps the window's pan gesture
// still while a view is dragged. GUI thread. Views hold it weakly: the controller
// owns them.

#include "platform/audio/AUAudioUnit.h"
#include "platform/audio/AUParameter.h"

#include <memory>
#include <vector>

class AudioUnitViewControllerBase {
public:
    virtual ~AudioUnitViewControllerBase() = default;
    // Entry i is the parameter of row i; empty before the controller connects to its unit.
    virtual std::vector<std::shared_ptr<AUParameter>> getParameters() const = 0;
    // None before a host asked for the unit.
    virtual std::shared_ptr<AUAudioUnit> getAudioUnit() const = 0;

    bool touchesLocked = false;
};
