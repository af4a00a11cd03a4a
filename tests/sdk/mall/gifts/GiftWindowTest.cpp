// The gift-centre window in both skins against the mall server's stand-in: opening and
// loading entries, countdown cancelling, reloads, cell events and the order hand-off, and
// the large-bill offer's packages.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "MallWindowFixture.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/HUD.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/gifts/ZelJHLargeBillCell.h"
#include "sdk/mall/gifts/ZelJHPropsGiftsView.h"
#include "sdk/mall/gifts/ZelJHRightBaseController.h"
#include "sdk/mall/gifts/ZelPorContentViewController.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace malltest {
namespace {

class GiftWindowTest : public MallWindowTest {
protected:
    void SetUp() override {
        MallWindowTest::SetUp();
        setReply("/newmenu/index", menuReply("18", packages({{"p1", 0}})));
        setReply("/neworder/index", R"({"code":200,"data":{"order_id":"S1","remark":"r1"}})");
    }

    // A package list of (id, is_buy), each priced 648 with no items.
    static Value packages(const std::vector<std::pair<std::string, long>>& rows) {
        Value list = Value::array();
        for (const auto& [id, bought] : rows)
            list.append(Value::dictionary(
                {{"id", id}, {"title", "礼包" + id}, {"pay_money", "648"}, {"total_money", "30"}, {"is_buy", bought},
                 {"items", Value::array()}}));
        return list;
    }
    static std::string menuReply(const std::string& menuId, const Value& list, long dayGiftGet = 0) {
        return Value::dictionary({{"code", 200},
                                  {"data", Value::dictionary({{"menu_id", menuId},
                                                              {"title", "标题"},
                                                              {"rule_1", "提示"},
                                                              {"rule_2", "规则"},
                                                              {"day_gift_get", dayGiftGet},
                                                              {"menu_info", Value::dictionary({{"list", list}})}})}})
            .toJSON();
    }

