#pragma once
// The thread on which components are loaded and instantiated, and view requests
// answered: jobs run one after another, in the order they were queued, so a
// completion never runs on its caller's thread.
// Thread contract: async from any thread but the render thread; the thread is
// started on first use and joined when the process ends (queued jobs still run).

#include <functional>

void runOnComponentWorker(std::function<void()> job);
