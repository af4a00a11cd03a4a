#pragma once
// The channel SDK's checkout screen for one order of the game: the pay ways the server
// allows with the user's balances, the subsidy switch, the voucher choice and the amount
// due; it pays with the selected pay way and reports one outcome through the order's
// blocks (a cancel when the user leaves with the back arrow before paying).
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/RequestGuard.h"
#include "platform/ui/TableView.h"
#include "sdk/channel/core/controllers/VTBaseVC.h"
#include "sdk/channel/pay/PayCentreOrder.h"
#include "sdk/channel/pay/PayError.h"
#include "sdk/channel/pay/PayResultPoll.h"
#include "sdk/channel/pay/VTPayAPI.h"
#include "sdk/channel/pay/VTCouponsModel.h"
#include "sdk/channel/pay/VTPayNoticeView.h"

namespace channel {

class VTWebPayVC;

class VTPayVC : public VTBaseVC, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    UI_CONTROLLER_CLASS(VTPayVC, VTBaseVC)

    // The pay ways a pay-way row names (its "z"); a number not listed here pays nothing.
    enum class PayWay : unsigned long {
        None = 0,
        Coins = 1,           // the platform-coin balance
        Voucher = 4,         // the voucher balance
        Alipay = 5,          // Alipay's app
        WechatPay = 6,       // WeChat Pay's H5 page
        Stars = 10,          // the stars balance
        AlipayOther = 31,    // Alipay's app, the second merchant
        WechatPayOther = 32, // WeChat Pay's H5 page, the second merchant
    };

    ~VTPayVC() override;

    static constexpr double kRowHeight = 50;
    // A second opening while a pay centre shows an order: refused with this message.
    static constexpr const char* kBusyMessage = "当前有订单正在支付，请完成后再试";
    static constexpr const char* kBusyCode = "2";
    // A money text that is no number: nothing opens, and the order is refused.
    static constexpr const char* kBadMoneyMessage = "金额格式异常";
    static constexpr const char* kBadMoneyCode = "1";
    // No screen can show the pay centre now (no window, or an alert over the game): the
    // order is refused with this message and kBusyCode.
    static constexpr const char* kCannotShowMessage = "支付页面暂时无法打开，请稍后再试";
    // A pay-way list without a pay way.
    static constexpr const char* kNoPayWayMessage = "暂无可用的支付方式";
    static constexpr double kBillionBarHeight = 42;

    // Stores the order and opens the pay centre over the top window (over the SDK screen it
    // shows, if any); a money text that is no number (a negative amount among them) shows
    // kBadMoneyMessage, opens nothing and runs the failure block with it and kBadMoneyCode.
    // While a pay centre shows an order, another is refused: a toast, and its failure block
    // with kBusyMessage and kBusyCode. While a pay centre the player left still slides away,
    // the order waits for it to go and then opens; one that no screen can show is refused
    // with kCannotShowMessage.
    static void loadToPayVCWithroleid(const std::string& roleid, const std::string& ServiceID,
                                      const std::string& aliPayMoney, const std::string& cpExtend,
                                      const std::string& productName, const std::string& productDesc,
                                      PayCentreOrder::Success success, PayCentreOrder::Failed faild);
    // Whether a pay centre is up showing its order: another order is then refused.
    static bool isShowingAnOrder();

    void loadView() override;
    void viewDidLoad() override;
    // Lays the scene out again for the view's size, safe area and bar (a turn of the screen).
    void viewWillLayoutSubviews() override { layoutScene(); }
    bool shouldAutorotate() const override { return false; }
    // Leaves the pay centre; its order then reports what it holds (PayCentreOrder::close),
    // a cancel when the player tried nothing. While a payment request is out
    // (however long its answer takes) the back arrow is off and this does nothing: the
    // answer settles the order first.
    void popAction() override;

    // Applies a pay way: its style and whether it allows the subsidy.
    void setPayViewWithPayStyle(PayWay style, bool isSupprotBillion);
    void setSelectedIndex(long index) { selectedIndex_ = index; }

