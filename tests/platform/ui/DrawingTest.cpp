/*
 * Tests cover exact geometry equality, the named UIColor table, font name mapping, UIBezierPath
 * defaults and hit tests, and the stack of current drawing contexts. Calls such as fill, stroke
 * and NSStringDrawInRect draw into whichever context UIGraphicsPushContext made current, and
 * Current scopes that push and pop. RecordingContext keeps each operation as an Op with its kind,
 * colour, line style, device-space rect and clip, so tests read transforms back as numbers.
 * QPainterContext paints real pixels into a QImage instead.
 */
#include "platform/ui/UIKit.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using Op = ui::RecordingContext::Op;
using Kind = ui::RecordingContext::Kind;

namespace {
// Makes `context` current for the scope, as a view's paint pass does.
struct Current {
    // The pop in the destructor balances the push even when an ASSERT returns from the test early.
    explicit Current(CGContext& c) { UIGraphicsPushContext(&c); }
    ~Current() { UIGraphicsPopContext(); }
};

// The 1e-9 tolerance absorbs rounding from transforms; for example, cos(M_PI / 2) is not exactly
// zero.
void expectRect(const CGRect& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.origin.x, x, 1e-9);
    EXPECT_NEAR(r.origin.y, y, 1e-9);
    EXPECT_NEAR(r.size.width, w, 1e-9);
    EXPECT_NEAR(r.size.height, h, 1e-9);
}
} // namespace

// Equality is exact, with no epsilon: 0.1 + 0.2 differs from 0.3 in doubles, so those two points
// compare unequal.
TEST(Geometry, ComparesExactly) {
    EXPECT_EQ(CGRectMake(1, 2, 3, 4), (CGRect{{1, 2}, {3, 4}}));
    EXPECT_NE(CGRectMake(1, 2, 3, 4), CGRectMake(1, 2, 3, 4.000000001));
    EXPECT_NE((CGPoint{0.1 + 0.2, 0}), (CGPoint{0.3, 0}));
    EXPECT_EQ((CGSize{0, 0}), CGSize{});
}

TEST(UIColorTest, NamedColoursComeFromOneTable) {
    struct Case {
        UIColor color;
        double r, g, b, a;
    } cases[] = {
        {UIColor::black(), 0, 0, 0, 1},
        {UIColor::white(), 1, 1, 1, 1},
        {UIColor::gray(), 0.5, 0.5, 0.5, 1},
        {UIColor::lightGray(), 2.0 / 3, 2.0 / 3, 2.0 / 3, 1},
        {UIColor::red(), 1, 0, 0, 1},
        {UIColor::clear(), 0, 0, 0, 0},
        {UIColor::systemYellow(), 1, 204 / 255.0, 0, 1},
        {UIColor::systemTeal(), 48 / 255.0, 176 / 255.0, 199 / 255.0, 1},
        {UIColor::systemOrange(), 1, 149 / 255.0, 0, 1},
        {UIColor::systemPink(), 1, 45 / 255.0, 85 / 255.0, 1},
    };
    for (const auto& c : cases) {
        // Components start at -1, so any component that getRed leaves unwritten fails its check.
        CGFloat r = -1, g = -1, b = -1, a = -1;
        EXPECT_TRUE(c.color.getRed(&r, &g, &b, &a));
        EXPECT_DOUBLE_EQ(r, c.r);
        EXPECT_DOUBLE_EQ(g, c.g);
        EXPECT_DOUBLE_EQ(b, c.b);
        EXPECT_DOUBLE_EQ(a, c.a);
    }
    // The (white, alpha) constructor must equal gray exactly, and a white of 0.5000001 must not.
    EXPECT_EQ(UIColor(0.5, 1.0), UIColor::gray());
    EXPECT_NE(UIColor(0.5000001, 1.0), UIColor::gray());
    EXPECT_EQ(UIColor::red().withAlphaComponent(0.25), UIColor(1, 0, 0, 0.25));
    EXPECT_EQ(UIColor::systemOrange().qColor(), QColor(255, 149, 0));
}

