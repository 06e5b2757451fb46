#include "core/AudioEngine.h"

#include "platform/dispatch/ConsoleRing.h"

#include <scriptarray.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

using AngelScript::asITypeInfo;
using AngelScript::CScriptArray;

namespace {

// A handle that a script passes to an application function belongs to the callee,
// which must release it when done.
class AdoptedArray {
public:
    explicit AdoptedArray(CScriptArray* array) : array_(array) {}
    ~AdoptedArray() {
        if (array_) array_->Release();
    }
    AdoptedArray(const AdoptedArray&) = delete;
    AdoptedArray& operator=(const AdoptedArray&) = delete;

private:
    CScriptArray* array_;
};

void ReleaseAndForget(CScriptArray*& array) {
    if (array) array->Release();
    array = nullptr;
}

CScriptArray* NewArray(asITypeInfo* type, AngelScript::asUINT length = 0) {
    return type ? CScriptArray::Create(type, length) : nullptr;
}

// Fills the segment's input array with the kernel's slots up to the first free one.
// The array of the previous segment is refilled in place when nothing but this
// object holds it (no allocation on the render thread once its capacity suffices);
// a script that kept a handle to it keeps that array as it was and gets a new one.
template <class Event>
void CopyOccupiedSlots(asITypeInfo* type, const Event* slots, CScriptArray*& array) {
    if (array && array->GetRefCount() == 1) {
        array->Resize(0);
    } else {
        ReleaseAndForget(array);
        array = NewArray(type);
    }
    if (!array || !slots) return;
    for (size_t i = 0; i < AudioEngine::SLOT_COUNT && !slots[i].IsEmpty(); ++i) {
        Event copy = slots[i];
        array->InsertLast(&copy);
    }
}

// Copies every element of a script array into the first free outgoing slot;
// elements that find no free slot are dropped: their number.
template <class Event, size_t N>
size_t StoreInFreeSlots(std::array<Event, N>& slots, CScriptArray* arr) {
    if (!arr) return 0;
    auto freeSlot = slots.begin();
    for (AngelScript::asUINT i = 0; i < arr->GetSize(); ++i) {
        freeSlot = std::find_if(freeSlot, slots.end(), [](const Event& e) { return e.IsEmpty(); });
        if (freeSlot == slots.end()) return arr->GetSize() - i;
        *freeSlot = *static_cast<const Event*>(arr->At(i));
    }
    return 0;
}

void CopySamples(CScriptArray* array, const float* samples, uint32_t frames) {
    const uint32_t count = std::min<uint32_t>(frames, array->GetSize());
    if (count > 0) std::copy_n(samples, count, static_cast<float*>(array->At(0)));
}

void CopySamples(float* samples, CScriptArray* array, uint32_t frames) {
    const uint32_t count = std::min<uint32_t>(frames, array->GetSize());
    if (count > 0) std::copy_n(static_cast<const float*>(array->At(0)), count, samples);
}

} // namespace

void AudioEngine::SetEngine(AngelScript::asIScriptEngine* scriptEngine) {
    engine = scriptEngine;
    for (size_t i = 0; i < ARRAY_TYPE_COUNT; ++i)
        arrayTypes[i] = engine ? engine->GetTypeInfoByDecl(ARRAY_DECLARATIONS[i]) : nullptr;
}

asITypeInfo* AudioEngine::ArrayType(const char* declaration) const {
    for (size_t i = 0; i < ARRAY_TYPE_COUNT; ++i)
        if (std::strcmp(ARRAY_DECLARATIONS[i], declaration) == 0) return arrayTypes[i];
    return nullptr;
}

void AudioEngine::SetScriptEngineCallback(ScriptCommandCallback callback, void* context) {
    onScriptEngineCallback = callback;
    instance = context;
}

// ---- print queue ---------------------------------------------------------------------

void AudioEngine::PrintText(std::string_view text) {
    dispatch::ConsoleRing::shared().write(text);
    printOuts->Push(">: ", text); // a full queue drops the line; stdout has it anyway
}

const char* AudioEngine::PopPrintedString() {
    return printOuts->Pop(popPrintout) ? popPrintout.c_str() : nullptr;
}

// ---- per-segment input -----------------------------------------------------------------

void AudioEngine::PopulateMIDIEvents(const ScriptMIDIMessage* slots) {
    CopyOccupiedSlots(ArrayType("array<MIDIMessage>"), slots, _midiMessageInputList);
}

void AudioEngine::PopulateParameterEvents(const ScriptParameterEvent* slots) {
    CopyOccupiedSlots(ArrayType("array<ParameterEvent>"), slots, _parameterEventInputList);
}

void AudioEngine::SetChannels(float*& left, float*& right, float* newLeft, float* newRight, int32_t frames) {
    left = newLeft;
    right = newRight;
    currentFrameCount = static_cast<uint32_t>(frames);
    if (currentFrameCount > bufferSize) {
        ReleaseBuffers();
        bufferSize = currentFrameCount;
    }
}

void AudioEngine::PopulateAudioInputs(float* left, float* right, int32_t frames) {
    SetChannels(inputLeft, inputRight, left, right, frames);
}

void AudioEngine::PopulateAudioOutputs(float* left, float* right, int32_t frames) {
    SetChannels(outputLeft, outputRight, left, right, frames);
}

void AudioEngine::ClearChannels() {
    inputLeft = inputRight = outputLeft = outputRight = nullptr;
}

void AudioEngine::ReleaseBuffers() {
    for (CScriptArray*& array : f_input) ReleaseAndForget(array);
    for (CScriptArray*& array : f_output) ReleaseAndForget(array);
}

// ---- parameters --------------------------------------------------------------------

