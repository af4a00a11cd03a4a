// The cumulative recharge (menu 6) in both skins against the mall server's stand-in: the
// "活动结束" texts, the tab countdowns and their keys, the tab walk, the tier claim button
// and the claim of the tab shown at the tap, prop tips, and the portrait offer picked
// through the level list of the gift centre opened from the facade.
#include "GiftsFixture.h"
#include "platform/ui/HUD.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/core/views/ZelFloatTipView.h"
#include "sdk/mall/core/views/ZelJHPropsButton.h"
#include "sdk/mall/gifts/ZelJHPropsGiftsView.h"
#include "sdk/mall/gifts/ZelPorContentViewController.h"
#include "sdk/mall/gifts/ZelPorPrivilegeMenuController.h"
#include "sdk/mall/gifts/ZelPorTotalChargeCell.h"
#include "sdk/mall/gifts/ZelTotalChargeCell.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace malltest {
namespace {

using mall::ZelJHCountdown;
using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;

// One tier row for the builder. `open` and `get` become is_open and is_get. Both default to 0, so
// {"f1", 1} means reached and not yet claimed.
struct Tier {
    std::string fullId;
    long open = 0, get = 0;
};
// One tab for the builder. `refresh` becomes refresh_time. The tests expect a tab with 0 to show
// no countdown and to get no timer key.
struct Tab {
    std::string id, title;
    long refresh = 0;
    std::vector<Tier> tiers;
};

// Builds a menu "6" offer with one tab per entry. Each tab's rule text is "规则" plus its id and its
// money is "1" plus its id, so tab "12" yields "112" and the label reads "累计充值：112元". Each tier
// gets the title "档" plus its full id, a money of "6" and two props. An empty list gives an offer
// with no tabs, which the notice cases use.
std::shared_ptr<mall::ZelTotalChargeModel> makeChargeOffer(const std::vector<Tab>& tabs) {
    auto offer = std::make_shared<mall::ZelTotalChargeModel>();
    offer->menu_id = "6";
    offer->title = "累充";
    offer->rule_1 = "提示";
    offer->menu_info = std::make_shared<mall::TCMenu_Info>();
    for (const auto& t : tabs) {
        auto tab = std::make_shared<mall::TCList>();
        tab->ID = t.id;
        tab->title = t.title;
        tab->content = "规则" + t.id;
        tab->total_money = "1" + t.id;
        tab->refresh_time = t.refresh;
        for (const auto& r : t.tiers) {
            auto tier = std::make_shared<mall::TCSBList>();
            tier->full_id = r.fullId;
            tier->title = "档" + r.fullId;
            tier->total_money = "6";
            tier->is_open = r.open;
            tier->is_get = r.get;
            // Props keep this order, so 体力 is the second prop; the claim test reads it at scroll
            // subview index 1.
            for (const char* name : {"元宝", "体力"}) {
                auto item = std::make_shared<mall::TCItems>();
                item->name = name;
                item->amount = 3;
                tier->items.push_back(item);
            }
            tab->list.push_back(tier);
        }
        offer->menu_info->list.push_back(tab);
    }
    return offer;
}

// Makes n tabs with ids starting at 10 and titles T0, T1 and so on, each with one reached,
// unclaimed tier "f" plus its index. For example, n = 3 gives ids 10, 11, 12 and titles T0, T1,
// T2, all sharing one refresh value.
std::vector<Tab> namedTabs(int n, long refresh = 0) {
    std::vector<Tab> tabs;
    for (int i = 0; i < n; ++i) tabs.push_back({std::to_string(10 + i), "T" + std::to_string(i), refresh, {{"f" + std::to_string(i), 1}}});
    return tabs;
}

// Reads the button's attributed title for the normal state. With no title it returns an empty
// string, so a missing title fails the comparison instead of dereferencing null.
std::string chargeTitleOf(const ui::Button& button) {
    auto title = button.attributedTitleForState(ui::ControlStateNormal);
    return title ? title->string() : "";
}

// Fixture that builds either skin's cell on the test window and records what the cell reports back
// through its blocks.
class TotalChargeTest : public GiftsTest {
protected:
    // The cell goes on the window before any binding and carries the fixture's role. Each event is
    // stored as the type, a space and the JSON of its value, e.g. type 1 with value "14" becomes
    // `1 "14"`.
    template <class Cell>
    std::shared_ptr<Cell> makeCell(ui::Rect frame) {
        auto cell = ui::make<Cell>(ui::TableViewCellStyle::Default, "cell");
        cell->setFrame(frame);
        window->addSubview(cell);
        cell->setUserInfo(role());
        cell->setEventHandlerBlock([this](long type, const mall::ZelPropsEventData& data) {
            events.push_back(std::to_string(type) + " " + data.value.toJSON());
        });
        return cell;
    }
    // Switches to landscape before sizing, so the landscape scale turns the 545 by 367 design size
    // into the frame.
    std::shared_ptr<mall::ZelTotalChargeCell> landscapeCell() {
        landscape();
        return makeCell<mall::ZelTotalChargeCell>({0, 0, ZelJHLandscapeScale(545), ZelJHLandscapeScale(367)});
    }
    // Portrait cells also report menu picks; each picked index is appended to `picks` in tap
    // order.
    std::shared_ptr<mall::ZelPorTotalChargeCell> portraitCell() {
        portrait();
        auto cell = makeCell<mall::ZelPorTotalChargeCell>(
            {0, 0, ZelJHPortraitScale(375), ZelJHPortraitScale(525)});
        cell->setSelectBlock([this](long index) { picks.push_back(index); });
        return cell;
    }
    // Binds under menu id "6" with a one-entry map from "6" to the offer and the wanted tab index.
    // settle() then runs pending work, so views and countdown keys are in place before any check.
    template <class Cell>
    static void bind(Cell& cell, const std::shared_ptr<mall::ZelTotalChargeModel>& offer, long index = 0) {
        cell.binDataWithEvent("6", {{"6", offer}}, index);
        settle();
    }
    // Layout comes first because rows are only made once the table lays out. Returns null when row
    // `row` is not a tier cell.
    static std::shared_ptr<mall::ZelTCChildCell> tierRow(ui::TableView& table, long row) {
        table.layoutIfNeeded();
        return std::dynamic_pointer_cast<mall::ZelTCChildCell>(table.cellForRowAtIndexPath({0, row}));
    }
    // The portrait skin shows the selected tab as row 0 of the right-hand controller's table.
    static std::shared_ptr<mall::ZelPorTotalChargeRightCell> content(mall::ZelPorTotalChargeCell& cell) {
        auto table = cell.rightDataVC()->tableView();
        table->layoutIfNeeded();
        return std::dynamic_pointer_cast<mall::ZelPorTotalChargeRightCell>(table->cellForRowAtIndexPath({0, 0}));
    }
    // Keys held by the shared countdown. The tests expect menu id, dash, then tab id and title:
    // "6-12T" in landscape and "6-T12" in portrait.
    static std::vector<std::string> keys() { return ZelJHCountdown::shareInstance().timerKeys(); }
    // Titles of the visible tab buttons in order; "?" marks a visible button that holds no model.
    static std::vector<std::string> shownTabs(mall::ZelTotalChargeCell& cell) {
        std::vector<std::string> titles;
        for (const auto& button : cell.menuArray())
            if (!button->isHidden()) titles.push_back(button->model() ? button->model()->title.value_or("") : "?");
        return titles;
    }

