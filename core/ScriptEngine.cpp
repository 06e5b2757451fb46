/*
 * Builds the user's script file into the module named by MODULE_NAME and runs its entry functions.
 * SetupScript first tears down any earlier engine, then creates and configures a new one, compiles
 * the file, gives the audio object the engine, and runs onCreate after resetting the globals. Each
 * entry call looks up the "int" form of its function before the "void" form and runs it through
 * the context manager; the request and return callbacks reuse contexts from g_ctxPool.
 * FinalizeScript undoes all of this and leaves engine null, which every other call checks first.
 */
#include "core/ScriptEngine.h"

#include <contextmgr.h>
#include <debugger.h>
#include <scriptbuilder.h>
#include <scripthelper.h>

#include <unistd.h>

#include <cstdio>

using namespace AngelScript;

namespace {
const char* const MODULE_NAME = "script";
}

ScriptEngine::ScriptEngine() = default;

ScriptEngine::~ScriptEngine() { FinalizeScript(); }

// ---- script life cycle -----------------------------------------------------------------

int32_t ScriptEngine::SetupScript(const char* path) {
    scriptfile = path ? path : "";
    if (InitializeScript(scriptfile) != 0) {
        PrintString("MOQ_Ornitone::SetupScript() : ERROR while compiling the script.");
        // A failed build or configuration still tears the new engine down here, so HasEngine() is
        // false afterwards.
        FinalizeScript();
        return -1;
    }
    // The audio object gets the engine only after a successful build, and before the create call
    // runs.
    au.SetEngine(engine);
    return Execute_Create();
}

int32_t ScriptEngine::InitializeScript(std::string path) {
    // Setting up again replaces the previous script entirely, including its pooled contexts.
    FinalizeScript();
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
    // Both start at -1 and are reset to 0 for each build, so 0 means no error message arrived
    // during this build.
    lastErrorRow = lastErrorColumn = 0;
    // Globals are initialised by the create call, not by the build.
    scriptEngine->SetEngineProperty(asEP_INIT_GLOBAL_VARS_AFTER_BUILD, false);

    CScriptBuilder builder;
    builder.SetPragmaCallback(PragmaCallback, this);
    if (builder.StartNewModule(scriptEngine, MODULE_NAME) < 0) return -1;
    // The builder reports its own problems (missing file, rejected pragma) itself.
    if (builder.AddSectionFromFile(path.c_str()) < 0) return -1;
    if (builder.BuildModule() < 0) {
        scriptEngine->WriteMessage(path.c_str(), 0, 0, asMSGTYPE_ERROR, "Script failed to build");
        return -1;
    }
    return 0;
}

void ScriptEngine::FinalizeScript() {
    if (!engine) return;
    au.Finalize();
    // The context manager goes first, then the module; the full garbage collection frees script
    // objects left over from the module before the pooled contexts and the engine are released.
    g_ctxMgr.reset();
    if (engine->GetModule(MODULE_NAME, asGM_ONLY_IF_EXISTS)) engine->DiscardModule(MODULE_NAME);
    engine->GarbageCollect(asGC_FULL_CYCLE);
    // Contexts handed back through ReturnContextCallback wait in the pool until this point.
    for (asIScriptContext* ctx : g_ctxPool) ctx->Release();
    g_ctxPool.clear();
    engine->ShutDownAndRelease();
    // Cleared so that a second call, and the destructor's call, return at once.
    engine = nullptr;
}

// The script file's own path is handed over, so the change is refused by the system
// and the working directory stays what the host process chose.
void ScriptEngine::SetWorkDir(const std::string& path) {
    if (::chdir(path.c_str()) != 0) {
        // result deliberately unused
    }
}

// ---- entry calls ------------------------------------------------------------------------

asIScriptFunction* ScriptEngine::FindEntry(const char* intDecl, const char* voidDecl) const {
    asIScriptModule* module = engine->GetModule(MODULE_NAME, asGM_ONLY_IF_EXISTS);
    if (!module) return nullptr;
    asIScriptFunction* func = module->GetFunctionByDecl(intDecl);
    // When a script declares both forms, the "int" form is used.
    return func ? func : module->GetFunctionByDecl(voidDecl);
}

int32_t ScriptEngine::Execute_Create() {
    if (!engine) return -1;
    std::fputs("MOQ_Ornitone::Execute_Create()\n", stdout);
    asIScriptModule* module = engine->GetModule(MODULE_NAME, asGM_ONLY_IF_EXISTS);
    if (!module) return -1;
    asIScriptFunction* func = FindEntry("int onCreate()", "void onCreate()");
    if (!func) {
        PrintString("MOQ_Ornitone::Execute_Create() : ERROR: Cannot find 'int onCreate()' or 'void onCreate()'.");
        return -1;
    }
    // Global-variable initialisation after the build is switched off, so the globals are
    // initialised here, each time the create call runs.
    if (module->ResetGlobalVars(nullptr) < 0) {
        PrintString("MOQ_Ornitone::Execute_Create() : ERROR: Failed while initializing global variables.");
        return -1;
    }
    // The exception description of a failed create goes to standard output only.
    return RunFunction(func, "Execute_Create()", false);
}

int32_t ScriptEngine::ExecuteEntry(const char* name, const char* missingText, const char* intDecl,
                                   const char* voidDecl) {
    if (!engine || !engine->GetModule(MODULE_NAME, asGM_ONLY_IF_EXISTS)) return -1;
    asIScriptFunction* func = FindEntry(intDecl, voidDecl);
    if (!func) {
        PrintString(missingText);
        return -1;
    }
    return RunFunction(func, name, true);
}

