/*
 * Edits the audio unit's parameter list through touches and mirrors host values into the drawing
 * object. Values are kept in baseClass_.values, normalized to 0 to 1 and converted to and from
 * each parameter's range. Host values arrive through setParameter or setParameters. The touch path
 * runs through touchesBegan (mode and start value), touchesMoved (drag into a value, the scroll
 * offset or a MIDI controller) and touchesEnded (flags cleared). isLocked_ holds from touch-down
 * to touch-up so host values cannot overwrite a value being dragged.
 */
#include "ui/views/MOQWrappedView.h"

#include "support/Extensions.h"

#include <algorithm>
#include <cmath>

namespace {
// NaN compares false both ways and is returned unchanged.
template <class T>
T limit(T v, T lo, T hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
} // namespace

MOQWrappedView::MOQWrappedView(QWidget* parent) : UIControl(parent) {}

void MOQWrappedView::setViewController(std::weak_ptr<AudioUnitViewControllerBase> controller) {
    viewController_ = controller;
    baseClass_.viewController = std::move(controller);
}

std::vector<std::shared_ptr<AUParameter>> MOQWrappedView::parameters() const {
    auto controller = viewController_.lock();
    return controller ? controller->getParameters() : std::vector<std::shared_ptr<AUParameter>>{};
}

void MOQWrappedView::setTouchesLocked(bool locked) {
    if (auto controller = viewController_.lock()) controller->touchesLocked = locked;
}

void MOQWrappedView::reportOption() {
    if (auto d = delegate.lock()) d->onMOQWrappedViewOption(0, 0.0f);
}

void MOQWrappedView::setContrast(CGFloat contrast) {
    // Only the contrast grey changes, for example to 0.8 for a contrast of 0.2; no other colour
    // follows it here.
    baseClass_.colorContrast = UIColor(1 - contrast, 1 - contrast, 1 - contrast, 1.0);
    setNeedsDisplay();
}

float MOQWrappedView::realValueToNormal(float realVal, float minVal, float maxVal) {
    // For example, 5 in 0 to 20 gives 0.25 and 25 gives 1; an empty range gives 0 instead of
    // dividing by zero.
    const float range = maxVal - minVal;
    if (range == 0) return 0;
    const float n = (realVal - minVal) / range;
    if (n > 1) return 1;
    if (n < 0) return 0;
    return n;
}

float MOQWrappedView::normalValueToReal(float normalVal, float minVal, float maxVal) {
    // For example, 0.25 in -10 to 10 gives -5. The result is clamped to the range, and an empty
    // range gives 0.
    const float range = maxVal - minVal;
    if (range == 0) return 0;
    const float r = normalVal * range + minVal;
    if (r > maxVal) return maxVal;
    if (r < minVal) return minVal;
    return r;
}

void MOQWrappedView::setParameter(std::int64_t index, float value) {
    // A value pushed while a touch is down is dropped, not queued, so the dragged value stays
    // shown.
    if (isLocked_) return;
    if (showValue(parameters(), index, value)) setNeedsDisplay();
}

void MOQWrappedView::setParameters(std::span<const std::pair<std::int64_t, float>> values) {
    // Every pair is applied even after one fails, and a single redraw covers them all.
    if (isLocked_ || values.empty()) return;
    const auto list = parameters();
    bool shown = false;
    for (const auto& [index, value] : values) shown |= showValue(list, index, value);
    if (shown) setNeedsDisplay();
}

bool MOQWrappedView::showValue(const std::vector<std::shared_ptr<AUParameter>>& list, std::int64_t index,
                               float value) {
    if (index < 0 || index >= std::int64_t(list.size())) return false; // a negative index is as silent as one too large
    // The arrays are created lazily on the first value, when no slider hotspots exist yet.
    if (baseClass_.dynamicHotspotSliderPaths.empty()) baseClass_.initializeArrays();
    // values must have one entry per parameter; otherwise nothing is written.
    if (baseClass_.values.size() != list.size()) {
        safeprint("MOQWrappedView::ERROR: There is a problem with the arrays count.");
        return false;
    }
    const AUParameter& p = *list[std::size_t(index)];
    // Values are stored normalized, so the drawing needs no parameter ranges.
    baseClass_.values[std::size_t(index)] = realValueToNormal(value, p.minValue(), p.maxValue());
    return true;
}

std::int64_t MOQWrappedView::getParameterForController(std::uint8_t controller) const {
    // Controller number 0 never matches a row; otherwise the lowest index wins. For example,
    // controllers 0, 7, 7 and number 7 give 1.
    if (controller == 0) return -1;
    const auto& c = baseClass_.controllers;
    for (std::size_t i = 0; i < c.size(); ++i)
        if (c[i] == controller) return std::int64_t(i);
    return -1;
}

void MOQWrappedView::draw(CGRect rect) {
    if (isHidden()) return;
    baseClass_.draw(rect, MOQWrappedViewBase::ResizingBehavior::aspectFit);
}

CGPoint MOQWrappedView::toDesign(CGPoint location) const {
    // This reverses the draw's fit: it subtracts the stored origin and divides by the stored
    // factors. A zero factor gives non-finite coordinates, which touchesMoved drops through its
    // drag check.
    return CGPoint{(location.x - baseClass_.scalingOrigin.x) / baseClass_.scaling.width,
                   (location.y - baseClass_.scalingOrigin.y) / baseClass_.scaling.height};
}

void MOQWrappedView::setCurrentMode(CGPoint location) {
    const MOQWrappedViewBase& b = baseClass_;
    // The order is fixed: logo, unit name, expert, scroll bar, then the list. Row sliders and MIDI
    // fields are tested only inside the list area, so a point outside it never gets a row mode.
    if (hitTest(location, b.hotspotSeriesPath)) {
        currentEditingMode_ = "logo";
    } else if (hitTest(location, b.hotspotNamePath)) {
        currentEditingMode_ = "unit";
    } else if (hitTest(location, b.hotspotExpertPath)) {
        currentEditingMode_ = "expert";
    } else if (hitTest(location, b.hotspotScrollbarPath)) {
        currentEditingMode_ = "scroll";
    } else if (hitTest(location, b.hotspotScrollviewPath)) {
        currentEditingMode_ = "view";
        safeprint("Current editing mode is '" + currentEditingMode_ + "'.");
        // Only rows present in both path arrays are tested.
        const std::size_t rows = std::min(b.dynamicHotspotSliderPaths.size(), b.dynamicHotspotMIDIPaths.size());
        for (std::size_t i = 0; i < rows; ++i) { // the last row that hits wins
            if (hitTest(location, b.dynamicHotspotSliderPaths[i])) currentEditingMode_ = "value" + std::to_string(i);
            else if (hitTest(location, b.dynamicHotspotMIDIPaths[i])) currentEditingMode_ = "midi" + std::to_string(i);
        }
    } else {
        // If no hotspot is hit, the mode is cleared and nothing is logged.
        currentEditingMode_.clear();
        return;
    }
    safeprint("MOQWrappedView: Current editing mode is '" + currentEditingMode_ + "'.");
}

void MOQWrappedView::touchesBegan(const UITouch& touch) {
    // The lock is set even when nothing is hit, and only touchesEnded or touchesCancelled release
    // it.
    isLocked_ = true;
    startLocation_ = toDesign(touch.location);
    setCurrentMode(startLocation_);
    if (currentEditingMode_.empty()) {
        setTouchesLocked(false);
        return;
    }
    // Modes with no action here ("unit", "expert", "view") still lock the pan and block
    // setParameter until release.
    setTouchesLocked(true);
    if (currentEditingMode_ == "logo") {
        reportOption();
    } else if (currentEditingMode_ == "scroll") {
        // The scroll drag is measured from the offset at touch-down.
        valueOffset_ = baseClass_.valueOffset;
        baseClass_.isScrollbarActive = true;
    }
    MOQWrappedViewBase& b = baseClass_;
    // Every row is deactivated first, so at most one row ends up active.
    const std::size_t rows = b.rowCount(b.dynamicHotspotSliderPaths.size());
    for (std::size_t i = 0; i < rows; ++i) b.isParameterActive[i] = false;
    for (std::size_t i = 0; i < rows; ++i) {
        if (currentEditingMode_ == "value" + std::to_string(i)) {
            b.isParameterActive[i] = true;
            valueParameter_ = b.values[i];
            break;
        }
        if (currentEditingMode_ == "midi" + std::to_string(i)) {
            b.isParameterActive[i] = true;
            b.isMIDIActive[i] = true;
            // The MIDI drag starts from the controller number scaled to 0 to 1; for example, 64
            // gives about 0.504.
            valueParameter_ = CGFloat(b.controllers[i]) / 127.0;
            break;
        }
    }
    setNeedsDisplay();
}

void MOQWrappedView::touchesMoved(const UITouch& touch) {
    MOQWrappedViewBase& b = baseClass_;
    // Because scaler equals the width factor, dx is the design-unit move itself, while dy is
    // scaled by width over height.
    scaler = b.scaling.width;
    const CGPoint p = toDesign(touch.location);
    const CGFloat dx = (p.x - startLocation_.x) / b.scaling.width * scaler;
    const CGFloat dy = (p.y - startLocation_.y) / b.scaling.height * scaler;
    // Moving up or left gives a negative drag. This raises values, since every edit subtracts the
    // drag, and lowers the scroll offset, which adds it.
    const float drag = float(dy - dx) / 2;
    if (!std::isfinite(drag)) return; // nothing that is not a number reaches a value

    if (currentEditingMode_ == "scroll") {
        // For example, a drag of 100 moves the offset by 0.2; the option callback fires on every
        // move.
        const float s = limit(drag / 500, -1.0f, 1.0f);
        b.valueOffset = limit<CGFloat>(valueOffset_ + s, 0, 1);
        reportOption();
    }

    // Scroll mode also reaches this point, where no row matches its mode.
    auto list = parameters();
    // If the list has grown since the arrays were built, they are rebuilt; any other mismatch ends
    // the move without a redraw.
    if (list.size() > b.dynamicHotspotSliderPaths.size()) b.initializeArrays();
    if (list.size() != b.dynamicHotspotSliderPaths.size()) {
        safeprint("MOQWrappedView::ERROR: The parameter count does not fit the controls count.");
        return;
    }
    const std::size_t rows = b.rowCount(list.size());
    for (std::size_t i = 0; i < rows; ++i) {
        if (currentEditingMode_ == "value" + std::to_string(i)) {
            const AUParameter& param = *list[i];
            // Coarser parameters react faster. A drag of -40 gives -4 for a boolean (clamped to
            // -1, a full swing), -0.8 for an indexed unit and -0.2 for any other unit.
            const float divisor = param.unit() == kAudioUnitParameterUnit_Boolean   ? 10.0f
                                  : param.unit() == kAudioUnitParameterUnit_Indexed ? 50.0f
                                                                                    : 200.0f;
            float v = drag / divisor;
            // A read-only parameter changes nothing; the delegate receives its current value
            // instead.
            if ((param.flags() & kAudioUnitParameterFlag_IsWritable) == 0) {
                if (auto d = delegate.lock()) d->onMOQWrappedViewParameterReadOnly(std::int64_t(i), param.value());
                continue;
            }
            v = limit(v, -1.0f, 1.0f);
            b.values[i] = limit<CGFloat>(valueParameter_ - v, 0, 1);
            // The list is read again after the write, and the index is checked against the new
            // list before use.
            list = parameters();
            if (i >= list.size()) {
                safeprint("MOQWrappedView::ERROR: The parameter index exceeds the available count.");
                return;
            }
            float real = normalValueToReal(float(b.values[i]), list[i]->minValue(), list[i]->maxValue());
            // Indexed values are cut toward zero; for example, 0.5 in 0 to 3 gives 1.5 and then 1.
            if (list[i]->unit() == kAudioUnitParameterUnit_Indexed) real = std::trunc(real);
            if (auto d = delegate.lock()) d->onMOQWrappedViewParameter(std::int64_t(i), real);
            break;
        }
        if (currentEditingMode_ == "midi" + std::to_string(i)) {
            // For example, a start of 64 (about 0.504) and a drag of -40 give v -0.1, a value of
            // about 0.604 and controller 76.
            const float v = limit(drag / 400, -1.0f, 1.0f);
            const CGFloat value = limit<CGFloat>(valueParameter_ - v, 0, 1);
            b.controllers[i] = std::int64_t(value * 127.0); // toward zero
            reportOption();
            break;
        }
    }
    setNeedsDisplay();
}

void MOQWrappedView::touchesEnded(const UITouch&) {
    // No final value is applied at release; the last move stands.
    isLocked_ = false;
    MOQWrappedViewBase& b = baseClass_;
    if (currentEditingMode_ == "scroll") b.isScrollbarActive = false;
    const std::size_t rows = b.rowCount(b.dynamicHotspotSliderPaths.size());
    for (std::size_t i = 0; i < rows; ++i) {
        b.isParameterActive[i] = false;
        b.isMIDIActive[i] = false;
    }
    currentEditingMode_.clear();
    setTouchesLocked(false);
    setNeedsDisplay();
}

bool MOQWrappedView::gestureRecognizerShouldBegin(UIGestureRecognizer&) { return currentEditingMode_.empty(); }

void MOQWrappedView::touchesCancelled(const UITouch& touch) {
    isLocked_ = false;
    // A cancel ends the touch exactly like a release.
    touchesEnded(touch);
    setTouchesLocked(false);
}
