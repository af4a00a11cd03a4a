// The voucher picker with its rows, the result notice and the pay-way row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PayUiFixture.h"
#include "platform/ui/ImageView.h"
#include "sdk/channel/core/ui/VTColor.h"
#include "sdk/channel/core/ui/ViewExtension.h"
#include "sdk/channel/core/ui/VTScenes.h"
#include "sdk/channel/pay/VTCouponsCell.h"
#include "sdk/channel/pay/VTCouponsVC.h"
#include "sdk/channel/pay/VTPayCell.h"
#include "sdk/channel/pay/VTPayNoticeView.h"
#include "sdk/channel/pay/VTWebPayVC.h"

using namespace channel;
using foundation::Value;

namespace {

class PayViewsTest : public testsupport::PayUiTest {
protected:
    // The picker presented over the root controller, its vouchers loaded.
    std::shared_ptr<VTCouponsVC> showPicker(const std::string& money, int expectedRows) {
        showRoot();
        // The picker comes from the "VTPayVC" scene by its identifier. A scene that yields another
        // type casts to null; the EXPECT records this and the helper returns null, so each
        // caller's ASSERT stops the test.
        auto picker = std::dynamic_pointer_cast<VTCouponsVC>(VTScenes::instantiateViewController("VTPayVC", "VTCouponsVC"));
        EXPECT_TRUE(picker);
        if (!picker) return nullptr;
        // The amount is set before presenting because the voucher request sends it as the field
        // "mm" (checked in the listing test).
        picker->setMoney(money);
        // Every voucher the picker hands back is appended to chosen, so a test can see how often
        // the block ran and with what.
        picker->setCouponsBlock([this](const std::shared_ptr<VTCouponsModel>& m) { chosen.push_back(m); });
        root->presentViewController(picker, true);
        advance(1);
        // The wait ends when the data source holds exactly expectedRows. For a refusal, 0 holds at
        // once, so a test that needs the request to have arrived waits for it itself.
        EXPECT_TRUE(waitFor([&] { return static_cast<int>(picker->dataSource().size()) == expectedRows; }));
        // Layout runs after the rows arrive so that visibleCells and findByText see drawn rows.
        driver.layout();
        return picker;
    }
    // Vouchers handed back through the picker's block, in the order they came. Each test starts
    // with an empty list because gtest builds a fresh fixture per test.
    std::vector<std::shared_ptr<VTCouponsModel>> chosen;
};

TEST_F(PayViewsTest, VoucherRowShowsTheServersVoucherAndOnlyUsableOnesCanBeUsed) {
    // The row is built from its xib; a null cast means the xib gave another view class.
    auto cell = std::dynamic_pointer_cast<VTCouponsCell>(Extension::ViewFromXib("VTCouponsCell"));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->backgroundColor(), ui::Color::clear());
    EXPECT_EQ(cell->btn()->titleLabel()->lineBreakMode(), ui::LineBreakMode::WordWrap);
    EXPECT_EQ(cell->bgView()->layer().cornerRadius(), 5);

    // Usable because "av" is the text "1" and "gid" is 0. The row derives each label's text from
    // these fields.
    auto usable = std::make_shared<VTCouponsModel>(Value::fromJSON(
        R"({"cid":12,"coupon_name":"新手券","pay_money":100,"coupon_money":10,"av_time":"2030-12-31","av":"1","gid":0})"));
    EXPECT_EQ(usable->cid, "12");  // a number becomes its text
    cell->setModel(usable);
    EXPECT_EQ(cell->nameL()->text(), "新手券");
    // "coupon_money" 10 gives "10元", "pay_money" 100 gives the threshold "满100元可用", and "av_time"
    // is shown after the "有效期:" prefix.
    EXPECT_EQ(cell->couponsL()->text(), "10元");
    EXPECT_EQ(cell->moneyL()->text(), "满100元可用");
    EXPECT_EQ(cell->timeL()->text(), "有效期:2030-12-31");
    // "gid" 0 gives the general-voucher tag; a non-zero "gid" gives the game-bound tag (see
    // below).
    EXPECT_EQ(cell->showL()->text(), "通用券");
    EXPECT_TRUE(cell->btn()->isEnabled());
    // An enabled button draws this blue both as its background image and as its border; a disabled
    // one draws grey 118,118,118.
    EXPECT_EQ(cell->btn()->currentBackgroundImage()->pixelAt(0, 0), ui::Color::rgb255(28, 100, 200));
    EXPECT_EQ(VTColor::borderUIColor(cell->btn()->layer()), ui::Color::rgb255(28, 100, 200));

