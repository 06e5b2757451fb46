#pragma once
// Where the user's documents live: $XDG_DOCUMENTS_DIR, else $HOME/Documents
// (absent when neither is set). A deliverable's resources: Bundle.h.

#include "platform/foundation/URL.h"

#include <optional>

namespace foundation {

std::optional<URL> documentsDirectory();

} // namespace foundation
