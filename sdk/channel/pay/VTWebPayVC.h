#pragma once
// The web pay page: the server's WeChat H5 pay page (or another pay page) in a web view on
// the pay stack. The pay page hands over to the WeChat app; when the user comes back to
// this app (or taps the back button) the page runs its callback, and its owner pops it and
// learns the result its own way. Only an http(s) address is loaded, and a page that came
// over https is kept on https; a link to a payment app (weixin://, alipays://) opens that
// app.
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/WebView.h"
#include "sdk/channel/core/controllers/VTBaseVC.h"

namespace channel {

class VTWebPayVC : public VTBaseVC, public ui::WebNavigationDelegate {
public:
    UI_CONTROLLER_CLASS(VTWebPayVC, VTBaseVC)

    using Callback = std::function<void(const std::shared_ptr<VTWebPayVC>& page)>;

    static constexpr double kWxTimeout = 60;

    ~VTWebPayVC() override;

    const std::string& url() const { return url_; }
    void setUrl(std::string url) { url_ = std::move(url); }
    bool isGFWXH5() const { return isGFWXH5_; }
    void setIsGFWXH5(bool v) { isGFWXH5_ = v; }
    void setWebViewCallBack(Callback callback) { webViewCallBack_ = std::move(callback); }

    // Made on first use: a white web view over the bounds, and a red 100 x 100 indicator.
    std::shared_ptr<ui::WebView> webView();
    std::shared_ptr<ui::ActivityIndicatorView> avi();

    void viewDidLoad() override;
    // The title is kept and shown once the page's title label exists (when it appears).
    void setTitle(const std::string& title) override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotate() const override { return false; }
    unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMaskPortrait; }
    // The back button: runs the callback; the page does not pop itself.
    void popAction() override { cancelBtnClick(); }

    // Starts the indicator and loads the page.
    void loadUrl();
    // Runs the callback with this page, when one is set, once: the page returns once (back
    // from the payment app, or the back button); a later tap or return only leaves a page
    // still on top, so that no result poll starts again and no request goes out twice.
    void cancelBtnClick();

    // The request of a WeChat H5 page: the escaped address, GET, 60 s, the protocol's cache
    // policy and the channel server's Referer.
    static net::URLRequest wxPageRequest(const std::string& address);
    // The address with what may not stand in a URL escaped (UTF-8); "%" escapes already
    // there are kept.
    static std::string escapedAddress(const std::string& address);

    // ---- navigation delegate
    void decidePolicyForNavigationAction(ui::WebView& webView, const ui::NavigationAction& action,
                                         DecisionHandler decisionHandler) override;
    void didStartProvisionalNavigation(ui::WebView&) override;
    void didFinishNavigation(ui::WebView&) override;
    void didFailProvisionalNavigation(ui::WebView&, const ui::WebError&) override;
    void didFailNavigation(ui::WebView&, const ui::WebError&) override;

private:
    std::string url_;
    std::string pageTitle_;
    bool isGFWXH5_ = false;
    Callback webViewCallBack_;
    bool returned_ = false;
    std::shared_ptr<ui::WebView> webView_;
    std::shared_ptr<ui::ActivityIndicatorView> avi_;
    foundation::ObserverToken becameActive_ = 0;
};

}  // namespace channel
