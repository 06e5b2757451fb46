// The plug-in library's only exported symbol: hosts find it through the
// component manifest and call it for the principal, which makes the audio unit
// and, when a host asks for the view, loads the view library beside this one.

#include "ui/extension/ExtensionViewEntry.h"
#include "ui/extension/OrnitoneExtensionPrincipal.h"
#include "platform/foundation/AtomicFile.h"

#include <memory>
#include <type_traits>

extern "C" __attribute__((visibility("default"))) void MOQ_Ornitone_ExtensionMain(
    std::uint32_t platformInterfaceVersion, std::shared_ptr<AUAudioUnitFactory>* principal) {
    // Another version means other layouts of the types shared with the host,
    // the owner handed in included: it is left untouched.
    if (platformInterfaceVersion != AU_PLATFORM_INTERFACE_VERSION || !principal) return;
    // A script's writes and the recorder's saves under a file-size limit fail with a
    // line instead of ending the host.
    foundation::failWritesPastFileSizeLimit();
    *principal = std::make_shared<OrnitoneExtensionPrincipal>(besideOwnLibrary(EXTENSION_VIEW_LIBRARY));
}

static_assert(std::is_same_v<decltype(&MOQ_Ornitone_ExtensionMain), AudioComponentEntryPoint>,
              "the entry must have the form hosts call");
