#pragma once
// The plug-in's render kernel. Each segment copies the input channels to the output
// and, for a stereo bus that is not bypassed and has a running script, runs one
// script cycle: the script's MIDI-events, parameter-events and process functions
// with the segment's MIDI messages, parameter events and audio; then the input slots
// are emptied and the script's MIDI goes to the host.
//
// Threads: rendering runs on the host's render thread, which never waits. Reset,
// initialisation and every other use of the running script take the engine mutex;
// the render thread only try-locks it, once per render call, and when it is busy
// that buffer passes through with no script cycle while its MIDI and parameter
// events wait for the next cycle. Scripts are built on the thread that asks for
// them (never the render thread) into an engine of their own, which the render
// thread takes over at its next segment; the engine it replaces is handed back and
// finalised by another thread. Parameter changes from other threads travel through
// a lock-free inbox. A watchdog thread aborts a script call that runs past its
// budget; the script is then switched off like after a failed process call, so a
// script that never returns cannot hold the render thread or the engine lock.

#include "core/DSPKernel.h"
#include "core/Data.h"
#include "core/KeptEventListener.h"
#include "core/ParameterEventInbox.h"
#include "core/PrintQueue.h"
#include "core/script/ScriptTypes.h"
#include "core/script/ScriptWatchdog.h"

#include "dsp/Follower.h"
#include "dsp/Modulator.h"
#include "dsp/Spectro.h"
#include "platform/dispatch/DropLine.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// One script parameter as the kernel hands it out. The name is borrowed from the
// script's parameter list: valid while the engine lock is held and the script lives.
struct ScriptParameterStruct {
    float _min;
    float _max;
    float _value;
    int32_t _address;
    const char* _name;
};

class ScriptEngine;

class MOQ_Ornitone_Extension_DSPKernel : public DSPKernel {
public:
    static constexpr int32_t PARAMETER_COUNT = 128;
    static constexpr size_t SLOT_COUNT = 256;
    static constexpr size_t QUEUE_SLOT_COUNT = 128;
    // Host events kept while the engine is busy, for the next cycle.
    static constexpr size_t DEFERRED_EVENT_COUNT = 1024;
    // Bytes of a command name and of a command's path (its ending zero included) kept
    // without a heap call.
    static constexpr size_t COMMAND_CAPACITY = 32;
    static constexpr size_t PATH_CAPACITY = 4096;
    // Segments that report a stopped script before it falls silent.
    static constexpr int32_t MAX_REPORTED_FAILURES = 10;
    // Script call budgets: the create call's, and the floor of the per-segment
    // calls', whose default is also at least ten segment durations.
    static constexpr std::chrono::milliseconds DEFAULT_CREATE_BUDGET{2000};
    static constexpr std::chrono::milliseconds MIN_CYCLE_BUDGET{50};
    static constexpr int32_t CYCLE_BUDGET_SEGMENTS = 10;

    MOQ_Ornitone_Extension_DSPKernel();
    ~MOQ_Ornitone_Extension_DSPKernel();
    MOQ_Ornitone_Extension_DSPKernel(const MOQ_Ornitone_Extension_DSPKernel&) = delete;
    MOQ_Ornitone_Extension_DSPKernel& operator=(const MOQ_Ornitone_Extension_DSPKernel&) = delete;

    // --- configuration threads -------------------------------------------------------
    // Resets, then reloads the current script at the next segment, or builds the
    // default script at once when no path has been set.
    void init(int32_t channelCount, double sampleRate);
    // Clears the followers and finalises the script engine; nothing is reloaded.
    void reset();
    void setSamplerate(float rate);
    float getSamplerate() const { return fSamplerate.load(std::memory_order_relaxed); }
    int32_t getMaximumFramesToRender() const { return maxFrames.load(std::memory_order_relaxed); }
    void setMaximumFramesToRender(int32_t frames) { maxFrames.store(frames, std::memory_order_relaxed); }
    bool getBypassed() const { return bBypass.load(std::memory_order_relaxed); }
    void setBypassed(bool bypass) { bBypass.store(bypass, std::memory_order_relaxed); }

    // Any thread. A zero cycle budget restores the default; the create budget
    // must be positive (a zero restores its default too). The next call uses them.
    void setScriptCallBudgets(std::chrono::milliseconds cycle, std::chrono::milliseconds create);
    // The per-segment budget of a segment this long at the current rate.
    std::chrono::nanoseconds cycleBudget(AUAudioFrameCount frameCount) const;
    // Any thread: the memory budget of every script built from now on, in bytes
    // (0 restores the default, ScriptEngine::DEFAULT_MEMORY_BUDGET).
    void setScriptMemoryBudget(size_t bytes) { memoryBudgetSetting.store(bytes, std::memory_order_relaxed); }
    long getWatchdogAbortCount() const { return watchdog.abortCount(); }

