#include "platform/engine/AVAudioPlayerNode.h"

#include "platform/engine/AudioConverter.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {
// How often the notifier looks for files the render thread finished: the render
// thread never wakes another thread itself.
constexpr auto NOTIFIER_PERIOD = std::chrono::milliseconds(2);
} // namespace

AVAudioPlayerNode::AVAudioPlayerNode()
    : AVAudioNode(0, 1, AVAudioFormat::standardFormat(44100.0, 2)),
      notifier_([this](std::stop_token stop) { notifierLoop(stop); }) {}

AVAudioPlayerNode::~AVAudioPlayerNode() {
    notifier_.request_stop();
    notifierWake_.notify_all();
    if (!notifier_.joinable()) return;
    // A completion may hold the last reference to this node (through its owner):
    // then the node ends on its own notifier thread, which cannot join itself. It
    // is let go instead, told that the node is gone, and touches nothing of it again.
    if (notifier_.get_id() == std::this_thread::get_id()) {
        *endedHere_ = true;
        notifier_.detach();
    } else {
        notifier_.join();
    }
}

std::pair<double, std::uint32_t> AVAudioPlayerNode::playbackShape() const {
    const auto format = outputFormatForBus(0);
    const double rendered = renderSampleRate();
    return {rendered > 0.0 ? rendered : format->sampleRate(), format->channelCount()};
}

void AVAudioPlayerNode::convert(Slot& slot, double rate, std::uint32_t channels) {
    slot.convertedRate = rate;
    slot.convertedChannels = channels;
    {
        std::lock_guard lock(convertedMutex_);
        if (converted_.file.lock() == slot.file && converted_.rate == rate && converted_.channels == channels) {
            slot.samples = converted_.samples;
            return;
        }
    }
    auto mapped = engine::mapChannels(slot.file->channelData(), channels);
    auto samples = std::make_shared<const Samples>(
        engine::convertRate(mapped, slot.file->processingFormat()->sampleRate(), rate));
    slot.samples = samples;
    std::lock_guard lock(convertedMutex_);
    converted_ = Converted{slot.file, rate, channels, std::move(samples)};
}

bool AVAudioPlayerNode::scheduleFile(const std::shared_ptr<AVAudioFile>& file, std::optional<AVAudioTime>,
                                     AVAudioNodeCompletionHandler completion) {
    if (!file) return false;
    Slot ready;
    ready.file = file;
    ready.completion = std::move(completion);
    const auto [rate, channels] = playbackShape();
    convert(ready, rate, channels); // outside the lock: the render thread keeps playing meanwhile
    std::lock_guard lock(scheduleMutex_);
    if (queueCount_ + finishedCount_ >= SCHEDULE_CAPACITY) return false;
    std::size_t index = 0;
    while (used_[index]) ++index;
    used_[index] = true;
    slots_[index] = std::move(ready);
    if (slots_[index].convertedRate != playbackShape().first ||
        slots_[index].convertedChannels != playbackShape().second)
        convert(slots_[index], playbackShape().first, playbackShape().second);
    queue_[(queueHead_ + queueCount_) % SCHEDULE_CAPACITY] = index;
    ++queueCount_;
    return true;
}

void AVAudioPlayerNode::play() { playing_.store(true); }

void AVAudioPlayerNode::pause() { playing_.store(false); }

void AVAudioPlayerNode::stop() {
    playing_.store(false);
    {
        std::lock_guard lock(scheduleMutex_);
        while (queueCount_ > 0) finishFrontLocked();
        position_ = 0;
    }
    notifierWake_.notify_all();
    // A completion that stops its own node runs on the notifier: it cannot wait for itself.
    if (notifier_.get_id() == std::this_thread::get_id()) return;
    // The dropped files' completions hold what their owners handed them (the owner
    // itself, often): they are called and let go of before the caller goes on.
    // The notifier marks a batch as being completed before it takes the flag down.
    while (finishedPending_.load()) finishedPending_.wait(true);
    while (completing_.load()) completing_.wait(true);
}

void AVAudioPlayerNode::finishFrontLocked() {
    finished_[finishedCount_++] = queue_[queueHead_];
    queueHead_ = (queueHead_ + 1) % SCHEDULE_CAPACITY;
    --queueCount_;
    position_ = 0;
    finishedPending_.store(true);
}