TEST(UIFontTest, NamesMapToInstalledFontsAndUnknownNamesGiveNone) {
    struct Case {
        const char* name;
        const char* family;
        bool bold;
    } cases[] = {
        {"HelveticaNeue", "Nimbus Sans", false},
        {"HelveticaNeue-CondensedBold", "Nimbus Sans Narrow", true},
        {"Menlo", "DejaVu Sans Mono", false},
    };
    // Each known name must resolve to the installed family given in the table and to its weight,
    // and must keep the requested name and size.
    for (const auto& c : cases) {
        auto font = UIFont::fontWithName(c.name, 16);
        ASSERT_TRUE(font.has_value()) << c.name;
        EXPECT_EQ(font->fontName(), c.name);
        EXPECT_EQ(font->pointSize(), 16);
        const QFontInfo info(font->qFont());
        // Qt adds the foundry ("Nimbus Sans [urw]") when two files share a family name.
        EXPECT_EQ(info.family().section(" [", 0, 0).toStdString(), c.family) << c.name;
        EXPECT_EQ(info.bold(), c.bold) << c.name;
        // The resolved font's pixel size must equal the requested 16.
        EXPECT_EQ(info.pixelSize(), 16) << c.name;
    }
    EXPECT_EQ(QFontInfo(UIFont::systemFontOfSize(11).qFont()).family().section(" [", 0, 0).toStdString(),
              "DejaVu Sans");
    // Names are matched exactly: a spaced variant and an empty name both give no font.
    EXPECT_FALSE(UIFont::fontWithName("Helvetica Neue", 12).has_value());
    EXPECT_FALSE(UIFont::fontWithName("", 12).has_value());
}

TEST(UIBezierPathTest, NewPathsHaveThePlatformsLineStyle) {
    UIBezierPath p;
    EXPECT_TRUE(p.isEmpty());
    // A new path starts with line width 1, butt caps, miter joins and a miter limit of 10.
    EXPECT_EQ(p.lineWidth, 1);
    EXPECT_EQ(p.lineCapStyle, kCGLineCapButt);
    EXPECT_EQ(p.lineJoinStyle, kCGLineJoinMiter);
    EXPECT_EQ(p.miterLimit, 10);
    p.moveToPoint({10, 10});
    p.addLineToPoint({30, 10});
    p.addLineToPoint({30, 40});
    p.closePath();
    EXPECT_FALSE(p.isEmpty());
    EXPECT_EQ(p.bounds(), CGRectMake(10, 10, 20, 30));
    // The triangle's edge from (10, 10) to (30, 40) passes x of about 13.3 at y = 15 and about
    // 26.7 at y = 35, so (28, 15) lies inside and (12, 35) lies outside.
    EXPECT_TRUE(p.containsPoint({28, 15}));
    EXPECT_FALSE(p.containsPoint({12, 35}));

    auto rounded = UIBezierPath::bezierPathWithRoundedRect(CGRectMake(0, 0, 40, 20), 100); // radius capped at 10
    EXPECT_EQ(rounded.bounds(), CGRectMake(0, 0, 40, 20));
    // (0.5, 0.5) lies in the cut-away corner of a radius-10 rounding, while the centre (20, 10)
    // lies inside.
    EXPECT_FALSE(rounded.containsPoint({0.5, 0.5}));
    EXPECT_TRUE(rounded.containsPoint({20, 10}));
    auto oval = UIBezierPath::bezierPathWithOvalInRect(CGRectMake(0, 0, 20, 20));
    // (1, 1) is about 12.7 from the centre (10, 10), beyond the radius of 10.
    EXPECT_FALSE(oval.containsPoint({1, 1}));
    EXPECT_TRUE(oval.containsPoint({10, 10}));
}