    // --- parameters (any thread) -----------------------------------------------------
    // Addresses above 127 are ignored. The change reaches the script as an event at
    // the next segment boundary.
    void setParameter(AUParameterAddress address, AUValue value);
    AUValue getParameter(AUParameterAddress address) const;

    // --- render thread ---------------------------------------------------------------
    // The engine lock as the render thread takes it: never waits, may not be owned.
    std::unique_lock<std::mutex> tryLockEngine() { return std::unique_lock<std::mutex>(engineMutex, std::try_to_lock); }
    // The engine lock for other threads (waits).
    std::unique_lock<std::mutex> lockEngine() { return std::unique_lock<std::mutex>(engineMutex); }

    void setBuffers(AudioBufferList* inBufferList, AudioBufferList* outBufferList, int32_t outputNumber);
    // Renders one host buffer; takes the engine lock itself. When the lock is busy
    // the buffer passes through with no script cycle; its MIDI and parameter events
    // wait for the next cycle (deferEvents).
    void processWithEvents(const AudioTimeStamp& timestamp, AUAudioFrameCount frameCount,
                           const AURenderEvent* events, const AUMIDIOutputEventBlock* midiOutBlock);
    // The same for a caller that already holds the lock from tryLockEngine().
    void processWithEventsLocked(const AudioTimeStamp& timestamp, AUAudioFrameCount frameCount,
                                 const AURenderEvent* events, const AUMIDIOutputEventBlock* midiOutBlock);
    // Render thread, engine busy: keeps the list's MIDI and parameter events for the
    // next cycle, where they arrive at its start in their order; parameter values are
    // stored at once. Beyond DEFERRED_EVENT_COUNT events are dropped and counted.
    void deferEvents(const AURenderEvent* events);
    // Render thread, engine held: hands the kept events to the script's slots now,
    // stamped with `now`, telling the listener (when given) of each MIDI event in
    // order. A call of zero frames delivers nothing. processWithEventsLocked does
    // this itself for events still kept. Once the kept events are delivered, one
    // console line says how many were dropped since the last such line.
    void deliverKeptEvents(AUEventSampleTime now, AUAudioFrameCount frameCount, const KeptEventListener* listener);
    long getDeferredDropCount() const { return deferredDropped.load(std::memory_order_relaxed); }
    // MIDI messages that found every script input slot taken (SLOT_COUNT a cycle).
    long getMIDISlotDropCount() const { return midiSlotsDropped.load(std::memory_order_relaxed); }
    // MIDI messages the script sent that found every output slot taken (SLOT_COUNT a
    // cycle); one console line a render call says how many.
    long getMIDIOutputDropCount() const { return midiOutputDropped.load(std::memory_order_relaxed); }
    // Render thread, engine held, before the call's events are handled: the script
    // input slots the call's first cycle has taken before any of its own messages
    // (by messages handled at the end of the last call, and by the kept events).
    // A sender that counts them, and the call's messages per cycle, loses none for
    // want of slots: each cycle takes SLOT_COUNT, and the messages due at one sample
    // time share one cycle.
    size_t scriptMIDISlotsTaken() const;
    // True when this call's messages all meet in one cycle: the segment that takes a
    // new script over runs no cycle and empties no slots.
    bool scriptMIDIInOneCycle() const { return isLoadPending.load(std::memory_order_acquire); }
    // True when this call's segments run a script cycle (or take a new script over);
    // otherwise no cycle empties the slots and messages meet them as they come.
    bool scriptTakesMIDI() const;

    void process2(AUAudioFrameCount frameCount, AUAudioFrameCount bufferOffset) override;
    void process(AUAudioFrameCount frameCount, AUAudioFrameCount bufferOffset) override;
    void setParameterAutomated(AUParameterAddress address, AUValue value, AUEventSampleTime sampleTime) override;
    void handleMIDIEvent(const AUMIDIEvent& midiEvent) override;

    // The oldest printed line, valid until the next pop (main thread); null when none.
    const char* popPrintedString();

    // Script parameter export; the caller holds the engine lock while it reads them.
    ScriptParameterStruct* getScriptParameters();
    ScriptParameterStruct* getScriptParameter(int32_t address);

