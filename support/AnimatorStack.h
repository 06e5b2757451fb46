#pragma once
// Advances all of its animators together, one frame each per tick of its own
// timer, and drops each animator in the tick in which it finishes. The first
// tick that finds nothing left to run reports onFinished and stops the stack.

#include "support/Animator.h"

#include <vector>

class AnimatorStack : public std::enable_shared_from_this<AnimatorStack> {
public:
    using ItemCallback = std::function<void(AnimatorStack&, Animator&)>;
    using FinishedCallback = std::function<void(AnimatorStack&)>;

    AnimatorStack() = default;
    virtual ~AnimatorStack() = default;

    float interval = 0.005f; // read by start()
    ItemCallback onAnimation;   // before each animator's frame
    FinishedCallback onFinished;
    ItemCallback onRemovedItem; // after an animator finished and left the stack

    // A null animator is ignored; duplicates are allowed.
    virtual void add(std::shared_ptr<Animator> item);
    virtual std::int64_t getCount() const { return static_cast<std::int64_t>(_animators.size()); }
    virtual std::vector<std::shared_ptr<Animator>> getItems() const { return _animators; }
    // A running timer is cancelled before the new one is scheduled.
    virtual void start();
    virtual void stop() { reset(); }
    virtual void animate();
    // Cancels the timer and empties the stack; the animators are left as they are.
    virtual void reset();

private:
    AnimationTimer _timer;
    std::vector<std::shared_ptr<Animator>> _animators;
};
