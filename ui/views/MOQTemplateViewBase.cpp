/*
 * Draws the ten-knob face and rebuilds its touch hotspots. drawMain fits the 512 x 340 design into
 * the frame through apply, which also records viewScale and viewOrigin for the touch code. It then
 * draws the frame, the bypass button, the ten knobs from a fixed layout table and the title,
 * enlarging each symbol about its centre. After drawing, it replaces every hotspot path with a
 * rectangle in design units, so hit tests only mean something after a draw. The numbered accessors
 * map knob numbers 1 to 10 onto the separate per-knob fields.
 */
#include "ui/views/MOQTemplateViewBase.h"

#include "platform/ui/CGContext.h"
#include "ui/views/SymbolText.h"

#include <cmath>
#include <numbers>

namespace {
using RB = views::ResizingBehavior;

// A knob's place in the 512 x 340 design: the centre of its drawn symbol and the rectangle that
// touches must hit.
struct Knob {
    CGPoint centre;
    CGRect hotspot;
};
// Entry n - 1 holds knob n, in two rows of five at y 90 and 204. For example, knob 1 is centred at
// (77.5, 90) and is hit from x 33 to 121 and y 39 to 139.
constexpr std::array<Knob, MOQTemplateViewBase::kKnobs> kKnobLayout{{
    {{77.5, 90}, {{33, 39}, {88, 100}}},   {{165.5, 90}, {{121, 39}, {88, 100}}},
    {{253.5, 90}, {{209, 39}, {88, 100}}}, {{341.5, 90}, {{297, 39}, {88, 100}}},
    {{428.5, 90}, {{385, 39}, {88, 100}}}, {{77.5, 204}, {{33, 153}, {88, 100}}},
    {{165.5, 204}, {{121, 153}, {88, 100}}}, {{253.5, 204}, {{209, 153}, {88, 100}}},
    {{341.5, 204}, {{297, 153}, {88, 100}}}, {{428.5, 204}, {{385, 153}, {88, 100}}},
}};

// Draws a symbol enlarged by `scale` about `centre`, clipped to `box` around it.
template <class Draw>
void drawScaledAbout(CGContext& context, CGPoint centre, CGFloat scale, CGRect box, Draw&& draw) {
    // Two nested states are used: the outer one holds the move and scale about the centre, the
    // inner one the clip, so both are undone before the next symbol.
    context.saveGState();
    context.translateBy(centre.x, centre.y);
    context.scaleBy(scale, scale);
    context.saveGState();
    // The box is given around the centre (-45 to 45 for a knob) and clipped after scaling, so a
    // knob at 1.5 draws into 135 x 135 design units.
    context.clipToRect(box);
    context.translateBy(box.origin.x, box.origin.y);
    // The symbol receives a frame at the origin with the box's size, so it fills exactly the
    // clipped area.
    draw(CGRectMake(0, 0, box.size.width, box.size.height));
    context.restoreGState();
    context.restoreGState();
}
} // namespace

namespace views {
std::string knobValueText(CGFloat value) {
    // For example, 0.125 gives 12.5 and then 13, and -0.125 gives -13. NaN, infinities and
    // magnitudes of 2^63 or more give an empty label, which keeps llround inside its range.
    const double hundredfold = value * 100.0;
    // 2^63 is the first double past the 64-bit range.
    if (!std::isfinite(hundredfold) || std::fabs(hundredfold) >= 9223372036854775808.0) return {};
    return std::to_string(std::llround(hundredfold)); // halves away from zero
}
} // namespace views

std::shared_ptr<AUAudioUnit> MOQTemplateViewBase::audioUnit() const {
    auto controller = viewController.lock();
    return controller ? controller->getAudioUnit() : nullptr;
}

// n must be 1 to 10, and the same holds for the three accessors below. Each call rebuilds the
// table of field addresses and indexes it at n - 1, returning a reference so callers can also set
// the field.
bool& MOQTemplateViewBase::isParamActive(int n) {
    bool* flags[kKnobs] = {&isParam1Active, &isParam2Active, &isParam3Active, &isParam4Active, &isParam5Active,
                           &isParam6Active, &isParam7Active, &isParam8Active, &isParam9Active, &isParam10Active};
    return *flags[n - 1];
}