void AVAudioPlayerNode::reconvertLocked() {
    const auto [rate, channels] = playbackShape();
    for (std::size_t i = 0; i < queueCount_; ++i) {
        Slot& slot = slots_[queue_[(queueHead_ + i) % SCHEDULE_CAPACITY]];
        if (slot.convertedRate == rate && slot.convertedChannels == channels) continue;
        const std::size_t oldFrames = slot.samples && !slot.samples->empty() ? slot.samples->front().size() : 0;
        convert(slot, rate, channels);
        // Keep the place within the file being played, at the new rate.
        if (i == 0 && oldFrames > 0 && !slot.samples->empty())
            position_ = position_ * slot.samples->front().size() / oldFrames;
    }
}

bool AVAudioPlayerNode::setOutputFormat(AVAudioNodeBus bus, std::shared_ptr<AVAudioFormat> format) {
    if (!AVAudioNode::setOutputFormat(bus, std::move(format))) return false;
    std::lock_guard lock(scheduleMutex_);
    reconvertLocked();
    return true;
}

bool AVAudioPlayerNode::allocateRenderResources(AVAudioFrameCount maximumFrames, NSError* outError) {
    {
        std::lock_guard lock(scheduleMutex_);
        reconvertLocked();
    }
    return AVAudioNode::allocateRenderResources(maximumFrames, outError);
}

OSStatus AVAudioPlayerNode::renderNode(const AudioTimeStamp&, AVAudioFrameCount frames, const AudioBufferList* const*,
                                       NSInteger, AudioBufferList* output) {
    silenceAudioBufferList(*output, frames);
    if (!playing_.load()) return noErr;
    std::unique_lock lock(scheduleMutex_, std::try_to_lock);
    if (!lock.owns_lock()) return noErr; // an edit is under way: silence for this buffer
    AVAudioFrameCount done = 0;
    while (done < frames && queueCount_ > 0) {
        const Samples& samples = *slots_[queue_[queueHead_]].samples;
        const std::size_t length = samples.empty() ? 0 : samples.front().size();
        const std::size_t count = std::min<std::size_t>(frames - done, length - std::min(position_, length));
        for (std::uint32_t c = 0; c < output->mNumberBuffers; ++c) {
            auto* dst = static_cast<float*>(output->mBuffers[c].mData) + done;
            if (c < samples.size() && count > 0)
                std::memcpy(dst, samples[c].data() + position_, count * sizeof(float));
        }
        done += static_cast<AVAudioFrameCount>(count);
        position_ += count;
        if (position_ >= length) finishFrontLocked();
    }
    return noErr;
}

void AVAudioPlayerNode::notifierLoop(std::stop_token stop) {
    bool ended = false; // set by the destructor when the node ends on this thread
    endedHere_ = &ended;
    while (!stop.stop_requested()) {
        {
            std::unique_lock wait(notifierMutex_);
            // The render thread only sets the flag (it wakes no one): it is polled.
            notifierWake_.wait_for(wait, stop, NOTIFIER_PERIOD, [this] { return finishedPending_.load(); });
        }
        if (!finishedPending_.load()) continue;
        completing_.store(true);
        finishedPending_.store(false); // a file finished from now on is taken below or next time
        finishedPending_.notify_all();
        completeFinished();
        if (ended) return; // the last completion ended the node: nothing of it is left to touch
        completing_.store(false);
        completing_.notify_all();
    }
}

void AVAudioPlayerNode::completeFinished() {
    std::array<Slot, SCHEDULE_CAPACITY> done;
    std::size_t count = 0;
    {
        std::lock_guard lock(scheduleMutex_);
        for (std::size_t i = 0; i < finishedCount_; ++i) {
            const std::size_t index = finished_[i];
            done[count++] = std::move(slots_[index]);
            slots_[index] = Slot{};
            used_[index] = false;
        }
        finishedCount_ = 0;
    }
    // Completions run outside the lock: they may schedule the next pass.
    for (std::size_t i = 0; i < count; ++i)
        if (done[i].completion) done[i].completion();
    // Releasing `done` may end this node (see the destructor): nothing of it is touched afterwards.
}
