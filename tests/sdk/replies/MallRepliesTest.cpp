// The props mall's late, failed and odd replies: a boot report that lands after a logout
// starts no timer and no popup; a menu load the player has left binds nothing; a failed
// menu load leaves nothing to buy and says so; an earlier binding's reply refills no
// list; a claimed token rule stays claimed; and the level popup outlives the channel's
// login window and always tells the scheduler when it ends.
#include <atomic>

#include "platform/ui/Alert.h"
#include "platform/ui/HUD.h"
#include "sdk/channel/login/VTLoginVC.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/gifts/MallWindowFixture.h"
#include "sdk/mall/gifts/ZelJHPropsGiftsView.h"
#include "sdk/mall/welfare/WelfareFixture.h"
#include "sdk/mall/welfare/ZelDayWelfareCell.h"
#include "sdk/mall/welfare/ZelJHBuyLuckFlopView.h"
#include "sdk/mall/welfare/ZelJHLimitBuyPopView.h"
#include "sdk/mall/welfare/ZelWelfare.h"
#include "support/ReplyGate.h"

namespace malltest {
namespace {

devserver::ScriptedReply mallReply(const std::string& json, int status = 200) {
    devserver::ScriptedReply r;
    r.json = json;
    r.status = status;
    return r;
}

std::string menuReply(const std::string& menuId) {
    Value list = Value::array();
    list.append(Value::dictionary({{"id", "p1"}, {"title", "礼包"}, {"pay_money", "6"}, {"total_money", "30"},
                                   {"is_buy", 0}, {"items", Value::array()}}));
    return Value::dictionary({{"code", 200},
                              {"data", Value::dictionary({{"menu_id", menuId},
                                                          {"menu_info", Value::dictionary({{"list", list}})}})}})
        .toJSON();
}

// The app's window as its delegate keeps it: the mall's windows and popups live there.
class GameWindowDelegate : public ui::ApplicationDelegate {
public:
    explicit GameWindowDelegate(std::shared_ptr<ui::Window> w) : window_(std::move(w)) {}
    std::shared_ptr<ui::Window> window() const override { return window_; }

private:
    std::shared_ptr<ui::Window> window_;
};

class MallRepliesTest : public MallWindowTest {
protected:
    void SetUp() override {
        MallWindowTest::SetUp();
        mall::registerWelfare();
        gameDelegate = std::make_shared<GameWindowDelegate>(window);
        ui::Application::shared().setDelegate(gameDelegate);
    }
    // A gift centre of the menus, shown without waiting for its first load.
    std::shared_ptr<mall::ZelJHPropsGiftsView> showGiftCentre(const std::vector<std::string>& menus) {
        auto w = std::dynamic_pointer_cast<mall::ZelJHPropsGiftsView>(mall::ZelPropsClasses::makeWindow("1", false));
        if (!w) return nullptr;
        w->setUserInfo(role());
        w->setMenuInfo(entries(menus));
        w->showWithIndex(0);
        return w;
    }
    std::shared_ptr<mall::ZelJHLimitBuyPopView> levelPopup() const {
        for (const auto& sub : window->subviews())
            if (auto popup = std::dynamic_pointer_cast<mall::ZelJHLimitBuyPopView>(sub)) return popup;
        return nullptr;
    }

    std::shared_ptr<GameWindowDelegate> gameDelegate;
};

TEST_F(MallRepliesTest, ABootReportThatLandsAfterALogoutStartsNothing) {
    // The report's reply waits until the logout.
    auto gate = std::make_shared<testsupport::ReplyGate>();
    standIn().setHandler(
        "/report/boot",
        testsupport::heldBy(gate,
                            mallReply(bootReply({{"1", 30}, {"2", 30}, {"20", 0}, {"7", 0}}, {"1,99"}))));
    sdk().props_roleUpdateWithRoleModel(role());
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return standIn().count("/report/boot") == 1; }, 10));
    sdk().props_logout();
    gate->open();
    settle();
    for (const char* key : {"luck_time", "online_time_report", "shop_time"})
        EXPECT_EQ(runningKeys().end(), std::find(runningKeys().begin(), runningKeys().end(), key)) << key;
    EXPECT_FALSE(sdk().isStartTimer());
    advance(61);
    settle();
    EXPECT_EQ(standIn().count("/boot/level"), 0) << "no level popup";
    EXPECT_EQ(standIn().count("/report/online"), 0) << "no online report";
    EXPECT_TRUE(driver.findAllByClass("ZelJHLuckyGiftView").empty());
}

