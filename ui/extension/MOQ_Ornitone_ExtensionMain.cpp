// The plug-in library's only exported symbol: hosts find it through the
// component manifest and call it for the principal, the plug-in's view
// controller, which makes the audio unit and later shows its window.

#include "ui/AudioUnitViewController.h"

#include <memory>
#include <type_traits>

extern "C" __attribute__((visibility("default"))) void MOQ_Ornitone_ExtensionMain(
    std::uint32_t platformInterfaceVersion, std::shared_ptr<AUAudioUnitFactory>* principal) {
    // Another version means other layouts of the types shared with the host,
    // the owner handed in included: it is left untouched.
    if (platformInterfaceVersion != AU_PLATFORM_INTERFACE_VERSION || !principal) return;
    // Made as a shared object here, so the controller can hand out references to itself.
    *principal = std::make_shared<AudioUnitViewController>();
}

static_assert(std::is_same_v<decltype(&MOQ_Ornitone_ExtensionMain), AudioComponentEntryPoint>,
              "the entry must have the form hosts call");
