#include "core/MOQ_Ornitone_Extension_DSPKernel.h"

#include "core/ParameterEventSlots.h"
#include "core/script/ScriptEngine.h"
#include "platform/audio/MIDIMessageLength.h"
#include "platform/dispatch/ConsoleRing.h"

#include <algorithm>
#include <cstring>
#include <limits>

MOQ_Ornitone_Extension_DSPKernel::MOQ_Ornitone_Extension_DSPKernel() {
    // Scripts are built on the threads that ask for them and run on the render
    // thread; the engine library's thread bookkeeping must outlive every engine in between.
    ScriptEngine::InstallMemoryFunctions();
    AngelScript::asPrepareMultithread();
    for (auto& value : fParameters) value.store(0.0f, std::memory_order_relaxed);
    resetScriptEvents();
    // The render thread writes the commands and their paths: their room is made here.
    commandQueue = std::make_unique<std::array<ScriptCommand, QUEUE_SLOT_COUNT>>();
    e = makeEngine();
}

// The script host goes before anything its script could still call back into.
MOQ_Ornitone_Extension_DSPKernel::~MOQ_Ornitone_Extension_DSPKernel() {
    e.reset();
    delete readyEngine.exchange(nullptr);
    sweepRetired(true);
    AngelScript::asUnprepareMultithread();
}

// ---- configuration ------------------------------------------------------------------------

void MOQ_Ornitone_Extension_DSPKernel::init(int32_t channelCount, double sampleRate) {
    auto lock = lockEngine();
    applySamplerate(static_cast<float>(sampleRate));
    numChannels.store(channelCount, std::memory_order_relaxed);
    resetLocked();
    if (std::optional<std::string> path = getCurrentScript())
        loadScript(path->c_str());
    else
        loadDefaultScript();
}

void MOQ_Ornitone_Extension_DSPKernel::reset() {
    auto lock = lockEngine();
    resetLocked();
}

void MOQ_Ornitone_Extension_DSPKernel::resetLocked() {
    for (Follower& follower : follower1) follower.reset();
    for (Follower& follower : follower2) follower.reset();
    stopScriptEngine();
}

void MOQ_Ornitone_Extension_DSPKernel::setSamplerate(float rate) {
    auto lock = lockEngine();
    applySamplerate(rate);
}

void MOQ_Ornitone_Extension_DSPKernel::applySamplerate(float rate) {
    fSamplerate.store(rate, std::memory_order_relaxed);
    analyzer.setSamplerate(rate);
    for (Follower& follower : follower1) follower.setSamplerate(rate);
    for (Follower& follower : follower2) follower.setSamplerate(rate);
    e->SetSamplerate(rate);
}

// ---- script call budgets -------------------------------------------------------------------

void MOQ_Ornitone_Extension_DSPKernel::setScriptCallBudgets(std::chrono::milliseconds cycle,
                                                           std::chrono::milliseconds create) {
    const auto createBudget = create.count() > 0 ? create : DEFAULT_CREATE_BUDGET;
    cycleBudgetSetting.store(std::chrono::nanoseconds(std::max(cycle, std::chrono::milliseconds(0))).count(),
                             std::memory_order_relaxed);
    createBudgetSetting.store(std::chrono::nanoseconds(createBudget).count(), std::memory_order_relaxed);
}

std::chrono::nanoseconds MOQ_Ornitone_Extension_DSPKernel::cycleBudget(AUAudioFrameCount frameCount) const {
    if (const int64_t setting = cycleBudgetSetting.load(std::memory_order_relaxed); setting > 0)
        return std::chrono::nanoseconds(setting);
    const float rate = fSamplerate.load(std::memory_order_relaxed);
    const double seconds = rate > 0.0f ? CYCLE_BUDGET_SEGMENTS * static_cast<double>(frameCount) / rate : 0.0;
    const auto segments = std::chrono::nanoseconds(static_cast<int64_t>(seconds * 1e9));
    return std::max<std::chrono::nanoseconds>(segments, MIN_CYCLE_BUDGET);
}

