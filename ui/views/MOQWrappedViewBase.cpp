/*
 * Draws a scrollable list of audio unit parameters as vector shapes in a fixed design space 512
 * units wide, and records the touch hotspots on each pass. draw fits the design into the view and
 * stores the scale and origin. It then sizes the per-parameter lists from the view controller and
 * lays out the frame, titles, scroll view and scroll bar. Last, it writes the row hotspots and the
 * fixed hotspots. Each *Symbol method opens with beginSymbol, which saves the graphics state and
 * maps its own design rectangle onto the given frame, and ends by restoring that state, so nested
 * drawGroup calls keep saves and restores paired. The per-parameter vectors are indexed together,
 * and rowCount keeps loops within the shortest of them.
 */
#include "ui/views/MOQWrappedViewBase.h"

#include "platform/foundation/CLocale.h"
#include "platform/ui/CGContext.h"
#include "support/Extensions.h"
#include "ui/views/SymbolText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

// Fixed palette; green is the default for colorEmphasize.
const UIColor MOQWrappedViewBase::green{0.489, 0.791, 0.152, 1.0};
const UIColor MOQWrappedViewBase::blue{0.108, 0.592, 0.778, 1.0};
const UIColor MOQWrappedViewBase::orange{0.846, 0.385, 0.134, 1.0};
const UIColor MOQWrappedViewBase::pink{0.777, 0.206, 0.553, 1.0};
const UIColor MOQWrappedViewBase::yellow{0.831, 0.663, 0.217, 1.0};

namespace {
using views::drawSymbolText;
using views::namedFont;
using views::TextPlacement;
using RB = views::ResizingBehavior;

// Width of the whole design; its height is mainViewHeight.
constexpr CGFloat kDesignWidth = 512.0;
// Width of the scroll view and of every row drawn in it.
constexpr CGFloat kListWidth = 400.0;

// A group: clipped to `box`, drawn by `draw` into (0, 0, width, height).
template <class Draw>
void drawGroup(CGContext& context, const CGRect& box, Draw&& draw) {
    // The clip is applied before the translation, so `box` is in the caller's coordinates, and
    // restoring the state ends both the clip and the shift.
    context.saveGState();
    context.clipToRect(box);
    context.translateBy(box.origin.x, box.origin.y);
    draw(CGRectMake(0, 0, box.size.width, box.size.height));
    context.restoreGState();
}

void strokeRounded(const CGRect& rect, CGFloat radius, const UIColor& color, CGFloat width, bool roundCaps,
                   bool roundJoins) {
    UIBezierPath path = UIBezierPath::bezierPathWithRoundedRect(rect, radius);
    path.lineWidth = width;
    if (roundCaps) path.lineCapStyle = kCGLineCapRound;
    if (roundJoins) path.lineJoinStyle = kCGLineJoinRound;
    color.setStroke();
    path.stroke();
}

void fillRounded(const CGRect& rect, CGFloat radius, const UIColor& color) {
    color.setFill();
    UIBezierPath::bezierPathWithRoundedRect(rect, radius).fill();
}

// A closed triangle, filled and stroked with round caps and joins, line width 2.
void drawTriangle(CGPoint a, CGPoint b, CGPoint c, const UIColor& color) {
    UIBezierPath path;
    path.moveToPoint(a);
    path.addLineToPoint(b);
    path.addLineToPoint(c);
    path.closePath();
    path.lineWidth = 2;
    path.lineCapStyle = kCGLineCapRound;
    path.lineJoinStyle = kCGLineJoinRound;
    color.setFill();
    path.fill();
    color.setStroke();
    path.stroke();
}
} // namespace

namespace views {
std::string shortestFloatText(float value) {
    char buffer[64];
    // Without a format argument, to_chars writes the shortest text that reads back as the same
    // float, e.g. 0.1f gives "0.1" and 1e20f gives "1e+20".
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // An empty string on conversion failure, so labels then show only the unit text.
    if (ec != std::errc()) return {};
    std::string text(buffer, end);
    // The test also passes over exponent forms and "inf"/"nan" (each contains an n), so only plain
    // integers such as "96" gain the suffix.
    if (text.find_first_of(".en") == std::string::npos) text += ".0"; // whole numbers: 1.0, -96.0
    return text;
}
} // namespace views

