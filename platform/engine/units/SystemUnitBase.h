#pragma once
// Common ground of the system units: stereo busses at the platform's default
// rate, a parameter tree of atomically read values, and a render block that
// calls process() with the output buffers already holding the input (effects)
// or empty (instruments).
// Thread contract: construction, resource allocation and parameter setters on
// the host's threads; process() on the render thread, without locks or heap.

#include "platform/audio/AUAudioUnit.h"

#include <array>
#include <atomic>

class SystemUnitBase : public AUAudioUnit {
public:
    static constexpr double DEFAULT_SAMPLE_RATE = 44100.0;

    bool allocateRenderResources(NSError* outError = nullptr) override;
    void deallocateRenderResources() override;
    bool canProcessInPlace() override { return true; }

protected:
    // `inputs` and `outputs`: bus counts (0 or 1), each bus stereo.
    SystemUnitBase(int inputs, int outputs);

    struct ParameterSpec {
        const char* identifier;
        const char* name;
        AUValue min, max, initial;
        AudioUnitParameterUnit unit;
    };
    // Builds the tree: the parameters, addresses 0 up, in one group when a group
    // identifier is given. Values land in atomics that process() reads.
    void makeParameters(const std::vector<ParameterSpec>& specs, const char* groupIdentifier = nullptr,
                        const char* groupName = nullptr);
    float parameterValue(std::size_t address) const { return values_[address].load(std::memory_order_relaxed); }

    // Called by allocateRenderResources with the output format's rate and the
    // channel count; false refuses the allocation.
    virtual bool prepare(double sampleRate, AUAudioFrameCount maximumFrames, AVAudioChannelCount channels) = 0;
    virtual void unprepare() {}
    virtual AUAudioUnitStatus process(const AudioTimeStamp& timestamp, AUAudioFrameCount frames,
                                      AudioBufferList& output) = 0;

    AUInternalRenderBlock internalRenderBlock() override;

private:
    static constexpr std::size_t MAXIMUM_PARAMETERS = 8;
    std::array<std::atomic<float>, MAXIMUM_PARAMETERS> values_{};
    bool hasInput_ = false;
};
