#pragma once
// The script host of the render kernel: builds the user's script file into the
// module "script" on a fresh engine, runs its four entry functions through pooled
// contexts, and turns every compiler message and script failure into printed lines.
// Used by one thread at a time: a script is built on one thread (never the render
// thread) and then run on another. The entry functions are looked up once after a
// build and run on one context kept for the script's life, so a steady render
// cycle needs no heap call. Lines meant for standard output go through the
// console ring; only the print-queue pop comes from the main thread.

#include "core/AudioEngine.h"
#include "core/script/ScriptBuildCost.h"
#include "platform/dispatch/ScriptMemoryPool.h"

#include <angelscript.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace AngelScript {
class CDebugger;
class CScriptBuilder;
} // namespace AngelScript

class ScriptWatchdog;

class ScriptEngine {
public:
    // Call-stack bounds of every engine: a runaway recursion ends as the engine's
    // stack-overflow exception instead of running (and allocating) without end.
    static constexpr unsigned MAX_CALL_DEPTH = 4096;
    static constexpr unsigned MAX_STACK_BYTES = 1u << 20;
    // Memory an engine may hold while its script runs (see ScriptMemoryPool).
    static constexpr size_t DEFAULT_MEMORY_BUDGET = size_t{256} << 20;
    // How long the library's own script calls (initialisers, destructors) may run
    // together at create or teardown, when no create budget is set.
    static constexpr int64_t DEFAULT_LIBRARY_CALL_NANOS = 2'000'000'000;
    // Frames a script failure's call stack lists before it says how many more there were.
    static constexpr unsigned MAX_REPORTED_FRAMES = 20;
    // The files a script's includes may add to it, and how deep includes may lie
    // within includes (the README states both; the nesting of a file's text is
    // bounded by scriptnesting::MAX_DEPTH).
    static constexpr unsigned MAX_INCLUDED_FILES = 1000;
    static constexpr unsigned MAX_INCLUDE_DEPTH = 64;
    // The stack a build runs on, whichever thread asked for it: the library's parser
    // and compiler take at most about 6 KB of it per level of nesting, so a script
    // at the nesting bound needs under a fifth of it.
    static constexpr size_t BUILD_STACK_BYTES = size_t{8} << 20;

    // Hands the engine library its memory from the script pool; idempotent, before
    // the first engine is created.
    static void InstallMemoryFunctions();

    ScriptEngine();
    ~ScriptEngine(); // finalises a live script first
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    // Builds the script and runs its create function: 0 on success, -1 when the
    // build fails, otherwise the create function's result.
    int32_t SetupScript(const char* path);
    // The build half of SetupScript: 0, or -1 (with its line) when the build fails.
    int32_t BuildScript(const char* path);
    int32_t InitializeScript(std::string path);
    // Builds the module from the file on a thread of its own (BUILD_STACK_BYTES) and
    // waits for it.
    int32_t CompileScript(AngelScript::asIScriptEngine* scriptEngine, const std::string& path);
    void FinalizeScript();
    // Registers the add-ons and the script-facing API on a new engine; returns 0.
    int ConfigureEngine(AngelScript::asIScriptEngine* scriptEngine);

    // Entry calls: -1 without engine, module or function, or when the run failed;
    // else the "int" form's result, or 0 for the "void" form.
    int32_t Execute_Create();
    int32_t Execute_MIDIEvents();
    int32_t Execute_ParameterEvents();
    int32_t Execute_Process();

    // Forwarded to the audio engine object.
    void PrintString(std::string_view text) { au.PrintText(text); }
    void SetPrintQueue(PrintQueue* queue) { au.SetPrintQueue(queue); }
    const char* PopPrintedString() { return au.PopPrintedString(); }
    void SetSamplerate(float rate) { au.SetSamplerate(rate); }
    void SetSampletime(int64_t time) { au.SetSampleTime(time); }
    void SetTempo(float bpm) { au.SetTempo(bpm); }
    void PopulateMIDIEvents(const ScriptMIDIMessage* slots);
    void PopulateParameterEvents(const ScriptParameterEvent* slots);
    void PopulateAudioInputs(float* left, float* right, int32_t frames);
    void PopulateAudioOutputs(float* left, float* right, int32_t frames);
    ScriptMIDIMessage* GetMIDIMessages();
    ScriptParameterEvent* GetParameterEvents();
    void SetWorkDir(const std::string& path);

    AudioEngine& GetAudioEngine() { return au; }
    bool HasEngine() const { return engine != nullptr; }
    bool IsDebugRequested() const { return g_doDebug; }
    int32_t LastErrorRow() const { return lastErrorRow; }
    int32_t LastErrorColumn() const { return lastErrorColumn; }

    // Engine callbacks; `param` is this host.
    static void MessageCallback(const AngelScript::asSMessageInfo* msg, void* param);
    static AngelScript::asIScriptContext* RequestContextCallback(AngelScript::asIScriptEngine* scriptEngine,
                                                                 void* param);
    static void ReturnContextCallback(AngelScript::asIScriptEngine* scriptEngine,
                                      AngelScript::asIScriptContext* ctx, void* param);
    static int PragmaCallback(const std::string& pragmaText, AngelScript::CScriptBuilder& builder, void* param);
    // Stops script code the library runs of its own accord once past its time.
    static void LibraryCallLineCallback(AngelScript::asIScriptContext* ctx, void* param);
    // Counts the exceptions of destructors that run while the script comes down (the
    // library ignores them), keeping the first one's description.
    static void UnloadExceptionCallback(AngelScript::asIScriptContext* ctx, void* param);
    // A context's line callback outside the library's own calls: the debugger's, or none.
    void SetOwnLineCallback(AngelScript::asIScriptContext* ctx) const;
    // How long the library's own script calls may run together: the create budget.
    int64_t LibraryCallBudget() const;