MOQWrappedViewBase::MOQWrappedViewBase() = default;

void MOQWrappedViewBase::initializeArrays() {
    // A controller that has already gone leaves every list empty, and rowCount then yields no
    // rows.
    auto controller = viewController.lock();
    if (!controller) {
        safeprint("ERROR: View controller is nil yet.");
        return;
    }
    // Once the lists have entries this returns at once, so later calls do not resize them.
    if (!dynamicHotspotSliderPaths.empty()) return;
    const std::size_t n = controller->getParameters().size();
    for (std::size_t i = 0; i < n; ++i) {
        dynamicHotspotSliderPaths.emplace_back();
        dynamicHotspotMIDIPaths.emplace_back();
        values.push_back(0.0);
        // Default controller numbers start at 16: parameter 0 gets CC 16 and parameter 3 gets CC
        // 19.
        controllers.push_back(std::int64_t(i) + 16);
        isMIDIActive.push_back(false);
        isParameterActive.push_back(false);
    }
}

// Taking the minimum lets loops index every per-parameter vector without going past the end of any
// of them.
std::size_t MOQWrappedViewBase::rowCount(std::size_t parameterCount) const {
    return std::min({parameterCount, values.size(), isParameterActive.size(), isMIDIActive.size(), controllers.size(),
                     dynamicHotspotSliderPaths.size(), dynamicHotspotMIDIPaths.size()});
}

// Pads to three digits and clamps to 0–127: 5 gives "005", 42 gives "042", 200 gives "127" and −1
// gives "000".
std::string MOQWrappedViewBase::formatDigits(std::int64_t value) const {
    if (value < 0) return "000";
    if (value <= 9) return "00" + std::to_string(value);
    if (value <= 99) return "0" + std::to_string(value);
    if (value <= 127) return std::to_string(value);
    return "127";
}

std::string MOQWrappedViewBase::formatFloat3(CGFloat value) const { return foundation::formatC("%.3f", value); }

CGRect MOQWrappedViewBase::applyScaling(CGRect rect, CGRect target, ResizingBehavior scale) const {
    return views::fitRect(rect, target, scale);
}

CGRect MOQWrappedViewBase::applyScalingGlobal(CGRect rect, CGRect target, ResizingBehavior scale) {
    // The stored factors and origin are what the touch handling uses to map view points back into
    // design units.
    return views::fitRect(rect, target, scale, &scaling, &scalingOrigin);
}

