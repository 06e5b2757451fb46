/*
 * Forwards the audio unit's calls to one owned kernel and decides, for each render call, how that
 * call is served. Every render path first checks frame count and arguments, then only tries the
 * engine lock. With the lock, renderUnderLock pulls input into the input bus, lends that memory to
 * output buffers that have none and lets the kernel handle the events. Without it, renderBusy
 * keeps the events, passes input straight through and backs empty buffers with a scratch block.
 * Host threads wait for the lock, so allocation, block setters and script-parameter reads never
 * overlap a locked render.
 */
#include "core/MOQ_Ornitone_ExtensionDSPKernelAdapter.h"

#include "core/MOQ_Ornitone_Extension_DSPKernel.h"

#include <angelscript.h>

#include "platform/audio/AUParameter.h"

#include <algorithm>
#include <cstring>

namespace {
// Format used until allocation reads the output bus: 48 kHz, two channels.
constexpr double DEFAULT_SAMPLE_RATE = 48000.0;
constexpr AVAudioChannelCount DEFAULT_CHANNELS = 2;
// Returned for a null time stamp or output list.
constexpr OSStatus kAudio_ParamError = -50;

// Looks at the first buffer only; renderUnderLock uses it to decide whether the output borrows
// input memory.
bool hasDataPointers(const AudioBufferList& list) { return list.mNumberBuffers > 0 && list.mBuffers[0].mData; }

// Checks every buffer; a list with no buffers counts as fully backed.
bool hasAllDataPointers(const AudioBufferList& list) {
    for (uint32_t i = 0; i < list.mNumberBuffers; ++i)
        if (!list.mBuffers[i].mData) return false;
    return true;
}

// A null name becomes an empty string, so the copy owns its text.
ScriptParameterInfo copyOf(const ScriptParameterStruct& record) {
    return {record._min, record._max, record._value, record._address, record._name ? record._name : ""};
}
} // namespace

// kernelStorage is declared before _kernel, so it is built first and the reference binds to a live
// kernel.
MOQ_Ornitone_ExtensionDSPKernelAdapter::MOQ_Ornitone_ExtensionDSPKernelAdapter()
    : kernelStorage(std::make_unique<MOQ_Ornitone_Extension_DSPKernel>()), _kernel(*kernelStorage) {
    auto format = AVAudioFormat::standardFormat(DEFAULT_SAMPLE_RATE, DEFAULT_CHANNELS);
    // Set up for the default format here; allocateRenderResources sets the kernel up again from
    // the output bus.
    _kernel.init(static_cast<int32_t>(format->channelCount()), format->sampleRate());
    _inputBus.init(format, DEFAULT_CHANNELS);
    _outputBus = std::make_shared<AUAudioUnitBus>(format);
    _outputBus->setMaximumChannelCount(DEFAULT_CHANNELS);
    // Gives a busy render that arrives before any allocation scratch memory of the kernel's
    // current maximum.
    growBusyScratch(maximumFramesToRender());
}

// Blocks and busses go first, the kernel (and with it the script) last.
MOQ_Ornitone_ExtensionDSPKernelAdapter::~MOQ_Ornitone_ExtensionDSPKernelAdapter() {
    // The lock lasts for the body only and is released before members are destroyed;
    // kernelStorage, which owns the mutex, is destroyed after the bus and block members.
    auto lock = _kernel.lockEngine();
    _outputBus.reset();
    _scheduleMIDIEventBlock = nullptr;
    _transportStateBlock = nullptr;
    _outputEventBlock = nullptr;
    _musicalContext = nullptr;
    _inputBus.deallocateRenderResources();
}

