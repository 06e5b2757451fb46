/*
 * Shows web content in a stacked layout that has three faces: a blank placeholder, a
 * QWebEngineView built on first use, and a QPdfView built on first use. URLs with a PDF extension
 * are fetched through the shared URL session instead of the engine. Every navigation, whether
 * started by loadRequest, loadHTMLString or the page itself through Page, asks the navigation
 * delegate for an action policy and then a response policy, both synchronously. generation_
 * numbers the loads, so a PDF fetch that returns after a newer load or a stop is dropped.
 * approved_ marks the engine navigation this view has already approved, so it is not asked about
 * twice. A single-shot timer stops any load left unfinished, and endLoad emits loadEnded once per
 * load.
 */
#include "platform/ui/web/WebKit.h"

#include "platform/dispatch/RunLoop.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

using foundation::URL;

namespace {

std::optional<URL> toURL(const QUrl& url) {
    if (url.isEmpty()) return std::nullopt;
    // Fully encoded, the same form that loadRequest stores in approved_, so engineAsks compares
    // like with like.
    return URL::URLWithString(url.toString(QUrl::FullyEncoded).toStdString());
}

QUrl toQUrl(const URL& url) {
    // File URLs are rebuilt from their path, so Qt treats them as local files.
    if (url.isFileURL()) return QUrl::fromLocalFile(QString::fromStdString(url.path()));
    return QUrl(QString::fromStdString(url.absoluteString()));
}

bool isPDF(const URL& url) {
    std::string ext = url.pathExtension();
    // The comparison ignores case: "doc.Pdf" counts as a PDF.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return ext == "PDF";
}

// The engine's page: every navigation goes through the web view's delegates.
class Page : public QWebEnginePage {
public:
    Page(QWebEngineProfile* profile, WKWebView* owner) : QWebEnginePage(profile, owner), owner_(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        auto target = toURL(url);
        // A URL that does not convert is passed on as an empty URL, which engineAsks treats as no
        // URL.
        if (!target) return owner_->engineAsks(URL(), isMainFrame, false);
        return owner_->engineAsks(*target, isMainFrame, false);
    }

private:
    WKWebView* owner_;
};

} // namespace

WKWebView::WKWebView(QWidget* parent) : QWidget(parent) {
    stack_ = new QStackedLayout(this);
    blank_ = new QWidget(this);
    stack_->addWidget(blank_);
    timeout_ = new QTimer(this);
    timeout_->setSingleShot(true);
    connect(timeout_, &QTimer::timeout, this, [this] { stopLoading(); });
}

WKWebView::~WKWebView() = default;

bool WKWebView::showsPDF() const { return pdfView_ && stack_->currentWidget() == pdfView_; }

int WKWebView::pdfPageCount() const { return showsPDF() && pdfDocument_ ? pdfDocument_->pageCount() : 0; }

bool WKWebView::askDelegate(const std::optional<URL>& url, bool mainFrame) {
    auto delegate = navigationDelegate_.lock();
    // Without a navigation delegate, every navigation is allowed.
    if (!delegate) return true;
    // An answer given after the call returned is ignored: the navigation was cancelled.
    auto actionAnswer = std::make_shared<std::optional<WKNavigationActionPolicy>>();
    // Only the first answer given during the decide call counts. A delegate that answers later, or
    // never, counts as Cancel.
    auto actionOpen = std::make_shared<bool>(true);
    delegate->decidePolicyForNavigationAction(*this, WKNavigationAction{url, mainFrame},
                                              [actionAnswer, actionOpen](WKNavigationActionPolicy p) {
                                                  if (*actionOpen && !*actionAnswer) *actionAnswer = p;
                                              });
    *actionOpen = false;
    // The response policy is asked only after an Allow, and both policies must be Allow.
    if (actionAnswer->value_or(WKNavigationActionPolicyCancel) != WKNavigationActionPolicyAllow) return false;
    auto responseAnswer = std::make_shared<std::optional<WKNavigationResponsePolicy>>();
    auto responseOpen = std::make_shared<bool>(true);
    delegate->decidePolicyForNavigationResponse(*this, WKNavigationResponse{url, mainFrame},
                                                [responseAnswer, responseOpen](WKNavigationResponsePolicy p) {
                                                    if (*responseOpen && !*responseAnswer) *responseAnswer = p;
                                                });
    *responseOpen = false;
    return responseAnswer->value_or(WKNavigationResponsePolicyCancel) == WKNavigationResponsePolicyAllow;
}

void WKWebView::loadRequest(const foundation::URLRequest& request) {
    const URL& url = request.url;
    // An empty URL is asked about as no URL. A refused load leaves the current content, URL and
    // loading state as they were.
    if (!askDelegate(url.isEmpty() ? std::nullopt : std::optional<URL>(url), true)) return;
    // Bumped before anything starts, so a PDF fetch still pending from an earlier load is dropped.
    ++generation_;
    url_ = url;
    loading_ = true;
    armTimeout(request.timeoutInterval);
    if (isPDF(url)) {
        startPDF(request);
        return;
    }
    startEngine();
    const QUrl target = toQUrl(url);
    // Stored in the form toURL produces, so the engine's own request for this load matches it and
    // is let through without asking the delegate again.
    approved_ = target.toString(QUrl::FullyEncoded).toStdString();
    engine_->page()->load(target);
}

void WKWebView::loadHTMLString(const std::string& html, const std::optional<URL>& baseURL) {
    if (!askDelegate(baseURL, true)) return;
    ++generation_;
    url_ = baseURL;
    loading_ = true;
    armTimeout(60);
    startEngine();
    approved_ = std::string("*"); // the engine names this navigation after a data URL of its own
    engine_->page()->setHtml(QString::fromStdString(html), baseURL ? toQUrl(*baseURL) : QUrl());
}

