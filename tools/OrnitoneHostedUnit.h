#pragma once
// The plug-in's audio unit as the headless host hosts it.

#include "tools/HostProgram.h"

// The component the host asks for: 'aumf' / 'mqOr' / 'QLMR'.
AudioComponentDescription ornitoneComponentDescription();

// Creates the unit directly (throws std::runtime_error when it refuses). Once the
// plug-in's factory exists, this goes through the component registry instead.
HostedUnit makeOrnitoneHostedUnit();

// The unit's 128 parameters (addresses 0 to 127, values 0 to 1), checked before it exists.
void checkOrnitoneParameter(const HostParameterSetting& setting);