// ---- parameters ---------------------------------------------------------------------------

void MOQ_Ornitone_Extension_DSPKernel::setParameter(AUParameterAddress address, AUValue value) {
    if (address >= PARAMETER_COUNT) return;
    fParameters[address].store(value, std::memory_order_relaxed);
    parameterInbox.push({static_cast<int32_t>(address), value});
}

AUValue MOQ_Ornitone_Extension_DSPKernel::getParameter(AUParameterAddress address) const {
    return address < PARAMETER_COUNT ? fParameters[address].load(std::memory_order_relaxed) : 0.0f;
}

// Render thread: the event goes straight into the slots, stamped with the boundary
// at which it is handled.
void MOQ_Ornitone_Extension_DSPKernel::setParameterAutomated(AUParameterAddress address, AUValue value,
                                                              AUEventSampleTime /*sampleTime*/) {
    if (address >= PARAMETER_COUNT) return;
    fParameters[address].store(value, std::memory_order_relaxed);
    makeScriptEvent(static_cast<int32_t>(address), value);
}

void MOQ_Ornitone_Extension_DSPKernel::drainParameterInbox() {
    parameterInbox.drain([this](const ParameterEventInbox::Change& change) {
        makeScriptEvent(change.address, change.value);
    });
}

// ---- rendering ----------------------------------------------------------------------------

void MOQ_Ornitone_Extension_DSPKernel::setBuffers(AudioBufferList* inBufferList, AudioBufferList* outBufferList,
                                                  int32_t outputNumber) {
    inBufferListPtr = inBufferList;
    outBufferListPtr = outBufferList;
    currentOutputNumber = outputNumber;
}

void MOQ_Ornitone_Extension_DSPKernel::processWithEvents(const AudioTimeStamp& timestamp,
                                                         AUAudioFrameCount frameCount, const AURenderEvent* events,
                                                         const AUMIDIOutputEventBlock* midiOutBlock) {
    ScriptMemoryPool::useOnThisThread();
    if (auto lock = tryLockEngine()) {
        processWithEventsLocked(timestamp, frameCount, events, midiOutBlock);
        return;
    }
    // Reset or initialisation in progress: pass the audio, keep the events.
    passThrough(frameCount, 0);
    deferEvents(events);
}

void MOQ_Ornitone_Extension_DSPKernel::processWithEventsLocked(const AudioTimeStamp& timestamp,
                                                               AUAudioFrameCount frameCount,
                                                               const AURenderEvent* events,
                                                               const AUMIDIOutputEventBlock* midiOutBlock) {
    ScriptMemoryPool::useOnThisThread();
    deliverKeptEvents(eventSampleTimeFrom(timestamp.mSampleTime, currentSampleTime), frameCount, nullptr);
    DSPKernel::processWithEvents(timestamp, frameCount, events, midiOutBlock);
    reportMIDIOutputDrops();
}

