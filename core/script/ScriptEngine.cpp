#include "core/script/ScriptEngine.h"

#include "core/script/ScriptBuildCost.h"
#include "core/script/ScriptDirectives.h"
#include "core/script/ScriptNesting.h"
#include "core/script/ScriptObjectLinks.h"
#include "core/script/ScriptWatchdog.h"
#include "platform/dispatch/ConsoleRing.h"
#include "platform/foundation/BoundedFile.h"

#include <debugger.h>
#include <scriptarray.h>
#include <scriptbuilder.h>
#include <scripthelper.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>

#include <malloc.h>
#include <pthread.h>
#include <sys/stat.h>

using namespace AngelScript;

namespace {
const char* const MODULE_NAME = "script";

void ConsoleWrite(std::string_view text) { dispatch::ConsoleRing::shared().write(text); }

// The path as the builder names it in its messages.
std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.string();
}

// The add-on's exception description, with a call stack of at most MAX_REPORTED_FRAMES
// lines: a runaway recursion would otherwise list every one of its thousands of frames.
std::string ExceptionReport(asIScriptContext* ctx) {
    std::string text = GetExceptionInfo(ctx, false);
    text += "--- call stack ---\n";
    const asUINT frames = ctx->GetCallstackSize();
    const asUINT shown = std::min<asUINT>(frames > 0 ? frames - 1 : 0, ScriptEngine::MAX_REPORTED_FRAMES);
    for (asUINT n = 1; n <= shown; ++n) {
        const asIScriptFunction* function = ctx->GetFunction(n);
        if (!function) {
            text += "{...application...}\n";
        } else if (function->GetFuncType() == asFUNC_SCRIPT) {
            const char* section = function->GetScriptSectionName();
            text += std::string(section ? section : "") + " (" + std::to_string(ctx->GetLineNumber(n)) +
                    "): " + function->GetDeclaration() + "\n";
        } else {
            text += std::string("{...application...}: ") + function->GetDeclaration() + "\n";
        }
    }
    if (frames > 0 && frames - 1 > shown) text += "… " + std::to_string(frames - 1 - shown) + " more\n";
    return text;
}

// Reads a script or an include: a regular file of at most the script limit, so
// the build neither blocks on a FIFO nor reads something endless. A refusal is
// the reader's sentence, which names the file and the reason (not there, a
// folder, not a regular file, a loop of links, too large, unreadable). An include,
// whose path the script names, is refused on a pseudo file system (proc, sys and
// the like) too.
bool ReadScriptFile(asIScriptEngine* engine, const std::string& path, std::string& code,
                    foundation::PathSource source = foundation::PathSource::user) {
    std::string why;
    const auto status =
        foundation::readBoundedFile(AbsolutePath(path), foundation::readlimit::SCRIPT, code, &why, source);
    if (status == foundation::FileReadStatus::ok) return true;
    engine->WriteMessage(path.c_str(), 0, 0, asMSGTYPE_ERROR, why.c_str());
    return false;
}

// The compiler ends a line only at a line feed: each CR, each CRLF and each line or
// paragraph separator (U+2028, U+2029, which the editor shows as line breaks) becomes
// one, so a file with such line breaks builds (a `//` comment ends where the editor's
// line does) and the rows in the compiler's lines are the rows the editor shows. In
// place: the text never grows.
void ToLineFeeds(std::string& code) {
    static constexpr std::string_view LINE_SEPARATOR = "\xE2\x80\xA8", PARAGRAPH_SEPARATOR = "\xE2\x80\xA9";
    const auto separatorAt = [&code](std::size_t at) {
        const std::string_view rest = std::string_view(code).substr(at);
        return rest.starts_with(LINE_SEPARATOR) || rest.starts_with(PARAGRAPH_SEPARATOR);
    };
    std::size_t out = code.find_first_of("\r\xE2");
    while (out != std::string::npos && code[out] != '\r' && !separatorAt(out)) out = code.find_first_of("\r\xE2", out + 1);
    if (out == std::string::npos) return;
    for (std::size_t in = out; in < code.size(); ++in) {
        if (code[in] == '\r') {
            code[out++] = '\n';
            if (in + 1 < code.size() && code[in + 1] == '\n') ++in;
        } else if (code[in] == '\xE2' && separatorAt(in)) {
            code[out++] = '\n';
            in += LINE_SEPARATOR.size() - 1;
        } else {
            code[out++] = code[in];
        }
    }
    code.resize(out);
}

