/*
 * Tests a web view against a local loopback HTTP server. Each navigation asks the navigation
 * delegate about the request and then about the response, a request for a new window goes to the
 * UI delegate, PDFs are shown without starting the web engine, and a load stops at its own
 * timeout. Recorder serves as both delegates and records every URL it is asked about; it allows
 * every action unless told to keep the handler unanswered, and decides each response by its allow
 * rule. The WebView fixture serves fixed routes and loads a URL by waiting until the view's count
 * of finished loads goes up, pumping both the Qt event loop and the main run loop.
 */
#include "platform/ui/web/WebKit.h"

#include "platform/dispatch/RunLoop.h"
#include "tests/common/LoopbackServer.h"
#include "tests/common/TestSupport.h"
#include "tests/common/qt/UiTestSupport.h"

#include <QPdfDocument>
#include <QPdfWriter>
#include <QPainter>
#include <QBuffer>
#include <QWebEngineView>

#include <gtest/gtest.h>

using foundation::URL;
using foundation::URLRequest;
using moqtest::LoopbackServer;

namespace {

// Records every question and answers by a rule on the URL's extension.
struct Recorder : WKNavigationDelegate, WKUIDelegate {
    std::vector<std::string> actions, responses, windows;
    // Decides the response policy; by default every URL is allowed, and a test can swap it for a
    // rule that cancels some URLs.
    std::function<bool(const std::string&)> allow = [](const std::string&) { return true; };
    bool answerLate = false;
    // Set only when answerLate is true: the action handler is kept here instead of being called,
    // so a test can answer it after the view has moved on.
    std::function<void(WKNavigationActionPolicy)> kept;

    void decidePolicyForNavigationAction(WKWebView&, const WKNavigationAction& a,
                                         const std::function<void(WKNavigationActionPolicy)>& h) override {
        actions.push_back(a.url ? a.url->absoluteString() : "<none>");
        if (answerLate) {
            kept = h;
            return;
        }
        h(WKNavigationActionPolicyAllow);
    }
    void decidePolicyForNavigationResponse(WKWebView&, const WKNavigationResponse& r,
                                           const std::function<void(WKNavigationResponsePolicy)>& h) override {
        std::string u = r.url ? r.url->absoluteString() : "<none>";
        responses.push_back(u);
        h(allow(u) ? WKNavigationResponsePolicyAllow : WKNavigationResponsePolicyCancel);
    }
    WKWebView* createWebViewWithConfiguration(WKWebView&, const WKWebViewConfiguration&, const WKNavigationAction& a,
                                              const WKWindowFeatures&) override {
        windows.push_back(a.url ? a.url->absoluteString() : "<none>");
        // Returning null opens no new view; the test then checks that the server never got the
        // target.
        return nullptr;
    }
};

std::string pdfBytes(int pages) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        for (int i = 0; i < pages; ++i) {
            // A new page is started only between pages, so asking for n pages gives n and not n +
            // 1.
            if (i) writer.newPage();
            painter.drawText(100, 100, QString("page %1").arg(i + 1));
        }
    }
    return bytes.toStdString();
}

// Gives false when the time runs out, 20 s by default; tests also pass a condition that is never
// true just to let time pass.
bool waitFor(const std::function<bool()>& done, int ms = 20000) {
    return moqtest::processEventsAndMainLoopUntil(done, std::chrono::milliseconds(ms));
}

// Needs an engine: engineView is null before any HTML page has loaded. Gives "<no answer>" if the
// script's reply does not come within the wait.
std::string pageText(WKWebView& view) {
    std::optional<std::string> text;
    view.engineView()->page()->runJavaScript("document.body ? document.body.innerText : ''",
                                             [&](const QVariant& v) { text = v.toString().toStdString(); });
    waitFor([&] { return text.has_value(); });
    return text.value_or("<no answer>");
}

class WebView : public ::testing::Test {
protected:
    void SetUp() override {
        view.resize(640, 480);
        view.setNavigationDelegate(recorder);
        view.setUIDelegate(recorder);
        // The a.html page links to b.html, to x.php and, with target _blank, to c.html; only
        // silent.html sets the last flag, and the timeout test relies on that route never
        // finishing its reply.
        server.route("/a.html", {200,
                                 "<html><body><p>page A</p>"
                                 "<a id='b' href='/b.html'>b</a> <a id='p' href='/x.php'>php</a>"
                                 " <a id='n' href='/c.html' target='_blank'>new</a></body></html>",
                                 "text/html", {}, {}, false});
        server.route("/b.html", {200, "<html><body>page B</body></html>", "text/html", {}, {}, false});
        server.route("/x.php", {200, "<html><body>php page</body></html>", "text/html", {}, {}, false});
        server.route("/m.pdf", {200, pdfBytes(3), "application/pdf", {}, {}, false});
        server.route("/silent.html", {200, "", "text/html", {}, {}, true});
    }
    void load(const std::string& url, double timeout = 20) {
        // The count is taken before the request, so the wait ends only when this load finishes.
        int before = view.finishedLoads();
        view.loadRequest(URLRequest{*URL::URLWithString(url), {}, timeout});
        ASSERT_TRUE(waitFor([&] { return view.finishedLoads() > before; })) << url;
    }
    void click(const std::string& id) {
        // The id is pasted into the script's source, so it must not contain a quote.
        view.runJavaScript("document.getElementById('" + id + "').click()");
    }