void WKWebView::stopLoading() {
    if (!loading_) return;
    ++generation_; // what a PDF fetch brings later is dropped
    // The load is ended here, without waiting for loadFinished. A later loadFinished reaches
    // endLoad with loading_ false and only stops the timer.
    if (engine_) engine_->page()->triggerAction(QWebEnginePage::Stop);
    endLoad();
}

void WKWebView::runJavaScript(const std::string& script) {
    // Scripts run only while the engine is the face shown. While the PDF or blank face is up, the
    // script is dropped.
    if (engine_ && stack_->currentWidget() == engine_) engine_->page()->runJavaScript(QString::fromStdString(script));
}

bool WKWebView::engineAsks(const URL& url, bool mainFrame, bool) {
    // approved_ is used up by the first main-frame request after it was set, whether that request
    // matches or not.
    if (mainFrame && approved_) {
        // The navigation we started ourselves, asked about already.
        const auto approved = URL::URLWithString(*approved_);
        const bool ours = *approved_ == "*" || (approved && *approved == url);
        approved_.reset();
        if (ours) return true;
    }
    const std::optional<URL> target = url.isEmpty() ? std::nullopt : std::optional<URL>(url);
    if (!askDelegate(target, mainFrame)) return false;
    if (!mainFrame) return true;
    // A main-frame navigation the page starts itself becomes a new load, with a new generation and
    // URL.
    ++generation_;
    url_ = target;
    loading_ = true;
    if (target && isPDF(*target)) {
        armTimeout(60);
        startPDF(foundation::URLRequest{*target});
        return false; // shown by the PDF view, not the engine
    }
    // A timer already running keeps its deadline rather than being extended.
    if (!timeout_->isActive()) armTimeout(60);
    return true;
}

void WKWebView::engineAsksForWindow(const std::optional<URL>& url) {
    auto delegate = uiDelegate_.lock();
    if (!delegate) return;
    // The delegate decides whether a new view exists. The requested URL then loads through that
    // view's own delegates, and nothing opens if it returns null.
    WKWebView* other = delegate->createWebViewWithConfiguration(*this, WKWebViewConfiguration{},
                                                                WKNavigationAction{url, true}, WKWindowFeatures{});
    if (other && url) other->loadRequest(foundation::URLRequest{*url});
}

void WKWebView::armTimeout(double seconds) {
    // Zero or negative means 60 s. For example, 2.5 s becomes 2500 ms.
    timeout_->start(std::chrono::milliseconds(static_cast<long long>((seconds > 0 ? seconds : 60) * 1000)));
}

void WKWebView::endLoad() {
    timeout_->stop();
    // Guards against a second loadEnded, for example from stopLoading followed by the engine's
    // loadFinished.
    if (!loading_) return;
    loading_ = false;
    ++finishedLoads_;
    emit loadEnded();
}

void WKWebView::startPDF(const foundation::URLRequest& request) {
    // Captured now, so showPDF can tell whether this fetch still belongs to the current load.
    const std::uint64_t generation = generation_;
    QPointer<WKWebView> self(this);
    foundation::URLSession::sharedSession()
        ->dataTaskWithRequest(request,
                              [self, generation](std::optional<foundation::Data> data, foundation::ResponsePtr response,
                                                 std::optional<NSError> error) {
                                  auto http = std::dynamic_pointer_cast<const foundation::HTTPURLResponse>(response);
                                  // An error or a non-2xx HTTP status counts as no data. Responses
                                  // that are not HTTP fail only on an error.
                                  if (error || (http && (http->statusCode() < 200 || http->statusCode() > 299)))
                                      data.reset();
                                  // The result is handed to the main queue, where the QPointer
                                  // drops it if the view has been deleted meanwhile.
                                  dispatch::RunLoop::main().async([self, generation, data = std::move(data)]() mutable {
                                      if (self) self->showPDF(generation, std::move(data));
                                  });
                              })
        ->resume();
}

void WKWebView::showPDF(std::uint64_t generation, std::optional<foundation::Data> bytes) {
    // Ignored after a newer load or a stop. In either case the current load is not this fetch's.
    if (generation != generation_ || !loading_) return;
    // Without data, the current face stays as it is, but the load still ends.
    if (bytes) {
        if (!pdfView_) {
            pdfDocument_ = new QPdfDocument(this);
            pdfView_ = new QPdfView(this);
            pdfView_->setDocument(pdfDocument_);
            pdfView_->setPageMode(QPdfView::PageMode::MultiPage);
            pdfView_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
            stack_->addWidget(pdfView_);
        }
        // Parented to the document, so the bytes live as long as the document that reads them.
        auto* buffer = new QBuffer(pdfDocument_);
        buffer->setData(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()));
        buffer->open(QIODevice::ReadOnly);
        pdfDocument_->load(buffer);
        stack_->setCurrentWidget(pdfView_);
    }
    endLoad();
}

void WKWebView::startEngine() {
    // The engine is built once and reused, and only brought back to the front here.
    if (engine_) {
        stack_->setCurrentWidget(engine_);
        return;
    }
    // The engine's own sandbox cannot start for root; as any other user it stays on.
    if (::geteuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    engine_ = new QWebEngineView(this);
    // The custom Page routes every navigation request through engineAsks.
    auto* page = new Page(QWebEngineProfile::defaultProfile(), this);
    auto* settings = page->settings();
    // Local content may reach neither file URLs nor remote URLs, and plug-ins are off.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    engine_->setPage(page);
    // Whether the load succeeded is ignored: a failed load ends the same way as a successful one.
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool) { endLoad(); });
    connect(page, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) { engineAsksForWindow(toURL(request.requestedUrl())); });
    stack_->addWidget(engine_);
    stack_->setCurrentWidget(engine_);
}