    // --- script loading and the command queue ---------------------------------------
    // Builds the script on the calling thread (never the render thread) and leaves
    // it for a later segment to take over: 0, or -1 for a null path (which clears
    // the path and stops the script at the next segment). The running script keeps
    // running meanwhile; a build that fails leaves it running, with the compiler's
    // lines as the only report (it is taken over only when no script runs). The
    // latest request wins: an older build finishing later is thrown away.
    int32_t loadScript(const char* path);
    // Takes over a built script at once and runs its create function (the path
    // argument is not used); answers lastExecuteSuccess. The caller holds the engine
    // lock or renders.
    int32_t _loadScript(const char* path);
    void loadDefaultScript();
    void stopScriptEngine();
    // A copy of the current script path; none when no path is set.
    std::optional<std::string> getCurrentScript() const;

    static void scriptEngineCallback(void* context, const char* command, const char* argument);
    // Queues a command and the path it came with, if any: the queue keeps each
    // command's own path, in order, for up to QUEUE_SLOT_COUNT commands. A command
    // that finds the queue full, or a path of PATH_CAPACITY bytes or more, is refused
    // with one line of its own through the running script's printer. Whichever thread
    // runs the script; no heap call.
    void pushScriptMessageQueue(const char* command, const char* path = nullptr);
    // The oldest queued command, valid until the next pop; null when the queue is empty
    // (or the engine is busy being reset or initialised: the commands then wait).
    const char* popScriptMessageQueue();
    // The path the command popped last came with, as a copy (none when it had none;
    // none, too, while a reset or initialisation holds the engine).
    std::optional<std::string> getPoppedPath();
    // The same for the render thread inside its locked render call: the queue is
    // written and read there only. The path stays valid until the next pop.
    const char* popScriptMessageQueueLocked();
    const char* poppedPathLocked() const { return popped.hasPath ? popped.path.data() : nullptr; }
    // Which script runs now: a number that changes whenever a script is taken over, and
    // whether that script still runs (false once a failure, a time or memory budget or a
    // stop request switched it off). Render thread, inside its locked render call.
    uint64_t scriptRunLocked() const { return scriptRun.load(std::memory_order_relaxed); }
    bool scriptRunsLocked() const;
    // Which script queued the command popped last: a script taken over later in the
    // render call that ran it may already run by the time it is popped.
    uint64_t poppedScriptRunLocked() const { return popped.scriptRun; }

    // Waits for the engine lock.
    ScriptRunState getScriptRunState();

    // For tests and diagnostics.
    int32_t getErrorCount() const { return errorCount.load(std::memory_order_relaxed); }
    int32_t getLastExecuteSuccess() const { return lastExecuteSuccess.load(std::memory_order_relaxed); }
    bool getLoadPending() const { return isLoadPending.load(std::memory_order_relaxed); }
    // Replaced engines waiting in their slots to be finalised by another thread.
    size_t getRetiredEngineCount() const;
    // While held, nothing but the destructor finalises the replaced engines: a test
    // sees the render thread with every retired slot taken.
    void holdRetiredEngines(bool hold) { retiredHeld.store(hold, std::memory_order_relaxed); }

private:
    void applySamplerate(float rate);
    void resetLocked();
    int32_t buildScript(const char* path);
    // True when a new engine replaced the running one (its create function ran).
    // Without mayWait (the render thread) a build being published waits for the next segment.
    bool takeOverPendingScript(bool mayWait);
    std::unique_ptr<ScriptEngine> makeEngine();
    // Hands a replaced engine to whoever next sweeps (never the render thread, which
    // takes no engine over without a free slot).
    void retire(std::unique_ptr<ScriptEngine> engine);
    bool hasRetiredSlot() const;
    // Finalises the retired engines; `force` also when they are held.
    void sweepRetired(bool force = false);
    void reportKeptEventDrops();
    void performDeferredEvents(const KeptEventListener* listener);
    // Render thread: a stop asked for by a load with a null path takes effect here,
    // at a segment start, so a cycle that was running cannot undo it.
    void applyStopRequest();
    void passThrough(AUAudioFrameCount frameCount, AUAudioFrameCount bufferOffset);
    // Channel c of a buffer list at the offset, or null when the list has no such buffer.
    static float* channel(AudioBufferList* list, int32_t c, AUAudioFrameCount bufferOffset);
    void drainParameterInbox();
    void makeScriptMIDIMessage(const AUMIDIEvent& midiEvent);
    void reportMIDISlotDrops();
    void reportMIDIOutputDrops();
    void makeScriptEvent(int32_t address, AUValue value);
    void resetScriptEvents();
    void sendMIDI();
    // One line for a command that was not queued, through the running script's printer.
    void refuseCommand(const char* command, const char* path, std::string_view reason);