TEST_F(MallRepliesTest, AMenuThePlayerLeftBindsNothing) {
    // The first menu's answer waits until the player has left it; the second's comes at once.
    auto gate = std::make_shared<testsupport::ReplyGate>();
    standIn().setHandler("/newmenu/index", testsupport::heldBy(gate, mallReply(menuReply("4"))));
    standIn().setReplyWhen("/newmenu/index", "menu_id", "6", mallReply(menuReply("6")));
    auto w = showGiftCentre({"4", "6"});
    ASSERT_TRUE(w);
    // The first menu's own selection and load go out; its answer is still on its way.
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return standIn().count("/newmenu/index") >= 1; }, 10));
    w->menu().bindMeniWithArray(w->menuGiftsInfo(), 1);
    // 6's answer is in before 4's come.
    auto loads = [&](const std::string& menu) {
        int n = 0;
        for (const auto& r : standIn().requests("/newmenu/index")) n += r.field("menu_id") == menu;
        return n;
    };
    ASSERT_TRUE(foundation::RunLoop::main().runUntil(
        [&] { return loads("6") >= 1 && mall::ZelJHNetworkManager::requestsInFlight() == loads("4"); }, 10));
    gate->open();
    settle();
    ASSERT_TRUE(w->content().eventID());
    EXPECT_EQ(*w->content().eventID(), "6");
    EXPECT_EQ(w->lastMenu()->menuId(), "6");
}

TEST_F(MallRepliesTest, AFailedMenuLoadLeavesNothingToBuyAndSaysSo) {
    struct Case {
        const char* name;
        devserver::ScriptedReply reply;
    } cases[] = {
        {"500 whose body says 200", mallReply(menuReply("4"), 500)},
        {"a body that is no JSON", mallReply("<html>oops</html>")},
        {"an empty object", mallReply("{}")},
        {"a refusal without msg", mallReply(R"({"code":500})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::HUDRecorder::shared().clear();
        setReply("/newmenu/index", menuReply("4"));
        auto w = showGiftCentre({"4", "6"});
        ASSERT_TRUE(w);
        settle();
        ASSERT_TRUE(w->content().eventID());
        // The second menu's load fails: the first menu's offer is gone, a text says why.
        standIn().setReply("/newmenu/index", c.reply);
        w->menu().bindMeniWithArray(w->menuGiftsInfo(), 1);
        settle();
        EXPECT_FALSE(w->content().eventID()) << "no offer under the new menu";
        EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), publisher::SZelJHNetworkManager::kServerFailureText);
        // A buy that reached the window anyway orders nothing.
        const int orders = standIn().count("/neworder/index");
        w->handleSubviewEvenType(mall::ZelPropsEventBuy,
                                 {Value::dictionary({{"good_id", "p1"}, {"title", "礼包"}, {"money", "6"}}), {}});
        settle();
        EXPECT_EQ(standIn().count("/neworder/index"), orders);
        w->dissmiss();
        settle();
    }
}

TEST_F(MallRepliesTest, AnEarlierBindingsReplyRefillsNoList) {
    setReply("/shop/coins", R"({"code":200,"data":{"coins":1}})");
    setReply("/shop/gift", R"({"code":200,"data":[]})");
    // The first binding's reply waits until the second's is in.
    auto gate = std::make_shared<testsupport::ReplyGate>();
    auto asked = std::make_shared<std::atomic<int>>(0);
    standIn().setHandler("/shop/index", [gate, asked](const devserver::RecordedRequest&) {
        if ((*asked)++ > 0) return mallReply(R"({"code":200,"data":[]})");
        gate->wait();
        return mallReply(R"({"code":200,"data":[{"id":1,"name":"a"},{"id":2,"name":"b"}]})");
    });
    auto cell = ui::make<mall::ZelDayWelfareCell>(ui::TableViewCellStyle::Default, "day");
    cell->setFrame({0, 0, 545, 367});
    window->addSubview(cell);
    cell->setUserInfo(role());
    auto model = mall::ZelJHPropsGiftsViewModel::featureModelForMenuID("9", Value::dictionary({{"menu_id", "9"}}));
    cell->binDataWithEvent("9", {{"9", model}}, 0);
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return standIn().count("/shop/index") == 1; }, 10));
    cell->binDataWithEvent("9", {{"9", model}}, 0);
    ASSERT_TRUE(foundation::RunLoop::main().runUntil(
        [&] {
            return standIn().count("/shop/index") == 2 && mall::ZelJHNetworkManager::requestsInFlight() == 1;
        },
        10));
    gate->open();
    settle();
    EXPECT_EQ(standIn().count("/shop/index"), 2);
    EXPECT_TRUE(cell->listArray().empty()) << "the first binding's reply came last";
}

