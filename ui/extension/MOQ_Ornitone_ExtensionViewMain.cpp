// The view library's only exported symbol: the plug-in library calls it on the
// first view request for the window's controller.

#include "ui/AudioUnitViewController.h"
#include "ui/extension/ExtensionViewEntry.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) void MOQ_Ornitone_ExtensionViewMain(
    std::uint32_t interfaceVersion, const std::shared_ptr<ViewedAudioUnit>* unit,
    std::shared_ptr<AUViewControllerBase>* controller) {
    if (interfaceVersion != EXTENSION_VIEW_INTERFACE_VERSION || !controller) return;
    auto made = std::dynamic_pointer_cast<AudioUnitViewController>(*controller);
    if (*controller && !made) return; // not one of ours: left alone
    // Made as a shared object, so the controller can hand out references to itself.
    if (!made) made = std::make_shared<AudioUnitViewController>();
    if (unit && *unit) made->setAudioUnit(*unit);
    *controller = std::move(made);
}

static_assert(std::is_same_v<decltype(&MOQ_Ornitone_ExtensionViewMain), ExtensionViewEntryPoint>,
              "the entry must have the form the plug-in calls");
