// The day welfare (menu 9): the sign-in milestone's states, the page's binding against the
// mall server's stand-in (balance, milestones and bar, the two lists), milestone taps and
// tips, the tabs, the rule popup, and the coin shop's exchange popup, in both skins and
// from the gift centre.
#include <cmath>

#include "platform/ui/HUD.h"
#include "sdk/mall/core/views/ZelFloatTipView.h"
#include "sdk/mall/core/views/ZelJHVoucherRuleView.h"
#include "sdk/mall/gifts/ZelJHPropsGiftsView.h"
#include "sdk/mall/gifts/ZelJHRightBaseController.h"
#include "sdk/mall/gifts/ZelPorContentViewController.h"
#include "sdk/mall/hall/ZelTurnTableGiftView.h"
#include "sdk/mall/welfare/WelfareFixture.h"
#include "sdk/mall/welfare/ZelDayChildBtn.h"
#include "sdk/mall/welfare/ZelDayWelfareCell.h"
#include "sdk/mall/welfare/ZelJHExchangeGiftView.h"
#include "sdk/mall/welfare/ZelJHShopGiftCoinCell.h"
#include "sdk/mall/welfare/ZelWelfare.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace malltest {
namespace {

using mall::ZelDayChildBtn;
using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;

// The label colour expected for a milestone whose state is 1 (available); kDim is expected for
// every other known state, including taken and disabled.
const ui::Color kActive = ui::Color::rgb255(0x96, 0x44, 0x12);
const ui::Color kDim = ui::Color::rgb255(0x5F, 0x2F, 0x0E);
// A third of the bar's 265-unit design length. A day milestone at index i reports i thirds in
// state 1 and i+1 thirds in state 2: index 1 in state 1 reports about 88.33, and index 2 in state
// 2 reports the full 265. The luxury milestone at index 3 reports 0.
constexpr double kThird = 265.0 / 3;

// Builds the full picture name that nameOf returns for a gifts picture. For example,
// "coin_gift_normal" becomes "ZelFUNSDK.bundle/gifts/coin_gift_normal.png".
std::string gifts(const std::string& name) { return "ZelFUNSDK.bundle/gifts/" + name + ".png"; }

// Menu 9's entry in the server's shape. rule_1 feeds topTipLabel (or bottomTipLabel in portrait)
// and rule_2 feeds ruleLabel. The empty menu_info list keeps the entry free of its own gifts.
Value dayMenu() {
    return Value::dictionary({{"menu_id", "9"},
                              {"title", "每日福利"},
                              {"rule_1", "每日签到领取泽鹿币"},
                              {"rule_2", "泽鹿币可兑换道具"},
                              {"day_gift_get", 0},
                              {"menu_info", Value::dictionary({{"list", Value::array()}})}});
}

// The "/shop/coins" data: the balance and a milestone per state.
Value coins(const Value& balance, const std::vector<long>& states) {
    // Gives one milestone per state, with gift_id set to the index and titles numbered from 1. For
    // example, coins(120, {2, 2, 1, 0}) yields four milestones, the last titled with 4 and
    // described with "签到奖励4". The balance is a Value, so tests can pass a number, a string such as
    // "88", or leave the key out.
    Value list = Value::array();
    for (std::size_t i = 0; i < states.size(); ++i)
        list.append(Value::dictionary({{"gift_id", std::to_string(i)},
                                       {"gift_status", states[i]},
                                       {"gift_title", "第" + std::to_string(i + 1) + "天"},
                                       {"gift_desc", "签到奖励" + std::to_string(i + 1)}}));
    // The list goes under "gift" and the balance under "coins". A test that drops the balance
    // copies only the "gift" member of this result.
    return Value::dictionary({{"coins", balance}, {"gift", list}});
}

// Each shop gift has id G0, G1 and so on, a price of "30" and one item. The exchange test opens
// row 1, so it expects good_id G1 in the request.
Value shopGifts(int count) {
    Value list = Value::array();
    for (int i = 0; i < count; ++i)
        list.append(Value::dictionary({{"id", "G" + std::to_string(i)},
                                       {"title", "兑换礼包" + std::to_string(i)},
                                       {"coins", "30"},
                                       {"status", 0},
                                       {"items", Value::array({Value::dictionary({{"name", "元宝"}, {"amount", 5}})})}}));
    return list;
}

// The "/shop/index" list that fills the collection view. Two entries give two items in section 0.
Value games(int count) {
    Value list = Value::array();
    for (int i = 0; i < count; ++i)
        list.append(Value::dictionary({{"id", std::to_string(i)}, {"game_name", "游戏" + std::to_string(i)}}));
    return list;
}

// Adds page building and lookups on top of WelfareTest's driver, window, clock and server replies.
class DayWelfareTest : public WelfareTest {
protected:
    // Default replies for every endpoint that a binding or a tap reaches, so each test overrides
    // only what it varies. The default states {2, 2, 1, 0} make the third day available, which
    // puts the bar at 2 * kThird.
    void SetUp() override {
        WelfareTest::SetUp();
        setReply("/shop/coins", reply(200, coins(120, {2, 2, 1, 0})));
        setReply("/shop/index", reply(200, games(2)));
        setReply("/shop/gift", reply(200, shopGifts(3)));
        setReply("/shop/signin", reply(200));
        setReply("/shop/loopgift", reply(200));
        setReply("/shop/exchange", reply(200));
    }