    template <class Window>
    std::shared_ptr<Window> open(const std::vector<std::string>& menus) {
        return MallWindowTest::open<Window>("1", std::is_same_v<Window, mall::ZelJHPorPropsGiftsView>, menus);
    }
    static std::shared_ptr<mall::ZelLargeBillRow> packageRow(mall::ZelLargeBillPackages& cell, long row) {
        return std::dynamic_pointer_cast<mall::ZelLargeBillRow>(cell.tableView()->cellForRowAtIndexPath({0, row}));
    }
};

TEST_F(GiftWindowTest, OpeningLoadsEntryZeroOnceAndCancelsNoCountdown) {
    startCountdowns({"18-a", "luck_time"});
    auto w = open<mall::ZelJHPropsGiftsView>({"18", "5"});
    settle();
    EXPECT_EQ(loads(), 1);
    for (const auto& r : standIn().requests())
        if (r.path == "/newmenu/index") {
            EXPECT_EQ(r.field("menu_id"), "18");
            EXPECT_EQ(r.field("role_id"), "70001");
            EXPECT_EQ(r.field("server_id"), "3");
        }
    EXPECT_EQ(runningKeys(), (std::vector<std::string>{"18-a", "luck_time"}));
    EXPECT_EQ(notices, std::vector<std::string>{"1"});
    ASSERT_TRUE(w->currentItem());
    EXPECT_EQ(w->currentItem()->menuId(), "18");
    EXPECT_EQ(w->lastMenu()->menuId(), "18");
    EXPECT_TRUE(std::dynamic_pointer_cast<mall::ZelJHLargeBillCell>(featureCell(*w->rightDataVC())));
    EXPECT_EQ(w->superview(), window.get());
    EXPECT_EQ(w->coverView()->superview(), window.get());

    w->closeClick();
    EXPECT_EQ(closes, std::vector<long>{0});
    settle();
    EXPECT_EQ(w->superview(), nullptr);
    EXPECT_EQ(w->coverView()->superview(), nullptr);
    EXPECT_EQ(notices, (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(runningKeys(), std::vector<std::string>{"luck_time"});
}

TEST_F(GiftWindowTest, AnIncompleteRoleSendsNoMenuRequest) {
    auto w = ui::make<mall::ZelJHPropsGiftsView>();
    auto r = role();
    r->setSuperrole_id("");
    w->setUserInfo(r);
    w->setMenuInfo(entries({"18"}));
    w->show();
    settle();
    EXPECT_EQ(loads(), 0);
}

TEST_F(GiftWindowTest, RemovingTimeKeysByPrefixSparesTheSchedulersFour) {
    auto w = ui::make<mall::ZelJHPropsGiftsView>();
    const std::vector<std::string> boot = {"bug_time", "luck_time", "online_time_report", "shop_time"};
    std::vector<std::string> all = boot;
    for (const char* k : {"5-", "5-1", "15-x", "7-12Axg"}) all.push_back(k);
    startCountdowns(all);

    w->removeTimeKeyWith("5-");
    std::vector<std::string> expected = {"15-x", "7-12Axg"};
    expected.insert(expected.end(), boot.begin(), boot.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(runningKeys(), expected);

    w->removeTimeKeyWith("");
    EXPECT_EQ(runningKeys(), boot);
}

TEST_F(GiftWindowTest, ALargeBillBuyReachesTheDelegateAsTheTenKeyOrder) {
    auto w = open<mall::ZelJHPropsGiftsView>({"18"});
    auto cell = std::dynamic_pointer_cast<mall::ZelJHLargeBillCell>(featureCell(*w->rightDataVC()));
    ASSERT_TRUE(cell);
    auto row = packageRow(*cell, 0);
    ASSERT_TRUE(row);
    const auto mainThread = std::this_thread::get_id();
    struct ThreadDelegate : RecordingDelegate {
        void props_order(const std::string& order) override {
            thread = std::this_thread::get_id();
            RecordingDelegate::props_order(order);
        }
        std::thread::id thread;
    };
    auto recorder = std::make_shared<ThreadDelegate>();
    sdk().setDelegate(recorder);

    row->getBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    waitForRequests("/neworder/index", 1);

    auto sent = standIn().lastRequest("/neworder/index");
    ASSERT_TRUE(sent);
    EXPECT_TRUE(sent->accepted) << sent->refusal;
    EXPECT_EQ(sent->field("menu_id"), "18");
    EXPECT_EQ(sent->field("good_id"), "p1");
    EXPECT_EQ(sent->field("remarks"), "p1");
    ASSERT_EQ(recorder->orders.size(), 1u);
    EXPECT_EQ(recorder->thread, mainThread);
    Value order = Value::fromJSON(recorder->orders[0]);
    ASSERT_TRUE(order.isDictionary());
    const std::map<std::string, std::string> expected = {
        {"super_user_id", "9001"}, {"good_id", "p1"},       {"good_name", "礼包p1"},   {"game_order_sn", "S1"},
        {"money", "648"},          {"service_id", "3"},     {"service_name", "一区"},  {"role_id", "r 1&2+3"},
        {"role_name", "勇士 A&B"}, {"remark", "r1"},
    };
    EXPECT_EQ(order.count(), expected.size());
    for (const auto& [key, value] : expected) {
        EXPECT_TRUE(order[key].isString()) << key;
        EXPECT_EQ(order[key].stringValue(), value) << key;
    }

    // A package the reply sent without an id: no order, and the player is told why.
    ui::HUDRecorder::shared().clear();
    row->binData(mall::modelWithJSON<mall::List>(Value::dictionary({{"title", "礼包"}, {"pay_money", "648"}})));
    row->getBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    settle();
    EXPECT_EQ(standIn().count("/neworder/index"), 1);
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), mall::ZelJHPropsGiftsViewModel::kNoGoodMessage);
}

TEST_F(GiftWindowTest, CellEventsReloadOrderCloseOrAreIgnored) {
    auto w = open<mall::ZelJHPropsGiftsView>({"4", "6"});
    auto level = std::make_shared<mall::List>();
    level->ID = "12";
    level->title = "等级12";
    level->total_money = "30";
    mall::ZelPropsEventData levelData{Value(), {{"4", level}, {"6", level}}};
    levelData.menuId = "4";  // as the content table names the cell's menu

    // 8 from a privilege menu: the level's id as good id and remarks, its title and threshold.
    w->handleSubviewEvenType(mall::ZelPropsEventLevelCharge, levelData);
    waitForRequests("/neworder/index", 1);
    EXPECT_EQ(standIn().lastRequest("/neworder/index")->field("good_id"), "12");
    EXPECT_EQ(standIn().lastRequest("/neworder/index")->field("remarks"), "12");
    ASSERT_EQ(delegate->orders.size(), 1u);
    Value first = Value::fromJSON(delegate->orders[0]);
    EXPECT_EQ(first["good_name"].stringValue(), "等级12");
    EXPECT_EQ(first["money"].stringValue(), "30");

    // 8 from any other menu has no good to order, and 8 from the cell of menu 4 once 6 is
    // shown orders nothing under either: nothing is sent.
    w->menu().bindMeniWithArray(w->menuGiftsInfo(), 1);
    settle();
    ASSERT_EQ(w->currentItem()->menuId(), "6");
    for (const char* menu : {"6", "4"}) {
        levelData.menuId = menu;
        w->handleSubviewEvenType(mall::ZelPropsEventLevelCharge, levelData);
    }
    settle();
    EXPECT_EQ(standIn().count("/neworder/index"), 1);
    EXPECT_EQ(delegate->orders.size(), 1u);

    // 7 and 10 change nothing.
    int before = loads();
    for (long code : {7L, 10L}) w->handleSubviewEvenType(code, {});
    settle();
    EXPECT_EQ(loads(), before);
    EXPECT_EQ(standIn().count("/neworder/index"), 1);

    // 1 reloads now and re-binds the menu a second later, which loads once more.
    w->handleSubviewEvenType(mall::ZelPropsEventReload, {Value("6"), {}});
    settle();
    EXPECT_EQ(loads(), before + 1);
    advance(1.0);
    settle();
    EXPECT_EQ(loads(), before + 2);
    EXPECT_EQ(w->currentItem()->menuId(), "6");

    // 9 closes for the recharge page: block(1), countdowns kept, closed notice posted.
    startCountdowns({"6-x", "luck_time"});
    w->handleSubviewEvenType(mall::ZelPropsEventCharge, {Value("charge"), {}});
    settle();
    EXPECT_EQ(closes, std::vector<long>{1});
    EXPECT_EQ(w->superview(), nullptr);
    EXPECT_EQ(w->coverView()->superview(), nullptr);
    EXPECT_EQ(notices.back(), "0");
    EXPECT_EQ(runningKeys(), (std::vector<std::string>{"6-x", "luck_time"}));
}

TEST_F(GiftWindowTest, PaySuccessAndReturnToForegroundReloadTheCurrentEntryAtItsLevel) {
    setReply("/newmenu/index", menuReply("4", packages({{"a", 0}, {"b", 0}, {"c", 0}})));
    auto w = open<mall::ZelJHPorPropsGiftsView>({"18", "4"});
    w->menu().bindMeniWithArray(w->menuGiftsInfo(), 1);
    settle();
    w->dataVC()->selectBlock()(2);
    EXPECT_EQ(w->lastindex(), 2);

    for (const char* name : {mall::kZelPropsPaySuccessNotification, ui::ApplicationDidBecomeActiveNotification}) {
        SCOPED_TRACE(name);
        int before = loads();
        foundation::NotificationCenter::defaultCenter().post(name);
        waitForRequests("/newmenu/index", before + 1);
        EXPECT_EQ(standIn().lastRequest("/newmenu/index")->field("menu_id"), "4");
        EXPECT_EQ(w->dataVC()->indexRow(), 2);
        EXPECT_EQ(*w->dataVC()->eventID(), "4");
    }

    // A level picked in the cell while a reload is out stays shown when the reply comes.
    foundation::NotificationCenter::defaultCenter().post(ui::ApplicationDidBecomeActiveNotification);
    w->dataVC()->selectBlock()(1);
    settle();
    EXPECT_EQ(w->dataVC()->indexRow(), 1);

    // A list that shrank under the remembered level shows level 0.
    setReply("/newmenu/index", menuReply("4", packages({{"a", 0}})));
    foundation::NotificationCenter::defaultCenter().post(mall::kZelPropsPaySuccessNotification);
    settle();
    EXPECT_EQ(w->dataVC()->indexRow(), 0);
    EXPECT_EQ(w->lastindex(), 0);
}

TEST_F(GiftWindowTest, PackageRowsShowBoughtStateAndItemStrip) {
    struct Case {
        bool portrait;
    } skins[] = {{false}, {true}};
    for (const Case& skin : skins) {
        SCOPED_TRACE(skin.portrait ? "portrait" : "landscape");
        auto model = mall::ZelJHPropsGiftsViewModel::featureModelForMenuID(
            "18", Value::fromJSON(menuReply("18", packages({{"p1", 1}, {"p2", 2}})))["data"]);
        mall::ZelFeatureCell::ModelCache data{{"18", model}};
        std::shared_ptr<mall::ZelFeatureCell> cell;
        mall::ZelLargeBillPackages* list = nullptr;
        if (skin.portrait) {
            auto c = ui::make<mall::ZelJHPorLargeBillCell>(ui::TableViewCellStyle::Default, "c");
            // Another menu's data leaves the portrait cell as it was.
            c->binDataWithEvent("7", {{"7", model}}, 0);
            EXPECT_EQ(c->listArray().size(), 0u);
            list = c.get();
            cell = c;
        } else {
            auto c = ui::make<mall::ZelJHLargeBillCell>(ui::TableViewCellStyle::Default, "c");
            list = c.get();
            cell = c;
        }
        cell->binDataWithEvent("18", data, 0);
        ASSERT_EQ(list->listArray().size(), 2u);
        EXPECT_TRUE(list->nolistLabel()->isHidden());
        auto bought = packageRow(*list, 0);
        auto buyable = packageRow(*list, 1);
        ASSERT_TRUE(bought && buyable);
        EXPECT_EQ(bought->getBtn()->attributedTitleForState(ui::ControlStateNormal)->string(), "已购买");
        EXPECT_FALSE(bought->getBtn()->isUserInteractionEnabled());
        EXPECT_EQ(buyable->getBtn()->attributedTitleForState(ui::ControlStateNormal)->string(), "购买");
        EXPECT_TRUE(buyable->getBtn()->isUserInteractionEnabled());
        EXPECT_EQ(buyable->scrollView()->contentSize().width, skin.portrait ? 5 : 0);

        std::vector<std::pair<long, Value>> events;
        cell->setEventHandlerBlock([&](long type, const mall::ZelPropsEventData& d) { events.push_back({type, d.value}); });
        buyable->getBtnClick();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].first, mall::ZelPropsEventBuy);
        EXPECT_EQ(events[0].second["good_id"].stringValue(), "p2");
        EXPECT_EQ(events[0].second["remarks"].stringValue(), "p2");
        EXPECT_EQ(events[0].second["money"].stringValue(), "648");
        EXPECT_EQ(events[0].second["title"].stringValue(), "礼包p2");

        // A menu without packages shows the notice over an empty list.
        auto empty = mall::ZelJHPropsGiftsViewModel::featureModelForMenuID(
            "18", Value::fromJSON(menuReply("18", Value::array()))["data"]);
        cell->binDataWithEvent("18", {{"18", empty}}, 0);
        EXPECT_EQ(list->listArray().size(), 0u);
        EXPECT_FALSE(list->nolistLabel()->isHidden());
    }
}