void MOQWrappedViewBase::draw(CGRect frame, ResizingBehavior) {
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    context->saveGState();
    // Example: a 1024 × 768 frame gives factors 2 and 1.5, so aspect fit uses 1.5, and the 768 ×
    // 768 result starts at x = 128.
    const CGRect resized = applyScalingGlobal(CGRectMake(0, 0, kDesignWidth, mainViewHeight), frame, RB::aspectFit);
    context->translateBy(resized.origin.x, resized.origin.y);
    // Under aspect fit both factors are equal, so the design keeps its proportions.
    context->scaleBy(resized.size.width / kDesignWidth, resized.size.height / mainViewHeight);

    auto controller = viewController.lock();
    if (controller) {
        const auto parameters = controller->getParameters();
        // Lists sized before the first pass that has parameters: a row without entries is not drawn.
        if (parameters.size() > dynamicHotspotSliderPaths.size()) initializeArrays();
        // Six parameters give 6 × 90 = 540 units of content. With no parameters the content height
        // falls back to the viewport height, which keeps the ratio below at 1 rather than a
        // division by zero.
        const CGFloat height = CGFloat(parameters.size()) * itemHeight;
        scrollviewContentHeight = height == 0 ? scrollviewHeight : height;
    } else {
        safeprint("WrappedViewBase::ERROR: View controller is nil.");
    }

    // With 540 units of content, ratio = 400 / 540 ≈ 0.74 and the thumb is 346 × 0.74 ≈ 256 units
    // tall.
    const CGFloat ratio = scrollviewHeight / scrollviewContentHeight;
    const CGFloat thumbHeight = scrollbarInternalHeight * ratio;
    // valueOffset runs from the top of the list at 0 to its end at 1. With 540 units of content
    // and valueOffset 0.5, the list moves up by 70.
    const CGFloat listOffset = (scrollviewHeight - scrollviewContentHeight) * valueOffset;
    // The bar group moves with the scroll position. In the same case, 71 + 170 − 128 ≈ 113.
    const CGFloat barTop = topOffset + 340 * valueOffset - thumbHeight * valueOffset;

    strokeRounded(CGRectMake(31.5, 58, 448, frameHeight), 5, colorContrast, 2, true, true);

    drawGroup(*context, CGRectMake(40, topOffset, kListWidth, scrollviewHeight),
              [&](CGRect f) { drawScrollviewSymbol(f, RB::stretch); });
    // A ratio above 1 means the list is shorter than the viewport, e.g. three rows give 270 units,
    // and the bar is then drawn in its inactive colour.
    drawGroup(*context, CGRectMake(440, barTop, 32, scrollviewHeight),
              [&](CGRect f) { drawScrollbarSymbol(f, RB::stretch, ratio > 1 ? false : isScrollbarActive); });

    // The tap area for this button is set in drawSymbolHotspots, slightly larger than the outline
    // drawn here.
    if (isExpertButtonVisible) {
        const CGRect button = CGRectMake(208.25, 22.75, 82, 22);
        strokeRounded(button, 3, colorEmphasize, 0.5, true, true);
        drawSymbolText("EXPERT EDIT", button, namedFont("HelveticaNeue-CondensedBold", 9), colorEmphasize,
                       NSTextAlignmentCenter, TextPlacement::middle);
    }
    drawSymbolText(valueLabelName, CGRectMake(294, 20, 186, 25), namedFont("HelveticaNeue-CondensedBold", 16),
                   colorEmphasize, NSTextAlignmentRight, TextPlacement::bottom);
    drawSymbolText("MOQ LABORATORY : ", CGRectMake(31, 27, 164, 18), namedFont("HelveticaNeue-CondensedBold", 16),
                   colorContrast, NSTextAlignmentLeft, TextPlacement::bottom);

    if (controller) {
        const std::size_t rows = rowCount(controller->getParameters().size());
        for (std::size_t i = 0; i < rows; ++i) {
            // Row i starts at topOffset + 90i + listOffset. Row 2 with listOffset −70 starts at 71
            // + 180 − 70 = 181, so its slider hotspot spans y 199 to 240.
            const CGFloat top = topOffset + CGFloat(i) * itemHeight + listOffset;
            dynamicHotspotSliderPaths[i] = UIBezierPath::bezierPathWithRect(CGRectMake(72, top + 18, 339, 41));
            dynamicHotspotMIDIPaths[i] = UIBezierPath::bezierPathWithRect(CGRectMake(330, top + 62, 81, 17));
        }
    }

    // The hotspot paths are built inside a clip to the design bounds, and that clip ends before
    // the final restore.
    context->saveGState();
    context->clipToRect(CGRectMake(0, 0, kDesignWidth, mainViewHeight));
    drawSymbolHotspots(CGRectMake(0, 0, kDesignWidth, mainViewHeight), RB::stretch);
    context->restoreGState();
    // Balances the save at the top of draw, undoing the fit transform.
    context->restoreGState();
}

void MOQWrappedViewBase::drawScrollviewSymbol(CGRect frame, ResizingBehavior) {
    // The design is 400 wide and one viewport tall, and the group below is moved by the same
    // offset draw computes, so the list scrolls inside this clip.
    if (!views::beginSymbol(CGRectMake(0, 0, kListWidth, scrollviewHeight), frame)) return;
    CGContext* context = UIGraphicsGetCurrentContext();
    const CGFloat listOffset = (scrollviewHeight - scrollviewContentHeight) * valueOffset;
    drawGroup(*context, CGRectMake(0, listOffset, kListWidth, scrollviewContentHeight),
              [&](CGRect f) { drawParametersCanvasSymbol(f, RB::stretch); });
    // Balances the save made by beginSymbol.
    context->restoreGState();
}

