// The pay centre from its opening call: pay ways, amounts, the subsidy and voucher
// states, payments and the one outcome each order reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PayUiFixture.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "sdk/channel/core/ui/VTScenes.h"
#include "sdk/channel/pay/PayFloatButton.h"
#include "sdk/channel/pay/PayHandOver.h"
#include "sdk/channel/pay/VTCouponsCell.h"
#include "sdk/channel/pay/VTCouponsVC.h"
#include "sdk/channel/pay/VTPayAPI.h"
#include "sdk/channel/pay/VTPayCell.h"
#include "sdk/channel/pay/VTPayVC.h"

using namespace channel;
using devserver::ChannelServer;
using foundation::Value;

namespace {

// Pay ways: coins (subsidy), cash voucher, Alipay (subsidy), WeChat (subsidy), star coins.
std::string payWays(const char* discount, bool billion = false, const char* bDiscount = "1", bool coupon = false) {
    return std::string(R"({"code":1,"data":[{"z":1,"b":"平台币","c":1},{"z":4,"b":"代金券","c":0},)") +
           R"({"z":5,"b":"支付宝","c":1},{"z":6,"b":"微信","c":"1"},{"z":10,"b":"星币","c":0}],)" +
           R"("djq":"20","ttb":"500","starcoin":"30","discount":")" + discount + R"(","billion":)" +
           (billion ? "true" : "false") + R"(,"b_discount":")" + bDiscount + R"(","coupon":)" +
           (coupon ? "true" : "false") + "}";
}
constexpr int kCoins = 0, kVoucherBalance = 1, kAlipay = 2, kStars = 4;

struct Outcome {
    std::string kind;  // "success" or "failure"
    Value message, code;
    std::string money;
};

class PayCentreTest : public testsupport::PayUiTest {
protected:
    void SetUp() override {
        PayUiTest::SetUp();
        handOver = std::make_shared<RecordingPayHandOver>();
        PayHandOver::install(handOver);
        PayFloatButton::install(nullptr);
    }
    void TearDown() override {
        PayHandOver::install(nullptr);
        PayUiTest::TearDown();
    }

    void open(const std::string& money) {
        VTPayVC::loadToPayVCWithroleid(
            "role9", "s3", money, "ext1", "60钻石", "钻石礼包",
            [this](const Value& message, const std::string& m) { outcomes.push_back({"success", message, Value(), m}); },
            [this](const Value& message, const Value& code, const std::string& m) {
                outcomes.push_back({"failure", message, code, m});
            });
    }
    // Opens the pay centre for the money over the server's pay ways and waits until the
    // first row is applied.
    std::shared_ptr<VTPayVC> openWith(const std::string& money, const std::string& ways) {
        channelServer->setReply("PayBillion/getPayWayios", ways);
        if (!root) showRoot();
        open(money);
        advance(1);
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController());
        if (!nav) return nullptr;
        auto pay = std::dynamic_pointer_cast<VTPayVC>(nav->topViewController());
        if (!pay) return nullptr;
        EXPECT_TRUE(waitFor([&] { return pay->dataSource().count() > 0 || !toasts().empty(); }));
        advance(0.1);  // the first row is applied on a later turn
        driver.layout();
        return pay;
    }
    void closeAll() {
        if (!presented()) return;
        root->dismissViewControllerAnimated(false);
        advance(1);
    }
    void select(const std::shared_ptr<VTPayVC>& pay, int row) {
        ASSERT_TRUE(pay);
        auto cell = pay->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, row});
        ASSERT_TRUE(cell) << "row " << row;
        ASSERT_TRUE(driver.tap(cell));
    }
    std::string due(const std::shared_ptr<VTPayVC>& pay) { return pay->realMoneyL()->text(); }
    // The full price as shown: none where nothing is taken off.
    std::string full(const std::shared_ptr<VTPayVC>& pay) {
        if (pay->moneyL()->isHidden()) return "";
        auto& text = pay->moneyL()->attributedText();
        return text ? text->string() : pay->moneyL()->text();
    }
    bool fullPriceStruck(const std::shared_ptr<VTPayVC>& pay) {
        auto& text = pay->moneyL()->attributedText();
        if (!text || text->length() == 0) return false;
        for (std::size_t i = 0; i < text->length(); ++i)
            if (!text->attributesAt(i).strikethrough) return false;
        return true;
    }
    // Pays and waits for the request of the path to be answered and heard.
    void payAndWait(const std::shared_ptr<VTPayVC>& pay, const std::string& path) {
        int before = channelServer->count(path);
        ASSERT_TRUE(driver.tap(pay->payBtn()));
        ASSERT_TRUE(waitFor([&] { return channelServer->count(path) > before; })) << path;
    }
    bool presented() const { return root && root->presentedViewController() != nullptr; }

    std::shared_ptr<RecordingPayHandOver> handOver;
    std::vector<Outcome> outcomes;
};

