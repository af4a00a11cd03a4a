// The resource hall opened from the facade: skins and looks, the menu loads, the ended
// notice of an empty menu, countdown cancelling, the offers of a menu left while another
// loads or fails, the reload and order events, notifications and closing.
#include <algorithm>
#include <functional>

#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TestDriver.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/core/models/ResourceHallModels.h"
#include "sdk/mall/hall/HallFixture.h"
#include "sdk/mall/hall/ZelJHPropsMallView.h"
#include "sdk/mall/hall/ZelJHPropsMenuController.h"
#include "sdk/mall/hall/ZelPorMallMenuView.h"
#include "sdk/mall/hall/ZelPorPropsMallView.h"
#include "sdk/mall/hall/ZelResourceCabinetCell.h"
#include "support/ReplyGate.h"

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

// The views that paint over the view's text: pictures, buttons' pictures and fills shown
// by views drawn after it in its window (later siblings of it or of its ancestors, and
// their subviews), each by its class.
std::vector<std::string> paintedOver(const ui::Label& label) {
    const ui::Rect frame = label.bounds();
    const ui::Rect text{frame.origin,
                        {std::min(frame.size.width, label.intrinsicContentSize().width), frame.size.height}};
    const ui::Rect area = label.convertRectToView(text, nullptr);
    std::vector<std::string> out;
    std::function<void(const ui::View&)> visit = [&](const ui::View& v) {
        if (v.isHidden() || v.alpha() <= 0.01) return;
        bool paints = v.backgroundColor().alpha > 0;
        if (auto image = dynamic_cast<const ui::ImageView*>(&v)) paints = paints || image->image();
        if (auto button = dynamic_cast<const ui::Button*>(&v))
            paints = paints || button->currentBackgroundImage();
        if (paints && v.convertRectToView(v.bounds(), nullptr).intersects(area)) out.push_back(v.className());
        for (const auto& sub : v.subviews()) visit(*sub);
    };
    for (const ui::View* child = &label; child->superview(); child = child->superview()) {
        const auto& siblings = child->superview()->subviews();
        auto it =
            std::find_if(siblings.begin(), siblings.end(), [&](const auto& s) { return s.get() == child; });
        for (++it; it != siblings.end(); ++it) visit(**it);
    }
    return out;
}

