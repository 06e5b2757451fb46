#pragma once
// The plug-in's audio unit as the headless host hosts it: found in the component
// registry and instantiated through it, as any host loads a plug-in.

#include "tools/HostProgram.h"

// The component the host asks for: 'aumf' / 'mqOr' / 'QLMR'.
AudioComponentDescription ornitoneComponentDescription();

// Instantiates the unit through the registry, draining the main run loop while
// it loads; throws HostUnitUnavailable when there is no such component or it
// fails to load.
HostedUnit makeOrnitoneHostedUnit();

// The unit's 128 parameters (addresses 0 to 127, values 0 to 1), checked before it exists.
void checkOrnitoneParameter(const HostParameterSetting& setting);
