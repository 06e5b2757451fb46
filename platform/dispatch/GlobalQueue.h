#pragma once
// The global queue: work that may run off the main thread, one item after
// another on a worker thread of its own, started on first use and joined when
// the process ends.
// Thread contract: async from any thread but the render thread.

#include <functional>

namespace dispatch {

// Runs `work` on the global queue's worker, after what was submitted before it.
void globalAsync(std::function<void()> work);
// Waits until everything submitted before the call has run. A program calls it
// before main returns, so that no item still runs while the process's statics
// (and those of the libraries it loaded) are being destroyed. Not on the worker.
void globalWait();

} // namespace dispatch
