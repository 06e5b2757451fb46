/*
 * Tests the help screen controller: the page it loads for each identifier and each saved site
 * address, the policy answers it gives to navigations, its window titles, the lines it prints for
 * missing resources, and how it is dismissed. The tests also check that the committed manual PDF
 * matches the help page. The HelpView fixture gives every test a temporary HOME with
 * XDG_CONFIG_HOME unset, resets the user defaults before and after each test, and serves a small
 * page from a loopback server. appear() calls viewWillAppear, waits for one more finished load if
 * loading started, and returns what was printed meanwhile. Because the controller prints a
 * "navigationAction:" line and a "navigationResponse:" line for each URL it is asked about,
 * comparing that output checks both which URL was loaded and that it passed both policy checks.
 */
#include "ui/support/HelpViewController.h"
#include "support/UserDefaults.h"

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Folders.h"
#include "tests/common/LoopbackServer.h"
#include "tests/common/TestSupport.h"
#include "tests/common/qt/UiTestSupport.h"
#include "tools/make-manual/ManualWriter.h"

#include <QPdfDocument>
#include <QPdfSelection>
#include <QPdfView>
#include <QImage>
#include <QTest>
#include <QWindow>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <cstdlib>

using foundation::URL;
using moqtest::LoopbackServer;

namespace {

// Runs Qt events and the main dispatch loop until done returns true or the time limit, 20 s by
// default, runs out, and reports whether done became true.
bool waitFor(const std::function<bool()>& done, int ms = 20000) {
    return moqtest::processEventsAndMainLoopUntil(done, std::chrono::milliseconds(ms));
}

// The folder that holds help.html, manual.pdf and the other bundled files the tests read.
std::string resources() { return std::getenv("MOQ_RESOURCES_DIR"); }

// Settings under a temporary home, one screen per test.
class HelpView : public ::testing::Test {
protected:
    void SetUp() override {
        // A HelpSiteAddress saved by an earlier test would otherwise change which page loads.
        UserDefaults::resetStandardUserDefaults();
        // The root page is served only when a test saves this server's address as HelpSiteAddress.
        server.route("/", {200, "<html><body><h1>Help site</h1></body></html>", "text/html", {}, {}, false});
        controller->view()->resize(800, 600);
    }
    void TearDown() override { UserDefaults::resetStandardUserDefaults(); }

    // Shows the screen and waits for its page; returns the lines written meanwhile.
    std::string appear() {
        moqtest::CaptureStdout out;
        WKWebView& web = *controller->webView;
        // The count is taken before the call, so only a load finished after viewWillAppear ends
        // the wait.
        const int before = web.finishedLoads();
        controller->viewWillAppear(false);
        // When no load starts (no document, or an identifier that matches nothing), there is
        // nothing to wait for and the output is empty.
        if (web.isLoading()) {
            EXPECT_TRUE(waitFor([&] { return web.finishedLoads() > before; }));
        }
        return out.finish();
    }

    moqtest::TempDir home;
    // Settings are written under the temporary home, so they never touch the real user's
    // configuration.
    moqtest::ScopedEnv homeEnv{"HOME", home.str()};
    moqtest::ScopedEnv configEnv{"XDG_CONFIG_HOME", std::nullopt};
    LoopbackServer server;
    std::shared_ptr<HelpViewController> controller = std::make_shared<HelpViewController>();
};

// The expected output for loading the bundled manual: an action line and a response line, each
// followed by its file URL.
std::string manualLines() {
    const std::string url = "file://" + resources() + "/manual.pdf";
    return "navigationAction: \n" + url + "\nnavigationResponse: \n" + url + "\n";
}

// Pages are painted later (the PDF view renders on worker threads, the engine in its
// own process): waits until the widget shows dark pixels, i.e. text.
bool waitForInk(QWidget& widget) {
    // Waits up to 10 s, because painting happens after the load itself has finished.
    return waitFor(
        [&] {
            const QImage image = widget.grab().toImage();
            // Every second pixel in both directions is sampled, and any pixel whose grey level is
            // below 80 counts as ink.
            for (int y = 0; y < image.height(); y += 2)
                for (int x = 0; x < image.width(); x += 2)
                    if (qGray(image.pixel(x, y)) < 80) return true;
            return false;
        },
        10000);
}

std::string pdfText(const QString& path) {
    QPdfDocument doc;
    // A marker text makes a failed load show up in the comparison instead of yielding an empty
    // string.
    if (doc.load(path) != QPdfDocument::Error::None) return "<unreadable>";
    QString all;
    for (int i = 0; i < doc.pageCount(); ++i) all += doc.getAllText(i).text() + " ";
    // simplified() collapses whitespace runs, so text split differently across lines or pages
    // still compares equal.
    return all.simplified().toStdString();
}

} // namespace

