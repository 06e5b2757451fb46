#pragma once
// Runs its animators one after another in list order on its own timer: each
// tick advances the current animator by one frame and moves on once it has
// finished; in async mode each tick starts the current animator's own timer and
// moves on at once. The chain runs forwards or, set backwards, from the last
// animator down to the first.

#include "support/Animator.h"

#include <vector>

class AnimatorChain : public std::enable_shared_from_this<AnimatorChain> {
public:
    using ItemCallback = std::function<void(AnimatorChain&, Animator&)>;
    using FinishedCallback = std::function<void(AnimatorChain&)>;

    AnimatorChain() = default;
    virtual ~AnimatorChain() = default;

    float interval = 0.005f; // read by start()
    bool async = false;
    ItemCallback onAnimation;
    FinishedCallback onFinished;

    virtual void add(std::shared_ptr<Animator> item);
    // Removes the first entry that is this animator; an animator the chain does not hold is ignored.
    virtual void remove(const std::shared_ptr<Animator>& item);
    virtual void removeAll();
    virtual std::int64_t getCount() const { return static_cast<std::int64_t>(_animators.size()); }
    virtual std::int64_t getCurrentIndex() const { return _currentIndex; }
    virtual std::shared_ptr<Animator> getCurrentItem() const;
    // A running timer is cancelled first. A backward chain that is not under way
    // begins at its last animator.
    virtual void start();
    virtual void stop() { reset(); }
    virtual void setBackwards(bool direction) { _direction = direction ? -1 : 1; }
    virtual void animate();

private:
    void reset();

    AnimationTimer _timer;
    std::vector<std::shared_ptr<Animator>> _animators;
    std::int64_t _currentIndex = 0;
    std::int64_t _direction = 1;
};
