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

// The same for the file `name` (one component) in the folder open as `folderFd`
// (an O_PATH descriptor will do): every step works beneath that folder, so no link
// on the way leads elsewhere; a link named `name` is replaced, never followed. What
// stands at `name` must be a regular file (or a link, or nothing): a device node or
// a pipe is left as it is, with errno EINVAL.
bool writeFileAtomicallyIn(int folderFd, const std::string& name, const std::string& bytes,
                           std::string* error = nullptr);

} // namespace foundation
