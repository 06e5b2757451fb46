/*
 * Checks the plug-in frame, a grey rounded rectangle inset 2 units inside its bounds whose grey
 * level equals contrast. The widget test reads pixels from a grab of a blue window, so any pixel
 * left blue was not painted. The base test draws into a recording context for each resizing
 * behaviour, and calls apply directly to see it store its factors.
 */
#include "tests/common/qt/UiTestSupport.h"
#include "tests/ui/views/ViewsFixtures.h"
#include "platform/ui/UIKit.h"
#include "ui/views/PluginFrameEx.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {
// grab renders the widget and its children, so the colour read is what the frame painted over the
// window.
QColor pixel(QWidget& w, int x, int y) { return w.grab().toImage().pixelColor(x, y); }

// A tolerance of 1 absorbs the rounding of a fraction times 255, such as 0.15 * 255 = 38.25.
void expectGrey(const QColor& c, int level) {
    EXPECT_NEAR(c.red(), level, 1);
    EXPECT_NEAR(c.green(), level, 1);
    EXPECT_NEAR(c.blue(), level, 1);
}
} // namespace

TEST(PluginFrame, FillsAnInsetRoundedRectangleInItsGrey) {
    UIView window; // a blue window shows where the frame paints nothing
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::blue);
    window.setPalette(palette);
    window.resize(300, 200);
    // The frame is a child of the window, so painting the window paints the frame over its blue
    // background.
    auto* frame = ui::makeChild<PluginFrameEx>(static_cast<QWidget*>(&window));
    frame->setGeometry(0, 0, 300, 200);
    window.show();

    // The default contrast gives grey 38 at the centre.
    expectGrey(pixel(window, 150, 100), 38); // 0.15 of 255
    for (auto [x, y] : {std::pair{1, 100}, {150, 1}, {298, 100}, {150, 198}, {0, 0}, {299, 199}})
        EXPECT_EQ(pixel(window, x, y), QColor(Qt::blue)) << x << "," << y; // the 2-unit border is untouched
    // x 3 is just inside the 2-unit inset and already grey.
    expectGrey(pixel(window, 3, 100), 38);
    EXPECT_EQ(frame->baseClass().viewScale, (CGSize{1, 1})); // bounds equal the fitted rectangle

    // A contrast of 0.8 gives 0.8 * 255 = 204.
    frame->contrast = 0.8f;
    frame->mainColor = UIColor::red(); // copied, never drawn
    frame->update();
    expectGrey(pixel(window, 150, 100), 204);
    // The picture is written for a person to look at; the test only checks the save succeeded.
    EXPECT_TRUE(moqtest::saveScreenshot(window, "plugin-frame.png").has_value());
}

// The 300 by 200 rectangle at (10, 20) is filled once, inset 2 on each side, at every behaviour;
// the frame is not scaled, so viewScale stays 1.
TEST(PluginFrame, EveryBehaviourDrawsTheSameAndApplyStoresItsFactors) {
    for (std::int64_t raw = 0; raw <= 3; ++raw) {
        PluginFrameBaseEx base;
        base.contrast = 0.5;
        ui::RecordingContext rec;
        UIGraphicsPushContext(&rec);
        base.draw(CGRectMake(10, 20, 300, 200), *views::resizingBehaviorFromRaw(raw));
        UIGraphicsPopContext();
        ASSERT_EQ(rec.ops().size(), 1u);
        EXPECT_EQ(rec.ops()[0].deviceRect, CGRectMake(12, 22, 296, 196));
        EXPECT_EQ(rec.ops()[0].color, UIColor(0.5, 0.5, 0.5, 1));
        EXPECT_EQ(base.viewScale, (CGSize{1, 1}));
    }
    PluginFrameBaseEx base;
    // apply is static and writes its factors into the base it is given: 1024 / 512 = 2 and 768 /
    // 512 = 1.5.
    const CGRect r = PluginFrameBaseEx::apply(views::ResizingBehavior::stretch, CGRectMake(0, 0, 512, 512),
                                              CGRectMake(0, 0, 1024, 768), base);
    EXPECT_EQ(r, CGRectMake(0, 0, 1024, 768));
    EXPECT_EQ(base.viewScale, (CGSize{2, 1.5}));
}