    LoopbackServer server;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    // Declared last, so it is destroyed first, before the delegate it points to and before the
    // server.
    WKWebView view;
};

} // namespace

TEST_F(WebView, MakingOneStartsNoEngine) {
    WKWebView idle;
    EXPECT_EQ(idle.engineView(), nullptr);
    EXPECT_FALSE(idle.url());
}

TEST_F(WebView, LinkClickAsksOnceEachAndShowsThePage) {
    load(server.url("/a.html"));
    EXPECT_EQ(recorder->actions, std::vector<std::string>{server.url("/a.html")});
    EXPECT_EQ(recorder->responses, std::vector<std::string>{server.url("/a.html")});
    // Position 0 means the page text starts with "page A".
    EXPECT_EQ(pageText(view).find("page A"), 0u);
    int before = view.finishedLoads();
    click("b");
    ASSERT_TRUE(waitFor([&] { return view.finishedLoads() > before; }));
    EXPECT_EQ(recorder->actions.back(), server.url("/b.html"));
    EXPECT_EQ(recorder->responses.size(), 2u);
    EXPECT_EQ(pageText(view), "page B");
    EXPECT_EQ(view.url()->absoluteString(), server.url("/b.html"));
}

TEST_F(WebView, CancelledLinkKeepsThePage) {
    // The response for x.php is cancelled; the server counts no hit for it, and the page stays on
    // A.
    recorder->allow = [](const std::string& u) { return u.find(".php") == std::string::npos; };
    load(server.url("/a.html"));
    click("p");
    ASSERT_TRUE(waitFor([&] { return recorder->responses.size() == 2; }));
    // Waits half a second with a condition that never holds, so a late load would have time to
    // show up.
    waitFor([] { return false; }, 500);
    EXPECT_EQ(recorder->responses.back(), server.url("/x.php"));
    EXPECT_EQ(server.hits("/x.php"), 0);
    EXPECT_EQ(pageText(view).find("page A"), 0u);
}

TEST_F(WebView, NewWindowAsksTheUIDelegateAndOpensNothing) {
    load(server.url("/a.html"));
    click("n");
    ASSERT_TRUE(waitFor([&] { return !recorder->windows.empty(); }));
    waitFor([] { return false; }, 500);
    EXPECT_EQ(recorder->windows, std::vector<std::string>{server.url("/c.html")});
    EXPECT_EQ(server.hits("/c.html"), 0);
    EXPECT_EQ(pageText(view).find("page A"), 0u);
}

TEST_F(WebView, PDFOverHttpAndFile) {
    load(server.url("/m.pdf"));
    EXPECT_TRUE(view.showsPDF());
    EXPECT_EQ(view.pdfPageCount(), 3);
    // A PDF is shown by the view's own PDF support with its three pages, and no web engine is
    // started.
    EXPECT_EQ(view.engineView(), nullptr); // no engine for a PDF

    moqtest::TempDir dir;
    // The path holds a blank and an upper-case extension; the finished-load count keeps running
    // across loads, so this load makes it 2.
    auto file = dir.write("a folder/one.PDF", pdfBytes(1));
    view.loadRequest(URLRequest{URL::fileURLWithPath(file.string())});
    ASSERT_TRUE(waitFor([&] { return view.finishedLoads() == 2; }));
    EXPECT_TRUE(view.showsPDF());
    EXPECT_EQ(view.pdfPageCount(), 1);
}

TEST_F(WebView, FileURLWithBlanksAskedOnce) {
    moqtest::TempDir dir;
    auto file = dir.write("a folder/p.html", "<html><body>local</body></html>");
    view.loadRequest(URLRequest{URL::fileURLWithPath(file.string())});
    // The blank in the path must not produce a second question about the same file.
    ASSERT_TRUE(waitFor([&] { return view.finishedLoads() == 1; }));
    EXPECT_EQ(recorder->actions.size(), 1u);
    EXPECT_EQ(recorder->responses.size(), 1u);
    EXPECT_EQ(pageText(view), "local");
}

TEST_F(WebView, UnansweredHandlerCancels) {
    recorder->answerLate = true;
    view.loadRequest(URLRequest{*URL::URLWithString(server.url("/b.html"))});
    // loadRequest has already asked about the action by the time it returns, so the handler is
    // kept by then.
    ASSERT_TRUE(recorder->kept);
    recorder->kept(WKNavigationActionPolicyAllow); // too late
    // Answering after loadRequest has returned counts as cancelling: no response is asked about,
    // the view is not loading and the server gets no hit.
    waitFor([] { return false; }, 300);
    EXPECT_TRUE(recorder->responses.empty());
    EXPECT_FALSE(view.isLoading());
    EXPECT_EQ(server.hits("/b.html"), 0);
}

TEST_F(WebView, LoadStopsAfterItsTimeout) {
    const auto start = std::chrono::steady_clock::now();
    // With a one-second timeout the wait ends when the load gives up, not when the silent server
    // replies.
    load(server.url("/silent.html"), 1.0);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(view.isLoading());
    // Not before the second given, and far sooner than a request's default minute: the
    // upper bound only tells the two apart, with room for a loaded machine.
    EXPECT_GE(took, std::chrono::milliseconds(900));
    EXPECT_LT(took, std::chrono::seconds(30));
}
