#include "support/AnimatorStack.h"

#include <algorithm>

void AnimatorStack::add(std::shared_ptr<Animator> item) {
    if (item) _animators.push_back(std::move(item));
}

void AnimatorStack::start() {
    auto self = shared_from_this();
    _timer.start(interval, [self] { self->animate(); });
}

void AnimatorStack::animate() {
    auto keepAlive = weak_from_this().lock();
    // Callbacks may change the live list; this tick works through the list as it was.
    const auto items = _animators;
    bool animated = false;
    for (const auto& item : items) {
        if (item->isFinished()) continue;
        if (onAnimation) onAnimation(*this, *item);
        item->animate();
        animated = true;
        if (!item->isFinished()) continue;
        auto it = std::find(_animators.begin(), _animators.end(), item);
        // Gone already when a callback emptied the stack: nothing to remove, nothing to report.
        if (it == _animators.end()) continue;
        _animators.erase(it);
        if (onRemovedItem) onRemovedItem(*this, *item);
    }
    if (animated) return;
    if (onFinished) onFinished(*this);
    stop();
}

void AnimatorStack::reset() {
    auto keepAlive = weak_from_this().lock(); // the timer may hold the last reference
    _timer.cancel();
    _animators.clear();
}