TEST_F(PayCentreTest, AmountsFollowTheDiscountAndThePayWay) {
    auto pay = openWith("6", payWays("0.9"));
    ASSERT_TRUE(pay);
    EXPECT_FALSE(PayFloatButton::isShown());
    auto sent = channelServer->lastRequest("PayBillion/getPayWayios");
    EXPECT_EQ(sent->keyProblem, "");
    EXPECT_EQ(sent->field("zz"), "player01");
    EXPECT_EQ(pay->tableViewH()->constant(), 250);
    EXPECT_EQ(pay->billionViewH()->constant(), 0);
    EXPECT_TRUE(driver.findByText("充值中心"));
    EXPECT_TRUE(driver.findByText("（余额:500平台币）"));
    EXPECT_TRUE(driver.findByText("（余额:30元）"));
    auto last = std::dynamic_pointer_cast<VTPayCell>(pay->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 4}));
    EXPECT_TRUE(last->line()->isHidden());
    EXPECT_FALSE(std::dynamic_pointer_cast<VTPayCell>(pay->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}))
                     ->line()
                     ->isHidden());

    // The first row (platform coins) is selected: 1 yuan = 10 coins, rounded up.
    EXPECT_EQ(pay->selectedIndex(), 0);
    EXPECT_EQ(full(pay), "60平台币");
    EXPECT_EQ(due(pay), "54平台币");
    payAndWait(pay, "TtbpayBillion/ttbnew");
    auto coins = channelServer->lastRequest("TtbpayBillion/ttbnew");
    EXPECT_EQ(coins->field("p"), "60");
    EXPECT_EQ(coins->field("b"), "54");
    EXPECT_EQ(coins->field("c"), "IDFA-0001");
    ASSERT_TRUE(waitFor([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes[0].kind, "success");
    EXPECT_EQ(outcomes[0].message, Value("支付成功"));
    EXPECT_EQ(outcomes[0].money, "6");

    // Alipay: the amount due as decimal money, the full price struck through.
    outcomes.clear();
    closeAll();
    pay = openWith("6", payWays("0.9"));
    select(pay, kAlipay);
    EXPECT_EQ(due(pay), "5.4元");
    EXPECT_EQ(full(pay), "6元");
    EXPECT_TRUE(fullPriceStruck(pay));
    EXPECT_EQ(pay->discountL()->text(), "（9.0折）");
    payAndWait(pay, "AlipayappBillion/apppay");
    auto alipay = channelServer->lastRequest("AlipayappBillion/apppay");
    EXPECT_EQ(alipay->keyProblem, "");
    EXPECT_EQ(alipay->field("p"), "6");
    EXPECT_EQ(alipay->field("b"), "5.4");
    EXPECT_EQ(alipay->field("xx"), "0.90");
    EXPECT_EQ(alipay->field("sb"), "0");
    EXPECT_FALSE(alipay->hasField("cid"));

    // The cash-voucher balance: the amount due rounded up to whole yuan, which leaves the
    // discount nothing to take off: no discount shows, nor a full price beside the price.
    closeAll();
    pay = openWith("10", payWays("0.95"));
    select(pay, kVoucherBalance);
    EXPECT_EQ(due(pay), "10元");
    EXPECT_EQ(full(pay), "");
    EXPECT_EQ(pay->discountL()->text(), "");
    payAndWait(pay, "TtbpayBillion/djqpay");
    EXPECT_EQ(channelServer->lastRequest("TtbpayBillion/djqpay")->field("b"), "10");
    EXPECT_EQ(channelServer->lastRequest("TtbpayBillion/djqpay")->field("p"), "10");
}

TEST_F(PayCentreTest, LaysOutUnderTheBarWithinTheSafeAreaAndScrollsThePayWaysThatDoNotFit) {
    struct Case {
        const char* name;
        foundation::InterfaceOrientation orientation;
        foundation::EdgeInsets insets;
        bool scrolls;
    };
    const Case cases[] = {
        {"portrait with a notch", foundation::InterfaceOrientation::Portrait, {44, 0, 34, 0}, false},
        {"landscape with a notch", foundation::InterfaceOrientation::LandscapeRight, {0, 44, 21, 44}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        foundation::DeviceProfile profile;
        profile.screenWidth = 375;
        profile.screenHeight = 812;
        profile.orientation = c.orientation;
        profile.safeAreaInsets = c.insets;
        ui::Screen::main().setProfile(profile);
        root.reset();
        auto pay = openWith("6", payWays("0.9"));
        ASSERT_TRUE(pay);
        auto view = pay->view();
        const ui::Rect screen = view->bounds();
        auto bar = pay->navigationController()->navigationBar();
        const double barBottom = bar->convertRectToView(bar->bounds(), view.get()).maxY();
        auto in = [&](const ui::ViewPtr& v) { return v->convertRectToView(v->bounds(), view.get()); };
        EXPECT_GE(in(pay->productNameL()).minY(), barBottom) << "the product name under the bar";
        const ui::EdgeInsets safe = view->safeAreaInsets();
        for (const ui::ViewPtr& v : {ui::ViewPtr(pay->productNameL()), ui::ViewPtr(pay->tableView()), ui::ViewPtr(pay->payBtn())}) {
            EXPECT_GE(in(v).minX(), safe.left);
            EXPECT_LE(in(v).maxX(), screen.size.width - safe.right);
        }
        // The pay button stays on screen below the pay ways, which scroll when they do not fit.
        EXPECT_LE(in(pay->payBtn()).maxY(), screen.size.height - safe.bottom);
        EXPECT_LE(in(pay->tableView()).maxY(), in(pay->payBtn()).minY());
        EXPECT_EQ(pay->tableView()->isScrollEnabled(), c.scrolls);
        EXPECT_EQ(pay->tableView()->frame().size.height < pay->tableViewH()->constant(), c.scrolls);
        closeAll();
    }
}

// A voucher lowers the amount due, never below zero nor above the price: one worth less
// than nothing, or no number, takes nothing off, and no full price shows beside the price.
TEST_F(PayCentreTest, VoucherLowersTheAmountDueWithinThePrice) {
    struct Case {
        const char* worth;
        const char* due;
        const char* full;   // "": not shown
        const char* title;  // none: not checked
    };
    const Case cases[] = {
        {"20", "0", "10元", "满5减20"}, {R"("-10")", "10", "", nullptr}, {R"("abc")", "10", "", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.worth);
        closeAll();
        channelServer->setReply("payxiao/getcoupons",
                                std::string(R"({"code":1,"data":[{"cid":12,"pay_money":5,)") +
                                    R"("coupon_money":)" + c.worth + R"(,"av":"1","gid":0}]})");
        auto pay = openWith("10", payWays("1"));
        select(pay, kAlipay);
        ASSERT_TRUE(driver.tap(pay->couponBtn()));
        advance(1);
        auto picker =
            std::dynamic_pointer_cast<VTCouponsVC>(pay->navigationController()->presentedViewController());
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->money(), "10");
        ASSERT_TRUE(waitFor([&] { return picker->dataSource().size() == 1; }));
        driver.layout();
        auto cell = std::dynamic_pointer_cast<VTCouponsCell>(
            picker->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
        ASSERT_TRUE(cell);
        ASSERT_TRUE(driver.tap(cell->btn()));
        advance(1);
        EXPECT_EQ(PayCentreOrder::shared().afterCouponMoney, c.due);
        EXPECT_EQ(due(pay), std::string(c.due) + "元");
        EXPECT_EQ(full(pay), c.full);
        if (c.title) EXPECT_EQ(pay->couponBtn()->currentTitle(), c.title);
        payAndWait(pay, "AlipayappBillion/apppay");
        EXPECT_EQ(channelServer->lastRequest("AlipayappBillion/apppay")->field("cid"), "12");
        EXPECT_EQ(channelServer->lastRequest("AlipayappBillion/apppay")->field("b"), c.due);
    }
}

// What the pay centre shows as due is what the payment sends, with a voucher chosen or
// not: whole coins, whole yuan (rounded up, as charged) for the voucher and star-coin
// balances, decimal money for Alipay. Balances show cut to the fen, never rounded up.
TEST_F(PayCentreTest, TheAmountShownIsTheAmountSent) {
    channelServer->setReply("payxiao/getcoupons",
                            R"({"code":1,"data":[{"cid":12,"pay_money":5,"coupon_money":1,"av":"1","gid":0}]})");
    const struct {
        int row;
        const char* path;
        const char* before;  // the amount due of 6 at 0.9, shown and sent
        const char* after;   // with the voucher of 1: (6 - 1) x 0.9 = 4.5
        const char* unit;
    } ways[] = {
        {kCoins, "TtbpayBillion/ttbnew", "54", "45", "平台币"},
        {kVoucherBalance, "TtbpayBillion/djqpay", "6", "5", "元"},
        {kStars, "TtbpayBillion/starcoinpay", "6", "5", "元"},
        {kAlipay, "AlipayappBillion/apppay", "5.4", "4.5", "元"},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.path);
        closeAll();
        auto pay = openWith("6", payWays("0.9"));
        select(pay, w.row);
        EXPECT_EQ(due(pay), std::string(w.before) + w.unit);
        ASSERT_TRUE(driver.tap(pay->couponBtn()));
        advance(1);
        auto picker =
            std::dynamic_pointer_cast<VTCouponsVC>(pay->navigationController()->presentedViewController());
        ASSERT_TRUE(picker);
        ASSERT_TRUE(waitFor([&] { return picker->dataSource().size() == 1; }));
        driver.layout();
        auto cell = std::dynamic_pointer_cast<VTCouponsCell>(
            picker->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
        ASSERT_TRUE(cell);
        ASSERT_TRUE(driver.tap(cell->btn()));
        advance(1);
        EXPECT_EQ(due(pay), std::string(w.after) + w.unit);
        payAndWait(pay, w.path);
        EXPECT_EQ(channelServer->lastRequest(w.path)->field("b"), w.after) << "shown is sent";
        EXPECT_EQ(channelServer->lastRequest(w.path)->field("cid"), "12");
    }

    // The balances as the server has them, cut to the fen: a voucher balance of 27123.88
    // is not 27124元; a boolean is no balance.
    closeAll();
    std::string balances = payWays("1");
    balances.replace(balances.find(R"("djq":"20")"), 10, R"("djq":27123.88)");
    balances.replace(balances.find(R"("ttb":"500")"), 11, R"("ttb":"60085.999")");
    balances.replace(balances.find(R"("starcoin":"30")"), 15, R"("starcoin":true)");
    auto pay = openWith("6", balances);
    ASSERT_TRUE(pay);
    EXPECT_TRUE(driver.findByText("（余额:27123.88元）"));
    EXPECT_TRUE(driver.findByText("（余额:60085.99平台币）"));
    EXPECT_TRUE(driver.findByText("（余额:--元）"));
}

// A discount factor outside (0, 1] (or none at all), or one that leaves less than a fen
// to pay, is not applied: the plain discount charges the full price and the subsidy is not
// offered, so that a reply can neither charge more than the price nor make an order free.
TEST_F(PayCentreTest, ADiscountOutsideZeroToOneOrBelowAFenIsNotApplied) {
    struct Case {
        const char* name;
        const char* discounts;
    };
    const Case cases[] = {
        {"twice the price", R"("discount":"2","b_discount":2)"},
        {"negative", R"("discount":"-0.5","b_discount":"-0.5")"},
        {"a word", R"("discount":"abc","b_discount":"abc")"},
        {"not a number", R"("discount":"NaN","b_discount":"inf")"},
        {"zero", R"("discount":0,"b_discount":"0")"},
        {"none", R"("coupon":true)"},
        // Inside (0, 1], but the order would go out for nothing: "0.000000" as a multiplier,
        // "0.00" as the factor sent, or less than a fen of 6 yuan.
        {"a billionth", R"("discount":"1e-9","b_discount":1e-9)"},
        {"below a fen of the price", R"("discount":0.001,"b_discount":"0.0016")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        closeAll();
        auto pay = openWith(
            "6", std::string(R"({"code":1,"data":[{"z":1,"b":"平台币","c":1},{"z":5,"b":"支付宝","c":1}],)") +
                     R"("ttb":"500","billion":true,)" + c.discounts + "}");
        ASSERT_TRUE(pay);
        EXPECT_EQ(pay->billionViewH()->constant(), 0) << "no subsidy offered";
        EXPECT_FALSE(pay->billionBtn()->isSelected());
        EXPECT_EQ(due(pay), "60平台币");
        EXPECT_EQ(full(pay), "");
        EXPECT_EQ(pay->discountL()->text(), "");
        select(pay, 1);
        EXPECT_EQ(due(pay), "6元");
        payAndWait(pay, "AlipayappBillion/apppay");
        auto sent = channelServer->lastRequest("AlipayappBillion/apppay");
        EXPECT_EQ(sent->field("p"), "6");
        EXPECT_EQ(sent->field("b"), "6");
        EXPECT_EQ(sent->field("xx"), "1.00");
        EXPECT_EQ(sent->field("sb"), "0");
    }
}

// A subsidy that takes nothing off (its bar would read "优惠0%") is not offered: it is not
// switched on for the first row, so the player keeps his vouchers and the plain discount.
TEST_F(PayCentreTest, ASubsidyThatTakesNothingOffIsNotOffered) {
    const char* const factors[] = {"1", "1.0000000001", "0.996"};
    for (const char* factor : factors) {
        SCOPED_TRACE(factor);
        closeAll();
        auto pay = openWith("6", payWays("0.9", true, factor, false));
        ASSERT_TRUE(pay);
        EXPECT_EQ(pay->billionViewH()->constant(), 0) << "no subsidy offered";
        EXPECT_FALSE(pay->billionBtn()->isSelected());
        EXPECT_EQ(pay->discountL()->text(), "（9.0折）");
        EXPECT_EQ(due(pay), "54平台币");
        EXPECT_EQ(pay->couponBtn()->currentTitle(), "选择抵扣券");
        payAndWait(pay, "TtbpayBillion/ttbnew");
        auto sent = channelServer->lastRequest("TtbpayBillion/ttbnew");
        EXPECT_EQ(sent->field("sb"), "0");
        EXPECT_EQ(sent->field("xx"), "0.90");
        EXPECT_EQ(sent->field("b"), "54");
    }
    // Half a percent off is offered, and reads as such where it takes money off; on 60
    // coins it takes less than a coin, and the coins are charged whole.
    closeAll();
    auto pay = openWith("6", payWays("0.9", true, "0.994", false));
    EXPECT_EQ(pay->billionViewH()->constant(), 42);
    EXPECT_TRUE(pay->billionBtn()->isSelected());
    EXPECT_EQ(due(pay), "60平台币");
    EXPECT_EQ(full(pay), "");
    EXPECT_EQ(pay->billionShowL()->text(), "");
    select(pay, kAlipay);
    EXPECT_EQ(due(pay), "5.96元");
    EXPECT_EQ(full(pay), "6元");
    EXPECT_EQ(pay->billionShowL()->text(), "优惠1%");
}

// The discount and the subsidy's offer say what the pay way really charges: where the
// amount due is rounded up to whole coins or whole yuan, a discount the rounding swallows
// shows no discount at all (no （10.0折）, no 优惠0%, no full price struck beside the
// same price), and one it trims reads as what is left of it.
TEST_F(PayCentreTest, TheDiscountTextsSayWhatIsReallyCharged) {
    const std::string ways =
        R"({"code":1,"data":[{"z":1,"b":"平台币","c":1},{"z":4,"b":"代金券","c":1},{"z":5,"b":"支付宝","c":1},)"
        R"({"z":10,"b":"星币","c":1}],"djq":"100","ttb":"500","starcoin":"100","discount":"1",)"
        R"("billion":true,"b_discount":"0.95","coupon":false})";
    struct Case {
        const char* money;
        int row;
        const char* due;
        const char* full;  // "": not shown
        const char* discount;
        const char* offer;
    };
    const Case cases[] = {
        {"6", 0, "57平台币", "60平台币", "（9.5折）", "优惠5%"}, {"6", 1, "6元", "", "", ""},
        {"6", 2, "5.7元", "6元", "（9.5折）", "优惠5%"},         {"6", 3, "6元", "", "", ""},
        {"30", 3, "29元", "30元", "（9.7折）", "优惠3%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.money) + " on row " + std::to_string(c.row));
        closeAll();
        auto pay = openWith(c.money, ways);
        ASSERT_TRUE(pay);
        ASSERT_TRUE(pay->billionBtn()->isSelected());
        if (c.row != 0) select(pay, c.row);
        EXPECT_EQ(due(pay), c.due);
        EXPECT_EQ(full(pay), c.full);
        EXPECT_EQ(pay->discountL()->text(), c.discount);
        EXPECT_EQ(pay->billionShowL()->text(), c.offer);
    }
}

TEST_F(PayCentreTest, SubsidyAndVoucherStates) {
    channelServer->setReply("payxiao/getcoupons",
                            R"({"code":1,"data":[{"cid":"7","pay_money":"6","coupon_money":"1","av":"1","gid":0}]})");
    // The subsidy is offered: it is switched on for the first row, without vouchers.
    auto pay = openWith("6", payWays("0.9", true, "0.95", false));
    EXPECT_EQ(pay->billionViewH()->constant(), 42);
    EXPECT_EQ(pay->billionShowL()->text(), "优惠5%");
    EXPECT_TRUE(pay->billionBtn()->isSelected());
    EXPECT_EQ(pay->couponBtn()->currentTitle(), "不可使用");
    EXPECT_EQ(pay->couponBtn()->currentTitleColor(), ui::Color::rgb255(0x96, 0x96, 0x96));
    ASSERT_TRUE(driver.tap(pay->couponBtn()));
    EXPECT_EQ(toasts().back(), "百亿补贴不支持抵扣券");
    EXPECT_EQ(pay->navigationController()->presentedViewController(), nullptr);

    // Off again: vouchers come back; choose one on Alipay.
    select(pay, kAlipay);
    ASSERT_TRUE(driver.tap(pay->billionBtn()));
    EXPECT_FALSE(pay->billionBtn()->isSelected());
    EXPECT_EQ(pay->couponBtn()->currentTitle(), "选择抵扣券");
    EXPECT_EQ(pay->couponBtn()->currentTitleColor(), ui::Color::rgb255(0x61, 0x37, 0xE7));
    ASSERT_TRUE(driver.tap(pay->couponBtn()));
    advance(1);
    auto picker = std::dynamic_pointer_cast<VTCouponsVC>(pay->navigationController()->presentedViewController());
    ASSERT_TRUE(picker);
    ASSERT_TRUE(waitFor([&] { return picker->dataSource().size() == 1; }));
    driver.layout();
    auto cell = std::dynamic_pointer_cast<VTCouponsCell>(picker->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
    ASSERT_TRUE(driver.tap(cell->btn()));
    advance(1);
    EXPECT_EQ(due(pay), "4.5元");  // (6 - 1) x 0.9
    EXPECT_EQ(PayCentreOrder::shared().cid, Value("7"));

    // The subsidy on again drops the voucher: the amount due is the money x 0.95.
    ASSERT_TRUE(driver.tap(pay->billionBtn()));
    EXPECT_TRUE(pay->billionBtn()->isSelected());
    EXPECT_TRUE(PayCentreOrder::shared().cid.isNil());
    EXPECT_EQ(due(pay), "5.7元");
    EXPECT_EQ(pay->couponBtn()->currentTitle(), "不可使用");

    // A pay way without the subsidy turns it off and the plain discount applies (6 x 0.9,
    // which the voucher balance charges as 6 whole yuan: no discount).
    select(pay, kVoucherBalance);
    EXPECT_EQ(toasts().back(), "该支付不支持百亿补贴");
    EXPECT_FALSE(pay->billionBtn()->isSelected());
    EXPECT_EQ(PayCentreOrder::shared().realMoney, "5.4");
    EXPECT_EQ(due(pay), "6元");
    EXPECT_EQ(full(pay), "");
    EXPECT_EQ(pay->discountL()->text(), "");
    EXPECT_EQ(pay->couponBtn()->currentTitle(), "选择抵扣券");
    ASSERT_TRUE(driver.tap(pay->billionBtn()));
    EXPECT_EQ(toasts().back(), "当前支付不支持百亿补贴");
    EXPECT_FALSE(pay->billionBtn()->isSelected());

    // The subsidy on a balance payment is sent as sb "1" with its factor.
    select(pay, kCoins);
    ASSERT_TRUE(driver.tap(pay->billionBtn()));
    payAndWait(pay, "TtbpayBillion/ttbnew");
    EXPECT_EQ(channelServer->lastRequest("TtbpayBillion/ttbnew")->field("sb"), "1");
    EXPECT_EQ(channelServer->lastRequest("TtbpayBillion/ttbnew")->field("xx"), "0.95");
    EXPECT_EQ(channelServer->lastRequest("TtbpayBillion/ttbnew")->field("b"), "57");
}

TEST_F(PayCentreTest, RefusedOrFailedBalancePaymentKeepsTheScreenAndReportsWhenLeft) {
    struct Case {
        const char* name;
        ChannelServer::Reply reply;
        Value message, code;
    };
    ChannelServer::Reply refused;
    refused.json = R"({"z":0,"c":"余额不足"})";
    ChannelServer::Reply dropped;
    dropped.closeConnection = true;
    const Case cases[] = {{"refused", refused, Value("余额不足"), Value(0)},
                          {"answer lost", dropped, Value(VTPayAPI::kPaymentUnknownMessage), Value("501")}};
    for (const Case& c : cases) {
        outcomes.clear();
        ui::HUDRecorder::shared().clear();
        auto pay = openWith("6", payWays("1"));
        select(pay, kStars);
        channelServer->queueReply("TtbpayBillion/starcoinpay", c.reply);
        const int sent = channelServer->count("TtbpayBillion/starcoinpay");
        ASSERT_TRUE(driver.tap(pay->payBtn()));
        EXPECT_FALSE(pay->payBtn()->isEnabled());
        waitForRequests("TtbpayBillion/starcoinpay", sent + 1);
        ASSERT_TRUE(waitFor([&] { return !toasts().empty(); })) << c.name;
        EXPECT_EQ(toasts().back(), c.message.description()) << c.name;
        EXPECT_TRUE(pay->payBtn()->isEnabled()) << c.name;
        EXPECT_TRUE(presented()) << c.name;
        EXPECT_TRUE(outcomes.empty()) << c.name << ": the player may try again";
        pay->popAction();
        advance(1);
        ASSERT_EQ(outcomes.size(), 1u) << c.name;
        EXPECT_EQ(outcomes[0].kind, "failure") << c.name;
        EXPECT_EQ(outcomes[0].message, c.message) << c.name;
        EXPECT_EQ(outcomes[0].code, c.code) << c.name;
        EXPECT_EQ(outcomes[0].money, "6") << c.name;
    }
}

// The back arrow before any try closes the pay centre and reports the order cancelled,
// once: whoever opened it is not left waiting. Tapped while the pay centre still slides in,
// it leaves the game's screen on the window.
TEST_F(PayCentreTest, BackButtonClosesAndReportsTheOrderCancelledOnce) {
    auto pay = openWith("6", payWays("0.9"));
    PayCentreOrder::shared().cid = Value("3");
    auto back = std::dynamic_pointer_cast<ui::View>(pay->navigationItem().leftBarButtonItem()->customView);
    ASSERT_TRUE(back);
    pay->popAction();
    pay->popAction();  // a second tap before the pay centre went
    advance(1);
    EXPECT_FALSE(presented());
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, "failure");
    EXPECT_EQ(outcomes[0].message, Value(PayCentreOrder::kLeftMessage));
    EXPECT_EQ(outcomes[0].code, Value(PayCentreOrder::kLeftCode));
    EXPECT_EQ(outcomes[0].money, "6");
    EXPECT_TRUE(PayFloatButton::isShown());
    EXPECT_TRUE(PayCentreOrder::shared().realMoney.empty());
    EXPECT_TRUE(PayCentreOrder::shared().cid.isNil());

    // A user who hid the float button keeps it hidden.
    ShareVale::sharedInstance()->setIsHideSuspend(true);
    pay = openWith("6", payWays("0.9"));
    pay->popAction();
    advance(1);
    EXPECT_FALSE(PayFloatButton::isShown());
    EXPECT_EQ(outcomes.size(), 2u);

    // Left during the opening slide: the game's screen is back, and stays back once the
    // slide would have ended.
    outcomes.clear();
    channelServer->setReply("PayBillion/getPayWayios", payWays("0.9"));
    open("6");
    advance(ui::ViewController::kTransitionDuration / 3);
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController());
    ASSERT_TRUE(nav);
    std::dynamic_pointer_cast<VTPayVC>(nav->topViewController())->popAction();
    for (int i = 0; i < 10; ++i) advance(0.1);
    EXPECT_FALSE(presented());
    EXPECT_TRUE(root->view()->window()) << "the game's screen is on the window";
    EXPECT_FALSE(nav->view()->window());
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].message, Value(PayCentreOrder::kLeftMessage));
}

// A pay centre that closes with the voucher picker over it (opened while a payment was
// out, or fading out after a choice) goes with the picker: the player is back in the game,
// not left before a pay centre without its back arrow.
TEST_F(PayCentreTest, APaymentThatSucceedsUnderTheVoucherPickerClosesThePayCentre) {
    channelServer->setReply("payxiao/getcoupons",
                            R"({"code":1,"data":[{"cid":12,"pay_money":5,"coupon_money":1,"av":"1","gid":0}]})");
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "a voucher chosen as the answer comes" : "the picker up");
        outcomes.clear();
        auto pay = openWith("6", payWays("1"));
        select(pay, kCoins);
        ASSERT_TRUE(driver.tap(pay->couponBtn()));
        advance(1);
        auto picker =
            std::dynamic_pointer_cast<VTCouponsVC>(pay->navigationController()->presentedViewController());
        ASSERT_TRUE(picker);
        ASSERT_TRUE(waitFor([&] { return picker->dataSource().size() == 1; }));
        driver.layout();
        // The payment the pay button sent a moment before the picker came up.
        channelServer->queueReply("TtbpayBillion/ttbnew", ChannelServer::Reply{R"({"z":1,"b":"o1","c":"支付成功"})"});
        pay->doPay();
        if (chosen) {
            auto cell = std::dynamic_pointer_cast<VTCouponsCell>(
                picker->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
            ASSERT_TRUE(cell);
            ASSERT_TRUE(driver.tap(cell->btn()));  // the picker fades out as the answer comes
        }
        waitForRequests("TtbpayBillion/ttbnew");
        advance(1);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].kind, "success");
        EXPECT_FALSE(presented()) << "the pay centre went with the picker";
    }
}

