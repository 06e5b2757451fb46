#pragma once
// Lets Qt's event loop run the process's main run loop (dispatch::RunLoop::main()):
// work enqueued from any thread wakes the GUI thread through an eventfd, and a
// single-shot timer waits for the next timed item. Call on the GUI thread once a
// QApplication exists; calling again does nothing. Ends with the application.

namespace ui {
void attachMainRunLoop();
// Whether the caller may touch widgets and other GUI-bound objects: on the
// application's thread, or anywhere while there is no application (then none exist).
bool isGUIThread();
} // namespace ui
