#pragma once
// An RGBA colour with components in 0...1, as the drawing code names and sets them.
// A value type for any thread; setFill()/setStroke() act on the current graphics
// context of the calling thread (UIGraphicsGetCurrentContext()).

#include "platform/ui/CGGeometry.h"

#include <QColor>

class UIColor {
public:
    UIColor() = default; // black, opaque
    UIColor(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
    UIColor(CGFloat white, CGFloat alpha);

    static UIColor black();
    static UIColor white();
    static UIColor gray();
    static UIColor lightGray();
    static UIColor red();
    static UIColor clear();
    static UIColor systemYellow();
    static UIColor systemTeal();
    static UIColor systemOrange();
    static UIColor systemPink();

    // Always succeeds: every colour here is stored as RGBA.
    bool getRed(CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha) const;
    UIColor withAlphaComponent(CGFloat alpha) const;

    // Make this the fill or stroke colour of the current context; no context, no effect.
    void setFill() const;
    void setStroke() const;

    QColor qColor() const;

    friend bool operator==(const UIColor&, const UIColor&) = default;

private:
    CGFloat r_ = 0, g_ = 0, b_ = 0, a_ = 1;
};