// A price of many decimals shows as money: the full price cut after two decimals, struck
// through, the amount due computed from the price as sent.
TEST_F(PayCentreTest, ALongDecimalPriceShowsAsMoney) {
    auto pay = openWith("6.00000000000000000000", payWays("0.9"));
    ASSERT_TRUE(pay);
    select(pay, kAlipay);
    EXPECT_EQ(full(pay), "6.00元");
    EXPECT_TRUE(fullPriceStruck(pay));
    EXPECT_EQ(due(pay), "5.4元");
}

TEST_F(PayCentreTest, MoneyThatIsNoNumberOpensNothingAndEndsTheOrderRefused) {
    showRoot();
    // Digits and points that make no price ("1.2.3", twenty digits) are none either, nor a
    // part of a fen, which would show cut and be charged rounded up.
    for (const char* money : {"12a", "-6", "", "1.2.3", "99999999999999999999", " 6 ", "\xEF\xBC\x96", "+6", "1e1",
                              "6.001", "6.00000000000000000001"}) {
        SCOPED_TRACE(money);
        ui::HUDRecorder::shared().clear();
        outcomes.clear();
        open(money);
        advance(1);
        EXPECT_FALSE(presented());
        EXPECT_EQ(toasts(), std::vector<std::string>{"金额格式异常"});
        // Its caller hears how the order ended, once.
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].kind, "failure");
        EXPECT_EQ(outcomes[0].message, Value("金额格式异常"));
        EXPECT_EQ(outcomes[0].money, money);
    }
    EXPECT_EQ(channelServer->count("PayBillion/getPayWayios"), 0);
}