void MOQ_Ornitone_ExtensionDSPKernelAdapter::setParameter(AUParameterAddress address, AUValue value) {
    _kernel.setParameter(address, value);
}
AUValue MOQ_Ornitone_ExtensionDSPKernelAdapter::valueForParameter(AUParameterAddress address) const {
    return _kernel.getParameter(address);
}
void MOQ_Ornitone_ExtensionDSPKernelAdapter::setBypass(bool bypass) { _kernel.setBypassed(bypass); }
bool MOQ_Ornitone_ExtensionDSPKernelAdapter::shouldBypassEffect() const { return _kernel.getBypassed(); }
void MOQ_Ornitone_ExtensionDSPKernelAdapter::setShouldBypassEffect(bool bypass) { _kernel.setBypassed(bypass); }
void MOQ_Ornitone_ExtensionDSPKernelAdapter::setSamplerate(float rate) { _kernel.setSamplerate(rate); }
float MOQ_Ornitone_ExtensionDSPKernelAdapter::getSamplerate() const { return _kernel.getSamplerate(); }
void MOQ_Ornitone_ExtensionDSPKernelAdapter::reset() { _kernel.reset(); }
std::unique_lock<std::mutex> MOQ_Ornitone_ExtensionDSPKernelAdapter::lockEngine() { return _kernel.lockEngine(); }
std::unique_lock<std::mutex> MOQ_Ornitone_ExtensionDSPKernelAdapter::tryLockEngine() { return _kernel.tryLockEngine(); }
int32_t MOQ_Ornitone_ExtensionDSPKernelAdapter::loadScript(const char* path) { return _kernel.loadScript(path); }
ScriptRunState MOQ_Ornitone_ExtensionDSPKernelAdapter::scriptRunState() { return _kernel.getScriptRunState(); }

std::optional<std::string> MOQ_Ornitone_ExtensionDSPKernelAdapter::getScript() const {
    return _kernel.getCurrentScript();
}
std::optional<std::string> MOQ_Ornitone_ExtensionDSPKernelAdapter::getPoppedPath() { return _kernel.getPoppedPath(); }
const char* MOQ_Ornitone_ExtensionDSPKernelAdapter::popScriptMessageQueueLocked() {
    return _kernel.popScriptMessageQueueLocked();
}
const char* MOQ_Ornitone_ExtensionDSPKernelAdapter::poppedPathLocked() const { return _kernel.poppedPathLocked(); }
uint64_t MOQ_Ornitone_ExtensionDSPKernelAdapter::scriptRunLocked() const { return _kernel.scriptRunLocked(); }
bool MOQ_Ornitone_ExtensionDSPKernelAdapter::scriptRunsLocked() const { return _kernel.scriptRunsLocked(); }
uint64_t MOQ_Ornitone_ExtensionDSPKernelAdapter::poppedScriptRunLocked() const {
    return _kernel.poppedScriptRunLocked();
}

void MOQ_Ornitone_ExtensionDSPKernelAdapter::setParameter(const AUParameter& parameter, AUValue value) {
    _kernel.setParameter(parameter.address(), value);
}

AUValue MOQ_Ornitone_ExtensionDSPKernelAdapter::valueForParameter(const AUParameter& parameter) const {
    return _kernel.getParameter(parameter.address());
}

void MOQ_Ornitone_ExtensionDSPKernelAdapter::setParameterEx(int32_t address, float value) {
    // Negative addresses are dropped before the cast to AUParameterAddress.
    if (address >= 0) _kernel.setParameter(static_cast<AUParameterAddress>(address), value);
}

float MOQ_Ornitone_ExtensionDSPKernelAdapter::getParameterEx(int32_t address) const {
    return address >= 0 ? _kernel.getParameter(static_cast<AUParameterAddress>(address)) : 0.0f;
}

AUAudioFrameCount MOQ_Ornitone_ExtensionDSPKernelAdapter::maximumFramesToRender() const {
    // A negative kernel maximum reads as 0, after which any nonzero frameCount is rejected by the
    // render checks.
    return static_cast<AUAudioFrameCount>(std::max(0, _kernel.getMaximumFramesToRender()));
}

