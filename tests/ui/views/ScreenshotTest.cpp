// Pictures of the parameter list for a person to look at, in the build's screenshots folder.

#include "tests/common/qt/UiTestSupport.h"
#include "tests/ui/views/ViewsFixtures.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/WidgetOwner.h"
#include "ui/views/MOQWrappedView.h"
#include "ui/views/PluginFrameEx.h"

#include <gtest/gtest.h>

using viewstest::makeParameter;

namespace {
// The list over the plug-in frame, as the plug-in window stacks them.
struct Window {
    // Owns the children made by makeChild, so they go when the Window does.
    UIView root;
    PluginFrameEx* frame;
    MOQWrappedView* list;
    // The frame is created before the list, so the list is the later sibling and paints over it.
    Window(int width, int height)
        : frame(ui::makeChild<PluginFrameEx>(static_cast<QWidget*>(&root))),
          list(ui::makeChild<MOQWrappedView>(static_cast<QWidget*>(&root))) {
        // A black background shows wherever neither child paints.
        root.setAutoFillBackground(true);
        QPalette palette = root.palette();
        palette.setColor(QPalette::Window, Qt::black);
        root.setPalette(palette);
        root.resize(width, height);
        // Both children cover the whole root, matching how the plug-in window stacks them.
        frame->setGeometry(0, 0, width, height);
        list->setGeometry(0, 0, width, height);
        root.show();
    }
};
} // namespace

// Draws a 512 square with six mixed rows, then a 1024 by 512 list of 128 rows scrolled to the
// middle, which the fit centres at scale 1.
TEST(ParameterListScreenshots, SixMixedParametersAndWideScrolledList) {
    {
        auto controller = std::make_shared<viewstest::FakeController>();
        const std::vector<std::string> waves{"Sine", "Triangle", "Saw", "Square"};
        controller->parameters = {
            makeParameter(0, "Gain", -96, 12, -6, kAudioUnitParameterUnit_Generic, "dB"),
            makeParameter(1, "Cutoff", 20, 20000, 1200, kAudioUnitParameterUnit_Generic, "Hz"),
            makeParameter(2, "Waveform", 0, 3, 2, kAudioUnitParameterUnit_Indexed, "", true, waves),
            makeParameter(3, "Bypass", 0, 1, 1, kAudioUnitParameterUnit_Boolean),
            makeParameter(4, "Mix", 0, 1, 0.35f),
            makeParameter(5, "Steps", 1, 16, 8, kAudioUnitParameterUnit_Indexed, "steps"),
        };
        Window window(512, 512);
        // The controller is set before any setParameter call, so each value reaches the row for
        // its address.
        window.list->setViewController(controller);
        for (const auto& p : controller->parameters) window.list->setParameter(std::int64_t(p->address()), p->value());
        EXPECT_TRUE(moqtest::saveScreenshot(window.root, "parameter-list.png").has_value());
    }
    {
        auto controller = std::make_shared<viewstest::FakeController>();
        controller->parameters = viewstest::genericParameters(128);
        Window window(1024, 512);
        window.list->setViewController(controller);
        // Values run from 0 to 1 down the list, i / 127, so each visible row shows a different
        // knob position.
        for (int i = 0; i < 128; ++i) window.list->setParameter(i, float(i) / 127.0f);
        // Half way through the content, as in GeometryOf128Parameters, which brings the middle
        // rows into view.
        window.list->baseClass().valueOffset = 0.5;
        // Rows 62 to 66 are in view at the middle of the list; one of them is being dragged.
        window.list->baseClass().isParameterActive[63] = true;
        EXPECT_TRUE(moqtest::saveScreenshot(window.root, "parameter-list-wide.png").has_value());
    }
    // Runs anything the windows queued on the main run loop before the test ends.
    dispatch::RunLoop::main().drain();
}
