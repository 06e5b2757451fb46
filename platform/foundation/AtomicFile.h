#pragma once
// Atomic file writes: the bytes go to a temporary file in the destination's
// folder, which then replaces the destination in one rename. A reader sees the
// old file or the new one, never half of either. A replaced file keeps its
// permission bits.

#include "platform/foundation/URL.h"

#include <string>

namespace foundation {

// Returns true on success; on failure `error` (when given) receives the reason and
// the destination is untouched. A regular file that refusesReplacing() is left as
// it is, as below.
bool writeFileAtomically(const URL& destination, const std::string& bytes, std::string* error = nullptr);

// The same for the file `name` (one component) in the folder open as `folderFd`
// (an O_PATH descriptor will do): every step works beneath that folder, so no link
// on the way leads elsewhere; a link named `name` is replaced, never followed. What
// stands at `name` must be a regular file (or a link, or nothing): a device node or
// a pipe is left as it is, with errno EINVAL; a regular file that refusesReplacing()
// is left as it is. A write past the process's file-size limit
// fails with EFBIG (see failWritesPastFileSizeLimit) and leaves no temporary file.
bool writeFileAtomicallyIn(int folderFd, const std::string& name, const std::string& bytes,
                           std::string* error = nullptr);

// Whether the existing file `name` (beneath `folderFd`; a path with AT_FDCWD) is
// to be kept as it is by a save, though its folder would let a new file replace it:
// this process may not open it for writing (read-only to it, immutable, on a
// read-only file system), or its mode gives no one the right to write it. The mode
// counts on its own because the access test grants a privileged process every
// file. errno then says why: EACCES, EPERM or EROFS.
bool refusesReplacing(int folderFd, const std::string& name);

// The name of a temporary file beside `name`: "." + name + tail, with `name` cut
// short (never inside a character) where the whole would pass the longest name a
// folder takes (NAME_MAX), so that a file with a name of any legal length can be
// written through one.
std::string temporaryNameBeside(const std::string& name, const std::string& tail);

// A write that meets the file-size limit (ulimit -f) ends the process with SIGXFSZ
// unless the signal is ignored; ignored, the write fails with EFBIG, which every
// writer reports as a failed write. Called once by each program and by the plug-in
// when it is loaded: a handler the process set itself is kept.
void failWritesPastFileSizeLimit();

} // namespace foundation
