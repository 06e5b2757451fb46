/*
 * An audio unit that owns a script-running DSP kernel adapter, a MIDI file player, a recorder and
 * a monitor, and passes the host's settings and blocks on to them. create makes the object through
 * a private-tag constructor and then runs finishInit. finishInit builds the kernel adapter and the
 * parameters, sets up the bus arrays from the adapter's busses, adds a main-run-loop hook that
 * drains the render handoff, and loads the default script. allocateRenderResources sends the
 * sample rate and the host blocks to the kernel, and deallocation stops the player first.
 * engineMutex serialises every change made to the kernel, and stateMutex guards the stored MIDI
 * output block.
 */
#include "audiounit/MOQ_Ornitone_Extension_AudioUnit.h"

#include "midi/events/AUMIDIMonitor.h"
#include "midi/units/AUMIDIRecorder.h"
#include "midi/units/AUMIDISequencer.h"
#include "support/Extensions.h"
#include "audiounit/FileDistributor.h"
#include "audiounit/KernelAdapterParameterAccess.h"
#include "core/MOQ_Ornitone_ExtensionDSPKernelAdapter.h"
#include "audiounit/MOQ_Ornitone_Extension_Parameters.h"
#include "audiounit/UnitRenderHandoff.h"
#include "platform/audio/AudioUnitCalls.h"
#include "platform/dispatch/PrintLine.h"
#include "platform/dispatch/RunLoop.h"

#include <cstdio>
#include <cstring>

namespace {

// The initialiser's lines go straight to standard output, not through the main queue.
void printNow(const std::string& line) {
    // Unlike the trace output, nothing is flushed here.
    dispatch::writeLine(stdout, line);
}
} // namespace

// ---- creation ------------------------------------------------------------------------------

MOQ_Ornitone_Extension_AudioUnit::MOQ_Ornitone_Extension_AudioUnit(Private)
    : recorder(std::make_shared<AUMIDIRecorder>()),
      monitor(std::make_shared<AUMIDIMonitor>()),
      sequencer(std::make_shared<AUMIDISequencer>()),
      handoff(std::make_shared<UnitRenderHandoff>()) {}

MOQ_Ornitone_Extension_AudioUnit::~MOQ_Ornitone_Extension_AudioUnit() {
    // drainHook is set only once finishInit gets that far, so a unit whose init failed has no hook
    // to remove.
    if (drainHook) dispatch::RunLoop::main().removeDrainHook(drainHook);
}

std::shared_ptr<MOQ_Ornitone_Extension_AudioUnit> MOQ_Ornitone_Extension_AudioUnit::create(
    const AudioComponentDescription& componentDescription, AudioComponentInstantiationOptions /*options*/,
    NSError* outError) {
    // make_shared is needed here: finishInit calls weak_from_this, which needs the unit to be held
    // by a shared_ptr already.
    auto unit = std::make_shared<MOQ_Ornitone_Extension_AudioUnit>(Private{});
    // If finishInit fails, the half-built unit is released and the caller gets nullptr.
    if (!unit->finishInit(componentDescription, outError)) return nullptr;
    return unit;
}

bool MOQ_Ornitone_Extension_AudioUnit::finishInit(const AudioComponentDescription& componentDescription,
                                                  NSError* outError) {
    printNow(kPrefix + "::init()");
    printNow(UInt32::stringValue(componentDescription.componentManufacturer) + " : " +
             UInt32::stringValue(componentDescription.componentSubType));
    printNow(kPrefix + ": We must prepare required resources ...");

    FileDistributor().provideDistributionFolders("MOQ Ornitone", false);

    // The adapter must exist before the parameters, because their access object holds a pointer to
    // it.
    kernelAdapter = std::make_shared<MOQ_Ornitone_ExtensionDSPKernelAdapter>();
    parameters = std::make_unique<MOQ_Ornitone_Extension_Parameters>(
        std::make_shared<KernelAdapterParameterAccess>(kernelAdapter));

    // Options are never passed on: the base always receives the empty set.
    if (!initWithComponentDescription(componentDescription, 0, outError)) return false;

    // Made here, once, so that no two threads can race to make them on first read.
    inputBusArray = std::make_shared<AUAudioUnitBusArray>(
        this, AUAudioUnitBusType::Input, std::vector<std::shared_ptr<AUAudioUnitBus>>{kernelAdapter->inputBus()});
    // Each array holds exactly one bus, taken from the kernel adapter.
    outputBusArray = std::make_shared<AUAudioUnitBusArray>(
        this, AUAudioUnitBusType::Output, std::vector<std::shared_ptr<AUAudioUnitBus>>{kernelAdapter->outputBus()});

    monitor->autoClear = true;
    recorder->autoClear = false;

    // The main run loop passes on what the render block handed over; a unit the
    // host let go of ends there, when the render block gives its hold back.
    std::weak_ptr<MOQ_Ornitone_Extension_AudioUnit> weakSelf = weak_from_this();
    // The lambda holds the unit only weakly and the rings through their own shared_ptr, so the
    // rings outlive the unit. After the unit is gone, lock() yields null, drain receives nullptr,
    // and drainReleases still runs.
    drainHook = dispatch::RunLoop::main().addDrainHook([weakSelf, rings = handoff] {
        auto self = weakSelf.lock();
        rings->drain(self.get());
        rings->drainReleases();
    });

    // This runs last, once the kernel adapter exists, because compileScript hands the path to that
    // adapter.
    loadDefaultScriptFromDocments();
    return true;
}

