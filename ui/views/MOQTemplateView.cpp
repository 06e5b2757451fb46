/*
 * Turns touches on the ten-knob face into parameter changes. touchesBegan converts the point to
 * design units with the scale and origin stored by the last draw, picks a hotspot and locks the
 * controller's pan. touchesMoved drags a knob from the value saved at touch-down, and touchesEnded
 * applies the release point and unlocks. Bypass toggles on touch-down and is reported to the
 * delegate as address 0; knobs are reported as addresses 1 to 10. setParameter is the reverse
 * path, from the host into the drawing state, and each change asks for a redraw.
 */
#include "ui/views/MOQTemplateView.h"

#include "ui/views/MOQWrappedViewBase.h"
#include "platform/dispatch/PrintLine.h"

#include <cmath>
#include <cstdio>

MOQTemplateView::MOQTemplateView(QWidget* parent) : UIControl(parent) {}

void MOQTemplateView::setViewController(std::weak_ptr<AudioUnitViewControllerBase> controller) {
    viewController_ = controller;
    baseClass_.viewController = std::move(controller);
}

std::shared_ptr<AUAudioUnit> MOQTemplateView::audioUnit() const {
    auto controller = viewController_.lock();
    return controller ? controller->getAudioUnit() : nullptr;
}

void MOQTemplateView::setTouchesLocked(bool locked) {
    if (auto controller = viewController_.lock()) controller->touchesLocked = locked;
}

void MOQTemplateView::setFocus(bool) { setNeedsDisplay(); }

void MOQTemplateView::setContrast(CGFloat contrast) {
    // For example, a contrast of 0.2 gives a 0.8 grey for both the contrast and the main colour,
    // and a 0.2 grey for the inverted colour.
    baseClass_.colorContrast = UIColor(1 - contrast, 1 - contrast, 1 - contrast, 1.0);
    baseClass_.colorContrastInverted = UIColor(contrast, contrast, contrast, 1.0);
    baseClass_.colorMain = baseClass_.colorContrast;
    setNeedsDisplay();
}

void MOQTemplateView::setParameter(std::int64_t address, float value) {
    // Addresses outside 0 to 10 change no state but are still logged and redrawn.
    if (address == 0) baseClass_.isBypassSelected = value == 1.0f;
    else if (address >= 1 && address <= MOQTemplateViewBase::kKnobs) baseClass_.valueParam(int(address)) = value;
    const std::string line = "editor received parameter : address: " + std::to_string(address) +
                             ", value: " + views::shortestFloatText(value);
    dispatch::writeLine(stdout, line);
    setNeedsDisplay();
}

void MOQTemplateView::draw(CGRect) {
    if (isHidden()) return;
    baseClass_.drawMain(bounds(), MOQTemplateViewBase::ResizingBehavior0::aspectFit);
}

std::optional<CGPoint> MOQTemplateView::toDesign(CGPoint location) const {
    const CGSize& s = baseClass_.viewScale;
    if (s.width == 0 || s.height == 0) return std::nullopt; // not drawn at a scale yet: nothing is hit
    return CGPoint{(location.x - baseClass_.viewOrigin.x) / s.width, (location.y - baseClass_.viewOrigin.y) / s.height};
}

int MOQTemplateView::knob() const {
    // Only "param<n>" modes yield a number; "bypass", "caption" and the empty mode give 0, so
    // callers can use the result as a condition.
    if (hotspotMode_.rfind("param", 0) != 0) return 0;
    return std::stoi(hotspotMode_.substr(5));
}

void MOQTemplateView::setHotspotMode(CGPoint location) {
    // Bypass is tested first, then knobs 1 to 10, where the first hit stops the loop, then the
    // caption. If nothing is hit the mode stays empty, and the mode (or an empty line) is logged.
    hotspotMode_.clear();
    if (hitTest(location, baseClass_.hotspotBypassPath)) {
        hotspotMode_ = "bypass";
    } else {
        for (int n = 1; n <= MOQTemplateViewBase::kKnobs && hotspotMode_.empty(); ++n)
            if (hitTest(location, baseClass_.hotspotParamPath(n))) hotspotMode_ = "param" + std::to_string(n);
        if (hotspotMode_.empty() && hitTest(location, baseClass_.hotspotCaptionPath)) hotspotMode_ = "caption";
    }
    dispatch::writeLine(stdout, hotspotMode_);
}

