/*
 * Tests image decoding and two helpers that fetch an image over HTTP into a UIImageView.
 * getImageFromURLString prints a success line, while loadFrom stays silent when it succeeds and
 * prints one error line when it fails. A loopback server serves a 7x5 PNG, once directly and once
 * after a delay. settle runs the main dispatch loop and Qt events until a condition holds, then
 * keeps running them a little longer, so that a late extra line is captured and fails the exact
 * comparisons of the printed output.
 */
#include "ui/support/ImageLoading.h"

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/UIImage.h"
#include "tests/common/LoopbackServer.h"
#include "tests/common/TestSupport.h"
#include "tests/common/qt/UiTestSupport.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

using moqtest::LoopbackServer;

namespace {
std::string pngBytes(int w, int h) {
    // A red ARGB32 image encoded as PNG in memory gives real image bytes of a known size.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

class ImageLoading : public ::testing::Test {
protected:
    void SetUp() override {
        server.route("/i.png", {200, pngBytes(7, 5), "image/png", {}, {}, false});
        // The same image, answered only after 300 ms, leaves time to delete the view before the
        // reply arrives.
        server.route("/slow.png", {200, pngBytes(7, 5), "image/png", {}, std::chrono::milliseconds(300), false});
    }
    // Runs the main loop and the event loop until `done`, then a little longer so that
    // anything that would follow (a stray line) shows up too.
    void settle(const std::function<bool()>& done) {
        EXPECT_TRUE(moqtest::processEventsUntil([&] {
            // Fetch results are delivered on the main run loop, so the loop is drained inside the
            // wait.
            dispatch::RunLoop::main().drain();
            return done();
        }));
        // About 100 ms of extra rounds.
        for (int i = 0; i < 20; ++i) {
            dispatch::RunLoop::main().drain();
            moqtest::processPendingEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    LoopbackServer server;
};
} // namespace

TEST(UIImage, DecodesOnlyImages) {
    std::string png = pngBytes(3, 2);
    auto image = UIImage::imageWithData(std::vector<std::uint8_t>(png.begin(), png.end()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (CGSize{3, 2}));
    std::string html = "<html>no</html>";
    // HTML bytes and empty data both give no image.
    EXPECT_FALSE(UIImage::imageWithData(std::vector<std::uint8_t>(html.begin(), html.end())));
    EXPECT_FALSE(UIImage::imageWithData({}));
}

TEST_F(ImageLoading, RequestShowsImageAndPrintsSuccess) {
    UIImageView view;
    moqtest::CaptureStdout out;
    getImageFromURLString(view, server.url("/i.png"));
    settle([&] { return view.image().has_value(); });
    EXPECT_EQ(out.finish(), "Fetched image successfully\n");
    ASSERT_TRUE(view.image());
    EXPECT_EQ(view.image()->size(), (CGSize{7, 5}));
}

TEST_F(ImageLoading, NotFoundPageLeavesViewEmptyAndSilent) {
    UIImageView view;
    // The view starts with a 1x1 image, so the test can tell that a not-found answer clears it.
    view.setImage(UIImage::imageWithData([] { auto s = pngBytes(1, 1); return std::vector<std::uint8_t>(s.begin(), s.end()); }()));
    moqtest::CaptureStdout out;
    getImageFromURLString(view, server.url("/nothing.png"));
    settle([&] { return !view.image().has_value(); });
    EXPECT_EQ(out.finish(), "");
    EXPECT_FALSE(view.image());
    // The missing page is requested once, with no retry.
    EXPECT_EQ(server.hits("/nothing.png"), 1);
}

TEST_F(ImageLoading, TextThatIsNoURL) {
    UIImageView view;
    moqtest::CaptureStdout out;
    getImageFromURLString(view, "");
    // For the empty string, the two calls together print exactly one line.
    loadFrom(view, "");
    settle([] { return true; });
    EXPECT_EQ(out.finish(), "UIImageView::loadFrom() : Could not encode url string : \n");
}

TEST_F(ImageLoading, LoadFromAssignsSilently) {
    UIImageView view;
    moqtest::CaptureStdout out;
    loadFrom(view, server.url("/i.png"));
    settle([&] { return view.image().has_value(); });
    EXPECT_EQ(out.finish(), "");
    ASSERT_TRUE(view.image());
    EXPECT_EQ(view.image()->size(), (CGSize{7, 5}));
}

TEST_F(ImageLoading, LoadFromFailures) {
    struct Case {
        std::string url;
        bool deleteView;
        std::string line;
    };
    // The cases are: the view is deleted while the slow reply is pending, a path the server has no
    // route for, and a port where nothing listens; the first two print the assign line and the
    // last prints the encode line.
    const Case cases[] = {
        {server.url("/slow.png"), true, "UIImageView::loadFrom() : Could not assign image.\n"},
        {server.url("/nothing.html"), false, "UIImageView::loadFrom() : Could not assign image.\n"},
        {"http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/i.png", false,
         "UIImageView::loadFrom() : Could not encode image data.\n"},
    };
    for (const auto& c : cases) {
        auto view = std::make_unique<UIImageView>();
        moqtest::CaptureStdout out;
        loadFrom(*view, c.url);
        // The view is deleted right after the request, so the reply finds no view.
        if (c.deleteView) view.reset();
        // Until the answer's line, then a little longer for anything that would follow.
        EXPECT_TRUE(moqtest::processEventsUntil([&] {
            dispatch::RunLoop::main().drain();
            // Waits for the first complete line, for up to 30 s, because a connection to a closed
            // port may take a while to fail.
            return out.sofar().find('\n') != std::string::npos;
        }, std::chrono::seconds(30))) << c.url;
        settle([] { return true; });
        EXPECT_EQ(out.finish(), c.line) << c.url;
        // The deleted view in the first case cannot be checked.
        if (view) {
            EXPECT_FALSE(view->image()) << c.url;
        }
    }
}
