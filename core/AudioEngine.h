#pragma once
// The object behind the scripts' global `au`: the exchange point between the render
// kernel and the running script. Per segment the kernel hands it the sample time,
// the incoming events and the channel pointers; the script reads them, writes audio
// back, leaves MIDI in the outgoing slots, prints lines and issues commands.

#include "core/PrintQueue.h"
#include "core/script/ScriptTypes.h"

#include <angelscript.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace AngelScript {
class CScriptArray;
}

// Receives the script's sequencer and recorder commands. The argument text (a path
// or null) is only valid during the call.
using ScriptCommandCallback = void (*)(void* context, const char* command, const char* argument);

class AudioEngine {
public:
    static constexpr size_t SLOT_COUNT = 256;
    static constexpr size_t PARAMETER_COUNT = 128;

    AudioEngine() = default;
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // --- native side: the script host and the kernel -------------------------------
    void SetScriptEngineCallback(ScriptCommandCallback callback, void* context);
    // Also looks up the array types the render thread makes: parsing a declaration
    // there would take the engine's locks and call the heap.
    void SetEngine(AngelScript::asIScriptEngine* scriptEngine);
    AngelScript::asIScriptEngine* GetEngine() const { return engine; }

    // Writes the text to standard output (through the console ring: never waits)
    // and queues ">: " + text.
    void PrintString(const std::string& text) { PrintText(text); }
    void PrintText(std::string_view text);
    // The queue printed lines go to; by default the object's own.
    void SetPrintQueue(PrintQueue* queue) { printOuts = queue ? queue : &_printOuts; }
    // The oldest-slot line, valid until the next call (main thread); null when empty.
    const char* PopPrintedString();

    void SetSamplerate(float rate) { samplerate.store(rate, std::memory_order_relaxed); }
    void SetSampleTime(int64_t time) { sampletime = time; }
    void SetTempo(float bpm) { tempo = bpm; }

    void PopulateMIDIEvents(const ScriptMIDIMessage* slots);
    void PopulateParameterEvents(const ScriptParameterEvent* slots);
    void PopulateAudioInputs(float* left, float* right, int32_t frames);
    void PopulateAudioOutputs(float* left, float* right, int32_t frames);
    // Forgets the segment's channel pointers once the process function is done, so
    // calls from the other entry functions never touch buffers of a past segment.
    void ClearChannels();
    void ReleaseBuffers();

    ScriptParameter* GetParameter(int address);
    ScriptMIDIMessage* GetMIDIOutputSlots() { return _midiMessageOutputList.data(); }
    // The messages the script sent that found every outgoing MIDI slot taken since
    // the last call; the count starts anew (the thread that runs the script).
    long TakeMIDIOutputDrops() { return std::exchange(midiOutputDropped, 0); }
    ScriptParameterEvent* GetParameterEventOutputSlots() { return _parameterEventOutputList.data(); }
    // Releases the cached script arrays and forgets the engine.
    void Finalize();

    // --- script methods (bound through the autowrapper) -------------------------------
    float GetSamplerate() { return samplerate.load(std::memory_order_relaxed); }
    int64_t GetSampleTime() { return sampletime; }
    uint32_t GetFrameCount() { return currentFrameCount; }
    float GetTempo() { return tempo; }
    AngelScript::CScriptArray* GetMIDIMessages();
    void SendMIDIMessages(AngelScript::CScriptArray* arr);
    AngelScript::CScriptArray* GetParameterEvents();
    void SendParameterEvents(AngelScript::CScriptArray* arr);
    AngelScript::CScriptArray* GetParameters();
    float GetParameterValue(int address);
    AngelScript::CScriptArray* GetAudioInput(uint32_t bus, uint32_t channel);
    AngelScript::CScriptArray* GetAudioOutput(uint32_t bus, uint32_t channel);
    void WriteSamples(AngelScript::CScriptArray* arr);
    int LoadSequencer(const std::string& path);
    void StartSequencer();
    void StopSequencer();
    AngelScript::CScriptArray* GetMIDIFileEvents();
    int SaveRecorder(const std::string& path);
    void StartRecorder();
    void StopRecorder();

private:
    AngelScript::CScriptArray* Retained(AngelScript::CScriptArray* array);
    AngelScript::CScriptArray* CachedOrNew(AngelScript::CScriptArray*& cache, const char* declaration);
    // One of ARRAY_DECLARATIONS, as SetEngine looked it up.
    AngelScript::asITypeInfo* ArrayType(const char* declaration) const;
    AngelScript::CScriptArray* ChannelArray(AngelScript::CScriptArray* (&cache)[2], float* left, float* right,
                                            uint32_t channel);
    void SetChannels(float*& left, float*& right, float* newLeft, float* newRight, int32_t frames);
    void SendCommand(const char* command, const char* argument);

    ScriptCommandCallback onScriptEngineCallback = nullptr;
    void* instance = nullptr;
    AngelScript::asIScriptEngine* engine = nullptr;
    static constexpr size_t ARRAY_TYPE_COUNT = 4;
    static constexpr const char* ARRAY_DECLARATIONS[ARRAY_TYPE_COUNT] = {
        "array<MIDIMessage>", "array<ParameterEvent>", "array<Parameter>", "array<float>"};
    AngelScript::asITypeInfo* arrayTypes[ARRAY_TYPE_COUNT] = {};
    int64_t sampletime = 0;
    std::atomic<float> samplerate{48000.0f}; // set from the threads that configure the unit
    SDO::CString popPrintout; // main thread only
    PrintQueue _printOuts;
    PrintQueue* printOuts = &_printOuts;
    AngelScript::CScriptArray* _parameterList = nullptr;
    AngelScript::CScriptArray* _midiMessageInputList = nullptr;
    std::array<ScriptMIDIMessage, SLOT_COUNT> _midiMessageOutputList{};
    long midiOutputDropped = 0;
    AngelScript::CScriptArray* _parameterEventInputList = nullptr;
    std::array<ScriptParameterEvent, SLOT_COUNT> _parameterEventOutputList{};
    uint32_t currentFrameCount = 0;
    uint32_t bufferSize = 0;
    float* inputLeft = nullptr;
    float* inputRight = nullptr;
    float* outputLeft = nullptr;
    float* outputRight = nullptr;
    AngelScript::CScriptArray* f_input[2] = {nullptr, nullptr};
    AngelScript::CScriptArray* f_output[2] = {nullptr, nullptr};
    float tempo = 120.0f;
    AngelScript::CScriptArray* _fileEvents = nullptr;
};
