/*
 * Steps through its animators by index. Each tick from start() calls animate(), which advances the
 * animator at _currentIndex (or, in async mode, starts it) and moves the index by the direction.
 * Once the index leaves the list, onFinished runs and stop() puts the index back to 0.
 */
#include "support/AnimatorChain.h"

#include "support/FileTexts.h"

#include <algorithm>

void AnimatorChain::add(std::shared_ptr<Animator> item) {
    if (item) _animators.push_back(std::move(item));
}

void AnimatorChain::remove(const std::shared_ptr<Animator>& item) {
    if (!item) return;
    auto it = std::find(_animators.begin(), _animators.end(), item);
    if (it != _animators.end()) _animators.erase(it);
}

void AnimatorChain::removeAll() {
    stop();
    _animators.clear();
}

std::shared_ptr<Animator> AnimatorChain::getCurrentItem() const {
    // Returns none when the index is out of range, as before a backward chain's first tick.
    if (_currentIndex < 0 || _currentIndex >= getCount()) return nullptr;
    return _animators[static_cast<std::size_t>(_currentIndex)];
}

void AnimatorChain::start() {
    // -1 is brought to the last animator at the first tick.
    if (_direction < 0 && !_timer.isRunning() && _currentIndex == 0) _currentIndex = -1;
    auto self = shared_from_this();
    _timer.start(interval, [self] { self->animate(); });
}

void AnimatorChain::animate() {
    auto keepAlive = weak_from_this().lock();
    const std::int64_t n = getCount();
    if (n == 0) {
        filetexts::printLine("WARNUNG: Es sind keine Animator Objekte definiert.");
        return;
    }
    // An index out of range, such as the -1 set by start(), snaps to the last animator.
    if (_currentIndex < 0 || _currentIndex > n - 1) _currentIndex = n - 1;
    auto item = _animators[static_cast<std::size_t>(_currentIndex)];
    if (onAnimation) onAnimation(*this, *item);
    if (async) {
        item->start();
        _currentIndex += _direction;
    } else {
        item->animate();
        // Example: two forward animators of 3 frames each take 4 ticks apiece, so the chain ends
        // on the 8th tick.
        if (item->isFinished()) _currentIndex += _direction;
    }
    const bool pastEnd = _direction > 0 ? _currentIndex >= n : _currentIndex < 0;
    if (!pastEnd) return;
    if (onFinished) onFinished(*this);
    stop();
}

void AnimatorChain::reset() {
    auto keepAlive = weak_from_this().lock(); // the timer may hold the last reference
    _timer.cancel();
    _currentIndex = 0;
}
