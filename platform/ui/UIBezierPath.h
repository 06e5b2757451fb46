#pragma once
// A path in user space with its line style; fill(), stroke() and addClip() act on
// the current graphics context of the calling thread. A value type.
// New paths: line width 1, butt caps, miter joins, miter limit 10; filled and
// hit-tested by the non-zero winding rule.

#include "platform/ui/CGContext.h"
#include "platform/ui/CGGeometry.h"

#include <QPainterPath>

class UIBezierPath {
public:
    UIBezierPath();
    static UIBezierPath bezierPathWithRect(CGRect rect);
    static UIBezierPath bezierPathWithRoundedRect(CGRect rect, CGFloat cornerRadius);
    static UIBezierPath bezierPathWithOvalInRect(CGRect rect);

    void moveToPoint(CGPoint point);
    void addLineToPoint(CGPoint point);
    void closePath();

    CGFloat lineWidth = 1;
    CGLineCap lineCapStyle = kCGLineCapButt;
    CGLineJoin lineJoinStyle = kCGLineJoinMiter;
    CGFloat miterLimit = 10;

    void fill() const;
    void stroke() const;
    void addClip() const;
    bool containsPoint(CGPoint point) const;
    bool isEmpty() const { return path_.isEmpty(); }
    CGRect bounds() const;

    const QPainterPath& qPath() const { return path_; }

private:
    QPainterPath path_;
};
