/*
 * Implements the graphics-state stack and the clipping shared by every context, plus two back
 * ends: one paints through a QPainter, the other records each draw as an Op. The base state holds
 * the transform and the clip. Drawing calls pass user-space paths and the state's colours to the
 * back end's hooks. Clip changes reach the back end through onClip and onClipStateChanged; the
 * painting back end uses them to set the painter's clip lazily before its next draw. The current
 * context is a per-thread stack, and push and pop must stay balanced.
 */
#include "platform/ui/CGContext.h"

#include "platform/ui/NSStringDrawing.h"
#include "platform/ui/UIBezierPath.h"

#include <QPainter>
#include <QPen>

namespace {
// Per thread, so contexts pushed while drawing into images on other threads never become the GUI
// thread's current context.
thread_local std::vector<CGContext*> tContexts;

Qt::PenCapStyle qtCap(CGLineCap cap) {
    switch (cap) {
    case kCGLineCapRound: return Qt::RoundCap;
    case kCGLineCapSquare: return Qt::SquareCap;
    case kCGLineCapButt: break;
    }
    // Butt caps, and any value outside the enum, draw flat.
    return Qt::FlatCap;
}

Qt::PenJoinStyle qtJoin(CGLineJoin join) {
    switch (join) {
    case kCGLineJoinRound: return Qt::RoundJoin;
    case kCGLineJoinBevel: return Qt::BevelJoin;
    case kCGLineJoinMiter: break;
    }
    // Past the limit a miter becomes a bevel, as in the drawing code's model
    // (Qt's plain miter join would be cut at the limit instead).
    return Qt::SvgMiterJoin;
}

// A transform that maps axis-aligned rectangles to axis-aligned rectangles.
bool keepsRectangles(const QTransform& t) { return t.type() <= QTransform::TxScale; }
} // namespace

CGContext* UIGraphicsGetCurrentContext() { return tContexts.empty() ? nullptr : tContexts.back(); }
void UIGraphicsPushContext(CGContext* context) { tContexts.push_back(context); }
void UIGraphicsPopContext() {
    if (!tContexts.empty()) tContexts.pop_back();
}

CGContext::CGContext() = default;
CGContext::~CGContext() = default;

void CGContext::saveGState() { saved_.push_back(state_); }

void CGContext::restoreGState() {
    if (saved_.empty()) return;
    // Notifies when the clipped flag differs, or whenever the current state is clipped, since a
    // clip intersected after the save is dropped by this restore. Restoring one unclipped state
    // over another sends no notice.
    const bool clipChanges = saved_.back().clipped != state_.clipped || state_.clipped;
    state_ = std::move(saved_.back());
    saved_.pop_back();
    if (clipChanges) onClipStateChanged();
}

// Premultiplying applies the new step to user coordinates before the existing transform, so later
// calls act in the already transformed space.
void CGContext::translateBy(CGFloat tx, CGFloat ty) { state_.ctm = QTransform::fromTranslate(tx, ty) * state_.ctm; }
void CGContext::scaleBy(CGFloat sx, CGFloat sy) { state_.ctm = QTransform::fromScale(sx, sy) * state_.ctm; }
void CGContext::rotateBy(CGFloat radians) {
    QTransform r;
    r.rotateRadians(radians);
    state_.ctm = r * state_.ctm;
}

QRectF CGContext::clipBounds() const {
    if (!state_.clipped) return {};
    return state_.clip.isRect ? state_.clip.rect : state_.clip.path.boundingRect();
}

void CGContext::intersectClip(const QPainterPath& userPath, bool userRect) {
    Clip next;
    // A rectangle stays an exact rectangle only while the transform maps it to one; otherwise the
    // clip becomes the transformed path.
    if (userRect && keepsRectangles(state_.ctm)) {
        next.rect = state_.ctm.mapRect(userPath.boundingRect()).normalized();
    } else {
        next.isRect = false;
        next.path = state_.ctm.map(userPath);
    }
    if (state_.clipped) {
        if (next.isRect && state_.clip.isRect) {
            next.rect = next.rect.intersected(state_.clip.rect);
        } else {
            // Mixing a rectangle with a path turns both into paths before intersecting. The result
            // stays a path even when it happens to be rectangular.
            QPainterPath a = state_.clip.isRect ? QPainterPath() : state_.clip.path;
            if (state_.clip.isRect) a.addRect(state_.clip.rect);
            QPainterPath b = next.path;
            if (next.isRect) b.addRect(next.rect);
            next.isRect = false;
            next.path = a.intersected(b);
        }
    }
    state_.clipped = true;
    state_.clip = std::move(next);
    onClip(clipBounds());
    onClipStateChanged();
}