// A hall menu answered with nothing to offer shows the notice that its activity has ended,
// readable, with nothing painted over it: in landscape it lies on the feature's panel
// picture, in front of it. Each feature of the hall, in both skins.
TEST_F(HallTest, AMenuAnsweredEmptyShowsTheEndedNoticeUncovered) {
    const Value empty = Value::dictionary({{"list", Value::array()}, {"items", Value::array()}});
    for (bool portrait : {false, true}) {
        for (const char* menu : {"11", "12", "13", "14", "15"}) {
            SCOPED_TRACE(std::string(portrait ? "portrait " : "landscape ") + menu);
            Value info = empty;
            // The buy-gift turntable's list is one object: its prizes are what it offers.
            if (std::string(menu) == "15") info = Value::dictionary({{"list", empty}});
            standIn().reset();
            setReply("/newmenu/index",
                     menuReply(Value::dictionary({{"menu_id", menu}, {"menu_info", info}})));
            auto hall = openHall({menu}, portrait);
            ASSERT_TRUE(hall);
            auto cell = contentCell(*hall);
            ASSERT_TRUE(cell);
            const auto& notice = *cell->nosetLabel();
            EXPECT_TRUE(ui::TestDriver::isVisible(notice));
            EXPECT_EQ(paintedOver(notice), std::vector<std::string>{});
            hall->dissmiss();
            settle();
        }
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
    EXPECT_FALSE(hall->lastMenu());  // the failed load bound nothing, and 11 is gone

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
    // A cabinet whose one offer counts down to its free activation.
    const Value offer = Value::dictionary({{"id", "5"}, {"title", "金币"}, {"money", "6"}, {"is_open", 0},
                                           {"is_buy", 0}, {"prop_get", 0}, {"free_times", 100}});
    setReply("/newmenu/index",
             menuReply(Value::dictionary({{"menu_id", "11"},
                                          {"day_gift_get", 0},
                                          {"menu_info", Value::dictionary({{"list", Value::array({offer})}})}})));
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

    // A reload asked for just before a close: its reply binds nothing (no countdown starts
    // in the closed hall) and the second pass asks nothing.
    cell->report(mall::ZelPropsEventReload, {Value("11"), {}, nullptr});
    hall->closeClick();
    settle();
    const int closedMenus = standIn().count("/newmenu/index");
    advance(1.0);
    settle();
    EXPECT_EQ(standIn().count("/newmenu/index"), closedMenus);
    EXPECT_EQ(standIn().count("/boot/redlist"), dots + 1);
    EXPECT_EQ(mall::ZelJHCountdown::shareInstance().timerKeys(),
              std::vector<std::string>{"online_time_report"});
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

// The offers of a menu left: a load of another menu takes them off at once, a failed load
// leaves nothing and says why, and an offer of a cell no longer shown (a tap that lands
// late) orders nothing, under no menu; the menu on screen orders its own offer. In both
// skins, for each way the other menu's load ends.
class HallSwitchTest : public HallTest {
protected:
    static devserver::ScriptedReply scripted(std::string json, int delayMs = 0) {
        devserver::ScriptedReply r;
        r.json = std::move(json);
        r.delayMs = delayMs;
        return r;
    }
    // Menu 11 with one offer to activate for 0.01.
    static std::string cabinetReply() {
        Value offer = Value::dictionary({{"id", "rc1"},
                                         {"title", "元宝资源柜"},
                                         {"money", "0.01"},
                                         {"is_open", 0},
                                         {"is_buy", 0},
                                         {"prop_get", 0},
                                         {"free_times", 0},
                                         {"free_items", Value::array()},
                                         {"items", Value::array()}});
        Value list = Value::array();
        list.append(offer);
        return menuReply(Value::dictionary(
            {{"menu_id", "11"}, {"day_gift_get", 0}, {"menu_info", Value::dictionary({{"list", list}})}}));
    }
    // Taps the menu's row as a player does.
    void tapMenu(mall::ZelHallWindow& hall, long row) {
        ui::ViewPtr cell;
        if (auto land = dynamic_cast<mall::ZelJHPropsMallView*>(&hall)) {
            land->propsMenuVC()->tableView()->layoutIfNeeded();
            cell = land->propsMenuVC()->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
        } else if (auto por = dynamic_cast<mall::ZelPorPropsMallView*>(&hall)) {
            por->propsMenuVC()->collectionView()->layoutIfNeeded();
            cell =
                por->propsMenuVC()->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(row, 0));
        }
        ASSERT_TRUE(cell) << row;
        driver.tap(cell);
    }
    // The cabinet's price button in either skin.
    static std::shared_ptr<ui::Button> priceButton(const std::shared_ptr<mall::ZelHallCell>& cell) {
        if (auto land = std::dynamic_pointer_cast<mall::ZelResourceCabinetCell>(cell))
            return land->stateBtn();
        if (auto por = std::dynamic_pointer_cast<mall::ZelPorResourceCabinetCell>(cell))
            return por->stateBtn();
        return nullptr;
    }
    // Opens the hall on menu 11 with its offer shown; the offer's price button.
    std::shared_ptr<ui::Button> openOnTheCabinet(bool portrait) {
        standIn().reset();
        standIn().setReplyWhen("/newmenu/index", "menu_id", "11", scripted(cabinetReply()));
        setReply("/neworder/index", R"({"code":200,"msg":"ok","data":{"order_id":"SN-11"}})");
        hall = openHall({"11", "12"}, portrait);
        if (!hall) return nullptr;
        auto button = priceButton(contentCell(*hall));
        EXPECT_TRUE(button && button->currentTitle() == "0.01元激活");
        return button;
    }
    // Every menu load but 11's waits for the gate, then gets the reply.
    void holdOtherMenus(const std::shared_ptr<testsupport::ReplyGate>& gate, devserver::ScriptedReply reply) {
        standIn().setHandler("/newmenu/index", testsupport::heldBy(gate, std::move(reply)));
    }
    // Opens the gate when the test step ends, however it ends.
    struct GateOpener {
        std::shared_ptr<testsupport::ReplyGate> gate;
        ~GateOpener() { gate->open(); }
    };
    int menuLoads(const std::string& menu) {
        const std::vector<std::string> ids = menuIdsRequested(standIn());
        return static_cast<int>(std::count(ids.begin(), ids.end(), menu));
    }
    std::vector<std::string> menusOrdered() {
        std::vector<std::string> out;
        for (const auto& r : standIn().requests("/neworder/index")) out.push_back(r.field("menu_id"));
        return out;
    }

    ui::TestDriver driver;
    std::shared_ptr<mall::ZelHallWindow> hall;
};

TEST_F(HallSwitchTest, AnotherMenusLoadLeavesNothingOfTheMenuLeftToBuy) {
    const std::string wheel = menuReply(Value::dictionary({{"menu_id", "12"}, {"day_gift_get", 0}}));
    struct Case {
        const char* name;
        devserver::ScriptedReply reply;
        const char* text;  // the failure's text; null: menu 12 is shown
        bool late = false;  // the reply waits until the request has timed out
    } cases[] = {
        {"refused", scripted(R"({"code":"0200","msg":"菜单维护中","data":[]})"), "菜单维护中"},
        {"no JSON", scripted("<html>oops</html>"), publisher::SZelJHNetworkManager::kServerFailureText},
        {"timed out", scripted(wheel), "网络请求超时，请稍后重试！", true},
        {"loaded", scripted(wheel), nullptr},
    };
    for (bool portrait : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(portrait ? "portrait, " : "landscape, ") + c.name);
            auto stale = openOnTheCabinet(portrait);
            ASSERT_TRUE(stale);
            auto gate = std::make_shared<testsupport::ReplyGate>();
            const GateOpener opener{gate};
            if (c.late)
                holdOtherMenus(gate, c.reply);
            else
                standIn().setReplyWhen("/newmenu/index", "menu_id", "12", c.reply);
            ui::HUDRecorder::shared().clear();
            // Menu 12's request alone waits so short a time.
            if (c.late) foundation::Settings::shared().set("mall.requestTimeout", 0.5);
            tapMenu(*hall, 1);
            if (c.late) foundation::Settings::shared().set("mall.requestTimeout", 3.0);
            settle();
            // The answer comes after the time-out was handled.
            gate->open();
            EXPECT_EQ(hall->currentItem()->menuId(), "12");
            if (c.text) {
                EXPECT_FALSE(hall->lastMenu());
                EXPECT_EQ(hall->contentController()->eventID(), "");
                EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), c.text);
                EXPECT_FALSE(priceButton(contentCell(*hall))) << "no offer stays on screen";
            } else {
                EXPECT_EQ(hall->lastMenu()->menuId(), "12");
                EXPECT_EQ(hall->contentController()->eventID(), "12");
            }
            // A tap on the offer of 11 that lands now orders nothing, and the player is told.
            stale->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
            settle();
            EXPECT_EQ(standIn().count("/neworder/index"), 0);
            EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"),
                      mall::ZelJHPropsGiftsViewModel::kNoGoodMessage);
            EXPECT_TRUE(delegate->orders.empty());
            hall->dissmiss();
            settle();
        }
    }
}