TEST(RecordingContextTest, RecordsFillsStrokesAndTextInDeviceSpace) {
    ui::RecordingContext rec;
    Current current(rec);
    // Translate and then scale: a user point p maps to (10, 20) + 2p. Rect (0, 0, 5, 5) becomes
    // (10, 20, 10, 10), rect (1, 1, 2, 2) becomes (12, 22, 4, 4) and rect (3, 4, 50, 11) becomes
    // (16, 28, 100, 22).
    rec.translateBy(10, 20);
    rec.scaleBy(2, 2);
    UIColor::systemTeal().setFill();
    UIBezierPath::bezierPathWithRect(CGRectMake(0, 0, 5, 5)).fill();
    auto line = UIBezierPath::bezierPathWithRect(CGRectMake(1, 1, 2, 2));
    line.lineWidth = 0.5;
    line.lineCapStyle = kCGLineCapRound;
    UIColor::systemPink().setStroke();
    line.stroke();
    NSStringAttributes attrs{*UIFont::fontWithName("HelveticaNeue", 11), UIColor::white(), NSTextAlignmentRight};
    NSStringDrawInRect("-96.0 dB", CGRectMake(3, 4, 50, 11), attrs);

    const auto& ops = rec.ops();
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].kind, Kind::Fill);
    expectRect(ops[0].deviceRect, 10, 20, 10, 10);
    EXPECT_EQ(ops[0].color, UIColor::systemTeal());
    EXPECT_FALSE(ops[0].clipped);
    EXPECT_EQ(ops[1].kind, Kind::Stroke);
    expectRect(ops[1].deviceRect, 12, 22, 4, 4);
    EXPECT_EQ(ops[1].color, UIColor::systemPink());
    // The line width is recorded as set in user units, 0.5, and is not multiplied by the scale.
    EXPECT_EQ(ops[1].lineWidth, 0.5);
    EXPECT_EQ(ops[1].lineCap, kCGLineCapRound);
    EXPECT_EQ(ops[1].lineJoin, kCGLineJoinMiter);
    EXPECT_EQ(ops[1].miterLimit, 10);
    EXPECT_EQ(ops[2].kind, Kind::Text);
    EXPECT_EQ(ops[2].text, "-96.0 dB");
    EXPECT_EQ(ops[2].fontName, "HelveticaNeue");
    EXPECT_EQ(ops[2].fontSize, 11);
    EXPECT_EQ(ops[2].alignment, NSTextAlignmentRight);
    EXPECT_EQ(ops[2].color, UIColor::white());
    expectRect(ops[2].deviceRect, 16, 28, 100, 22);
}

TEST(RecordingContextTest, RotationIsInRadiansAndStateIsRestored) {
    ui::RecordingContext rec;
    Current current(rec);
    rec.saveGState();
    // A quarter turn maps (x, y) to (-y, x), so rect (0, 0, 10, 5) covers x from -5 to 0 and y
    // from 0 to 10, giving (-5, 0, 5, 10).
    rec.rotateBy(M_PI / 2);
    UIColor::red().setFill();
    UIBezierPath::bezierPathWithRect(CGRectMake(0, 0, 10, 5)).fill();
    rec.restoreGState();
    UIBezierPath::bezierPathWithRect(CGRectMake(0, 0, 10, 5)).fill();
    rec.restoreGState(); // unbalanced: ignored
    ASSERT_EQ(rec.ops().size(), 2u);
    expectRect(rec.ops()[0].deviceRect, -5, 0, 5, 10);
    EXPECT_EQ(rec.ops()[0].color, UIColor::red());
    expectRect(rec.ops()[1].deviceRect, 0, 0, 10, 5);
    // After the restore, the transform and the fill colour both return to their defaults.
    EXPECT_EQ(rec.ops()[1].color, UIColor::black()); // the fill colour went with the state
}

