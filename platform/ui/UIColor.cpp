/*
 * Stores the four components exactly as given, with no clamping, so getRed() and equality see
 * out-of-range values. Only qColor() clamps them to 0...1, when Qt needs a colour. setFill() and
 * setStroke() pass the colour itself to the current context.
 */
#include "platform/ui/UIColor.h"

#include "platform/ui/CGContext.h"

UIColor::UIColor(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
    : r_(red), g_(green), b_(blue), a_(alpha) {}

// A grey: all three channels take the same value.
UIColor::UIColor(CGFloat white, CGFloat alpha) : r_(white), g_(white), b_(white), a_(alpha) {}

UIColor UIColor::black() { return UIColor(0.0, 1.0); }
UIColor UIColor::white() { return UIColor(1.0, 1.0); }
UIColor UIColor::gray() { return UIColor(0.5, 1.0); }
UIColor UIColor::lightGray() { return UIColor(2.0 / 3.0, 1.0); }
UIColor UIColor::red() { return UIColor(1.0, 0.0, 0.0, 1.0); }
UIColor UIColor::clear() { return UIColor(0.0, 0.0); }
// Channels here are written on the 0–255 scale and divided by 255.0, so they land in 0...1.
UIColor UIColor::systemYellow() { return UIColor(255 / 255.0, 204 / 255.0, 0 / 255.0, 1.0); }
UIColor UIColor::systemTeal() { return UIColor(48 / 255.0, 176 / 255.0, 199 / 255.0, 1.0); }
UIColor UIColor::systemOrange() { return UIColor(255 / 255.0, 149 / 255.0, 0 / 255.0, 1.0); }
UIColor UIColor::systemPink() { return UIColor(255 / 255.0, 45 / 255.0, 85 / 255.0, 1.0); }

// Any of the pointers may be null, which skips that component.
bool UIColor::getRed(CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha) const {
    if (red) *red = r_;
    if (green) *green = g_;
    if (blue) *blue = b_;
    if (alpha) *alpha = a_;
    return true;
}

// Keeps red, green and blue and replaces only alpha, which is not clamped here either.
UIColor UIColor::withAlphaComponent(CGFloat alpha) const { return UIColor(r_, g_, b_, alpha); }

void UIColor::setFill() const {
    if (CGContext* context = UIGraphicsGetCurrentContext()) context->setFillColor(*this);
}

void UIColor::setStroke() const {
    if (CGContext* context = UIGraphicsGetCurrentContext()) context->setStrokeColor(*this);
}

QColor UIColor::qColor() const {
    // The clamp works per component, so 1.2 becomes 1.0 and -0.1 becomes 0.0.
    auto clamp = [](CGFloat v) { return v < 0 ? 0.0 : (v > 1 ? 1.0 : v); };
    return QColor::fromRgbF(float(clamp(r_)), float(clamp(g_)), float(clamp(b_)), float(clamp(a_)));
}
