#pragma once
// A node of an audio engine: input and output busses with formats and names,
// latencies, and the time it last rendered. Subclasses render one output bus
// from their inputs.
// Thread contract: the public accessors may be called from any thread but the
// render thread. The engine calls the render-resource operations on the editing
// thread (under its mutex) and renderNode() on the render thread, never both
// at once for one node.

#include "platform/audio/AVAudioFormat.h"
#include "platform/audio/AudioBufferListStorage.h"
#include "platform/foundation/NSError.h"
#include "platform/audio/RenderTypes.h"
#include "platform/engine/AVAudioTime.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class AUAudioUnit;
class AVAudioEngine;

using AVAudioNodeBus = NSInteger;

class AVAudioNode {
public:
    virtual ~AVAudioNode();
    AVAudioNode(const AVAudioNode&) = delete;
    AVAudioNode& operator=(const AVAudioNode&) = delete;

    // The engine the node is attached to, or null. Not owned.
    AVAudioEngine* engine() const { return engine_.load(); }

    virtual NSInteger numberOfInputs() const;
    virtual NSInteger numberOfOutputs() const;
    // Null for a bus the node does not have.
    virtual std::shared_ptr<AVAudioFormat> inputFormatForBus(AVAudioNodeBus bus) const;
    virtual std::shared_ptr<AVAudioFormat> outputFormatForBus(AVAudioNodeBus bus) const;
    virtual std::optional<std::string> nameForInputBus(AVAudioNodeBus bus) const;
    virtual std::optional<std::string> nameForOutputBus(AVAudioNodeBus bus) const;

    // Seconds of delay the node adds; of the path from its output to the engine's output.
    virtual double latency() const { return 0.0; }
    virtual double outputPresentationLatency() const { return 0.0; }

    // The start of the buffer the node rendered last, while its engine runs; none
    // before its first render and after the engine stopped.
    std::optional<AVAudioTime> lastRenderTime() const;

    // The audio unit behind the node (null for nodes without one).
    virtual std::shared_ptr<AUAudioUnit> auAudioUnit() const { return nullptr; }

    // The node's kind, for descriptions: "AVAudioMixerNode", ...
    virtual std::string className() const = 0;

    // ---- engine side --------------------------------------------------------
    // Formats a connection gives the node; false (and nothing changed) when the
    // node refuses the format or has no such bus.
    virtual bool setInputFormat(AVAudioNodeBus bus, std::shared_ptr<AVAudioFormat> format);
    virtual bool setOutputFormat(AVAudioNodeBus bus, std::shared_ptr<AVAudioFormat> format);
    // Whether the node accepts another input bus at that number (mixers grow).
    virtual bool acceptsInputBus(AVAudioNodeBus bus) const { return bus >= 0 && bus < numberOfInputs(); }
    // The format a bus of this node takes for a connection in `format` when the
    // engine renders at `renderRate`. Nodes that render at whatever rate they are
    // run at keep the connection's format (the player converts stored audio, the
    // mixer sums what it gets); a unit is told the rate it is rendered at.
    virtual std::shared_ptr<AVAudioFormat> busFormat(std::shared_ptr<AVAudioFormat> format, double renderRate) const {
        (void)renderRate;
        return format;
    }

    // Whether the render resources must be made anew when a bus format changes
    // (nodes that size nothing by format say no, and keep rendering).
    virtual bool resourcesDependOnFormats() const { return true; }

    // Allocates what renderNode() needs for buffers of up to `maximumFrames`;
    // runs before the node enters a render plan.
    virtual bool allocateRenderResources(AVAudioFrameCount maximumFrames, NSError* outError);
    virtual void deallocateRenderResources();
    bool renderResourcesAllocated() const { return allocated_.load(); }

    // Renders `frames` frames of output bus 0 into `output` (buffers the engine
    // owns, one per channel of the output format). `inputs` holds `inputCount`
    // lists, one per input bus, null where nothing is connected. Render thread; must not block
    // or allocate.
    virtual OSStatus renderNode(const AudioTimeStamp& timestamp, AVAudioFrameCount frames,
                                const AudioBufferList* const* inputs, NSInteger inputCount,
                                AudioBufferList* output) = 0;

    // Engine bookkeeping.
    void setEngine(AVAudioEngine* engine) { engine_.store(engine); }
    // The rate at which the engine renders the node (its output's rate), set
    // before the node's render resources are allocated. Sources that play
    // stored audio convert it to this rate; 0 before the first allocation.
    void setRenderSampleRate(double rate) { renderSampleRate_.store(rate); }
    double renderSampleRate() const { return renderSampleRate_.load(); }
    void noteRendered(AUEventSampleTime sampleTime, double sampleRate);
    void clearRenderTime();

protected:
    AVAudioNode(NSInteger inputs, NSInteger outputs, std::shared_ptr<AVAudioFormat> defaultFormat);

    mutable std::mutex formatMutex_; // guards the format lists
    std::vector<std::shared_ptr<AVAudioFormat>> inputFormats_;
    std::vector<std::shared_ptr<AVAudioFormat>> outputFormats_;

private:
    std::atomic<AVAudioEngine*> engine_{nullptr};
    std::atomic<bool> allocated_{false};
    std::atomic<AUEventSampleTime> lastSampleTime_{0};
    std::atomic<double> lastSampleRate_{0.0};
    std::atomic<bool> hasRendered_{false};
    std::atomic<double> renderSampleRate_{0.0};
};

// The engine's output: takes one input and hands it to whoever renders the
// engine (the caller of manual rendering).
class AVAudioOutputNode final : public AVAudioNode {
public:
    explicit AVAudioOutputNode(std::shared_ptr<AVAudioFormat> format) : AVAudioNode(1, 0, std::move(format)) {}
    std::string className() const override { return "AVAudioOutputNode"; }
    // Bus 0 answers the hardware format: what the engine hands its output.
    std::shared_ptr<AVAudioFormat> outputFormatForBus(AVAudioNodeBus bus) const override {
        return bus == 0 ? inputFormatForBus(0) : nullptr;
    }
    bool resourcesDependOnFormats() const override { return false; }
    OSStatus renderNode(const AudioTimeStamp&, AVAudioFrameCount, const AudioBufferList* const*, NSInteger,
                        AudioBufferList*) override {
        return noErr; // the engine copies its input out itself
    }
};
