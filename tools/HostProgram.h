#pragma once
// The headless host as a whole, apart from which unit it hosts: options, input
// files, unit set-up, rendering, output. main() supplies the unit.

#include "tools/HostOptions.h"
#include "platform/audio/AUAudioUnit.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A created and initialised unit plus the few things the host needs beyond the
// audio-unit interface.
struct HostedUnit {
    std::shared_ptr<AUAudioUnit> unit;
    // Compiles a script through the unit; empty when the unit takes no scripts.
    std::function<void(const std::string& path)> compileScript;
    // Runs on the main thread after the unit did its work (its creation, the
    // set-up, every render call), before the main run loop is drained.
    std::function<void()> afterUnitWork;
    // Runs on the host's render thread as that thread ends.
    std::function<void()> renderThreadExit;
    // Asked once rendering is over, before the render resources go: why the
    // unit's script did not run to the end, none when it did (or takes none).
    std::function<std::optional<std::string>()> scriptProblem;
};

// The unit is not registered or could not be loaded: the host ends with status 2
// before anything is written, without the usage text.
struct HostUnitUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Creates the unit (after the Documents folder is set); throws HostUnitUnavailable
// or another std::runtime_error when it cannot.
using HostUnitFactory = std::function<HostedUnit()>;

// Exit statuses.
constexpr int HOST_EXIT_OK = 0;
constexpr int HOST_EXIT_FAILED = 1;    // the unit could not be made, allocated or rendered, its script failed, or memory ran out
constexpr int HOST_EXIT_USAGE = 2;     // bad options or unreadable input; nothing written

// Checks a --param setting before the unit exists, so that a refused option
// leaves nothing written (creating a unit may already write, e.g. install files).
// Throws HostUsageError; may be empty when the unit's parameters are only known
// once it exists (they are checked then).
using HostParameterCheck = std::function<void(const HostParameterSetting&)>;

// Throws HostUsageError unless the setting names an existing parameter and lies
// within [minValue, maxValue].
void requireParameterInRange(const HostParameterSetting& setting, bool exists, double minValue, double maxValue);

// Runs the host with argv[1...]. Messages go to stderr prefixed "moq-host: ";
// "--help" prints the usage on stdout and ends with status 0.
int runHost(const std::vector<std::string>& arguments, const HostUnitFactory& makeUnit,
            const HostParameterCheck& checkParameter = {});