ScriptParameter* AudioEngine::GetParameter(int address) {
    if (!_parameterList) return nullptr;
    const size_t count = std::min<size_t>(PARAMETER_COUNT, _parameterList->GetSize());
    for (size_t i = 0; i < count; ++i) {
        auto* parameter = static_cast<ScriptParameter*>(_parameterList->At(static_cast<AngelScript::asUINT>(i)));
        if (parameter->_address == address) return parameter;
    }
    return nullptr;
}

float AudioEngine::GetParameterValue(int address) {
    const ScriptParameter* parameter = GetParameter(address);
    return parameter ? parameter->_value : 0.0f;
}

CScriptArray* AudioEngine::GetParameters() {
    if (!_parameterList) {
        _parameterList = NewArray(ArrayType("array<Parameter>"), PARAMETER_COUNT);
        if (!_parameterList) return nullptr;
        for (AngelScript::asUINT i = 0; i < _parameterList->GetSize(); ++i) {
            auto* parameter = static_cast<ScriptParameter*>(_parameterList->At(i));
            // Zeroed first so the name is empty; then the defaults of a new parameter.
            std::memset(static_cast<void*>(parameter), 0, sizeof(ScriptParameter));
            parameter->_max = 1.0f;
            parameter->_address = static_cast<int32_t>(i);
        }
    }
    return Retained(_parameterList);
}

void AudioEngine::Finalize() {
    ReleaseAndForget(_parameterList);
    ReleaseAndForget(_midiMessageInputList);
    ReleaseAndForget(_parameterEventInputList);
    ReleaseBuffers();
    ReleaseAndForget(_fileEvents);
    SetEngine(nullptr);
}

// ---- script methods ------------------------------------------------------------------

CScriptArray* AudioEngine::Retained(CScriptArray* array) {
    if (array) array->AddRef(); // one reference for the caller
    return array;
}

CScriptArray* AudioEngine::CachedOrNew(CScriptArray*& cache, const char* declaration) {
    if (!cache) cache = NewArray(ArrayType(declaration));
    return Retained(cache);
}

CScriptArray* AudioEngine::GetMIDIMessages() { return CachedOrNew(_midiMessageInputList, "array<MIDIMessage>"); }

CScriptArray* AudioEngine::GetParameterEvents() {
    return CachedOrNew(_parameterEventInputList, "array<ParameterEvent>");
}

void AudioEngine::SendMIDIMessages(CScriptArray* arr) {
    AdoptedArray hold(arr);
    midiOutputDropped += static_cast<long>(StoreInFreeSlots(_midiMessageOutputList, arr));
}

// The outgoing parameter-event slots are filled like the MIDI ones; nothing reads
// them, so the call changes no MIDI, audio or parameter.
void AudioEngine::SendParameterEvents(CScriptArray* arr) {
    AdoptedArray hold(arr);
    StoreInFreeSlots(_parameterEventOutputList, arr);
}

CScriptArray* AudioEngine::ChannelArray(CScriptArray* (&cache)[2], float* left, float* right, uint32_t channel) {
    const uint32_t index = channel == 1 ? 1 : 0; // any other channel means channel 0
    CScriptArray*& array = cache[index];
    if (!array) {
        array = NewArray(ArrayType("array<float>"), bufferSize);
        if (!array) return nullptr;
    }
    if (const float* samples = index == 1 ? right : left) CopySamples(array, samples, currentFrameCount);
    return Retained(array);
}

CScriptArray* AudioEngine::GetAudioInput(uint32_t /*bus: only bus 0 exists*/, uint32_t channel) {
    return ChannelArray(f_input, inputLeft, inputRight, channel);
}

CScriptArray* AudioEngine::GetAudioOutput(uint32_t /*bus: only bus 0 exists*/, uint32_t channel) {
    return ChannelArray(f_output, outputLeft, outputRight, channel);
}

void AudioEngine::WriteSamples(CScriptArray* arr) {
    AdoptedArray hold(arr);
    if (currentFrameCount == 0 || !arr) return;
    if (outputLeft && arr == f_output[0]) CopySamples(outputLeft, arr, currentFrameCount);
    if (outputRight && arr == f_output[1]) CopySamples(outputRight, arr, currentFrameCount);
}

void AudioEngine::SendCommand(const char* command, const char* argument) {
    if (onScriptEngineCallback) onScriptEngineCallback(instance, command, argument);
}

// The command carries the path as C text: one with a NUL byte would name another
// file (the text before it), so it is refused whole (render thread: through the ring).
int AudioEngine::LoadSequencer(const std::string& path) {
    if (path.find('\0') != std::string::npos) {
        dispatch::ConsoleRing::shared().write(
            "AUMIDISequencer::ERROR: The MIDI file's path holds a NUL byte: nothing was loaded.");
        return 0;
    }
    SendCommand("SEQUENCER_LOAD", path.c_str());
    return 0;
}

void AudioEngine::StartSequencer() { SendCommand("SEQUENCER_START", nullptr); }
void AudioEngine::StopSequencer() { SendCommand("SEQUENCER_STOP", nullptr); }
CScriptArray* AudioEngine::GetMIDIFileEvents() { return Retained(_fileEvents); }

int AudioEngine::SaveRecorder(const std::string& path) {
    if (path.find('\0') != std::string::npos) {
        dispatch::ConsoleRing::shared().write("AUMIDIRecorder::save() : ERROR: The take could not be saved (its path "
                                              "holds a NUL byte); it was kept and can be saved to another file.");
        return 0;
    }
    SendCommand("RECORDER_SAVE", path.c_str());
    return 0;
}

void AudioEngine::StartRecorder() { SendCommand("RECORDER_START", nullptr); }
void AudioEngine::StopRecorder() { SendCommand("RECORDER_STOP", nullptr); }
