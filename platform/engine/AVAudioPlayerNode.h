#pragma once
// Plays audio files scheduled one after another. A file is played in the node's
// output format: it is converted (rate and channels) when it is scheduled or
// when the engine's rate changes, never while rendering. A file's completion is
// called once the node has finished with it (played through, or dropped by
// stop()), always from the node's own notifier thread, never the render thread.
// Thread contract: schedule, play, pause and stop from any thread but the
// render thread; renderNode() on the render thread only try_locks the
// schedule, and plays silence for a buffer during which it is being edited.

#include "platform/engine/AVAudioFile.h"
#include "platform/engine/AVAudioNode.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

using AVAudioNodeCompletionHandler = std::function<void()>;

class AVAudioPlayerNode final : public AVAudioNode {
public:
    // Files that may wait in the schedule at once.
    static constexpr std::size_t SCHEDULE_CAPACITY = 32;

    AVAudioPlayerNode();
    ~AVAudioPlayerNode() override;

    std::string className() const override { return "AVAudioPlayerNode"; }

    // Queues `file` after what is scheduled. `when` is accepted for the
    // platform's signature; only "as soon as possible" (none) is played. False
    // (the completion is dropped) for no file or a full schedule.
    bool scheduleFile(const std::shared_ptr<AVAudioFile>& file, std::optional<AVAudioTime> when,
                      AVAudioNodeCompletionHandler completion = {});
    void play();
    // Keeps the schedule and the position within it.
    void pause();
    // Clears the schedule and the position; every pending completion fires and
    // has been released when it returns (called from a completion, it does not wait).
    // A completion must not wait for the thread that calls stop().
    void stop();
    bool isPlaying() const { return playing_.load(); }

    bool setOutputFormat(AVAudioNodeBus bus, std::shared_ptr<AVAudioFormat> format) override;
    bool allocateRenderResources(AVAudioFrameCount maximumFrames, NSError* outError) override;
    OSStatus renderNode(const AudioTimeStamp& timestamp, AVAudioFrameCount frames,
                        const AudioBufferList* const* inputs, NSInteger inputCount,
                        AudioBufferList* output) override;

private:
    using Samples = std::vector<std::vector<float>>;
    struct Slot {
        std::shared_ptr<AVAudioFile> file;
        std::shared_ptr<const Samples> samples; // the file in the node's output format
        double convertedRate = 0.0;
        std::uint32_t convertedChannels = 0;
        AVAudioNodeCompletionHandler completion;
    };
    // The last conversion, kept so that a file scheduled again and again (a
    // loop) is converted once, and the next pass is queued without delay.
    struct Converted {
        std::weak_ptr<AVAudioFile> file;
        double rate = 0.0;
        std::uint32_t channels = 0;
        std::shared_ptr<const Samples> samples;
    };

    // The rate and channels the node plays at now.
    std::pair<double, std::uint32_t> playbackShape() const;
    void convert(Slot& slot, double rate, std::uint32_t channels);
    void reconvertLocked();
    // Moves a slot from the schedule to the finished list (render thread too: no heap).
    void finishFrontLocked();
    void notifierLoop(std::stop_token stop);
    // Calls and releases the completions of the finished files (notifier thread).
    void completeFinished();

    std::mutex convertedMutex_;
    Converted converted_;
    mutable std::mutex scheduleMutex_; // the render thread only try_locks it
    std::array<Slot, SCHEDULE_CAPACITY> slots_;
    std::array<std::size_t, SCHEDULE_CAPACITY> queue_{}; // slot indices, oldest first
    std::size_t queueHead_ = 0;
    std::size_t queueCount_ = 0;
    std::array<std::size_t, SCHEDULE_CAPACITY> finished_{};
    std::size_t finishedCount_ = 0;
    std::array<bool, SCHEDULE_CAPACITY> used_{};
    std::size_t position_ = 0; // frames played of the front slot
    std::atomic<bool> playing_{false};
    std::atomic<bool> finishedPending_{false};

    std::mutex notifierMutex_;
    std::condition_variable_any notifierWake_;
    std::atomic<bool> completing_{false}; // the notifier is calling completions (stop() waits for it)
    bool* endedHere_ = nullptr; // the notifier's own flag, set when the node ends on that thread
    std::jthread notifier_;
};
