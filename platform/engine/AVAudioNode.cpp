/*
 * Keeps the base node's bus formats under formatMutex_ and its render bookkeeping in atomics.
 * Accessors lock around the format lists, while allocation only flips a flag that subclasses may
 * extend. The render thread publishes the last render time through noteRendered, and other threads
 * read it through lastRenderTime.
 */
#include "platform/engine/AVAudioNode.h"


// Every bus starts out sharing the same defaultFormat pointer, and the bus counts are fixed here.
AVAudioNode::AVAudioNode(NSInteger inputs, NSInteger outputs, std::shared_ptr<AVAudioFormat> defaultFormat)
    : inputFormats_(static_cast<std::size_t>(inputs), defaultFormat),
      outputFormats_(static_cast<std::size_t>(outputs), defaultFormat) {}

AVAudioNode::~AVAudioNode() = default;

NSInteger AVAudioNode::numberOfInputs() const {
    std::lock_guard lock(formatMutex_);
    return static_cast<NSInteger>(inputFormats_.size());
}

NSInteger AVAudioNode::numberOfOutputs() const {
    std::lock_guard lock(formatMutex_);
    return static_cast<NSInteger>(outputFormats_.size());
}

std::shared_ptr<AVAudioFormat> AVAudioNode::inputFormatForBus(AVAudioNodeBus bus) const {
    std::lock_guard lock(formatMutex_);
    // A negative or too-high bus answers null rather than indexing past the list.
    if (bus < 0 || bus >= static_cast<NSInteger>(inputFormats_.size())) return nullptr;
    return inputFormats_[static_cast<std::size_t>(bus)];
}

std::shared_ptr<AVAudioFormat> AVAudioNode::outputFormatForBus(AVAudioNodeBus bus) const {
    std::lock_guard lock(formatMutex_);
    if (bus < 0 || bus >= static_cast<NSInteger>(outputFormats_.size())) return nullptr;
    return outputFormats_[static_cast<std::size_t>(bus)];
}

std::optional<std::string> AVAudioNode::nameForInputBus(AVAudioNodeBus) const { return std::nullopt; }
std::optional<std::string> AVAudioNode::nameForOutputBus(AVAudioNodeBus) const { return std::nullopt; }

bool AVAudioNode::setInputFormat(AVAudioNodeBus bus, std::shared_ptr<AVAudioFormat> format) {
    std::lock_guard lock(formatMutex_);
    // A null format is refused, and the list never grows here, so a base node gains no busses
    // through a connection.
    if (!format || bus < 0 || bus >= static_cast<NSInteger>(inputFormats_.size())) return false;
    inputFormats_[static_cast<std::size_t>(bus)] = std::move(format);
    return true;
}

bool AVAudioNode::setOutputFormat(AVAudioNodeBus bus, std::shared_ptr<AVAudioFormat> format) {
    std::lock_guard lock(formatMutex_);
    if (!format || bus < 0 || bus >= static_cast<NSInteger>(outputFormats_.size())) return false;
    outputFormats_[static_cast<std::size_t>(bus)] = std::move(format);
    return true;
}

// The base version only records the allocation; it ignores the frame maximum and never fails.
bool AVAudioNode::allocateRenderResources(AVAudioFrameCount, NSError*) {
    allocated_.store(true);
    return true;
}

void AVAudioNode::deallocateRenderResources() { allocated_.store(false); }

std::optional<AVAudioTime> AVAudioNode::lastRenderTime() const {
    // The acquire load pairs with the release store in noteRendered, so the time and rate read
    // below are the ones stored before the flag.
    if (!hasRendered_.load(std::memory_order_acquire)) return std::nullopt;
    return AVAudioTime::timeWithSampleTime(lastSampleTime_.load(std::memory_order_relaxed),
                                           lastSampleRate_.load(std::memory_order_relaxed));
}

void AVAudioNode::noteRendered(AUEventSampleTime sampleTime, double sampleRate) {
    lastSampleTime_.store(sampleTime, std::memory_order_relaxed);
    lastSampleRate_.store(sampleRate, std::memory_order_relaxed);
    // Stored last, with release, so a reader that sees true also sees this render's time and rate.
    hasRendered_.store(true, std::memory_order_release);
}

// Only the flag is cleared; the old time stays stored but lastRenderTime no longer reports it.
void AVAudioNode::clearRenderTime() { hasRendered_.store(false, std::memory_order_release); }