    // A page of the skin on the window, bound with menu 9 and its replies handled.
    template <class Cell>
    std::shared_ptr<Cell> page() {
        // The skin is chosen from the cell type at compile time. The orientation is switched
        // before the cell is made, and the design frame is 375x525 for portrait or 545x367 for
        // landscape, passed through that skin's scale.
        constexpr bool kPortrait = std::is_same_v<Cell, mall::ZelPorDayWelfareCell>;
        kPortrait ? portrait() : landscape();
        auto s = kPortrait ? ZelJHPortraitScale : ZelJHLandscapeScale;
        auto cell = ui::make<Cell>(ui::TableViewCellStyle::Default, "day");
        cell->setFrame({0, 0, s(kPortrait ? 375 : 545), s(kPortrait ? 525 : 367)});
        window->addSubview(cell);
        cell->setUserInfo(role());
        cell->setEventHandlerBlock(recordEvents());
        // Binding comes last, after the role and the event handler are set. The requests it sends
        // and the events its taps report depend on both.
        bind(*cell, "9");
        return cell;
    }
    // The model is always built for menu "9" from dayMenu, while menuId varies. So bind(cell, "8")
    // binds a menu the map holds no model for. settle lets the replies arrive and be applied.
    static void bind(mall::ZelFeatureCell& cell, const std::string& menuId) {
        auto model = mall::ZelJHPropsGiftsViewModel::featureModelForMenuID("9", dayMenu());
        // The closing 0 is passed unchanged in every binding these tests make.
        cell.binDataWithEvent(menuId, {{"9", model}}, 0);
        cell.layoutIfNeeded();
        settle();
    }
    template <class Page>
    static std::vector<std::string> texts(const Page& page) {
        // Collects the status texts of the milestones in order, for comparison with one expected
        // vector.
        std::vector<std::string> out;
        for (const auto& m : page.numsArray()) out.push_back(m->statusLabel()->text());
        return out;
    }
    // Lets the toast, which takes the touches while it shows, go.
    void hudGone() {
        // Five seconds on the manual clock outlast the toast of the previous action. Without this
        // wait the next tap would land on the toast, not the milestone.
        advance(5);
        settle();
    }
    template <class Page>
    static double bar(const Page& page) {
        // The bar length is the progress image's frame width. It is compared with scaled multiples
        // of kThird.
        return page.progressImg()->frame().size.width;
    }
    static std::shared_ptr<mall::ZelFloatTipView> tipIn(const ui::View& host) {
        // Only direct subviews of host are searched. Counting them lets EXPECT_LE catch a second
        // tip left beside the first, and the result is null when no tip is there.
        std::shared_ptr<mall::ZelFloatTipView> found;
        int count = 0;
        for (const auto& sub : host.subviews())
            if (auto tip = std::dynamic_pointer_cast<mall::ZelFloatTipView>(sub)) found = tip, ++count;
        EXPECT_LE(count, 1);
        return found;
    }
    std::shared_ptr<mall::ZelJHExchangeGiftView> exchangePopup() const {
        return driver.find<mall::ZelJHExchangeGiftView>("ZelJHExchangeGiftView");
    }
    // The coin shop's row of the page.
    template <class Page>
    std::shared_ptr<mall::ZelJHShopGiftCoinCell> shopRow(Page& page, long row) {
        // The shop tab is tapped first, so the table shows and lays out its rows. The cast yields
        // null if the row is not a coin-shop cell or is not loaded.
        driver.tap(page.shopBtn());
        page.tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<mall::ZelJHShopGiftCoinCell>(page.tableView()->cellForRowAtIndexPath({0, row}));
    }
};

// Drives a lone milestone button through each state and index, without a page.
TEST_F(DayWelfareTest, AMilestonesStateSetsItsLookAndReportsTheBarLength) {
    struct Case {
        long state;
        unsigned long index;
        const char* gift;
        const char* status;
        const char* text;
        bool active;
        // nullopt means the state must report no length at all.
        std::optional<double> length;
    } cases[] = {
        {0, 0, "coin_gift_disable", "voucher_status_disable", "签到", false, std::nullopt},
        {1, 0, "coin_gift_normal", "voucher_status_normal", "签到", true, 0},
        {1, 1, "coin_gift_normal", "voucher_status_normal", "签到", true, kThird},
        {2, 1, "coin_gift_disable", "voucher_status_disable", "已签到", false, 2 * kThird},
        {1, 2, "coin_gift_normal", "voucher_status_normal", "签到", true, 2 * kThird},
        {2, 2, "coin_gift_disable", "voucher_status_disable", "已签到", false, 265},
        {0, 3, "voucher_gift_disable", "voucher_status_disable", "豪华礼包", false, std::nullopt},
        {1, 3, "voucher_gift_normal", "voucher_status_normal", "豪华礼包", true, 0},
        {2, 3, "voucher_gift_disable", "voucher_status_disable", "已领取", false, 0},
    };
    // Each case uses a fresh button, so its look starts from the defaults, not from the previous
    // case.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " state " + std::to_string(c.state));
        auto button = ui::make<ZelDayChildBtn>();
        std::vector<double> reports;
        // Records every length reported, so the test can check both the value and that exactly one
        // report was made.
        button->setGetProgressBlocks([&](double length) { reports.push_back(length); });
        button->getGiftStauts(c.state, c.index);
        EXPECT_EQ(nameOf(button->giftBg()->image()), gifts(c.gift));
        EXPECT_EQ(nameOf(button->statusBg()->image()), gifts(c.status));
        EXPECT_EQ(button->statusLabel()->text(), c.text);
        EXPECT_EQ(button->statusLabel()->textColor(), c.active ? kActive : kDim);
        if (c.length) {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_DOUBLE_EQ(reports[0], *c.length);
        } else {
            EXPECT_TRUE(reports.empty());
        }

        // An unknown state changes nothing and reports nothing.
        button->getGiftStauts(5, c.index);
        EXPECT_EQ(button->statusLabel()->text(), c.text);
        EXPECT_EQ(nameOf(button->giftBg()->image()), gifts(c.gift));
        EXPECT_EQ(reports.size(), c.length ? 1u : 0u);
    }