    // Event records from makeCell, in arrival order.
    std::vector<std::string> events;
    // Indexes from the portrait select block, in tap order.
    std::vector<long> picks;
};

// 93784 s is 1 day, 2 h, 3 min and 4 s. The seconds drop once a larger unit shows; seconds appear
// only below one minute, and 0 leaves just the prefix.
TEST_F(TotalChargeTest, EndTextsShowDaysHoursAndMinutesOrSecondsAlone) {
    const std::pair<double, const char*> cases[] = {
        {93784, "活动结束：1天2时3分"}, {3600, "活动结束：1时"}, {61, "活动结束：1分"}, {60, "活动结束：1分"},
        {59, "活动结束：59秒"},         {86400, "活动结束：1天"}, {0, "活动结束："},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(mall::ZelTotalChargeText::endText(seconds), text) << seconds;
    // The prefix "活动结束：" is five characters, so index 0 has the prefix colour and index 5 the
    // first digit's colour.
    auto styled = mall::ZelTotalChargeText::endAttributedText(59, 12);
    EXPECT_EQ(styled.attributesAt(0).foregroundColor, ui::Color::rgb255(85, 53, 61));
    EXPECT_EQ(styled.attributesAt(5).foregroundColor, ui::Color::rgb255(186, 50, 50));
}

TEST_F(TotalChargeTest, LandscapeTabsCountDownUnderTheirKeysAndAnEndReloads) {
    // Tabs T (90 s) and V (30 s) count down; U has no refresh time.
    auto offer = makeChargeOffer({{"12", "T", 90}, {"13", "U", 0}, {"14", "V", 30}});
    auto cell = landscapeCell();
    bind(*cell, offer);
    EXPECT_EQ(keys(), (std::vector<std::string>{"6-12T", "6-14V"}));
    // Tab 12 is selected first: 90 s shows as "1分", and its money "112" comes from the "1" plus id
    // rule.
    advance(0);
    EXPECT_FALSE(cell->countLabel()->isHidden());
    EXPECT_EQ(cell->countLabel()->attributedText()->string(), "活动结束：1分");
    EXPECT_EQ(cell->moneyLabel()->attributedText()->string(), "累计充值：112元");

    // Tab U has no countdown: label and background hide; V's ticks do not reach the label
    // while U is selected.
    driver.tap(cell->menuArray()[1]);
    EXPECT_TRUE(cell->countLabel()->isHidden());
    EXPECT_TRUE(cell->countBg()->isHidden());
    EXPECT_EQ(cell->ruleLabel()->text(), "规则13");
    // After a second on V the label reads 29 s, so V's countdown kept running while U was shown.
    driver.tap(cell->menuArray()[2]);
    advance(1);
    EXPECT_EQ(cell->countLabel()->attributedText()->string(), "活动结束：29秒");

    // After 30 s in all, V ends: one type-1 event names tab "14", and only T's key remains.
    advance(29);
    EXPECT_EQ(events, std::vector<std::string>{"1 \"14\""});
    EXPECT_EQ(keys(), std::vector<std::string>{"6-12T"});
}

TEST_F(TotalChargeTest, PortraitTabSwitchRestartsEveryCountdownAndTheShownTabWritesTheLabel) {
    // Tabs 12 and 13 count down from 100 s and 50 s; V has none.
    auto offer = makeChargeOffer({{"12", "T", 100}, {"13", "U", 50}, {"14", "V", 0}});
    auto cell = portraitCell();
    bind(*cell, offer);
    // The portrait key puts the title before the id, unlike landscape.
    EXPECT_EQ(keys(), (std::vector<std::string>{"6-T12", "6-U13"}));
    advance(0);
    EXPECT_EQ(cell->countLabel()->attributedText()->string(), "活动结束：1分");
    advance(40);  // tab 12 at 60 s, tab 13 at 10 s

    // Laid out first so the menu's row 1 exists to be tapped.
    cell->propsMenuVC()->tableView()->layoutIfNeeded();
    driver.tap(cell->propsMenuVC()->tableView()->cellForRowAtIndexPath({0, 1}));
    EXPECT_EQ(picks, std::vector<long>{1});
    EXPECT_EQ(cell->listModel()->ID, "13");
    advance(0);
    // Restarted toward the end the reply gave: the 10 s left, not the model's 50 again.
    EXPECT_EQ(cell->countLabel()->attributedText()->string(), "活动结束：10秒");
    EXPECT_EQ(content(*cell)->listobj()->ID, "13");
    // At 9 s tab 13 has 1 s left, so nothing has fired; the next second fires it.
    advance(9);
    EXPECT_TRUE(events.empty());
    advance(1);
    // Tab 13 ended on time; the report names the tab shown when the countdowns started.
    EXPECT_EQ(events, std::vector<std::string>{"1 \"13\""});

    // V has no countdown, so label and background hide, while the money changes to "114".
    driver.tap(cell->propsMenuVC()->tableView()->cellForRowAtIndexPath({0, 2}));
    EXPECT_TRUE(cell->countLabel()->isHidden());
    EXPECT_TRUE(cell->countBg()->isHidden());
    EXPECT_EQ(cell->moneyLabel()->attributedText()->string(), "累计充值：114元");
}

// Landscape shows at most six tab buttons and clears the spare ones' models when the list shrinks;
// portrait lists every tab.
TEST_F(TotalChargeTest, TheTabWalkShowsAtMostSixAndForgetsSurplusButtons) {
    auto cell = landscapeCell();
    bind(*cell, makeChargeOffer(namedTabs(8)));
    EXPECT_EQ(shownTabs(*cell), (std::vector<std::string>{"T0", "T1", "T2", "T3", "T4", "T5"}));

    // Selects position 4 so that the next, shorter list leaves the selection past its end.
    bind(*cell, makeChargeOffer(namedTabs(5)));
    driver.tap(cell->menuArray()[4]);
    EXPECT_EQ(cell->selectList()->title, "T4");
    bind(*cell, makeChargeOffer(namedTabs(3)));
    EXPECT_EQ(shownTabs(*cell), (std::vector<std::string>{"T0", "T1", "T2"}));
    // Buttons 3 to 5 lost their models, not only their visibility.
    for (int i = 3; i < 6; ++i) EXPECT_FALSE(cell->menuArray()[i]->model()) << i;
    // The selected position is beyond the list: tab 0 shows.
    EXPECT_EQ(cell->selectList()->title, "T0");
    EXPECT_TRUE(cell->menuArray()[0]->isSelected());
    EXPECT_FALSE(cell->menuArray()[4]->isSelected());

    // A reload keeps the selected tab's place.
    driver.tap(cell->menuArray()[2]);
    bind(*cell, makeChargeOffer(namedTabs(3)));
    EXPECT_EQ(cell->selectList()->title, "T2");

    // No tabs: only the notice; tabs again: the notice goes.
    bind(*cell, makeChargeOffer({}));
    EXPECT_FALSE(cell->nosetLabel()->isHidden());
    EXPECT_TRUE(cell->tableView()->isHidden());
    EXPECT_TRUE(cell->scrollView()->isHidden());
    bind(*cell, makeChargeOffer(namedTabs(2)));
    EXPECT_TRUE(cell->nosetLabel()->isHidden());
    EXPECT_FALSE(cell->tableView()->isHidden());

    // In portrait the menu table lists all eight tabs, and index 7 selects T7.
    portrait();
    auto p = portraitCell();
    bind(*p, makeChargeOffer(namedTabs(8)), 7);
    EXPECT_EQ(p->propsMenuVC()->tableView()->numberOfRowsInSection(0), 8);
    EXPECT_EQ(p->listModel()->title, "T7");
    // Index 7 is past three tabs, so both the model and the shown content fall back to T0.
    bind(*p, makeChargeOffer(namedTabs(3)), 7);
    EXPECT_EQ(p->listModel()->title, "T0");
    EXPECT_EQ(content(*p)->listobj()->title, "T0");
    bind(*p, makeChargeOffer({}), 0);
    EXPECT_FALSE(p->nosetLabel()->isHidden());
    EXPECT_TRUE(p->contentBg()->isHidden());
    bind(*p, makeChargeOffer(namedTabs(1)), 0);
    EXPECT_TRUE(p->nosetLabel()->isHidden());
}

TEST_F(TotalChargeTest, OnlyAReachedUnclaimedTierTakesTheClaim) {
    // Expected claim button state per tier: only open 1 with get 0 is enabled. A claimed tier
    // reads "已领取", an unreached one still reads "领 取" but is disabled, and get 1 without open
    // stays disabled.
    struct Case {
        long open, get;
        const char* title;
        bool on;
    } cases[] = {{1, 0, "领 取", true}, {1, 1, "已领取", false}, {0, 0, "领 取", false}, {0, 1, "领 取", false}};
    for (bool portraitSkin : {false, true}) {
        for (const Case& c : cases) {
            auto offer = makeChargeOffer({{"12", "T", 0, {{"f1", c.open, c.get}}}});
            std::shared_ptr<mall::ZelTCChildCell> row;
            std::shared_ptr<ui::View> cell;
            if (portraitSkin) {
                auto p = portraitCell();
                bind(*p, offer);
                row = tierRow(*content(*p)->tableView(), 0), cell = p;
            } else {
                auto l = landscapeCell();
                bind(*l, offer);
                row = tierRow(*l->tableView(), 0), cell = l;
            }
            ASSERT_TRUE(row);
            EXPECT_EQ(chargeTitleOf(*row->getBtn()), c.title);
            EXPECT_EQ(row->getBtn()->isUserInteractionEnabled(), c.on);
            EXPECT_EQ(nameOf(row->getBtn()->currentBackgroundImage()),
                      c.on ? "ZelFUNSDK.bundle/gifts/time_btn_normal" : "ZelFUNSDK.bundle/gifts/time_btn_disabled");
            // The portrait row shows the tab title with the tier's "6" money in yuan; landscape
            // shows the tab title with the tier title.
            EXPECT_EQ(row->titleLabel()->text(), portraitSkin ? "T 6元" : "T 档f1");
            ASSERT_EQ(row->scrollView()->subviews().size(), 2u);
            // Each prop shows its picture frame and its name.
            auto prop = std::dynamic_pointer_cast<mall::ZelJHPropsButton>(row->scrollView()->subviews()[1]);
            ASSERT_TRUE(prop);
            EXPECT_EQ(prop->name()->superview(), prop.get());
            EXPECT_EQ(prop->iconBg()->superview(), prop.get());
            EXPECT_EQ(prop->name()->text(), "体力");
            // Each case's cell leaves the window so the next case's views are the only ones there.
            cell->removeFromSuperview();
        }
    }
}

TEST_F(TotalChargeTest, AClaimNamesTheTabShownAtTheTapAndTheTiersFullId) {
    // Every claim in this test gets a success reply until the refused case below.
    setReply("/getprop/cumulative", R"({"code":200,"msg":"ok","data":{}})");
    // Tab 13 holds two tiers, so landscape row 1 is "fc" and portrait row 0 is "fb".
    auto offer = makeChargeOffer({{"12", "T", 0, {{"fa", 1}}}, {"13", "U", 0, {{"fb", 1}, {"fc", 1}}}});

    auto l = landscapeCell();
    bind(*l, offer);
    driver.tap(l->menuArray()[1]);
    driver.tap(tierRow(*l->tableView(), 1)->getBtn());
    waitForRequests("/getprop/cumulative", 1);
    auto request = standIn().lastRequest("/getprop/cumulative");
    ASSERT_TRUE(request);
    // The request carries the menu id, the tier's full id as good_id and the shown tab's id as
    // remarks.
    EXPECT_EQ(request->field("menu_id"), "6");
    EXPECT_EQ(request->field("good_id"), "fc");
    EXPECT_EQ(request->field("remarks"), "13");
    // Success text goes to the HUD under the "error" key, and the event value is the menu id "6",
    // not the tab id.
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), "领取成功");
    EXPECT_EQ(events, std::vector<std::string>{"1 \"6\""});

