#pragma once
// The parameter list's state and drawing: design geometry (512 x 512 units), colours,
// one entry per parameter (normalised value, active flags, MIDI controller number,
// hotspot paths) and the drawing of frame, titles, scroll view, rows and scroll
// bar. A drawing pass also stores the scale and the hotspots the touch handling
// reads. GUI thread only.

#include "platform/ui/UIBezierPath.h"
#include "platform/ui/UIColor.h"
#include "ui/views/AudioUnitViewControllerBase.h"
#include "ui/views/ResizingBehavior.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr CGFloat VIEWHEIGHT = 512.0;

class MOQWrappedViewBase {
public:
    using ResizingBehavior = views::ResizingBehavior;

    static const UIColor green;
    static const UIColor blue;
    static const UIColor orange;
    static const UIColor pink;
    static const UIColor yellow;

    MOQWrappedViewBase();
    virtual ~MOQWrappedViewBase() = default;

    std::weak_ptr<AudioUnitViewControllerBase> viewController;
    bool useMIDI = false;
    UIColor colorSignal{1.0, 0.3, 0.3, 1.0};
    UIColor colorContrast{0.772, 0.772, 0.772, 1.0};
    UIColor colorHotspots{0.652, 0.8, 0.32, 0.204};
    std::string valueLabelName = "MOQ ORNITONE";
    UIColor colorEmphasize = green;
    const CGFloat mainViewHeight = VIEWHEIGHT;
    const CGFloat scrollviewHeight = 400.0;
    CGFloat scrollbarInternalHeight = 346.0;
    CGFloat frameHeight = 426.5;
    CGFloat scrollviewContentHeight = 800.0;
    const CGFloat topOffset = 71.0;
    const CGFloat itemHeight = 90.0;
    bool isExpertButtonVisible = false;
    bool isScrollbarActive = false;
    CGFloat valueOffset = 0.0;
    std::vector<CGFloat> values;
    std::vector<bool> isParameterActive;
    std::vector<bool> isMIDIActive;
    std::vector<std::int64_t> controllers;
    std::vector<UIBezierPath> dynamicHotspotSliderPaths;
    std::vector<UIBezierPath> dynamicHotspotMIDIPaths;
    UIBezierPath hotspotSeriesPath;
    UIBezierPath hotspotNamePath;
    UIBezierPath hotspotExpertPath;
    UIBezierPath hotspotScrollbarPath;
    UIBezierPath hotspotScrollviewPath;
    CGSize scaling{1.0, 1.0};
    // Where the last pass placed the fitted design in the view: touches subtract it
    // before dividing by `scaling`, so they hit what is drawn in any view shape.
    CGPoint scalingOrigin{0.0, 0.0};

    // Sizes the per-parameter lists once from the view controller's parameters.
    virtual void initializeArrays();
    // Three digits: "000" below 0, "127" above 127.
    virtual std::string formatDigits(std::int64_t value) const;
    // "%.3f" in the C locale.
    virtual std::string formatFloat3(CGFloat value) const;

    virtual void draw(CGRect frame, ResizingBehavior resizing = ResizingBehavior::aspectFit);
    virtual void drawScrollbarSymbol(CGRect frame = CGRectMake(0, 0, 32, 400),
                                     ResizingBehavior resizing = ResizingBehavior::aspectFit, bool isActive = false);
    virtual void drawScrollviewSymbol(CGRect frame = CGRectMake(0, 0, 400, 400),
                                      ResizingBehavior resizing = ResizingBehavior::aspectFit);
    virtual void drawParametersCanvasSymbol(CGRect frame = CGRectMake(0, 0, 400, 800),
                                            ResizingBehavior resizing = ResizingBehavior::aspectFit);
    virtual void drawParameterSwitchSymbol(CGRect frame, ResizingBehavior resizing,
                                           const std::string& valueLabelParameter, const std::string& valueLabelMIDI,
                                           bool isActive, bool isMidiActive, bool value, bool disabled);
    virtual void drawSliderSymbol(CGRect frame = CGRectMake(0, 0, 339, 30),
                                  ResizingBehavior resizing = ResizingBehavior::aspectFit, CGFloat valueSlider = 0.5);
    virtual void drawParameterSliderSymbol(CGRect frame, ResizingBehavior resizing, const std::string& valueLabelMin,
                                           const std::string& valueLabelMax, const std::string& valueLabelValue,
                                           const std::string& valueLabelParameter, const std::string& valueLabelMIDI,
                                           bool isActive, bool isMidiActive, CGFloat value, bool disabled);
    virtual void drawSwitchSymbol(CGRect frame = CGRectMake(0, 0, 66, 30),
                                  ResizingBehavior resizing = ResizingBehavior::aspectFit, bool isSwitchOn = false);
    virtual void drawSymbolHotspots(CGRect frame = CGRectMake(0, 0, 512, 512),
                                    ResizingBehavior resizing = ResizingBehavior::aspectFit);

    CGRect applyScaling(CGRect rect, CGRect target, ResizingBehavior scale = ResizingBehavior::aspectFit) const;
    // As applyScaling, and stores the factors in `scaling`.
    CGRect applyScalingGlobal(CGRect rect, CGRect target, ResizingBehavior scale = ResizingBehavior::aspectFit);

    // Rows that have per-parameter entries (the parameter count, once the lists are sized).
    std::size_t rowCount(std::size_t parameterCount) const;

private:
    void drawArrows(const UIColor& color);
};

namespace views {
// The shortest text that reads back as the same 32-bit float, with ".0" for whole numbers.
std::string shortestFloatText(float value);
} // namespace views
