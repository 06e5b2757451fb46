/*
 * Builds the help screen's widgets, chooses what to load from identifier on each appearance, and
 * answers its own web view as delegate. loadView makes the layout. viewDidLoad registers this
 * object as UI and navigation delegate through weak pointers. viewWillAppear sets the title and
 * routes to loadDocument, loadHelpPdf or navigateWeb, each of which ends in load. Missing
 * resources and navigation decisions are reported through printLine.
 */
#include "ui/support/HelpViewController.h"

#include "platform/dispatch/PrintLine.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Folders.h"

#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

using foundation::URL;
using foundation::URLRequest;

namespace {
void printLine(const std::string& line) { dispatch::writeLine(stdout, line); }

// Resolves name in the bundle's resource folder and returns it only for an existing regular file.
// A filesystem error counts as missing, and so does a directory that happens to be named
// manual.pdf.
std::optional<URL> resource(const std::string& name) {
    auto folder = foundation::ownBundle().resourceURL();
    if (!folder) return std::nullopt;
    URL url = folder->appendingPathComponent(name);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(url.path(), ec)) return std::nullopt;
    return url;
}

void printMissing(const std::string& name) { printLine("The resource '" + name + "' is missing."); }
} // namespace


void HelpViewController::loadView() {
    auto root = std::make_unique<UIView>();
    // The layout is parented to root, so root holds it together with the widgets added below.
    auto* layout = new QVBoxLayout(root.get());
    layout->setContentsMargins(0, 0, 0, 0);
    webView = new WKWebView(root.get());
    buttonExit = new UIButton(root.get());
    buttonExit->setText("Exit");
    layout->addWidget(webView, 1);
    // A stretch of 1 gives the web view all spare height, while the button keeps its size at the
    // right edge.
    layout->addWidget(buttonExit, 0, Qt::AlignRight);
    // The target captures this as a raw pointer, with no reference count.
    buttonExit->addTarget([this](UIButton* sender) { onButtonExit(sender); });
    setView(std::move(root));
}

void HelpViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (!webView) return;
    // weak_from_this needs the controller to be owned by a shared_ptr. Otherwise self is null and
    // both delegates are set to empty weak pointers.
    auto self = std::dynamic_pointer_cast<HelpViewController>(weak_from_this().lock());
    webView->setUIDelegate(std::weak_ptr<WKUIDelegate>(self));
    webView->setNavigationDelegate(std::weak_ptr<WKNavigationDelegate>(self));
}

void HelpViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // This runs on every appearance, so changing identifier or documentURL between showings
    // changes both the title and the page.
    view()->setWindowTitle(QString::fromStdString(windowTitle()));
    // An identifier that matches none of the three loads nothing, while windowTitle still returns
    // Help.
    if (identifier == "showDocument")
        loadDocument();
    else if (identifier == "showHelp")
        loadHelpPdf();
    else if (identifier == "showInfo")
        navigateWeb();
}

std::string HelpViewController::windowTitle() const {
    if (identifier == "showDocument") {
        // A missing URL, or one with an empty last component, falls back to Document.
        const std::string name = documentURL ? documentURL->lastPathComponent() : std::string();
        return name.empty() ? "Document" : name;
    }
    if (identifier == "showInfo") return "Information";
    return "Help";
}

void HelpViewController::onButtonExit(UIButton*) {
    // The empty completion means nothing runs after the screen is dismissed.
    dismiss(true, [] {});
}

void HelpViewController::load(const URL& url) {
    if (!webView) return;
    // Every request uses the protocol's cache policy and a 60-second timeout.
    webView->loadRequest(URLRequest{url, foundation::URLRequestCachePolicy::UseProtocolCachePolicy, 60});
}

void HelpViewController::loadDocument() {
    // When documentURL is unset nothing is requested, and the web view keeps whatever it showed
    // before.
    if (documentURL) load(*documentURL);
}

void HelpViewController::loadHelpPdf() {
    if (auto url = resource("manual.pdf"))
        load(*url);
    else
        printMissing("manual.pdf");
}

void HelpViewController::navigateWeb() {
    // Without a site address of our own, the information page is the manual.
    if (auto site = helpSiteAddress())
        load(*site);
    else
        loadHelpPdf();
}

void HelpViewController::loadHelpHtml() {
    auto url = resource("help.html");
    if (!url) {
        printMissing("help.html");
        return;
    }
    // The file is read in binary so its bytes reach loadHTMLString unchanged. Its own URL becomes
    // the base, so relative links resolve beside it.
    std::ifstream in(url->path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        printLine("The file '" + url->path() + "' could not be read.");
        return;
    }
    if (webView) webView->loadHTMLString(text.str(), *url);
}

void HelpViewController::decidePolicyForNavigationAction(WKWebView&, const WKNavigationAction& action,
                                                         const std::function<void(WKNavigationActionPolicy)>& handler) {
    printLine("navigationAction: ");
    // A navigation without a URL is cancelled. Every other navigation is traced and allowed.
    if (!action.url) {
        handler(WKNavigationActionPolicyCancel);
        return;
    }
    printLine(action.url->absoluteString());
    handler(WKNavigationActionPolicyAllow);
}

void HelpViewController::decidePolicyForNavigationResponse(
    WKWebView&, const WKNavigationResponse& response, const std::function<void(WKNavigationResponsePolicy)>& handler) {
    printLine("navigationResponse: ");
    if (!response.url) {
        handler(WKNavigationResponsePolicyCancel);
        return;
    }
    printLine(response.url->absoluteString());
    std::string ext = response.url->pathExtension();
    // The extension is upper-cased byte by byte so the check ignores case: page.Html gives HTML
    // and is allowed, while image.png gives PNG and is cancelled.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    // An empty extension passes, so paths such as a bare site root still load.
    const bool allowed = ext.empty() || ext == "PDF" || ext == "HTML";
    handler(allowed ? WKNavigationResponsePolicyAllow : WKNavigationResponsePolicyCancel);
}

WKWebView* HelpViewController::createWebViewWithConfiguration(WKWebView&, const WKWebViewConfiguration&,
                                                               const WKNavigationAction& action,
                                                               const WKWindowFeatures&) {
    printLine("createWebViewWith:");
    if (action.url) printLine(action.url->absoluteString());
    // Returning null creates no new web view, so requests for a new window are only traced.
    return nullptr;
}
