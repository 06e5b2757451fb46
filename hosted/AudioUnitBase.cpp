/*
 * Hosts one audio unit inside a caller-owned engine and reports on it. init() makes the object and
 * publishes it in an atomic global, so that midi_static() can forward MIDI to it. create() names,
 * makes and attaches the node, then reads the parameter tree and informs the delegate. The
 * parameter tree and flat list filled by makeParameters() back setParameter(), getParameter() and
 * findParameter(), and its observer carries changes to the delegate on the main run loop.
 * destroy() undoes the attachment. The full state is kept as an XML property list, and every
 * message goes through safeprint.
 */
#include "hosted/AudioUnitBase.h"

#include "hosted/UnitDiagnostics.h"
#include "midi/model/MIDIConstants.h"
#include "platform/dispatch/ConsoleRing.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/engine/units/SystemAudioUnits.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BoundedFile.h"
#include "platform/foundation/PropertyList.h"
#include "support/DoubleText.h"
#include "support/Extensions.h"

#include <atomic>
#include <filesystem>
#include <system_error>

namespace {
// Written by publish() and read from MIDI threads through externalAudioUnit(). Because it holds a
// strong reference, the last published object stays alive until another one replaces it.
std::atomic<std::shared_ptr<AudioUnitBase>> lastInitialised;

const char* const BASE_DIAGNOSTICS_HEADER = "AudioUnitBase::nodeDiagnostics(): ---------------------------------------------";
// MIDI arrives on the hosted unit's render thread: the warning goes through the
// console ring, which takes it without a heap call or a lock.
void warnNoDelegate() {
    dispatch::ConsoleRing::shared().write("WARNING: No delegate defined for Audio Unit MIDI messages.");
}
} // namespace

// Returns a copy of the pointer, so the caller keeps the object even if a later init() replaces
// it.
std::shared_ptr<AudioUnitBase> externalAudioUnit() { return lastInitialised.load(); }

// Drops null data, empty messages and a first byte of zero before any unit is asked. The unit's
// own midi() then applies its status filter, and its return value is discarded: noErr is returned
// in every case.
OSStatus midi_static(AUEventSampleTime sampleTime, std::uint8_t cable, NSInteger length, const std::uint8_t* data) {
    if (!data || length < 1 || data[0] == 0) return noErr;
    if (auto unit = externalAudioUnit())
        unit->midi(sampleTime, cable, length, data);
    else
        warnNoDelegate();
    return noErr;
}

AudioUnitBase::AudioUnitBase(std::shared_ptr<AVAudioEngine> engine) : engine_(std::move(engine)) {
    // Every constructed object registers the system units, whether it comes from init() or from a
    // subclass.
    registerSystemAudioUnits();
}

void AudioUnitBase::publish(const std::shared_ptr<AudioUnitBase>& unit) { lastInitialised.store(unit); }

std::shared_ptr<AudioUnitBase> AudioUnitBase::init(std::shared_ptr<AVAudioEngine> engine) {
    // The constructor is protected, so make_shared cannot call it directly. This local final
    // subclass gives it a public constructor.
    struct Made final : AudioUnitBase {
        explicit Made(std::shared_ptr<AVAudioEngine> e) : AudioUnitBase(std::move(e)) {}
    };
    std::shared_ptr<AudioUnitBase> unit = std::make_shared<Made>(std::move(engine));
    // Each init() replaces the previously published object as the target of midi_static().
    publish(unit);
    return unit;
}

std::shared_ptr<AUAudioUnit> AudioUnitBase::audioUnit() const {
    const auto node = avAudioUnit();
    // Found again from the node on every call, and null while no node is set.
    return node ? node->auAudioUnit() : nullptr;
}

void AudioUnitBase::installMIDIOutputBlock(const std::string& message) {
    safeprint(message);
    // The block keeps this object alive while the hosted unit holds it.
    std::shared_ptr<AudioUnitBase> self = shared_from_this();
    // audioUnit() is dereferenced unchecked, so a node must be set first; create() sets it just
    // before.
    audioUnit()->setMIDIOutputEventBlock(
        [self](AUEventSampleTime sampleTime, std::uint8_t cable, NSInteger length, const std::uint8_t* data) {
            // The call is virtual, so a subclass's midi() override receives the unit's MIDI.
            return self->midi(sampleTime, cable, length, data);
        });
}