TEST_F(HallSwitchTest, AnOfferTappedWhileAnotherMenuLoadsOrdersNothingAndTheMenuBackOrdersItsOwn) {
    for (bool portrait : {false, true}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        auto stale = openOnTheCabinet(portrait);
        ASSERT_TRUE(stale);
        // 12's answer waits until 11 is back on screen; its request waits for it that long.
        auto gate = std::make_shared<testsupport::ReplyGate>();
        const GateOpener opener{gate};
        holdOtherMenus(gate, scripted(menuReply(Value::dictionary({{"menu_id", "12"}}))));
        foundation::Settings::shared().set("mall.requestTimeout", 30.0);
        tapMenu(*hall, 1);
        foundation::Settings::shared().set("mall.requestTimeout", 3.0);
        // While 12 is on its way the offer of 11 is gone already and a late tap on it orders
        // nothing.
        EXPECT_FALSE(hall->lastMenu());
        EXPECT_FALSE(priceButton(contentCell(*hall)));
        stale->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        // The tap's other requests (the red dots) are answered; 12's one load is under way.
        ASSERT_TRUE(foundation::RunLoop::main().runUntil(
            [&] { return menuLoads("12") == 1 && mall::ZelJHNetworkManager::requestsInFlight() == 1; }, 10))
            << menuLoads("12") << " loads of 12, " << mall::ZelJHNetworkManager::requestsInFlight()
            << " in flight";
        // Back on 11 before 12 answers: 11 is shown and 12's late answer does not replace it.
        const int elevens = menuLoads("11");
        tapMenu(*hall, 0);
        ASSERT_TRUE(foundation::RunLoop::main().runUntil(
            [&] { return menuLoads("11") > elevens && mall::ZelJHNetworkManager::requestsInFlight() == 1; },
            10))
            << menuLoads("11") - elevens << " loads of 11, " << mall::ZelJHNetworkManager::requestsInFlight()
            << " in flight";
        EXPECT_EQ(hall->lastMenu() ? hall->lastMenu()->menuId() : "(none)", "11");
        gate->open();
        settle();
        EXPECT_EQ(menuLoads("12"), 1);
        EXPECT_EQ(standIn().count("/neworder/index"), 0);
        EXPECT_EQ(hall->lastMenu()->menuId(), "11");
        EXPECT_EQ(hall->contentController()->eventID(), "11");
        auto offer = priceButton(contentCell(*hall));
        ASSERT_TRUE(offer);
        driver.tap(offer);
        waitForRequests("/neworder/index", 1);
        EXPECT_EQ(menusOrdered(), std::vector<std::string>{"11"});
        EXPECT_EQ(standIn().lastRequest("/neworder/index")->field("good_id"), "rc1");
        ASSERT_EQ(delegate->orders.size(), 1u);
        delegate->orders.clear();
        hall->dissmiss();
        settle();
    }
}

