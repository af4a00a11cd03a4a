// The resource hall opened from the facade: skins and looks, the menu loads, countdown
// cancelling, the reload and order events, notifications and closing.
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/core/models/ResourceHallModels.h"
#include "sdk/mall/hall/HallFixture.h"
#include "sdk/mall/hall/ZelJHPropsMallView.h"
#include "sdk/mall/hall/ZelPorPropsMallView.h"

namespace malltest {
namespace {

std::string imageName(const std::shared_ptr<ui::ImageView>& view) {
    return view && view->image() ? view->image()->name() : "(none)";
}

std::vector<std::string> menuIdsRequested(devserver::AccountServerStandIn& standIn) {
    std::vector<std::string> out;
    for (const auto& r : standIn.requests("/newmenu/index")) out.push_back(r.field("menu_id"));
    return out;
}

TEST_F(HallTest, OpeningShowsTheFirstMenuInEitherSkin) {
    struct Case {
        bool portrait;
        const char* cellClass;
    } cases[] = {{false, "ZelBugTurnTableCell"}, {true, "ZelPorBugTurnTableCell"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.portrait ? "portrait" : "landscape");
        standIn().reset();
        openFlags.clear();
        auto hall = openHall({"15"}, c.portrait);
        ASSERT_TRUE(hall);
        ASSERT_EQ(ids(hall->menuHallInfo()).front(), "15");
        EXPECT_EQ(hall->isPortraitSkin(), c.portrait);
        // Once at once and once through the menu's initial selection.
        EXPECT_EQ(menuIdsRequested(standIn()), (std::vector<std::string>{"15", "15"}));
        EXPECT_EQ(standIn().lastRequest("/newmenu/index")->field("role_id"), "70001");
        EXPECT_EQ(openFlags, std::vector<std::string>{"1"});
        EXPECT_EQ(hall->currentItem(), hall->menuHallInfo().front());
        EXPECT_EQ(hall->lastMenu(), hall->menuHallInfo().front());
        if (c.portrait) {
            auto por = std::dynamic_pointer_cast<mall::ZelPorPropsMallView>(hall);
            EXPECT_EQ(imageName(por->titleBg()), "ZelFUNSDK.bundle/portrait/por_bugtitlebg");
        } else {
            auto land = std::dynamic_pointer_cast<mall::ZelJHPropsMallView>(hall);
            EXPECT_EQ(imageName(land->backBgView()), "ZelFUNSDK.bundle/mall/bgcon_bugturnable");
        }
        auto cell = contentCell(*hall);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->className(), c.cellClass);
        EXPECT_EQ(hall->sdkVersion()->text(), "V2.3.0");
        // The window and its cover stand directly on the host view.
        EXPECT_EQ(hall->superview(), window.get());
        EXPECT_EQ(hall->coverView()->superview(), window.get());
        hall->dissmiss();
        settle();
    }
}

TEST_F(HallTest, ThePortraitTipShowsTheRuleOfHallMenusOnly) {
    setReply("/newmenu/index", menuReply(Value::dictionary({{"menu_id", "11"}, {"rule_1", "每日可领"}})));
    auto hall = std::dynamic_pointer_cast<mall::ZelPorPropsMallView>(openHall({"11"}, true));
    ASSERT_TRUE(hall);
    EXPECT_NE(hall->topTipLabel()->attributedText()->string().find("每日可领"), std::string::npos);
    EXPECT_EQ(imageName(hall->titleBg()), "ZelFUNSDK.bundle/portrait/por_shoptitlebg");
    // A menu outside the hall's own keeps the tip and shows the shop title.
    auto other = std::make_shared<mall::ZelJHMenuItem>();
    other->menu_id = "16";
    hall->bindViewWithItemData(other, {});
    EXPECT_NE(hall->topTipLabel()->attributedText()->string().find("每日可领"), std::string::npos);
    EXPECT_EQ(imageName(hall->titleBg()), "ZelFUNSDK.bundle/portrait/por_shoptitlebg");
}

TEST_F(HallTest, LeavingAMenuCancelsItsCountdownsAndClosingCancelsAllButTheBootKeys) {
    auto hall = openHall({"11", "12"});
    ASSERT_TRUE(hall);
    ASSERT_EQ(ids(hall->menuHallInfo()), (std::vector<std::string>{"11", "12"}));
    auto& registry = mall::ZelJHCountdown::shareInstance();
    const std::vector<std::string> keys = {"11-card", "111-card", "12-wheel", "other",   "luck_time",
                                           "shop_time", "online_time_report", "bug_time"};
    for (const auto& key : keys) registry.countdown(600, nullptr, nullptr, key);

    // The request for 12 fails; the countdowns of 11 stop as soon as it is sent.
    setReply("/newmenu/index", R"({"code":500,"msg":"busy","data":[]})");
    auto land = std::dynamic_pointer_cast<mall::ZelJHPropsMallView>(hall);
    land->propsMenuVC()->tableView()->userSelectRow(ui::IndexPath::forRow(1, 0));
    EXPECT_EQ(registry.timerKeys(), (std::vector<std::string>{"111-card", "12-wheel", "bug_time", "luck_time",
                                                              "online_time_report", "other", "shop_time"}));
    settle();
    EXPECT_EQ(hall->currentItem()->menuId(), "12");
    EXPECT_EQ(hall->lastMenu()->menuId(), "11");  // the failed load bound nothing

    hall->closeClick();
    EXPECT_EQ(registry.timerKeys(),
              (std::vector<std::string>{"bug_time", "luck_time", "online_time_report", "shop_time"}));
}

TEST_F(HallTest, CloseClickRunsThePopupQueueASecondLaterAndDismissDoesNot) {
    struct Case {
        bool closeClick;
        bool popupShown;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closeClick ? "closeClick" : "dissmiss");
        limitTime.clear();
        openFlags.clear();
        auto hall = openHall({"11"});
        ASSERT_TRUE(hall);
        EXPECT_TRUE(sdk().isOpenHallProps());
        tool().setIslogout("0");
        mall::ZelJHTool::storePopQueue({"2"});
        if (c.closeClick) hall->closeClick();
        else hall->dissmiss();
        EXPECT_FALSE(sdk().isOpenHallProps());  // the facade's close block ran at once
        EXPECT_EQ(hall->superview(), window.get());
        foundation::RunLoop::main().runOnce();
        EXPECT_EQ(hall->superview(), nullptr);
        EXPECT_EQ(hall->coverView()->superview(), nullptr);
        EXPECT_EQ(openFlags, (std::vector<std::string>{"1", "0"}));
        EXPECT_TRUE(limitTime.empty());
        advance(1.0);
        settle();
        EXPECT_EQ(!limitTime.empty() && limitTime.back()->shown, c.popupShown);
        mall::ZelJHTool::storePopQueue({});
    }
}

