// Script loading and the command queue of the render kernel.

#include "core/MOQ_Ornitone_Extension_DSPKernel.h"

#include "core/ScriptEngine.h"
#include "core/ScriptMemoryPool.h"
#include "platform/dispatch/ConsoleRing.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Folders.h"

#include <angelscript.h>

#include <cstring>

namespace {
void consoleWrite(std::string_view text) { dispatch::ConsoleRing::shared().write(text); }
} // namespace

// ---- engines --------------------------------------------------------------------------------

std::unique_ptr<ScriptEngine> MOQ_Ornitone_Extension_DSPKernel::makeEngine() {
    auto engine = std::make_unique<ScriptEngine>();
    engine->SetPrintQueue(&printQueue);
    engine->GetAudioEngine().SetScriptEngineCallback(&MOQ_Ornitone_Extension_DSPKernel::scriptEngineCallback, this);
    engine->SetSamplerate(fSamplerate.load(std::memory_order_relaxed));
    engine->SetWatchdog(&watchdog);
    engine->SetCreateBudget(createBudgetSetting.load(std::memory_order_relaxed));
    engine->SetMemoryBudget(memoryBudgetSetting.load(std::memory_order_relaxed));
    return engine;
}

void MOQ_Ornitone_Extension_DSPKernel::retire(std::unique_ptr<ScriptEngine> engine) {
    for (auto& slot : retiredEngines) {
        ScriptEngine* expected = nullptr;
        if (slot.compare_exchange_strong(expected, engine.get(), std::memory_order_acq_rel)) {
            engine.release();
            return;
        }
    }
    // Every slot is waiting for a sweep: the engine ends here after all.
}

void MOQ_Ornitone_Extension_DSPKernel::sweepRetired() {
    bool swept = false;
    for (auto& slot : retiredEngines) {
        if (ScriptEngine* engine = slot.exchange(nullptr, std::memory_order_acq_rel)) {
            delete engine;
            swept = true;
        }
    }
    // Finalising an engine leaves the engine library's data for this thread behind.
    if (swept) AngelScript::asThreadCleanup();
}

void MOQ_Ornitone_Extension_DSPKernel::stopScriptEngine() { e->FinalizeScript(); }

// ---- loading --------------------------------------------------------------------------------

int32_t MOQ_Ornitone_Extension_DSPKernel::loadScript(const char* path) {
    const int32_t result = buildScript(path);
    // The engine library keeps data for every thread that built a script; a builder
    // thread may end without telling us, so it is given back after each build.
    AngelScript::asThreadCleanup();
    return result;
}

int32_t MOQ_Ornitone_Extension_DSPKernel::buildScript(const char* path) {
    consoleWrite(std::string("We are about to execute a script at: '") + (path ? path : "") + "'");
    errorCount.store(0, std::memory_order_relaxed);
    lastExecuteSuccess.store(-1, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(scriptMutex);
        if (!path) {
            currentScript.reassign(0);
            return -1;
        }
        currentScript = path;
    }
    sweepRetired();

    std::lock_guard<std::mutex> build(buildMutex);
    ScriptMemoryPool::HeapScope heap; // a build's memory lives as long as the script: not the pool's
    std::unique_ptr<ScriptEngine> fresh = makeEngine();
    const int32_t built = fresh->BuildScript(path);
    // A build nobody took over yet is replaced by the newer one.
    std::unique_ptr<ScriptEngine> stale(readyEngine.exchange(nullptr, std::memory_order_acq_rel));
    readyBuildResult.store(built, std::memory_order_relaxed);
    readyEngine.store(fresh.release(), std::memory_order_release);
    isLoadPending.store(true, std::memory_order_release);
    return 0;
}

int32_t MOQ_Ornitone_Extension_DSPKernel::_loadScript(const char* /*path*/) { return takeOverPendingScript(); }