    // The context entry calls run on (null without a script); another thread may
    // abort it.
    AngelScript::asIScriptContext* RunContext() const { return runCtx; }

    // Entry calls are watched when a watchdog is set (it must outlive the engine):
    // a call past its budget is aborted, reported with the budget, and marks the
    // script as timed out. Budgets in nanoseconds; set before the calls they limit.
    void SetWatchdog(ScriptWatchdog* dog) { watchdog = dog; }
    void SetCreateBudget(int64_t nanos) { createBudget = nanos; }
    void SetCycleBudget(int64_t nanos) { cycleBudget = nanos; }
    bool TimedOut() const { return timedOut; }
    // The memory budget of the engines built from now on, in bytes (0: the default).
    void SetMemoryBudget(size_t bytes) { memoryLimit = bytes > 0 ? bytes : DEFAULT_MEMORY_BUDGET; }
    // The stack of the builds started from now on (tests use a smaller one to show
    // the margin the bounds leave); BUILD_STACK_BYTES unless set.
    void SetBuildStackBytes(size_t bytes) { buildStackBytes = bytes; }
    // A call was refused memory past the budget; the script is stopped like a timed-out one.
    bool OutOfMemory() const { return outOfMemory; }
    // Either budget stopped a call: the script is to be switched off.
    bool OverBudget() const { return timedOut || outOfMemory; }
    // Bytes the last engine built still holds (also after its teardown, until the next build).
    size_t MemoryInUse() const { return memoryBudget ? memoryBudget->used() : 0; }

private:
    enum Entry { CREATE, MIDI_EVENTS, PARAMETER_EVENTS, PROCESS, ENTRY_COUNT };
    // Looks up the "int" then the "void" form of an entry function in the module.
    AngelScript::asIScriptFunction* FindEntry(const char* intDecl, const char* voidDecl) const;
    void FindEntries();
    int32_t ExecuteEntry(Entry entry, const char* name, const char* missingText);
    // CompileScript's work, on the build's thread.
    int32_t CompileOnThisThread(AngelScript::asIScriptEngine* scriptEngine, const std::string& path);
    // Include directives resolve against the including file's folder and read
    // regular files only, each real file once (however its path is spelled), and
    // together at most the script limit.
    static int IncludeCallback(const char* include, const char* from, AngelScript::CScriptBuilder* builder,
                               void* param);
    int32_t RunFunction(AngelScript::asIScriptFunction* func, const char* name, bool exceptionInfoToQueue,
                        int64_t budget);
    // Runs the collector at teardown until it has nothing left to destroy.
    void CollectUntilDone();
    // The line of a call stopped at its time: the function and the budget.
    void PrintTimeStop(const char* name, int64_t budget);
    // After a refused request: the one line that names the budget, and the script stops.
    int32_t ReportOutOfMemory(const char* name);
    void PrintFailure(const char* name, const char* text);

    AudioEngine au; // first member: the object scripts know as the global `au`
    AngelScript::asIScriptEngine* engine = nullptr;
    std::string scriptfile;
    AngelScript::asIScriptContext* runCtx = nullptr;
    AngelScript::asIScriptFunction* entries[ENTRY_COUNT] = {};
    bool g_doDebug = false;
    AngelScript::CDebugger* g_dbg = nullptr; // nothing sets it; when set, contexts get its line callback
    std::vector<AngelScript::asIScriptContext*> g_ctxPool;
    int32_t lastErrorRow = -1;
    int32_t lastErrorColumn = -1;
    ScriptWatchdog* watchdog = nullptr;
    // The build's files as device and inode, the include paths it met, the files and
    // depth of its includes, and the bytes of the script and its includes together.
    std::set<std::pair<uint64_t, uint64_t>> sourceFiles_;
    std::set<std::string> includePaths_;
    unsigned includedFiles_ = 0;
    uint64_t buildBytes_ = 0;
    unsigned includeDepth_ = 0;
    scriptcost::Tally buildTally_; // what the build's files declared, against the script's bounds
    size_t buildStackBytes = BUILD_STACK_BYTES;
    int64_t createBudget = 0;
    int64_t cycleBudget = 0;
    // While the library may run script code of its own accord (global initialisers and
    // destructors: in a watched call, at create and while the script comes down): when
    // the contexts it asks for are stopped (0 otherwise).
    int64_t libraryRunsScriptUntil_ = 0;
    bool libraryCallStopped_ = false; // such code was stopped at that time (read at teardown)
    bool globalsMade_ = false;        // the create call set the module's globals up
    bool unloading_ = false;          // FinalizeScript runs: exceptions of destructors are counted
    long unloadExceptions_ = 0;
    char firstUnloadException_[256] = {};
    bool timedOut = false;
    size_t memoryLimit = DEFAULT_MEMORY_BUDGET;
    std::unique_ptr<ScriptMemoryPool::Budget> memoryBudget; // the engine's; made with it
    bool outOfMemory = false;
};