TEST_F(PayCentreTest, PayWayLoadProblemsLeaveAnEmptyTableAndAnIdlePayButton) {
    struct Case {
        const char* name;
        const char* reply;
        const char* toast;
    };
    const Case cases[] = {
        {"empty list", R"({"code":1,"data":[],"discount":"1"})", nullptr},
        {"data not a list", R"({"code":1,"data":{"z":1}})", "数据格式错误"},
        {"refused", R"({"code":0,"msg":"暂停充值"})", "暂停充值"},
    };
    for (const Case& c : cases) {
        closeAll();  // the order left is reported cancelled
        outcomes.clear();
        ui::HUDRecorder::shared().clear();
        channelServer->setReply("PayBillion/getPayWayios", c.reply);
        showRoot();
        open("6");
        advance(1);
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController());
        auto pay = std::dynamic_pointer_cast<VTPayVC>(nav->topViewController());
        ASSERT_TRUE(waitFor([&] { return ui::HUDRecorder::shared().count("overlayHide") > 0; })) << c.name;
        advance(0.1);
        if (c.toast) {
            ASSERT_TRUE(waitFor([&] { return !toasts().empty(); })) << c.name;
            EXPECT_EQ(toasts().back(), c.toast) << c.name;
        }
        EXPECT_EQ(pay->dataSource().count(), 0u) << c.name;
        EXPECT_EQ(pay->selectedIndex(), -1) << c.name;
        const int sentBefore = static_cast<int>(channelServer->requests().size());
        ASSERT_TRUE(driver.tap(pay->payBtn()));
        ASSERT_TRUE(driver.tap(pay->billionBtn()));
        advance(1);
        EXPECT_EQ(static_cast<int>(channelServer->requests().size()), sentBefore) << c.name;
        EXPECT_TRUE(pay->payBtn()->isEnabled()) << c.name;
        EXPECT_TRUE(outcomes.empty()) << c.name;
        channelServer->reset();
    }
}

