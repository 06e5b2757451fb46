// Script loading and the command queue of the render kernel.

#include "core/MOQ_Ornitone_Extension_DSPKernel.h"

#include "core/ScriptEngine.h"
#include "platform/dispatch/ConsoleRing.h"
#include "platform/dispatch/ScriptMemoryPool.h"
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
    // Every slot is waiting for a sweep: the engine ends here after all. Only a
    // thread that may wait gets here; the render thread checked for a free slot.
}

bool MOQ_Ornitone_Extension_DSPKernel::hasRetiredSlot() const {
    // Only the engine lock's holder fills slots: a free slot seen here stays free.
    for (const auto& slot : retiredEngines)
        if (!slot.load(std::memory_order_acquire)) return true;
    return false;
}

size_t MOQ_Ornitone_Extension_DSPKernel::getRetiredEngineCount() const {
    size_t count = 0;
    for (const auto& slot : retiredEngines)
        if (slot.load(std::memory_order_acquire)) ++count;
    return count;
}

void MOQ_Ornitone_Extension_DSPKernel::sweepRetired(bool force) {
    if (!force && retiredHeld.load(std::memory_order_relaxed)) return;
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

// The request changes nothing the render thread runs on: the running script goes on
// until the build is ready and taken over at a segment start (or, for a null path,
// until the next segment start stops it).
int32_t MOQ_Ornitone_Extension_DSPKernel::buildScript(const char* path) {
    consoleWrite(std::string("We are about to execute a script at: '") + (path ? path : "") + "'");
    uint64_t serial = 0;
    {
        std::lock_guard<std::mutex> lock(scriptMutex);
        serial = ++requestSerial;
        if (!path) {
            currentScript.reassign(0);
            stopSerial.store(serial, std::memory_order_relaxed);
            latestBuildFailed.store(false, std::memory_order_relaxed);
            stopRequested.store(true, std::memory_order_release);
            return -1;
        }
        currentScript = path;
    }
    sweepRetired();

    std::lock_guard<std::mutex> build(buildMutex);
    ScriptMemoryPool::HeapScope heap; // a build's memory lives as long as the script: not the pool's
    std::unique_ptr<ScriptEngine> fresh = makeEngine();
    const int32_t built = fresh->BuildScript(path);
    // A request made after this one was published already: this build is stale.
    if (serial < publishedSerial) return 0;
    publishedSerial = serial;
    latestBuildFailed.store(built != 0, std::memory_order_relaxed);
    std::unique_ptr<ScriptEngine> stale; // a build nobody took over yet: the newer one replaces it
    {
        std::lock_guard<std::mutex> publish(publishMutex);
        stale.reset(readyEngine.exchange(nullptr, std::memory_order_acq_rel));
        readyBuildResult = built;
        readySerial = serial;
        readyEngine.store(fresh.release(), std::memory_order_release);
        isLoadPending.store(true, std::memory_order_release);
    }
    return 0;
}

void MOQ_Ornitone_Extension_DSPKernel::applyStopRequest() {
    if (!stopRequested.exchange(false, std::memory_order_acq_rel)) return;
    errorCount.store(0, std::memory_order_relaxed);
    lastExecuteSuccess.store(-1, std::memory_order_relaxed);
}

int32_t MOQ_Ornitone_Extension_DSPKernel::_loadScript(const char* /*path*/) {
    takeOverPendingScript(true);
    return lastExecuteSuccess.load(std::memory_order_relaxed);
}

// The ready engine replaces the running one and runs its create function here; the
// replaced engine is finalised by another thread. A build that failed replaces only
// a script that does not run: a running one goes on, and the compiler's lines, printed
// by the build, are all that is said.
bool MOQ_Ornitone_Extension_DSPKernel::takeOverPendingScript(bool mayWait) {
    applyStopRequest();
    // The engine and its result and serial belong together: they are taken under the
    // lock the builder publishes them with. The render thread does not wait for it: a
    // build being published is taken over at the next segment.
    std::unique_lock<std::mutex> publish(publishMutex, std::defer_lock);
    if (mayWait)
        publish.lock();
    else if (!publish.try_lock())
        return false;
    // The render thread frees no engine: without a free retired slot the ready
    // engine waits until another thread has finalised the replaced ones.
    if (!mayWait && !hasRetiredSlot()) return false;
    if (!isLoadPending.exchange(false, std::memory_order_acq_rel)) return false;
    std::unique_ptr<ScriptEngine> next(readyEngine.exchange(nullptr, std::memory_order_acq_rel));
    if (!next) return false; // taken over already
    const int32_t built = readyBuildResult;
    const uint64_t serial = readySerial;
    publish.unlock();
    const bool stopped = serial < stopSerial.load(std::memory_order_relaxed);
    const bool running = e->HasEngine() && lastExecuteSuccess.load(std::memory_order_relaxed) == 0;
    if (stopped || (built != 0 && running)) {
        retire(std::move(next));
        return false;
    }
    std::unique_ptr<ScriptEngine> replaced = std::move(e);
    e = std::move(next);
    retire(std::move(replaced));
    e->SetSamplerate(fSamplerate.load(std::memory_order_relaxed));
    e->SetCreateBudget(createBudgetSetting.load(std::memory_order_relaxed));

    const int32_t result = built == 0 ? e->Execute_Create() : -1;
    errorCount.store(0, std::memory_order_relaxed);
    lastExecuteSuccess.store(result, std::memory_order_relaxed);
    if (result != 0) e->PrintString("Script initialization failed.");
    return true;
}

void MOQ_Ornitone_Extension_DSPKernel::loadDefaultScript() {
    const std::optional<foundation::URL> resources = foundation::ownBundle().resourceURL();
    if (!resources || resources->isEmpty()) {
        consoleWrite("Failed to get app path!");
        return;
    }
    consoleWrite("Resource location is: " + resources->path() + "\n");
    const std::string path = resources->path() + "/default.as";
    // The take-over clears the pending flag itself; clearing it again could drop a
    // build another thread published meanwhile.
    loadScript(path.c_str());
    _loadScript(path.c_str());
}

ScriptRunState MOQ_Ornitone_Extension_DSPKernel::getScriptRunState() {
    auto lock = lockEngine();
    if (isLoadPending.load(std::memory_order_acquire)) return ScriptRunState::Pending;
    if (stopRequested.load(std::memory_order_acquire)) return ScriptRunState::Stopped;
    if (!e->HasEngine() || latestBuildFailed.load(std::memory_order_relaxed)) return ScriptRunState::NotBuilt;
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