void MOQ_Ornitone_ExtensionDSPKernelAdapter::setMaximumFramesToRender(AUAudioFrameCount frames) {
    // Clamped so the kernel's signed 32-bit count never turns negative, e.g. 0xFFFFFFFF becomes
    // INT32_MAX.
    _kernel.setMaximumFramesToRender(static_cast<int32_t>(std::min<AUAudioFrameCount>(frames, INT32_MAX)));
}

// ---- render resources ----------------------------------------------------------------------

void MOQ_Ornitone_ExtensionDSPKernelAdapter::allocateRenderResources() {
    {
        // The input buffer and the scratch are remade under the lock so a render call never sees
        // them half built; the scratch only grows.
        auto lock = _kernel.lockEngine();
        _inputBus.allocateRenderResources(maximumFramesToRender());
        growBusyScratch(maximumFramesToRender());
    }
    const std::shared_ptr<AVAudioFormat>& format = _outputBus->format();
    // Initialised from the output bus's current format, which may differ from the constructor's
    // default.
    _kernel.init(static_cast<int32_t>(format->channelCount()), format->sampleRate());
}

void MOQ_Ornitone_ExtensionDSPKernelAdapter::deallocateRenderResources() {
    {
        auto lock = _kernel.lockEngine();
        _inputBus.deallocateRenderResources();
    }
    // From here renderUnderLock returns kAudioUnitErr_Uninitialized until the next allocation,
    // since pcmBuffer is null.
    _kernel.reset();
}

// ---- host blocks ---------------------------------------------------------------------------

void MOQ_Ornitone_ExtensionDSPKernelAdapter::setAUMIDIOutputEventBlock(AUMIDIOutputEventBlock block) {
    auto lock = _kernel.lockEngine(); // the render thread calls it under this lock
    _outputEventBlock = std::move(block);
}

void MOQ_Ornitone_ExtensionDSPKernelAdapter::setAUHostMusicalContextBlock(AUHostMusicalContextBlock block) {
    // Each setter swaps its block under the lock, so no render call is using it at that moment.
    auto lock = _kernel.lockEngine();
    _musicalContext = std::move(block);
}

void MOQ_Ornitone_ExtensionDSPKernelAdapter::setAUHostTransportStateBlock(AUHostTransportStateBlock block) {
    auto lock = _kernel.lockEngine();
    _transportStateBlock = std::move(block);
}

void MOQ_Ornitone_ExtensionDSPKernelAdapter::setAUScheduleMIDIEventBlock(AUScheduleMIDIEventBlock block) {
    auto lock = _kernel.lockEngine();
    _scheduleMIDIEventBlock = std::move(block);
}

// ---- rendering -----------------------------------------------------------------------------

AUAudioUnitStatus MOQ_Ornitone_ExtensionDSPKernelAdapter::render(
    AudioUnitRenderActionFlags* actionFlags, const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount,
    NSInteger outputBusNumber, AudioBufferList* outputData, const AURenderEvent* realtimeEventListHead,
    const AURenderPullInputBlock* pullInputBlock) {
    // No pull is demanded, and a null midiOut makes the kernel use the stored output block.
    return renderWith(actionFlags, timestamp, frameCount, outputBusNumber, outputData, realtimeEventListHead,
                      pullInputBlock, nullptr, false);
}

AUAudioUnitStatus MOQ_Ornitone_ExtensionDSPKernelAdapter::renderWith(
    AudioUnitRenderActionFlags* actionFlags, const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount,
    NSInteger outputBusNumber, AudioBufferList* outputData, const AURenderEvent* realtimeEventListHead,
    const AURenderPullInputBlock* pullInputBlock, const AUMIDIOutputEventBlock* midiOut, bool mustPull) {
    // Checked before the lock, so an oversized call fails even while the engine is busy, e.g.
    // maximum 512 and frameCount 1024 give -10874 at once.
    if (frameCount > maximumFramesToRender()) return kAudioUnitErr_TooManyFramesToProcess;
    if (!timestamp || !outputData) return kAudio_ParamError;
    const bool canPull = pullInputBlock && *pullInputBlock;
    // Only the internal render block sets mustPull; it fails here, before any events are handled.
    if (mustPull && !canPull) return kAudioUnitErr_NoConnection;

    // Try only: the render thread never waits on a host thread, and a failed try falls back to
    // renderBusy.
    auto lock = _kernel.tryLockEngine();
    if (!lock)
        return renderBusy(actionFlags, timestamp, frameCount, outputData, realtimeEventListHead, pullInputBlock);
    return renderUnderLock(actionFlags, timestamp, frameCount, outputBusNumber, outputData, realtimeEventListHead,
                           pullInputBlock, midiOut);
}

