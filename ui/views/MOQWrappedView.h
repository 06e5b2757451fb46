#pragma once
// The parameter list control: draws its MOQWrappedViewBase and edits it from
// touches. A touch fixes an editing mode by the hotspot it hits (a row's slider
// or MIDI field, the scroll bar, the list); moves change the row's value, the
// scroll position or the MIDI controller number, and the delegate hears of each
// change. While a touch is down, values pushed by the view controller are ignored.
// GUI thread only.

#include "platform/ui/UIView.h"
#include "ui/views/AudioUnitViewControllerBase.h"
#include "ui/views/MOQWrappedViewBase.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>

class MOQWrappedViewDelegate {
public:
    virtual ~MOQWrappedViewDelegate() = default;
    // A writable parameter dragged to `value` (in its own range).
    virtual void onMOQWrappedViewParameter(std::int64_t index, float value) = 0;
    // A read-only parameter dragged: its current value.
    virtual void onMOQWrappedViewParameterReadOnly(std::int64_t index, float value) = 0;
    // The logo touched, the scroll bar or a MIDI field dragged; always 0 and 0.0.
    virtual void onMOQWrappedViewOption(std::int64_t address, float value) = 0;
};

class MOQWrappedView : public UIControl {
    Q_OBJECT
public:
    explicit MOQWrappedView(QWidget* parent = nullptr);

    std::weak_ptr<MOQWrappedViewDelegate> delegate;
    CGFloat scaler = 1.0;

    // Also hands the controller to the drawing object.
    void setViewController(std::weak_ptr<AudioUnitViewControllerBase> controller);
    std::shared_ptr<AudioUnitViewControllerBase> viewController() const { return viewController_.lock(); }

    // The contrast grey becomes 1 - contrast.
    void setContrast(CGFloat contrast);
    // Shows the value (in the parameter's range) of parameter `index`; ignored during a touch.
    void setParameter(std::int64_t index, float value);
    // The same for several (index, value) pairs in order, reading the parameter list once.
    void setParameters(std::span<const std::pair<std::int64_t, float>> values);
    // The first row with that MIDI controller number; -1 for 0 or none.
    std::int64_t getParameterForController(std::uint8_t controller) const;

    const MOQWrappedViewBase& baseClass() const { return baseClass_; }
    MOQWrappedViewBase& baseClass() { return baseClass_; }
    const std::string& currentEditingMode() const { return currentEditingMode_; }
    bool isLocked() const { return isLocked_; }

    static float realValueToNormal(float realVal, float minVal, float maxVal);
    static float normalValueToReal(float normalVal, float minVal, float maxVal);

    void draw(CGRect rect) override;
    void touchesBegan(const UITouch& touch) override;
    void touchesMoved(const UITouch& touch) override;
    void touchesEnded(const UITouch& touch) override;
    void touchesCancelled(const UITouch& touch) override;
    // A touch on a hotspot (a row's slider or MIDI field, the scroll bar, the logo)
    // keeps its drag; a drag that started elsewhere may move the whole view.
    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;

private:
    void setCurrentMode(CGPoint location);
    static bool hitTest(CGPoint location, const UIBezierPath& path) { return path.containsPoint(location); }
    CGPoint toDesign(CGPoint location) const;
    std::vector<std::shared_ptr<AUParameter>> parameters() const;
    // Shows one value; false when the arrays do not fit the list (logged).
    bool showValue(const std::vector<std::shared_ptr<AUParameter>>& list, std::int64_t index, float value);
    void setTouchesLocked(bool locked);
    void reportOption();

    std::weak_ptr<AudioUnitViewControllerBase> viewController_;
    bool isLocked_ = false;
    std::string currentEditingMode_;
    MOQWrappedViewBase baseClass_;
    CGPoint startLocation_{0, 0};
    CGFloat valueParameter_ = 0.0;
    CGFloat valueOffset_ = 0.0;
};