TEST_F(HallTest, AReloadReportLoadsAtOnceAndAgainASecondLater) {
    auto hall = openHall({"11", "12"});
    ASSERT_TRUE(hall);
    auto cell = contentCell(*hall);
    ASSERT_TRUE(cell);
    const int menus = standIn().count("/newmenu/index");
    const int dots = standIn().count("/boot/redlist");

    // The gift centre's codes mean nothing in the hall.
    for (long code : {0L, 8L, 9L}) cell->report(code, {Value("11"), {}, nullptr});
    settle();
    advance(1.0);
    settle();
    EXPECT_EQ(standIn().count("/newmenu/index"), menus);

    cell->report(mall::ZelPropsEventReload, {Value("11"), {}, nullptr});
    settle();
    EXPECT_EQ(standIn().count("/newmenu/index"), menus + 1);
    advance(1.0);
    settle();
    EXPECT_EQ(standIn().count("/newmenu/index"), menus + 2);
    EXPECT_EQ(standIn().count("/boot/redlist"), dots + 1);
    EXPECT_EQ(menuIdsRequested(standIn()).back(), "11");
}

TEST_F(HallTest, BecomingActiveAndAPaymentReloadTheCurrentMenu) {
    auto hall = openHall({"11"});
    ASSERT_TRUE(hall);
    const int before = standIn().count("/newmenu/index");
    foundation::NotificationCenter::defaultCenter().post(ui::ApplicationDidBecomeActiveNotification);
    sdk().postOrderNotification();
    settle();
    EXPECT_EQ(standIn().count("/newmenu/index"), before + 2);
    // A freed window hears nothing more.
    hall->dissmiss();
    settle();
    hall.reset();
    sdk().postOrderNotification();
    settle();
    EXPECT_EQ(standIn().count("/newmenu/index"), before + 2);
}

