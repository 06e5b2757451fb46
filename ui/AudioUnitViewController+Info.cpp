// The info note: a short text that grows and fades in over the window, then
// shrinks and fades out by itself.

#include "ui/AudioUnitViewController.h"

#include "support/Animator.h"

namespace {
constexpr std::int64_t SHOW_FRAMES = 320;
constexpr std::int64_t HIDE_FRAMES = 120;
constexpr float FRAME_INTERVAL = 0.009f;

// One frame of either animation: the note's alpha and its scale both follow the value.
Animator::AnimationCallback infoFrame(std::weak_ptr<UIViewController> weak) {
    return [weak](Animator&, float value) {
        auto c = std::static_pointer_cast<AudioUnitViewController>(weak.lock());
        if (!c || !c->infoView) return;
        c->infoView->setAlpha(value);
        c->infoView->setTransformScale(value);
    };
}
} // namespace

void AudioUnitViewController::showInfo(const std::string& string) {
    // A new note ends the previous one's animations: an older fade-out must not hide it.
    if (infoAnimator_) {
        infoAnimator_->stop();
        infoAnimator_.reset();
    }
    infoMessage->setText(string);
    infoView->setHidden(false);
    infoView->setAlpha(0.0);
    const CGRect b = view()->bounds();
    infoView->setTransformScale(1.0);
    infoView->setFrame(CGRectMake(b.size.width / 2 - 160, b.size.height / 2 - 40, 320, 80));
    infoView->raise();
    auto animator = std::make_shared<Animator>(float(infoView->alpha()), 1.0f, SHOW_FRAMES, FRAME_INTERVAL,
                                               EASING_easeOutExpo);
    std::weak_ptr<UIViewController> weak = weak_from_this();
    animator->onAnimation = infoFrame(weak);
    animator->onFinished = [weak](Animator&, float) {
        auto c = std::static_pointer_cast<AudioUnitViewController>(weak.lock());
        if (!c) return;
        c->infoAnimator_.reset();
        c->hideInfo();
    };
    infoAnimator_ = animator;
    animator->start();
}

void AudioUnitViewController::hideInfo() {
    if (infoAnimator_) infoAnimator_->stop();
    auto animator = std::make_shared<Animator>(float(infoView->alpha()), 0.0f, HIDE_FRAMES, FRAME_INTERVAL,
                                               EASING_easeInExpo);
    std::weak_ptr<UIViewController> weak = weak_from_this();
    animator->onAnimation = infoFrame(weak);
    animator->onFinished = [weak](Animator&, float) {
        auto c = std::static_pointer_cast<AudioUnitViewController>(weak.lock());
        if (!c) return;
        c->infoAnimator_.reset();
        c->infoView->setHidden(true);
        c->infoMessage->setText("");
    };
    infoAnimator_ = animator;
    animator->start();
}