void MOQ_Ornitone_Extension_DSPKernel::deferEvents(const AURenderEvent* events) {
    for (const AURenderEvent* event = events; event; event = event->head.next) {
        const AURenderEventType type = event->head.eventType;
        const bool isParameter = type == AURenderEventType::Parameter || type == AURenderEventType::ParameterRamp;
        const bool isMIDI = type == AURenderEventType::MIDI || type == AURenderEventType::MIDISysEx;
        if (!isParameter && !isMIDI) continue;
        if (isParameter) {
            const AUParameterAddress address = event->parameter.parameterAddress;
            if (address < PARAMETER_COUNT)
                fParameters[address].store(event->parameter.value, std::memory_order_relaxed);
        }
        if (deferredCount == deferred.size()) {
            deferredDropped.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        deferred[deferredCount] = *event;
        deferred[deferredCount].head.next = nullptr;
        ++deferredCount;
    }
}

void MOQ_Ornitone_Extension_DSPKernel::deliverKeptEvents(AUEventSampleTime now, AUAudioFrameCount frameCount,
                                                         const KeptEventListener* listener) {
    if (deferredCount != 0 && frameCount != 0) {
        currentSampleTime = now;
        performDeferredEvents(listener);
    }
    if (deferredCount == 0) reportKeptEventDrops();
}

// One line for the drops since the last line, once there is room again.
void MOQ_Ornitone_Extension_DSPKernel::reportKeptEventDrops() {
    keptEventDropLine.report(deferredDropped.load(std::memory_order_relaxed),
                             "MOQ_Ornitone_Extension_DSPKernel: the events kept while the engine was busy were too "
                             "many: ",
                             " event was dropped.", " events were dropped.");
}

// The kept events arrive first, at the start of the cycle, in the order they came.
void MOQ_Ornitone_Extension_DSPKernel::performDeferredEvents(const KeptEventListener* listener) {
    const bool tell = listener && listener->midiDelivered;
    for (size_t i = 0; i < deferredCount; ++i) {
        AURenderEvent& event = deferred[i];
        event.head.eventSampleTime = currentSampleTime;
        handleOneEvent(event);
        // Only the first three bytes of a message were kept: a longer one is not passed on.
        const AURenderEventType type = event.head.eventType;
        const bool isMIDI = type == AURenderEventType::MIDI || type == AURenderEventType::MIDISysEx;
        if (tell && isMIDI && event.MIDI.length <= 3) listener->midiDelivered(listener->context, event.MIDI);
    }
    deferredCount = 0;
}

float* MOQ_Ornitone_Extension_DSPKernel::channel(AudioBufferList* list, int32_t c, AUAudioFrameCount bufferOffset) {
    if (!list || c < 0 || static_cast<uint32_t>(c) >= list->mNumberBuffers) return nullptr;
    auto* samples = static_cast<float*>(list->mBuffers[c].mData);
    return samples ? samples + bufferOffset : nullptr;
}

void MOQ_Ornitone_Extension_DSPKernel::passThrough(AUAudioFrameCount frameCount, AUAudioFrameCount bufferOffset) {
    const int32_t channels = numChannels.load(std::memory_order_relaxed);
    for (int32_t c = 0; c < channels; ++c) {
        const float* in = channel(inBufferListPtr, c, bufferOffset);
        float* out = channel(outBufferListPtr, c, bufferOffset);
        if (in && out && in != out) std::memmove(out, in, frameCount * sizeof(float));
    }
}

void MOQ_Ornitone_Extension_DSPKernel::process2(AUAudioFrameCount /*frameCount*/, AUAudioFrameCount /*bufferOffset*/) {}

void MOQ_Ornitone_Extension_DSPKernel::process(AUAudioFrameCount frameCount, AUAudioFrameCount bufferOffset) {
    drainParameterInbox();
    passThrough(frameCount, bufferOffset);
    if (bBypass.load(std::memory_order_relaxed) || numChannels.load(std::memory_order_relaxed) != 2) return;

    // A segment that takes a new script over runs its create function instead of a
    // cycle; a failed build that was not taken over leaves this segment's cycle be.
    applyStopRequest();
    if (isLoadPending.load(std::memory_order_acquire) && takeOverPendingScript(false)) return;
    if (lastExecuteSuccess.load(std::memory_order_relaxed) != 0) {
        if (errorCount.load(std::memory_order_relaxed) < MAX_REPORTED_FAILURES) {
            e->PrintString("Execute_Process() failed.");
            errorCount.fetch_add(1, std::memory_order_relaxed);
        }
        return;
    }

    float* inLeft = channel(inBufferListPtr, 0, bufferOffset);
    float* inRight = channel(inBufferListPtr, 1, bufferOffset);
    float* outLeft = channel(outBufferListPtr, 0, bufferOffset);
    float* outRight = channel(outBufferListPtr, 1, bufferOffset);
    if (!inLeft || !inRight || !outLeft || !outRight) return; // a stereo bus with fewer buffers

    const auto frames = static_cast<int32_t>(frameCount);
    e->SetCycleBudget(cycleBudget(frameCount).count());
    e->SetSampletime(currentSampleTime);
    e->PopulateMIDIEvents(scriptMIDIMessages.data());
    e->Execute_MIDIEvents();
    if (!e->OverBudget()) {
        e->PopulateParameterEvents(scriptParameterEvents.data());
        e->Execute_ParameterEvents();
    }
    int32_t result = -1;
    if (!e->OverBudget()) {
        e->PopulateAudioInputs(inLeft, inRight, frames);
        e->PopulateAudioOutputs(outLeft, outRight, frames);
        result = e->Execute_Process();
    }
    // A call stopped for its time or memory switches the script off, whichever entry
    // it was, and what it half wrote is replaced by the input.
    if (e->OverBudget()) {
        result = -1;
        passThrough(frameCount, bufferOffset);
    }
    lastExecuteSuccess.store(result, std::memory_order_relaxed);
    errorCount.store(0, std::memory_order_relaxed);
    resetScriptEvents();
    reportMIDISlotDrops();
    sendMIDI();
}

// ---- input slots --------------------------------------------------------------------------

void MOQ_Ornitone_Extension_DSPKernel::handleMIDIEvent(const AUMIDIEvent& midiEvent) {
    // Longer SysEx messages do not fit a script message; the cable is not kept.
    if (midiEvent.length >= 1 && midiEvent.length <= 3) makeScriptMIDIMessage(midiEvent);
}

void MOQ_Ornitone_Extension_DSPKernel::makeScriptMIDIMessage(const AUMIDIEvent& midiEvent) {
    auto slot = std::find_if(scriptMIDIMessages.begin(), scriptMIDIMessages.end(),
                             [](const ScriptMIDIMessage& m) { return m._data0 == 0; });
    if (slot == scriptMIDIMessages.end()) {
        midiSlotsDropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    slot->_data0 = midiEvent.data[0];
    slot->_data1 = midiEvent.data[1];
    slot->_data2 = midiEvent.data[2];
    slot->_sampletime = midiEvent.eventSampleTime;
}

namespace {
// What handleMIDIEvent() puts into a script slot.
bool takesScriptSlot(const AURenderEvent& event) {
    const AURenderEventType type = event.head.eventType;
    const bool isMIDI = type == AURenderEventType::MIDI || type == AURenderEventType::MIDISysEx;
    return isMIDI && event.MIDI.length >= 1 && event.MIDI.length <= 3;
}
} // namespace

// True when this call's segments run a script cycle (or take a new script over): the
// same tests process() makes, read before the call.
bool MOQ_Ornitone_Extension_DSPKernel::scriptTakesMIDI() const {
    if (bBypass.load(std::memory_order_relaxed) || numChannels.load(std::memory_order_relaxed) != 2) return false;
    if (isLoadPending.load(std::memory_order_acquire)) return true; // a script is about to be taken over
    return scriptRunsLocked();
}

size_t MOQ_Ornitone_Extension_DSPKernel::scriptMIDISlotsTaken() const {
    auto taken = static_cast<size_t>(std::count_if(scriptMIDIMessages.begin(), scriptMIDIMessages.end(),
                                                   [](const ScriptMIDIMessage& m) { return m._data0 != 0; }));
    for (size_t i = 0; i < deferredCount; ++i)
        if (takesScriptSlot(deferred[i])) ++taken;
    return taken;
}

// Once per script cycle, when the slots are free again.
void MOQ_Ornitone_Extension_DSPKernel::reportMIDISlotDrops() {
    midiSlotDropLine.report(midiSlotsDropped.load(std::memory_order_relaxed),
                            "MOQ_Ornitone_Extension_DSPKernel: the script's MIDI input slots were full: ",
                            " message was dropped.", " messages were dropped.");
}

// Once per render call, however many cycles it ran.
void MOQ_Ornitone_Extension_DSPKernel::reportMIDIOutputDrops() {
    midiOutputDropLine.report(midiOutputDropped.load(std::memory_order_relaxed),
                              "MOQ_Ornitone_Extension_DSPKernel: the script's MIDI output slots were full: ",
                              " message was dropped.", " messages were dropped.");
}

// A full array coalesces per address rather than dropping: the last value set arrives.
void MOQ_Ornitone_Extension_DSPKernel::makeScriptEvent(int32_t address, AUValue value) {
    ScriptParameterEvent event;
    event._address = address;
    event._value = value;
    event._sampletime = currentSampleTime;
    appendParameterEvent<SLOT_COUNT, PARAMETER_COUNT>(scriptParameterEvents, event);
}

void MOQ_Ornitone_Extension_DSPKernel::resetScriptEvents() {
    for (ScriptMIDIMessage& message : scriptMIDIMessages) message._data0 = 0;
    for (ScriptParameterEvent& event : scriptParameterEvents) event._address = -1;
}

// ---- MIDI output --------------------------------------------------------------------------

void MOQ_Ornitone_Extension_DSPKernel::sendMIDI() {
    if (const long dropped = e->GetAudioEngine().TakeMIDIOutputDrops())
        midiOutputDropped.fetch_add(dropped, std::memory_order_relaxed);
    ScriptMIDIMessage* slots = e->GetMIDIMessages();
    if (!slots) return;
    const bool canSend = midiOut && *midiOut;
    for (size_t i = 0; i < SLOT_COUNT; ++i) {
        ScriptMIDIMessage& message = slots[i];
        if (message._data0 == 0) continue;
        if (canSend) {
            const uint8_t bytes[3] = {message._data0, message._data1, message._data2};
            (*midiOut)(message._sampletime, 0, midiRecordLength(message._data0, message._data1), bytes);
        }
        message._data0 = 0;
    }
}

const char* MOQ_Ornitone_Extension_DSPKernel::popPrintedString() {
    sweepRetired(); // the main thread pops regularly: replaced engines are finalised here
    return printQueue.Pop(popPrintout) ? popPrintout.c_str() : nullptr;
}

// ---- script parameter export ------------------------------------------------------------

namespace {
void fill(ScriptParameterStruct& record, const ScriptParameter& parameter) {
    record._address = parameter._address;
    record._min = parameter._min;
    record._max = parameter._max;
    record._value = parameter._value;
    record._name = parameter._name;
}

void clear(ScriptParameterStruct& record, int32_t address) { record = {0.0f, 1.0f, 0.0f, address, nullptr}; }
} // namespace

ScriptParameterStruct* MOQ_Ornitone_Extension_DSPKernel::getScriptParameters() {
    if (!e->HasEngine()) return nullptr;
    // Every record is cleared first: a record left from an earlier script would keep
    // a name pointer into a parameter list that no longer exists.
    for (int32_t i = 0; i < PARAMETER_COUNT; ++i) clear(_parameters[i], i);
    for (int32_t i = 0; i < PARAMETER_COUNT; ++i) {
        const ScriptParameter* parameter = e->GetAudioEngine().GetParameter(i);
        if (!parameter) break;
        fill(_parameters[i], *parameter);
    }
    return _parameters;
}

ScriptParameterStruct* MOQ_Ornitone_Extension_DSPKernel::getScriptParameter(int32_t address) {
    if (!e->HasEngine()) return nullptr;
    clear(_parameter, address);
    const ScriptParameter* parameter = e->GetAudioEngine().GetParameter(address);
    if (!parameter) return nullptr;
    fill(_parameter, *parameter);
    return &_parameter;
}