TEST_F(HelpView, IdentifiersChooseThePage) {
    // With the default identifier and no document URL, the manual is shown.
    EXPECT_EQ(controller->identifier, "showHelp");
    EXPECT_FALSE(controller->documentURL);
    EXPECT_EQ(appear(), manualLines());
    EXPECT_TRUE(controller->webView->showsPDF());
    EXPECT_GT(controller->webView->pdfPageCount(), 0);
    // Each page gives the window a title of its own, not the program's name.
    EXPECT_EQ(controller->view()->windowTitle(), "Help");

    // Without a site address the information page is the manual.
    controller->prepareInfo("showInfo");
    // Setting a new identifier takes effect on the next showing.
    EXPECT_EQ(appear(), manualLines());
    EXPECT_EQ(controller->view()->windowTitle(), "Information");

    // The address is saved after prepareInfo, yet the next showing uses it, so it is read on each
    // showing.
    UserDefaults::standardUserDefaults().setValue("HelpSiteAddress", server.url("/"));
    const std::string site = server.url("/");
    EXPECT_EQ(appear(), "navigationAction: \n" + site + "\nnavigationResponse: \n" + site + "\n");
    EXPECT_FALSE(controller->webView->showsPDF());
    // One hit shows that the page was fetched from the server once.
    EXPECT_EQ(server.hits("/"), 1);
    // The view must be on screen for grab() to paint the page; it is hidden again afterwards.
    controller->view()->show();
    EXPECT_TRUE(waitForInk(*controller->webView));
    moqtest::saveScreenshot(*controller->view(), "help-page.png");
    controller->view()->hide();

    // A second showing loads again from the start.
    EXPECT_EQ(appear(), "navigationAction: \n" + site + "\nnavigationResponse: \n" + site + "\n");
    // The second showing makes a second request instead of reusing the earlier one.
    EXPECT_EQ(server.hits("/"), 2);

    // An address that is no http(s) URL is not used.
    UserDefaults::standardUserDefaults().setValue("HelpSiteAddress", "ftp://example.org/");
    // An address that is not http(s) falls back to the manual.
    EXPECT_EQ(appear(), manualLines());

    controller->prepareInfo("showDocument");
    EXPECT_EQ(appear(), ""); // no document given
    EXPECT_EQ(controller->view()->windowTitle(), "Document");
    controller->documentURL = URL::URLWithString(server.url("/doc.pdf"));
    // The route is added before appear(), which is the moment the request is made.
    server.route("/doc.pdf", {200, moqtest::readFile(resources() + "/manual.pdf"), "application/pdf", {}, {}, false});
    const std::string doc = server.url("/doc.pdf");
    EXPECT_EQ(appear(), "navigationAction: \n" + doc + "\nnavigationResponse: \n" + doc + "\n");
    EXPECT_TRUE(controller->webView->showsPDF());
    // The window title is the document URL's last path component.
    EXPECT_EQ(controller->view()->windowTitle(), "doc.pdf");

    controller->prepareInfo("showhelp"); // exact and case-sensitive
    EXPECT_EQ(appear(), "");
}

