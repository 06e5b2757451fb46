// The info note: a short text that grows and fades in over the window, then
// shrinks and fades out by itself.

#include "ui/AudioUnitViewController.h"

#include "support/Animator.h"

namespace {
constexpr std::int64_t SHOW_FRAMES = 320;
constexpr std::int64_t HIDE_FRAMES = 120;
constexpr float FRAME_INTERVAL = 0.009f;
} // namespace

void AudioUnitViewController::showInfo(const std::string& string) {
    infoMessage->setText(string);
    infoView->setHidden(false);
    infoView->setAlpha(0.0);
    const CGRect b = view()->bounds();
    infoView->setTransformScale(1.0);
    infoView->setFrame(CGRectMake(b.size.width / 2 - 160, b.size.height / 2 - 40, 320, 80));
    infoView->raise();
    animateInfo(1.0f, SHOW_FRAMES, EASING_easeOutExpo, [](AudioUnitViewController& c) { c.hideInfo(); });
}

void AudioUnitViewController::hideInfo() {
    animateInfo(0.0f, HIDE_FRAMES, EASING_easeInExpo, [](AudioUnitViewController& c) {
        c.infoView->setHidden(true);
        c.infoMessage->setText("");
    });
}

void AudioUnitViewController::animateInfo(float to, std::int64_t frames, EnumEasing easing,
                                          std::function<void(AudioUnitViewController&)> finished) {
    // One animation at a time: a new note stops the previous note's, so an older
    // fade-out never hides a newer note.
    if (infoAnimator_) infoAnimator_->stop();
    auto animator = std::make_shared<Animator>(float(infoView->alpha()), to, frames, FRAME_INTERVAL, easing);
    std::weak_ptr<UIViewController> weak = weak_from_this();
    animator->onAnimation = [weak](Animator&, float value) {
        auto c = std::static_pointer_cast<AudioUnitViewController>(weak.lock());
        if (!c || !c->infoView) return;
        c->infoView->setAlpha(value);
        c->infoView->setTransformScale(value);
    };
    animator->onFinished = [weak, finished = std::move(finished)](Animator&, float) {
        auto c = std::static_pointer_cast<AudioUnitViewController>(weak.lock());
        if (!c) return;
        c->infoAnimator_.reset();
        finished(*c);
    };
    infoAnimator_ = animator;
    animator->start();
}