// Writers hold the engine lock; the render thread may be reading the old block
// meanwhile, which therefore stays.
void MOQ_Ornitone_ExtensionDSPKernelAdapter::growBusyScratch(AUAudioFrameCount frames) {
    // Relaxed suffices: every store happens in this function, under the engine lock or in the
    // constructor.
    const BusyScratch* current = busyScratch.load(std::memory_order_relaxed);
    // Never shrinks, e.g. a 1024-frame block is kept when 512 is asked for.
    if (current && current->frames >= frames) return;
    auto grown = std::make_unique<BusyScratch>();
    grown->frames = frames;
    // Planar: channel c starts at c * frames, so CHANNELS * frames zeroed floats.
    grown->samples.assign(static_cast<size_t>(frames) * BusyScratch::CHANNELS, 0.0f);
    // Release publishes the zeroed samples before the pointer; the old block stays owned in
    // busyScratches, so a render call still reading it keeps valid memory.
    busyScratch.store(grown.get(), std::memory_order_release);
    busyScratches.push_back(std::move(grown));
}

// Render resources are being reset or remade: the input bus may not be touched.
AUAudioUnitStatus MOQ_Ornitone_ExtensionDSPKernelAdapter::renderBusy(
    AudioUnitRenderActionFlags* actionFlags, const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount,
    AudioBufferList* outputData, const AURenderEvent* realtimeEventListHead,
    const AURenderPullInputBlock* pullInputBlock) {
    // Events are handed over first, so they are kept even if the call then fails on its arguments.
    _kernel.deferEvents(realtimeEventListHead);
    if (!outputData) return kAudio_ParamError;
    // The pull fills the output, or points buffers without memory at the host's own.
    if (pullInputBlock && *pullInputBlock && timestamp) {
        // Pulls straight into outputData on bus 0, bypassing the input bus.
        const AUAudioUnitStatus status = (*pullInputBlock)(actionFlags, timestamp, frameCount, 0, outputData);
        if (status != noErr) return status;
        // If the pull backed every buffer, the output already holds the input and no scratch is
        // needed.
        if (hasAllDataPointers(*outputData)) return noErr;
    } else {
        // Without a pull, buffers with memory are silenced; those without are filled by the loop
        // below.
        for (uint32_t i = 0; i < outputData->mNumberBuffers; ++i)
            if (void* data = outputData->mBuffers[i].mData) std::memset(data, 0, frameCount * sizeof(float));
    }
    // Acquire pairs with the release in growBusyScratch, so the samples are visible along with the
    // pointer.
    BusyScratch* scratch = busyScratch.load(std::memory_order_acquire);
    for (uint32_t i = 0; i < outputData->mNumberBuffers; ++i) {
        AudioBuffer& buffer = outputData->mBuffers[i];
        if (buffer.mData) continue;
        // For example, a 512-frame scratch and a 1024-frame call give -10874 rather than a buffer
        // longer than the block.
        if (!scratch || frameCount > scratch->frames) return kAudioUnitErr_TooManyFramesToProcess;
        // Buffer i gets scratch channel i, zeroed, with a byte size for frameCount, e.g. 256
        // frames give 1024 bytes.
        float* samples = scratch->channel(i);
        std::fill_n(samples, frameCount, 0.0f);
        buffer.mData = samples;
        buffer.mDataByteSize = frameCount * static_cast<uint32_t>(sizeof(float));
    }
    return noErr;
}