    std::vector<std::string> used;
    // A touch-up-inside on the use button passes the row's model to the block, so the id "12"
    // comes back once.
    cell->setCouponsBlock([&](const std::shared_ptr<VTCouponsModel>& m) { used.push_back(m->cid); });
    cell->btn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(used, std::vector<std::string>{"12"});

    // Not usable for this order ("av" other than the text "1"), bound to a game.
    for (const char* json : {R"({"cid":"13","av":"0","gid":"7","pay_money":1.5})", R"({"cid":"14","av":1,"gid":0})"}) {
        // The first case has "av" set to the text "0". The second has "av" as the number 1, which
        // is not the text "1". Both disable the button.
        cell->setModel(std::make_shared<VTCouponsModel>(Value::fromJSON(json)));
        EXPECT_FALSE(cell->btn()->isEnabled()) << json;
        EXPECT_EQ(cell->btn()->currentBackgroundImage()->pixelAt(0, 0), ui::Color::rgb255(118, 118, 118)) << json;
    }
    // The tag still reads general here because the last model set in the loop had "gid" 0.
    EXPECT_EQ(cell->showL()->text(), "通用券");
    // With no id and "gid" "7" the tag turns game-bound. "pay_money" 1.5 is shown as "1.5" with no
    // rounding.
    cell->setModel(std::make_shared<VTCouponsModel>(Value::fromJSON(R"({"av":"0","gid":"7","pay_money":1.5})")));
    EXPECT_EQ(cell->showL()->text(), "专用券");
    EXPECT_EQ(cell->moneyL()->text(), "满1.5元可用");
}

// A voucher is used by the id the payment names: a double of 2^53 or more may have lost
// digits on the way in, and a boolean, a container or no id names no voucher; such a
// voucher cannot be used. A boolean is no amount either.
TEST_F(PayViewsTest, AVoucherWithoutAnExactIdCannotBeUsed) {
    auto cell = std::dynamic_pointer_cast<VTCouponsCell>(Extension::ViewFromXib("VTCouponsCell"));
    ASSERT_TRUE(cell);
    // Each case splices the id literal into the voucher's JSON and gives the id text the model
    // should keep.
    const struct {
        const char* cid;   // JSON
        const char* kept;  // "" for none
    } cases[] = {
        {"9007199254740991.0", "9007199254740991"},
        {"9007199254740992.0", ""},
        {"9007199254740993.0", ""},
        {"9007199254740993", "9007199254740993"},
        {R"("9007199254740993")", "9007199254740993"},
        {R"("12345678901234567890")", "12345678901234567890"},
        {"true", ""},
        {"{}", ""},
        {"null", ""},
        {R"(" ")", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cid);
        // "coupon_money" is true in every case, so the amount label must show "--元" throughout.
        // "av" is "1", so only the id decides whether the button is enabled.
        auto model = std::make_shared<VTCouponsModel>(Value::fromJSON(
            std::string(R"({"av":"1","pay_money":10,"coupon_money":true,"cid":)") + c.cid + "}"));
        // Traced through the table: 9007199254740991.0 is kept as its integer text.
        // 9007199254740992.0 and 9007199254740993.0 reach 2^53 and are dropped. The same digits
        // with no decimal point, or quoted, are kept, and so is a 20-digit quoted id. true, {},
        // null and a blank string keep nothing.
        EXPECT_EQ(model->cid, c.kept);
        cell->setModel(model);
        // *c.kept != 0 is true only for a non-empty expected id. So the button is enabled exactly
        // when an id was kept.
        EXPECT_EQ(cell->btn()->isEnabled(), *c.kept != 0);
        EXPECT_EQ(cell->couponsL()->text(), "--元");
    }
    // With no "cid" at all the id is empty, and the voucher is unusable even though "av" is "1".
    auto model = std::make_shared<VTCouponsModel>(Value::fromJSON(R"({"av":"1"})"));
    EXPECT_EQ(model->cid, "");
    EXPECT_FALSE(model->isUsable());
}