TEST_F(HelpView, ResponseTable) {
    struct Case {
        std::string url;
        WKNavigationResponsePolicy policy;
    };
    // From these cases: a .pdf ending in any letter case, a bare host, a path ending in '/', and
    // .html are allowed, while .htm, .php and .txt are cancelled. A query after .pdf is ignored,
    // and a ".pdf" that appears only in the fragment does not count.
    const Case cases[] = {
        {"http://h/x.PDF", WKNavigationResponsePolicyAllow},   {"http://h/y.pdf", WKNavigationResponsePolicyAllow},
        {"http://h/", WKNavigationResponsePolicyAllow},        {"https://h", WKNavigationResponsePolicyAllow},
        {"http://h/docs/", WKNavigationResponsePolicyAllow},   {"http://h/i.html", WKNavigationResponsePolicyAllow},
        {"http://h/i.htm", WKNavigationResponsePolicyCancel},  {"http://h/i.php", WKNavigationResponsePolicyCancel},
        {"http://h/r.txt", WKNavigationResponsePolicyCancel},  {"http://h/a.pdf?x=1", WKNavigationResponsePolicyAllow},
        {"http://h/a.php#x.pdf", WKNavigationResponsePolicyCancel},
    };
    WKWebView& web = *controller->webView;
    for (const auto& c : cases) {
        moqtest::CaptureStdout out;
        int answers = 0;
        WKNavigationResponsePolicy got{};
        controller->decidePolicyForNavigationResponse(web, WKNavigationResponse{URL::URLWithString(c.url), true},
                                                      [&](WKNavigationResponsePolicy p) { got = p, ++answers; });
        // The decision handler must be called exactly once for each response.
        EXPECT_EQ(answers, 1) << c.url;
        EXPECT_EQ(got, c.policy) << c.url;
        // Compared with the parsed URL's absoluteString, since that is the form the controller
        // prints.
        EXPECT_EQ(out.finish(), "navigationResponse: \n" + URL::URLWithString(c.url)->absoluteString() + "\n");
    }
    // Without a URL: one line, one answer, cancel.
    struct None {
        int answers = 0;
        int policy = -1;
    } action, response;
    moqtest::CaptureStdout out;
    controller->decidePolicyForNavigationAction(web, WKNavigationAction{std::nullopt, true},
                                                [&](WKNavigationActionPolicy p) { action.policy = p, ++action.answers; });
    controller->decidePolicyForNavigationResponse(
        web, WKNavigationResponse{std::nullopt, true},
        [&](WKNavigationResponsePolicy p) { response.policy = p, ++response.answers; });
    EXPECT_EQ(out.finish(), "navigationAction: \nnavigationResponse: \n");
    EXPECT_EQ(action.answers, 1);
    EXPECT_EQ(action.policy, WKNavigationActionPolicyCancel);
    EXPECT_EQ(response.answers, 1);
    EXPECT_EQ(response.policy, WKNavigationResponsePolicyCancel);
}

TEST_F(HelpView, NewWindowLinkOpensNothing) {
    server.route("/p.html", {200, "<html><body><a id='n' href='/w.html' target='_blank'>new</a></body></html>",
                             "text/html", {}, {}, false});
    controller->prepareInfo("showDocument");
    controller->documentURL = URL::URLWithString(server.url("/p.html"));
    appear();
    moqtest::CaptureStdout out;
    controller->webView->runJavaScript("document.getElementById('n').click()");
    // The predicate is never true, so this always waits the full 1.5 s to give the click time to
    // reach the controller.
    waitFor([] { return false; }, 1500);
    // The request for a new window is printed with its target URL, yet the server never sees a
    // request for that page.
    EXPECT_EQ(out.finish(), "createWebViewWith:\n" + server.url("/w.html") + "\n");
    EXPECT_EQ(server.hits("/w.html"), 0);
}

TEST_F(HelpView, MissingResourcesNameThemselves) {
    moqtest::TempDir empty;
    // Points the resource folder at an empty directory, so that both manual.pdf and help.html are
    // missing.
    moqtest::ScopedEnv resources(foundation::RESOURCES_DIR_SETTING, empty.str());
    EXPECT_EQ(appear(), "The resource 'manual.pdf' is missing.\n");
    moqtest::CaptureStdout out;
    controller->loadHelpHtml();
    EXPECT_EQ(out.finish(), "The resource 'help.html' is missing.\n");
    // After a missing resource, no load has started and the web view has no URL.
    EXPECT_FALSE(controller->webView->isLoading());
    EXPECT_FALSE(controller->webView->url());
}

