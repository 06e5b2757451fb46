#pragma once
// The global queue: work that may run off the main thread, one item after
// another on a worker thread of its own, started on first use and joined when
// the process ends.
// Thread contract: async from any thread but the render thread.

#include <functional>

namespace dispatch {

// Runs `work` on the global queue's worker, after what was submitted before it.
void globalAsync(std::function<void()> work);

// Returns once every item submitted so far has run and none is running. A program
// calls it before main returns, so that no item still runs while the process's
// statics (and those of the libraries it loaded) are destroyed. Not on the worker.
void globalWaitIdle();

} // namespace dispatch