    // Before any state: the available pictures without text; without a block the look
    // still changes.
    auto fresh = ui::make<ZelDayChildBtn>();
    // The default look before any state uses the available pictures with an empty label.
    EXPECT_EQ(nameOf(fresh->giftBg()->image()), gifts("coin_gift_normal"));
    EXPECT_EQ(nameOf(fresh->statusBg()->image()), gifts("voucher_status_normal"));
    EXPECT_EQ(fresh->statusLabel()->text(), "");
    // No progress block is set here, yet the state still changes the text.
    fresh->getGiftStauts(2, 0);
    EXPECT_EQ(fresh->statusLabel()->text(), "已签到");
}

TEST_F(DayWelfareTest, BindingShowsTheBalanceMilestonesBarAndLists) {
    // L maps landscape design units to points. Expected frames and bar widths go through it.
    auto L = ZelJHLandscapeScale;
    auto cell = page<mall::ZelDayWelfareCell>();
    // One binding sends exactly one request to each of the three endpoints.
    EXPECT_EQ(standIn().count("/shop/coins"), 1);
    EXPECT_EQ(standIn().count("/shop/index"), 1);
    EXPECT_EQ(standIn().count("/shop/gift"), 1);
    auto request = standIn().lastRequest("/shop/coins");
    ASSERT_TRUE(request);
    // role_id comes from role(), set on the cell before binding.
    EXPECT_EQ(request->field("role_id"), "70001");

    EXPECT_EQ(cell->coinLabel()->text(), "泽鹿币:120");
    EXPECT_EQ(texts(*cell), (std::vector<std::string>{"已签到", "已签到", "签到", "豪华礼包"}));
    EXPECT_EQ(cell->numsArray()[2]->statusLabel()->textColor(), kActive);
    EXPECT_EQ(cell->numsArray()[3]->statusLabel()->textColor(), kDim);
    // The states {2, 2, 1, 0} put the third day (index 2) in state 1, which reports 2 * kThird.
    // Index 3 is in state 0 and reports nothing, so the bar stays at L(2 * kThird).
    EXPECT_DOUBLE_EQ(bar(*cell), L(2 * kThird));
    EXPECT_EQ(cell->numsArray()[1]->coinModel()->gift_title, "第2天");
    EXPECT_EQ(cell->listArray().size(), 2u);
    EXPECT_EQ(cell->shopListArray().size(), 3u);
    EXPECT_EQ(cell->collectionView()->numberOfItemsInSection(0), 2);

    // The texts of the model; the daily gift claimed and out of reach.
    EXPECT_EQ(cell->topTipLabel()->text(), "每日签到领取泽鹿币");
    EXPECT_EQ(cell->titleLabel()->text(), "泽鹿商城");
    EXPECT_EQ(cell->ruleLabel()->text(), "泽鹿币可兑换道具");
    EXPECT_EQ(cell->ruleLabel()->textColor(), ui::Color::rgb255(190, 30, 30));
    EXPECT_DOUBLE_EQ(cell->ruleLabel()->frame().origin.y, L(92));
    EXPECT_FALSE(cell->dayGiftImage()->isUserInteractionEnabled());
    EXPECT_EQ(nameOf(cell->dayGiftImage()->currentBackgroundImage()), "ZelFUNSDK.bundle/mall/img_float_giftgeted");

    // Three states all taken and the luxury gift available: its report empties the bar.
    setReply("/shop/coins", reply(200, coins("88", {2, 2, 2, 1})));
    bind(*cell, "9");
    EXPECT_EQ(texts(*cell), (std::vector<std::string>{"已签到", "已签到", "已签到", "豪华礼包"}));
    EXPECT_EQ(cell->numsArray()[3]->statusLabel()->textColor(), kActive);
    EXPECT_DOUBLE_EQ(bar(*cell), 0);

    // A milestone list of another length changes only the balance; a missing balance
    // shows empty.
    setReply("/shop/coins", reply(200, Value::dictionary({{"gift", coins(0, {0, 0, 0})["gift"]}})));
    bind(*cell, "9");
    EXPECT_EQ(cell->coinLabel()->text(), "泽鹿币:");
    EXPECT_EQ(texts(*cell), (std::vector<std::string>{"已签到", "已签到", "已签到", "豪华礼包"}));

    // A refused balance changes nothing.
    setReply("/shop/coins", reply(400));
    bind(*cell, "9");
    EXPECT_EQ(cell->coinLabel()->text(), "泽鹿币:");

    // Another menu: only the daily gift's look, no request.
    const int before = standIn().count("/shop/coins") + standIn().count("/shop/index") + standIn().count("/shop/gift");
    // The frame is zeroed, so a width of L(68) afterwards shows that the menu-8 binding laid out
    // the daily gift again.
    cell->dayGiftImage()->setFrame({});
    bind(*cell, "8");
    EXPECT_EQ(standIn().count("/shop/coins") + standIn().count("/shop/index") + standIn().count("/shop/gift"), before);
    EXPECT_DOUBLE_EQ(cell->dayGiftImage()->frame().size.width, L(68));
}