    events.clear();
    auto p = portraitCell();
    bind(*p, offer);
    p->propsMenuVC()->tableView()->layoutIfNeeded();
    // Portrait picks tab 13 through the menu table, not through tab buttons.
    driver.tap(p->propsMenuVC()->tableView()->cellForRowAtIndexPath({0, 1}));
    driver.tap(tierRow(*content(*p)->tableView(), 0)->getBtn());
    waitForRequests("/getprop/cumulative", 2);
    request = standIn().lastRequest("/getprop/cumulative");
    EXPECT_EQ(request->field("good_id"), "fb");
    EXPECT_EQ(request->field("remarks"), "13");
    EXPECT_EQ(events, std::vector<std::string>{"1 \"6\""});

    // A claimed tier takes no second claim; a refused claim reports nothing.
    events.clear();
    // After the successful claim the same tier's button no longer takes taps.
    EXPECT_FALSE(tierRow(*content(*p)->tableView(), 0)->getBtn()->isUserInteractionEnabled());
    // From here the server refuses with code 400; the rebind gives tab 13 a fresh reachable tier.
    setReply("/getprop/cumulative", R"({"code":400,"msg":"未达成"})");
    bind(*p, makeChargeOffer({{"13", "U", 0, {{"fb", 1}}}}));
    driver.tap(tierRow(*content(*p)->tableView(), 0)->getBtn());
    waitForRequests("/getprop/cumulative", 3);
    // The refused claim's request was sent (third wait), but no event came back.
    EXPECT_TRUE(events.empty());
}