void MOQ_Ornitone_ExtensionDSPKernelAdapter::deliverKeptEvents(AUEventSampleTime now, AUAudioFrameCount frameCount,
                                                               const KeptEventListener& listener) {
    _kernel.deliverKeptEvents(now, frameCount, &listener);
}

MOQ_Ornitone_ExtensionDSPKernelAdapter::ScriptMIDIInput
MOQ_Ornitone_ExtensionDSPKernelAdapter::scriptMIDIInputLocked() const {
    // With no MIDI-taking script, input is reported unbounded and the other fields are zero.
    if (!_kernel.scriptTakesMIDI()) return {false, false, 0, 0};
    return {true, _kernel.scriptMIDIInOneCycle(), MOQ_Ornitone_Extension_DSPKernel::SLOT_COUNT,
            _kernel.scriptMIDISlotsTaken()};
}

AUAudioUnitStatus MOQ_Ornitone_ExtensionDSPKernelAdapter::renderLocked(
    AudioUnitRenderActionFlags* actionFlags, const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount,
    AudioBufferList* outputData, const AURenderEvent* realtimeEventListHead,
    const AURenderPullInputBlock* pullInputBlock) {
    // Repeats renderWith's checks because it bypasses renderWith; the caller already holds the
    // lock, so nothing is tried here.
    if (frameCount > maximumFramesToRender()) return kAudioUnitErr_TooManyFramesToProcess;
    if (!timestamp || !outputData) return kAudio_ParamError;
    // Bus 0 and a null midiOut, so the stored output block is used.
    return renderUnderLock(actionFlags, timestamp, frameCount, 0, outputData, realtimeEventListHead, pullInputBlock,
                           nullptr);
}

AUAudioUnitStatus MOQ_Ornitone_ExtensionDSPKernelAdapter::renderUnderLock(
    AudioUnitRenderActionFlags* /*actionFlags*/, const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount,
    NSInteger outputBusNumber, AudioBufferList* outputData, const AURenderEvent* realtimeEventListHead,
    const AURenderPullInputBlock* pullInputBlock, const AUMIDIOutputEventBlock* midiOut) {
    const bool canPull = pullInputBlock && *pullInputBlock;
    // pcmBuffer exists only between allocation and deallocation; without it there is no input
    // memory.
    if (!_inputBus.pcmBuffer) return kAudioUnitErr_Uninitialized;
    // The buffer was made for the maximum at allocation; a later, larger maximum
    // does not make it bigger.
    if (frameCount > _inputBus.maxFrames) return kAudioUnitErr_TooManyFramesToProcess;

    if (canPull) {
        // The pull gets its own zeroed flags, so anything it sets never reaches the host's
        // actionFlags.
        AudioUnitRenderActionFlags pullFlags = 0;
        const AUAudioUnitStatus status = _inputBus.pullInput(&pullFlags, timestamp, frameCount, 0, pullInputBlock);
        // A failed pull ends the call before the kernel runs, so this cycle's events are not
        // handled.
        if (status != noErr) return status;
    }

    AudioBufferList* inputData = _inputBus.mutableAudioBufferList;
    // An output whose first buffer lacks memory renders in place into the input memory, e.g. 2
    // output and 1 input buffers: only buffer 0 is pointed.
    if (!hasDataPointers(*outputData)) {
        const uint32_t count = std::min(outputData->mNumberBuffers, inputData->mNumberBuffers);
        for (uint32_t i = 0; i < count; ++i) outputData->mBuffers[i].mData = inputData->mBuffers[i].mData;
    }

    _kernel.setBuffers(inputData, outputData, static_cast<int32_t>(outputBusNumber));
    // An explicit midiOut wins, even an empty one from internalRenderBlock; only null falls back
    // to the stored block, and an empty stored block becomes null.
    if (!midiOut) midiOut = _outputEventBlock ? &_outputEventBlock : nullptr;
    _kernel.processWithEventsLocked(*timestamp, frameCount, realtimeEventListHead, midiOut);
    return noErr;
}