TEST_F(DayWelfareTest, ABindingEmptiesTheListsViewsBeforeTheRepliesCome) {
    auto cell = page<mall::ZelDayWelfareCell>();
    // Loads and shows the shop table, so old rows exist to be cleared.
    shopRow(*cell, 0);
    ASSERT_EQ(cell->tableView()->numberOfRowsInSection(0), 3);
    ASSERT_FALSE(cell->tableView()->visibleCells().empty());
    ASSERT_EQ(cell->collectionView()->numberOfItemsInSection(0), 2);

    // The lists' requests fail this time: the views show nothing of the old entries, at
    // once and after the replies.
    setReply("/shop/gift", reply(400));
    setReply("/shop/index", reply(400));
    // This binds by hand, without settle, to check the views before any reply is handled.
    auto model = mall::ZelJHPropsGiftsViewModel::featureModelForMenuID("9", dayMenu());
    cell->binDataWithEvent("9", {{"9", model}}, 0);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(cell->tableView()->visibleCells().empty());
    EXPECT_EQ(cell->collectionView()->numberOfItemsInSection(0), 0);
    // The failed replies are now handled, and the lists stay empty.
    settle();
    cell->layoutIfNeeded();
    EXPECT_TRUE(cell->shopListArray().empty());
    EXPECT_TRUE(cell->tableView()->visibleCells().empty());
    EXPECT_TRUE(cell->collectionView()->visibleCells().empty());
}