// All three counters are set to zero; traceEvent and getRecorderTime read two of them.
void MOQ_Ornitone_Extension_AudioUnit::resetVars() {
    internalSampletime = 0;
    currentSampletime = 0;
    currentFrameCount = 0;
}

// ---- busses --------------------------------------------------------------------------------

std::shared_ptr<AUAudioUnitBusArray> MOQ_Ornitone_Extension_AudioUnit::inputBusses() {
    // A null array is logged as a count of 0 and returned as null.
    debugprint(kPrefix + "::inputBusses: " + std::to_string(inputBusArray ? inputBusArray->count() : 0));
    return inputBusArray;
}

std::shared_ptr<AUAudioUnitBusArray> MOQ_Ornitone_Extension_AudioUnit::outputBusses() { return outputBusArray; }

double MOQ_Ornitone_Extension_AudioUnit::getSamplerate() {
    // The rate comes from the first output bus's format; it is 0.0 if the array, the bus or the
    // format is missing.
    auto bus = outputBusArray ? (*outputBusArray)[0] : nullptr;
    return bus && bus->format() ? bus->format()->sampleRate() : 0.0;
}

// All three take the same rate; the kernel gets it narrowed to float.
void MOQ_Ornitone_Extension_AudioUnit::setSamplerate() {
    const double rate = getSamplerate();
    kernelAdapter->setSamplerate(static_cast<float>(rate));
    sequencer->setSamplerate(rate);
    recorder->setSamplerate(rate);
}

// ---- render resources ----------------------------------------------------------------------

bool MOQ_Ornitone_Extension_AudioUnit::allocateRenderResources(NSError* outError) {
    // The base is asked first; if it fails, nothing of the kernel is touched and engineMutex is
    // never taken.
    if (!AUAudioUnit::allocateRenderResources(outError)) return false;
    debugprint(kPrefix + "::allocateRenderResources()");

    // Held from the rate setup through the last block handoff, so no other kernel change can come
    // in between.
    std::lock_guard lock(engineMutex);
    setSamplerate();
    for (const auto& bus : outputBusArray->busses()) bus->setShouldAllocateBuffer(true);
    kernelAdapter->allocateRenderResources();

    // Each host block is handed on even when it is empty; handBlockToKernel only logs whether it
    // was there.
    auto musicalContext = musicalContextBlock();
    kernelAdapter->setAUHostMusicalContextBlock(musicalContext);
    handBlockToKernel("musicalContextBlock", static_cast<bool>(musicalContext));
    auto transportState = transportStateBlock();
    kernelAdapter->setAUHostTransportStateBlock(transportState);
    handBlockToKernel("transportStateBlock", static_cast<bool>(transportState));
    auto scheduleMIDI = scheduleMIDIEventBlock();
    kernelAdapter->setAUScheduleMIDIEventBlock(scheduleMIDI);
    handBlockToKernel("scheduleMIDIEventBlock", static_cast<bool>(scheduleMIDI));
    auto midiOut = MIDIOutputEventBlock();
    kernelAdapter->setAUMIDIOutputEventBlock(midiOut);
    handBlockToKernel("midiOutputEventBlock", static_cast<bool>(midiOut));
    return true;
}

void MOQ_Ornitone_Extension_AudioUnit::handBlockToKernel(const char* name, bool present) {
    if (present)
        debugprint(kPrefix + ": The property '" + name + "' is defined.");
    else
        debugprint(kPrefix + ": WARNING: The property '" + name + "' is NOT defined.");
}