TEST_F(TotalChargeTest, PropTipsSitBesideInLandscapeAndOverThePortraitGiftCentreOnly) {
    // Three tiers make the table tall enough that the last row sits at the cell's bottom.
    auto offer = makeChargeOffer({{"12", "T", 0, {{"fa", 1}, {"fb", 1}, {"fc", 1}}}});
    auto l = landscapeCell();
    bind(*l, offer);
    // The third tier's props lie near the cell's bottom: the tip is kept above it.
    auto lowRow = tierRow(*l->tableView(), 2);
    ASSERT_TRUE(lowRow);
    auto prop = std::dynamic_pointer_cast<mall::ZelJHPropsButton>(lowRow->scrollView()->subviews().at(1));
    ASSERT_TRUE(prop);
    lowRow->clickFixedBtn(*prop);  // the prop's middle lies below the table's visible part
    // The tip is found by class name on the driver's view tree.
    auto tip = driver.find<mall::ZelFloatTipView>("ZelFloatTipView");
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->superview(), l->contentView().get());
    const ui::Rect at = prop->convertRectToView(prop->bounds(), l->contentView().get());
    const double height = tip->frame().size.height;
    // Guards the case: the prop's top plus the tip height passes the 367 bottom, so the clamp must
    // apply.
    ASSERT_GT(at.origin.y + height, ZelJHLandscapeScale(367));
    // Landscape puts the tip 55 scaled units right of the prop, with its bottom pinned to the
    // cell's bottom.
    EXPECT_DOUBLE_EQ(tip->frame().origin.x, at.origin.x + ZelJHLandscapeScale(55));
    EXPECT_DOUBLE_EQ(tip->frame().origin.y, ZelJHLandscapeScale(367) - height);
    // A second tap on the same prop still leaves a single tip.
    lowRow->clickFixedBtn(*prop);
    EXPECT_EQ(driver.findAllByClass("ZelFloatTipView").size(), 1u);
    // 3.1 s later no tip remains.
    advance(3.1);
    EXPECT_FALSE(driver.find<mall::ZelFloatTipView>("ZelFloatTipView"));
    l->removeFromSuperview();

    // Portrait: no gift-centre window, no tip.
    auto p = portraitCell();
    bind(*p, offer);
    prop = std::dynamic_pointer_cast<mall::ZelJHPropsButton>(
        tierRow(*content(*p)->tableView(), 0)->scrollView()->subviews().at(0));
    driver.tap(prop);
    EXPECT_FALSE(driver.find<mall::ZelFloatTipView>("ZelFloatTipView"));
}