TEST_F(DayWelfareTest, AnAvailableMilestoneSignsInOrClaimsTheLuxuryGift) {
    auto cell = page<mall::ZelDayWelfareCell>();
    // Index 2 is in state 1 under the default states, so the tap signs in.
    driver.tap(cell->numsArray()[2]);  // the day available now
    waitForRequests("/shop/signin", 1);
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), mall::ZelDayWelfareCell::kSignedIn);
    // One event is recorded, formatted as the code and the quoted menu id.
    EXPECT_EQ(events, std::vector<std::string>{R"(1 "9")"});

    // The luxury milestone becomes available after rebinding with the day states all taken.
    setReply("/shop/coins", reply(200, coins(120, {2, 2, 2, 1})));
    bind(*cell, "9");
    events.clear();
    hudGone();
    driver.tap(cell->numsArray()[3]);
    waitForRequests("/shop/loopgift", 1);
    // Claiming the luxury gift goes to "/shop/loopgift" with menu_id 96, not to the sign-in
    // endpoint.
    EXPECT_EQ(standIn().lastRequest("/shop/loopgift")->field("menu_id"), "96");
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), mall::ZelDayWelfareCell::kClaimed);
    EXPECT_EQ(events, std::vector<std::string>{R"(1 "9")"});
    EXPECT_EQ(standIn().count("/shop/signin"), 1);

    // A refusal (of a gift the page shows available again): no toast of the page, no event.
    setReply("/shop/loopgift", reply(400));
    bind(*cell, "9");
    events.clear();
    hudGone();
    driver.tap(cell->numsArray()[3]);
    waitForRequests("/shop/loopgift", 2);
    EXPECT_TRUE(events.empty());
    EXPECT_NE(ui::HUDRecorder::shared().lastText("error"), mall::ZelDayWelfareCell::kClaimed);
}

TEST_F(DayWelfareTest, AnotherMilestoneShowsItsTipOnTheLandscapePageForThreeSeconds) {
    auto L = ZelJHLandscapeScale;
    // A 500 reply with an empty body means no milestone models have been set yet.
    setReply("/shop/coins", reply(500, "{}"));  // no balance yet
    auto cell = page<mall::ZelDayWelfareCell>();
    // The landscape page hosts its tip in its content view.
    const ui::View& host = *cell->contentView();

    // Before the balance: a tip with empty texts.
    driver.tap(cell->numsArray()[0]);
    auto tip = tipIn(host);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->titleLabel()->text(), "");
    EXPECT_EQ(tip->descLabel()->text(), "");

    setReply("/shop/coins", reply(200, coins(120, {2, 2, 1, 0})));
    bind(*cell, "9");
    // At y = 125 the tip sits level with the milestone. At y = 340 it would pass the page's L(367)
    // bottom whenever it is taller than L(27), so it is lifted to L(367) - h.
    for (const double y : {125.0, 340.0}) {
        SCOPED_TRACE(y);
        const auto& milestone = cell->numsArray()[3];
        milestone->setFrame({L(250), L(y), L(58), L(50)});
        // The click handler is called directly, so the new frame takes effect without laying out
        // the page again.
        cell->subBtnClick(milestone);
        tip = tipIn(host);
        ASSERT_TRUE(tip);
        EXPECT_EQ(tip->titleLabel()->text(), "第4天");
        EXPECT_EQ(tip->descLabel()->text(), "签到奖励4");
        const double h = tip->frame().size.height;
        // The tip starts L(55) right of the milestone's left edge.
        EXPECT_DOUBLE_EQ(tip->frame().origin.x, L(250) + L(55));
        EXPECT_DOUBLE_EQ(tip->frame().origin.y, std::min(L(y), L(367) - h));
    }
    // A taken day also shows its tip, and no request is sent.
    driver.tap(cell->numsArray()[0]);  // a taken day
    EXPECT_EQ(tipIn(host)->titleLabel()->text(), "第1天");
    EXPECT_EQ(standIn().count("/shop/signin") + standIn().count("/shop/loopgift"), 0);
    // 3.1 s passes the tip's three-second life.
    advance(3.1);
    settle();
    EXPECT_FALSE(tipIn(host));
}

