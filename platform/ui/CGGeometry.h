#pragma once
// Geometry values of the drawing and view code: points, sizes and rectangles in
// design units (one unit = one device-independent pixel). Plain values, any thread.
// Comparisons are exact, as the drawing code relies on ("rect equals target").

#include <QPointF>
#include <QRectF>
#include <QSizeF>

using CGFloat = double;

struct CGPoint {
    CGFloat x = 0;
    CGFloat y = 0;
    friend bool operator==(const CGPoint&, const CGPoint&) = default;
};

struct CGSize {
    CGFloat width = 0;
    CGFloat height = 0;
    friend bool operator==(const CGSize&, const CGSize&) = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
    friend bool operator==(const CGRect&, const CGRect&) = default;
};

inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
    return CGRect{CGPoint{x, y}, CGSize{width, height}};
}

namespace ui {

inline QPointF toQt(const CGPoint& p) { return QPointF(p.x, p.y); }
inline QSizeF toQt(const CGSize& s) { return QSizeF(s.width, s.height); }
inline QRectF toQt(const CGRect& r) { return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height); }
inline CGPoint fromQt(const QPointF& p) { return CGPoint{p.x(), p.y()}; }
inline CGRect fromQt(const QRectF& r) { return CGRectMake(r.x(), r.y(), r.width(), r.height()); }

} // namespace ui