// Drives the gift centre from the facade: register, boot report, role update, open flag, then the
// shop, with a reply set for each path it calls.
TEST_F(TotalChargeTest, ThePortraitOfferInTheGiftCentreFromTheFacade) {
    mall::registerGiftCentre();
    portrait();
    setReply("/boot/redlist", redlistReply({}));
    // Server JSON for two tabs, 12 and 13, each with one reached, unclaimed tier "f" plus its id.
    Value tabs = Value::array();
    for (const char* id : {"12", "13"})
        tabs.append(Value::dictionary(
            {{"id", id}, {"title", std::string("周") + id}, {"total_money", "30"}, {"refresh_time", 0},
             {"list", Value::array({Value::dictionary({{"full_id", std::string("f") + id}, {"total_money", "6"},
                                                       {"is_open", 1}, {"is_get", 0},
                                                       {"items", Value::array({Value::dictionary(
                                                                     {{"name", "元宝"}, {"amount", 5}})})}})})}}));
    setReply("/newmenu/index",
             Value::dictionary({{"code", 200},
                                {"data", Value::dictionary({{"menu_id", "6"}, {"title", "累计充值"},
                                                            {"menu_info", Value::dictionary({{"list", tabs}})}})}})
                 .toJSON());
    setReply("/getprop/cumulative", R"({"code":200,"msg":"ok","data":{}})");
    setReply("/report/boot", bootReply({{"6", 0}}));
    // The role update sends the boot report; waiting for it ensures the shop opens after boot data
    // has arrived.
    sdk().props_roleUpdateWithRoleModel(role());
    waitForRequests("/report/boot", 1);
    // The open flag is set before opening the shop.
    tool().setIsopen("1");
    sdk().props_openPropsShop();
    settle();

    auto gifts = driver.find<mall::ZelJHPorPropsGiftsView>("ZelJHPorPropsGiftsView");
    ASSERT_TRUE(gifts);
    auto table = gifts->dataVC()->tableView();
    table->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<mall::ZelPorTotalChargeCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    cell->propsMenuVC()->tableView()->layoutIfNeeded();
    // Picking tab 13 is also recorded by the gift view as its last index.
    driver.tap(cell->propsMenuVC()->tableView()->cellForRowAtIndexPath({0, 1}));
    EXPECT_EQ(gifts->lastindex(), 1);

    // A prop tip shows over the gift centre, above the prop and kept inside the canvas.
    auto row = tierRow(*content(*cell)->tableView(), 0);
    auto prop = std::dynamic_pointer_cast<mall::ZelJHPropsButton>(row->scrollView()->subviews().at(0));
    driver.tap(prop);
    auto tip = driver.find<mall::ZelFloatTipView>("ZelFloatTipView");
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->superview(), gifts.get());
    const ui::Rect at = prop->convertRectToView(prop->bounds(), gifts.get());
    const ui::Size size = tip->frame().size;
    // X is the smaller of the prop's x and 375 scaled minus the tip width, then 55 scaled to the
    // left; a prop nearer the right edge than the tip's width pins the tip to that edge first. Y
    // does the same against the 667 height.
    EXPECT_DOUBLE_EQ(tip->frame().origin.x,
                     std::min(at.origin.x, ZelJHPortraitScale(375) - size.width) - ZelJHPortraitScale(55));
    EXPECT_DOUBLE_EQ(tip->frame().origin.y,
                     std::min(at.origin.y, ZelJHPortraitScale(667) - size.height) - ZelJHPortraitScale(55));

    // The claim reloads the menu, which keeps the picked tab.
    const int loads = standIn().count("/newmenu/index");
    driver.tap(row->getBtn());
    waitForRequests("/getprop/cumulative", 1);
    EXPECT_EQ(standIn().lastRequest("/getprop/cumulative")->field("remarks"), "13");
    waitForRequests("/newmenu/index", loads + 1);
    // After the reload the cell still shows tab 13.
    EXPECT_EQ(cell->listModel()->ID, "13");
}

}  // namespace
}  // namespace malltest