// Text nested deeper than the bound, or piling up what the library compiles in
// more than linear time, never reaches the library: the refusal names the file and
// the row where a bound was passed. `tally` holds what the build's files declared.
bool WithinBuildBounds(asIScriptEngine* engine, const std::string& path, const std::string& source,
                       scriptcost::Tally& tally) {
    const std::string code = scriptdirectives::compiledText(*engine, source);
    const scriptnesting::Result nesting = scriptnesting::measure(*engine, code);
    std::string message;
    int row = static_cast<int>(nesting.row);
    if (nesting.tooDeep) {
        message = "The script nests deeper than " + std::to_string(scriptnesting::MAX_DEPTH) +
                  " levels here (brackets, statements and expressions within each other); it was not built.";
    } else if (nesting.elseIfTooLong) {
        message = "The script's else-if chain has more than " + std::to_string(scriptnesting::MAX_ELSE_IF_ARMS) +
                  " arms here; it was not built.";
    } else if (nesting.templateTooDeep) {
        message = "The script nests template types deeper than " + std::to_string(scriptnesting::MAX_TEMPLATE_DEPTH) +
                  " levels here; it was not built.";
    } else {
        const scriptcost::Result cost = scriptcost::measure(*engine, code, tally, path);
        if (cost.excess == scriptcost::Excess::none) return true;
        message = scriptcost::refusal(cost);
        row = static_cast<int>(cost.row);
    }
    engine->WriteMessage(path.c_str(), row, 0, asMSGTYPE_ERROR, message.c_str());
    return false;
}

// A new thread's first allocation makes its own heap arena, for which the C library
// reserves 64 MB of address space aligned to its size (up to twice that while it
// looks). Under an address-space limit that leaves no such room, the thread gets no
// arena at all: each block becomes a mapping of its own, made and unmade at every
// allocation, and a build takes tens of times as long or runs out of mappings. Such
// a thread then shares an arena that exists, as do the threads made after it.
void ShareAnArenaWhenNoneCouldBeMade() {
    const auto ownMapping = [] {
        void* probe = std::malloc(1);
        // A block of an arena holds a few words; one mapped alone, a whole page.
        const bool mapped = probe && malloc_usable_size(probe) >= 1024;
        std::free(probe);
        return mapped;
    };
    if (ownMapping()) mallopt(M_ARENA_MAX, 1);
}

// Runs `body` on a new thread whose stack holds `bytes` and waits for it; false,
// with the reason, when no such thread could be started.
bool RunOnOwnStack(std::size_t bytes, const std::function<void()>& body, std::string& why) {
    pthread_attr_t attr;
    if (const int error = pthread_attr_init(&attr); error != 0) {
        why = std::strerror(error);
        return false;
    }
    pthread_t thread;
    int error = pthread_attr_setstacksize(&attr, bytes);
    if (error == 0) {
        const auto run = [](void* arg) -> void* {
            ShareAnArenaWhenNoneCouldBeMade();
            (*static_cast<const std::function<void()>*>(arg))();
            return nullptr;
        };
        error = pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body));
    }
    pthread_attr_destroy(&attr);
    if (error != 0) {
        why = std::strerror(error);
        return false;
    }
    pthread_join(thread, nullptr);
    return true;
}

// Called by the pool when a request goes past the budget of the running script: an
// abort, not an exception, since a script cannot catch an abort and go on.
void StopRunningScript() {
    if (asIScriptContext* ctx = asGetActiveContext()) ctx->Abort();
}

// The device and inode of what is at `path` (links followed), or false.
bool FileIdentity(const std::string& path, std::pair<uint64_t, uint64_t>& identity, uint64_t& size) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
    size = static_cast<uint64_t>(info.st_size);
    return true;
}
} // namespace

void ScriptEngine::InstallMemoryFunctions() {
    static std::once_flag once;
    std::call_once(once, [] {
        ScriptMemoryPool::prepare(); // the slabs exist before any engine asks for memory
        asSetGlobalMemoryFunctions(&ScriptMemoryPool::allocate, &ScriptMemoryPool::release);
        // Only arrays may be refused a block: they report it to the script.
        CScriptArray::SetMemoryFunctions(&ScriptMemoryPool::allocateRefusable, &ScriptMemoryPool::release);
    });
}

ScriptEngine::ScriptEngine() { InstallMemoryFunctions(); }

ScriptEngine::~ScriptEngine() { FinalizeScript(); }

// ---- script life cycle -----------------------------------------------------------------

int32_t ScriptEngine::SetupScript(const char* path) {
    if (BuildScript(path) != 0) return -1;
    return Execute_Create();
}