void CGContext::clipToRect(CGRect rect) {
    QPainterPath p;
    // Normalizing turns a rectangle with negative width or height into the same area with positive
    // ones.
    p.addRect(ui::toQt(rect).normalized());
    intersectClip(p, true);
}

void CGContext::clipToPath(const UIBezierPath& path) { intersectClip(path.qPath(), false); }

void CGContext::fillPath(const UIBezierPath& path) { onFill(path.qPath(), state_.fill); }
void CGContext::strokePath(const UIBezierPath& path) { onStroke(path.qPath(), path, state_.stroke); }

void CGContext::drawText(const std::string& text, CGRect box, const NSStringAttributes& attributes) {
    onText(text, ui::toQt(box), attributes);
}

namespace ui {

QPainterContext::QPainterContext(QPainter& painter) : painter_(painter) {
    // The painter's state is saved here and restored in the destructor, which undoes the hints,
    // transform, clip, font and pen set while drawing.
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, true);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

QPainterContext::~QPainterContext() { painter_.restore(); }

void QPainterContext::prepare() {
    if (clipDirty_) {
        // The clip is stored in device space, so it is set under the identity transform.
        // ReplaceClip is enough because the base class already did the intersecting. clipDirty_
        // starts true, so the first draw sets or clears the clip.
        painter_.resetTransform();
        if (!hasClip()) painter_.setClipping(false);
        else if (clip().isRect) painter_.setClipRect(clip().rect, Qt::ReplaceClip);
        else painter_.setClipPath(clip().path, Qt::ReplaceClip);
        clipDirty_ = false;
    }
    // Set on every draw, because the user transform can change between draws without any notice.
    painter_.setTransform(transform());
}

void QPainterContext::onFill(const QPainterPath& path, const UIColor& color) {
    prepare();
    painter_.fillPath(path, color.qColor());
}

void QPainterContext::onStroke(const QPainterPath& path, const UIBezierPath& style, const UIColor& color) {
    prepare();
    QPen pen(QBrush(color.qColor()), style.lineWidth, Qt::SolidLine, qtCap(style.lineCapStyle),
             qtJoin(style.lineJoinStyle));
    pen.setMiterLimit(style.miterLimit);
    painter_.strokePath(path, pen);
}

void QPainterContext::onText(const std::string& text, const QRectF& box, const NSStringAttributes& attributes) {
    prepare();
    painter_.setFont(attributes.font.qFont());
    painter_.setPen(attributes.foregroundColor.qColor());
    painter_.drawText(box, textFlags(attributes.alignment), QString::fromStdString(text));
}

RecordingContext::Op RecordingContext::makeOp(Kind kind, const QRectF& deviceRect, const UIColor& color) const {
    Op op{};
    op.kind = kind;
    op.deviceRect = fromQt(deviceRect);
    op.color = color;
    // Each op keeps the clip that was in force when it was made, as device bounds.
    op.clipped = hasClip();
    op.clipRect = fromQt(clipBounds());
    return op;
}

void RecordingContext::onFill(const QPainterPath& path, const UIColor& color) {
    // Only device bounds are kept, so a test sees where a path lands but not its shape.
    ops_.push_back(makeOp(Kind::Fill, transform().map(path).boundingRect(), color));
}

void RecordingContext::onStroke(const QPainterPath& path, const UIBezierPath& style, const UIColor& color) {
    Op op = makeOp(Kind::Stroke, transform().map(path).boundingRect(), color);
    op.lineWidth = style.lineWidth;
    op.lineCap = style.lineCapStyle;
    op.lineJoin = style.lineJoinStyle;
    op.miterLimit = style.miterLimit;
    ops_.push_back(std::move(op));
}

void RecordingContext::onText(const std::string& text, const QRectF& box, const NSStringAttributes& attributes) {
    Op op = makeOp(Kind::Text, transform().mapRect(box), attributes.foregroundColor);
    op.fontName = attributes.font.fontName();
    op.fontSize = attributes.font.pointSize();
    op.alignment = attributes.alignment;
    op.text = text;
    ops_.push_back(std::move(op));
}

void RecordingContext::onClip(const QRectF& deviceBounds) {
    Op op = makeOp(Kind::Clip, deviceBounds, UIColor::clear());
    ops_.push_back(std::move(op));
}

} // namespace ui