    // Storyboard actions.
    void doBillionBtnClick();
    void goToCoupons();
    void doPay();

    // The result notice of the Alipay, WeChat and free payments: shows the notice with the
    // status, holding the error (none for a paid order) that closing it reports.
    void showNoticeWithStatus(const std::string& statusText, const std::string& payStatus,
                              const std::optional<PayError>& error);
    void payWithFree();

    // ---- WeChat H5
    // Pushes the web pay page of the server's pay page address.
    void showWxPayPage(const std::string& url);
    // The user came back from the pay page: the page pops, the notice shows "支付中..."
    // holding a failure, and the result poll starts.
    void wxPageReturned(const std::shared_ptr<VTWebPayVC>& page);
    // ---- Alipay
    // The payment app's result: a cancel or failure shows at once; "paid" (also one after
    // a cancel) shows "支付中..." holding a failure until the result poll finds the
    // payment on the server ("充值成功").
    void alipayReturned(const std::string& message, const std::optional<PayError>& error);

    // The result poll (PayResultPoll): "Pay/getUserSuccess" at once and every 2 s, at most
    // 31 times, until the server says the user paid (the notice then turns to "支付成功",
    // or "充值成功" for Alipay); one it never says so turns the notice to "支付结果未知…"
    // (the money may still arrive) and leaves the order not paid. A pay centre that closes or goes while the poll asks (the
    // notice closed in "支付中...", the app's restart after a logout) hands the poll to its
    // order, which reports what the server says (PayCentreOrder).
    void loadTimer();
    void pause();
    void resume() { loadTimer(); }
    bool isPolling() const;

    // ---- table
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ---- state, for the bridge and the page that finish Alipay and WeChat payments
    const foundation::Value& dataSource() const { return dataSource_; }
    long selectedIndex() const { return selectedIndex_; }
    double finalDiscount() const { return finalDiscount_; }
    const std::shared_ptr<VTPayNoticeView>& noticeView() const { return noticeView_; }
    const std::shared_ptr<ui::View>& coverView() const { return coverView_; }

    // ---- outlets
    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    std::shared_ptr<ui::LayoutConstraint> tableViewH() const { return tableViewH_.lock(); }
    std::shared_ptr<ui::Button> couponBtn() const { return couponBtn_.lock(); }
    std::shared_ptr<ui::Button> payBtn() const { return payBtn_.lock(); }
    std::shared_ptr<ui::Label> productNameL() const { return productNameL_.lock(); }
    std::shared_ptr<ui::Label> moneyL() const { return moneyL_.lock(); }
    std::shared_ptr<ui::Label> realMoneyL() const { return realMoneyL_.lock(); }
    std::shared_ptr<ui::Label> discountL() const { return discountL_.lock(); }
    std::shared_ptr<ui::LayoutConstraint> billionViewH() const { return billionViewH_.lock(); }
    std::shared_ptr<ui::Button> billionBtn() const { return billionBtn_.lock(); }
    std::shared_ptr<ui::Label> billionShowL() const { return billionShowL_.lock(); }

    // Whether the open order is the one this screen was opened for, and whether the screen
    // still shows it.
    bool ownsOpenOrder() const;
    bool showsItsOrder() const;

private:
    // An order the game asked for, until a screen takes it.
    struct OrderRequest {
        std::string roleid, serviceID, money, cpExtend, productName, productDesc;
        PayCentreOrder::Success success;
        PayCentreOrder::Failed failed;
    };
    // Opens the order's pay centre, after `waited` waits for a leaving screen.
    static void openOrder(OrderRequest request, int waited);
    void initUI();
    void loadData();
    void applyPayWays(const foundation::Value& reply);
    void selectFirstRow(bool billion);
    const foundation::Value& selectedRow() const;
    bool selectedRowSupportsBillion() const;
    void chooseCoupon(const std::shared_ptr<VTCouponsModel>& coupon);
    void showMessage(const std::string& text);
    void showMessage(const foundation::Value& text);
    void setCouponTitle(const std::string& title, const std::string& hexColour);
    // The amount due for the pay way in force, as the payment sends it (whole coins, or whole
    // yuan for the voucher and star-coin balances, rounded up as charged).
    std::string amountDueText() const;
    // The full price, the discount and the subsidy's offer as the selected pay way charges
    // them; none of them where nothing is taken off.
    void showDiscounts();
    void layoutScene();