int32_t ScriptEngine::BuildScript(const char* path) {
    scriptfile = path ? path : "";
    if (InitializeScript(scriptfile) != 0) {
        PrintString("MOQ_Ornitone::SetupScript() : ERROR while compiling the script.");
        FinalizeScript();
        return -1;
    }
    au.SetEngine(engine);
    FindEntries();
    ScriptMemoryPool::ChargeScope charge(memoryBudget.get(), false);
    runCtx = engine->CreateContext();
    if (runCtx && g_dbg) runCtx->SetLineCallback(asMETHOD(CDebugger, LineCallback), g_dbg, asCALL_THISCALL);
    // Preparing once makes the context's stack here, on the building thread, rather
    // than in the first render cycle.
    for (asIScriptFunction* entry : entries)
        if (runCtx && entry) {
            runCtx->Prepare(entry);
            runCtx->Unprepare();
            break;
        }
    return 0;
}

int32_t ScriptEngine::InitializeScript(std::string path) {
    FinalizeScript();
    memoryBudget = std::make_unique<ScriptMemoryPool::Budget>(memoryLimit, &StopRunningScript);
    outOfMemory = false;
    // The build is charged to the engine's budget but never refused: only running
    // script code is held to it.
    ScriptMemoryPool::ChargeScope charge(memoryBudget.get(), false);
    engine = asCreateScriptEngine(23501); // the library version this host is written against
    if (!engine) {
        PrintString("MOQ_Ornitone::Initialize() : ERROR: Failed to create script engine.");
        return -1;
    }
    if (ConfigureEngine(engine) < 0) return -1;
    SetWorkDir(path);
    return CompileScript(engine, path);
}

