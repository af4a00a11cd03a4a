/*
 * Builds the user centre's web page: a web view made on first use and filling the view, a back
 * button and, if asked, an open-in-browser button on the navigation bar. viewDidLoad requests the
 * address only when it is a web address, and the navigation delegate checks every later link the
 * same way. It sends box-app links to the browser's box page and cancels other schemes, blank
 * subframes aside. Back walks the page's history first, then pops a pushed page, else closes the
 * whole user centre.
 */
#include "sdk/channel/usercentre/VTSuWebVC.h"

#include "platform/device/UrlOpener.h"
#include "platform/foundation/Log.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/NavigationController.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/WebAddress.h"
#include "sdk/channel/core/controllers/BackButton.h"
#include "sdk/channel/usercentre/VTSuTabBarVC.h"

namespace channel {
namespace {

void webLog(const char* text) {
    foundation::log(foundation::LogLevel::Info, "channel", text);
}

// Opens a page-given or server-given address in the browser when it is a web address.
void openInBrowser(const std::string& address) {
    // Both page addresses and the shared box address pass this check, so no other scheme reaches
    // the system opener.
    if (!isWebAddress(address)) {
        foundation::log(foundation::LogLevel::Warning, "channel", "not a web address; not opened");
        return;
    }
    device::UrlOpener::shared().openURL(address);
}

}  // namespace

VTSuWebVC::~VTSuWebVC() {
    // Clears the delegate set in webView(), so the page sends no further callbacks to this
    // controller.
    if (webView_) webView_->setNavigationDelegate({});
}

std::shared_ptr<ui::WebView> VTSuWebVC::webView() {
    if (!webView_) {
        // Made before the view loads, the page starts with an empty frame; viewDidLoad and
        // viewDidLayoutSubviews later size it to the view.
        webView_ = ui::make<ui::WebView>(isViewLoaded() ? view()->bounds() : ui::Rect{});
        // shared_from_this needs the controller to be owned by a shared_ptr already when the page
        // is first made.
        webView_->setNavigationDelegate(std::dynamic_pointer_cast<ui::WebNavigationDelegate>(shared_from_this()));
    }
    return webView_;
}

std::shared_ptr<ui::Button> VTSuWebVC::backBtn() {
    if (!backBtn_) {
        // The action holds only a weak reference, so the button kept by the controller does not
        // keep the controller alive.
        backBtn_ = makeBackButton({0, 0, 25, 25}, "VT_nav_back.png", [weak = weakSelf<VTSuWebVC>()] {
            if (auto self = weak.lock()) self->goBack();
        });
    }
    return backBtn_;
}

std::shared_ptr<ui::Button> VTSuWebVC::moreBtn() {
    if (!moreBtn_) {
        moreBtn_ = makeBackButton({0, 0, 25, 25}, "vt_tab_webMore.png", [weak = weakSelf<VTSuWebVC>()] {
            if (auto self = weak.lock()) self->goToSafari();
        });
    }
    return moreBtn_;
}

void VTSuWebVC::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::whiteColor());
    auto page = webView();
    page->setFrame(view()->bounds());
    view()->addSubview(page);
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withCustomView(backBtn()));
    navigationItem().setTitle(name_);
    if (isShowMore_) navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(moreBtn()));
    // Anything but a web address would be refused by the navigation check anyway; an empty
    // or broken one leaves the page blank without a request.
    if (isWebAddress(url_)) page->loadRequest(net::URLRequest(url_));
    else
        webLog("加载失败");
}

void VTSuWebVC::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // Runs on every layout pass, so the page follows any later change to the view's size.
    if (webView_) webView_->setFrame(view()->bounds());
}

void VTSuWebVC::goBack() {
    if (webView_ && webView_->canGoBack()) {
        webView_->goBack();
        return;
    }
    auto nav = navigationController();
    if (!nav) return;
    if (isShowSuperVc_) {
        // Set by callers that push this page, such as the message list; back then returns to them.
        nav->popViewControllerAnimated(true);
        return;
    }
    // The root of a tab: close the whole user centre.
    VTSuTabBarVC::closeFrom(*nav);
}

void VTSuWebVC::goToSafari() { openInBrowser(url_); }

void VTSuWebVC::decidePolicyForNavigationAction(ui::WebView&, const ui::NavigationAction& action,
                                                DecisionHandler decisionHandler) {
    const std::string& address = action.request.url;
    if (address.find(kBoxLinkMarker) != std::string::npos) {
        decisionHandler(ui::NavigationActionPolicy::Cancel);
        openInBrowser(ShareVale::sharedInstance()->iosWapBoxUrl().stringValue());
        return;
    }
    // Pages lead only to other web pages (blank frames aside); other schemes could start
    // apps or read files.
    const bool blankFrame = !action.mainFrame && device::UrlOpener::schemeOf(address) == "about";
    if (!isWebAddress(address) && !blankFrame) {
        foundation::log(foundation::LogLevel::Warning, "channel", "page link is not a web address; not loaded");
        decisionHandler(ui::NavigationActionPolicy::Cancel);
        return;
    }
    decisionHandler(ui::NavigationActionPolicy::Allow);
}

void VTSuWebVC::didStartProvisionalNavigation(ui::WebView&) {
    webLog("开始加载");
}

void VTSuWebVC::didFailProvisionalNavigation(ui::WebView&, const ui::WebError&) {
    webLog("加载失败");
}

void VTSuWebVC::didFailNavigation(ui::WebView&, const ui::WebError&) {
    webLog("加载失败");
}

}  // namespace channel
