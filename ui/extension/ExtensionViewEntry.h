#pragma once
// How the plug-in library reaches its view library: the library beside it in the
// component folder and the one C entry it exports. The plug-in opens it only on a
// host's first view request, so a host that never asks for the view maps no
// window library. Both libraries come from one build; the version guards against
// a view library left behind by another.

#include "audiounit/ViewedAudioUnit.h"
#include "platform/audio/AUAudioUnitFactory.h"

#include <cstdint>
#include <memory>

inline constexpr const char* EXTENSION_VIEW_LIBRARY = "libMOQ_Ornitone_ExtensionView.so";
inline constexpr const char* EXTENSION_VIEW_ENTRY = "MOQ_Ornitone_ExtensionViewMain";
inline constexpr std::uint32_t EXTENSION_VIEW_INTERFACE_VERSION = 1;

// For the version it was built for, the entry makes a view controller linked to
// `unit` and stores it in the empty `controller`; given a controller it made
// before, it links that one to `unit` instead. For another version it leaves
// `controller` alone. Any thread; no widget is made.
extern "C" {
typedef void (*ExtensionViewEntryPoint)(std::uint32_t interfaceVersion, const std::shared_ptr<ViewedAudioUnit>* unit,
                                        std::shared_ptr<AUViewControllerBase>* controller);
}