int32_t ScriptEngine::CompileScript(asIScriptEngine* scriptEngine, const std::string& path) {
    // The library's parser and compiler recurse with the text's nesting, and the
    // builder with the includes' depth: the build runs on a stack of its own, so the
    // bounds hold whatever thread asked for it (a host's small worker stack too).
    int32_t result = -1;
    std::exception_ptr failure;
    std::string why;
    ScriptMemoryPool::Budget* budget = memoryBudget.get();
    const bool ran = RunOnOwnStack(buildStackBytes, [&] {
        {
            // Charged to the engine as on the calling thread, never refused.
            ScriptMemoryPool::ChargeScope charge(budget, false);
            try {
                result = CompileOnThisThread(scriptEngine, path);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        // The library's data for this thread goes with it.
        asThreadCleanup();
    }, why);
    if (!ran) {
        const std::string message = "The script was not built: no thread for the build could be started (" + why + ").";
        scriptEngine->WriteMessage(path.c_str(), 0, 0, asMSGTYPE_ERROR, message.c_str());
        return -1;
    }
    // The compiler's working memory (parse trees, byte code before it is
    // optimised, a large table's many passes) was freed in pieces in the build
    // thread's heap, which keeps it resident: give the free pages back, so that
    // what stays after a build is the script itself.
    ::malloc_trim(0);
    if (failure) std::rethrow_exception(failure);
    return result;
}

int32_t ScriptEngine::CompileOnThisThread(asIScriptEngine* scriptEngine, const std::string& path) {
    lastErrorRow = lastErrorColumn = 0;
    // Globals are initialised by the create call, not by the build.
    scriptEngine->SetEngineProperty(asEP_INIT_GLOBAL_VARS_AFTER_BUILD, false);

    CScriptBuilder builder;
    builder.SetPragmaCallback(PragmaCallback, this);
    builder.SetIncludeCallback(IncludeCallback, this);
    if (builder.StartNewModule(scriptEngine, MODULE_NAME) < 0) return -1;
    // The builder reports its own problems (rejected pragma, bad include) itself.
    std::string code;
    sourceFiles_.clear();
    includePaths_.clear();
    includedFiles_ = 0;
    buildBytes_ = 0;
    includeDepth_ = 0;
    buildTally_ = {};
    // Only the build needs the files it read; their room is charged to the engine and
    // is given back at once, not when the engine is torn down.
    struct ForgetSources {
        ScriptEngine& self;
        ~ForgetSources() {
            std::set<std::pair<uint64_t, uint64_t>>().swap(self.sourceFiles_);
            std::set<std::string>().swap(self.includePaths_);
            self.buildTally_ = {};
        }
    } forget{*this};
    if (!ReadScriptFile(scriptEngine, path, code)) return -1;
    buildBytes_ = code.size(); // its includes hold what the script leaves of the limit
    ToLineFeeds(code);
    if (!WithinBuildBounds(scriptEngine, path, code, buildTally_)) return -1;
    std::pair<uint64_t, uint64_t> identity;
    uint64_t size = 0;
    if (FileIdentity(path, identity, size)) sourceFiles_.insert(identity);
    if (builder.AddSectionFromMemory(path.c_str(), code.data(), static_cast<unsigned>(code.size())) < 0) return -1;
    // Inheritance and mixins are weighed once every file of the build was read.
    if (const scriptcost::Result cost = scriptcost::finish(buildTally_); cost.excess != scriptcost::Excess::none) {
        scriptEngine->WriteMessage(buildTally_.sections.at(cost.section).c_str(), static_cast<int>(cost.row), 0,
                                   asMSGTYPE_ERROR, scriptcost::refusal(cost).c_str());
        return -1;
    }
    if (builder.BuildModule() < 0) {
        scriptEngine->WriteMessage(path.c_str(), 0, 0, asMSGTYPE_ERROR, "Script failed to build");
        return -1;
    }
    return 0;
}

void ScriptEngine::FinalizeScript() {
    if (!engine) return;
    // The library's data for this thread is made here, outside the budget: made under
    // it, past the limit, the budget's stop would look up the running context and so
    // make the data a second time inside the first, and one of them would be lost.
    asGetActiveContext();
    // The script's destructors run as it comes down, on the thread that unloads it: they
    // are held to its memory budget and, all together, to the time of its create call,
    // so that none can hold the unload or take the process's memory. The library's own
    // blocks are never refused, so an engine stopped at its limit still comes down whole.
    ScriptMemoryPool::ChargeScope charge(memoryBudget.get(), true);
    // What the library makes while it collects takes the blocks the script's objects
    // give back, rather than growing the heap past them.
    ScriptMemoryPool::PoolScope reuse;
    libraryRunsScriptUntil_ = ScriptWatchdog::nowNanos() + LibraryCallBudget();
    libraryCallStopped_ = false;
    unloading_ = true;
    unloadExceptions_ = 0;
    struct EndOfTeardown {
        int64_t& deadline;
        bool& unloading;
        ~EndOfTeardown() {
            deadline = 0;
            unloading = false;
        }
    } endOfTeardown{libraryRunsScriptUntil_, unloading_};
    au.Finalize();
    if (runCtx && watchdog) watchdog->forget(runCtx);
    if (runCtx) runCtx->Release();
    runCtx = nullptr;
    for (auto& entry : entries) entry = nullptr;
    // The globals go first: a destructor that still reaches one meets the library's
    // null-pointer exception, never a list emptied under it. The collector runs below,
    // not as part of the discard: long chains of objects first let go of one another,
    // or its time grows with the square of their length.
    engine->SetEngineProperty(asEP_AUTO_GARBAGE_COLLECT, false);
    if (asIScriptModule* module = engine->GetModule(MODULE_NAME, asGM_ONLY_IF_EXISTS)) {
        // Globals hold nothing to hold before the create call made them.
        std::optional<scriptobjects::GlobalsHeldOverDiscard> held;
        if (globalsMade_) held.emplace(module);
        engine->DiscardModule(MODULE_NAME);
    }
    globalsMade_ = false;
    scriptobjects::ReleaseLinksBeforeTeardown(engine);
    // What nothing but the collector holds goes first, where it lies: a full cycle
    // begins by copying the collector's whole list of new objects into a second one,
    // which for millions of objects is tens of MB past the script's budget.
    engine->GarbageCollect(asGC_FULL_CYCLE | asGC_DESTROY_GARBAGE);
    CollectUntilDone();
    for (asIScriptContext* ctx : g_ctxPool) ctx->Release();
    std::vector<asIScriptContext*>().swap(g_ctxPool); // its room was charged to the engine too
    engine->ShutDownAndRelease();
    engine = nullptr;
    if (libraryCallStopped_) PrintTimeStop("FinalizeScript()", LibraryCallBudget());
    // A destructor that meets a global already let go of (or fails otherwise) stops
    // with an exception the library passes over: one line says so, for all of them.
    if (unloadExceptions_ == 1)
        PrintFailure("FinalizeScript()",
                     (std::string("A destructor failed with an exception while the script was unloaded: ") +
                      firstUnloadException_ + ".")
                         .c_str());
    else if (unloadExceptions_ > 1)
        PrintFailure("FinalizeScript()", (std::to_string(unloadExceptions_) +
                                          " destructors failed with an exception while the script was unloaded; "
                                          "the first: " +
                                          firstUnloadException_ + ".")
                                             .c_str());
}

// A full cycle destroys what was garbage when it began. Destructors may make new
// objects (one that makes another of its own class does so at each generation): the
// library's shutdown would leave the last of them lost, so cycles follow while they
// destroy something, until the teardown's time is up; after that, destructors stop at
// their first line and make nothing, and one more cycle frees the rest.
void ScriptEngine::CollectUntilDone() {
    for (;;) {
        const bool late = ScriptWatchdog::nowNanos() > libraryRunsScriptUntil_;
        asUINT before = 0, destroyedBefore = 0, newDestroyedBefore = 0;
        engine->GetGCStatistics(&before, &destroyedBefore, nullptr, nullptr, &newDestroyedBefore);
        engine->GarbageCollect(asGC_FULL_CYCLE);
        asUINT held = 0, destroyed = 0, newDestroyed = 0;
        engine->GetGCStatistics(&held, &destroyed, nullptr, nullptr, &newDestroyed);
        const bool progressed = destroyed != destroyedBefore || newDestroyed != newDestroyedBefore;
        if (held == 0 || !progressed || late) return;
    }
}

// The working directory is shared by the whole process and stays what the host
// chose; includes are resolved against the script's own folder instead.
void ScriptEngine::SetWorkDir(const std::string& /*path*/) {}

int ScriptEngine::IncludeCallback(const char* include, const char* from, CScriptBuilder* builder, void* param) {
    auto* self = static_cast<ScriptEngine*>(param);
    asIScriptEngine* scriptEngine = builder->GetEngine();
    std::filesystem::path target(include ? include : "");
    if (target.is_relative()) target = std::filesystem::path(from ? from : "").parent_path() / target;
    const std::string path = target.lexically_normal().string();
    // A path met before adds nothing, nor do links and other spellings of a file
    // already read: each real file is read once, however many paths lead to it.
    // Both lookups take a logarithmic time, so the build's time grows with its
    // includes no faster than their number times its logarithm.
    if (!self->includePaths_.insert(path).second) return 0;
    std::pair<uint64_t, uint64_t> identity;
    uint64_t size = 0;
    const bool known = FileIdentity(path, identity, size);
    if (known && self->sourceFiles_.count(identity)) return 0;
    const auto refuse = [&](const std::string& message) {
        scriptEngine->WriteMessage(path.c_str(), 0, 0, asMSGTYPE_ERROR, message.c_str());
        return -1;
    };
    // The engine library looks each file up among those before it, and the builder
    // reads an include inside the one that names it: the number of files and the
    // depth of includes within includes are bounded.
    if (self->includedFiles_ >= MAX_INCLUDED_FILES)
        return refuse("The file '" + path + "' was not read: the script includes more than " +
                      std::to_string(MAX_INCLUDED_FILES) + " files.");
    if (self->includeDepth_ >= MAX_INCLUDE_DEPTH)
        return refuse("The file '" + path + "' was not read: the script's includes lie more than " +
                      std::to_string(MAX_INCLUDE_DEPTH) + " deep within one another.");
    const uint64_t left = foundation::readlimit::SCRIPT - self->buildBytes_;
    const auto refuseTotal = [&] {
        return refuse("The file '" + path + "' was not read: the script's includes are larger than " +
                      foundation::byteCountText(foundation::readlimit::SCRIPT) + " together.");
    };
    // A file over the limit on its own gets the reader's own line.
    if (known && size > left && size <= foundation::readlimit::SCRIPT) return refuseTotal();
    std::string code;
    if (!ReadScriptFile(scriptEngine, path, code, foundation::PathSource::script)) return -1;
    if (code.size() > left) return refuseTotal(); // it grew or changed since it was looked at
    self->buildBytes_ += code.size();
    ToLineFeeds(code);
    if (!WithinBuildBounds(scriptEngine, path, code, self->buildTally_)) return -1;
    ++self->includedFiles_;
    if (known) self->sourceFiles_.insert(identity);
    // The builder reads this file's own includes before it returns.
    ++self->includeDepth_;
    const int added = builder->AddSectionFromMemory(path.c_str(), code.data(), static_cast<unsigned>(code.size()));
    --self->includeDepth_;
    return added < 0 ? -1 : 0;
}

// ---- entry calls ------------------------------------------------------------------------

asIScriptFunction* ScriptEngine::FindEntry(const char* intDecl, const char* voidDecl) const {
    asIScriptModule* module = engine->GetModule(MODULE_NAME, asGM_ONLY_IF_EXISTS);
    if (!module) return nullptr;
    asIScriptFunction* func = module->GetFunctionByDecl(intDecl);
    return func ? func : module->GetFunctionByDecl(voidDecl);
}

void ScriptEngine::FindEntries() {
    entries[CREATE] = FindEntry("int onCreate()", "void onCreate()");
    entries[MIDI_EVENTS] = FindEntry("int onMIDIEvents()", "void onMIDIEvents()");
    entries[PARAMETER_EVENTS] = FindEntry("int onParameterEvents()", "void onParameterEvents()");
    entries[PROCESS] = FindEntry("int onProcess()", "void onProcess()");
}

int32_t ScriptEngine::Execute_Create() {
    if (!engine) return -1;
    ConsoleWrite("MOQ_Ornitone::Execute_Create()\n");
    asIScriptModule* module = engine->GetModule(MODULE_NAME, asGM_ONLY_IF_EXISTS);
    if (!module) return -1;
    asIScriptFunction* func = entries[CREATE];
    if (!func) {
        PrintString("MOQ_Ornitone::Execute_Create() : ERROR: Cannot find 'int onCreate()' or 'void onCreate()'.");
        return -1;
    }
    int reset = 0;
    bool late = false;
    {
        // Global initialisers are script code: held to the budgets like the calls. They
        // run on the entry calls' context, whose stacks the build made: a context of
        // the engine's own would make its stacks here, on the render thread. The
        // destructors of globals made before run on contexts of their own, held to the
        // same time by their line callback.
        ScriptMemoryPool::ChargeScope charge(memoryBudget.get(), true);
        libraryRunsScriptUntil_ = ScriptWatchdog::nowNanos() + LibraryCallBudget();
        runCtx->SetLineCallback(asFUNCTION(LibraryCallLineCallback), this, asCALL_CDECL);
        globalsMade_ = true; // the library clears them all first, whatever it makes of them then
        {
            // A sort or a split in an initialiser stops at the same time as its lines.
            const ScriptWatchdog::Deadline deadline(libraryRunsScriptUntil_);
            reset = module->ResetGlobalVars(runCtx);
        }
        late = ScriptWatchdog::nowNanos() > libraryRunsScriptUntil_;
        libraryRunsScriptUntil_ = 0;
        SetOwnLineCallback(runCtx);
    }
    if (memoryBudget->exceeded()) return ReportOutOfMemory("Execute_Create()");
    if (late) {
        timedOut = true;
        PrintTimeStop("Execute_Create()", LibraryCallBudget());
        return -1;
    }
    if (reset < 0) {
        PrintString("MOQ_Ornitone::Execute_Create() : ERROR: Failed while initializing global variables.");
        return -1;
    }
    // The exception description of a failed create goes to standard output only.
    return RunFunction(func, "Execute_Create()", false, createBudget);
}

int32_t ScriptEngine::ExecuteEntry(Entry entry, const char* name, const char* missingText) {
    if (!engine || !runCtx) return -1;
    asIScriptFunction* func = entries[entry];
    if (!func) {
        PrintString(missingText);
        return -1;
    }
    return RunFunction(func, name, true, cycleBudget);
}

int32_t ScriptEngine::Execute_MIDIEvents() {
    return ExecuteEntry(MIDI_EVENTS, "Execute_MIDIEvents()",
                        "MOQ_Ornitone::Execute_MIDIEvents() : ERROR: The required function 'int/void "
                        "onMIDIEvents()' was not found.");
}

int32_t ScriptEngine::Execute_ParameterEvents() {
    return ExecuteEntry(PARAMETER_EVENTS, "Execute_ParameterEvents()",
                        "MOQ_Ornitone::Execute_ParameterEvents() : ERROR: The required function 'int/void "
                        "onParameterEvents()' was not found.");
}

int32_t ScriptEngine::Execute_Process() {
    const int32_t result = ExecuteEntry(PROCESS, "Execute_Process()",
                                        "MOQ_Ornitone::Execute_Process() : ERROR: The required function "
                                        "'int/void onProcess()' was not found.");
    // The segment's buffers are gone once the process call is over.
    au.ClearChannels();
    return result;
}

// Made on the stack: a call stopped on the render thread says so without a heap call.
void ScriptEngine::PrintFailure(const char* name, const char* text) {
    char line[512];
    const int length = std::snprintf(line, sizeof line, "MOQ_Ornitone::%s : ERROR: %s", name, text);
    if (length >= 0 && static_cast<size_t>(length) < sizeof line)
        PrintString(std::string_view(line, static_cast<size_t>(length)));
    else
        PrintString(std::string("MOQ_Ornitone::") + name + " : ERROR: " + text);
}

int32_t ScriptEngine::RunFunction(asIScriptFunction* func, const char* name, bool exceptionInfoToQueue,
                                  int64_t budget) {
    // One context for every entry call: preparing it again for a function it ran
    // before reuses its stack, so a steady cycle makes no heap call.
    asIScriptContext* ctx = runCtx;
    const bool watched = watchdog && budget > 0;
    bool late = false;
    {
        ScriptMemoryPool::ChargeScope charge(memoryBudget.get(), true);
        if (!ctx || ctx->Prepare(func) < 0) {
            PrintFailure(name, "The script terminated unexpectedly.");
            return -1;
        }
        // The watchdog sees only this context. Destructors the collector runs once the
        // call's code has finished (and any other script code the library runs then) get
        // contexts of the engine's pool instead: they are held to the same deadline by
        // their line callback, or a destructor that loops would hold the thread for ever.
        if (watched) libraryRunsScriptUntil_ = watchdog->callStarted(ctx, budget);
        ctx->Execute();
        libraryRunsScriptUntil_ = 0;
        late = watched && watchdog->callEnded();
    }
    // Whatever the script made of the refusal (an exception, or one it caught), the
    // budget line is the one report.
    if (memoryBudget->exceeded()) return ReportOutOfMemory(name);
    if (late) {
        // Whether the abort landed or the call just made it: past its budget, the
        // script is stopped, so a host's audio thread is never held longer.
        timedOut = true;
        PrintTimeStop(name, budget);
        return -1;
    }

    int32_t result = -1;
    switch (ctx->GetState()) {
    case asEXECUTION_FINISHED:
        result = func->GetReturnTypeId() == asTYPEID_INT32 ? static_cast<int32_t>(ctx->GetReturnDWord()) : 0;
        break;
    case asEXECUTION_EXCEPTION: {
        PrintFailure(name, "The script failed with an exception.");
        const std::string info = ExceptionReport(ctx);
        if (exceptionInfoToQueue)
            PrintString(info);
        else
            ConsoleWrite(info);
        break;
    }
    case asEXECUTION_ABORTED:
        PrintFailure(name, "The script was aborted.");
        break;
    default:
        PrintFailure(name, "The script terminated unexpectedly.");
        break;
    }
    return result;
}

void ScriptEngine::PrintTimeStop(const char* name, int64_t budget) {
    const long long ms = (budget + 500000) / 1000000;
    char text[96];
    std::snprintf(text, sizeof text, "The script ran longer than its budget of %lld ms and was stopped.", ms);
    PrintFailure(name, text);
}

int32_t ScriptEngine::ReportOutOfMemory(const char* name) {
    outOfMemory = true;
    const size_t megabytes = (memoryBudget->limit() + (size_t{1} << 19)) >> 20;
    PrintFailure(name, ("The script used more than its memory budget of " + std::to_string(megabytes) +
                        " MB and was stopped.")
                           .c_str());
    return -1;
}

// ---- forwarding --------------------------------------------------------------------------

void ScriptEngine::PopulateMIDIEvents(const ScriptMIDIMessage* slots) {
    if (engine) au.PopulateMIDIEvents(slots);
}

void ScriptEngine::PopulateParameterEvents(const ScriptParameterEvent* slots) {
    if (engine) au.PopulateParameterEvents(slots);
}

void ScriptEngine::PopulateAudioInputs(float* left, float* right, int32_t frames) {
    if (engine) au.PopulateAudioInputs(left, right, frames);
}

void ScriptEngine::PopulateAudioOutputs(float* left, float* right, int32_t frames) {
    if (engine) au.PopulateAudioOutputs(left, right, frames);
}

ScriptMIDIMessage* ScriptEngine::GetMIDIMessages() { return engine ? au.GetMIDIOutputSlots() : nullptr; }

ScriptParameterEvent* ScriptEngine::GetParameterEvents() {
    return engine ? au.GetParameterEventOutputSlots() : nullptr;
}

// ---- engine callbacks --------------------------------------------------------------------

void ScriptEngine::MessageCallback(const asSMessageInfo* msg, void* param) {
    auto* self = static_cast<ScriptEngine*>(param);
    const char* type = "ERR ";
    if (msg->type == asMSGTYPE_WARNING) {
        type = "WARN";
    } else if (msg->type == asMSGTYPE_INFORMATION) {
        type = "INFO";
    } else {
        self->lastErrorRow = msg->row;
        self->lastErrorColumn = msg->col;
    }
    const char* section = msg->section ? msg->section : "";
    const char* text = msg->message ? msg->message : "";
    ConsoleWrite("compiler: " + std::string(section) + " (" + std::to_string(msg->row) + ", " +
                 std::to_string(msg->col) + ") : " + type + " : " + text + "\n");

    std::string line = "compiler: ";
    line += type;
    line += ": ";
    line += section;
    line += " (" + std::to_string(msg->row) + "/" + std::to_string(msg->col) + ") ";
    line += text;
    ConsoleWrite(line);
    self->PrintString(line); // which writes it once more and queues it
}

asIScriptContext* ScriptEngine::RequestContextCallback(asIScriptEngine* scriptEngine, void* param) {
    auto* self = static_cast<ScriptEngine*>(param);
    asIScriptContext* ctx = nullptr;
    if (!self->g_ctxPool.empty()) {
        ctx = self->g_ctxPool.back();
        self->g_ctxPool.pop_back();
    } else {
        ctx = scriptEngine->CreateContext();
    }
    if (ctx && self->libraryRunsScriptUntil_)
        ctx->SetLineCallback(asFUNCTION(LibraryCallLineCallback), self, asCALL_CDECL);
    else if (ctx)
        self->SetOwnLineCallback(ctx);
    if (ctx && self->unloading_)
        ctx->SetExceptionCallback(asFUNCTION(UnloadExceptionCallback), self, asCALL_CDECL);
    else if (ctx)
        ctx->ClearExceptionCallback();
    return ctx;
}

void ScriptEngine::UnloadExceptionCallback(asIScriptContext* ctx, void* param) {
    auto* self = static_cast<ScriptEngine*>(param);
    if (ctx->WillExceptionBeCaught()) return; // the script handles it
    if (self->unloadExceptions_++ > 0) return;
    const asIScriptFunction* function = ctx->GetExceptionFunction();
    const char* declaration = function ? function->GetDeclaration(true, false, false) : nullptr;
    const char* text = ctx->GetExceptionString();
    std::snprintf(self->firstUnloadException_, sizeof self->firstUnloadException_, "%s (in %s, line %d)",
                  text ? text : "an exception", declaration ? declaration : "?", ctx->GetExceptionLineNumber());
}

void ScriptEngine::SetOwnLineCallback(asIScriptContext* ctx) const {
    if (g_dbg)
        ctx->SetLineCallback(asMETHOD(CDebugger, LineCallback), g_dbg, asCALL_THISCALL);
    else
        ctx->ClearLineCallback();
}

int64_t ScriptEngine::LibraryCallBudget() const { return createBudget > 0 ? createBudget : DEFAULT_LIBRARY_CALL_NANOS; }

void ScriptEngine::LibraryCallLineCallback(asIScriptContext* ctx, void* param) {
    auto* self = static_cast<ScriptEngine*>(param);
    if (ScriptWatchdog::nowNanos() <= self->libraryRunsScriptUntil_) return;
    ctx->Abort();
    self->libraryCallStopped_ = true;
}

void ScriptEngine::ReturnContextCallback(asIScriptEngine* /*scriptEngine*/, asIScriptContext* ctx, void* param) {
    auto* self = static_cast<ScriptEngine*>(param);
    ctx->Unprepare();
    self->g_ctxPool.push_back(ctx);
}

int ScriptEngine::PragmaCallback(const std::string& pragmaText, CScriptBuilder& builder, void* param) {
    auto* self = static_cast<ScriptEngine*>(param);
    asIScriptEngine* scriptEngine = builder.GetEngine();
    std::string clean;
    size_t pos = 0;
    while (pos < pragmaText.size()) {
        asUINT length = 0;
        const asETokenClass tokenClass = scriptEngine->ParseToken(&pragmaText[pos], pragmaText.size() - pos, &length);
        if (tokenClass == asTC_UNKNOWN || length == 0) return -1;
        if (tokenClass == asTC_KEYWORD || tokenClass == asTC_VALUE || tokenClass == asTC_IDENTIFIER) {
            clean += ' ';
            clean.append(pragmaText, pos, length);
        }
        pos += length;
    }
    if (clean != " debug") return -1;
    self->g_doDebug = true;
    return 0;
}
