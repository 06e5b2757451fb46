#pragma once
// Moves one float by a decaying push on its own timer: at each tick the push is
// multiplied by the intensity and added to the value, until it falls below a
// fixed threshold. With bounds enabled, a step that reaches or passes a bound
// is taken back and the push changes sign.

#include "support/AnimationTimer.h"

#include <cstdint>
#include <functional>
#include <memory>

class Impulse : public std::enable_shared_from_this<Impulse> {
public:
    using Callback = std::function<void(Impulse&)>;

    Impulse() { reset(); }
    Impulse(std::int64_t frames, float amount, float interval = 0.009f, float intensity = 0.75f) : Impulse() {
        setup(frames, amount, interval, intensity);
    }
    virtual ~Impulse() = default;

    Callback onAnimation; // after every step
    Callback onFinished;  // once, when the push has died away (the last value still readable)
    Callback onCollision; // after every bounce

    // Gives the value a new push from where it stands; the frame count only marks the impulse as set up.
    virtual void setup(std::int64_t frames, float amount, float interval = 0.009f, float intensity = 0.75f);
    virtual void setMinMax(bool enabled, float min, float max);
    // A running timer is cancelled before the new one is scheduled.
    virtual void start();
    // Ends the run without onFinished and clears push and value.
    virtual void stop();
    virtual void animate();
    virtual bool isFinished() const { return _frames < 0; }
    virtual float getSourceValue() const { return _source; }
    // The value being moved.
    float getValue() const { return _value; }

private:
    void reset();

    AnimationTimer _timer;
    std::int64_t _frames = -1;
    std::int64_t _step = 0;
    float _amount = 0.0f;
    float _value = 0.0f;
    float _source = 0.0f;
    float _intensity = 0.75f;
    float _threshold = 0.001f;
    float _interval = 0.009f;
    float _minVal = -1024.0f;
    float _maxVal = 1024.0f;
    bool _collision = false;
};