// Clips intersect in device space: (0, 0, 100, 100) combined with the translated (50, 50, 100,
// 100) gives (50, 50, 50, 50). Restoring returns the clip to 100 by 100. The oval clip adds a
// third Clip op, whose rect is about 40 wide.
TEST(RecordingContextTest, ClipsIntersectAndRestore) {
    ui::RecordingContext rec;
    Current current(rec);
    rec.clipToRect(CGRectMake(0, 0, 100, 100));
    rec.saveGState();
    rec.translateBy(50, 50);
    rec.clipToRect(CGRectMake(0, 0, 100, 100)); // device (50, 50, 100, 100)
    UIBezierPath::bezierPathWithRect(CGRectMake(-50, -50, 200, 200)).fill();
    rec.restoreGState();
    UIBezierPath::bezierPathWithRect(CGRectMake(0, 0, 200, 200)).fill();
    UIBezierPath::bezierPathWithOvalInRect(CGRectMake(0, 0, 40, 40)).addClip();
    UIBezierPath::bezierPathWithRect(CGRectMake(0, 0, 200, 200)).fill();

    std::vector<Op> fills;
    int clips = 0;
    for (const auto& op : rec.ops()) {
        if (op.kind == Kind::Fill) fills.push_back(op);
        if (op.kind == Kind::Clip) ++clips;
    }
    EXPECT_EQ(clips, 3);
    ASSERT_EQ(fills.size(), 3u);
    ASSERT_TRUE(fills[0].clipped);
    expectRect(fills[0].clipRect, 50, 50, 50, 50);
    expectRect(fills[1].clipRect, 0, 0, 100, 100);
    EXPECT_NEAR(fills[2].clipRect.size.width, 40, 0.01);
}

TEST(QPainterContextTest, PixelsFollowTheClipIntersection) {
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        ui::QPainterContext context(painter);
        Current current(context);
        context.clipToRect(CGRectMake(0, 0, 20, 20));
        context.clipToRect(CGRectMake(10, 10, 30, 30));
        UIColor::red().setFill();
        UIBezierPath::bezierPathWithRect(CGRectMake(0, 0, 40, 40)).fill();
    }
    // The two clip rects intersect at (10, 10) to (20, 20); only pixels inside that square turn
    // red.
    EXPECT_EQ(image.pixelColor(15, 15), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(255, 255, 255));   // outside the second clip
    EXPECT_EQ(image.pixelColor(30, 30), QColor(255, 255, 255)); // outside the first
}

TEST(TextDrawing, MeasuresWithWordWrapInTheBox) {
    NSStringAttributes attrs{*UIFont::fontWithName("HelveticaNeue", 13), UIColor::black(), NSTextAlignmentLeft};
    // An unbounded height lets the text grow downward while the width limits each line.
    const CGRect one = NSStringBoundingRect("word", CGSize{1000, INFINITY}, attrs);
    const CGRect many = NSStringBoundingRect("word word word word word word", CGSize{60, INFINITY}, attrs);
    EXPECT_GT(one.size.height, 10);
    EXPECT_LE(many.size.width, 60);
    // A 60-point width forces the six words onto several lines, so the height must reach at least
    // 2.5 times one line.
    EXPECT_GE(many.size.height, 2.5 * one.size.height); // wrapped onto several lines
    EXPECT_EQ(NSStringBoundingRect("", CGSize{100, 100}, attrs).size.width, 0);
}

TEST(GraphicsContextStack, NoCurrentContextDrawsNothing) {
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    // With no current context, the fill is dropped silently.
    UIBezierPath::bezierPathWithRect(CGRectMake(0, 0, 1, 1)).fill(); // harmless
    ui::RecordingContext a, b;
    UIGraphicsPushContext(&a);
    UIGraphicsPushContext(&b);
    EXPECT_EQ(UIGraphicsGetCurrentContext(), &b);
    UIGraphicsPopContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), &a);
    UIGraphicsPopContext();
    // A pop on an empty stack is ignored, and the current context stays null.
    UIGraphicsPopContext(); // extra pop: ignored
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
}
