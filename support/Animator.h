#pragma once
// Tweens one float from a source to a destination value over whole frames, one
// frame per tick of a repeating timer on the run loop of the thread that calls
// start(), along an easing curve. A running animator is kept alive by its timer;
// animators live in shared_ptr (start() needs shared ownership).

#include "support/Easing.h"

#include "support/AnimationTimer.h"

#include <atomic>
#include <functional>
#include <memory>

class Animator : public std::enable_shared_from_this<Animator> {
public:
    using AnimationCallback = std::function<void(Animator&, float)>;
    using LoopCallback = std::function<void(Animator&)>;

    Animator();
    Animator(float sourceValue, float destinationValue, std::int64_t frames, float interval = 0.009f,
             EnumEasing type = EASING_easeNone);
    virtual ~Animator();
    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;

    bool looped = false;
    AnimationCallback onAnimation; // every frame, with the value before the frame
    AnimationCallback onFinished;  // once, with the destination, when a run that is not looped ends
    LoopCallback onLoop;           // at each end of a looped run

    virtual void setup(float source, float destination, std::int64_t frames, float interval = 0.009f,
                       EnumEasing type = EASING_easeNone);
    virtual void reverse();
    virtual void undo();
    virtual float getDestinationValue() const { return _destination; }
    virtual float getSourceValue() const { return _source; }
    virtual float getValue() const { return _value; }
    virtual void animate();
    virtual bool isFinished() const { return _frames < 0; }
    // A running timer is cancelled before the new one is scheduled.
    virtual void start();
    virtual void stop();
    virtual void rewind();
    virtual void setType(EnumEasing type);
    virtual void setInterval(float interval) { _interval = interval; }

    // Live animators; nothing reads it beyond diagnostics.
    static std::int64_t classCount() { return sClassCount.load(); }

    // Kept by the animation sequencer, which places the animator at this frame.
    std::int64_t _startFrame = 0;
    std::int64_t frames() const { return _frames; }
    std::int64_t frameCount() const { return _frameCount; }
    float interval() const { return _interval; }
    EnumEasing type() const { return _type; }
    bool isRunning() const { return _timer.isRunning(); }

private:
    void reset();

    std::int64_t _frameCount = 0;
    AnimationTimer _timer;
    float _source = 0.0f;
    float _value = 0.0f;
    float _destination = 0.0f;
    float _amount = 0.0f;
    std::int64_t _frames = -1;
    std::int64_t _step = 0;
    float _interval = 0.005f;
    EasingFunction _action = easing::easeNone;
    EnumEasing _type = EASING_easeNone;

    static std::atomic<std::int64_t> sClassCount;
};