void MOQ_Ornitone_Extension_AudioUnit::deallocateRenderResources() {
    debugprint(kPrefix + "::deallocateRenderResources()");
    {
        // The engine lock is released before the kernel frees its resources, and the base's
        // deallocation runs only after engineMutex is released too.
        std::lock_guard lock(engineMutex);
        {
            auto engine = kernelAdapter->lockEngine(); // the render thread plays the file under it
            stopSequencer();
        }
        kernelAdapter->deallocateRenderResources();
    }
    AUAudioUnit::deallocateRenderResources();
}

// The base's reset is not called: the kernel's reset is all there is to it.
void MOQ_Ornitone_Extension_AudioUnit::reset() {
    // Reset only takes engineMutex; it does not stop the sequencer.
    debugprint(kPrefix + "::reset()");
    std::lock_guard lock(engineMutex);
    kernelAdapter->reset();
}

AUAudioFrameCount MOQ_Ornitone_Extension_AudioUnit::maximumFramesToRender() const {
    return AUAudioUnit::maximumFramesToRender();
}

void MOQ_Ornitone_Extension_AudioUnit::setMaximumFramesToRender(AUAudioFrameCount frames) {
    AUAudioUnit::setMaximumFramesToRender(frames);
    // The value is read back from the base after it is set, and that value, not the argument, goes
    // to the kernel.
    const AUAudioFrameCount value = maximumFramesToRender();
    debugprint(kPrefix + "::maximumFramesToRender (set): " + std::to_string(value));
    std::lock_guard lock(engineMutex);
    kernelAdapter->setMaximumFramesToRender(value);
}

bool MOQ_Ornitone_Extension_AudioUnit::shouldBypassEffect() const { return AUAudioUnit::shouldBypassEffect(); }

void MOQ_Ornitone_Extension_AudioUnit::setShouldBypassEffect(bool bypass) {
    AUAudioUnit::setShouldBypassEffect(bypass);
    debugprint(kPrefix + "::shouldBypassEffect (did set)");
    std::lock_guard lock(engineMutex);
    // As with frames, the kernel gets the base's stored value read back after the set.
    kernelAdapter->setBypass(shouldBypassEffect());
}

NSIndexSet MOQ_Ornitone_Extension_AudioUnit::supportedViewConfigurations(
    const std::vector<AUAudioUnitViewConfiguration>&) {
    debugprint(kPrefix + "::supportedViewConfigurations()");
    // An empty index set: none of the offered view configurations is marked as supported.
    return {};
}

// ---- host-visible properties ---------------------------------------------------------------

bool MOQ_Ornitone_Extension_AudioUnit::isMusicDeviceOrEffect() {
    debugprint(kPrefix + "::isMusicDeviceOrEffect: true");
    return true;
}

NSInteger MOQ_Ornitone_Extension_AudioUnit::virtualMIDICableCount() {
    debugprint(kPrefix + "::virtualMIDICableCount: 1");
    return 1;
}

std::vector<std::string> MOQ_Ornitone_Extension_AudioUnit::MIDIOutputNames() {
    // With one name, the log shows ["MOQ Ornitone MIDI Out"]; the loop puts quotes around each
    // name and commas between them.
    std::vector<std::string> names{"MOQ Ornitone MIDI Out"};
    std::string shown;
    for (const auto& name : names) shown += (shown.empty() ? "\"" : ", \"") + name + "\"";
    debugprint(kPrefix + "::midiOutputNames: [" + shown + "]");
    return names;
}

bool MOQ_Ornitone_Extension_AudioUnit::canPerformInput() {
    debugprint(kPrefix + "::canPerformInput: true");
    return true;
}

bool MOQ_Ornitone_Extension_AudioUnit::canPerformOutput() {
    debugprint(kPrefix + "::canPerformOutput: true");
    return true;
}

bool MOQ_Ornitone_Extension_AudioUnit::canProcessInPlace() {
    debugprint(kPrefix + "::canProcessInPlace() true");
    return true;
}

double MOQ_Ornitone_Extension_AudioUnit::latency() {
    debugprint(kPrefix + "::latency : 0");
    return 0.0;
}

double MOQ_Ornitone_Extension_AudioUnit::tailTime() {
    debugprint(kPrefix + "::tailTime : 4.0");
    return 4.0;
}

std::optional<std::vector<NSNumber>> MOQ_Ornitone_Extension_AudioUnit::channelCapabilities() {
    debugprint(kPrefix + "::channelCapabilities() [2, 2]");
    // Two input channels and two output channels.
    return std::vector<NSNumber>{2, 2};
}