void AudioUnitBase::create(const std::string& name) {
    if (!engine()) {
        safeprint("AudioUnitBase::create(): ERROR: Engine is nil.");
        return;
    }
    // The name is set before the node is made, so the unit can be given the same context name.
    setContextName(name);
    setAVAudioUnit(std::make_shared<AVAudioUnitEffect>(AudioComponentDescription{}));
    if (auto unit = audioUnit()) unit->setContextName(contextName());
    // The MIDI check runs before attachment and also prints each output name. The block is
    // installed only when at least one name is reported.
    if (isMIDIGenerator())
        installMIDIOutputBlock(
            "AudioUnitBase:create(): The audio unit reports MIDI output names. Assigning a handling block.");
    engine()->attachNode(avAudioUnit());
    // Parameters are read after the node is attached, and the delegate hears of the unit only
    // after all setup steps.
    makeParameters();
    nodeDiagnostics();
    if (auto d = delegate()) d->onAudioUnitCreated(*this);
}

void AudioUnitBase::destroy() {
    const auto e = engine();
    if (!e) {
        safeprint("AudioUnitBase::destroy(): ERROR: Engine is nil.");
        return;
    }
    // A missing node ends the call silently. The parameter tree, list and observer token are left
    // as they are.
    const auto node = avAudioUnit();
    if (!node) return;
    // The node is disconnected on both sides before it is detached, and the reference is dropped
    // last.
    e->disconnectNodeInput(node);
    e->disconnectNodeOutput(node);
    e->detachNode(node);
    setAVAudioUnit(nullptr);
}

OSStatus AudioUnitBase::midi(AUEventSampleTime sampleTime, std::uint8_t cable, NSInteger length,
                             const std::uint8_t* data) {
    // Only messages whose first byte is at least STATUS_NOTEOFF reach the delegate. The delegate
    // is called synchronously on the sending thread.
    if (!data || length < 1 || data[0] < STATUS_NOTEOFF) return noErr;
    if (auto d = delegate())
        d->onAudioUnitMIDIMessage(*this, sampleTime, cable, length, data);
    else
        warnNoDelegate();
    return noErr;
}

bool AudioUnitBase::isMIDIGenerator() {
    const auto unit = audioUnit();
    if (!unit) {
        safeprint("AudioUnitBase::isMIDIGenerator(): ERROR: The audio unit (" + contextName() + ") is nil.");
        return false;
    }
    for (const auto& name : unit->MIDIOutputNames()) safeprint(" - '" + name + "'");
    // MIDIOutputNames() is asked a second time, here only to test for emptiness.
    return !unit->MIDIOutputNames().empty();
}

bool AudioUnitBase::isMIDIReceiver() {
    const auto unit = audioUnit();
    if (!unit) {
        safeprint("AudioUnitBase::isMIDIReceiver(): ERROR: The audio unit (" + contextName() + ") is nil.");
        return false;
    }
    // True exactly when the unit offers a schedule-MIDI block.
    return static_cast<bool>(unit->scheduleMIDIEventBlock());
}

// ---------------------------------------------------------------------------
// Parameters