TEST_F(PayCentreTest, AlipayEndsWithTheNoticeWhoseClosingReportsOnce) {
    auto pay = openWith("6", payWays("0.9"));
    select(pay, kAlipay);
    channelServer->queueReply("AlipayappBillion/apppay", ChannelServer::Reply{R"({"z":1,"c":"signed-order"})"});
    payAndWait(pay, "AlipayappBillion/apppay");
    ASSERT_TRUE(waitFor([&] { return !handOver->records().empty(); }));
    EXPECT_EQ(handOver->records()[0].kind, "alipay");
    EXPECT_EQ(handOver->records()[0].detail, "signed-order");
    EXPECT_FALSE(pay->payBtn()->isEnabled());

    // The payment app says cancelled: the notice holds it; closing reports failure "1".
    handOver->lastAlipayDone()("取消充值", PayError{"支付失败,用户取消支付", 6001, Value()});
    ASSERT_TRUE(pay->noticeView());
    EXPECT_EQ(pay->noticeView()->statusL()->text(), "取消充值");
    EXPECT_EQ(pay->coverView()->superview(), window.get());
    pay->noticeView()->doCancel();
    advance(1);
    EXPECT_EQ(pay->coverView()->superview(), nullptr);
    EXPECT_FALSE(presented());
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, "failure");
    EXPECT_EQ(outcomes[0].message, Value("取消充值"));
    EXPECT_EQ(outcomes[0].code, Value("1"));
    EXPECT_EQ(outcomes[0].money, "6");

    // A late report of the same order changes nothing.
    handOver->lastAlipayDone()("充值成功", std::nullopt);
    pay->noticeView()->doCancel();
    EXPECT_EQ(outcomes.size(), 1u);
}

