// Script loading and the command queue of the render kernel.

#include "core/MOQ_Ornitone_Extension_DSPKernel.h"

#include "platform/foundation/Folders.h"

#include <cstdio>
#include <cstring>

// ---- loading --------------------------------------------------------------------------------

int32_t MOQ_Ornitone_Extension_DSPKernel::loadScript(const char* path) {
    std::printf("We are about to execute a script at: '%s'", path ? path : "");
    std::fflush(stdout);
    errorCount.store(0, std::memory_order_relaxed);
    lastExecuteSuccess.store(-1, std::memory_order_relaxed);

    std::lock_guard<std::mutex> lock(scriptMutex);
    if (!path) {
        currentScript.reassign(0);
        return -1;
    }
    currentScript = path;
    isLoadPending.store(true, std::memory_order_release);
    return 0;
}

int32_t MOQ_Ornitone_Extension_DSPKernel::_loadScript(const char* /*path*/) { return buildPendingScript(true); }

int32_t MOQ_Ornitone_Extension_DSPKernel::buildPendingScript(bool mayWait) {
    std::string path;
    bool pending = false;
    {
        std::unique_lock<std::mutex> lock(scriptMutex, std::defer_lock);
        if (mayWait)
            lock.lock();
        else if (!lock.try_lock())
            return lastExecuteSuccess.load(std::memory_order_relaxed); // tried again next segment
        // Cleared before the build, so a request that arrives during it is not lost.
        pending = isLoadPending.exchange(false, std::memory_order_acq_rel);
        if (pending) path = currentScript.Data();
    }
    if (pending) lastExecuteSuccess.store(e.SetupScript(path.c_str()), std::memory_order_relaxed);
    const int32_t result = lastExecuteSuccess.load(std::memory_order_relaxed);
    if (result != 0) e.PrintString("Script initialization failed.");
    return result;
}

void MOQ_Ornitone_Extension_DSPKernel::loadDefaultScript() {
    const std::optional<foundation::URL> resources = foundation::resourcesDirectory();
    if (!resources || resources->isEmpty()) {
        std::fputs("Failed to get app path!", stdout);
        std::fflush(stdout);
        return;
    }
    std::printf("Resource location is: %s\n", resources->path().c_str());
    const std::string path = resources->path() + "/default.as";
    loadScript(path.c_str());
    _loadScript(path.c_str());
    isLoadPending.store(false, std::memory_order_release);
}

std::optional<std::string> MOQ_Ornitone_Extension_DSPKernel::getCurrentScript() const {
    std::lock_guard<std::mutex> lock(scriptMutex);
    if (currentScript.Length() == 0) return std::nullopt;
    return std::string(currentScript.Data());
}

// ---- command queue ----------------------------------------------------------------------------

void MOQ_Ornitone_Extension_DSPKernel::scriptEngineCallback(void* context, const char* command, const char* argument) {
    if (!context || !command) return;
    auto* kernel = static_cast<MOQ_Ornitone_Extension_DSPKernel*>(context);
    kernel->pushScriptMessageQueue(command);
    if (!argument) return;
    if (std::strcmp(command, "SEQUENCER_LOAD") == 0)
        kernel->pendingMIDIFile = argument;
    else if (std::strcmp(command, "RECORDER_SAVE") == 0)
        kernel->pendingRecordingFile = argument;
}

void MOQ_Ornitone_Extension_DSPKernel::pushScriptMessageQueue(const char* command) {
    for (SDO::CString& slot : scriptMessageQeue) {
        if (slot.Length() == 0) {
            slot = command;
            return;
        }
    }
    // all slots taken: the command is dropped
}

const char* MOQ_Ornitone_Extension_DSPKernel::popScriptMessageQueue() {
    auto lock = tryLockEngine();
    if (!lock) return nullptr;
    for (SDO::CString& slot : scriptMessageQeue) {
        if (slot.Length() != 0) {
            lastMessageQueue = slot;
            slot.reassign(0);
            return lastMessageQueue.Data();
        }
    }
    return nullptr;
}

std::string MOQ_Ornitone_Extension_DSPKernel::pendingPath(const SDO::CString& path) {
    // While a reset or initialisation holds the engine, the path reads as not given.
    auto lock = tryLockEngine();
    return lock ? std::string(path.Data()) : std::string(SDO::CString().Data());
}

std::string MOQ_Ornitone_Extension_DSPKernel::getPendingMIDIFile() { return pendingPath(pendingMIDIFile); }
std::string MOQ_Ornitone_Extension_DSPKernel::getPendingRecordingFile() { return pendingPath(pendingRecordingFile); }
