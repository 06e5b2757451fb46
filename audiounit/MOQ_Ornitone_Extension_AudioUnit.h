#pragma once
// The audio unit that hosts instantiate: it owns the kernel adapter (the real-time
// core with the user's script), the 128-parameter tree, the MIDI file player, the
// recorder and a plain MIDI monitor; answers the host's property queries; keeps
// presets and the full state; and renders through its render block.
//
// Split by concern over several files named after the class:
//   .cpp            creation, busses, render resources, host-visible properties, parameters
//   +Render.cpp     the render block and the script commands it carries out
//   +Scripts.cpp    default script, script links, compiling, the kernel's print queue
//   +Presets.cpp    full state, factory and user presets, preset files
//   +Transport.cpp  the file player's and the recorder's facade, single MIDI messages
//   +Trace.cpp      render-event trace and check
//
// Threads: the host's calling thread creates the unit, allocates and releases
// render resources, resets it and writes its properties; those calls take the
// unit's engine mutex, which the render thread only try-locks once per render
// call (a busy mutex makes that buffer pass its audio through untouched by the
// script). The render-time counters are atomics.

#include "audiounit/ViewedAudioUnit.h"
#include "platform/audio/AUAudioUnit.h"
#include "platform/foundation/URL.h"
#include "audiounit/MOQPresetDelegate.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class MOQ_Ornitone_ExtensionDSPKernelAdapter;
class MOQ_Ornitone_Extension_Parameters;
class AUMIDIMonitor;
class AUMIDISequencer;
class AUMIDIRecorder;
class AUMIDIEventEx;
class UnitRenderHandoff;

// A sample time handed to the unit's MIDI sending operations (the platform's
// immediate time by default).
struct MIDISendTime {
    constexpr MIDISendTime() = default;
    explicit constexpr MIDISendTime(AUEventSampleTime t) : value(t) {}
    AUEventSampleTime value = AUEventSampleTimeImmediate;
};

