#pragma once
// What a benchmark reads of the process's memory: the bytes the heap holds in use
// and their peak since it was last reset, counted at every heap call (the whole
// malloc family and operator new, on every thread) by the interposition in
// tests/common, so a sanitizer build reports the same figures as a plain one.
// Programs that include this link `moq_realtimeguard`.

#include "tests/common/HeapBytes.h"

#include <cstddef>

namespace bench {

// Bytes the heap holds in use. Differences of two readings are the bytes made in between.
inline std::size_t heapInUse() { return static_cast<std::size_t>(moqtest::heapBytesInUse()); }

// Starts a new peak at the bytes in use now.
inline void resetHeapPeak() { moqtest::resetHeapPeak(); }

// The most bytes in use since resetHeapPeak().
inline std::size_t heapPeak() { return static_cast<std::size_t>(moqtest::heapPeakBytes()); }

} // namespace bench
