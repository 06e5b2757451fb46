#pragma once
// The graphics context the drawing code draws into: a stack of graphics states
// (transform, clip, fill and stroke colours) over a back end that paints
// (ui::QPainterContext) or records (ui::RecordingContext).
//
// The rules of the drawing code hold here, not Qt's: clips intersect, rotation is
// in radians, new paths stroke with butt caps, miter joins and limit 10. The
// current context is per thread (UIGraphicsPushContext/PopContext); the GUI thread
// uses it while painting a view, tests and benchmarks draw into images anywhere.

#include "platform/ui/CGGeometry.h"
#include "platform/ui/UIColor.h"

#include <QPainterPath>
#include <QTransform>
#include <string>
#include <vector>

class UIBezierPath;
struct NSStringAttributes;
class QPainter;

enum CGLineCap { kCGLineCapButt = 0, kCGLineCapRound = 1, kCGLineCapSquare = 2 };
enum CGLineJoin { kCGLineJoinMiter = 0, kCGLineJoinRound = 1, kCGLineJoinBevel = 2 };

class CGContext {
public:
    virtual ~CGContext();

    void saveGState();
    void restoreGState(); // an unbalanced restore is ignored
    void translateBy(CGFloat tx, CGFloat ty);
    void scaleBy(CGFloat sx, CGFloat sy);
    void rotateBy(CGFloat radians);
    void clipToRect(CGRect rect); // intersects with the current clip

    // Used by UIColor, UIBezierPath and the text drawing functions.
    void setFillColor(const UIColor& color) { state_.fill = color; }
    void setStrokeColor(const UIColor& color) { state_.stroke = color; }
    const UIColor& fillColor() const { return state_.fill; }
    const UIColor& strokeColor() const { return state_.stroke; }
    void fillPath(const UIBezierPath& path);
    void strokePath(const UIBezierPath& path);
    void clipToPath(const UIBezierPath& path);
    void drawText(const std::string& text, CGRect box, const NSStringAttributes& attributes);

    // User space to device space.
    const QTransform& transform() const { return state_.ctm; }
    // The clip in device space; false when nothing is clipped.
    bool hasClip() const { return state_.clipped; }
    QRectF clipBounds() const;

protected:
    CGContext();

    struct Clip {
        bool isRect = true;  // rect holds it exactly; else path does
        QRectF rect;
        QPainterPath path;
    };
    const Clip& clip() const { return state_.clip; }

    // Back end: paths and boxes are in user space, the state is current.
    virtual void onFill(const QPainterPath& path, const UIColor& color) = 0;
    virtual void onStroke(const QPainterPath& path, const UIBezierPath& style, const UIColor& color) = 0;
    virtual void onText(const std::string& text, const QRectF& box, const NSStringAttributes& attributes) = 0;
    virtual void onClip(const QRectF& deviceBounds) { (void)deviceBounds; }
    // The clip changed (intersected or restored).
    virtual void onClipStateChanged() {}

private:
    void intersectClip(const QPainterPath& userPath, bool userRect);

    struct State {
        QTransform ctm;
        bool clipped = false;
        Clip clip;
        UIColor fill;
        UIColor stroke;
    };
    State state_;
    std::vector<State> saved_;
};

CGContext* UIGraphicsGetCurrentContext();
void UIGraphicsPushContext(CGContext* context);
void UIGraphicsPopContext();

namespace ui {

// Paints into a QPainter (antialiased; fonts unhinted). The painter's own state is
// left as it was found when the context is destroyed.
class QPainterContext : public CGContext {
public:
    explicit QPainterContext(QPainter& painter);
    ~QPainterContext() override;

protected:
    void onFill(const QPainterPath& path, const UIColor& color) override;
    void onStroke(const QPainterPath& path, const UIBezierPath& style, const UIColor& color) override;
    void onText(const std::string& text, const QRectF& box, const NSStringAttributes& attributes) override;
    void onClipStateChanged() override { clipDirty_ = true; }

private:
    void prepare();
    QPainter& painter_;
    bool clipDirty_ = true;
};

// Records what would be drawn, for tests that check drawing without pixels.
class RecordingContext : public CGContext {
public:
    enum class Kind { Fill, Stroke, Text, Clip };
    struct Op {
        Kind kind;
        CGRect deviceRect;      // device bounds of the path, text box or clip
        UIColor color;          // fill, stroke or text colour
        CGFloat lineWidth = 0;  // strokes
        CGLineCap lineCap = kCGLineCapButt;
        CGLineJoin lineJoin = kCGLineJoinMiter;
        CGFloat miterLimit = 0;
        std::string fontName;   // texts
        CGFloat fontSize = 0;
        int alignment = 0;      // NSTextAlignment of a text
        std::string text;
        bool clipped = false;   // the clip in force (device bounds)
        CGRect clipRect;
    };
    RecordingContext() = default;
    const std::vector<Op>& ops() const { return ops_; }
    void clearOps() { ops_.clear(); }

protected:
    void onFill(const QPainterPath& path, const UIColor& color) override;
    void onStroke(const QPainterPath& path, const UIBezierPath& style, const UIColor& color) override;
    void onText(const std::string& text, const QRectF& box, const NSStringAttributes& attributes) override;
    void onClip(const QRectF& deviceBounds) override;

private:
    Op makeOp(Kind kind, const QRectF& deviceRect, const UIColor& color) const;
    std::vector<Op> ops_;
};

} // namespace ui
