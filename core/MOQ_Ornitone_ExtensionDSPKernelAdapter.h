#pragma once
// The one object through which the audio unit reaches the real-time core: it holds
// the render kernel and the input bus, makes the output bus, keeps the host's blocks
// and offers the render call. Texts leave it as copies, so nothing it returns can be
// freed by another thread. The kernel (with the script engine and the DSP members)
// stays behind this header: users of the adapter need neither.

#include "core/BufferedAudioBus.h"
#include "core/KeptEventListener.h"
#include "core/script/ScriptTypes.h"
#include "platform/audio/RenderTypes.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class AUParameter;
class MOQ_Ornitone_Extension_DSPKernel;

// A script parameter as the adapter hands it out (a copy, name included).
struct ScriptParameterInfo {
    float min = 0.0f;
    float max = 1.0f;
    float value = 0.0f;
    int32_t address = 0;
    std::string name;
};

class MOQ_Ornitone_ExtensionDSPKernelAdapter {
public:
    // Builds the default script from the resources at once, on the calling thread.
    MOQ_Ornitone_ExtensionDSPKernelAdapter();
    ~MOQ_Ornitone_ExtensionDSPKernelAdapter();
    MOQ_Ornitone_ExtensionDSPKernelAdapter(const MOQ_Ornitone_ExtensionDSPKernelAdapter&) = delete;
    MOQ_Ornitone_ExtensionDSPKernelAdapter& operator=(const MOQ_Ornitone_ExtensionDSPKernelAdapter&) = delete;

    std::shared_ptr<AUAudioUnitBus> inputBus() const { return _inputBus.bus; }
    std::shared_ptr<AUAudioUnitBus> outputBus() const { return _outputBus; }

    // Parameters by address (0 to 127; other addresses are ignored and read 0.0).
    void setParameter(const AUParameter& parameter, AUValue value);
    AUValue valueForParameter(const AUParameter& parameter) const;
    void setParameter(AUParameterAddress address, AUValue value);
    AUValue valueForParameter(AUParameterAddress address) const;
    void setParameterEx(int32_t address, float value);
    float getParameterEx(int32_t address) const;

    AUAudioFrameCount maximumFramesToRender() const;
    void setMaximumFramesToRender(AUAudioFrameCount frames);
    void setBypass(bool bypass);
    bool shouldBypassEffect() const;
    void setShouldBypassEffect(bool bypass);
    void setSamplerate(float rate);
    float getSamplerate() const;

    // Waits for a running render call to finish its buffer.
    void allocateRenderResources();
    void deallocateRenderResources();
    void reset();

    // Stored copies; an empty block means none.
    void setAUMIDIOutputEventBlock(AUMIDIOutputEventBlock block);
    void setAUHostMusicalContextBlock(AUHostMusicalContextBlock block);
    void setAUHostTransportStateBlock(AUHostTransportStateBlock block);
    void setAUScheduleMIDIEventBlock(AUScheduleMIDIEventBlock block);

    // The engine lock: host threads wait for it, the render thread only tries it,
    // once per render call (renderLocked then renders under it).
    std::unique_lock<std::mutex> lockEngine();
    std::unique_lock<std::mutex> tryLockEngine();

    // Renders one host buffer: -10874 for more frames than allowed or allocated,
    // -10867 before render resources exist, a failed pull's status, else 0. A busy
    // engine passes the audio through and keeps the events for the next cycle.
    AUAudioUnitStatus render(AudioUnitRenderActionFlags* actionFlags, const AudioTimeStamp* timestamp,
                             AUAudioFrameCount frameCount, NSInteger outputBusNumber, AudioBufferList* outputData,
                             const AURenderEvent* realtimeEventListHead, const AURenderPullInputBlock* pullInputBlock);
    // The same for a render thread that holds the engine lock from tryLockEngine().
    AUAudioUnitStatus renderLocked(AudioUnitRenderActionFlags* actionFlags, const AudioTimeStamp* timestamp,
                                   AUAudioFrameCount frameCount, AudioBufferList* outputData,
                                   const AURenderEvent* realtimeEventListHead,
                                   const AURenderPullInputBlock* pullInputBlock);
    // Render thread, engine busy: the events wait for the next cycle, and the host's
    // input passes straight to the output (silence without a pull block), whatever
    // the buffer layout: buffers without memory of their own get the host's (through
    // the pull) or the adapter's scratch. The pull's status, else 0; -10874 for more
    // frames than the scratch holds when it is needed.
    AUAudioUnitStatus renderBusy(AudioUnitRenderActionFlags* actionFlags, const AudioTimeStamp* timestamp,
                                 AUAudioFrameCount frameCount, AudioBufferList* outputData,
                                 const AURenderEvent* realtimeEventListHead,
                                 const AURenderPullInputBlock* pullInputBlock);
    // Render thread, engine held: the events a busy call kept reach the script's slots
    // now, and the listener hears of each MIDI event among them, in order.
    void deliverKeptEvents(AUEventSampleTime now, AUAudioFrameCount frameCount, const KeptEventListener& listener);
    // How the script's MIDI input takes a call's messages: unbounded while no script
    // cycle empties the slots; else `slots` a cycle, `taken` of the first cycle's
    // taken already, and with `oneCycle` the whole call one cycle.
    struct ScriptMIDIInput {
        bool bounded;
        bool oneCycle;
        size_t slots;
        size_t taken;
    };
    // Render thread, engine held, before the call's events are handled.
    ScriptMIDIInput scriptMIDIInputLocked() const;
    // A render block bound to the MIDI output block stored now; it always pulls.
    AUInternalRenderBlock internalRenderBlock();
    int32_t render2(AUAudioFrameCount frameCount, AudioBufferList* outputData);