bool& MOQTemplateViewBase::isParamSelected(int n) {
    bool* flags[kKnobs] = {&isParam1Selected, &isParam2Selected, &isParam3Selected, &isParam4Selected,
                           &isParam5Selected, &isParam6Selected, &isParam7Selected, &isParam8Selected,
                           &isParam9Selected, &isParam10Selected};
    return *flags[n - 1];
}

CGFloat& MOQTemplateViewBase::valueParam(int n) {
    CGFloat* values[kKnobs] = {&valueParam1, &valueParam2, &valueParam3, &valueParam4, &valueParam5,
                               &valueParam6, &valueParam7, &valueParam8, &valueParam9, &valueParam10};
    return *values[n - 1];
}

UIBezierPath& MOQTemplateViewBase::hotspotParamPath(int n) {
    UIBezierPath* paths[kKnobs] = {&hotspotParam1Path, &hotspotParam2Path, &hotspotParam3Path, &hotspotParam4Path,
                                   &hotspotParam5Path, &hotspotParam6Path, &hotspotParam7Path, &hotspotParam8Path,
                                   &hotspotParam9Path, &hotspotParam10Path};
    return *paths[n - 1];
}

CGRect MOQTemplateViewBase::apply(ResizingBehavior behavior, CGRect rect, CGRect target) {
    return views::fitRect(rect, target, behavior);
}

CGRect MOQTemplateViewBase::apply(ResizingBehavior0 behavior, CGRect rect, CGRect target,
                                  MOQTemplateViewBase& instance) {
    // Both aliases name the same type, so this overload is chosen by its fourth argument alone. It
    // passes the addresses of viewScale and viewOrigin for fitRect to fill.
    return views::fitRect(rect, target, behavior, &instance.viewScale, &instance.viewOrigin);
}

void MOQTemplateViewBase::drawMain(CGRect frame, ResizingBehavior0 resizing) {
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    context->saveGState();
    // apply stores the scale and origin here, before any drawing, so touch conversion follows the
    // latest frame.
    const CGRect resized = apply(resizing, CGRectMake(0, 0, 512, 340), frame, *this);
    context->translateBy(resized.origin.x, resized.origin.y);
    // From here on, every coordinate is in design units; for example, a fitted rectangle of 1024 x
    // 680 makes both factors 2.
    context->scaleBy(resized.size.width / 512, resized.size.height / 340);

    UIBezierPath outline = UIBezierPath::bezierPathWithRoundedRect(CGRectMake(13.5, 19.5, 480, 300), 10);
    outline.lineWidth = 3;
    outline.lineCapStyle = kCGLineCapRound;
    outline.lineJoinStyle = kCGLineJoinRound;
    colorMain.setStroke();
    outline.stroke();

    // The bypass button is drawn at 1.5 while isBypassActive is set and at 1.1 otherwise, the same
    // as the knobs below.
    drawScaledAbout(*context, {89.9, 283.86}, isBypassActive ? 1.5 : 1.1, CGRectMake(-39, -15.51, 80, 32),
                    [&](CGRect f) { drawSymbolButton(f, RB::stretch, isBypassSelected, "bypass"); });
    for (int n = 1; n <= kKnobs; ++n) {
        drawScaledAbout(*context, kKnobLayout[n - 1].centre, isParamActive(n) ? 1.5 : 1.1,
                        CGRectMake(-45, -45, 90, 90), [&](CGRect f) {
                            drawSymbolKnob(f, RB::stretch, valueParam(n), "param " + std::to_string(n),
                                           isParamSelected(n));
                        });
    }
    views::drawSymbolText("MOQ 10 PARAMETERS", CGRectMake(237, 272, 220, 30),
                          views::namedFont("HelveticaNeue-CondensedBold", 22), colorMain, NSTextAlignmentRight,
                          views::TextPlacement::middle);

    // Hotspots are rebuilt after drawing, in design units and without the 1.1 or 1.5 enlargement,
    // so a knob's touch area does not grow while it is active.
    for (int n = 1; n <= kKnobs; ++n)
        hotspotParamPath(n) = UIBezierPath::bezierPathWithRect(kKnobLayout[n - 1].hotspot);
    // The bypass area, x 47 to 135 and y 267 to 302, lies around the button centred at (89.9,
    // 283.86).
    hotspotBypassPath = UIBezierPath::bezierPathWithRect(CGRectMake(47, 267, 88, 35));
    hotspotCaptionPath = UIBezierPath::bezierPathWithRect(CGRectMake(269, 271, 204, 30));
    context->restoreGState();
}

