#pragma once
// The coin recharge screen: a logged-in user buys platform coins for an amount (a preset
// or a typed one), paying by Alipay through the payment bridge or by WeChat H5 on the web
// pay page, and then sees the new coin balance. Whoever opens it sets dataDic ("avatar",
// "money") before it loads and shows it inside a navigation controller. An Alipay
// purchase the payment app reports paid is "充值成功" only once the server confirms it
// (the result poll); one the server never confirms is not known (the money may still
// arrive): "支付结果未知…", never "支付失败".
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RequestGuard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "sdk/channel/pay/VTPayAPI.h"

namespace channel {

class PayResultPoll;

class VTSuPtbVC : public ui::ViewController, public ui::TextFieldDelegate {
public:
    UI_CONTROLLER_CLASS(VTSuPtbVC, ui::ViewController)

    // Runs after each balance refresh with the new balance.
    using RefreshBlock = std::function<void(const foundation::Value& balance)>;

    static constexpr long kFirstPriceTag = 10;
    // A typed amount that is no amount to buy coins for.
    static constexpr const char* kBadAmountText = "请输入有效金额";

    // The typed amount as the purchase sends it, or nothing when it is none: a plain price in
    // yuan counted in fen (digits with at most one point and two decimals, at most eight
    // whole digits, no sign or space), above zero. It goes as typed, in decimal with at least
    // one decimal place ("25" as "25.0", "10.25" as "10.25", "0.05" as "0.05"): never through
    // a float, which would round "10.25" to 10.2 and 16777217 to 16777216.
    static std::optional<std::string> typedAmount(const std::string& typed);
    // What the screen says while the server is asked, and when it never confirms.
    static constexpr const char* kConfirmingText = "支付中...";
    static constexpr const char* kNotConfirmedText = VTPayAPI::kPaymentUnknownMessage;
    // The poll's every request failed on the way: nothing is known.
    static constexpr const char* kCannotReachServer = "无法连接服务器";

    const foundation::Value& dataDic() const { return dataDic_; }
    void setDataDic(foundation::Value v) { dataDic_ = std::move(v); }
    void setDoRefreshBlock(RefreshBlock block) { doRefreshBlock_ = std::move(block); }
    const std::vector<std::string>& pricesArr() const { return pricesArr_; }
    const std::string& money() const { return money_; }
    std::shared_ptr<ui::Button> priceBtn() const { return priceBtn_.lock(); }
    std::shared_ptr<ui::Button> nowBtn() const { return nowBtn_.lock(); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    // Scene actions.
    void doSelectedPriceBtn(const std::shared_ptr<ui::Button>& button);
    void payTypeBtnClick(const std::shared_ptr<ui::Button>& button);
    void doPay();
    // Asks for the coin balance on a later turn of the main queue.
    void paySuccess();
    // Whether the server is being asked about a purchase the payment app reported paid.
    bool isConfirming() const;

    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

    // ---- outlets
    std::shared_ptr<ui::ImageView> iconView() const { return iconView_.lock(); }
    std::shared_ptr<ui::Label> nameL() const { return nameL_.lock(); }
    std::shared_ptr<ui::Label> ptbL() const { return ptbL_.lock(); }
    std::shared_ptr<ui::Button> alipayBtn() const { return alipayBtn_.lock(); }
    std::shared_ptr<ui::Button> wxBtn() const { return wxBtn_.lock(); }
    std::shared_ptr<ui::ImageView> alipayIcon() const { return alipayIcon_.lock(); }
    std::shared_ptr<ui::ImageView> wxIcon() const { return wxIcon_.lock(); }
    std::shared_ptr<ui::View> priceView() const { return priceView_.lock(); }
    std::shared_ptr<ui::TextField> priceF() const { return priceF_.lock(); }
    std::shared_ptr<ui::Button> payBtn() const { return payBtn_.lock(); }

private:
    void _initUI();
    void doCheckPtb();
    void payByAlipay(ui::RequestGuard::Ticket ticket);
    void payByWx(ui::RequestGuard::Ticket ticket);
    void orderAnswered(ui::RequestGuard::Ticket ticket);
    void orderRefused(ui::RequestGuard::Ticket ticket, const foundation::Value& message);
    void awaitServersWord(const foundation::Value& user, const std::string& paidMessage);
    void showMessage(const foundation::Value& message);

    foundation::Value dataDic_ = foundation::Value::dictionary();
    RefreshBlock doRefreshBlock_;
    std::vector<std::string> pricesArr_;
    std::string money_;
    std::weak_ptr<ui::Button> priceBtn_, nowBtn_;
    bool isLayout_ = false;

    std::weak_ptr<ui::ImageView> iconView_, alipayIcon_, wxIcon_;
    std::weak_ptr<ui::Label> nameL_, ptbL_;
    std::weak_ptr<ui::Button> alipayBtn_, wxBtn_, payBtn_;
    ui::RequestGuard payGuard_;
    std::shared_ptr<PayResultPoll> poll_;
    std::weak_ptr<ui::View> aliView_, wxView_, moneyView_, priceView_;
    std::weak_ptr<ui::TextField> priceF_;
};

}  // namespace channel
