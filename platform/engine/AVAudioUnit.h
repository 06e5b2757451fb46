#pragma once
// Engine nodes around an audio unit made from a component description through
// the component registry: the generic AVAudioUnit, the effect and the MIDI
// instrument. A description that matches nothing (or a unit that fails to be
// made) gives a node without a unit: no busses, a null handle.
// Thread contract: as AVAudioNode; volume and rate may be set from any thread.

#include "platform/audio/AUAudioUnit.h"
#include "platform/audio/AudioUnitCalls.h"
#include "platform/engine/AVAudioNode.h"

class AVAudioUnit;
// Exactly one of node and error is set.
using AVAudioUnitInstantiationCompletion = std::function<void(std::shared_ptr<AVAudioUnit> node, const NSError* error)>;

class AVAudioUnit : public AVAudioNode {
public:
    explicit AVAudioUnit(const AudioComponentDescription& description);
    // A node around a unit already made.
    explicit AVAudioUnit(std::shared_ptr<AUAudioUnit> unit);

    // Makes the first matching component on the component worker thread and calls
    // `completion` once there with a node of the unit's kind: an instrument for
    // 'aumu', an effect for 'aufx' and 'aumf', else the generic node.
    static void instantiateWithComponentDescription(const AudioComponentDescription& description,
                                                    AudioComponentInstantiationOptions options,
                                                    AVAudioUnitInstantiationCompletion completion);
    ~AVAudioUnit() override;

    std::string className() const override { return "AVAudioUnit"; }
    std::shared_ptr<AUAudioUnit> auAudioUnit() const override { return unit_; }
    // The unit's handle for the C-style calls; null when the node has no unit.
    AudioUnit audioUnit() const { return handle_.get(); }
    const AudioComponentDescription& audioComponentDescription() const { return description_; }
    std::string name() const;
    std::string manufacturerName() const;
    std::uint32_t version() const;

    NSInteger numberOfInputs() const override;
    NSInteger numberOfOutputs() const override;
    std::shared_ptr<AVAudioFormat> inputFormatForBus(AVAudioNodeBus bus) const override;
    std::shared_ptr<AVAudioFormat> outputFormatForBus(AVAudioNodeBus bus) const override;
    std::optional<std::string> nameForInputBus(AVAudioNodeBus bus) const override;
    std::optional<std::string> nameForOutputBus(AVAudioNodeBus bus) const override;
    double latency() const override;

    // The connection's channels at the rate the engine renders: a unit computes
    // with its busses' rate (a script's time, a synthesizer's pitch).
    std::shared_ptr<AVAudioFormat> busFormat(std::shared_ptr<AVAudioFormat> format, double renderRate) const override;
    bool setInputFormat(AVAudioNodeBus bus, std::shared_ptr<AVAudioFormat> format) override;
    bool setOutputFormat(AVAudioNodeBus bus, std::shared_ptr<AVAudioFormat> format) override;
    bool allocateRenderResources(AVAudioFrameCount maximumFrames, NSError* outError) override;
    void deallocateRenderResources() override;
    OSStatus renderNode(const AudioTimeStamp& timestamp, AVAudioFrameCount frames,
                        const AudioBufferList* const* inputs, NSInteger inputCount,
                        AudioBufferList* output) override;

protected:
    // A gain applied to the unit's output (1 leaves it alone).
    virtual float outputGain() const { return 1.0f; }

private:
    AUAudioUnitStatus pullInput(AUAudioFrameCount frames, NSInteger bus, AudioBufferList* data) const;
    // Gives every bus of the unit the rate the engine renders it at.
    void takeRenderRate(double rate);

    AudioComponentDescription description_;
    std::shared_ptr<AUAudioUnit> unit_;
    AudioUnitHandle handle_;

    // Fixed while the node renders (set when its resources are allocated).
    AURenderBlock renderBlock_;
    AURenderPullInputBlock pullBlock_;
    // The inputs of the render call in progress (render thread only).
    const AudioBufferList* const* currentInputs_ = nullptr;
    NSInteger currentInputCount_ = 0;
};

class AVAudioUnitEffect : public AVAudioUnit {
public:
    using AVAudioUnit::AVAudioUnit;
    std::string className() const override { return "AVAudioUnitEffect"; }
};

class AVAudioUnitMIDIInstrument : public AVAudioUnit {
public:
    using AVAudioUnit::AVAudioUnit;
    std::string className() const override { return "AVAudioUnitMIDIInstrument"; }

    // A linear gain on the instrument's output.
    float volume() const { return volume_.load(std::memory_order_relaxed); }
    void setVolume(float volume) { volume_.store(volume, std::memory_order_relaxed); }
    // Kept for the caller; the instrument plays at its own rate.
    float rate() const { return rate_.load(std::memory_order_relaxed); }
    void setRate(float rate) { rate_.store(rate, std::memory_order_relaxed); }

protected:
    float outputGain() const override { return volume(); }

private:
    std::atomic<float> volume_{1.0f};
    std::atomic<float> rate_{1.0f};
};
