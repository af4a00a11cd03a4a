#include "sdk/channel/pay/VTWebPayVC.h"

#include "platform/device/UrlOpener.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "sdk/channel/core/Endpoints.h"
#include "sdk/channel/core/HOBMessage.h"
#include "sdk/channel/core/WebAddress.h"

namespace channel {
namespace {

void logInfo(const char* text) { foundation::log(foundation::LogLevel::Info, "VTPay", text); }

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Characters that may stand in a URL as they are (reserved ones included).
bool isUrlCharacter(unsigned char c) {
    if (c >= 'a' && c <= 'z') return true;
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= '0' && c <= '9') return true;
    switch (c) {
        case '-': case '.': case '_': case '~': case ':': case '/': case '?': case '#': case '[': case ']':
        case '@': case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',':
        case ';': case '=':
            return true;
        default:
            return false;
    }
}

constexpr const char* kNoWeChat = "您暂未安装微信";
constexpr const char* kNoAlipay = "您暂未安装支付宝";

// The payment apps a pay page hands over to.
bool isPaymentAppScheme(const std::string& scheme) {
    return scheme == "weixin" || scheme == "alipay" || scheme == "alipays";
}

}  // namespace

VTWebPayVC::~VTWebPayVC() {
    if (becameActive_) foundation::NotificationCenter::defaultCenter().removeObserver(becameActive_);
    if (webView_) webView_->setNavigationDelegate({});
    logInfo("web销毁了");
}

std::shared_ptr<ui::WebView> VTWebPayVC::webView() {
    if (!webView_) {
        webView_ = ui::make<ui::WebView>(isViewLoaded() ? view()->bounds() : ui::Screen::main().bounds());
        webView_->setBackgroundColor(ui::Color::whiteColor());
        webView_->setNavigationDelegate(std::dynamic_pointer_cast<ui::WebNavigationDelegate>(shared_from_this()));
    }
    return webView_;
}

std::shared_ptr<ui::ActivityIndicatorView> VTWebPayVC::avi() {
    if (!avi_) {
        const ui::Rect screen = ui::Screen::main().bounds();
        avi_ = ui::make<ui::ActivityIndicatorView>(
            ui::Rect{screen.size.width / 2 - 50, screen.size.height / 2 - 80, 100, 100});
        avi_->setColor(ui::Color::rgb255(255, 0, 0));
    }
    return avi_;
}

void VTWebPayVC::viewDidLoad() {
    VTBaseVC::viewDidLoad();
    auto weak = weakSelf<VTWebPayVC>();
    becameActive_ = foundation::NotificationCenter::defaultCenter().addObserver(
        ui::ApplicationDidBecomeActiveNotification, nullptr, [weak](const foundation::Notification&) {
            if (auto self = weak.lock()) self->cancelBtnClick();
        });
    view()->setBackgroundColor(ui::Color::whiteColor());
    view()->addSubview(webView());
    loadUrl();
}

void VTWebPayVC::setTitle(const std::string& title) {
    pageTitle_ = title;
    VTBaseVC::setTitle(title);
}

void VTWebPayVC::viewWillAppear(bool animated) {
    VTBaseVC::viewWillAppear(animated);
    VTBaseVC::setTitle(pageTitle_);
}

void VTWebPayVC::loadUrl() {
    // A pay page from the server is a web page: data:, file:, about: and other schemes
    // are not loaded.
    if (!isWebAddress(url_)) {
        logInfo("支付页地址不是网页地址");
        return;
    }
    if (isViewLoaded()) view()->addSubview(avi());
    avi()->startAnimating();
    webView()->loadRequest(isGFWXH5_ ? wxPageRequest(url_) : net::URLRequest(url_));
}

net::URLRequest VTWebPayVC::wxPageRequest(const std::string& address) {
    net::URLRequest request(escapedAddress(address), kWxTimeout);
    request.httpMethod = "GET";
    request.cachePolicy = net::URLRequestCachePolicy::UseProtocolCachePolicy;
    request.setValue(endpoint::referer(), "Referer");
    return request;
}

std::string VTWebPayVC::escapedAddress(const std::string& address) {
    std::string out;
    out.reserve(address.size());
    for (std::size_t i = 0; i < address.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(address[i]);
        if (isUrlCharacter(c) || (c == '%' && i + 2 < address.size() && isHex(address[i + 1]) && isHex(address[i + 2]))) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        foundation::appendPercentEscape(out, c);
    }
    return out;
}

void VTWebPayVC::cancelBtnClick() {
    if (!webViewCallBack_) return;
    // Held for the call: the callback usually pops this page.
    auto self = std::static_pointer_cast<VTWebPayVC>(shared_from_this());
    if (returned_) {
        if (auto nav = navigationController(); nav && nav->topViewController() == self)
            nav->popViewControllerAnimated(true);
        return;
    }
    returned_ = true;
    Callback callback = webViewCallBack_;
    callback(self);
}

// Every navigation of the page is allowed, but a pay page that came over https stays on
// https: neither a redirect nor the page takes it to plain http. A payment app's link (the
// WeChat page hands its payment over through weixin://) opens that app: the web view loads
// web pages only, and would show the link as an address it cannot open.
void VTWebPayVC::decidePolicyForNavigationAction(ui::WebView&, const ui::NavigationAction& action,
                                                 DecisionHandler decisionHandler) {
    const std::string scheme = device::UrlOpener::schemeOf(action.request.url);
    if (isPaymentAppScheme(scheme)) {
        logInfo("支付页转到支付应用");
        decisionHandler(ui::NavigationActionPolicy::Cancel);
        // An app that is not there is named to the player, who may go back and pay another way.
        const char* missing = scheme == "weixin" ? kNoWeChat : kNoAlipay;
        device::UrlOpener::shared().openURL(
            action.request.url, [weak = weakSelf<VTWebPayVC>(), missing](bool opened) {
                auto self = weak.lock();
                if (!opened && self && self->isViewLoaded())
                    HOBMessage::showMessage(std::string(missing), self->view());
            });
        return;
    }
    const bool downgrade = device::UrlOpener::schemeOf(url_) == "https" && scheme == "http";
    if (downgrade) logInfo("支付页不转到http地址");
    decisionHandler(downgrade ? ui::NavigationActionPolicy::Cancel : ui::NavigationActionPolicy::Allow);
}

void VTWebPayVC::didStartProvisionalNavigation(ui::WebView&) { logInfo("开始加载"); }

void VTWebPayVC::didFinishNavigation(ui::WebView&) {
    if (avi_) avi_->stopAnimating();
}

void VTWebPayVC::didFailProvisionalNavigation(ui::WebView&, const ui::WebError&) { logInfo("加载失败"); }

void VTWebPayVC::didFailNavigation(ui::WebView&, const ui::WebError&) { logInfo("加载失败"); }

}  // namespace channel
