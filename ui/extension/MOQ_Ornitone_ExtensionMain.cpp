// The plug-in library's only exported symbol: hosts find it through the
// component manifest and call it for the principal that makes the audio unit.

#include "ui/extension/ExtensionAudioUnitFactory.h"

#include <memory>

extern "C" __attribute__((visibility("default"))) AUAudioUnitFactory* MOQ_Ornitone_ExtensionMain(
    std::uint32_t platformInterfaceVersion) {
    // Another version means other layouts of the types shared with the host.
    if (platformInterfaceVersion != AU_PLATFORM_INTERFACE_VERSION) return nullptr;
    return std::make_unique<ExtensionAudioUnitFactory>().release(); // the host owns it
}