void MOQTemplateView::touchesBegan(const UITouch& touch) {
    // Without a live controller and delegate the touch is ignored and the mode keeps whatever it
    // held.
    if (!viewController_.lock() || !delegate.lock()) return;
    const auto design = toDesign(touch.location);
    // When there is no scale yet the start point is NaN, but the mode is cleared just below, so
    // touchesMoved returns before using it.
    startLocation_ = design.value_or(CGPoint{NAN, NAN});
    if (design) setHotspotMode(*design);
    else {
        hotspotMode_.clear();
        dispatch::writeLine(stdout, "");
    }
    if (hotspotMode_.empty()) {
        setTouchesLocked(false);
        return;
    }
    // Any hotspot, the caption included, locks the window's pan gesture until the touch ends or is
    // cancelled.
    setTouchesLocked(true);
    if (hotspotMode_ == "bypass") {
        baseClass_.isBypassActive = true;
        // The toggle happens on touch-down only; moves and the release do not change it again.
        baseClass_.isBypassSelected = !baseClass_.isBypassSelected;
        if (auto d = delegate.lock()) d->onMOQTemplateViewParameter(0, baseClass_.isBypassSelected ? 1.0f : 0.0f);
    } else if (const int n = knob()) {
        // The knob's value at touch-down is the base that every move subtracts its drag from.
        savedValue_ = baseClass_.valueParam(n);
        baseClass_.isParamActive(n) = true;
    }
    setNeedsDisplay();
    sendActionsForControlEvents(UIControlEventTouchDown);
}

void MOQTemplateView::touchesMoved(const UITouch& touch) {
    if (!viewController_.lock() || !delegate.lock() || hotspotMode_.empty()) return;
    const auto design = toDesign(touch.location);
    if (!design) return;
    const CGSize& s = baseClass_.viewScale;
    // The way in design units divided by the scale once more, as the face always measured it.
    const CGFloat dx = (design->x - startLocation_.x) / s.width * scaler_;
    const CGFloat dy = (design->y - startLocation_.y) / s.height * scaler_;
    if (const int n = knob()) {
        // This is half of the up-minus-right movement, per hundred units. At scale 1, a move 40
        // units up gives dy -40 and d -0.2, so the value rises by 0.2. Moving right also raises
        // the value; moving down or left lowers it.
        float d = float(dy - dx) / 2.0f / 100.0f;
        if (!std::isfinite(d)) return; // nothing that is not a number reaches a value
        if (d < -1.0f) d = -1.0f;
        else if (d > 1.0f) d = 1.0f;
        // The result is clamped to 0 to 1; a NaN saved value also ends at 1 because the second
        // test is negated.
        CGFloat v = savedValue_ - d;
        if (v < 0.0) v = 0.0;
        else if (!(v < 1.0)) v = 1.0;
        baseClass_.valueParam(n) = v;
        if (auto del = delegate.lock()) del->onMOQTemplateViewParameter(n, float(v));
    }
    setNeedsDisplay();
    sendActionsForControlEvents(UIControlEventValueChanged);
}

void MOQTemplateView::touchesEnded(const UITouch& touch) {
    if (!viewController_.lock()) return;
    // touchesMoved also needs a live delegate; without one the release position is not applied,
    // but the flags below are still cleared.
    touchesMoved(touch); // the release position sets the final value
    if (hotspotMode_ == "bypass") baseClass_.isBypassActive = false;
    else if (const int n = knob()) baseClass_.isParamActive(n) = false;
    hotspotMode_.clear();
    setTouchesLocked(false);
    setNeedsDisplay();
    // The touch-down point in design units against the bounds in points, as the face always tested it.
    const bool inside = ui::toQt(bounds()).contains(ui::toQt(startLocation_));
    sendActionsForControlEvents(inside ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside);
}

bool MOQTemplateView::gestureRecognizerShouldBegin(UIGestureRecognizer&) { return hotspotMode_.empty(); }

void MOQTemplateView::touchesCancelled(const UITouch&) {
    if (!viewController_.lock()) return;
    setTouchesLocked(false);
    // Unlike touchesEnded, the cancel position is not applied, so the knob keeps the value of its
    // last move.
    if (hotspotMode_ == "bypass") baseClass_.isBypassActive = false;
    else if (const int n = knob()) baseClass_.isParamActive(n) = false;
    setNeedsDisplay();
    sendActionsForControlEvents(UIControlEventTouchCancel);
}