// An amount is read whole in a row of the portrait picker and of the landscape one, measured
// with the platform's text layout as the screen draws it: the longest (eight whole digits
// and two decimals) shrinks, to a size still read, and is never cut; so does a name made of
// two of them, and the validity's date and time.
TEST_F(PayViewsTest, VoucherRowAmountsAreReadWholeInBothOrientations) {
    ui::TextMeasurer::install(nullptr);
    // The second case has eight whole digits and two decimals, both in the amount and in the
    // threshold. Its name repeats both.
    const struct {
        const char* amount;
        const char* threshold;
        const char* name;
    } cases[] = {
        {"1000.50", "10000.50", "满10000.50减1000.50"},
        {"99999999.99", "99999999.99", "满99999999.99减99999999.99"},
        {"5", "50", "新手券"},
    };
    // 355 and 692 are the row widths of the portrait and the landscape picker.
    for (double width : {355.0, 692.0}) {
        auto cell = std::dynamic_pointer_cast<VTCouponsCell>(Extension::ViewFromXib("VTCouponsCell"));
        ASSERT_TRUE(cell);
        // The frame is set and laid out before any model, so each label has a width to shrink
        // into.
        cell->setFrame({0, 0, width, 100});
        cell->layoutIfNeeded();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(width) + " " + c.amount);
            cell->setModel(std::make_shared<VTCouponsModel>(Value::dictionary({{"coupon_money", c.amount},
                                                                               {"pay_money", c.threshold},
                                                                               {"coupon_name", c.name},
                                                                               {"av_time", "2027-01-31 23:59:59"},
                                                                               {"av", "1"}})));
            // The amount is shown whole with 元 appended, for example "99999999.99" becomes
            // "99999999.99元". It must not be rounded or abbreviated.
            EXPECT_EQ(cell->couponsL()->text(), std::string(c.amount) + "元");
            // Every label must fit uncut and end at or left of the use button's left edge.
            for (const auto& label : {cell->couponsL(), cell->moneyL(), cell->nameL(), cell->timeL()}) {
                EXPECT_FALSE(label->isTruncated()) << label->text();
                EXPECT_LE(label->frame().maxX(), cell->btn()->frame().minX()) << label->text();
            }
            // The smallest size drawn is the point size times minimumScaleFactor. The amount must
            // stay at 11 or more and the other labels at 9 or more. The 1e-9 absorbs rounding in
            // the product.
            EXPECT_GE(cell->couponsL()->font().pointSize * cell->couponsL()->minimumScaleFactor(), 11 - 1e-9);
            for (const auto& label : {cell->moneyL(), cell->nameL(), cell->timeL()})
                EXPECT_GE(label->font().pointSize * label->minimumScaleFactor(), 9 - 1e-9) << label->text();
        }
    }
}

TEST_F(PayViewsTest, PickerListsTheOrdersVouchersAndHandsTheChosenOneBack) {
    // Two vouchers: the first is usable ("av" "1", "gid" 0); the second is not ("av" "0", "gid"
    // 1). Both are still listed.
    channelServer->setReply("payxiao/getcoupons",
                            R"({"code":1,"data":[{"cid":12,"pay_money":100,"coupon_money":10,"av":"1","gid":0},)"
                            R"({"cid":13,"pay_money":50,"coupon_money":5,"av":"0","gid":1}]})");
    // The sub-account id is stored as the number 31 and must reach the request as the text "31".
    channel::ShareVale::sharedInstance()->setXiaohao_id(Value(31));
    auto picker = showPicker("6", 2);
    ASSERT_TRUE(picker);
    auto sent = channelServer->lastRequest("payxiao/getcoupons");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->keyProblem, "");
    EXPECT_EQ(sent->field("mm"), "6");
    EXPECT_EQ(sent->field("z"), "player01");
    EXPECT_EQ(sent->field("xiaohao_id"), "31");
    // The list sits inside couponsView with rows of height 100 and a bottom inset of 50.
    EXPECT_EQ(picker->tableView()->superview(), picker->couponsView().get());
    EXPECT_EQ(picker->tableView()->rowHeight(), 100);
    EXPECT_EQ(picker->tableView()->contentInset().bottom, 50);
    // Both threshold texts are drawn, the unusable voucher's as well.
    ASSERT_TRUE(driver.findByText("满100元可用"));
    EXPECT_TRUE(driver.findByText("满50元可用"));

    // The row's use button gives the pay centre the voucher and closes the picker.
    auto cells = picker->tableView()->visibleCells();
    ASSERT_EQ(cells.size(), 2u);
    auto first = std::dynamic_pointer_cast<VTCouponsCell>(cells[0]);
    // Tapping the first row's use button must run the picker's block and dismiss it.
    ASSERT_TRUE(driver.tap(first->btn()));
    advance(1);
    ASSERT_EQ(chosen.size(), 1u);
    // The voucher comes back with its numeric fields held as text: cid 12 becomes "12" and
    // coupon_money 10 becomes "10".
    EXPECT_EQ(chosen[0]->cid, "12");
    EXPECT_EQ(chosen[0]->coupon_money, "10");
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(PayViewsTest, PickerStaysEmptyOnARefusalOrAFailedRequest) {
    // "code" 0 is a refusal. Its "data" list must be ignored and its "msg" must not be toasted.
    channelServer->setReply("payxiao/getcoupons", R"({"code":0,"msg":"无","data":[{"cid":1}]})");
    auto picker = showPicker("6", 0);
    // showPicker's wait for 0 rows holds before any reply, so the request is awaited here.
    ASSERT_TRUE(waitFor([&] { return channelServer->count("payxiao/getcoupons") == 1; }));
    EXPECT_TRUE(picker->dataSource().empty());
    EXPECT_TRUE(toasts().empty());
    // The close button dismisses the picker without handing back a voucher.
    ASSERT_TRUE(driver.tapText("关闭"));
    advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(chosen.empty());
}

