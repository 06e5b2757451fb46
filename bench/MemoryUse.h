#pragma once
// What a benchmark reads of the process's memory: the bytes the heap holds in use,
// and the peak of the resident set since it was last reset (as /usr/bin/time -v
// reports it for a whole run).

#include <cstddef>
#include <fstream>
#include <malloc.h>
#include <string>

namespace bench {

// Bytes the heap holds in use: small chunks plus separately mapped large ones.
inline std::size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 when it cannot be read.
inline std::size_t statusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, field.size() + 1, field + ":") == 0) return std::stoul(line.substr(field.size() + 1)) * 1024;
    return 0;
}

// Starts a new peak at the current resident set; false where the kernel does not allow it.
inline bool resetPeakResident() { return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5" << std::flush); }

} // namespace bench