TEST_F(HelpView, HelpHtmlWithItsFolderAsBase) {
    moqtest::CaptureStdout out;
    WKWebView& web = *controller->webView;
    controller->loadHelpHtml();
    ASSERT_TRUE(waitFor([&] { return web.finishedLoads() > 0; }));
    const std::string base = "file://" + resources() + "/help.html";
    // rfind at position 0 tests for a prefix, because the help page may trigger further loads that
    // add more lines after these.
    EXPECT_EQ(out.finish().rfind("navigationAction: \n" + base + "\nnavigationResponse: \n" + base + "\n", 0), 0u);
    std::optional<std::string> title;
    // The title is read through the engine's page, and the callback runs later, hence the wait
    // below.
    web.engineView()->page()->runJavaScript("document.title", [&](const QVariant& v) { title = v.toString().toStdString(); });
    ASSERT_TRUE(waitFor([&] { return title.has_value(); }));
    EXPECT_EQ(*title, "MOQ Ornitone – Manual");
}

TEST_F(HelpView, ExitDismisses) {
    auto presenter = std::make_shared<UIViewController>();
    presenter->view()->show();
    presenter->present(controller, false, {});
    ASSERT_EQ(presenter->presentedViewController(), controller);
    // The exit button dismisses the controller from its presenter.
    controller->buttonExit->click();
    EXPECT_TRUE(waitFor([&] { return presenter->presentedViewController() == nullptr; }));
}

TEST_F(HelpView, ClosingTheWindowIsExitAndThePresenterTakesTheNextScreen) {
    auto presenter = std::make_shared<UIViewController>();
    presenter->view()->show();
    // The same controller is presented again for the second way of closing, so closing must leave
    // it ready to be presented once more.
    for (const bool escape : {false, true}) {
        presenter->present(controller, false, {});
        ASSERT_EQ(presenter->presentedViewController(), controller);
        ASSERT_TRUE(controller->view()->isWindow());
        if (escape)
            QTest::keyClick(controller->view(), Qt::Key_Escape);
        else
            controller->view()->windowHandle()->close(); // as the window manager's close button asks
        // Closing the window and pressing Escape both act like the exit button: the presenter is
        // cleared and the view is hidden.
        EXPECT_TRUE(waitFor([&] { return presenter->presentedViewController() == nullptr; })) << escape;
        EXPECT_FALSE(controller->view()->isVisible()) << escape;
    }
    // After those closings, the presenter accepts a new controller.
    auto next = std::make_shared<HelpViewController>();
    presenter->present(next, false, {});
    EXPECT_EQ(presenter->presentedViewController(), next);
    presenter->dismiss(false, {});
}

// Makes a new PDF from help.html in a temporary folder and compares its extracted text with the
// committed manual, so differences in rendering alone do not fail the test.
TEST(Manual, CommittedPDFMatchesThePage) {
    moqtest::TempDir dir;
    const std::string made = (dir.path() / "manual.pdf").string();
    std::string error;
    ASSERT_TRUE(writeManual(resources() + "/help.html", made, error)) << error;
    const std::string fresh = pdfText(QString::fromStdString(made));
    // Requires real text in the fresh PDF, so that two empty extractions cannot match.
    EXPECT_NE(fresh.find("The object au"), std::string::npos) << fresh;
    EXPECT_EQ(pdfText(QString::fromStdString(resources() + "/manual.pdf")), fresh)
        << "resources/manual.pdf is stale: run make-manual resources/help.html resources/manual.pdf";
}

TEST(Manual, Screenshot) {
    WKWebView web;
    web.resize(800, 600);
    web.show();
    web.loadRequest(foundation::URLRequest{URL::fileURLWithPath(resources() + "/manual.pdf")});
    ASSERT_TRUE(waitFor([&] { return web.finishedLoads() > 0; }));
    ASSERT_TRUE(web.showsPDF());
    // PDFs open fitted to the width of the view.
    EXPECT_EQ(web.pdfView()->zoomMode(), QPdfView::ZoomMode::FitToWidth);
    EXPECT_TRUE(waitForInk(web));
    // The screenshot is required only when MOQ_SCREENSHOT_DIR is set; without it a missing result
    // is accepted.
    EXPECT_TRUE(moqtest::saveScreenshot(web, "help-manual.png").has_value() || !std::getenv("MOQ_SCREENSHOT_DIR"));
}
