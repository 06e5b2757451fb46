#include "tools/OrnitoneHostedUnit.h"

#include "audiounit/MOQ_Ornitone_Extension_AudioUnit.h"
#include "audiounit/MOQ_Ornitone_Extension_Parameters.h"
#include "core/MOQ_Ornitone_ExtensionDSPKernelAdapter.h"


#include <cstdio>
#include <stdexcept>

AudioComponentDescription ornitoneComponentDescription() {
    return {fourCharCode("aumf"), fourCharCode("mqOr"), fourCharCode("QLMR"), 0, 0};
}

void checkOrnitoneParameter(const HostParameterSetting& setting) {
    requireParameterInRange(setting, setting.address < MOQ_Ornitone_Extension_Parameters::kParameterCount, 0.0, 1.0);
}

HostedUnit makeOrnitoneHostedUnit() {
    NSError error;
    auto unit = MOQ_Ornitone_Extension_AudioUnit::create(ornitoneComponentDescription(), 0, &error);
    if (!unit) throw std::runtime_error("the audio unit could not be created: " + error.localizedDescription());

    HostedUnit hosted;
    hosted.unit = unit;
    hosted.compileScript = [unit](const std::string& path) { unit->compileScript(path); };
    // Every line in the kernel's print queue has already been written to standard
    // output, without a line end, when the script printed it; the queue only feeds a
    // log view. So the host empties the queue without printing it again, and ends
    // the open line so that what follows starts on a line of its own.
    hosted.afterUnitWork = [unit] {
        std::optional<std::string> last;
        while (auto line = unit->popPrintedString()) last = std::move(line);
        if (last && (last->empty() || last->back() != '\n')) std::fputc('\n', stdout);
    };
    hosted.scriptProblem = [unit]() -> std::optional<std::string> {
        switch (unit->kernel()->scriptRunState()) {
        case ScriptRunState::Running:
            return std::nullopt;
        case ScriptRunState::Pending:
            return "the script never started";
        case ScriptRunState::NotBuilt:
            return "the script did not compile";
        case ScriptRunState::Stopped:
            break;
        }
        return "the script was switched off by an error";
    };
    // The script engine keeps data for every thread that ran a script.
    hosted.renderThreadExit = [] { MOQ_Ornitone_ExtensionDSPKernelAdapter::threadEnding(); };
    return hosted;
}
