// Everything a user's script can see of the plug-in. The declaration strings are the
// public scripting interface: shipped and user scripts depend on every name, type
// and handle mark in them, so they must not change.

#include "core/script/ScriptBoundedCalls.h"
#include "core/script/ScriptEngine.h"
#include "core/script/ScriptFile.h"
#include "core/script/ScriptMath.h"
#include "core/script/ScriptStringLists.h"

#include <aswrappedcall.h>
#include <contextmgr.h>
#include <datetime.h>
#include <scriptarray.h>
#include <scriptdictionary.h>
#include <scripthelper.h>
#include <scriptstdstring.h>

#include <cstdio>
#include <cstdlib>
#include <new>

using namespace AngelScript;

namespace {

// Every declaration is constant text, so a refusal is a programming error: there is
// no path for a partly configured engine.
void Require(bool condition, const char* text) {
    if (condition) return;
    std::fprintf(stderr, "Assertion failed: %s\n", text);
    std::abort();
}

void RequireRegistered(int result) { Require(result >= 0, "result >= 0"); }

template <class T>
void RegisterPlainValueType(asIScriptEngine* engine, const char* name) {
    // No behaviours: the engine allocates, copies and frees the bytes itself.
    RequireRegistered(engine->RegisterObjectType(name, sizeof(T), asOBJ_VALUE | asOBJ_POD | asGetTypeTraits<T>()));
}

void RegisterMethod(asIScriptEngine* engine, const char* type, const char* declaration,
                    const asSFuncPtr& function) {
    RequireRegistered(engine->RegisterObjectMethod(type, declaration, function, asCALL_GENERIC));
}

// The string add-on keeps the text of every script's string constants in one cache
// for the whole process, shared by engines and outliving each: it is nobody's budget.
// Engines reach the add-on's factory through this one, which charges no engine.
class UnchargedStringFactory final : public asIStringFactory {
public:
    explicit UnchargedStringFactory(asIStringFactory* inner) : inner_(inner) {}
    const void* GetStringConstant(const char* data, asUINT length) override {
        ScriptMemoryPool::ChargeScope none(nullptr, false);
        return inner_->GetStringConstant(data, length);
    }
    int ReleaseStringConstant(const void* str) override {
        ScriptMemoryPool::ChargeScope none(nullptr, false);
        return inner_->ReleaseStringConstant(str);
    }
    int GetRawStringData(const void* str, char* data, asUINT* length) const override {
        return inner_->GetRawStringData(str, data, length);
    }

private:
    asIStringFactory* const inner_;
};

// Called by the library inside its catch of what a call into the host threw. Memory
// the system refused (the heap, where the pool had no block) is no fault of the
// script: a program that ends on it (setExhaustedHandler) ends here with its line;
// elsewhere the library's own exception stops the script.
void TranslateHostCallException(asIScriptContext*, void*) {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        ScriptMemoryPool::endIfExhausted();
    } catch (...) {
    }
}

} // namespace

// The add-on's factory; its class derives from asIStringFactory alone.
namespace AngelScript {
class CStdStringFactory;
CStdStringFactory* GetStdStringFactorySingleton();
} // namespace AngelScript

