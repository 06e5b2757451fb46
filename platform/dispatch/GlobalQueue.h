#pragma once
// The global queue: work that may run off the main thread, one item after
// another on a worker thread of its own, started on first use and joined when
// the process ends.
// Thread contract: async from any thread but the render thread.

#include <functional>

namespace dispatch {

// Runs `work` on the global queue's worker, after what was submitted before it.
void globalAsync(std::function<void()> work);

// Returns once everything submitted so far has run. A program calls it before it
// ends: an item may still be running code of a library loaded on the worker, whose
// statics the end of the process destroys before the queue is joined.
void globalWait();

} // namespace dispatch
