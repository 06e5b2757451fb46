#include "ui/editor/EditorPlacement.h"

#include <algorithm>

namespace editorplacement {
namespace {
constexpr int GAP = 8; // between the editor and what it leaves in view

// A start for `size` units within [lo, hi): `pos` where it fits, else moved in, else lo.
int within(int pos, int size, int lo, int hi) { return std::max(lo, std::min(pos, hi - size)); }

// `r` no larger than `area` and moved into it.
QRect movedInto(QRect r, const QRect& area) {
    r.setSize(r.size().boundedTo(area.size()));
    r.moveTo(within(r.x(), r.width(), area.x(), area.x() + area.width()),
             within(r.y(), r.height(), area.y(), area.y() + area.height()));
    return r;
}

struct Candidate {
    QRect inner;
    bool fits = false;
    // Which edge stays put when the rectangle is grown to the minimum: the one next to `keep`.
    enum { bottom, top, left, right } anchor = bottom;
};
} // namespace

QRect editorGeometry(const QRect& keep, const QRect& window, QMargins windowFrame, const QRect& screen,
                     QSize preferred, QSize minimum, QMargins frame) {
    const int fw = frame.left() + frame.right(), fh = frame.top() + frame.bottom();
    const int screenRight = screen.x() + screen.width(), screenBottom = screen.y() + screen.height();
    const int keepBottom = keep.y() + keep.height();
    const QRect client = window.marginsRemoved(windowFrame);
    const auto fitsMinimum = [&](int w, int h) { return w >= minimum.width() && h >= minimum.height(); };

    // Over and below the window: as wide as its client area, centred on it, on the screen.
    const int wide = std::max(minimum.width(), std::min(client.width(), screen.width()) - fw);
    const int wideLeft =
        within(client.x() + client.width() / 2 - (wide + fw) / 2, wide + fw, screen.x(), screenRight) + frame.left();

    Candidate above;
    {
        // Below the window's title bar, which keeps moving and closing the window at hand.
        const int top = std::max(client.y(), screen.y());
        const int h = std::min(keep.y() - GAP, screenBottom) - top - fh;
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

    const Candidate* chosen = nullptr;
    for (const Candidate* c : {&above, &beside, &below})
        if (!chosen && c->fits) chosen = c;
    QRect r;
    if (chosen) {
        r = chosen->inner;
    } else {
        // Nowhere is room enough: the largest, grown to the minimum away from `keep`.
        const auto area = [](const Candidate* c) {
            return qint64(std::max(0, c->inner.width())) * std::max(0, c->inner.height());
        };
        const Candidate* best = &above;
        for (const Candidate* c : {&beside, &below})
            if (area(c) > area(best)) best = c;
        r = best->inner;
        const int w = std::max(r.width(), minimum.width()), h = std::max(r.height(), minimum.height());
        switch (best->anchor) {
        case Candidate::bottom: r = QRect(r.x(), r.y() + r.height() - h, w, h); break;
        case Candidate::top: r = QRect(r.x(), r.y(), w, h); break;
        case Candidate::left: r = QRect(r.x(), r.y(), w, h); break;
        case Candidate::right: r = QRect(r.x() + r.width() - w, r.y(), w, h); break;
        }
    }

    // Grown upwards it may reach the title bar: it goes below it, over the log if it must.
    QRect outer = r.marginsAdded(frame);
    const QRect titleBar(window.topLeft(), QSize(window.width(), windowFrame.top()));
    if (outer.intersects(titleBar)) outer.moveTop(client.y());
    // Its buttons stay on the screen, whatever the window's size and place.
    return movedInto(outer, screen).marginsRemoved(frame);
}

} // namespace editorplacement