void AudioUnitBase::makeParameters() {
    // Fills parameterTree_ and parameters_, which setParameter(), getParameter() and
    // findParameter() use later. A failure at either check leaves them as they were.
    const auto unit = audioUnit();
    if (!unit) {
        safeprint("AudioUnitBase::makeParameters(): ERROR: The audio unit (" + contextName() + ") is nil.");
        return;
    }
    safeprint("AudioUnitBase::makeParameters(): Retriving parameters from the audio unit (" + contextName() + "): ");
    parameterTree_ = unit->parameterTree();
    if (!parameterTree_) {
        safeprint("AudioUnitBase::makeParameters(): ERROR: Calling up parameter tree from the audio unit (" +
                  contextName() + ") failed.");
        return;
    }
    extractParameters("parameterTree", parameterTree_.get(), 0);
    parameters_ = parameterTree_->allParameters();
    // A weak capture keeps the tree's observer from holding the object alive.
    std::weak_ptr<AudioUnitBase> weak = weak_from_this();
    const auto token = parameterTree_->tokenByAddingParameterObserver([weak](AUParameterAddress address, AUValue value) {
        auto self = weak.lock();
        if (!self) {
            safeprint("AudioUnitBase::observer(): ERROR: Weak self is nil.");
            return;
        }
        // The locked strong self travels into the posted task, so the object lives until the
        // delegate call on the main run loop has run.
        dispatch::RunLoop::main().async([self, address, value] {
            if (auto d = self->delegate()) d->onAudioUnitParameterChanged(*self, address, value);
        });
    });
    // An empty token is stored as nullopt and reported as a failed connection.
    parameterObserverToken_ = token ? std::optional<AUParameterObserverToken>(token) : std::nullopt;
    if (!parameterObserverToken_)
        safeprint("AudioUnitBase::makeParameters(): ERROR: Could not initialize parameter observer for (" +
                  contextName() + ").");
    else
        safeprint("AudioUnitBase::makeParameters(): Connected parameters to the observer (" + contextName() + ").");
}

void AudioUnitBase::extractParameters(const std::string& name, const AUParameterGroup* tree, NSInteger level) {
    (void)name; // handed down the recursion only
    // One tab per level; a negative level is clamped to zero tabs.
    const std::string indent(static_cast<std::size_t>(std::max<NSInteger>(level, 0)), '\t');
    safeprint(indent + "AudioUnitBase::extractParameters(): Extracting the parameter tree for " + contextName() +
              ", level " + std::to_string(level) + ": ");
    if (!tree) {
        safeprint("AudioUnitBase::extractParameters(): The parameter group for " + contextName() + " has no children.");
        return;
    }
    // Only children that are groups are visited. Example: at level 0 a group's parameters print at
    // level 1, then its "-> keyPath" line with no indent, then its subgroups are visited at level
    // 1.
    for (const auto& child : tree->children()) {
        const auto* group = dynamic_cast<const AUParameterGroup*>(child.get());
        if (!group) continue;
        for (const auto& parameter : group->allParameters()) printParameter(*parameter, level + 1);
        safeprint(indent + "-> " + group->keyPath());
        extractParameters(group->identifier(), group, level + 1);
    }
}

void AudioUnitBase::setParameter(std::int64_t address, AUValue value) {
    if (!parameterTree_) {
        safeprint("AudioUnitBase::setParameter(): ERROR: The parameter tree is not initialized.");
        return;
    }
    // A negative address is rejected before the cast to the unsigned address type, so −1 cannot
    // turn into a very large address.
    const auto parameter =
        address >= 0 ? parameterTree_->parameterWithAddress(static_cast<AUParameterAddress>(address)) : nullptr;
    if (!parameter) {
        safeprint("AudioUnitBase::setParameter(): ERROR: The parameter address " + std::to_string(address) +
                  " is not there in " + contextName() + ".");
        return;
    }
    parameter->setValue(value);
}

AUValue AudioUnitBase::getParameter(std::int64_t address) {
    if (!parameterTree_) {
        safeprint("AudioUnitBase::getParameter(): ERROR: The parameter tree is not initialized.");
        // Both failure paths return 0.0f, the same value a parameter set to zero returns.
        return 0.0f;
    }
    const auto parameter =
        address >= 0 ? parameterTree_->parameterWithAddress(static_cast<AUParameterAddress>(address)) : nullptr;
    if (!parameter) {
        safeprint("AudioUnitBase::getParameter(): ERROR: The parameter address " + std::to_string(address) +
                  " is not therein " + contextName() + ".");
        return 0.0f;
    }
    return parameter->value();
}