void MOQWrappedViewBase::drawScrollbarSymbol(CGRect frame, ResizingBehavior, bool isActive) {
    if (!views::beginSymbol(CGRectMake(0, 0, 32, scrollviewHeight), frame)) return;
    CGContext* context = UIGraphicsGetCurrentContext();
    const UIColor& c = isActive ? colorEmphasize : colorContrast;
    // Clamped to 1, so a list shorter than the viewport shows the thumb at its full internal
    // height.
    const CGFloat ratio = std::min<CGFloat>(1, scrollviewHeight / scrollviewContentHeight);
    const CGFloat thumbHeight = scrollbarInternalHeight * ratio;

    context->saveGState();
    // The thumb ends at 28 + thumbHeight, so this arrow's centre sits 12 units below it.
    context->translateBy(16, thumbHeight + 40);
    drawTriangle({0, 7}, {6.93, -3.5}, {-6.93, -3.5}, c);
    context->restoreGState();

    UIBezierPath thumb = UIBezierPath::bezierPathWithRoundedRect(CGRectMake(12, 28, 8, thumbHeight), 2);
    c.setFill();
    thumb.fill();
    thumb.lineWidth = 2;
    thumb.lineJoinStyle = kCGLineJoinRound;
    c.setStroke();
    thumb.stroke();

    context->saveGState();
    // The upper arrow is fixed, centred above the thumb's start at y 28.
    context->translateBy(16, 17);
    drawTriangle({0, -7}, {6.93, 3.5}, {-6.93, 3.5}, c);
    context->restoreGState();
    context->restoreGState();
}

void MOQWrappedViewBase::drawSymbolHotspots(CGRect frame, ResizingBehavior) {
    if (!views::beginSymbol(CGRectMake(0, 0, kDesignWidth, mainViewHeight), frame)) return;
    // Each hotspot is only rewritten when its condition holds, and otherwise keeps the path it
    // already had.
    if (isExpertButtonVisible) hotspotExpertPath = UIBezierPath::bezierPathWithRect(CGRectMake(207, 22, 84, 24));
    if (scrollviewHeight / scrollviewContentHeight < 1)
        hotspotScrollbarPath = UIBezierPath::bezierPathWithRect(CGRectMake(429, topOffset, 50, scrollviewHeight));
    hotspotScrollviewPath = UIBezierPath::bezierPathWithRect(CGRectMake(40, topOffset, kListWidth, scrollviewHeight));
    UIGraphicsGetCurrentContext()->restoreGState();
}

void MOQWrappedViewBase::drawParametersCanvasSymbol(CGRect frame, ResizingBehavior) {
    // The design height is the full content height, so row i's top is 90i with no scroll offset;
    // scrolling is applied by the caller's group.
    if (!views::beginSymbol(CGRectMake(0, 0, kListWidth, scrollviewContentHeight), frame)) return;
    CGContext* context = UIGraphicsGetCurrentContext();
    if (auto controller = viewController.lock()) {
        const auto parameters = controller->getParameters();
        const std::size_t rows = rowCount(parameters.size());
        for (std::size_t i = 0; i < rows; ++i) {
            const AUParameter& p = *parameters[i];
            // A parameter without the writable flag gets the neutral outline, unless it is active.
            const bool disabled = (p.flags() & kAudioUnitParameterFlag_IsWritable) == 0;
            const std::string unitName = p.unitName().value_or("");
            const std::string parameterLabel = std::to_string(p.address()) + " : " + p.displayName();
            // With controller 16 this reads "MIDI : CC 016".
            const std::string midiLabel = "MIDI : CC " + formatDigits(controllers[i]);
            const CGRect row = CGRectMake(0, itemHeight * CGFloat(i), kListWidth, itemHeight);
            // Switch rows take their state from values[i], where any nonzero value counts as on.
            if (p.unit() == kAudioUnitParameterUnit_Boolean) {
                drawGroup(*context, row, [&](CGRect f) {
                    drawParameterSwitchSymbol(f, RB::stretch, parameterLabel, midiLabel, isParameterActive[i],
                                              isMIDIActive[i], values[i] != 0, disabled);
                });
                continue;
            }
            const std::string minLabel = "(min) " + views::shortestFloatText(p.minValue()) + " " + unitName;
            const std::string maxLabel = views::shortestFloatText(p.maxValue()) + " " + unitName + " (max)";
            const float value = p.value();
            std::string valueLabel;
            if (p.unit() == kAudioUnitParameterUnit_Indexed) {
                const auto& strings = p.valueStrings();
                // The value names an entry only when it is finite and its truncation lies within
                // the list. For 2.0 with three names this gives "2.0 (third name)"; 5.0 falls back
                // to the number and the unit.
                const bool valid = std::isfinite(value) && std::trunc(value) >= 0 && strings &&
                                   std::trunc(value) < double(strings->size());
                valueLabel = valid ? views::shortestFloatText(value) + " (" +
                                         (*strings)[std::size_t(std::trunc(value))] + ")"
                                   : views::shortestFloatText(value) + " " + unitName;
            } else {
                // Other units show three decimals, e.g. 0.5 gives "0.500" followed by the unit
                // name.
                valueLabel = formatFloat3(value) + " " + unitName;
            }
            drawGroup(*context, row, [&](CGRect f) {
                drawParameterSliderSymbol(f, RB::stretch, minLabel, maxLabel, valueLabel, parameterLabel, midiLabel,
                                          isParameterActive[i], isMIDIActive[i], values[i], disabled);
            });
        }
    }
    context->restoreGState();
}

