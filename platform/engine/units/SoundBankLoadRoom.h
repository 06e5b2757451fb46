#pragma once
// What loading a sound bank into the synthesizer library needs beside the library
// itself. The library uses some of its blocks unchecked and crashes where memory runs
// out, and its parallel sample load starts a thread a core, each with a stack and a
// heap arena of its own; a thread that cannot start ends the process in its runtime.
// Under an address-space limit (ulimit -v) either may happen, so the room is checked
// before the load, and the load runs on the calling thread alone.

#include <cstdint>

namespace soundbank {

// Whether the address space has room for loading a bank of `fileBytes`: three times
// the file (the library holds its samples and converts some of them) and 16 MB for
// its presets and the synthesizer itself (0 bytes: making a synthesizer), reserved
// and given back at once.
bool roomToLoad(std::uint64_t fileBytes);

// While it lives, under an address-space limit, the library's sample load on this
// thread runs without helper threads; elsewhere it changes nothing.
class SerialLoad {
public:
    SerialLoad();
    ~SerialLoad();
    SerialLoad(const SerialLoad&) = delete;
    SerialLoad& operator=(const SerialLoad&) = delete;

private:
    void (*setThreads_)(int) = nullptr;
    int savedThreads_ = 0;
};

} // namespace soundbank
