#pragma once
// Where the user's documents live: $XDG_DOCUMENTS_DIR, else $HOME/Documents
// (absent when neither is set). A deliverable's resources: Bundle.h.

#include "platform/foundation/URL.h"

#include <optional>

namespace foundation {

std::optional<URL> documentsDirectory();
// The environment variable `name`; absent when unset or empty.
std::optional<std::string> environmentValue(const char* name);
// The shared folder of an app group: $XDG_DATA_HOME/<group>, else
// $HOME/.local/share/<group>, made when missing; absent when neither variable is set
// or the folder cannot be made.
std::optional<URL> containerURLForSecurityApplicationGroupIdentifier(const std::string& group);

} // namespace foundation
