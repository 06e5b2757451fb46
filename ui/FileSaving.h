#pragma once
// Saving the editor's text over an existing file so that the file stays the same
// file: its owner, group, mode and hard links. Where the folder allows it, the
// text goes to a temporary file that replaces the old one in one rename (a crash
// leaves the old text or the new, never half); where it does not (a folder the
// user may not write to, a file with several links, an owner the user cannot
// give a new file) the file itself is rewritten. Any thread; blocking I/O.

#include <optional>
#include <string>

namespace filesaving {

// Replaces the contents of the regular file at `path` (no symbolic link: resolve
// it first) with `bytes`. Nothing on success, else why it failed; a failed write
// in place puts the old contents back as far as it can.
std::optional<std::string> replaceFileContents(const std::string& path, const std::string& bytes);

// The line break a text begins with: "\r\n", "\r" or "\n"; "\n" for a text
// without one. A file keeps its kind when it is saved, mixed ones the first.
std::string lineBreakOf(const std::string& text);
// `text` with every line break ("\r\n", "\r" or "\n") made `lineBreak`.
std::string withLineBreaks(const std::string& text, const std::string& lineBreak);

} // namespace filesaving
