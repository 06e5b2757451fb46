// Script loading and the command queue of the render kernel.

#include "core/MOQ_Ornitone_Extension_DSPKernel.h"

#include "core/script/ScriptEngine.h"
#include "platform/dispatch/ConsoleRing.h"
#include "platform/dispatch/ScriptMemoryPool.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Folders.h"

#include <angelscript.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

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
    scriptRun.fetch_add(1, std::memory_order_relaxed);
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

bool MOQ_Ornitone_Extension_DSPKernel::scriptRunsLocked() const {
    if (stopRequested.load(std::memory_order_acquire)) return false;
    return e->HasEngine() && lastExecuteSuccess.load(std::memory_order_relaxed) == 0;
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

namespace {
// The script function that sends a command, for the lines about it.
const char* scriptFunctionOf(const char* command) {
    if (std::strcmp(command, "SEQUENCER_LOAD") == 0) return "au.loadSequencer()";
    if (std::strcmp(command, "RECORDER_SAVE") == 0) return "au.saveRecorder()";
    if (std::strcmp(command, "SEQUENCER_START") == 0) return "au.startSequencer()";
    if (std::strcmp(command, "SEQUENCER_STOP") == 0) return "au.stopSequencer()";
    if (std::strcmp(command, "RECORDER_START") == 0) return "au.startRecorder()";
    if (std::strcmp(command, "RECORDER_STOP") == 0) return "au.stopRecorder()";
    return nullptr;
}

// A line put together on the stack.
template <size_t CAPACITY>
class StackLine {
public:
    StackLine& operator<<(std::string_view text) {
        const size_t n = std::min(text.size(), sizeof text_ - size_);
        std::memcpy(text_ + size_, text.data(), n);
        size_ += n;
        return *this;
    }
    StackLine& operator<<(size_t value) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        return *this << std::string_view(digits, static_cast<size_t>(end - digits));
    }
    std::string_view view() const { return {text_, size_}; }

private:
    char text_[CAPACITY];
    size_t size_ = 0;
};
} // namespace

void MOQ_Ornitone_Extension_DSPKernel::scriptEngineCallback(void* context, const char* command, const char* argument) {
    if (!context || !command) return;
    static_cast<MOQ_Ornitone_Extension_DSPKernel*>(context)->pushScriptMessageQueue(command, argument);
}

void MOQ_Ornitone_Extension_DSPKernel::refuseCommand(const char* command, const char* path, std::string_view reason) {
    StackLine<PATH_CAPACITY + 512> line;
    const char* function = scriptFunctionOf(command);
    line << "MOQ_Ornitone::" << (function ? function : "au") << " : ERROR: ";
    if (function) {
        line << "The command";
    } else {
        line << "The command '" << std::string_view(command, strnlen(command, COMMAND_CAPACITY)) << "'";
    }
    if (path) {
        const size_t length = strnlen(path, PATH_CAPACITY);
        // A path too long to keep is named by its first bytes.
        const size_t shown = length < PATH_CAPACITY ? length : 64;
        line << " for '" << std::string_view(path, shown) << (length < PATH_CAPACITY ? "'" : "…'");
    }
    line << " " << reason;
    if (e) e->PrintString(line.view());
}

void MOQ_Ornitone_Extension_DSPKernel::pushScriptMessageQueue(const char* command, const char* path) {
    if (!command || !*command) return;
    if (path && strnlen(path, PATH_CAPACITY) >= PATH_CAPACITY) {
        StackLine<256> reason;
        reason << "was refused: the path is longer than " << (PATH_CAPACITY - 1) << " bytes.";
        refuseCommand(command, path, reason.view());
        return;
    }
    if (commandCount == QUEUE_SLOT_COUNT) {
        StackLine<256> reason;
        reason << "was dropped: the script sent more than " << QUEUE_SLOT_COUNT
               << " commands before the unit could carry them out.";
        refuseCommand(command, path, reason.view());
        return;
    }
    ScriptCommand& slot = (*commandQueue)[(commandHead + commandCount) % QUEUE_SLOT_COUNT];
    const size_t nameLength = strnlen(command, COMMAND_CAPACITY - 1);
    std::memcpy(slot.name.data(), command, nameLength);
    slot.name[nameLength] = '\0';
    slot.hasPath = path != nullptr;
    if (path) std::memcpy(slot.path.data(), path, std::strlen(path) + 1); // shorter than PATH_CAPACITY
    slot.scriptRun = scriptRun.load(std::memory_order_relaxed);
    ++commandCount;
}

const char* MOQ_Ornitone_Extension_DSPKernel::popScriptMessageQueueLocked() {
    if (commandCount == 0) return nullptr;
    const ScriptCommand& slot = (*commandQueue)[commandHead];
    std::memcpy(popped.name.data(), slot.name.data(), std::strlen(slot.name.data()) + 1);
    popped.hasPath = slot.hasPath;
    popped.scriptRun = slot.scriptRun;
    if (slot.hasPath) std::memcpy(popped.path.data(), slot.path.data(), std::strlen(slot.path.data()) + 1);
    commandHead = (commandHead + 1) % QUEUE_SLOT_COUNT;
    --commandCount;
    return popped.name.data();
}

const char* MOQ_Ornitone_Extension_DSPKernel::popScriptMessageQueue() {
    auto lock = tryLockEngine();
    return lock ? popScriptMessageQueueLocked() : nullptr;
}

std::optional<std::string> MOQ_Ornitone_Extension_DSPKernel::getPoppedPath() {
    auto lock = tryLockEngine();
    const char* path = lock ? poppedPathLocked() : nullptr;
    if (!path) return std::nullopt;
    return std::string(path);
}