TEST_F(DayWelfareTest, ThePortraitPageFromTheGiftCentreTipsOverTheWindowKeptOnTheCanvas) {
    auto P = ZelJHPortraitScale;
    // Both registrations are needed for makeWindow("1", true) to build the portrait gift centre
    // with a day-welfare row.
    mall::registerGiftCentre();
    mall::registerWelfare();
    portrait();
    // The window loads its menu from "/newmenu/index", so that reply carries menu 9.
    setReply("/newmenu/index", reply(200, dayMenu()));
    auto w = std::dynamic_pointer_cast<mall::ZelJHPorPropsGiftsView>(mall::ZelPropsClasses::makeWindow("1", true));
    ASSERT_TRUE(w);
    w->setUserInfo(role());
    w->setMenuInfo(entries({"9"}));
    w->show();
    settle();
    // The table is laid out so that row 0 exists as a cell.
    w->dataVC()->tableView()->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<mall::ZelPorDayWelfareCell>(
        w->dataVC()->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    // The cell's lists are loaded by the time "/shop/gift" has been requested.
    waitForRequests("/shop/gift", 1);
    EXPECT_EQ(cell->coinLabel()->text(), "泽鹿币:120");
    EXPECT_DOUBLE_EQ(bar(*cell), P(2 * kThird));
    EXPECT_EQ(cell->titleLabel()->text(), "泽鹿商城");
    EXPECT_EQ(cell->bottomTipLabel()->attributedText()->string(), "每日签到领取泽鹿币");

    const auto& milestone = cell->numsArray()[3];
    // One point near the top left and one near the bottom right of the canvas, so the tip is
    // checked both unclamped and clamped.
    for (const ui::Point at : {ui::Point{P(35), P(410)}, ui::Point{P(360), P(650)}}) {
        milestone->setFrame({at.x, at.y, P(58), P(50)});
        cell->subBtnClick(milestone);
        auto tip = tipIn(*w);
        ASSERT_TRUE(tip);
        // The milestone's origin is taken in window coordinates, because the portrait tip is
        // placed on the window.
        const ui::Point origin = milestone->convertRectToView(milestone->bounds(), w.get()).origin;
        const ui::Size size = tip->frame().size;
        // The tip is clamped to fit the 375x667 canvas and then moved P(20) up and left. For the
        // second point, x becomes P(375) minus the tip's width, minus P(20).
        EXPECT_DOUBLE_EQ(tip->frame().origin.x, std::min(origin.x, P(375) - size.width) - P(20));
        EXPECT_DOUBLE_EQ(tip->frame().origin.y, std::min(origin.y, P(667) - size.height) - P(20));
    }

    // The sign-in reaches the window, which loads the menu again.
    const int loads = standIn().count("/newmenu/index");
    driver.tap(cell->numsArray()[2]);
    waitForRequests("/shop/signin", 1);
    waitForRequests("/newmenu/index", loads + 1);

    // Without the portrait gift centre the tip has no host.
    auto alone = page<mall::ZelPorDayWelfareCell>();
    w->removeFromSuperview();
    alone->subBtnClick(alone->numsArray()[3]);
    EXPECT_TRUE(driver.findAllByClass("ZelFloatTipView", false).empty());
}

TEST_F(DayWelfareTest, TheTabsSwapListsFramesAndPicturesAndSwitchBack) {
    struct Look {
        // Design-unit frames and bundle picture paths of both tabs, for one selection.
        ui::Rect record;
        const char* recordImage;
        ui::Rect shop;
        const char* shopImage;
    };
    struct Case {
        bool portraitSkin;
        Look recordSelected, shopSelected;
    } cases[] = {
        {false,
         {{130, 180, 130, 30}, "gifts/btn_shop_select", {260, 182, 105, 25}, "gifts/btn_shop_normal"},
         {{130, 182, 105, 25}, "gifts/btn_shop_normal", {235, 180, 130, 30}, "gifts/btn_shop_select"}},
        {true,
         {{30, 85, 88, 58}, "portrait/btn_reco_select", {118, 85, 88, 58}, "portrait/btn_shop_normal"},
         {{16, 85, 88, 58}, "portrait/btn_reco_normal", {104, 85, 88, 58}, "portrait/btn_shop_select"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.portraitSkin ? "portrait" : "landscape");
        // The same steps on either skin's page.
        auto steps = [&](const auto& cell) {
            auto s = c.portraitSkin ? ZelJHPortraitScale : ZelJHLandscapeScale;
            auto scaled = [s](ui::Rect r) {
                return ui::Rect{s(r.origin.x), s(r.origin.y), s(r.size.width), s(r.size.height)};
            };
            auto check = [&](bool shop) {
                const Look& look = shop ? c.shopSelected : c.recordSelected;
                EXPECT_EQ(cell->shopBtn()->isSelected(), shop);
                EXPECT_EQ(cell->recordBtn()->isSelected(), !shop);
                EXPECT_EQ(cell->tableView()->isHidden(), !shop);
                EXPECT_EQ(cell->collectionView()->isHidden(), shop);
                EXPECT_EQ(cell->recordBtn()->frame(), scaled(look.record));
                EXPECT_EQ(cell->shopBtn()->frame(), scaled(look.shop));
                EXPECT_EQ(nameOf(cell->recordBtn()->currentBackgroundImage()),
                          std::string("ZelFUNSDK.bundle/") + look.recordImage);
                EXPECT_EQ(nameOf(cell->shopBtn()->currentBackgroundImage()),
                          std::string("ZelFUNSDK.bundle/") + look.shopImage);
                // Landscape: the selected tab's title is the larger picture.
                if (cell->recoTitleBg()) {
                    EXPECT_EQ(cell->recoTitleBg()->frame().size.width, s(shop ? 55 : 72));
                    EXPECT_EQ(cell->shopTitleBg()->frame().size.width, s(shop ? 72 : 55));
                }
            };
            check(false);
            // The handler takes the tapped tab, and passing shopBtn selects the shop list.
            cell->recordBtnClick(*cell->shopBtn());
            check(true);
            // A binding keeps the selected tab.
            bind(*cell, "9");
            check(true);
            cell->recordBtnClick(*cell->recordBtn());
            check(false);
            // The page is removed, so the next skin's page is alone on the window.
            cell->removeFromSuperview();
        };
        if (c.portraitSkin) steps(page<mall::ZelPorDayWelfareCell>());
        else steps(page<mall::ZelDayWelfareCell>());
    }
}

TEST_F(DayWelfareTest, TheRuleButtonShowsTheCoinRulesInBothSkins) {
    for (bool portraitSkin : {false, true}) {
        std::shared_ptr<ui::View> holder;
        std::shared_ptr<ui::Button> rule;
        if (portraitSkin) {
            auto p = page<mall::ZelPorDayWelfareCell>();
            holder = p, rule = p->ruleBtn();
        } else {
            auto l = page<mall::ZelDayWelfareCell>();
            holder = l, rule = l->ruleBtn();
        }
        // Both skins use an attributed title, checked by its plain string.
        EXPECT_EQ(rule->attributedTitleForState(ui::ControlStateNormal)->string(), "规则");
        driver.tap(rule);
        auto popup = driver.find<mall::ZelJHVoucherRuleView>("ZelJHVoucherRuleView");
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->content()->text(), mall::ZelDayWelfareCell::kRuleText);
        // The rule text holds exactly two line breaks, so it has three lines.
        EXPECT_EQ(std::count(popup->content()->text().begin(), popup->content()->text().end(), '\n'), 2);
        popup->dissmiss();
        settle();
        holder->removeFromSuperview();
    }
}

TEST_F(DayWelfareTest, RapidConfirmsExchangeOnceASecondAfterTheLastAndSuccessClosesThePopup) {
    auto cell = page<mall::ZelDayWelfareCell>();
    // Row 1 is the second shop gift, G1.
    auto row = shopRow(*cell, 1);
    ASSERT_TRUE(row);
    driver.tap(row->getBtn());
    auto popup = exchangePopup();
    ASSERT_TRUE(popup);
    // The confirm title begins with the gift's price of "30".
    EXPECT_EQ(popup->sureBtn()->attributedTitleForState(ui::ControlStateNormal)->string(), "30泽鹿币兑换");
    EXPECT_EQ(popup->dataArrM().size(), 1u);

    // Taps land at 0, 0.4 and 0.8 s, and the clock stands at 1.2 s after the loop.
    for (int i = 0; i < 3; ++i) {
        driver.tap(popup->sureBtn());
        advance(0.4);
        settle();
    }
    // At 1.7 s, 0.9 s after the last tap, nothing has been sent, so each tap restarted the wait.
    advance(0.5);  // 0.9 s after the last tap
    settle();
    EXPECT_EQ(standIn().count("/shop/exchange"), 0);
    // At 1.9 s, 1.1 s after the last tap, the single exchange is sent.
    advance(0.2);
    waitForRequests("/shop/exchange", 1);
    auto request = standIn().lastRequest("/shop/exchange");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("good_id"), "G1");
    // Exchanges go with menu_id 97, and good_id is the chosen gift's id.
    EXPECT_EQ(request->field("menu_id"), "97");
    settle();
    EXPECT_FALSE(popup->superview());
    EXPECT_FALSE(popup->coverView()->superview());
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), mall::ZelDayWelfareCell::kExchanged);
    EXPECT_EQ(events, std::vector<std::string>{R"(1 "9")"});
    // Two more seconds bring no second request, so the three taps gave one exchange.
    advance(2);
    settle();
    EXPECT_EQ(standIn().count("/shop/exchange"), 1);
}