void MOQTemplateViewBase::drawSymbolKnob(CGRect frame, ResizingBehavior resizing, CGFloat value,
                                         const std::string& label, bool isSelected) {
    if (!views::beginSymbol(CGRectMake(0, 0, 90, 90), frame, resizing)) return;
    CGContext* context = UIGraphicsGetCurrentContext();

    // Maps 0 to 1 onto 145 to -145 degrees: 0 gives 145, 0.5 gives 0 (the pointer is left along
    // negative y), and 1 gives -145. Values outside 0 to 1 turn further.
    const CGFloat angle = (value * 2 - 1) * -145;
    const UIColor& knob = isSelected ? colorActive : colorMain;
    UIBezierPath ring = UIBezierPath::bezierPathWithOvalInRect(CGRectMake(21, 19.5, 50, 50));
    ring.lineWidth = 3;
    knob.setStroke();
    ring.stroke();

    context->saveGState();
    context->translateBy(46, 45.5);
    // The pointer is rotated about (46, 45.5), in the opposite sense to `angle`.
    context->rotateBy(-angle * std::numbers::pi / 180);
    UIBezierPath pointer;
    pointer.moveToPoint({0, -18});
    pointer.addLineToPoint({0, 0});
    pointer.lineWidth = 4;
    pointer.lineCapStyle = kCGLineCapRound;
    pointer.lineJoinStyle = kCGLineJoinRound;
    pointer.stroke();
    context->restoreGState();

    knob.setFill();
    UIBezierPath::bezierPathWithOvalInRect(CGRectMake(23.5, 71, 5, 5)).fill();
    UIBezierPath::bezierPathWithOvalInRect(CGRectMake(63.5, 71, 5, 5)).fill();

    const UIFont font = UIFont::systemFontOfSize(10);
    views::drawSymbolText(label, CGRectMake(9, 0, 73, 9), font, colorMain, NSTextAlignmentCenter,
                          views::TextPlacement::middle);
    // The value label is empty whenever knobValueText rejects the value.
    views::drawSymbolText(views::knobValueText(value), CGRectMake(9, 76, 73, 9), font, colorMain,
                          NSTextAlignmentCenter, views::TextPlacement::middle);
    context->restoreGState();
}

void MOQTemplateViewBase::drawSymbolButton(CGRect frame, ResizingBehavior resizing, bool isSelected,
                                           const std::string& label) {
    if (!views::beginSymbol(CGRectMake(0, 0, 86, 38), frame, resizing)) return;
    CGContext* context = UIGraphicsGetCurrentContext();
    // A selected button draws its outline and label in colorActive, otherwise in colorMain.
    const UIColor& colour = isSelected ? colorActive : colorMain;
    UIBezierPath outline = UIBezierPath::bezierPathWithRoundedRect(CGRectMake(3, 3, 80, 32), 3);
    outline.lineWidth = 2;
    outline.lineCapStyle = kCGLineCapRound;
    outline.lineJoinStyle = kCGLineJoinBevel;
    colour.setStroke();
    outline.stroke();
    views::drawSymbolText(label, CGRectMake(3, 3, 80, 32), views::namedFont("HelveticaNeue", 12), colour,
                          NSTextAlignmentCenter, views::TextPlacement::middle);
    context->restoreGState();
}
