#pragma once
// Plays a schedule of animators on its own timer. Each tick is one frame: an
// animator comes in at the first tick whose frame has reached its start frame
// and from then on takes one frame per tick. The schedule ends at the largest
// start frame plus frame count; the sequencer then reports onFinished and stops.

#include "support/Animator.h"

#include <vector>

class AnimationSequencer : public std::enable_shared_from_this<AnimationSequencer> {
public:
    using ItemCallback = std::function<void(AnimationSequencer&, Animator&)>;
    using FinishedCallback = std::function<void(AnimationSequencer&)>;

    AnimationSequencer() = default;
    virtual ~AnimationSequencer() = default;

    float interval = 0.005f; // read by start()
    ItemCallback onAnimation;
    FinishedCallback onFinished;

    // Places the animator at `frame` (any frame, also 0 or below) and keeps the schedule sorted.
    virtual void add(std::shared_ptr<Animator> item, std::int64_t frame);
    // Running animators go on until they finish; the length is recalculated (it never shrinks).
    virtual void remove(const std::shared_ptr<Animator>& item);
    virtual void removeAll();
    virtual std::int64_t getCount() const { return static_cast<std::int64_t>(_animators.size()); }
    virtual std::int64_t getCurrentCount() const { return static_cast<std::int64_t>(_animatedItems.size()); }
    virtual std::int64_t getCurrentFrame() const { return _currentFrame; }
    virtual std::int64_t getCurrentIndex() const { return _currentIndex; }
    std::int64_t getMaxFrames() const { return _maxFrames; }
    // Each tick advances the frame counter, then animate(). A running timer is cancelled first.
    virtual void start();
    virtual void stop();
    virtual void pause() { _suspended = true; }
    virtual void continue_() { _suspended = false; }
    virtual void rewind();
    virtual void seek(std::int64_t frame);
    virtual void animate();
    virtual void calculateFrames();

private:
    void findAnimators();
    void scheduleItem(const std::shared_ptr<Animator>& item);
    void reset();

    AnimationTimer _timer;
    std::int64_t _currentFrame = 0;
    std::int64_t _maxFrames = 0;
    std::vector<std::shared_ptr<Animator>> _animators;
    std::vector<std::shared_ptr<Animator>> _animatedItems;
    std::int64_t _currentIndex = 0;
    bool _suspended = false;
};
