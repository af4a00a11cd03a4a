#pragma once
// The publisher's H5 pay sheet: for an order the account server pays itself, a modal sheet
// names the item and the amount and offers WeChat Pay and Alipay. A pay way loads the
// server's signed pay page into a web view the player never sees (Alipay without its app
// goes to the system browser); the navigation policy hands the page's redirects to the
// payment apps (by their schemes), loads nothing but web pages, and keeps a page that came
// over https on https. Each return to the app asks whether the payment went through; "已支付"
// asks the server about the order and reports "1" (paid) or "0" through the pay block.
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/WebView.h"

namespace publisher {

class ZelJHPayView : public ui::View, public ui::WebNavigationDelegate, public ui::WebUIDelegate {
public:
    UI_VIEW_CLASS(ZelJHPayView, ui::View)
    using ui::View::View;
    ~ZelJHPayView() override;

    using PayBlock = std::function<void(const std::string& result)>;

    // The order: its goods name, its amount (shown as "<amount>元") and the server's id.
    void binGoodname(const std::string& goodName, const std::string& money, const std::string& orderId);
    void setPayBlock(PayBlock block) { payBlock_ = std::move(block); }
    // Adds the cover and the sheet, centred, to the key window.
    void show();
    // Removes the cover and the sheet on the next turn of the main queue and stops
    // watching the returns to the app; the pay block is not called.
    void dissmiss();
    // The close button: the sheet goes, and an order nothing has answered yet is answered
    // "0" (the player cancelled); a check under way answers it with its own result, "0"
    // when the check fails on the way.
    void close();

    // WeChat Pay ("2") and Alipay ("1").
    void tapLeftImg();
    void tapRightImg();
    // The question after each return to the app.
    void applicationWillEnterForeground();
    // GET /checkorder/index: a reply closes the sheet and reports "1" for "200", else
    // "0"; a transport failure (an HTTP error, a time-out, the connection lost) says so
    // on the HUD and leaves the sheet and its order open (reported by a later check or by
    // the close button), or, on a sheet closed while the check was out, reports "0".
    // One check at a time, and none once a reply settled the order: a second "已支付"
    // (questions pile up when the player comes back twice) sends nothing, and the order
    // is reported paid or not paid once.
    void checkOrderWithOrderID(const std::string& orderId);

    // Every byte but the unreserved ones percent-encoded (UTF-8).
    static std::string URLEncodedString(const std::string& text);
    static std::string URLDecodedString(const std::string& text);
    // The signed pay page of the order for the pay type, with a fresh nonce.
    static std::string payPageURL(const std::string& orderId, const std::string& payType);

    const std::string& order_id() const { return order_id_; }
    std::shared_ptr<ui::Label> goodsLabel() const { return goodsName_; }
    std::shared_ptr<ui::Label> moneyLabel() const { return money_; }
    std::shared_ptr<ui::ImageView> leftImage() const { return leftImg_; }
    std::shared_ptr<ui::ImageView> rightImage() const { return rightImg_; }
    std::shared_ptr<ui::Label> leftLabel() const { return leftLabel_; }
    std::shared_ptr<ui::Label> rightLabel() const { return rightLabel_; }
    std::shared_ptr<ui::Button> closeButton() const { return closeBtn_; }
    std::shared_ptr<ui::WebView> webView() const { return webView_; }
    std::shared_ptr<ui::Button> cover() const { return cover_; }

    // ---- the pay page
    void decidePolicyForNavigationAction(ui::WebView& webView, const ui::NavigationAction& action,
                                         DecisionHandler decisionHandler) override;
    void runJavaScriptAlertPanel(ui::WebView& webView, const std::string& message, std::function<void()> done) override;
    void runJavaScriptConfirmPanel(ui::WebView& webView, const std::string& message,
                                   std::function<void(bool)> done) override;
    void runJavaScriptTextInputPanel(ui::WebView& webView, const std::string& prompt, const std::string& defaultText,
                                     std::function<void(std::optional<std::string>)> done) override;

private:
    void didInit();
    void layoutForDesign();
    void loadPayPage(const std::string& payType);
    void stopObserving();
    void answer(const std::string& result);

    std::string order_id_;
    PayBlock payBlock_;
    foundation::ObserverToken foregroundObserver_ = 0;
    bool observing_ = false;
    // A check is out; a reply (or the close button) settled the order; the pay block
    // has been called; the player closed the sheet.
    bool checking_ = false, settled_ = false, answered_ = false, closed_ = false;
    // The last pay page came over https.
    bool startedSecure_ = false;
    std::shared_ptr<ui::Button> cover_;
    std::shared_ptr<ui::View> contentView_;
    std::shared_ptr<ui::Label> title_;
    std::shared_ptr<ui::Button> closeBtn_;
    std::shared_ptr<ui::Label> goodsCaption_, goodsName_, moneyCaption_, money_, payCaption_;
    std::shared_ptr<ui::View> rule_;
    std::shared_ptr<ui::ImageView> leftImg_, rightImg_;
    std::shared_ptr<ui::Label> leftLabel_, rightLabel_;
    std::shared_ptr<ui::WebView> webView_;
};

}  // namespace publisher