AUInternalRenderBlock MOQ_Ornitone_ExtensionDSPKernelAdapter::internalRenderBlock() {
    std::shared_ptr<const AUMIDIOutputEventBlock> midiOut;
    {
        auto lock = _kernel.lockEngine();
        // Copied under the lock into shared storage the closure keeps, so later
        // setAUMIDIOutputEventBlock calls do not reach this block.
        midiOut = std::make_shared<const AUMIDIOutputEventBlock>(_outputEventBlock);
    }
    return [this, midiOut](AudioUnitRenderActionFlags* actionFlags, const AudioTimeStamp* timestamp,
                           AUAudioFrameCount frameCount, NSInteger /*outputBusNumber*/, AudioBufferList* outputData,
                           const AURenderEvent* realtimeEventListHead, const AURenderPullInputBlock* pullInputBlock) {
        // An empty captured block means none: the kernel must not fall back on the stored one.
        static const AUMIDIOutputEventBlock none;
        // The closure captures this, so the adapter must outlive every copy of the block; mustPull
        // makes a missing pull block fail with NoConnection.
        return renderWith(actionFlags, timestamp, frameCount, 0, outputData, realtimeEventListHead, pullInputBlock,
                          *midiOut ? midiOut.get() : &none, true);
    };
}

int32_t MOQ_Ornitone_ExtensionDSPKernelAdapter::render2(AUAudioFrameCount frameCount, AudioBufferList* outputData) {
    // Renders through process2 only if the lock is free; the result is 0 either way.
    if (auto lock = _kernel.tryLockEngine()) {
        _kernel.setBuffers(_inputBus.mutableAudioBufferList, outputData, 0);
        _kernel.process2(frameCount, 0);
    }
    return 0;
}

// ---- texts ---------------------------------------------------------------------------------

std::optional<std::string> MOQ_Ornitone_ExtensionDSPKernelAdapter::popPrintedString() {
    const char* line = _kernel.popPrintedString();
    // The kernel's text is copied into a std::string before returning; a null pointer becomes
    // nullopt.
    return line ? std::optional<std::string>(line) : std::nullopt;
}

std::optional<std::string> MOQ_Ornitone_ExtensionDSPKernelAdapter::popScriptMessageQueue() {
    const char* command = _kernel.popScriptMessageQueue();
    return command ? std::optional<std::string>(command) : std::nullopt;
}

std::optional<std::vector<ScriptParameterInfo>> MOQ_Ornitone_ExtensionDSPKernelAdapter::getScriptParameters() {
    auto lock = _kernel.lockEngine();
    // Null means the kernel has no parameter records; otherwise exactly PARAMETER_COUNT records
    // are copied under the lock.
    const ScriptParameterStruct* records = _kernel.getScriptParameters();
    if (!records) return std::nullopt;
    std::vector<ScriptParameterInfo> copies;
    copies.reserve(MOQ_Ornitone_Extension_DSPKernel::PARAMETER_COUNT);
    for (int32_t i = 0; i < MOQ_Ornitone_Extension_DSPKernel::PARAMETER_COUNT; ++i) copies.push_back(copyOf(records[i]));
    return copies;
}

std::optional<ScriptParameterInfo> MOQ_Ornitone_ExtensionDSPKernelAdapter::getScriptParameter(int32_t address) {
    auto lock = _kernel.lockEngine();
    const ScriptParameterStruct* record = _kernel.getScriptParameter(address);
    // An address with no record gives nullopt.
    return record ? std::optional<ScriptParameterInfo>(copyOf(*record)) : std::nullopt;
}

// Frees the script engine's data for the calling thread; it touches no adapter state, hence
// static.
void MOQ_Ornitone_ExtensionDSPKernelAdapter::threadEnding() { AngelScript::asThreadCleanup(); }
