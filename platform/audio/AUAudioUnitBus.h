#pragma once
// One input or output bus of an audio unit: its format, whether it is enabled
// and whether the host should allocate its buffer.

#include "platform/audio/AVAudioFormat.h"

#include <atomic>
#include <memory>
#include <string>

enum class AUAudioUnitBusType { Input = 1, Output = 2 };

class AUAudioUnitBus {
public:
    explicit AUAudioUnitBus(std::shared_ptr<AVAudioFormat> format) : format_(std::move(format)) {}
    virtual ~AUAudioUnitBus() = default;

    const std::shared_ptr<AVAudioFormat>& format() const { return format_; }
    // Refuses a missing format or one with more channels than the bus allows.
    virtual bool setFormat(std::shared_ptr<AVAudioFormat> format);

    AVAudioChannelCount maximumChannelCount() const { return maximumChannelCount_; }
    void setMaximumChannelCount(AVAudioChannelCount count) { maximumChannelCount_ = count; }

    bool isEnabled() const { return enabled_.load(std::memory_order_relaxed); }
    void setEnabled(bool enabled) { enabled_.store(enabled, std::memory_order_relaxed); }

    bool shouldAllocateBuffer() const { return shouldAllocateBuffer_; }
    void setShouldAllocateBuffer(bool value) { shouldAllocateBuffer_ = value; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // Latency of the audio path the bus feeds or is fed from, seconds.
    double contextPresentationLatency() const { return contextPresentationLatency_; }
    void setContextPresentationLatency(double seconds) { contextPresentationLatency_ = seconds; }

    NSInteger index() const { return index_; }
    AUAudioUnitBusType busType() const { return busType_; }
    // Set by the bus array that takes the bus.
    void setPlacement(AUAudioUnitBusType type, NSInteger index) {
        busType_ = type;
        index_ = index;
    }

private:
    std::shared_ptr<AVAudioFormat> format_;
    AVAudioChannelCount maximumChannelCount_ = 0xFFFFFFFFu;
    std::atomic<bool> enabled_{true};
    bool shouldAllocateBuffer_ = true;
    std::string name_;
    double contextPresentationLatency_ = 0.0;
    NSInteger index_ = 0;
    AUAudioUnitBusType busType_ = AUAudioUnitBusType::Output;
};
