/*
 * Plays animators on a frame schedule. add() keeps the list sorted by start frame and extends the
 * length. Each tick from start() raises the frame counter and calls animate(), which moves
 * animators whose start frame has come into the running list and steps each running one once.
 * Finished animators leave that list; at the length, onFinished runs and stop() resets the counter
 * and index.
 */
#include "support/AnimationSequencer.h"

#include "support/FileTexts.h"

#include <algorithm>

void AnimationSequencer::add(std::shared_ptr<Animator> item, std::int64_t frame) {
    if (!item) {
        filetexts::printLine("FEHLER: Das Animator Objekt ist ungültig.");
        return;
    }
    item->_startFrame = frame;
    _animators.push_back(std::move(item));
    // Stable, so animators of equal start frames keep the order in which they were added.
    std::stable_sort(_animators.begin(), _animators.end(),
                     [](const auto& a, const auto& b) { return a->_startFrame < b->_startFrame; });
    calculateFrames();
}

void AnimationSequencer::remove(const std::shared_ptr<Animator>& item) {
    if (item) {
        auto it = std::find(_animators.begin(), _animators.end(), item);
        if (it != _animators.end()) _animators.erase(it);
    }
    calculateFrames();
}

void AnimationSequencer::removeAll() {
    _animators.clear();
    _maxFrames = 0;
}

void AnimationSequencer::start() {
    auto self = shared_from_this();
    // The closure holds the sequencer, so it stays alive while the timer runs. The frame is raised
    // before animate(), so the first tick plays frame 1.
    _timer.start(interval, [self] {
        ++self->_currentFrame;
        self->animate();
    });
}

void AnimationSequencer::stop() { reset(); }

void AnimationSequencer::reset() {
    auto keepAlive = weak_from_this().lock(); // the timer may hold the last reference
    _timer.cancel();
    _currentIndex = 0;
    _currentFrame = 0;
}

void AnimationSequencer::rewind() {
    for (auto& item : _animators) item->rewind();
}

void AnimationSequencer::seek(std::int64_t frame) {
    _currentFrame = frame;
    _currentIndex = 0;
    if (frame > _maxFrames) {
        stop();
        return;
    }
    // Animators that started before the frame count as done; the others start over.
    for (auto& item : _animators) {
        if (item->_startFrame < frame) {
            item->stop();
            ++_currentIndex;
        } else {
            item->rewind();
        }
    }
}

void AnimationSequencer::animate() {
    auto keepAlive = weak_from_this().lock();
    if (_suspended) return;
    if (_animators.empty()) {
        filetexts::printLine("WARNUNG: Es sind keine Animator Objekte definiert.");
        return;
    }
    findAnimators();
    // Copied because finished animators are erased from the live list inside the loop.
    const auto running = _animatedItems;
    for (const auto& item : running) {
        if (onAnimation) onAnimation(*this, *item);
        item->animate();
        if (!item->isFinished()) continue;
        auto it = std::find(_animatedItems.begin(), _animatedItems.end(), item);
        if (it != _animatedItems.end()) _animatedItems.erase(it);
    }
    // Example: one animator at frame 3 with 10 frames gives a length of 13. It enters at frame 3
    // and needs 11 ticks (10 steps and one that reports its end), so it finishes at frame 13, the
    // tick that ends the sequence.
    if (_currentFrame < _maxFrames) return;
    if (onFinished) onFinished(*this);
    stop();
}

void AnimationSequencer::findAnimators() {
    const auto n = getCount();
    // After removals the index may stand past the end: search from the last entry then.
    if (_currentIndex > n - 1) _currentIndex = std::max<std::int64_t>(n - 1, 0);
    // Entries whose start frame is still ahead are skipped rather than ending the scan. The index
    // moves to the last entry taken, so the next tick scans again from there.
    for (std::int64_t i = _currentIndex; i < n; ++i) {
        const auto& item = _animators[static_cast<std::size_t>(i)];
        if (item->_startFrame > _currentFrame || item->isFinished()) continue;
        _currentIndex = i;
        scheduleItem(item);
    }
}

void AnimationSequencer::scheduleItem(const std::shared_ptr<Animator>& item) {
    if (!item) return;
    // findAnimators() scans the last taken entry again every tick, so this keeps each animator in
    // the running list only once.
    if (std::find(_animatedItems.begin(), _animatedItems.end(), item) != _animatedItems.end()) return;
    _animatedItems.push_back(item);
}

void AnimationSequencer::calculateFrames() {
    for (const auto& item : _animators) _maxFrames = std::max(_maxFrames, item->_startFrame + item->frames());
}