std::shared_ptr<AUParameter> AudioUnitBase::findParameter(std::int64_t address) const {
    // A linear search of the list from makeParameters(); it is empty before that list is filled.
    if (address < 0) return nullptr;
    for (const auto& p : parameters_)
        if (p->address() == static_cast<AUParameterAddress>(address)) return p;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Parameter printout

void AudioUnitBase::printParameter(const AUParameter& parameter, NSInteger level) {
    const std::string indent(static_cast<std::size_t>(std::max<NSInteger>(level, 0)), '\t');
    safeprint("\n" + indent + "AudioUnitBase::printParameter(): Folllowing AU parameter " + contextName() +
              " was found... ");
    safeprint(indent + "- address: " + std::to_string(parameter.address()));
    safeprint(indent + "- displayName: " + parameter.displayName());
    safeprint(indent + "- value: " + floatText(parameter.value()));
    safeprint(indent + "- options: AudioUnitParameterOptions(rawValue: " + std::to_string(parameter.flags()) + ")");
    verboseFlags(parameter.flags(), level);
    safeprint(indent + "- maxValue: " + floatText(parameter.maxValue()));
    safeprint(indent + "- minValue: " + floatText(parameter.minValue()));
    safeprint(indent + "- unit: (type " + std::to_string(parameter.unit()) + ") " + verboseParameterKind(parameter.unit()));
    safeprint(indent + "- unitName: " + parameter.unitName().value_or(""));
    // Example: value strings "a" and "b" print as ["a", "b"]; with no strings the result is [].
    std::string strings = "[";
    if (const auto& values = parameter.valueStrings())
        for (std::size_t i = 0; i < values->size(); ++i) strings += (i ? ", \"" : "\"") + (*values)[i] + "\"";
    safeprint(indent + "- valueStrings: " + strings + "]");
}

std::string AudioUnitBase::verboseParameterKind(AudioUnitParameterUnit kind) const {
    static const char* const NAMES[] = {
        "generic", "indexed", "boolean", "percent", "seconds", "sampleFrames", "phase", "rate", "hertz",
        "cents", "relativeSemiTones", "midiNoteNumber", "midiController", "decibels", "linearGain", "degrees",
        "equalPowerCrossfade", "mixerFaderCurve1", "pan", "meters", "absoluteCents", "octaves", "BPM", "beats",
        "milliseconds", "ratio", "customUnit"};
    // Indices 0 to 26 map to the 27 names. Example: kind 13 gives "decibels", and 27 or higher
    // gives the fallback.
    return kind < std::size(NAMES) ? NAMES[kind] : "unknown parameter kind";
}

void AudioUnitBase::verboseFlags(AudioUnitParameterOptions flags, NSInteger level) {
    static const std::pair<AudioUnitParameterOptions, const char*> ROWS[] = {
        {0x00000010, " - flag_CFNameRelease"},      {0x00002000, " - flag_OmitFromPresets"},
        {0x00004000, " - flag_PlotHistory"},        {0x00008000, " - flag_MeterReadOnly"},
        {0x00470000, " - flag_DisplayMask"},        {0x00010000, " - flag_DisplaySquareRoot"},
        {0x00020000, " - flag_DisplaySquared"},     {0x00030000, " - flag_DisplayCubed"},
        {0x00040000, " - flag_DisplayCubeRoot"},    {0x00050000, " - flag_DisplayExponential"},
        {0x00100000, " - flag_HasClump"},           {0x00200000, " - flag_ValuesHaveStrings"},
        {0x00400000, " - flag_DisplayLogarithmic"}, {0x00800000, " - flag_IsHighResolution"},
        {0x01000000, " - flag_NonRealTime"},        {0x02000000, " - flag_CanRamp"},
        {0x04000000, " - flag_ExpertMode"},         {0x08000000, " - flag_HasCFNameString"},
        {0x10000000, " - flag_IsGlobalMeta"},       {0x20000000, " - flag_IsElementMeta"},
        {0x40000000, " - flag_IsReadable"},         {0x80000000, " - flag_IsWritable"},
    };
    const std::string indent(static_cast<std::size_t>(std::max<NSInteger>(level, 0)), '\t');
    safeprint(indent + "- The flag value includes the following flags... ");
    for (const auto& [bits, text] : ROWS)
        if ((flags & bits) == bits) safeprint(bits == 0x00008000 ? std::string(text) : indent + text);
}

// ---------------------------------------------------------------------------
// Full state

void AudioUnitBase::saveFullState(const foundation::URL& url) {
    const auto unit = audioUnit();
    if (!unit) {
        safeprint("AudioUnitBase::saveFullState(): ERROR: The audio unit (" + contextName() + ") is nil.");
        return;
    }
    // A unit with no full state saves an empty dictionary, so a file is still written.
    const auto state = unit->fullState().value_or(foundation::PropertyListDictionary{});
    const auto bytes = foundation::propertyListXMLData(foundation::PropertyList(state));
    if (!bytes) {
        safeprint("AudioUnitBase::saveFullState(): FEHLER: Die Daten konnten nicht serialisiert werden.");
        return;
    }
    std::string error;
    // The bytes go to the file through writeFileAtomically(), and a failure is reported with the
    // error text it fills in.
    if (!foundation::writeFileAtomically(url, *bytes, &error))
        safeprint("AudioUnitBase::saveFullState(): FEHLER: Die Daten konnten nicht gespeichert werden. (" + error + ")");
}

void AudioUnitBase::loadFullState(const foundation::URL& url) {
    const auto unit = audioUnit();
    if (!unit) {
        safeprint("AudioUnitBase::loadFullState(): ERROR: The audio unit (" + contextName() + ") is nil.");
        return;
    }
    std::error_code ec;
    // The error_code overload does not throw; an error reading the path counts as missing.
    if (!std::filesystem::exists(url.path(), ec)) {
        safeprint("AudioUnitBase::loadFullState(): ERROR: The path " + url.path() + " for loading presets does not exist.");
        return;
    }
    std::string bytes, error;
    const auto read = foundation::readBoundedFile(url.path(), foundation::readlimit::PROPERTY_LIST, bytes);
    // tooLarge passes this check so that it can be reported below with a parse-style message.
    if (read != foundation::FileReadStatus::ok && read != foundation::FileReadStatus::tooLarge) {
        safeprint("AudioUnitBase::loadFullState(): ERROR: The file is not readable.");
        return;
    }
    // XML is the value the message shows when the parser never runs; otherwise the parser can
    // overwrite it.
    auto format = foundation::PropertyListFormat::XML;
    // A file too large to be a state is refused unread, in the words the parser uses for one.
    std::optional<foundation::PropertyList> parsed;
    if (read == foundation::FileReadStatus::tooLarge)
        error = "the property list is larger than " + foundation::byteCountText(foundation::readlimit::PROPERTY_LIST);
    else
        parsed = foundation::propertyListFromData(bytes, &format, &error);
    if (!parsed) {
        safeprint("AudioUnitBase::loadFullState(): FEHLER: Die Datei konnte nicht eingelesen werden: " + error +
                  ", Format: " + foundation::propertyListFormatName(format));
        return;
    }
    // Only a dictionary at the top level is accepted as a state.
    const auto* dictionary = parsed->dictionary();
    if (!dictionary) {
        safeprint("AudioUnitBase::loadFullState(): ERROR: The file does not hold a dictionary.");
        return;
    }
    unit->setFullState(*dictionary);
}

// ---------------------------------------------------------------------------
// Diagnostics

void AudioUnitBase::nodeDiagnostics() {
    const auto node = audioNode();
    // With no node, nothing is printed, not even the header.
    if (!node) return;
    printNodeDiagnostics(audioNode().get(), {BASE_DIAGNOSTICS_HEADER, [](const std::string& line) { safeprint(line); }});
}

void AudioUnitBase::busDiagnostics(AUAudioUnitBus& bus, NSInteger index) {
    printBusDiagnostics(bus, index, {BASE_DIAGNOSTICS_HEADER, [](const std::string& line) { safeprint(line); }});
}

void AudioUnitBase::unitDiagnostics(AUAudioUnit& unit) {
    printUnitDiagnostics(unit, {BASE_DIAGNOSTICS_HEADER, [](const std::string& line) { safeprint(line); }});
}
