/*
 * Tweens one value. setup() fixes the source, destination and frame count, and each animate() call
 * steps the easing function one frame. The call after the last step sets the destination and
 * either reverses a looped run or stops and reports onFinished. stop() marks the animator finished
 * by setting the frame count to -1.
 */
#include "support/Animator.h"

std::atomic<std::int64_t> Animator::sClassCount{0};

Animator::Animator() { ++sClassCount; }

Animator::Animator(float sourceValue, float destinationValue, std::int64_t frames, float interval, EnumEasing type)
    : Animator() {
    setup(sourceValue, destinationValue, frames, interval, type);
}

Animator::~Animator() { --sClassCount; }

void Animator::setup(float source, float destination, std::int64_t frames, float interval, EnumEasing type) {
    _source = source;
    _destination = destination;
    _value = _source;
    _amount = _destination - _source;
    _frames = frames;
    _frameCount = _frames; // the requested count, before clamping; rewind() restarts with it
    _step = 0;
    _interval = interval;
    setType(type);
    if (_frames < 0) _frames = 0;
    // A run with nothing to move has no steps, so its first animate() call already ends it.
    if (_amount == 0.0f) _frames = 0;
}

void Animator::setType(EnumEasing type) {
    _type = type;
    _action = easingFunction(type);
}

void Animator::reverse() { setup(_destination, _source, _frames, _interval, _type); }

void Animator::rewind() { setup(_source, _destination, _frameCount, 0.009f, EASING_easeNone); }

void Animator::undo() {
    _frames = 1;
    _step = 0;
    setup(_source, _destination, 1, 0.009f, EASING_easeNone);
    // The first call steps once; the second sets the destination and reports onFinished.
    animate();
    animate();
}

void Animator::animate() {
    if (_frames < 0) return;
    if (_step >= _frames) {
        _value = _destination;
        if (looped) {
            if (onLoop) onLoop(*this);
            reverse();
            return;
        }
        auto keepAlive = weak_from_this().lock(); // for the callback after stop()
        stop();
        if (onFinished) onFinished(*this, _value);
        return;
    }
    if (onAnimation) onAnimation(*this, _value);
    ++_step;
    // Example: setup(0, 10, 4) takes four calls to reach step 4, and the fifth call ends the run.
    _value = _action(_step, _source, _amount, _frames);
}

void Animator::start() {
    auto self = shared_from_this();
    _timer.start(_interval, [self] { self->animate(); });
}

void Animator::stop() {
    auto keepAlive = weak_from_this().lock(); // the timer may hold the last reference
    _timer.cancel();
    reset();
}

void Animator::reset() {
    _step = 0;
    _frames = -1;
    looped = false;
}