    std::atomic<int32_t> numChannels{2};
    AudioBufferList* inBufferListPtr = nullptr;
    AudioBufferList* outBufferListPtr = nullptr;
    int32_t currentOutputNumber = 0;
    std::atomic<float> fSamplerate{48000.0f};
    std::array<std::atomic<float>, PARAMETER_COUNT> fParameters{};
    Modulator mod;
    SPECTRO::Analyzer analyzer{4096, 2, 48000.0f};
    Follower follower1[2];
    Follower follower2[2];
    std::atomic<bool> bBypass{false};
    bool midiThru = false; // nothing reads or changes it
    std::atomic<int32_t> maxFrames{4096};
    ScriptWatchdog watchdog; // outlives every engine: the destructor ends them first
    std::atomic<int64_t> cycleBudgetSetting{0}; // nanoseconds; 0: the default
    std::atomic<int64_t> createBudgetSetting{std::chrono::nanoseconds(DEFAULT_CREATE_BUDGET).count()};
    std::atomic<size_t> memoryBudgetSetting{0}; // bytes; 0: the default
    std::unique_ptr<ScriptEngine> e; // the running script's engine; never null
    PrintQueue printQueue;            // shared by every engine the kernel makes
    SDO::CString popPrintout;         // main thread only
    std::array<ScriptMIDIMessage, SLOT_COUNT> scriptMIDIMessages{};
    std::array<ScriptParameterEvent, SLOT_COUNT> scriptParameterEvents{};
    std::atomic<long> midiSlotsDropped{0};
    dispatch::DropLine midiSlotDropLine; // render thread only
    std::atomic<long> midiOutputDropped{0};
    dispatch::DropLine midiOutputDropLine; // render thread only
    std::atomic<bool> isLoadPending{false};
    std::atomic<int32_t> errorCount{0};
    std::atomic<int32_t> lastExecuteSuccess{0};
    SDO::CString currentScript;
    // The script's commands, in order: a ring of QUEUE_SLOT_COUNT commands, each with
    // room for its own path, made with the kernel (the render thread fills it).
    struct ScriptCommand {
        std::array<char, COMMAND_CAPACITY> name{};
        bool hasPath = false;
        std::array<char, PATH_CAPACITY> path{};
        uint64_t scriptRun = 0; // the script that queued it
    };
    std::unique_ptr<std::array<ScriptCommand, QUEUE_SLOT_COUNT>> commandQueue;
    size_t commandHead = 0;  // oldest command
    size_t commandCount = 0;
    ScriptCommand popped; // the command popped last

    // Script builds: builders serialise on buildMutex; the render thread takes the
    // ready engine, and leaves the one it replaces in a free retired slot. Every load
    // request gets a serial number (under scriptMutex): a build older than the last
    // one published or than the last stop request is never taken over. A build is
    // published, and taken, under publishMutex (the render thread only try-locks it).
    std::mutex buildMutex;
    std::mutex publishMutex;
    std::atomic<ScriptEngine*> readyEngine{nullptr};
    int32_t readyBuildResult = 0; // publishMutex
    uint64_t readySerial = 0;     // publishMutex
    uint64_t requestSerial = 0;   // scriptMutex
    uint64_t publishedSerial = 0; // buildMutex
    std::atomic<uint64_t> stopSerial{0};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> latestBuildFailed{false}; // the script asked for last did not build
    std::atomic<uint64_t> scriptRun{0}; // counts the scripts taken over
    std::array<std::atomic<ScriptEngine*>, 8> retiredEngines{};
    std::atomic<bool> retiredHeld{false};

    // Events of busy render calls (render thread only).
    std::array<AURenderEvent, DEFERRED_EVENT_COUNT> deferred{};
    size_t deferredCount = 0;
    std::atomic<long> deferredDropped{0};
    dispatch::DropLine keptEventDropLine; // render thread only
    ScriptParameterStruct _parameters[PARAMETER_COUNT]{};
    ScriptParameterStruct _parameter{};

    ParameterEventInbox parameterInbox;
    std::mutex engineMutex;         // script host, slots, queue, DSP members, buffers
    mutable std::mutex scriptMutex; // currentScript
};
