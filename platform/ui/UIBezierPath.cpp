/*
 * Builds a QPainterPath together with its line style. Each factory starts from an empty path and
 * adds one closed shape, and the point methods build an outline piece by piece. fill, stroke and
 * clip hand the whole path to the calling thread's current context, and do nothing when there is
 * none.
 */
#include "platform/ui/UIBezierPath.h"

#include <algorithm>

// With winding fill, overlapping subpaths drawn in the same direction fill as one area instead of
// cutting holes in each other.
UIBezierPath::UIBezierPath() { path_.setFillRule(Qt::WindingFill); }

UIBezierPath UIBezierPath::bezierPathWithRect(CGRect rect) {
    UIBezierPath p;
    p.path_.addRect(ui::toQt(rect));
    return p;
}

UIBezierPath UIBezierPath::bezierPathWithRoundedRect(CGRect rect, CGFloat cornerRadius) {
    UIBezierPath p;
    // normalized() flips a rect with negative width or height, so the clamp's upper bound is never
    // negative: width -40 and height 20 give a 40 by 20 rect and a radius of at most 10.
    const QRectF r = ui::toQt(rect).normalized();
    // The radius never exceeds half the shorter side.
    const CGFloat radius = std::clamp(cornerRadius, 0.0, std::min(r.width(), r.height()) / 2);
    // A zero radius, which also covers any negative one clamped up to zero, gives a plain
    // rectangle.
    if (radius > 0) p.path_.addRoundedRect(r, radius, radius);
    else p.path_.addRect(r);
    return p;
}

UIBezierPath UIBezierPath::bezierPathWithOvalInRect(CGRect rect) {
    UIBezierPath p;
    p.path_.addEllipse(ui::toQt(rect));
    return p;
}

void UIBezierPath::moveToPoint(CGPoint point) { path_.moveTo(point.x, point.y); }
void UIBezierPath::addLineToPoint(CGPoint point) { path_.lineTo(point.x, point.y); }
void UIBezierPath::closePath() { path_.closeSubpath(); }

void UIBezierPath::fill() const {
    if (CGContext* c = UIGraphicsGetCurrentContext()) c->fillPath(*this);
}

void UIBezierPath::stroke() const {
    if (CGContext* c = UIGraphicsGetCurrentContext()) c->strokePath(*this);
}

void UIBezierPath::addClip() const {
    if (CGContext* c = UIGraphicsGetCurrentContext()) c->clipToPath(*this);
}

bool UIBezierPath::containsPoint(CGPoint point) const { return path_.contains(ui::toQt(point)); }

CGRect UIBezierPath::bounds() const { return ui::fromQt(path_.boundingRect()); }
