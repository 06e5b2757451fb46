/*
 * Drives one decaying animation. setup stores the push, start schedules animate on the timer, and
 * each tick scales, applies and bounds the step before calling the callbacks. stop and reset set
 * the frame count back to -1, which is what isFinished tests.
 */
#include "support/Impulse.h"

#include <cmath>

void Impulse::setup(std::int64_t frames, float amount, float interval, float intensity) {
    _frames = frames;
    _step = 0;
    // Clamping a negative count to 0 still leaves the impulse not finished.
    if (_frames < 0) _frames = 0;
    _source = amount;
    _amount = amount;
    _intensity = intensity;
    _interval = interval;
}

void Impulse::setMinMax(bool enabled, float min, float max) {
    _collision = enabled;
    _minVal = min;
    _maxVal = max;
}

void Impulse::start() {
    auto self = shared_from_this();
    _timer.start(_interval, [self] { self->animate(); });
}

void Impulse::stop() {
    auto keepAlive = weak_from_this().lock(); // the timer may hold the last reference
    _timer.cancel();
    reset();
}

void Impulse::reset() {
    _frames = -1;
    _step = 0;
    _amount = 0.0f;
    _value = 0.0f;
}

void Impulse::animate() {
    auto keepAlive = weak_from_this().lock();
    _amount *= _intensity;
    // With an amount of 1 and an intensity of 0.75, steps are taken while 0.75^n stays at or above
    // 0.001, which gives 24 steps; the 25th tick finishes.
    if (std::fabs(_amount) < _threshold) {
        _amount = 0.0f;
        if (onFinished) onFinished(*this);
        stop();
        return;
    }
    ++_step;
    _value += _amount;
    if (_collision && (_value <= _minVal || _value >= _maxVal)) {
        // The step is taken back and the push turns round.
        _amount = -_amount;
        _value += _amount;
        if (onCollision) onCollision(*this);
    }
    if (onAnimation) onAnimation(*this);
}
