// Placement of the plug-in view on layout passes, and the window's gestures.

#include "ui/AudioUnitViewController.h"

#include "ui/PluginViewPlacement.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

void place(QWidget* w, const CGRect& r) { w->setGeometry(QRectF(ui::toQt(r)).toRect()); }
} // namespace

void AudioUnitViewController::viewDidLayoutSubviews() {
    // The window's fixed controls: buttons along the top, the log along the bottom.
    UIView* root = view();
    const CGFloat w = root->width(), h = root->height();
    CGFloat x = 8;
    for (QWidget* b : {static_cast<QWidget*>(buttonScript), static_cast<QWidget*>(buttonFiles),
                       static_cast<QWidget*>(root->findChild<UIButton*>("buttonPresets")),
                       static_cast<QWidget*>(buttonHelp), static_cast<QWidget*>(contrastButton),
                       static_cast<QWidget*>(freezeButton)}) {
        if (!b) continue;
        place(b, CGRectMake(x, 8, 84, 28));
        x += 90;
    }
    if (brightnessSlider) place(brightnessSlider, CGRectMake(x, 8, 160, 28));
    // Under the editor the log takes a third of the window: a compiler's lines, wrapped
    // in a narrow window, stay in view from the reason to the last.
    const CGFloat logHeight = editorShown_ ? std::max<CGFloat>(84, std::floor(h / 3)) : 84;
    if (logView) {
        // A log showing its newest line goes on showing it when its lines wrap anew.
        const QScrollBar* bar = logView->verticalScrollBar();
        const bool atEnd = bar->value() == bar->maximum();
        place(logView, CGRectMake(8, h - 8 - logHeight, w - 16, logHeight));
        if (atEnd) logView->scrollRangeToVisible(NSRange{logView->length(), 0});
    }
    if (infoView && infoView->parentWidget() == root && !infoView->isHidden())
        infoView->setFrame(CGRectMake(w / 2 - 160, h / 2 - 40, 320, 80));
    if (!lockAutoLayout) centerpluginView();
}

void AudioUnitViewController::centerpluginView() {
    const CGRect b = view()->bounds();
    resetpluginView(b.size.width, b.size.height, 100.0);
}

void AudioUnitViewController::resetpluginView(CGFloat w, CGFloat h, CGFloat inset) {
    if (!currentView) return;
    const CGRect b = view()->bounds();
    currentView->setFrame(placement::pluginViewFrame(w, h, inset, b.size, ratio, fitToHeight));
}

void AudioUnitViewController::onPanGesture(UIPanGestureRecognizer& recognizer) {
    if (!currentView) return;
    const auto frame = placement::pan({touchesLocked, lockAutoLayout, controlFrame, isSizeable}, recognizer.state(),
                                      recognizer.translationInView(view()), currentView->frame());
    if (frame) currentView->setFrame(*frame);
}

void AudioUnitViewController::onPinchGesture(UIPinchGestureRecognizer& recognizer) {
    if (!currentView) return;
    const auto frame = placement::pinch({touchesLocked, lockAutoLayout, controlFrame, isSizeable}, recognizer.state(),
                                        recognizer.scale, currentView->frame());
    if (frame) currentView->setFrame(*frame);
}

void AudioUnitViewController::onTapGesture(UITapGestureRecognizer&) {
    touchesLocked = false;
    if (currentView) controlFrame = currentView->frame();
}

void AudioUnitViewController::onDoubleTapGesture(UITapGestureRecognizer&) {
    touchesLocked = false;
    if (!currentView) return;
    // The whole area between the buttons along the top and the log along the bottom,
    // so that the view lies under neither.
    const CGRect b = view()->bounds();
    const CGFloat top = buttonScript ? buttonScript->geometry().bottom() + 1 + 8 : 0;
    const CGFloat bottom = logView ? logView->geometry().top() - 8 : b.size.height;
    const CGRect area = CGRectMake(0, top, b.size.width, std::max<CGFloat>(0, bottom - top));
    currentView->setFrame(placement::pluginViewFrameIn(area, ratio, fitToHeight));
}

void AudioUnitViewController::onlongPressGesture(UILongPressGestureRecognizer& recognizer) {
    switch (recognizer.state()) {
    case UIGestureRecognizerStateBegan: {
        contrastButton->setHidden(!contrastButton->isHidden());
        freezeButton->setHidden(contrastButton->isHidden());
        if (!contrastButton->isHidden()) {
            touchesLocked = true;
        } else {
            brightnessSlider->setHidden(true);
            touchesLocked = false;
        }
        break;
    }
    case UIGestureRecognizerStateEnded:
        ui::setAlpha(*contrastButton, 1.0);
        touchesLocked = false;
        break;
    default: break;
    }
}

void AudioUnitViewController::doTranslationTransform(UIView& view, const CGRect& origin, const CGPoint& position) {
    view.setFrame(placement::translated(origin, position));
    view.setNeedsDisplay();
}

void AudioUnitViewController::doScalingTransform(UIView& view, const CGRect& origin, CGFloat scaling) {
    const CGRect r = placement::scaledAboutCentre(origin, scaling);
    if (r.size.width < placement::SCALING_MIN_WIDTH || r.size.width > placement::MAX_WIDTH) return;
    view.setFrame(r);
    view.setNeedsDisplay();
}