// The order road: the offer's order on the mall server, then the order text to the
// facade's delegate.
class HallOrderTest : public HallTest {
protected:
    // The hall on menu 11, whose reply lists one offer.
    std::shared_ptr<mall::ZelHallWindow> openCabinet() {
        Value entry = Value::dictionary({{"id", "501"}, {"title", "资源柜"}, {"money", "30"}});
        setReply("/newmenu/index",
                 menuReply(Value::dictionary({{"menu_id", "11"},
                                              {"menu_info", Value::dictionary({{"list", Value::array({entry})}})}})));
        return openHall({"11", "14"});
    }
    // The offer as the hall's latest data lists it.
    static std::shared_ptr<mall::RPList> offer(mall::ZelHallWindow& hall) {
        auto found = hall.viewModel()->mDict().find("11");
        if (found == hall.viewModel()->mDict().end()) return nullptr;
        auto model = std::dynamic_pointer_cast<mall::ZelResourcesPropsModel>(found->second);
        return model && model->menu_info && !model->menu_info->list.empty() ? model->menu_info->list[0] : nullptr;
    }
    void order(mall::ZelHallWindow& hall) {
        auto cell = contentCell(hall);
        ASSERT_TRUE(cell);
        ASSERT_TRUE(offer(hall));
        cell->report(mall::ZelPropsEventOrder, {Value(), {}, offer(hall)});
        waitForRequests("/neworder/index", 1);
    }
};

TEST_F(HallOrderTest, TheOrderTextCarriesTheTenMembers) {
    setReply("/neworder/index", R"({"code":200,"msg":"ok","data":{"order_id":"SN-77","remark":"rm"}})");
    auto hall = openCabinet();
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
    auto hall = openCabinet();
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

TEST_F(HallOrderTest, AnOrderTheMallServerRefusesTellsThePlayerWhy) {
    struct Case {
        const char* name;
        std::string body;
        const char* text;
        int status = 200;
    };
    const Case cases[] = {
        {"ended", R"({"code":"0300","msg":"活动已结束","data":{"order_id":"SN-9"}})", "活动已结束"},
        {"sold out", R"({"code":400,"msg":"售罄","data":{}})", "售罄"},
        {"500 without a text", R"({"code":500,"msg":"  "})",
         publisher::SZelJHNetworkManager::kServerFailureText},
        {"no JSON", "<html>busy</html>", publisher::SZelJHNetworkManager::kServerFailureText},
        // The server's refusal under an HTTP error status says the same.
        {"ended, sent with http 409", R"({"code":"0300","msg":"活动已结束"})", "活动已结束", 409},
        {"sold out, sent with http 400", R"({"code":400,"msg":"售罄"})", "售罄", 400},
        {"busy, sent with http 503", R"({"code":503,"msg":"系统繁忙"})", "系统繁忙", 503},
    };
    auto hall = openCabinet();
    ASSERT_TRUE(hall);
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setReply("/neworder/index", c.body, c.status);
        ui::HUDRecorder::shared().clear();
        auto cell = contentCell(*hall);
        ASSERT_TRUE(cell);
        cell->report(mall::ZelPropsEventOrder, {Value(), {}, offer(*hall)});
        waitForRequests("/neworder/index", ++sent);
        EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), c.text);
        EXPECT_TRUE(delegate->orders.empty()) << "nothing is handed on to pay";
    }
}

}  // namespace
}  // namespace malltest
