#pragma once
// Atomic file writes: the bytes go to a temporary file in the destination's
// folder, which then replaces the destination in one rename. A reader sees the
// old file or the new one, never half of either. A replaced file keeps its
// permission bits.

#include "platform/foundation/URL.h"

#include <string>

namespace foundation {

// Returns true on success; on failure `error` (when given) receives the reason and
// the destination is untouched.
bool writeFileAtomically(const URL& destination, const std::string& bytes, std::string* error = nullptr);

} // namespace foundation