TEST_F(PayCentreTest, FreeOrderAndRefusedOrders) {
    // z 11: nothing is owed; the notice says paid and applying opens the rebate page.
    auto pay = openWith("6", payWays("0.9"));
    select(pay, kAlipay);
    channelServer->queueReply("AlipayappBillion/apppay", ChannelServer::Reply{R"({"z":11,"b":"免单"})"});
    payAndWait(pay, "AlipayappBillion/apppay");
    ASSERT_TRUE(waitFor([&] { return pay->noticeView() != nullptr; }));
    EXPECT_TRUE(toasts().empty());
    EXPECT_EQ(pay->noticeView()->statusL()->text(), "支付成功");
    EXPECT_TRUE(pay->payBtn()->isEnabled());
    pay->noticeView()->doGo();
    advance(1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, "success");
    EXPECT_EQ(outcomes[0].message, Value("支付成功"));
    auto opened = device::UrlOpener::shared().opened();
    ASSERT_FALSE(opened.empty());
    EXPECT_NE(opened.back().find("?ag=agent7"), std::string::npos) << opened.back();

    // A refused WeChat order: the server's text as a toast; the order holds "无法通知服务器"
    // with code "3" until the player leaves.
    outcomes.clear();
    pay = openWith("6", payWays("0.9"));
    select(pay, 3);
    channelServer->queueReply("Wxh5Billion/h5pay", ChannelServer::Reply{R"({"code":0,"msg":"渠道维护"})"});
    payAndWait(pay, "Wxh5Billion/h5pay");
    ASSERT_TRUE(waitFor([&] { return !toasts().empty() && toasts().back() == "渠道维护"; }));
    EXPECT_TRUE(outcomes.empty());
    EXPECT_TRUE(pay->payBtn()->isEnabled());

    pay->popAction();
    advance(1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].message, Value("无法通知服务器"));
    EXPECT_EQ(outcomes[0].code, Value("3"));

    // An accepted WeChat order goes to the pay page. Left while the page has it, the order
    // is the server's to settle: it says the user paid.
    outcomes.clear();
    ui::HUDRecorder::shared().clear();
    pay = openWith("6", payWays("0.9"));
    select(pay, 3);
    channelServer->setReply("Pay/getUserSuccess", R"({"z":1})");
    channelServer->queueReply("Wxh5Billion/h5pay", ChannelServer::Reply{R"({"code":1,"data":"https://pay.example/wx"})"});
    payAndWait(pay, "Wxh5Billion/h5pay");
    ASSERT_TRUE(waitFor([&] { return !handOver->records().empty(); }));
    EXPECT_EQ(handOver->records().back().kind, "wxpage");
    EXPECT_EQ(handOver->records().back().detail, "https://pay.example/wx");
    pay->popAction();
    ASSERT_TRUE(waitFor([&] {
        advance(0.5);
        return !outcomes.empty();
    }));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, "success");
    EXPECT_EQ(outcomes[0].message, Value("支付成功"));
}

