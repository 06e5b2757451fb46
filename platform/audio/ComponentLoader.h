#pragma once
// Loading a manifest's plug-in library: the library is opened once per path
// (RTLD_NOW | RTLD_LOCAL, by its full path, never through the loader's search
// path) and stays loaded; each instantiation calls the entry for a new principal
// and the principal's createAudioUnit. Every failure ends in an error that names
// the library and the cause.
// Thread contract: the factory runs on whichever thread instantiates (the
// component worker for the asynchronous forms); library opening is serialised.

#include "platform/audio/AudioComponent.h"
#include "platform/audio/ComponentManifest.h"

#include <string>

// The factory of the component that `manifest` (read from `componentFolder`) describes.
AudioComponentFactory manifestComponentFactory(const ComponentManifest& manifest, const std::string& componentFolder);