int32_t ScriptEngine::Execute_MIDIEvents() {
    return ExecuteEntry("Execute_MIDIEvents()",
                        "MOQ_Ornitone::Execute_MIDIEvents() : ERROR: The required function 'int/void "
                        "onMIDIEvents()' was not found.",
                        "int onMIDIEvents()", "void onMIDIEvents()");
}

int32_t ScriptEngine::Execute_ParameterEvents() {
    return ExecuteEntry("Execute_ParameterEvents()",
                        "MOQ_Ornitone::Execute_ParameterEvents() : ERROR: The required function 'int/void "
                        "onParameterEvents()' was not found.",
                        "int onParameterEvents()", "void onParameterEvents()");
}

int32_t ScriptEngine::Execute_Process() {
    const int32_t result = ExecuteEntry("Execute_Process()",
                                        "MOQ_Ornitone::Execute_Process() : ERROR: The required function "
                                        "'int/void onProcess()' was not found.",
                                        "int onProcess()", "void onProcess()");
    // The segment's buffers are gone once the process call is over.
    au.ClearChannels();
    return result;
}

void ScriptEngine::PrintFailure(const char* name, const char* text) {
    PrintString(std::string("MOQ_Ornitone::") + name + " : ERROR: " + text);
}

int32_t ScriptEngine::RunFunction(asIScriptFunction* func, const char* name, bool exceptionInfoToQueue) {
    // The context is kept after it finishes, so its state and return value can still be read
    // below. Without a context manager, the run is reported as an unexpected termination.
    asIScriptContext* ctx = g_ctxMgr ? g_ctxMgr->AddContext(engine, func, true) : nullptr;
    if (!ctx) {
        PrintFailure(name, "The script terminated unexpectedly.");
        return -1;
    }
    // Runs the manager's contexts again for as long as it reports any left to run. The entry call
    // therefore returns only once everything it started has stopped.
    while (g_ctxMgr->ExecuteScripts() > 0) {
    }

    int32_t result = -1;
    switch (ctx->GetState()) {
    case asEXECUTION_FINISHED:
        // With "int onProcess()" returning 7 the result is 7. With "void onProcess()" it is 0.
        // Every other state leaves -1.
        result = func->GetReturnTypeId() == asTYPEID_INT32 ? static_cast<int32_t>(ctx->GetReturnDWord()) : 0;
        break;
    case asEXECUTION_EXCEPTION: {
        PrintFailure(name, "The script failed with an exception.");
        // The second argument adds the call stack to the description.
        const std::string info = GetExceptionInfo(ctx, true);
        if (exceptionInfoToQueue)
            PrintString(info);
        else
            std::fwrite(info.data(), 1, info.size(), stdout);
        break;
    }
    case asEXECUTION_ABORTED:
        PrintFailure(name, "The script was aborted.");
        break;
    default:
        PrintFailure(name, "The script terminated unexpectedly.");
        break;
    }
    // The context is handed back in every state, so a failed run leaves none behind.
    g_ctxMgr->DoneWithContext(ctx);
    return result;
}

// ---- forwarding --------------------------------------------------------------------------

void ScriptEngine::PopulateMIDIEvents(const ScriptMIDIMessage* slots) {
    // Without an engine, populate calls are dropped and the getters below return null.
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
    // Any type other than warning or information counts as an error. "ERR " is padded to four
    // characters, like the other two labels.
    const char* type = "ERR ";
    if (msg->type == asMSGTYPE_WARNING) {
        type = "WARN";
    } else if (msg->type == asMSGTYPE_INFORMATION) {
        type = "INFO";
    } else {
        // Only errors move the position, and each later error overwrites the earlier one.
        self->lastErrorRow = msg->row;
        self->lastErrorColumn = msg->col;
    }
    const char* section = msg->section ? msg->section : "";
    const char* text = msg->message ? msg->message : "";
    std::printf("compiler: %s (%d, %d) : %s : %s\n", section, msg->row, msg->col, type, text);

    // The same message is built again in a second form, written to standard output and then added
    // to the print queue.
    std::string line = "compiler: ";
    line += type;
    line += ": ";
    line += section;
    line += " (" + std::to_string(msg->row) + "/" + std::to_string(msg->col) + ") ";
    line += text;
    std::fwrite(line.data(), 1, line.size(), stdout);
    self->PrintString(line);
}

asIScriptContext* ScriptEngine::RequestContextCallback(asIScriptEngine* scriptEngine, void* param) {
    auto* self = static_cast<ScriptEngine*>(param);
    asIScriptContext* ctx = nullptr;
    // The pool is used last-in, first-out; a new context is created only when it is empty.
    if (!self->g_ctxPool.empty()) {
        ctx = self->g_ctxPool.back();
        self->g_ctxPool.pop_back();
    } else {
        ctx = scriptEngine->CreateContext();
    }
    // The line callback is set each time a context is handed out, because pooled contexts are
    // reused.
    if (ctx && self->g_dbg) ctx->SetLineCallback(asMETHOD(CDebugger, LineCallback), self->g_dbg, asCALL_THISCALL);
    return ctx;
}

void ScriptEngine::ReturnContextCallback(asIScriptEngine* /*scriptEngine*/, asIScriptContext* ctx, void* param) {
    auto* self = static_cast<ScriptEngine*>(param);
    // Unprepare drops the finished call, so the next request can prepare the context for another
    // function.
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
        // An unknown token is rejected, and so is a zero length, which would otherwise stop the
        // loop from advancing.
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