// The order road: the offer's order on the mall server, then the order text to the
// facade's delegate.
class HallOrderTest : public HallTest {
protected:
    std::shared_ptr<mall::RPList> offer() {
        auto o = std::make_shared<mall::RPList>();
        o->ID = "501";
        o->title = "资源柜";
        o->money = "30";
        return o;
    }
    void order(mall::ZelHallWindow& hall) {
        auto cell = contentCell(hall);
        ASSERT_TRUE(cell);
        cell->report(mall::ZelPropsEventOrder, {Value(), {}, offer()});
        waitForRequests("/neworder/index", 1);
    }
};

TEST_F(HallOrderTest, TheOrderTextCarriesTheTenMembers) {
    setReply("/neworder/index", R"({"code":200,"msg":"ok","data":{"order_id":"SN-77","remark":"rm"}})");
    auto hall = openHall({"11", "14"});
    ASSERT_TRUE(hall);
    order(*hall);
    auto sent = standIn().lastRequest("/neworder/index");
    ASSERT_TRUE(sent && sent->accepted) << (sent ? sent->refusal : "");
    EXPECT_EQ(sent->field("menu_id"), "11");
    EXPECT_EQ(sent->field("good_id"), "501");
    EXPECT_EQ(sent->field("remarks"), "501");

    ASSERT_EQ(delegate->orders.size(), 1u);
    const std::string& text = delegate->orders[0];
    EXPECT_NE(text.find("\n"), std::string::npos);  // pretty-printed
    Value parsed = Value::fromJSON(text);
    ASSERT_TRUE(parsed.isDictionary());
    EXPECT_EQ(parsed.asDictionary().size(), 10u);
    EXPECT_EQ(parsed["super_user_id"].description(), "9001");
    EXPECT_EQ(parsed["good_id"].description(), "501");
    EXPECT_EQ(parsed["good_name"].description(), "资源柜");
    EXPECT_EQ(parsed["game_order_sn"].description(), "SN-77");
    EXPECT_EQ(parsed["money"].description(), "30");
    EXPECT_EQ(parsed["service_id"].description(), "3");
    EXPECT_EQ(parsed["service_name"].description(), "一区");
    EXPECT_EQ(parsed["role_id"].description(), "r 1&2+3");  // the game's role id, not superrole_id
    EXPECT_EQ(parsed["role_name"].description(), "勇士 A&B");
    EXPECT_EQ(parsed["remark"].description(), "rm");
}

TEST_F(HallOrderTest, MissingMembersAreEmptyAndRefusedOrNobodyToTakeItEndsTheOrder) {
    setReply("/neworder/index", R"({"code":200,"msg":"ok","data":{"order_id":"SN-0"}})");
    auto hall = openHall({"11"});
    ASSERT_TRUE(hall);
    order(*hall);
    ASSERT_EQ(delegate->orders.size(), 1u);
    Value parsed = Value::fromJSON(delegate->orders[0]);
    EXPECT_EQ(parsed["game_order_sn"].description(), "SN-0");
    EXPECT_EQ(parsed["remark"].description(), "");

    // Without an order id there is nothing to pay: nothing is handed on.
    setReply("/neworder/index", R"({"code":200,"msg":"ok","data":{}})");
    order(*hall);
    EXPECT_EQ(delegate->orders.size(), 1u);
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), mall::ZelJHPropsGiftsViewModel::kNoOrderIdMessage);

    setReply("/neworder/index", R"({"code":400,"msg":"售罄","data":{}})");
    order(*hall);
    EXPECT_EQ(delegate->orders.size(), 1u);

    setReply("/neworder/index", R"({"code":200,"msg":"ok","data":{"order_id":"SN-1"}})");
    sdk().setDelegate({});
    order(*hall);
    EXPECT_EQ(delegate->orders.size(), 1u);
}

}  // namespace
}  // namespace malltest