TEST_F(PayCentreTest, SecondOpeningWhileTheFirstIsUpIsRefused) {
    auto pay = openWith("6", payWays("0.9"));
    ASSERT_TRUE(pay);
    open("8");
    advance(1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, "failure");
    EXPECT_EQ(outcomes[0].message, Value(VTPayVC::kBusyMessage));
    EXPECT_EQ(outcomes[0].money, "8");
    EXPECT_EQ(PayCentreOrder::shared().aliPayMoney, "6");
    select(pay, kStars);
    payAndWait(pay, "TtbpayBillion/starcoinpay");
    EXPECT_EQ(channelServer->lastRequest("TtbpayBillion/starcoinpay")->field("p"), "6");
    ASSERT_TRUE(waitFor([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(outcomes[1].money, "6");
}

// A promotion's pay ways (a plain discount of 0.333, the subsidy at 0.05), on an order of
// 648. The pay centre is left by its back arrow; the next order, asked for a while after it or while the
// first still slides away, opens once the first has gone, and its Alipay order, at the amount its screen
// shows, reaches the payment app, whose failure (4000) the notice shows. Each order reports once: the first
// its cancel, the second its failure. The leaving pay centre, tapped or reselected as it goes, pays nothing
// and changes nothing of the next order.
TEST_F(PayCentreTest, AfterAPromotionsPayCentreIsLeftTheNextOrderPaysByAlipay) {
    const std::string promotion = payWays("0.333", true, "0.05", true);
    for (const double after : {1.0, 0.1}) {
        SCOPED_TRACE(after);
        outcomes.clear();
        handOver = std::make_shared<RecordingPayHandOver>();
        PayHandOver::install(handOver);
        const int placed = channelServer->count("AlipayappBillion/apppay");

        auto first = openWith("648", promotion);
        ASSERT_TRUE(first);
        ASSERT_TRUE(first->billionBtn()->isSelected()) << "the subsidy is on";
        first->popAction();
        advance(after);
        first->doPay();
        open("648");
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].message, Value(PayCentreOrder::kLeftMessage));
        advance(1);
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController());
        ASSERT_TRUE(nav) << "the next pay centre shows";
        auto second = std::dynamic_pointer_cast<VTPayVC>(nav->topViewController());
        ASSERT_TRUE(second && second != first);
        ASSERT_TRUE(waitFor([&] { return second->dataSource().count() > 0; }));
        advance(0.1);
        driver.layout();
        ASSERT_TRUE(second->ownsOpenOrder());

        // Alipay without the subsidy: 648 x 0.333, which the server charges too. The first
        // pay centre's late selection (its subsidy on) leaves the amount alone.
        select(second, kAlipay);
        ASSERT_TRUE(driver.tap(second->billionBtn()));
        EXPECT_EQ(due(second), "215.78元");
        first->setPayViewWithPayStyle(VTPayVC::PayWay::Alipay, true);
        EXPECT_EQ(PayCentreOrder::shared().realMoney, "215.78");
        payAndWait(second, "AlipayappBillion/apppay");
        EXPECT_EQ(channelServer->count("AlipayappBillion/apppay"), placed + 1)
            << "the leaving pay centre paid nothing";
        EXPECT_EQ(channelServer->lastRequest("AlipayappBillion/apppay")->field("b"), "215.78");
        ASSERT_TRUE(waitFor([&] { return !handOver->records().empty(); }))
            << "the order reached the payment app";
        handOver->lastAlipayDone()("充值失败", PayError{"支付失败", 4000, Value()});
        ASSERT_TRUE(second->noticeView());
        EXPECT_EQ(second->noticeView()->statusL()->text(), "充值失败");
        second->noticeView()->doCancel();
        advance(1);
        ASSERT_EQ(outcomes.size(), 2u);
        EXPECT_EQ(outcomes[1].kind, "failure");
        EXPECT_EQ(outcomes[1].message, Value("充值失败"));
        EXPECT_FALSE(presented());
    }
}

