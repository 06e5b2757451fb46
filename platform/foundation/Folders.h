#pragma once
// Where the user's documents and a deliverable's resources live.
//
// Documents: $XDG_DOCUMENTS_DIR, else $HOME/Documents (absent when neither is set).
// Resources: the override set by setResourcesDirectoryOverride() (tests, the build
// tree), else $MOQ_RESOURCES_DIR, else the folder "resources" beside the binary
// registered with registerResourceAnchor() — a deliverable passes the address of
// one of its own symbols, so a plug-in finds its folder beside its own library —
// else beside the running executable.

#include "platform/foundation/URL.h"

#include <optional>

namespace foundation {

std::optional<URL> documentsDirectory();
// The shared folder of an app group: $XDG_DATA_HOME/<group>, else
// $HOME/.local/share/<group>, made when missing; absent when neither variable is set
// or the folder cannot be made.
std::optional<URL> containerURLForSecurityApplicationGroupIdentifier(const std::string& group);
std::optional<URL> resourcesDirectory();

void setResourcesDirectoryOverride(std::optional<URL> folder);
void registerResourceAnchor(const void* addressInBinary);

} // namespace foundation
