#pragma once
// The help screen: a web view and an exit button. Each time it comes on screen it
// loads the page its identifier names: "showDocument" the document given by URL,
// "showHelp" the manual shipped in the resources, "showInfo" the help web site (the
// setting "HelpSiteAddress"; without a usable one, the manual). It answers its web
// view's questions and writes its navigation trace straight to standard output.
// GUI thread only; owned through a shared_ptr like every view controller.

#include "platform/ui/UIKit.h"
#include "platform/ui/web/WebKit.h"

#include <QPointer>

#include <optional>
#include <string>

class HelpViewController : public UIViewController, public WKNavigationDelegate, public WKUIDelegate {
public:
    HelpViewController() = default;

    std::string identifier = "showHelp";
    std::optional<foundation::URL> documentURL;
    // Outlets: the view hierarchy owns both widgets.
    QPointer<WKWebView> webView;
    QPointer<UIButton> buttonExit;

    void prepareInfo(const std::string& which) { identifier = which; }
    // The window's title for what it shows: "Help", "Information" (the web site), or
    // the document's file name. Set each time the screen comes on screen.
    std::string windowTitle() const;
    void onButtonExit(UIButton* sender);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Closing the window is the Exit button.
    void dismissByUser() override { onButtonExit(buttonExit); }

    void decidePolicyForNavigationAction(WKWebView& webView, const WKNavigationAction& action,
                                         const std::function<void(WKNavigationActionPolicy)>& handler) override;
    void decidePolicyForNavigationResponse(WKWebView& webView, const WKNavigationResponse& response,
                                           const std::function<void(WKNavigationResponsePolicy)>& handler) override;
    WKWebView* createWebViewWithConfiguration(WKWebView& webView, const WKWebViewConfiguration& configuration,
                                              const WKNavigationAction& action,
                                              const WKWindowFeatures& features) override;

    // Not used by the screen itself: shows "help.html" from the resources as text.
    void loadHelpHtml();

private:
    void loadHelpPdf();
    void loadDocument();
    void navigateWeb();
    void load(const foundation::URL& url);
};

// The help web site's address from the standard settings store, when it is an
// absolute http or https URL.
std::optional<foundation::URL> helpSiteAddress();