void MOQWrappedViewBase::drawArrows(const UIColor& color) {
    drawTriangle({291, 73}, {293.17, 70}, {288.83, 70}, color);
    drawTriangle({291, 63.5}, {293.17, 66.5}, {288.83, 66.5}, color);
    drawTriangle({375, 72}, {377.17, 69}, {372.83, 69}, color);
    drawTriangle({375, 62.5}, {377.17, 65.5}, {372.83, 65.5}, color);
}

void MOQWrappedViewBase::drawParameterSliderSymbol(CGRect frame, ResizingBehavior, const std::string& valueLabelMin,
                                                   const std::string& valueLabelMax,
                                                   const std::string& valueLabelValue,
                                                   const std::string& valueLabelParameter,
                                                   const std::string& valueLabelMIDI, bool isActive,
                                                   bool isMidiActive, CGFloat value, bool disabled) {
    if (!views::beginSymbol(CGRectMake(0, 0, kListWidth, itemHeight), frame)) return;
    CGContext* context = UIGraphicsGetCurrentContext();
    const UIColor arrowColor = colorEmphasize.withAlphaComponent(0.3);
    // Active takes priority over disabled, so a touched read-only row still shows the signal
    // colour.
    const UIColor& outline = isActive ? colorSignal : (disabled ? colorContrast : colorEmphasize);
    strokeRounded(CGRectMake(7, 5, 388, 80), 5, outline, 2, true, true);
    const UIFont small = namedFont("HelveticaNeue", 11);
    drawSymbolText(valueLabelMin, CGRectMake(33, 18, 120, 11), small, colorContrast, NSTextAlignmentLeft,
                   TextPlacement::middle);
    drawSymbolText(valueLabelMax, CGRectMake(248, 18, 120, 11), small, colorContrast, NSTextAlignmentRight,
                   TextPlacement::middle);
    drawSymbolText(valueLabelParameter, CGRectMake(33, 63, 254, 13), namedFont("HelveticaNeue", 13), colorEmphasize,
                   NSTextAlignmentLeft, TextPlacement::middle);
    drawSymbolText(valueLabelValue, CGRectMake(101, 18, 200, 11), small, colorEmphasize, NSTextAlignmentCenter,
                   TextPlacement::middle);
    // The MIDI label and arrows appear only in MIDI mode; the hotspot path for them is set by draw
    // either way.
    if (useMIDI) {
        drawSymbolText(valueLabelMIDI, CGRectMake(208, 63, 160, 11), small, isMidiActive ? colorSignal : colorEmphasize,
                       NSTextAlignmentRight, TextPlacement::middle);
        drawArrows(arrowColor);
    }
    // The slider is drawn from values[i], while the label above shows the parameter's own value.
    drawGroup(*context, CGRectMake(33, 30, 339, 30), [&](CGRect f) { drawSliderSymbol(f, RB::stretch, value); });
    context->restoreGState();
}

