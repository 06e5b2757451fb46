#pragma once
// Opening a plug-in's or a view's shared library by its full path. The loader maps a
// library's segments as its program headers describe them; a file cut short inside
// them (a full disk, an interrupted install) maps all the same and faults (SIGBUS) at
// the first touch of a missing page, which would end the host. So the file is first
// checked against its own program headers, and what is not a regular file is never
// opened (a pipe would block the loader). What the headers cannot tell (lost
// content at full length, headers the loader faults on) the library's first load
// in a process of its own does (LibraryProbe.h). Any thread but the render thread;
// callers keep their own table of opened libraries.

#include <string>

// The handle of the library at `path`, opened with RTLD_NOW | RTLD_LOCAL; null with
// the cause ("it is no regular file", "the file is cut short: ...", "the library is
// damaged: ...", the loader's own text) when it does not load. `entry` is the
// symbol the caller looks up next, which the trial load looks up too.
void* openLibraryFile(const std::string& path, const std::string& entry, std::string& cause);