class MOQ_Ornitone_Extension_AudioUnit : public ViewedAudioUnit,
                                         public MOQPresetDelegate,
                                         public std::enable_shared_from_this<MOQ_Ornitone_Extension_AudioUnit> {
    struct Private {}; // construction goes through create()

public:
    // The unit for a component description, or null with the base class's error
    // in `outError` when the base initialiser refuses it. The instantiation options
    // are not passed on: the base always receives the empty set.
    static std::shared_ptr<MOQ_Ornitone_Extension_AudioUnit> create(
        const AudioComponentDescription& componentDescription, AudioComponentInstantiationOptions options = 0,
        NSError* outError = nullptr);

    explicit MOQ_Ornitone_Extension_AudioUnit(Private);
    ~MOQ_Ornitone_Extension_AudioUnit() override;

    // ---- busses, render resources, reset --------------------------------------------
    std::shared_ptr<AUAudioUnitBusArray> inputBusses() override;
    std::shared_ptr<AUAudioUnitBusArray> outputBusses() override;
    bool allocateRenderResources(NSError* outError = nullptr) override;
    void deallocateRenderResources() override;
    void reset() override;
    AUAudioFrameCount maximumFramesToRender() const override;
    void setMaximumFramesToRender(AUAudioFrameCount frames) override;
    bool shouldBypassEffect() const override;
    void setShouldBypassEffect(bool bypass) override;
    NSIndexSet supportedViewConfigurations(const std::vector<AUAudioUnitViewConfiguration>& available) override;
    // The sample rate of output bus 0's format.
    double getSamplerate();

    // ---- host-visible properties ------------------------------------------------------
    bool isMusicDeviceOrEffect() override;
    NSInteger virtualMIDICableCount() override;
    std::vector<std::string> MIDIOutputNames() override;
    bool canPerformInput() override;
    bool canPerformOutput() override;
    bool canProcessInPlace() override;
    double latency() override;
    double tailTime() override;
    std::optional<std::vector<NSNumber>> channelCapabilities() override;
    std::optional<std::vector<NSNumber>> channelMap() override;
    void setChannelMap(std::optional<std::vector<NSNumber>> map) override;
    AUMIDIOutputEventBlock MIDIOutputEventBlock() const override;
    void setMIDIOutputEventBlock(AUMIDIOutputEventBlock block) override;

    // ---- parameters -------------------------------------------------------------------
    std::shared_ptr<AUParameterTree> parameterTree() const override;
    // Refused: the unit keeps its own tree.
    void setParameterTree(std::shared_ptr<AUParameterTree> tree) override;
    std::vector<NSNumber> parametersForOverviewWithCount(NSInteger count) override;
    // Sets the tree's parameter when the value differs, then hands the value to the
    // kernel in every case; an address with no parameter changes nothing.
    void setParameter(std::int32_t address, AUValue value) override;
    // The kernel's value; 0.0 for an address with no parameter.
    AUValue getParameter(std::int32_t address);
    // Passes every parameter's present value to the kernel again.
    void updateParameters();
    void dumpParameters(const std::string& name, const std::shared_ptr<AUParameterGroup>& group, int level);

    // ---- presets and full state ----------------------------------------------------------
    std::optional<foundation::PropertyListDictionary> fullState() override;
    void setFullState(std::optional<foundation::PropertyListDictionary> state) override;
    bool supportsUserPresets() override;
    std::vector<AUAudioUnitPreset> factoryPresets() override;
    std::optional<AUAudioUnitPreset> currentPreset() override;
    void setCurrentPreset(std::optional<AUAudioUnitPreset> preset) override;
    std::optional<foundation::PropertyListDictionary> presetStateFor(const AUAudioUnitPreset& preset,
                                                                    NSError* outError = nullptr) override;
    void savePresetFile(const std::string& filename) override;
    void saveFactoryPreset(const std::string& filename);
    bool loadPresetFile(const foundation::URL& url) override;
    bool loadPresetFile(const std::string& filename);
    bool ensureDirectoryExists(const foundation::URL& url);
    void onFoundParameter(std::int64_t group, const std::string& identifier, AUParameterAddress address,
                          AUValue value) override;

    // ---- script operations ---------------------------------------------------------------
    // Hands the path to the kernel, which builds it at its next render segment.
    void compileScript(const std::string& path) override;
    std::optional<std::string> getScript() override;
    std::string getScriptPath();
    std::optional<foundation::URL> getScriptURL();
    std::optional<std::string> popPrintedString() override;

    // ---- script commands (render thread) ---------------------------------------------------
    void popScriptMessageQueue();
    void loadMIDIFile(const foundation::URL& url);
    void startSequencer();
    void stopSequencer();
    void startRecorder();
    void stopRecorder();
    void saveRecorder(const foundation::URL& url);

    // ---- transport and MIDI facade -----------------------------------------------------------
    std::vector<std::shared_ptr<AUMIDIEventEx>> getRecorderEvents();
    bool isRecording();
    std::int64_t getRecorderLength();
    std::int64_t getRecorderCount();
    std::int64_t getRecorderTime();
    std::vector<std::shared_ptr<AUMIDIEventEx>> getEvents();
    bool isSequencerPlaying();
    void pauseSequencer();
    void continueSequencer();
    void toggleSequencer();
    void seekSequencer(double value);
    void setRate(double value);
    double getRate();
    double getSequencerPositionInBeats();
    double getSequenceerDurationInBeats();
    std::int64_t getSequencerPositionInSamples();
    std::int64_t getSequenceerDurationInSamples();
    double getSequencerPositionInSeconds();
    double getSequencerDurationInSeconds();
    std::int64_t getSequencerCurrentEventIndex();
    double getSequencerProgress();
    std::int64_t getRunningNotesCount();
    std::vector<std::shared_ptr<AUMIDIEventEx>> getRunningNotes();
    std::optional<foundation::URL> getCurrentFile();
    std::uint8_t getPatchForChannel(std::uint8_t channel);

    // The `time` arguments are accepted and ignored: the player stamps each message
    // with its own time. A channel above 15 is refused with one line. The time has a
    // type of its own, so a plain number always lands on a message byte:
    // sendProgramChange(2, 1, 5) is bank 1/5 with program 0, not program 1 at time 5.
    void sendNoteOn(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity, MIDISendTime time = MIDISendTime());
    void sendNoteOff(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity,
                     MIDISendTime time = MIDISendTime());
    void sendController(std::uint8_t channel, std::uint8_t controller, std::uint8_t value,
                        MIDISendTime time = MIDISendTime());
    void sendProgramChange(std::uint8_t channel, std::uint8_t msb, std::uint8_t lsb, std::uint8_t program = 0,
                           MIDISendTime time = MIDISendTime());
    void sendProgramChange(std::uint8_t channel, std::uint8_t program = 0, MIDISendTime time = MIDISendTime());
    void sendEvent(std::uint8_t channel, std::uint8_t status, std::uint8_t value1, std::uint8_t value2 = 0,
                   MIDISendTime time = MIDISendTime());
    void sendAllNotesOff(std::uint8_t channel);
    void sendAllNotesOff();
    void sendAllSoundsOff(std::uint8_t channel);
    void sendAllSoundsOff();
    void resetAllControllers(std::uint8_t channel);
    void resetAllControllers();
    void resetProgram(std::uint8_t channel);
    void resetPrograms();

    // ---- diagnostics -------------------------------------------------------------------------
    // Two lines per MIDI event of the list, through debugprint.
    void traceEvent(const AURenderEvent* event, NSInteger outputBusNumber, NSInteger instance);
    // One line on standard output per malformed MIDI event; true when there was one.
    bool checkEvent(const AURenderEvent* event);

    // ---- members other parts share ----------------------------------------------------------
    const std::shared_ptr<AUMIDIRecorder> recorder;
    const std::shared_ptr<AUMIDIMonitor> monitor;
    const std::shared_ptr<AUMIDISequencer> sequencer;
    // Written on the render thread; readers elsewhere see the latest or an earlier call.
    std::atomic<AUAudioFrameCount> currentFrameCount{0};
    std::atomic<AUEventSampleTime> currentSampletime{0};
    std::atomic<AUEventSampleTime> internalSampletime{0};

    // The kernel adapter, for the host tools and tests that look inside.
    const std::shared_ptr<MOQ_Ornitone_ExtensionDSPKernelAdapter>& kernel() const { return kernelAdapter; }

    // Answers kOrnitoneProperty_ScriptRunState, so a host that loaded the unit
    // through the registry can tell whether its script ran.
    OSStatus getPropertyValue(AudioUnitPropertyID property, AudioUnitScope scope, AudioUnitElement element,
                              void* outData, std::uint32_t* ioDataSize) override;

protected:
    AUInternalRenderBlock internalRenderBlock() override;

private:
    // What the unit's log lines start with.
    static inline const std::string kPrefix = "MOQ_Ornitone_Extension_AudioUnit";
    bool finishInit(const AudioComponentDescription& componentDescription, NSError* outError);
    void resetVars();
    void setSamplerate();
    void handBlockToKernel(const char* name, bool present);

    // Scripts
    void updateScript(const std::string& link);
    void loadDefaultScriptFromDocments();
    void loadDefaultScriptFromResources();

    // Presets
    foundation::PropertyListDictionary findPreset(const std::string& subdir, const std::string& name, bool loading);
    std::optional<foundation::URL> presetFolder(const std::string& kind);
    void applyParameters(const foundation::PropertyListDictionary& state);
    void writePresetFile(const foundation::URL& folder, const std::string& fileName);

    // Transport
    bool acceptsMessage(std::uint8_t channel, std::uint8_t status, const char* operation);
    void queueMessage(std::uint8_t channel, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);

    // Render
    void takeRenderTime(const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount);
    // Ends a take whose script no longer runs (switched off or replaced): nobody is
    // left to save it, and it would grow for as long as the host plays.
    void endOrphanedTake();

    std::shared_ptr<MOQ_Ornitone_ExtensionDSPKernelAdapter> kernelAdapter;
    // Render thread: whether the script's commands left a take running, and which
    // script (the kernel's script run) started it.
    bool takeRunning = false;
    std::uint64_t takeScriptRun = 0;
    // What the render block hands to the main thread, emptied by a drain hook.
    std::shared_ptr<UnitRenderHandoff> handoff;
    std::uint64_t drainHook = 0;
    std::unique_ptr<MOQ_Ornitone_Extension_Parameters> parameters;
    std::shared_ptr<AUAudioUnitBusArray> inputBusArray;
    std::shared_ptr<AUAudioUnitBusArray> outputBusArray;

    // Host threads' render-resource and property calls among themselves; against a
    // running render call they take the kernel adapter's engine lock.
    mutable std::mutex engineMutex;

    // Host-side state, read and written on the host's and the main thread.
    mutable std::mutex stateMutex;
    AUMIDIOutputEventBlock _midiOutputEventBlock;
    std::optional<foundation::PropertyListDictionary> _fullState;
    std::vector<AUAudioUnitPreset> presets;
    std::optional<AUAudioUnitPreset> _currentPreset;
};