void MOQWrappedViewBase::drawParameterSwitchSymbol(CGRect frame, ResizingBehavior,
                                                   const std::string& valueLabelParameter,
                                                   const std::string& valueLabelMIDI, bool isActive, bool isMidiActive,
                                                   bool value, bool disabled) {
    if (!views::beginSymbol(CGRectMake(0, 0, kListWidth, itemHeight), frame)) return;
    CGContext* context = UIGraphicsGetCurrentContext();
    const UIColor arrowColor = colorContrast.withAlphaComponent(0.3);
    const UIColor& outline = isActive ? colorSignal : (disabled ? colorContrast : colorEmphasize);
    strokeRounded(CGRectMake(7, 5, 388, 80), 5, outline, 2, true, true);
    drawSymbolText(valueLabelParameter, CGRectMake(33, 58, 254, 13), namedFont("HelveticaNeue", 13), colorEmphasize,
                   NSTextAlignmentLeft, TextPlacement::middle);
    if (useMIDI) {
        drawSymbolText(valueLabelMIDI, CGRectMake(208, 63, 160, 11), namedFont("HelveticaNeue", 11),
                       isMidiActive ? colorSignal : colorEmphasize, NSTextAlignmentRight, TextPlacement::middle);
        drawArrows(arrowColor);
    }
    context->saveGState();
    // The translation plus the group origin puts the switch at (168, 30) in row units.
    context->translateBy(135, 91);
    drawGroup(*context, CGRectMake(33, -61, 66, 30), [&](CGRect f) { drawSwitchSymbol(f, RB::stretch, value); });
    context->restoreGState();
    context->restoreGState();
}

void MOQWrappedViewBase::drawSliderSymbol(CGRect frame, ResizingBehavior, CGFloat valueSlider) {
    if (!views::beginSymbol(CGRectMake(0, 0, 339, 30), frame)) return;
    const UIColor track = colorEmphasize.withAlphaComponent(0.3);
    // The knob moves over 321 units: value 0 puts it at x 2, and value 1 puts it at x 323, with
    // its 14-unit width ending at 337.
    const CGFloat knobX = 2 + 321 * valueSlider;
    UIBezierPath trackPath = UIBezierPath::bezierPathWithRoundedRect(CGRectMake(1, 10, 335, 8), 4);
    trackPath.lineWidth = 2;
    track.setStroke();
    trackPath.stroke();
    UIBezierPath knob = UIBezierPath::bezierPathWithRoundedRect(CGRectMake(knobX, 1, 14, 27), 5);
    colorEmphasize.setFill();
    knob.fill();
    knob.lineWidth = 2;
    track.setStroke();
    knob.stroke();
    // The filled part of the track runs from x 1 for knobX units, ending just under the knob.
    fillRounded(CGRectMake(1, 10, knobX, 8), 4, track);
    UIGraphicsGetCurrentContext()->restoreGState();
}

void MOQWrappedViewBase::drawSwitchSymbol(CGRect frame, ResizingBehavior, bool isSwitchOn) {
    if (!views::beginSymbol(CGRectMake(0, 0, 66, 30), frame)) return;
    const UIColor& solid = isSwitchOn ? colorEmphasize : colorContrast;
    const UIColor outline = solid.withAlphaComponent(0.3);
    UIBezierPath body = UIBezierPath::bezierPathWithRoundedRect(CGRectMake(6, 4, 56, 20), 5);
    body.lineWidth = 2;
    outline.setStroke();
    body.stroke();
    // The knob sits right when on and left when off. The label is placed on the opposite side, at
    // 16 or 32.
    UIBezierPath knob = UIBezierPath::bezierPathWithRoundedRect(CGRectMake(isSwitchOn ? 42 : 7, 4, 19, 20), 5);
    solid.setFill();
    knob.fill();
    knob.lineWidth = 2;
    outline.setStroke();
    knob.stroke();
    drawSymbolText(isSwitchOn ? "ON" : "OFF", CGRectMake(isSwitchOn ? 16 : 32, 8, 24, 11),
                   UIFont::systemFontOfSize(11), solid, NSTextAlignmentLeft, TextPlacement::middle);
    UIGraphicsGetCurrentContext()->restoreGState();
}