    // Payments.
    void goToPtbPay();
    void goToDjqPay();
    void goToXinPay();
    using BalancePayment = void (*)(const VTPayAPI::PayOrder&,
                                    std::function<void(const std::shared_ptr<DiscountPayWay>&)>,
                                    VTPayAPI::FailedWithCode);
    void payFromBalance(BalancePayment payment);
    void paymentSent();
    void paymentAnswered();
    // The guard's time-out: while the payment's answer can still come, the way out stays off.
    void paymentGuardLapsed();
    std::shared_ptr<ui::Button> backButton();
    // The Alipay and WeChat orders: `place` posts the order to its path, `placed` takes the
    // placed order.
    template <class Placed>
    using OutsideOrder = void (*)(const VTPayAPI::PayOrder&, std::function<void(const std::shared_ptr<Placed>&)>,
                                  VTPayAPI::Failed);
    template <class Placed>
    using OrderPlaced = std::function<void(const std::shared_ptr<VTPayVC>&, const std::shared_ptr<Placed>&)>;
    template <class Placed>
    void placeOutsideOrder(const std::string& path, OutsideOrder<Placed> place, OrderPlaced<Placed> placed);
    void goToAlipayAppPayWithUrl(const std::string& path);
    void goToGFWxPayWithUrl(const std::string& path);
    void orderRefused(const foundation::Value& message);
    void payPageRefused();
    void balancePaid(const foundation::Value& message);
    void balanceRefused(const foundation::Value& message, const foundation::Value& code);
    void closeNotice(const std::optional<PayError>& error, const std::string& status, bool apply);
    void pollEnded(bool paid);
    // The notice waits in "支付中..." (a failure held) and the poll starts; a paid reply
    // turns it to `paidStatus`.
    void awaitServersWord(const std::string& paidStatus);

    foundation::Value dataSource_ = foundation::Value::array();
    long selectedIndex_ = -1;
    PayWay payStyle_ = PayWay::None;
    // The balances as the pay-way reply gave them (texts of money, or "--" for a figure that
    // is none), shown cut to the fen, never rounded up.
    std::string djq_, ptb_, xin_;
    double discount_ = 1, billionDiscount_ = 1, finalDiscount_ = 1;
    bool isBillionSupportCoupon_ = false;
    bool isShowCoupon_ = false;
    std::shared_ptr<VTPayNoticeView> noticeView_;
    std::shared_ptr<ui::View> coverView_;
    std::shared_ptr<PayResultPoll> poll_;
    // What the notice says once the poll finds the payment: "支付成功" (WeChat) or
    // "充值成功" (Alipay).
    std::string pollPaidStatus_ = "支付成功";
    // The user whose Alipay or WeChat payment is out: the poll asks for that user.
    foundation::Value payingUser_;
    // A payment request out: the back arrow off, until its answer (see paymentSent).
    ui::RequestGuard paymentGuard_;
    ui::RequestGuard::Ticket paymentTicket_;
    bool paymentOut_ = false;
    // The number of the order this screen was opened for.
    unsigned long orderSerial_ = 0;

    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<ui::Button> couponBtn_, payBtn_, billionBtn_;
    std::weak_ptr<ui::Label> productNameL_, moneyL_, realMoneyL_, discountL_, billionShowL_;
    std::weak_ptr<ui::View> billionView_, couponRow_;
    // The scene owns its constraints; the outlets are weak.
    std::shared_ptr<ui::LayoutConstraint> tableViewHOwned_, billionViewHOwned_;
    std::weak_ptr<ui::LayoutConstraint> tableViewH_, billionViewH_;
};

}  // namespace channel