int ScriptEngine::ConfigureEngine(asIScriptEngine* scriptEngine) {
    Require(scriptEngine != nullptr, "engine");
    asIScriptEngine* e = scriptEngine;

    RequireRegistered(e->SetMessageCallback(asFUNCTION(MessageCallback), this, asCALL_CDECL));
    RequireRegistered(e->SetTranslateAppExceptionCallback(asFUNCTION(TranslateHostCallException), nullptr, asCALL_CDECL));
    RequireRegistered(e->SetEngineProperty(asEP_MAX_CALL_STACK_SIZE, MAX_CALL_DEPTH));
    RequireRegistered(e->SetEngineProperty(asEP_MAX_STACK_SIZE, MAX_STACK_BYTES));
    // The call stack is made at its full depth with the context, on the building
    // thread: grown frame by frame during a deep call, its copies cost quadratic time.
    RequireRegistered(e->SetEngineProperty(asEP_INIT_CALL_STACK_SIZE, MAX_CALL_DEPTH));

    // Add-ons, in this order. Without the default-array flag, scripts write array<T>.
    static UnchargedStringFactory strings([] {
        ScriptMemoryPool::ChargeScope none(nullptr, false); // made once, for the whole process
        return reinterpret_cast<asIStringFactory*>(GetStdStringFactorySingleton());
    }());
    RegisterBoundedContainers(e);
    RequireRegistered(e->RegisterStringFactory("string", &strings));
    RegisterBoundedStringLists(e);
    RegisterWholeScriptMath(e);
    RegisterScriptDateTime(e);
    RegisterCheckedScriptFile(e, this);
    RegisterCheckedScriptFileSystem(e, this);
    RegisterExceptionRoutines(e);

    // A reference type without handles: the one instance is the global `au`, and a
    // script cannot make another (a copy would share the host's strings and arrays).
    RequireRegistered(e->RegisterObjectType("AudioEngine", 0, asOBJ_REF | asOBJ_NOHANDLE));
    RequireRegistered(e->RegisterGlobalProperty("AudioEngine au", &au));

    const char* A = "AudioEngine";
    RegisterMethod(e, A, "void print(const string &in)", WRAP_MFN(AudioEngine, PrintString));
    RegisterMethod(e, A, "float getSampleRate()", WRAP_MFN(AudioEngine, GetSamplerate));
    RegisterMethod(e, A, "uint64 getSampleTime()", WRAP_MFN(AudioEngine, GetSampleTime));
    RegisterMethod(e, A, "uint getFrameCount()", WRAP_MFN(AudioEngine, GetFrameCount));
    RegisterMethod(e, A, "float getTempo()", WRAP_MFN(AudioEngine, GetTempo));

    const char* M = "MIDIMessage";
    RegisterPlainValueType<ScriptMIDIMessage>(e, M);
    RegisterMethod(e, M, "uint8 get_data0() property", WRAP_MFN(ScriptMIDIMessage, GetData0));
    RegisterMethod(e, M, "uint8 get_data1() property", WRAP_MFN(ScriptMIDIMessage, GetData1));
    RegisterMethod(e, M, "uint8 get_data2() property", WRAP_MFN(ScriptMIDIMessage, GetData2));
    RegisterMethod(e, M, "int64 get_sampletime() property", WRAP_MFN(ScriptMIDIMessage, GetSampletime));
    RegisterMethod(e, M, "void set_data0(uint8 value) property", WRAP_MFN(ScriptMIDIMessage, SetData0));
    RegisterMethod(e, M, "void set_data1(uint8 value) property", WRAP_MFN(ScriptMIDIMessage, SetData1));
    RegisterMethod(e, M, "void set_data2(uint8 value) property", WRAP_MFN(ScriptMIDIMessage, SetData2));
    RegisterMethod(e, M, "void set_sampletime(int64 value) property", WRAP_MFN(ScriptMIDIMessage, SetSampletime));
    RegisterMethod(e, A, "array<MIDIMessage> @getMIDIMessages()", WRAP_MFN(AudioEngine, GetMIDIMessages));
    RegisterMethod(e, A, "void sendMIDIMessages(array<MIDIMessage> @arr)", WRAP_MFN(AudioEngine, SendMIDIMessages));

    const char* PE = "ParameterEvent";
    RegisterPlainValueType<ScriptParameterEvent>(e, PE);
    RegisterMethod(e, PE, "float get_value() property", WRAP_MFN(ScriptParameterEvent, GetValue));
    RegisterMethod(e, PE, "int get_address() property", WRAP_MFN(ScriptParameterEvent, GetAddress));
    RegisterMethod(e, PE, "int64 get_sampletime() property", WRAP_MFN(ScriptParameterEvent, GetSampletime));
    RegisterMethod(e, PE, "void set_value(float value) property", WRAP_MFN(ScriptParameterEvent, SetValue));
    RegisterMethod(e, PE, "void set_address(int value) property", WRAP_MFN(ScriptParameterEvent, SetAddress));
    RegisterMethod(e, PE, "void set_sampletime(int64 value) property",
                   WRAP_MFN(ScriptParameterEvent, SetSampletime));
    RegisterMethod(e, A, "array<ParameterEvent> @getParameterEvents()", WRAP_MFN(AudioEngine, GetParameterEvents));
    RegisterMethod(e, A, "void sendParameterEvents(array<ParameterEvent> @arr)",
                   WRAP_MFN(AudioEngine, SendParameterEvents));

    const char* P = "Parameter";
    RegisterPlainValueType<ScriptParameter>(e, P);
    RegisterMethod(e, P, "float get_min() property", WRAP_MFN(ScriptParameter, GetMin));
    RegisterMethod(e, P, "float get_max() property", WRAP_MFN(ScriptParameter, GetMax));
    RegisterMethod(e, P, "float get_value() property", WRAP_MFN(ScriptParameter, GetValue));
    RegisterMethod(e, P, "void set_value(float val) property", WRAP_MFN(ScriptParameter, SetValue));
    RegisterMethod(e, P, "int get_address() property", WRAP_MFN(ScriptParameter, GetAddress));
    RegisterMethod(e, P, "string get_name() property", WRAP_MFN(ScriptParameter, GetName));
    RegisterMethod(e, P, "void set_name(string val) property", WRAP_MFN(ScriptParameter, SetName));
    RegisterMethod(e, A, "array<Parameter> @getParameters()", WRAP_MFN(AudioEngine, GetParameters));
    RegisterMethod(e, A, "float getParameterValue(int address)", WRAP_MFN(AudioEngine, GetParameterValue));
    RegisterMethod(e, A, "array<float> @getAudioInput(uint bus, uint channel)", WRAP_MFN(AudioEngine, GetAudioInput));
    RegisterMethod(e, A, "array<float> @getAudioOutput(uint bus, uint channel)",
                   WRAP_MFN(AudioEngine, GetAudioOutput));
    RegisterMethod(e, A, "void writeSamples(array<float> @arr)", WRAP_MFN(AudioEngine, WriteSamples));
    RegisterMethod(e, A, "int loadSequencer(const string &in)", WRAP_MFN(AudioEngine, LoadSequencer));
    RegisterMethod(e, A, "void startSequencer()", WRAP_MFN(AudioEngine, StartSequencer));
    RegisterMethod(e, A, "void stopSequencer()", WRAP_MFN(AudioEngine, StopSequencer));
    RegisterMethod(e, A, "array<MIDIMessage> @getMIDIFileEvents()", WRAP_MFN(AudioEngine, GetMIDIFileEvents));
    RegisterMethod(e, A, "int saveRecorder(const string &in)", WRAP_MFN(AudioEngine, SaveRecorder));
    RegisterMethod(e, A, "void startRecorder()", WRAP_MFN(AudioEngine, StartRecorder));
    RegisterMethod(e, A, "void stopRecorder()", WRAP_MFN(AudioEngine, StopRecorder));

    RequireRegistered(e->SetContextCallbacks(RequestContextCallback, ReturnContextCallback, this));
    return 0;
}