    // 0, or -1 for a null path; the path is copied and built at the next segment.
    int32_t loadScript(const char* path);
    std::optional<std::string> getScript() const;
    // Waits for a running render call to finish its buffer.
    ScriptRunState scriptRunState();
    std::optional<std::string> popPrintedString();
    std::optional<std::string> popScriptMessageQueue();
    // The path the command popped last came with; none when it had none.
    std::optional<std::string> getPoppedPath();

    std::optional<std::vector<ScriptParameterInfo>> getScriptParameters();
    std::optional<ScriptParameterInfo> getScriptParameter(int32_t address);

    // Render thread, inside the engine critical section: the script's commands in
    // order, and the path each came with (null when none), valid until the next pop.
    const char* popScriptMessageQueueLocked();
    const char* poppedPathLocked() const;
    // Which script runs now, whether it still runs (not switched off), and which script
    // queued the command popped last.
    uint64_t scriptRunLocked() const;
    bool scriptRunsLocked() const;
    uint64_t poppedScriptRunLocked() const;

    // A thread that rendered or built scripts calls this before it ends: the script
    // engine keeps data for every thread that used it.
    static void threadEnding();

    // The kernel itself, for tests.
    MOQ_Ornitone_Extension_DSPKernel& kernel() { return _kernel; }

private:
    AUAudioUnitStatus renderWith(AudioUnitRenderActionFlags* actionFlags, const AudioTimeStamp* timestamp,
                                 AUAudioFrameCount frameCount, NSInteger outputBusNumber,
                                 AudioBufferList* outputData, const AURenderEvent* realtimeEventListHead,
                                 const AURenderPullInputBlock* pullInputBlock, const AUMIDIOutputEventBlock* midiOut,
                                 bool mustPull);
    AUAudioUnitStatus renderUnderLock(AudioUnitRenderActionFlags* actionFlags, const AudioTimeStamp* timestamp,
                                      AUAudioFrameCount frameCount, NSInteger outputBusNumber,
                                      AudioBufferList* outputData, const AURenderEvent* realtimeEventListHead,
                                      const AURenderPullInputBlock* pullInputBlock,
                                      const AUMIDIOutputEventBlock* midiOut);

    // Memory for output buffers that come without any while the engine is busy. It
    // only grows (at allocation, under the engine lock); a busy render call reads the
    // current block without a lock, so replaced blocks stay until the adapter ends.
    struct BusyScratch {
        static constexpr uint32_t CHANNELS = 2; // the bus's most; buffers beyond share the last
        AUAudioFrameCount frames = 0;
        std::vector<float> samples;
        float* channel(uint32_t c) { return samples.data() + static_cast<size_t>(std::min(c, CHANNELS - 1)) * frames; }
    };
    void growBusyScratch(AUAudioFrameCount frames);
    std::vector<std::unique_ptr<BusyScratch>> busyScratches; // engine lock
    std::atomic<BusyScratch*> busyScratch{nullptr};

    std::unique_ptr<MOQ_Ornitone_Extension_DSPKernel> kernelStorage;
    MOQ_Ornitone_Extension_DSPKernel& _kernel; // *kernelStorage
    BufferedInputBus _inputBus;
    AUHostMusicalContextBlock _musicalContext;
    AUMIDIOutputEventBlock _outputEventBlock; // read by the render thread under the engine lock
    AUHostTransportStateBlock _transportStateBlock;
    AUScheduleMIDIEventBlock _scheduleMIDIEventBlock;
    std::shared_ptr<AUAudioUnitBus> _outputBus;
};
