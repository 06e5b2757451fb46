#pragma once
// The ten-knob face's state and drawing: a frame, ten knobs "param 1" to "param 10",
// a "bypass" button and the title, in a 512 x 340 design fitted into the view;
// every pass rebuilds the twelve hotspots and stores the scale. GUI thread only.

#include "platform/ui/UIBezierPath.h"
#include "platform/ui/UIColor.h"
#include "ui/views/AudioUnitViewControllerBase.h"
#include "ui/views/ResizingBehavior.h"

#include <array>
#include <memory>
#include <string>

class MOQTemplateViewBase {
public:
    using ResizingBehavior = views::ResizingBehavior;
    using ResizingBehavior0 = views::ResizingBehavior;
    static constexpr int kKnobs = 10;

    MOQTemplateViewBase() = default;
    virtual ~MOQTemplateViewBase() = default;

    std::weak_ptr<AudioUnitViewControllerBase> viewController;
    std::shared_ptr<AUAudioUnit> audioUnit() const;

    UIColor colorContrast{0, 0, 0, 1};
    UIColor colorContrastInverted{1, 1, 1, 1};
    UIColor colorMain{0.753, 0.753, 0.753, 1};
    UIColor colorHotspots{0.555, 0.8, 0.32, 0.187};
    UIColor colorActive{0.734, 0.26, 0.26, 1};
    bool isBypassActive = false;
    bool isParam1Active = false, isParam2Active = false, isParam3Active = false, isParam4Active = false,
         isParam5Active = false, isParam6Active = false, isParam7Active = false, isParam8Active = false,
         isParam9Active = false, isParam10Active = false;
    bool isBypassSelected = false;
    bool isParam1Selected = false, isParam2Selected = false, isParam3Selected = false, isParam4Selected = false,
         isParam5Selected = false, isParam6Selected = false, isParam7Selected = false, isParam8Selected = false,
         isParam9Selected = false, isParam10Selected = false;
    UIBezierPath hotspotParam1Path, hotspotParam2Path, hotspotParam3Path, hotspotParam4Path, hotspotParam5Path,
        hotspotParam6Path, hotspotParam7Path, hotspotParam8Path, hotspotParam9Path, hotspotParam10Path;
    UIBezierPath hotspotBypassPath;
    UIBezierPath hotspotCaptionPath;
    CGFloat valueParam1 = 0.5, valueParam2 = 0.5, valueParam3 = 0.5, valueParam4 = 0.5, valueParam5 = 0.5,
            valueParam6 = 0.5, valueParam7 = 0.5, valueParam8 = 0.5, valueParam9 = 0.5, valueParam10 = 0.5;
    CGSize viewScale{0, 0};
    // Where the last fit placed the design in the view, stored with `viewScale`:
    // touches subtract it, so they hit what is drawn in a view of any shape.
    CGPoint viewOrigin{0, 0};

    // Knob n (1 to 10) by number, for code that walks the knobs.
    bool& isParamActive(int n);
    bool& isParamSelected(int n);
    CGFloat& valueParam(int n);
    UIBezierPath& hotspotParamPath(int n);

    static CGRect apply(ResizingBehavior behavior, CGRect rect, CGRect target);
    // As above, storing the factors (and the fitted origin) in `instance`.
    static CGRect apply(ResizingBehavior0 behavior, CGRect rect, CGRect target, MOQTemplateViewBase& instance);

    virtual void drawMain(CGRect frame = CGRectMake(0, 0, 512, 340),
                          ResizingBehavior0 resizing = ResizingBehavior0::aspectFit);
    virtual void drawSymbolKnob(CGRect frame = CGRectMake(0, 0, 90, 90),
                                ResizingBehavior resizing = ResizingBehavior::aspectFit, CGFloat value = 0,
                                const std::string& label = "parameter", bool isSelected = false);
    virtual void drawSymbolButton(CGRect frame = CGRectMake(0, 0, 86, 38),
                                  ResizingBehavior resizing = ResizingBehavior::aspectFit, bool isSelected = false,
                                  const std::string& label = "button");
};

namespace views {
// A knob's value text: the hundredfold rounded half away from zero; empty when that
// is not finite or outside the range of a 64-bit integer.
std::string knobValueText(CGFloat value);
} // namespace views
