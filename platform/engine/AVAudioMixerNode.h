#pragma once
// Sums its inputs into one output. A mono input feeds every output channel; a
// stereo input into a mono output is averaged; otherwise channel i feeds channel
// i. The engine renders every node at the output's rate (sources convert stored
// audio to it), so an input that names another rate is mixed like the others.
// Input busses appear as they are connected.
// Thread contract: as AVAudioNode; outputVolume may be set from any thread.

#include "platform/engine/AVAudioNode.h"

class AVAudioMixerNode final : public AVAudioNode {
public:
    static constexpr NSInteger MAXIMUM_INPUTS = 1024;

    AVAudioMixerNode();
    std::string className() const override { return "AVAudioMixerNode"; }

    // A gain applied to the sum.
    float outputVolume() const { return outputVolume_.load(std::memory_order_relaxed); }
    void setOutputVolume(float volume) { outputVolume_.store(volume, std::memory_order_relaxed); }

    // The lowest input bus with no connection in the node's engine.
    AVAudioNodeBus nextAvailableInputBus() const;

    bool resourcesDependOnFormats() const override { return false; }
    bool acceptsInputBus(AVAudioNodeBus bus) const override { return bus >= 0 && bus < MAXIMUM_INPUTS; }
    bool setInputFormat(AVAudioNodeBus bus, std::shared_ptr<AVAudioFormat> format) override;

    OSStatus renderNode(const AudioTimeStamp& timestamp, AVAudioFrameCount frames,
                        const AudioBufferList* const* inputs, NSInteger inputCount,
                                AudioBufferList* output) override;

private:
    std::atomic<float> outputVolume_{1.0f};
};
