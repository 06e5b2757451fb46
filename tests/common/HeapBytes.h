#pragma once
// The bytes the process's heap holds in use and their peak, counted at every heap
// call of every thread (the whole malloc family, operator new and delete through
// it) by the interposition that the real-time guard also counts with: it sees
// the same under a sanitizer as in a plain build. Link `moq_realtimeguard`.

namespace moqtest {

// Bytes of the blocks made and not yet given back since the counting began.
long long heapBytesInUse();
// The most heapBytesInUse() has been since the last resetHeapPeak().
long long heapPeakBytes();
void resetHeapPeak();

} // namespace moqtest