// An order that no screen can show (an alert of the game's over the screen the pay centre
// would slide over) is refused, not cancelled by a pay centre the player never saw: the
// player reads why, and the caller hears it once.
TEST_F(PayCentreTest, AnOrderNoScreenCanShowIsRefusedAndTold) {
    showRoot();
    auto alert = ui::AlertController::create("提示", "存档已保存");
    alert->addAction({"确定", ui::AlertAction::Style::Default, nullptr});
    root->presentAlertController(alert, false);
    channelServer->setReply("PayBillion/getPayWayios", payWays("0.9"));
    open("6");
    advance(1);
    EXPECT_FALSE(presented());
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, "failure");
    EXPECT_EQ(outcomes[0].message, Value(VTPayVC::kCannotShowMessage));
    EXPECT_EQ(outcomes[0].code, Value(VTPayVC::kBusyCode));
    EXPECT_EQ(toasts(), std::vector<std::string>{VTPayVC::kCannotShowMessage});
    EXPECT_FALSE(VTPayVC::isShowingAnOrder());

    // Once the alert is answered, the next order shows.
    alert->triggerAction("确定");
    auto pay = openWith("6", payWays("0.9"));
    ASSERT_TRUE(pay);
    EXPECT_TRUE(pay->ownsOpenOrder());
}

}  // namespace
