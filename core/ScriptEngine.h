#pragma once
// The script host of the render kernel: builds the user's script file into the
// module "script" on a fresh engine, runs its four entry functions through pooled
// contexts, and turns every compiler message and script failure into printed lines.
// Used by one thread at a time (the render thread, or the thread that initialises
// the kernel); only the print-queue pop comes from the main thread.

#include "core/AudioEngine.h"

#include <angelscript.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace AngelScript {
class CContextMgr;
class CDebugger;
class CScriptBuilder;
} // namespace AngelScript

class ScriptEngine {
public:
    ScriptEngine();
    ~ScriptEngine(); // finalises a live script first
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    // Builds the script and runs its create function: 0 on success, -1 when the
    // build fails, otherwise the create function's result.
    int32_t SetupScript(const char* path);
    int32_t InitializeScript(std::string path);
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
    void PrintString(const std::string& text) { au.PrintString(text); }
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

private:
    // Looks up the "int" then the "void" form of an entry function in the module.
    AngelScript::asIScriptFunction* FindEntry(const char* intDecl, const char* voidDecl) const;
    int32_t ExecuteEntry(const char* name, const char* missingText, const char* intDecl, const char* voidDecl);
    int32_t RunFunction(AngelScript::asIScriptFunction* func, const char* name, bool exceptionInfoToQueue);
    void PrintFailure(const char* name, const char* text);

    AudioEngine au; // first member: the object scripts know as the global `au`
    AngelScript::asIScriptEngine* engine = nullptr;
    std::string scriptfile;
    std::unique_ptr<AngelScript::CContextMgr> g_ctxMgr;
    bool g_doDebug = false;
    AngelScript::CDebugger* g_dbg = nullptr; // nothing sets it; when set, contexts get its line callback
    std::vector<AngelScript::asIScriptContext*> g_ctxPool;
    int32_t lastErrorRow = -1;
    int32_t lastErrorColumn = -1;
};