// The ready engine replaces the running one and runs its create function here; the
// replaced engine is finalised by another thread.
int32_t MOQ_Ornitone_Extension_DSPKernel::takeOverPendingScript() {
    if (!isLoadPending.exchange(false, std::memory_order_acq_rel)) return lastExecuteSuccess.load(std::memory_order_relaxed);
    ScriptEngine* next = readyEngine.exchange(nullptr, std::memory_order_acq_rel);
    if (!next) return lastExecuteSuccess.load(std::memory_order_relaxed); // taken over already
    const int32_t built = readyBuildResult.load(std::memory_order_relaxed);
    std::unique_ptr<ScriptEngine> replaced = std::move(e);
    e.reset(next);
    retire(std::move(replaced));
    e->SetSamplerate(fSamplerate.load(std::memory_order_relaxed));
    e->SetCreateBudget(createBudgetSetting.load(std::memory_order_relaxed));

    const int32_t result = built == 0 ? e->Execute_Create() : -1;
    lastExecuteSuccess.store(result, std::memory_order_relaxed);
    if (result != 0) e->PrintString("Script initialization failed.");
    return result;
}

void MOQ_Ornitone_Extension_DSPKernel::loadDefaultScript() {
    const std::optional<foundation::URL> resources = foundation::ownBundle().resourceURL();
    if (!resources || resources->isEmpty()) {
        consoleWrite("Failed to get app path!");
        return;
    }
    consoleWrite("Resource location is: " + resources->path() + "\n");
    const std::string path = resources->path() + "/default.as";
    loadScript(path.c_str());
    _loadScript(path.c_str());
    isLoadPending.store(false, std::memory_order_release);
}

ScriptRunState MOQ_Ornitone_Extension_DSPKernel::getScriptRunState() {
    auto lock = lockEngine();
    if (isLoadPending.load(std::memory_order_acquire)) return ScriptRunState::Pending;
    if (!e->HasEngine()) return ScriptRunState::NotBuilt;
    return lastExecuteSuccess.load(std::memory_order_relaxed) == 0 ? ScriptRunState::Running : ScriptRunState::Stopped;
}

std::optional<std::string> MOQ_Ornitone_Extension_DSPKernel::getCurrentScript() const {
    std::lock_guard<std::mutex> lock(scriptMutex);
    if (currentScript.Length() == 0) return std::nullopt;
    return std::string(currentScript.Data());
}

// ---- command queue ----------------------------------------------------------------------------
// Written and read on the thread that runs the script: no heap call, no lock.

void MOQ_Ornitone_Extension_DSPKernel::scriptEngineCallback(void* context, const char* command, const char* argument) {
    if (!context || !command) return;
    auto* kernel = static_cast<MOQ_Ornitone_Extension_DSPKernel*>(context);
    kernel->pushScriptMessageQueue(command);
    if (!argument) return;
    if (std::strcmp(command, "SEQUENCER_LOAD") == 0)
        kernel->pendingMIDIFile.assign(argument);
    else if (std::strcmp(command, "RECORDER_SAVE") == 0)
        kernel->pendingRecordingFile.assign(argument);
}

void MOQ_Ornitone_Extension_DSPKernel::pushScriptMessageQueue(const char* command) {
    if (!command || !*command) return;
    for (auto& slot : scriptMessageQeue) {
        if (slot[0] == '\0') {
            std::strncpy(slot.data(), command, slot.size() - 1);
            slot.back() = '\0';
            return;
        }
    }
    // all slots taken: the command is dropped
}

const char* MOQ_Ornitone_Extension_DSPKernel::popScriptMessageQueueLocked() {
    for (auto& slot : scriptMessageQeue) {
        if (slot[0] != '\0') {
            lastMessageQueue = slot;
            slot[0] = '\0';
            return lastMessageQueue.data();
        }
    }
    return nullptr;
}

const char* MOQ_Ornitone_Extension_DSPKernel::popScriptMessageQueue() {
    auto lock = tryLockEngine();
    return lock ? popScriptMessageQueueLocked() : nullptr;
}

const char* MOQ_Ornitone_Extension_DSPKernel::pendingPathLocked(const std::string& path) {
    return path.empty() ? "(null*)" : path.c_str();
}

std::string MOQ_Ornitone_Extension_DSPKernel::pendingPath(const std::string& path) {
    // While a reset or initialisation holds the engine, the path reads as not given.
    auto lock = tryLockEngine();
    return lock ? std::string(pendingPathLocked(path)) : std::string("(null*)");
}

std::string MOQ_Ornitone_Extension_DSPKernel::getPendingMIDIFile() { return pendingPath(pendingMIDIFile); }
std::string MOQ_Ornitone_Extension_DSPKernel::getPendingRecordingFile() { return pendingPath(pendingRecordingFile); }