// The unit has no channel map, and a host's map is ignored.
std::optional<std::vector<NSNumber>> MOQ_Ornitone_Extension_AudioUnit::channelMap() { return std::nullopt; }
void MOQ_Ornitone_Extension_AudioUnit::setChannelMap(std::optional<std::vector<NSNumber>>) {}

AUMIDIOutputEventBlock MOQ_Ornitone_Extension_AudioUnit::MIDIOutputEventBlock() const {
    debugprint(kPrefix + "::midiOutputEventBlock (get) ");
    // stateMutex guards only the stored block; the kernel's copy is changed under engineMutex.
    std::lock_guard lock(stateMutex);
    return _midiOutputEventBlock;
}

void MOQ_Ornitone_Extension_AudioUnit::setMIDIOutputEventBlock(AUMIDIOutputEventBlock block) {
    debugprint(kPrefix + "::midiOutputEventBlock (set) ");
    {
        // The two locks are taken one after the other and never nested.
        std::lock_guard lock(stateMutex);
        _midiOutputEventBlock = block;
    }
    std::lock_guard lock(engineMutex);
    kernelAdapter->setAUMIDIOutputEventBlock(std::move(block));
}

// ---- parameters ----------------------------------------------------------------------------

std::shared_ptr<AUParameterTree> MOQ_Ornitone_Extension_AudioUnit::parameterTree() const {
    // Null until finishInit has built the parameters.
    return parameters ? parameters->parameterTree() : nullptr;
}

void MOQ_Ornitone_Extension_AudioUnit::setParameterTree(std::shared_ptr<AUParameterTree>) {
    // The new tree is ignored; only a log line is written.
    debugprint(kPrefix + "::parameterTree (set) !!!");
}

std::vector<NSNumber> MOQ_Ornitone_Extension_AudioUnit::parametersForOverviewWithCount(NSInteger) {
    debugprint(kPrefix + "::parametersForOverview()");
    return {};
}

void MOQ_Ornitone_Extension_AudioUnit::setParameter(std::int32_t address, AUValue value) {
    // Negative and unknown addresses are dropped without a message.
    if (address < 0) return;
    auto param = parameterTree()->parameterWithAddress(static_cast<AUParameterAddress>(address));
    if (!param) return;
    if (param->value() != value) param->setValue(value); // NaN counts as a change
    // The kernel is always updated, even when the tree already held the value.
    kernelAdapter->setParameter(param->address(), value);
}

AUValue MOQ_Ornitone_Extension_AudioUnit::getParameter(std::int32_t address) {
    if (address < 0) return 0.0f;
    auto param = parameterTree()->parameterWithAddress(static_cast<AUParameterAddress>(address));
    // The value is read from the kernel, not from the tree; a negative or unknown address reads as
    // 0.
    return param ? kernelAdapter->valueForParameter(param->address()) : 0.0f;
}

void MOQ_Ornitone_Extension_AudioUnit::updateParameters() {
    // Pushes each value in the tree back to the kernel, one setParameter call per parameter.
    for (const auto& param : parameterTree()->allParameters())
        setParameter(static_cast<std::int32_t>(param->address()), param->value());
}

void MOQ_Ornitone_Extension_AudioUnit::dumpParameters(const std::string&,
                                                      const std::shared_ptr<AUParameterGroup>& group, int level) {
    if (!group) return;
    // One space per nesting level: the top group's children print flush left and a subgroup's
    // children print with one space.
    const std::string indent(static_cast<std::size_t>(std::max(level, 0)), ' ');
    for (const auto& child : group->children()) {
        debugprint(indent + child->displayName());
        if (auto sub = std::dynamic_pointer_cast<AUParameterGroup>(child))
            dumpParameters(child->displayName(), sub, level + 1);
    }
}

OSStatus MOQ_Ornitone_Extension_AudioUnit::getPropertyValue(AudioUnitPropertyID property, AudioUnitScope scope,
                                                            AudioUnitElement element, void* outData,
                                                            std::uint32_t* ioDataSize) {
    // Only the script-run-state property is handled here; every other property goes to the base.
    if (property != kOrnitoneProperty_ScriptRunState)
        return AUAudioUnit::getPropertyValue(property, scope, element, outData, ioDataSize);
    if (!ioDataSize) return kAudio_ParamError;
    const std::uint32_t available = *ioDataSize;
    *ioDataSize = sizeof(std::int32_t);
    if (!outData) return noErr; // a size query
    if (available < sizeof(std::int32_t)) return kAudio_ParamError;
    const auto state = static_cast<std::int32_t>(kernelAdapter->scriptRunState());
    std::memcpy(outData, &state, sizeof state);
    return noErr;
}
