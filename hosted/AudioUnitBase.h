#pragma once
// Hosts one audio unit as a node of an engine the caller owns: makes it, names
// it, attaches it, routes the MIDI it sends to a delegate, lists and observes its
// parameters, saves and restores its full state, and prints what the platform
// reports about it. The operations that subclasses may replace are virtual and
// are called virtually everywhere, also from the MIDI output block.
// Thread contract: the owner calls everything from one thread; midi() runs on
// the thread on which the hosted unit sends MIDI (its render thread: its warning
// goes through the console ring); parameter changes reach the delegate on the
// main run loop. Other messages go through safeprint.

#include "platform/engine/AVAudioEngine.h"
#include "platform/engine/AVAudioUnit.h"
#include "platform/foundation/URL.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class AudioUnitBase;

class AudioUnitBaseDelegate {
public:
    virtual ~AudioUnitBaseDelegate() = default;
    virtual void onAudioUnitCreated(AudioUnitBase& unit) = 0;
    virtual void onAudioUnitMIDIMessage(AudioUnitBase& unit, AUEventSampleTime sampleTime, std::uint8_t cable,
                                        NSInteger length, const std::uint8_t* data) = 0;
    virtual void onAudioUnitParameterChanged(AudioUnitBase& unit, AUParameterAddress address, AUValue value) = 0;
};

class AudioUnitBase : public std::enable_shared_from_this<AudioUnitBase> {
public:
    // Makes the object for an engine and makes it the one midi_static() forwards to.
    static std::shared_ptr<AudioUnitBase> init(std::shared_ptr<AVAudioEngine> engine);
    virtual ~AudioUnitBase() = default;
    AudioUnitBase(const AudioUnitBase&) = delete;
    AudioUnitBase& operator=(const AudioUnitBase&) = delete;

    virtual std::int64_t index() const { return index_; }
    virtual void setIndex(std::int64_t index) { index_ = index; }
    virtual std::shared_ptr<AVAudioEngine> engine() const { return engine_; }
    virtual void setEngine(std::shared_ptr<AVAudioEngine> engine) { engine_ = std::move(engine); }
    virtual std::shared_ptr<AudioUnitBaseDelegate> delegate() const { return delegate_; }
    virtual void setDelegate(std::shared_ptr<AudioUnitBaseDelegate> delegate) { delegate_ = std::move(delegate); }
    virtual std::shared_ptr<AVAudioUnit> avAudioUnit() const { return avAudioUnit_; }
    virtual void setAVAudioUnit(std::shared_ptr<AVAudioUnit> unit) { avAudioUnit_ = std::move(unit); }
    virtual std::string contextName() const { return contextName_; }
    virtual void setContextName(std::string name) { contextName_ = std::move(name); }
    // The hosted node's unit; setting it does nothing.
    virtual std::shared_ptr<AUAudioUnit> audioUnit() const;
    virtual void setAudioUnit(std::shared_ptr<AUAudioUnit>) {}
    // The hosted node; setting keeps only an AVAudioUnit.
    virtual std::shared_ptr<AVAudioNode> audioNode() const { return avAudioUnit(); }
    virtual void setAudioNode(std::shared_ptr<AVAudioNode> node) {
        setAVAudioUnit(std::dynamic_pointer_cast<AVAudioUnit>(node));
    }

    virtual void create(const std::string& name);
    virtual void reassignMIDIOut() {}
    virtual void destroy();

    // Parameters.
    virtual void makeParameters();
    virtual void setParameter(std::int64_t address, AUValue value);
    virtual AUValue getParameter(std::int64_t address);

    // Full state in a property-list file.
    virtual void saveFullState(const foundation::URL& url);
    virtual void loadFullState(const foundation::URL& url);

    // MIDI the hosted unit sends: status messages go to the delegate.
    virtual OSStatus midi(AUEventSampleTime sampleTime, std::uint8_t cable, NSInteger length,
                          const std::uint8_t* data);
    virtual bool isMIDIGenerator();
    virtual bool isMIDIReceiver();

    void nodeDiagnostics();
    void busDiagnostics(AUAudioUnitBus& bus, NSInteger index);
    void unitDiagnostics(AUAudioUnit& unit);

protected:
    explicit AudioUnitBase(std::shared_ptr<AVAudioEngine> engine);
    // Stores a new object as the one midi_static() forwards to.
    static void publish(const std::shared_ptr<AudioUnitBase>& unit);
    // Installs the block that hands the unit's MIDI to midi(); `className` names
    // the class in the message.
    void installMIDIOutputBlock(const std::string& message);

    std::shared_ptr<AUParameter> findParameter(std::int64_t address) const;

private:
    void extractParameters(const std::string& name, const AUParameterGroup* tree, NSInteger level);
    void printParameter(const AUParameter& parameter, NSInteger level);
    std::string verboseParameterKind(AudioUnitParameterUnit kind) const;
    void verboseFlags(AudioUnitParameterOptions flags, NSInteger level);

    std::int64_t index_ = 0;
    std::shared_ptr<AVAudioEngine> engine_;
    std::shared_ptr<AudioUnitBaseDelegate> delegate_;
    std::shared_ptr<AVAudioUnit> avAudioUnit_;
    std::string contextName_;
    std::optional<AUParameterObserverToken> parameterObserverToken_;
    std::shared_ptr<AUParameterTree> parameterTree_;
    std::vector<std::shared_ptr<AUParameter>> parameters_;
};

// The object initialised last (null before the first); read from MIDI threads.
std::shared_ptr<AudioUnitBase> externalAudioUnit();
// Has the form of a MIDI output block; forwards to externalAudioUnit().
OSStatus midi_static(AUEventSampleTime sampleTime, std::uint8_t cable, NSInteger length, const std::uint8_t* data);
