#pragma once
// The ten-knob face's control: touches on a knob drag its value (0 to 1, address
// 1 to 10), a touch on the bypass button toggles it (address 0); the delegate
// hears each change and the control sends its control events. GUI thread only.

#include "platform/ui/UIView.h"
#include "ui/views/MOQTemplateViewBase.h"

#include <cstdint>
#include <memory>
#include <string>

class MOQTemplateViewDelegate {
public:
    virtual ~MOQTemplateViewDelegate() = default;
    virtual void onMOQTemplateViewParameter(std::int64_t address, float value) = 0;
};

class MOQTemplateView : public UIControl {
    Q_OBJECT
public:
    explicit MOQTemplateView(QWidget* parent = nullptr);

    std::weak_ptr<MOQTemplateViewDelegate> delegate;

    // Also hands the controller to the drawing object.
    void setViewController(std::weak_ptr<AudioUnitViewControllerBase> controller);
    std::shared_ptr<AudioUnitViewControllerBase> viewController() const { return viewController_.lock(); }
    std::shared_ptr<AUAudioUnit> audioUnit() const;

    void setFocus(bool focus);
    // Contrast grey 1 - contrast (also the main colour), inverted grey `contrast`.
    void setContrast(CGFloat contrast);
    // Address 0: bypass on for exactly 1.0; 1 to 10: the knob's value, unclamped.
    // Logs every call to standard output.
    void setParameter(std::int64_t address, float value);

    const MOQTemplateViewBase& baseClass() const { return baseClass_; }
    MOQTemplateViewBase& baseClass() { return baseClass_; }
    const std::string& hotspotMode() const { return hotspotMode_; }

    void draw(CGRect rect) override;
    void touchesBegan(const UITouch& touch) override;
    void touchesMoved(const UITouch& touch) override;
    void touchesEnded(const UITouch& touch) override;
    void touchesCancelled(const UITouch& touch) override;
    // A touch on a hotspot (bypass, a knob, the caption) keeps its drag.
    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;

private:
    void setHotspotMode(CGPoint location);
    static bool hitTest(CGPoint location, const UIBezierPath& path) { return path.containsPoint(location); }
    std::optional<CGPoint> toDesign(CGPoint location) const;
    int knob() const; // 1 to 10 in a knob's mode, else 0
    void setTouchesLocked(bool locked);

    std::weak_ptr<AudioUnitViewControllerBase> viewController_;
    MOQTemplateViewBase baseClass_;
    std::string hotspotMode_;
    CGPoint startLocation_{0, 0};
    CGFloat startValue_ = 0;
    CGFloat scaler_ = 1.0;
    CGFloat savedValue_ = 0;
    std::int64_t lastIndex_ = 0;
};