// A package whose price no order may carry (a part of a fen, which the order check would
// refuse as 金额格式异常, none, no number, digits of another script) shows 购买 switched
// off and reports nothing, even when its button is sent the tap; the row bound again with
// a package that can be bought takes taps again. In both skins.
TEST_F(GiftWindowTest, APackageWhosePriceNoOrderTakesCannotBeBought) {
    struct Case {
        const char* money;
        bool on;
    } cases[] = {{"648", true}, {"6.999", false}, {"", false}, {"1e3", false}, {"６", false}, {"6.50", true}};
    for (bool portraitSkin : {false, true}) {
        std::shared_ptr<mall::ZelLargeBillRow> row;
        if (portraitSkin) row = ui::make<mall::ZelJHPorLargeBillChildCell>(ui::TableViewCellStyle::Default, "r");
        else row = ui::make<mall::ZelJHLargeBillChildCell>(ui::TableViewCellStyle::Default, "r");
        std::vector<std::string> bought;
        row->setEventHandlerBlock(
            [&](long, const mall::ZelPropsEventData& d) { bought.push_back(d.value["money"].stringValue()); });
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(portraitSkin ? "portrait " : "landscape ") + c.money);
            ASSERT_EQ(mall::ZelJHPropsGiftsViewModel::isOrderAmount(c.money), c.on);
            auto package = std::make_shared<mall::List>();
            package->ID = "p1";
            package->title = "礼包";
            package->pay_money = c.money;
            row->binData(package);
            EXPECT_EQ(row->getBtn()->attributedTitleForState(ui::ControlStateNormal)->string(), "购买");
            EXPECT_EQ(row->getBtn()->isUserInteractionEnabled(), c.on);
            EXPECT_EQ(row->getBtn()->currentBackgroundImage()->name(),
                      c.on ? "ZelFUNSDK.bundle/gifts/time_btn_normal" : "ZelFUNSDK.bundle/gifts/time_btn_disabled");
            bought.clear();
            row->getBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
            EXPECT_EQ(bought, c.on ? std::vector<std::string>{c.money} : std::vector<std::string>{});
        }
    }
}