TEST_F(PayViewsTest, PickerStartsClearOfALeftSafeAreaInLandscape) {
    struct Case {
        const char* name;
        foundation::InterfaceOrientation orientation;
        foundation::EdgeInsets insets;
        // leading is the expected value of the picker's left constraint and of couponsView's x. It
        // is 40 with a 44-point left inset in landscape and 10 otherwise, including portrait,
        // whose left inset is 0.
        double leading;
    };
    const Case cases[] = {
        {"landscape with a notch", foundation::InterfaceOrientation::LandscapeRight, {0, 44, 21, 44}, 40},
        {"landscape without", foundation::InterfaceOrientation::LandscapeRight, {}, 10},
        {"portrait with a notch", foundation::InterfaceOrientation::Portrait, {44, 0, 34, 0}, 10},
    };
    for (const Case& c : cases) {
        foundation::DeviceProfile profile;
        profile.screenWidth = 375;
        profile.screenHeight = 812;
        profile.orientation = c.orientation;
        profile.safeAreaInsets = c.insets;
        // The profile goes to the main screen before the picker is shown, so the picker lays out
        // against these insets.
        ui::Screen::main().setProfile(profile);
        auto picker = showPicker("6", 2);
        ASSERT_TRUE(picker) << c.name;
        EXPECT_EQ(picker->left()->constant(), c.leading) << c.name;
        EXPECT_EQ(picker->couponsView()->frame().origin.x, c.leading) << c.name;
        // The title, the close button, the list and the box link keep clear of the cutout.
        const double width = ui::Screen::main().bounds().size.width;
        ASSERT_EQ(picker->couponsView()->subviews().size(), 4u);
        for (const auto& v : picker->couponsView()->subviews()) {
            // Converting to nullptr gives window coordinates, which can be compared with the
            // screen's insets and width.
            const ui::Rect r = v->convertRectToView(v->bounds(), nullptr);
            EXPECT_GE(r.minX(), c.insets.left) << c.name << " " << v->className();
            EXPECT_LE(r.maxX(), width - c.insets.right) << c.name << " " << v->className();
            EXPECT_GT(r.size.width, 0) << c.name << " " << v->className();
        }
        // The picker refuses to autorotate in every case.
        EXPECT_FALSE(picker->shouldAutorotate());
    }
}

TEST_F(PayViewsTest, BoxLinkOpensOnlyWebAddresses) {
    struct Case {
        const char* address;
        bool opened;
    };
    // The scheme is matched case-insensitively ("HTTP" opens). file, javascript and an empty
    // address open nothing.
    const Case cases[] = {{"https://box.example/wap", true}, {"HTTP://box.example/wap", true},
                          {"file:///etc/passwd", false}, {"javascript:alert(1)", false}, {"", false}};
    for (const Case& c : cases) {
        // The opener's record is cleared per case, so opened() lists only this case's address.
        device::UrlOpener::shared().reset();
        channel::ShareVale::sharedInstance()->setIosWapBoxUrl(Value(c.address));
        auto picker = showPicker("6", 2);
        ASSERT_TRUE(picker);
        picker->goToGameBox();
        advance(1);
        EXPECT_EQ(device::UrlOpener::shared().opened(),
                  c.opened ? std::vector<std::string>{c.address} : std::vector<std::string>{})
            << c.address;
        // The picker is dismissed whether or not anything was opened.
        EXPECT_EQ(root->presentedViewController(), nullptr) << c.address;
    }
}

