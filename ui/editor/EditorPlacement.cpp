#include "ui/editor/EditorPlacement.h"

#include <algorithm>

namespace editorplacement {
namespace {
constexpr int GAP = 8; // between the editor and what it leaves in view

// A start for `size` units within [lo, hi): `pos` where it fits, else moved in, else lo.
int within(int pos, int size, int lo, int hi) { return std::max(lo, std::min(pos, hi - size)); }

struct Candidate {
    QRect inner;
    bool fits = false;
    // Which edge stays put when the rectangle is grown to the minimum: the one next to `keep`.
    enum { bottom, top, left, right } anchor = bottom;
};
} // namespace

QRect editorGeometry(const QRect& keep, const QRect& window, const QRect& screen, QSize preferred, QSize minimum,
                     QMargins frame) {
    const int fw = frame.left() + frame.right(), fh = frame.top() + frame.bottom();
    const int screenRight = screen.x() + screen.width(), screenBottom = screen.y() + screen.height();
    const int keepBottom = keep.y() + keep.height();
    const auto fitsMinimum = [&](int w, int h) { return w >= minimum.width() && h >= minimum.height(); };

    // Over and below the window: as wide as the window, centred on it, on the screen.
    const int wide = std::max(minimum.width(), std::min(window.width() - fw, screen.width() - fw));
    const int wideLeft =
        within(window.x() + window.width() / 2 - (wide + fw) / 2, wide + fw, screen.x(), screenRight) + frame.left();

    Candidate above;
    {
        const int top = std::max(window.y(), screen.y());
        const int h = keep.y() - GAP - top - fh;
        above = {QRect(wideLeft, top + frame.top(), wide, h), fitsMinimum(wide, h), Candidate::bottom};
    }
    Candidate beside;
    {
        const int roomRight = screenRight - (window.x() + window.width()) - GAP;
        const int roomLeft = window.x() - screen.x() - GAP;
        const bool right = roomRight >= roomLeft;
        const int w = std::min(preferred.width(), (right ? roomRight : roomLeft) - fw);
        const int h = std::min(preferred.height(), screen.height() - fh);
        const int outerLeft = right ? window.x() + window.width() + GAP : window.x() - GAP - (w + fw);
        const int outerTop = within(keepBottom - (h + fh), h + fh, screen.y(), screenBottom);
        beside = {QRect(outerLeft + frame.left(), outerTop + frame.top(), w, h), fitsMinimum(w, h),
                  right ? Candidate::left : Candidate::right};
    }
    Candidate below;
    {
        const int top = keepBottom + GAP;
        const int h = std::min(preferred.height(), screenBottom - top - fh);
        below = {QRect(wideLeft, top + frame.top(), wide, h), fitsMinimum(wide, h), Candidate::top};
    }

    for (const Candidate* c : {&above, &beside, &below})
        if (c->fits) return c->inner;
    // Nowhere is room enough: the largest, grown to the minimum away from `keep`.
    const auto area = [](const Candidate* c) {
        return qint64(std::max(0, c->inner.width())) * std::max(0, c->inner.height());
    };
    const Candidate* best = &above;
    for (const Candidate* c : {&beside, &below})
        if (area(c) > area(best)) best = c;
    QRect r = best->inner;
    const int w = std::max(r.width(), minimum.width()), h = std::max(r.height(), minimum.height());
    switch (best->anchor) {
    case Candidate::bottom: r = QRect(r.x(), r.y() + r.height() - h, w, h); break;
    case Candidate::top: r = QRect(r.x(), r.y(), w, h); break;
    case Candidate::left: r = QRect(r.x(), r.y(), w, h); break;
    case Candidate::right: r = QRect(r.x() + r.width() - w, r.y(), w, h); break;
    }
    return r;
}

} // namespace editorplacement