TEST_F(GiftWindowTest, PackageRowsPlaceTheirViewsByTheScreenTheyAreDrawnOn) {
    // A skin's second row, drawn after the screen turned, takes the scale of that screen.
    using publisher::ZelJHLandscapeScale;
    using publisher::ZelJHPortraitScale;
    for (bool portraitSkin : {false, true}) {
        for (bool portraitScreen : {false, true}) {
            SCOPED_TRACE(std::string(portraitSkin ? "portrait skin, " : "landscape skin, ") +
                         (portraitScreen ? "portrait screen" : "landscape screen"));
            if (portraitScreen) portrait(); else landscape();
            std::shared_ptr<mall::ZelLargeBillRow> row;
            if (portraitSkin) row = ui::make<mall::ZelJHPorLargeBillChildCell>(ui::TableViewCellStyle::Default, "r");
            else row = ui::make<mall::ZelJHLargeBillChildCell>(ui::TableViewCellStyle::Default, "r");
            const ui::Rect background = row->contentBg()->frame();
            EXPECT_NEAR(background.origin.y, (portraitSkin ? ZelJHPortraitScale : ZelJHLandscapeScale)(14), 1e-9);
            EXPECT_NEAR(background.size.width, portraitSkin ? ZelJHPortraitScale(330) : ZelJHLandscapeScale(465), 1e-9);
            EXPECT_NEAR(row->scrollView()->contentSize().width,
                        portraitSkin ? ZelJHPortraitScale(252) : ZelJHLandscapeScale(330), 1e-9);
        }
    }
}

}  // namespace
}  // namespace malltest