// The web pay page lets every navigation through but one from an https page to plain http.
TEST_F(PayViewsTest, WebPayPageThatCameOverHttpsStaysOnHttps) {
    struct Case {
        const char* page;
        const char* to;
        bool redirect;
        bool allowed;
    } cases[] = {
        {"https://pay.example/wx", "http://pay.example/back", true, false},
        {"https://pay.example/wx", "HTTP://pay.example/back", false, false},
        {"https://pay.example/wx", "https://wx.pay.example/checkmweb", true, true},
        // A payment app's link is opened in its app, not loaded in the page.
        {"https://pay.example/wx", "weixin://wap/pay?prepayid=wx1", false, false},
        {"http://pay.example/wx", "http://pay.example/back", true, true},
    };
    for (const Case& c : cases) {
        auto page = ui::makeController<VTWebPayVC>();
        page->setUrl(c.page);
        ui::NavigationAction action;
        action.request = net::URLRequest(c.to);
        action.isRedirect = c.redirect;
        // The decision is read right after the call, so the handler must run before
        // decidePolicyForNavigationAction returns.
        std::optional<ui::NavigationActionPolicy> policy;
        page->decidePolicyForNavigationAction(*page->webView(), action,
                                              [&](ui::NavigationActionPolicy p) { policy = p; });
        ASSERT_TRUE(policy) << c.to;
        EXPECT_EQ(*policy == ui::NavigationActionPolicy::Allow, c.allowed) << c.page << " -> " << c.to;
    }
}

