// moq-render: a MIDI line file through the system synthesizer and limiter into a WAV file.
#include "tools/OptionChecks.h"
#include "tools/RenderTool.h"
#include "platform/foundation/AtomicFile.h"

int main(int argc, char** argv) {
    endOnOutOfMemory("moq-render");
    foundation::failWritesPastFileSizeLimit();
    return runRenderTool(std::vector<std::string>(argv + 1, argv + argc));
}
