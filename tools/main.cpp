// moq-host: renders the plug-in's audio unit without a display and prints its log
// and MIDI output (see HostProgram.h for the options).

#include "tools/OptionChecks.h"
#include "tools/OrnitoneHostedUnit.h"
#include "platform/foundation/AtomicFile.h"

int main(int argc, char** argv) {
    endOnOutOfMemory("moq-host");
    foundation::failWritesPastFileSizeLimit();
    return runHost(std::vector<std::string>(argv + 1, argv + argc), makeOrnitoneHostedUnit, checkOrnitoneParameter);
}
