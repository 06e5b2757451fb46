#pragma once
// The web view: HTML pages through Qt WebEngine, PDFs through Qt PDF. GUI thread only.
//
// Every frame navigation — a requested load, a link, a redirect, a script — asks the
// navigation delegate's action answer once and, when allowed, its response answer
// once with the URL that would be shown (the engine offers no response hook, so the
// answer is given on the URL). A handler that was not answered inside its call counts
// as cancel. A main-frame PDF is fetched through the shared URL session and shown in
// a PDF view; anything else goes to the web engine, made at the first such page only,
// so a web view that never shows a page starts no engine. New-window requests ask the
// UI delegate and open nothing when it returns none. A load stops after its request's
// timeout. Pages get no access from local content to files or remote URLs, and no
// plug-ins.

#include "platform/foundation/URLSession.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QPdfDocument;
class QPdfView;
class QStackedLayout;
class QTimer;
class QWebEngineView;

enum WKNavigationActionPolicy { WKNavigationActionPolicyCancel = 0, WKNavigationActionPolicyAllow = 1 };
enum WKNavigationResponsePolicy { WKNavigationResponsePolicyCancel = 0, WKNavigationResponsePolicyAllow = 1 };

struct WKNavigationAction {
    std::optional<foundation::URL> url; // the request's URL
    bool forMainFrame = true;
};
struct WKNavigationResponse {
    std::optional<foundation::URL> url;
    bool forMainFrame = true;
};
struct WKWebViewConfiguration {};
struct WKWindowFeatures {};

class WKWebView;

class WKNavigationDelegate {
public:
    virtual ~WKNavigationDelegate() = default;
    virtual void decidePolicyForNavigationAction(WKWebView& webView, const WKNavigationAction& action,
                                                 const std::function<void(WKNavigationActionPolicy)>& handler) {
        (void)webView, (void)action;
        handler(WKNavigationActionPolicyAllow);
    }
    virtual void decidePolicyForNavigationResponse(WKWebView& webView, const WKNavigationResponse& response,
                                                   const std::function<void(WKNavigationResponsePolicy)>& handler) {
        (void)webView, (void)response;
        handler(WKNavigationResponsePolicyAllow);
    }
};

class WKUIDelegate {
public:
    virtual ~WKUIDelegate() = default;
    // A web view to show the new window in; none opens nothing.
    virtual WKWebView* createWebViewWithConfiguration(WKWebView& webView, const WKWebViewConfiguration& configuration,
                                                      const WKNavigationAction& action,
                                                      const WKWindowFeatures& features) {
        (void)webView, (void)configuration, (void)action, (void)features;
        return nullptr;
    }
};

class WKWebView : public QWidget {
    Q_OBJECT
public:
    explicit WKWebView(QWidget* parent = nullptr);
    ~WKWebView() override;

    void loadRequest(const foundation::URLRequest& request);
    void loadHTMLString(const std::string& html, const std::optional<foundation::URL>& baseURL);
    void stopLoading();

    // Weak: the delegates must outlive nothing; a gone delegate allows everything.
    void setNavigationDelegate(std::weak_ptr<WKNavigationDelegate> delegate) { navigationDelegate_ = std::move(delegate); }
    void setUIDelegate(std::weak_ptr<WKUIDelegate> delegate) { uiDelegate_ = std::move(delegate); }

    // The URL of the page shown (or being loaded), none before the first page.
    std::optional<foundation::URL> url() const { return url_; }
    bool isLoading() const { return loading_; }
    // How many page loads ended (finished, failed or stopped).
    int finishedLoads() const { return finishedLoads_; }
    bool showsPDF() const;
    int pdfPageCount() const;
    // Runs script in the page shown by the engine; nothing when no engine page shows.
    void runJavaScript(const std::string& script);

    QWebEngineView* engineView() const { return engine_; }
    QPdfView* pdfView() const { return pdfView_; }

    // Called by the engine's page for every navigation it is about to make.
    bool engineAsks(const foundation::URL& url, bool mainFrame, bool requested);
    void engineAsksForWindow(const std::optional<foundation::URL>& url);

signals:
    void loadEnded();

private:
    // Asks action, then response; true when both allowed.
    bool askDelegate(const std::optional<foundation::URL>& url, bool mainFrame);
    void startPDF(const foundation::URLRequest& request);
    void showPDF(std::uint64_t generation, std::optional<foundation::Data> bytes);
    void startEngine();
    void endLoad();
    void armTimeout(double seconds);

    std::weak_ptr<WKNavigationDelegate> navigationDelegate_;
    std::weak_ptr<WKUIDelegate> uiDelegate_;
    std::optional<foundation::URL> url_;
    bool loading_ = false;
    int finishedLoads_ = 0;
    std::uint64_t generation_ = 0;       // a newer load supersedes what an older one fetches
    std::optional<std::string> approved_; // the engine's next navigation we asked about already
    QStackedLayout* stack_ = nullptr;
    QWidget* blank_ = nullptr;
    QWebEngineView* engine_ = nullptr;
    QPdfView* pdfView_ = nullptr;
    QPdfDocument* pdfDocument_ = nullptr;
    QTimer* timeout_ = nullptr;
};