TEST_F(DayWelfareTest, ARefusedExchangeKeepsThePopupAndShowsTheServersMessage) {
    setReply("/shop/exchange", reply(400));
    auto cell = page<mall::ZelDayWelfareCell>();
    driver.tap(shopRow(*cell, 0)->getBtn());
    auto popup = exchangePopup();
    ASSERT_TRUE(popup);
    driver.tap(popup->sureBtn());
    // 1.1 s passes the one-second wait after the tap.
    advance(1.1);
    waitForRequests("/shop/exchange", 1);
    settle();
    EXPECT_TRUE(popup->superview());
    // The toast shows the message from the refusing reply, and no event is recorded.
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), "refused");
    EXPECT_TRUE(events.empty());

    // The close button closes cover and popup; the cover takes taps and does nothing.
    driver.tap(popup->coverView());
    settle();
    EXPECT_TRUE(popup->superview());
    driver.tap(popup->closeBtn());
    settle();
    EXPECT_FALSE(popup->superview());
    EXPECT_FALSE(popup->coverView()->superview());
}

TEST_F(DayWelfareTest, TheExchangePopupPlacesItsCloseButtonBySkinAndRunsTheCloseBlock) {
    for (bool landscapeSkin : {true, false}) {
        SCOPED_TRACE(landscapeSkin ? "landscape" : "portrait");
        landscapeSkin ? landscape() : portrait();
        auto s = landscapeSkin ? ZelJHLandscapeScale : ZelJHPortraitScale;
        auto popup = mall::ZelJHExchangeGiftView::create();
        // A model with no items and no price gives an empty collection, and a title with no number
        // before it.
        auto gift = std::make_shared<mall::ZelJHShopGiftModel>();  // no items, no price
        popup->binData(gift);
        EXPECT_EQ(popup->collectionView()->numberOfItemsInSection(0), 0);
        EXPECT_EQ(popup->sureBtn()->attributedTitleForState(ui::ControlStateNormal)->string(), "泽鹿币兑换");
        // In landscape the close button sits on the popup itself; in portrait it sits on backBg.
        EXPECT_EQ(popup->closeBtn()->superview(),
                  landscapeSkin ? static_cast<ui::View*>(popup.get()) : popup->backBg().get());
        int closed = 0, exchanged = 0;
        popup->setCloseBlock([&] { ++closed; });
        popup->setExchangeBlock([&] { ++exchanged; });
        popup->show();
        // The shown popup is 360 design units wide in either skin.
        EXPECT_DOUBLE_EQ(popup->frame().size.width, s(360));
        driver.tap(popup->sureBtn());
        // The exchange block runs only after the one-second wait. Even then the popup stays until
        // the close button is tapped.
        advance(1.1);
        settle();
        EXPECT_EQ(exchanged, 1);
        EXPECT_TRUE(popup->superview());
        driver.tap(popup->closeBtn());
        settle();
        EXPECT_EQ(closed, 1);
        EXPECT_FALSE(popup->superview());
    }
}

}  // namespace
}  // namespace malltest
