#pragma once
// Loading a library runs the system's loader over whatever its file holds, and a
// file of full length whose content was lost (the zeros an interrupted,
// preallocated copy leaves) or whose headers are damaged can end the loading
// process with a fault, or leave it waiting, which no check of the headers here
// can rule out. So a library is first loaded by a small program of its own
// (moq-probe-library), which looks up the library's entry and ends: a library that
// ends that process with a signal or a failure, or keeps it past a minute, does
// not load. A verdict that a library loads is kept per version of its file
// (device, inode, size, modification and change times) in
// "$XDG_CACHE_HOME/moqplatform/loadable-libraries" ("~/.cache/..." by default), so
// an install is tried once; a failure is never kept, so a mended file is tried
// again. Any thread but the render thread (it starts a process and waits for it).

#include <string>
#include <sys/stat.h>

inline constexpr const char* LIBRARY_PROBE_PROGRAM = "moq-probe-library";
// The probe's status when the loader refused the library (its text on standard
// output); 0 when it loaded; anything else, or a signal, when loading it failed.
inline constexpr int LIBRARY_PROBE_REFUSED = 3;

struct LibraryProbeVerdict {
    std::string cause;   // empty when the library loads
    bool probed = false; // whether the probe program ran (not when the cache vouched for the file)
};

// Whether the library at `path`, whose open file has the status `file`, loads in a
// process of its own and its `entry` can be looked up there.
LibraryProbeVerdict probeLibraryApart(const std::string& path, const struct stat& file, const std::string& entry);

// Where the probe program is: "moqplatform/moq-probe-library" beside the platform
// library (so "<prefix>/lib/moqplatform/" installed, "<build>/platform/moqplatform/"
// in a build tree); empty when the platform library's own path is unknown.
std::string libraryProbeProgram();
// The cache file of verdicts; empty when neither XDG_CACHE_HOME nor HOME is set.
std::string libraryProbeCacheFile();