// The WeChat pay page hands the payment to the WeChat app through a weixin:// link (a
// link or a server's redirect): the app opens, and the page shows no failure of its own;
// an app that is not installed is named to the player.
// Other addresses that are no web page still fail in the page.
TEST_F(PayViewsTest, APayPagesLinkToAPaymentAppOpensThatApp) {
    struct Case {
        const char* link;
        bool opensApp;
        std::vector<std::string> installed;
        std::vector<std::string> toasts;  // what the player is told
    } cases[] = {
        {"weixin://wap/pay?prepayid=wx1&package=9", true, {"weixin"}, {}},
        {"WEIXIN://wap/pay?prepayid=wx2", true, {"weixin"}, {}},
        {"alipays://platformapi/startapp?appId=20000067", true, {"alipays"}, {}},
        {"weixin://wap/pay?prepayid=wx3", true, {"alipays"}, {"您暂未安装微信"}},
        {"alipays://platformapi/startapp?appId=1", true, {}, {"您暂未安装支付宝"}},
        {"tel:10086", false, {"tel"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // The opener, its installed schemes and the HUD record are reset per case, so opened() and
        // toasts() hold only this case's effects.
        device::UrlOpener::shared().reset();
        device::UrlOpener::shared().setInstalledSchemes(c.installed);
        ui::HUDRecorder::shared().clear();
        auto page = ui::makeController<VTWebPayVC>();
        // The page's own address is none, so that only the link goes to the web view.
        page->setUrl("");
        page->setIsGFWXH5(true);
        int returned = 0;
        // Counts calls of the page's return callback. Opening the app must not trigger it.
        page->setWebViewCallBack([&returned](const std::shared_ptr<VTWebPayVC>&) { ++returned; });
        // Loading the view creates the web view before a request is given to it.
        page->view();
        page->webView()->loadRequest(net::URLRequest(c.link));
        // The load must end (by the handover or by failure) before the toasts are read; settle
        // lets the toasts appear.
        ASSERT_TRUE(waitFor([&] { return !page->webView()->isLoading(); }));
        settle();
        EXPECT_EQ(toasts(), c.toasts);
        if (c.opensApp) {
            EXPECT_EQ(device::UrlOpener::shared().opened(), std::vector<std::string>{c.link});
            EXPECT_EQ(page->webView()->failureText(), "");
        } else {
            EXPECT_TRUE(device::UrlOpener::shared().opened().empty());
            EXPECT_NE(page->webView()->failureText(), "");
        }
        EXPECT_EQ(returned, 0) << "the page returns when the player comes back";
    }
}

TEST_F(PayViewsTest, NoticeBackToGameLeavesBeforeItsBlockApplyStays) {
    auto notice = std::dynamic_pointer_cast<VTPayNoticeView>(Extension::ViewFromXib("VTPayNoticeView"));
    ASSERT_TRUE(notice);
    // The notice has corner radius 5, clipped either by the view or by its layer.
    EXPECT_EQ(notice->layer().cornerRadius(), 5);
    EXPECT_TRUE(notice->clipsToBounds() || notice->layer().masksToBounds());
    auto host = ui::make<ui::View>(ui::Rect{0, 0, 375, 667});
    host->addSubview(notice);

    // With no blocks set, neither action removes the notice from its host.
    notice->doCancel();  // without blocks nothing happens
    notice->doGo();
    EXPECT_EQ(notice->superview(), host.get());

    // The error's domain is "支付失败" and its code is 1. Each block reads a different one of these,
    // as the expected strings show.
    notice->setPayError(PayError{"支付失败", 1, Value()});
    notice->setPayStatus("支付失败");
    std::vector<std::string> heard;
    bool attachedDuringApply = false, attachedDuringBack = true;
    // Records the status, then the error's domain, and whether the notice was still in a superview
    // when the block ran.
    notice->setGoToApplyBlock([&](const std::optional<PayError>& e, const std::string& status) {
        heard.push_back("apply " + status + " " + (e ? e->domain : "none"));
        attachedDuringApply = notice->superview() != nullptr;
    });
    notice->setGoToGameBlock([&](const std::optional<PayError>& e, const std::string& status) {
        heard.push_back("game " + status + " " + (e ? std::to_string(e->code) : "none"));
        attachedDuringBack = notice->superview() != nullptr;
    });
    // doGo runs the apply block while the notice stays attached. doCancel removes the notice first
    // and then runs the game block.
    notice->doGo();
    notice->doCancel();
    EXPECT_EQ(heard, (std::vector<std::string>{"apply 支付失败 支付失败", "game 支付失败 1"}));
    EXPECT_TRUE(attachedDuringApply);
    EXPECT_FALSE(attachedDuringBack);
}

TEST_F(PayViewsTest, PayRowIconAndBalanceLabelFollowItsStyle) {
    struct Case {
        Value z;
        std::string icon;
        bool balance;
    };
    // A style given as a number or as numeric text maps alike: 4 and "4" work the same way. Styles
    // 5 and 31 share one icon, 6 and "32" share another. Styles 1, 4 and 10 show the balance
    // label. Style 7 and no value give no icon.
    const Case cases[] = {
        {Value(1), "vor_pay_ptbIcon.png", true},      {Value("4"), "vor_pay_djqIcon.png", true},
        {Value(5), "vor_pay_alipayIcon.png", false},  {Value(31), "vor_pay_alipayIcon.png", false},
        {Value(6), "vor_pay_wxIcon.png", false},      {Value("32"), "vor_pay_wxIcon.png", false},
        {Value(10), "vt_tabbar_xin.png", true},       {Value(7), "", false},
        {Value(), "", false},
    };
    for (const Case& c : cases) {
        auto cell = std::dynamic_pointer_cast<VTPayCell>(Extension::ViewFromXib("VTPayCell"));
        ASSERT_TRUE(cell);
        // "b" becomes the row's name label for every style; "z" picks the icon and the balance
        // label.
        cell->setDic(Value::dictionary({{"z", c.z}, {"b", "支付方式"}, {"c", 1}}));
        EXPECT_EQ(VTPayCell::iconNameForStyle(c.z.integerValue()), c.icon) << c.z.description();
        EXPECT_EQ(cell->moneyL()->isHidden(), !c.balance) << c.z.description();
        EXPECT_EQ(cell->nameL()->text(), "支付方式");
        if (!c.icon.empty()) {
            EXPECT_TRUE(cell->iconView()->image()) << c.icon;
            // The icon shown must equal the image sdkImageNamed returns for the same name.
            EXPECT_EQ(cell->iconView()->image(), VTColor::sdkImageNamed(c.icon));
        } else {
            EXPECT_FALSE(cell->iconView()->image());
        }
        // Selecting the row sets its status button's selected state, and deselecting clears it.
        cell->setSelected(true, false);
        EXPECT_TRUE(cell->statusBtn()->isSelected());
        cell->setSelected(false, false);
        EXPECT_FALSE(cell->statusBtn()->isSelected());
    }
}

}  // namespace
