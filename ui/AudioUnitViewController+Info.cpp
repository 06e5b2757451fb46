// The info note: a short text that grows and fades in over the window, then
// shrinks and fades out by itself. While a screen covers the plug-in window the
// note shows on that screen, where the user is looking.

#include "ui/AudioUnitViewController.h"

#include "support/Animator.h"

#include <QEvent>

namespace {
constexpr std::int64_t SHOW_FRAMES = 320;
constexpr std::int64_t HIDE_FRAMES = 120;
constexpr float FRAME_INTERVAL = 0.009f;
constexpr CGFloat NOTE_WIDTH = 320, NOTE_HEIGHT = 80;

CGRect centredNote(const QWidget& host) {
    return CGRectMake(host.width() / 2.0 - NOTE_WIDTH / 2, host.height() / 2.0 - NOTE_HEIGHT / 2, NOTE_WIDTH,
                      NOTE_HEIGHT);
}

// Sits on a screen that carries the note: keeps the note centred there, and hands
// it back to the plug-in window before the screen goes (a hidden screen may be
// deleted, and the note with it).
class InfoNoteKeeper : public QObject {
public:
    InfoNoteKeeper(UIView* note, QWidget* home, QWidget* screen) : QObject(screen), note_(note), home_(home) {
        screen->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* screen = qobject_cast<QWidget*>(watched);
        if (!screen || screen != parent() || !note_) return false;
        if (note_->parentWidget() != screen) { // the note has moved on to another window
            deleteLater();
            return false;
        }
        if (event->type() == QEvent::Resize) {
            note_->setFrame(centredNote(*screen));
        } else if (event->type() == QEvent::Hide && home_) {
            const bool hidden = note_->isHidden();
            note_->setParent(home_);
            note_->setFrame(centredNote(*home_));
            note_->setHidden(hidden);
            note_->raise(); // over the plug-in view, which the window raised while the note was away
            deleteLater();
        }
        return false;
    }

private:
    QPointer<UIView> note_;
    QPointer<QWidget> home_;
};
} // namespace

void AudioUnitViewController::placeInfo() {
    // An alert or a picker is a dialog too small to carry the note: it goes on the screen below.
    QWidget* host = frontScreen()->view();
    if (infoView->parentWidget() != host) {
        infoView->setParent(host);
        if (host != view()) ui::makeChild<InfoNoteKeeper>(host, infoView.data(), static_cast<QWidget*>(view()));
    }
    infoView->setTransformScale(1.0);
    infoView->setFrame(centredNote(*host));
    infoView->setHidden(false);
    infoView->raise();
}

bool AudioUnitViewController::pickerInFront() {
    return std::dynamic_pointer_cast<UIDocumentPickerViewController>(frontScreen()->presentedViewController()) !=
           nullptr;
}

void AudioUnitViewController::showInfo(const std::string& string) {
    infoMessage->setText(string);
    // A picker is a window over the plug-in window and its screens, which the note
    // would fade under unseen: the note waits until the picker has gone.
    infoHeld_ = pickerInFront();
    if (infoHeld_) {
        if (infoAnimator_) infoAnimator_->stop();
        infoAnimator_.reset();
        infoView->setHidden(true);
        return;
    }
    placeInfo();
    infoView->setAlpha(0.0);
    animateInfo(1.0f, SHOW_FRAMES, EASING_easeOutExpo, [](AudioUnitViewController& c) { c.hideInfo(); });
}

void AudioUnitViewController::showHeldInfo() {
    if (infoHeld_ && infoView && infoMessage) showInfo(infoMessage->text());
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
        if (c->infoView) finished(*c);
    };
    infoAnimator_ = animator;
    animator->start();
}
