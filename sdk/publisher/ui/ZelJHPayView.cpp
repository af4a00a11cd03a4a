/*
 * Builds the recharge sheet: goods name and price, two pay-way choices, and a web view that loads
 * the account server's signed pay page. Choosing a way loads the page for pay type "2" (WeChat) or
 * "1" (Alipay). decidePolicyForNavigationAction steers the page's navigations to the payment apps
 * and keeps other addresses out. When the app returns to the foreground, the player is asked
 * whether they paid, and "已支付" starts checkOrderWithOrderID. The flags closed_, checking_,
 * settled_ and answered_ let payBlock_ hear at most one result ("1" or "0") per sheet, from either
 * close or the order check.
 */
#include "sdk/publisher/ui/ZelJHPayView.h"

#include <algorithm>

#include "platform/device/UrlOpener.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MoneyText.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "sdk/publisher/core/AccountEndpoints.h"
#include "sdk/publisher/core/SZelJHNetworkManager.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"
#include "sdk/publisher/ui/ZelJHPopup.h"

namespace publisher {

using foundation::Value;

namespace {

// The sheet's size in design points; layoutForDesign and show scale it.
constexpr double kPayWidth = 320, kPayHeight = 280;
// These icon paths are appended to the publisher.imageHost setting.
constexpr const char* kWeChatIconPath = "/2022/01/06/86179edab17542c393700a9e5f891f91.png";
constexpr const char* kAlipayIconPath = "/2022/01/06/8b2ee76e89a847edb5d61dbb94d69c4f.png";
// Appended to the publisher.weChatPayHost setting to recognise the WeChat H5 entry address.
constexpr const char* kWeChatEntryPath = "/cgi-bin/mmpayweb-bin/checkmweb";
// This prefix is stripped from Alipay addresses before they are rewritten, then put back in front
// of the encoded result.
constexpr const char* kAlipayClient = "alipay://alipayclient/?";
// Timeout in seconds of the rewritten WeChat request.
constexpr double kRewriteTimeout = 30;

// rfind from position 0 can only match at the very start.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }
// The size check comes first, so compare never gets a position before the text's start.
bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search continues past the inserted text, so a replacement that contains from is not
    // replaced again. Example: replaceAll("alipaysX", "alipays", "h") gives "hX", with the next
    // search starting at 1.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The host name of the account server root ("https://pay.example.com/api" -> "pay.example.com").
std::string accountHost() {
    std::string root = account::accountServerRoot();
    std::size_t start = root.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    std::size_t end = root.find_first_of(":/?#", start);
    return root.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool isAlipayScheme(const std::string& scheme) {
    return scheme == "alipay" || scheme == "alipays";
}
bool isWebScheme(const std::string& scheme) {
    return scheme == "http" || scheme == "https";
}

// The pay page hands over only to the payment apps and to web pages.
void openPaymentURL(const std::string& url) {
    // Any other scheme is logged by name and not opened.
    const std::string scheme = device::UrlOpener::schemeOf(url);
    if (scheme == "weixin" || isAlipayScheme(scheme) || isWebScheme(scheme))
        device::UrlOpener::shared().openURL(url);
    else foundation::log(foundation::LogLevel::Warning, "ZelJH", "pay page: not opened: " + scheme);
}

std::shared_ptr<ui::Label> makeLabel(const std::string& text, ui::Font font,
                                     ui::TextAlignment alignment = ui::TextAlignment::Left) {
    auto label = ui::make<ui::Label>();
    label->setText(text);
    label->setFont(font);
    label->setTextAlignment(alignment);
    return label;
}

}  // namespace

// Removes the foreground observer if dissmiss has not already done so.
ZelJHPayView::~ZelJHPayView() { stopObserving(); }

void ZelJHPayView::didInit() {
    contentView_ = ui::make<ui::View>();
    contentView_->setBackgroundColor(ui::Color::whiteColor());
    contentView_->layer().setCornerRadius(10);
    contentView_->setClipsToBounds(true);
    addSubview(contentView_);

    title_ = makeLabel("充值中心", ui::Font::boldSystemFont(18), ui::TextAlignment::Center);
    contentView_->addSubview(title_);

    closeBtn_ = ui::make<ui::Button>();
    closeBtn_->setTitle("x");
    closeBtn_->titleLabel()->setFont(ui::Font::boldSystemFont(25));
    closeBtn_->setTitleColor(ui::Color::black());
    closeBtn_->addTarget(
        [weak = weakSelf<ZelJHPayView>()](ui::Control&) {
            if (auto self = weak.lock()) self->close();
        },
        ui::ControlEventTouchUpInside);
    contentView_->addSubview(closeBtn_);

    goodsCaption_ = makeLabel("购买道具:", ui::Font::boldSystemFont(17));
    goodsName_ = makeLabel("", ui::Font::boldSystemFont(17), ui::TextAlignment::Right);
    moneyCaption_ = makeLabel("应付金额:", ui::Font::boldSystemFont(17));
    money_ = makeLabel("", ui::Font::boldSystemFont(18), ui::TextAlignment::Right);
    // The price is the only label given its own colour.
    money_->setTextColor(ui::Color::rgba(1, 0, 0));
    payCaption_ = makeLabel("支付方式:", ui::Font::boldSystemFont(17));
    for (const auto& label : {goodsCaption_, goodsName_, moneyCaption_, money_, payCaption_})
        contentView_->addSubview(label);

    rule_ = ui::make<ui::View>();
    // A grey line, laid out 0.5 design points high, separates the order from the pay ways.
    rule_->setBackgroundColor(ui::Color::white(2.0 / 3));
    contentView_->addSubview(rule_);

    // The two pay ways: icons from the publisher's image host over the bundle's own (which
    // stay when the host fails), each icon and its caption chosen by a one-finger single tap.
    const std::string imageHost = foundation::Settings::shared().string("publisher.imageHost");
    // Makes a view tappable for one pay way. The tap holds the sheet weakly, and the lambda's
    // by-reference captures are used only during didInit.
    auto choosable = [&](const ui::ViewPtr& view, void (ZelJHPayView::*choose)()) {
        view->setUserInteractionEnabled(true);
        auto tap = std::make_shared<ui::TapGestureRecognizer>([weak = weakSelf<ZelJHPayView>(), choose](ui::GestureRecognizer&) {
            // Calls the chosen member function (tapLeftImg or tapRightImg) on the sheet.
            if (auto self = weak.lock()) ((*self).*choose)();
        });
        tap->setNumberOfTapsRequired(1);
        tap->setNumberOfTouchesRequired(1);
        view->addGestureRecognizer(tap);
        contentView_->addSubview(view);
    };
    auto icon = [&](const char* path, const char* bundled, void (ZelJHPayView::*choose)()) {
        auto view = ui::make<ui::ImageView>(ui::Image::named(bundled));
        // The bundled image is passed as the placeholder, so it stays when there is no host or the
        // download fails.
        if (!imageHost.empty()) view->setImageWithURL(imageHost + path, view->image());
        choosable(view, choose);
        return view;
    };
    leftImg_ = icon(kWeChatIconPath, "ZelFUNSDK.bundle/pay_wechat", &ZelJHPayView::tapLeftImg);
    rightImg_ = icon(kAlipayIconPath, "ZelFUNSDK.bundle/pay_alipay", &ZelJHPayView::tapRightImg);
    leftLabel_ = makeLabel("微信", ui::Font::systemFont(15));
    rightLabel_ = makeLabel("支付宝", ui::Font::systemFont(15));
    // Each caption starts the same action as its icon.
    choosable(leftLabel_, &ZelJHPayView::tapLeftImg);
    choosable(rightLabel_, &ZelJHPayView::tapRightImg);

    // The web view sits on the sheet itself, not on the panel, and has an empty frame, so the pay
    // page loads out of sight.
    webView_ = ui::make<ui::WebView>(ui::Rect{});
    webView_->setBackgroundColor(ui::Color::whiteColor());
    webView_->setNavigationDelegate(weakSelf<ZelJHPayView>());
    webView_->setUIDelegate(weakSelf<ZelJHPayView>());
    addSubview(webView_);

    // The observer token is kept for stopObserving, and observing_ marks it as registered.
    foregroundObserver_ = foundation::NotificationCenter::defaultCenter().addObserver(
        ui::ApplicationWillEnterForegroundNotification, nullptr,
        [weak = weakSelf<ZelJHPayView>()](const foundation::Notification&) {
            if (auto self = weak.lock()) self->applicationWillEnterForeground();
        });
    observing_ = true;
    layoutForDesign();
}

void ZelJHPayView::layoutForDesign() {
    contentView_->setFrame(ZelJHScaledRect(0, 0, kPayWidth, kPayHeight));
    title_->setFrame(ZelJHScaledRect(40, 8, 240, 30));
    closeBtn_->setFrame(ZelJHScaledRect(280, 0, 36, 36));
    goodsCaption_->setFrame(ZelJHScaledRect(15, 60, 80, 30));
    goodsName_->setFrame(ZelJHScaledRect(95, 60, 208, 30));
    moneyCaption_->setFrame(ZelJHScaledRect(15, 90, 80, 30));
    money_->setFrame(ZelJHScaledRect(95, 90, 208, 30));
    rule_->setFrame(ZelJHScaledRect(12, 150, 296, 0.5));
    payCaption_->setFrame(ZelJHScaledRect(15, 170, 120, 20));
    leftImg_->setFrame(ZelJHScaledRect(75, 205, 36, 36));
    rightImg_->setFrame(ZelJHScaledRect(195, 205, 36, 36));
    leftLabel_->setFrame(ZelJHScaledRect(77, 240, 60, 30));
    rightLabel_->setFrame(ZelJHScaledRect(192, 240, 60, 30));
}

void ZelJHPayView::binGoodname(const std::string& goodName, const std::string& money, const std::string& orderId) {
    // The order id is kept for the pay page and for the order check.
    order_id_ = orderId;
    goodsName_->setText(goodName);
    const auto price = foundation::money::text(std::optional<std::string>(money), "money");
    // When money yields no text, the price label is emptied instead of showing "元" alone.
    money_->setText(price ? *price + "元" : std::string());
}

void ZelJHPayView::show() {
    layoutForDesign();
    // The popup size comes from the design constants, scaled.
    cover_ = presentZelJHPopup(sharedSelf(), {ZelJHScale(kPayWidth), ZelJHScale(kPayHeight)});
}

void ZelJHPayView::stopObserving() {
    // The guard lets both dissmiss and the destructor call this safely; the observer is removed
    // once.
    if (!observing_) return;
    observing_ = false;
    foundation::NotificationCenter::defaultCenter().removeObserver(foregroundObserver_);
}

void ZelJHPayView::dissmiss() {
    // Observing stops first, so a later return to the foreground asks nothing for a dismissed
    // sheet.
    stopObserving();
    dismissZelJHPopup({cover_, closeBtn_, sharedSelf()});
}

void ZelJHPayView::close() {
    // A check under way answers the order itself when it ends (not paid if it fails: the
    // sheet is gone, and nothing else would); otherwise the order the player walked away
    // from is answered here, once: not paid.
    closed_ = true;
    // There are three cases. Not checking: settle and answer "0" now. Checking: leave the answer
    // to the check's callback. Already answered: nothing more is sent.
    const bool answerNow = !answered_ && !checking_;
    if (!checking_) settled_ = true;
    dissmiss();
    if (answerNow) answer("0");
}

void ZelJHPayView::answer(const std::string& result) {
    // Every path goes through this guard, so payBlock_ is called at most once.
    if (answered_) return;
    answered_ = true;
    if (payBlock_) payBlock_(result);
}

std::string ZelJHPayView::URLEncodedString(const std::string& text) { return foundation::percentEncode(text); }
std::string ZelJHPayView::URLDecodedString(const std::string& text) { return foundation::percentDecode(text); }

std::string ZelJHPayView::payPageURL(const std::string& orderId, const std::string& payType) {
    std::string root = account::accountServerRoot();
    // Spaces and tabs are removed from the root before the address is built.
    root.erase(std::remove_if(root.begin(), root.end(), [](char c) { return c == ' ' || c == '\t'; }), root.end());
    // account::payPageQuery supplies the signed values; they go into the query in the order
    // order_id, pay_type, random, sign.
    Value query = account::payPageQuery(orderId, payType);
    return root + account::kPayIndex + "?" +
           foundation::buildQuery({{"order_id", query["order_id"].description()},
                                   {"pay_type", query["pay_type"].description()},
                                   {"random", query["random"].description()},
                                   {"sign", query["sign"].description()}});
}

void ZelJHPayView::loadPayPage(const std::string& payType) {
    net::URLRequest request(payPageURL(order_id_, payType));
    request.httpMethod = "GET";
    // startedSecure_ is set again for each load and decides whether later http navigations are
    // cancelled.
    startedSecure_ = device::UrlOpener::schemeOf(request.url) == "https";
    webView_->loadRequest(request);
}

void ZelJHPayView::tapLeftImg() {
    auto& opener = device::UrlOpener::shared();
    // When neither scheme can be opened, a HUD error shows and no page is loaded.
    if (!opener.canOpenURL("weixin://") && !opener.canOpenURL("Whatapp://")) {
        ui::HUD::showErrorWithStatus("您暂未安装微信");
        return;
    }
    loadPayPage("2");
}

void ZelJHPayView::tapRightImg() {
    // Without the Alipay app, the signed pay page opens in the system browser instead of the web
    // view.
    if (!device::UrlOpener::shared().canOpenURL("alipay:")) {
        device::UrlOpener::shared().openURL(payPageURL(order_id_, "1"));
        return;
    }
    // The web view gets a 1×1 frame here, so it stays practically out of sight while the page
    // loads.
    webView_->setFrame({0, 0, 1, 1});
    loadPayPage("1");
}

void ZelJHPayView::decidePolicyForNavigationAction(ui::WebView& webView, const ui::NavigationAction& action,
                                                   DecisionHandler decisionHandler) {
    const std::string& raw = action.request.url;
    const std::string scheme = device::UrlOpener::schemeOf(raw);
    // A pay page that came over https stays on https: the order and its signature never go
    // out in the clear, whoever asks (a redirect or the page).
    if (startedSecure_ && scheme == "http") {
        foundation::log(foundation::LogLevel::Warning, "ZelJH",
                        "pay page: a plain http address is not loaded");
        decisionHandler(ui::NavigationActionPolicy::Cancel);
        return;
    }
    // The decoded address is used only for matching; the raw address is what gets opened.
    const std::string decoded = URLDecodedString(raw);
    const std::string host = accountHost();
    // Example: host "pay.example.com" gives "redirect_url=pay.example.com".
    const std::string redirectTail = "redirect_url=" + host;
    const std::string weChatEntry =
        "https://" + foundation::Settings::shared().string("publisher.weChatPayHost") + kWeChatEntryPath;

    // WeChat Pay's H5 entry returns to the account server's host: the address is rewritten
    // once to end with it, and loaded again with the server as its Referer.
    if (startsWith(decoded, weChatEntry) && !endsWith(decoded, redirectTail)) {
        decisionHandler(ui::NavigationActionPolicy::Cancel);
        // Everything from "redirect_url" on is cut and replaced by the tail. The reloaded address
        // then ends with the tail, so its own navigation is not rewritten again.
        std::string address = contains(decoded, "redirect_url=")
                                  ? decoded.substr(0, decoded.find("redirect_url")) + redirectTail
                                  : decoded + redirectTail;
        net::URLRequest request(address, kRewriteTimeout);
        request.cachePolicy = net::URLRequestCachePolicy::UseProtocolCachePolicy;
        // The original headers are copied before Referer is set, so the Referer always points to
        // the account server.
        request.headers = action.request.headers;
        request.setValue("https://" + host, "Referer");
        webView.loadRequest(request);
        return;
    }
    if (startsWith(decoded, "weixin://")) {
        // The navigation is allowed, and the address is also handed to the WeChat app.
        decisionHandler(ui::NavigationActionPolicy::Allow);
        openPaymentURL(raw);
        return;
    }
    // The Alipay app's addresses, by their scheme: a web address that merely holds one in its
    // query stays a web page.
    if (isAlipayScheme(scheme)) {
        decisionHandler(ui::NavigationActionPolicy::Cancel);
        std::string page = URLDecodedString(raw);
        // An address without fromAppUrlScheme is handed to the Alipay app unchanged.
        if (!contains(page, "fromAppUrlScheme")) {
            openPaymentURL(raw);
            return;
        }
        // The Alipay app returns through the scheme the page names: the account server's
        // host name stands there.
        page = replaceAll(replaceAll(page, kAlipayClient, ""), "alipays", host);
        openPaymentURL(kAlipayClient + URLEncodedString(page));
        return;
    }
    // Nothing but web pages loads in the pay page's view (no script, data or file address).
    decisionHandler(isWebScheme(scheme) || scheme == "about" ? ui::NavigationActionPolicy::Allow
                                                             : ui::NavigationActionPolicy::Cancel);
}

void ZelJHPayView::runJavaScriptAlertPanel(ui::WebView&, const std::string&, std::function<void()> done) {
    // Page alerts and confirms are answered at once and confirms always say yes, so the pay page's
    // script is never left waiting.
    if (done) done();
}
void ZelJHPayView::runJavaScriptConfirmPanel(ui::WebView&, const std::string&, std::function<void(bool)> done) {
    if (done) done(true);
}
void ZelJHPayView::runJavaScriptTextInputPanel(ui::WebView&, const std::string&, const std::string&,
                                               std::function<void(std::optional<std::string>)> done) {
    // A prompt gets an empty string here, where the notice view answers with no value.
    if (done) done(std::string());
}

void ZelJHPayView::applicationWillEnterForeground() {
    auto weak = weakSelf<ZelJHPayView>();
    // The hop through the global queue delays the question by at least one turn before it is asked
    // on the main queue.
    foundation::dispatch::globalQueue()->async([weak] {
        foundation::dispatch::mainQueue()->async([weak] {
            auto self = weak.lock();
            auto window = ui::Application::shared().keyWindow();
            // A sheet closed (or its order settled) since the return asks nothing.
            if (!self || !window || !self->observing_ || self->settled_) return;
            // A plain controller's view stands over the game while the question is asked.
            auto holder = ui::makeController<ui::ViewController>();
            // The holder's view stays on the window until either choice removes it.
            window->addSubview(holder->view());
            auto alert = ui::AlertController::create("", "您是否成功支付?");
            alert->addAction({"已支付", ui::AlertAction::Style::Default, [weak, holder](const ui::AlertAction&) {
                                  // The order check runs only while the sheet still exists.
                                  if (auto sheet = weak.lock()) sheet->checkOrderWithOrderID(sheet->order_id());
                                  holder->view()->removeFromSuperview();
                              }});
            alert->addAction({"未支付", ui::AlertAction::Style::Cancel, [holder](const ui::AlertAction&) {
                                  // "未支付" only logs: the sheet and its order stay open for another
                                  // try or for the close button.
                                  foundation::log(foundation::LogLevel::Info, "ZelJH", "未支付");
                                  holder->view()->removeFromSuperview();
                              }});
            alert->show();
        });
    });
}

void ZelJHPayView::checkOrderWithOrderID(const std::string& orderId) {
    // Only one check can be out at a time, and none is sent after the order is settled.
    if (settled_ || checking_) {
        foundation::log(foundation::LogLevel::Info, "ZelJH",
                        "order check already out or settled; nothing sent");
        return;
    }
    checking_ = true;
    // The callbacks hold the sheet strongly, so it lives until the server answers even if it was
    // dismissed.
    auto self = sharedSelf<ZelJHPayView>();
    SZelJHNetworkManager::getWithURL(
        account::accountServerRoot() + account::kCheckOrder, Value::dictionary({{"order_id", orderId}}),
        [self](const Value& reply) {
            // Any reply the server gives settles the order. isSuccess picks "1" or "0", and the
            // sheet closes.
            self->checking_ = false;
            self->settled_ = true;
            self->dissmiss();
            self->answer(SZelJHNetworkManager::isSuccess(reply) ? "1" : "0");
        },
        // The sheet stays, and so does its order: the player can answer the next question
        // again, or close the sheet. The order is answered once, by the check that hears
        // the server or by the close button, never first "0" here and then "1". A sheet
        // the player closed while the check was out has nothing left to answer it: the
        // order is answered here, not paid.
        [self](const std::string& message) {
            self->checking_ = false;
            ui::HUD::showErrorWithStatus(message);
            if (!self->closed_) return;
            self->settled_ = true;
            self->answer("0");
        });
}

}  // namespace publisher