TEST_F(MallRepliesTest, AClaimedTokenRuleStaysClaimedWhenItsRowIsBoundAgain) {
    mall::ZelJHBuyLuckFlopView::Rules rules{mall::modelWithJSON<mall::LFTime_rules>(
        Value::dictionary({{"online_times", 30}, {"get_nums", 2}, {"is_get", 1}}))};
    auto popup = ui::make<mall::ZelJHBuyLuckFlopView>();
    popup->setRuleArray(rules);
    popup->setUserInfo(role());
    popup->setViewModel(mall::ZelJHPropsGiftsViewModel::create());
    popup->show();
    popup->tableView()->layoutIfNeeded();
    auto row = [&] {
        return std::dynamic_pointer_cast<mall::ZelJHLuckFlopSubViewCell>(popup->tableView()->cellForRowAtIndexPath({0, 0}));
    };
    setReply("/luckflop/get", R"({"code":200,"msg":"ok"})");
    driver.tap(row()->getBtn());
    waitForRequests("/luckflop/get", 1);
    ASSERT_FALSE(row()->getBtn()->isUserInteractionEnabled());
    popup->tableView()->reloadData();
    popup->tableView()->layoutIfNeeded();
    EXPECT_EQ(row()->getBtn()->attributedTitleForState(ui::ControlStateNormal)->string(), "已领取");
    EXPECT_FALSE(row()->getBtn()->isUserInteractionEnabled());
}

TEST_F(MallRepliesTest, TheLevelPopupOutlivesTheLoginWindowAndEveryEndTellsTheScheduler) {
    // The channel's login window is key, as while the player logs in.
    auto login = channel::VTLoginVC::loadAlterLoginVCResultSuccess(nullptr, nullptr);
    ASSERT_TRUE(login);
    ASSERT_NE(ui::Application::shared().keyWindow(), window);
    setReply("/report/boot", bootReply({{"7", 0}}, {"20,30"}));
    sdk().props_roleUpdateWithRoleModel(role("25"));
    waitForRequests("/boot/level", 1);
    auto popup = levelPopup();
    ASSERT_TRUE(popup) << "on the game's window, not the login window";
    EXPECT_EQ(tool().isopen(), "1");
    // The login window goes away; the popup stays on screen and still takes its taps.
    login->goBackToPreviousWindow();
    advance(0.5);
    settle();
    EXPECT_TRUE(ui::TestDriver::isVisible(*popup));
    driver.tap(popup->closeBtn());
    settle();
    EXPECT_EQ(popup->superview(), nullptr);
    EXPECT_EQ(tool().isopen(), "0");

    struct End {
        const char* name;
        std::function<void(mall::ZelJHLimitBuyPopView&)> end;
    } ends[] = {
        {"taken away with its window", [](mall::ZelJHLimitBuyPopView& p) { p.removeFromSuperview(); }},
        {"a logout", [this](mall::ZelJHLimitBuyPopView&) { sdk().props_logout(); }},
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.name);
        auto again = std::dynamic_pointer_cast<mall::ZelJHLimitBuyPopView>(mall::ZelPropsClasses::makeLimitBuyPopup());
        ASSERT_TRUE(again);
        tool().setIsopen("1");
        int closes = 0;
        again->setCloseBlock([&] {
            ++closes;
            tool().setIsopen("0");
        });
        again->show();
        e.end(*again);
        settle();
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(tool().isopen(), "0");
        EXPECT_EQ(again->superview(), nullptr);
        EXPECT_EQ(again->coverView()->superview(), nullptr);
    }
}

}  // namespace
}  // namespace malltest
