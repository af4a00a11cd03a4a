// Taps of the props mall's screens that send a request or end a screen do it once: the
// buy-gift draw, "继续翻牌" on the card board, the level popup's two buttons, the hall's
// close and the gift centre's buy, also when it is answered at once or its answer is lost
// with its connection; a draw answered with a status outside 2xx is no draw, whatever its
// body says; and an order answered without an order id hands nothing on to be paid.
#include "platform/ui/HUD.h"
#include "platform/ui/Layer.h"
#include "sdk/mall/gifts/MallWindowFixture.h"
#include "sdk/mall/gifts/ZelJHPrivilegeCell.h"
#include "sdk/mall/gifts/ZelJHRightBaseController.h"
#include "sdk/mall/hall/HallFixture.h"
#include "sdk/mall/hall/ZelBugTurnTableCell.h"
#include "sdk/mall/hall/ZelTurnTableGiftView.h"
#include "sdk/mall/welfare/WelfareFixture.h"
#include "sdk/mall/welfare/ZelJHLimitBuyPopView.h"
#include "sdk/mall/welfare/ZelJHThumbCardView.h"
#include "sdk/mall/welfare/ZelWelfare.h"
#include "support/KeepAliveCutter.h"

namespace malltest {
namespace {

using Landscape = mall::ZelBugTurnTable<mall::ZelPropsRightBaseCell>;

std::string buyGiftMenu() {
    Value items = Value::array();
    for (int k = 0; k < 8; ++k) items.append(Value::dictionary({{"amount", 1}, {"mid", "m" + std::to_string(k)}}));
    Value list = Value::dictionary({{"id", "1"}, {"title", "充值送抽奖"}, {"bugs_nums", 4}, {"rules", Value::array()},
                                    {"items", items}});
    Value data = Value::dictionary({{"menu_id", "15"},
                                    {"day_gift_get", 0},
                                    {"menu_info", Value::dictionary({{"list", list}})}});
    return Value::dictionary({{"code", 200}, {"msg", "success"}, {"data", data}}).toJSON();
}

class MallHallTapsTest : public HallTest {
protected:
    void TearDown() override {
        settle();
        HallTest::TearDown();
    }
    std::shared_ptr<Landscape> buyGiftCell() {
        setReply("/newmenu/index", buyGiftMenu());
        hall = openHall({"15"});
        return hall ? std::dynamic_pointer_cast<Landscape>(contentCell(*hall)) : nullptr;
    }
    void spin() {
        for (int step = 0; step < 32; ++step) advance(Landscape::kStepInterval);
        settle();
    }

    ui::TestDriver driver;
    std::shared_ptr<mall::ZelHallWindow> hall;
};

TEST_F(MallHallTapsTest, TwoTapsOnTheDrawDrawOnceAndItsPrizeShows) {
    auto cell = buyGiftCell();
    ASSERT_TRUE(cell);
    setReply("/getprop/bug", R"({"code":200,"msg":"success","data":{"list":[{"amount":2,"name":"宝石"}]}})");
    driver.tap(cell->lotteryBtn());
    driver.tap(cell->lotteryBtn());
    waitForRequests("/getprop/bug", 1);
    spin();
    EXPECT_EQ(standIn().count("/getprop/bug"), 1);
    auto popup = driver.find<mall::ZelTurnTableGiftView>("ZelTurnTableGiftView");
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup, cell->popView());
    EXPECT_EQ(popup->dataArrM().size(), 2u);
}

TEST_F(MallHallTapsTest, ADrawAnsweredWithA500IsNoDrawWhateverItsBodySays) {
    auto cell = buyGiftCell();
    ASSERT_TRUE(cell);
    setReply("/getprop/bug", R"({"code":200,"msg":"success","data":{"list":[{"amount":1,"name":"宝石"}]}})", 500);
    driver.tap(cell->lotteryBtn());
    waitForRequests("/getprop/bug", 1);
    spin();
    EXPECT_FALSE(cell->startTimer());
    EXPECT_FALSE(driver.findByClass("ZelTurnTableGiftView"));
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), "服务器异常！");
    EXPECT_TRUE(cell->lotteryBtn()->isUserInteractionEnabled());
}

TEST_F(MallHallTapsTest, TwoClosesOfTheHallCloseItOnce) {
    auto hall = openHall({"11"});
    ASSERT_TRUE(hall);
    openFlags.clear();
    tool().setIslogout("0");
    mall::ZelJHTool::storePopQueue({"2"});
    hall->closeClick();
    hall->closeClick();
    settle();
    advance(1.0);
    settle();
    EXPECT_EQ(openFlags, std::vector<std::string>{"0"});
    EXPECT_EQ(limitTime.size(), 1u) << "the pop logic ran once";
    mall::ZelJHTool::storePopQueue({});
}

class MallPopupTapsTest : public MallWindowTest {
protected:
    void SetUp() override {
        MallWindowTest::SetUp();
        mall::registerWelfare();
    }
};

TEST_F(MallPopupTapsTest, TheLevelPopupsTwoButtonsEndItOnce) {
    auto popup = std::dynamic_pointer_cast<mall::ZelJHLimitBuyPopView>(mall::ZelPropsClasses::makeLimitBuyPopup());
    ASSERT_TRUE(popup);
    popup->binData({});
    popup->show();
    std::vector<std::string> ran;
    popup->setPopBlock([&] { ran.push_back("pop"); });
    popup->setCloseBlock([&] { ran.push_back("close"); });
    driver.tap(popup->closeBtn());
    driver.tap(popup->toLimitBuyView());
    driver.tap(popup->closeBtn());
    settle();
    EXPECT_EQ(ran, std::vector<std::string>{"close"});
    EXPECT_EQ(popup->superview(), nullptr);
}

class MallCardTapsTest : public WelfareTest {};

TEST_F(MallCardTapsTest, TwoTapsOnGoOnShuffleOnce) {
    setReply("/getprop/luckflop", reply(200, Value::dictionary({{"list", Value::array()}})));
    auto board = ui::make<mall::ZelJHThumbCardView>();
    board->setUserInfo(role());
    board->setViewModel(mall::ZelJHPropsGiftsViewModel::create());
    board->startWithType(1);
    board->show();
    advance(0.5 + 2.0 + 2.5);
    driver.tap(board->cardRight());
    waitForRequests("/getprop/luckflop", 1);
    advance(1.5);
    ASSERT_EQ(board->restartButton()->titleForState(ui::ControlStateNormal), mall::ZelJHThumbCardView::kGoOn);

    driver.tap(board->restartButton());
    EXPECT_FALSE(board->restartButton()->isEnabled()) << "off until the cards can be picked again";
    advance(0.5);
    board->restartButtonClick();  // a second tap that reached it anyway
    advance(0.5 + 2.5 + 0.1);
    EXPECT_TRUE(board->cardLeft()->isUserInteractionEnabled());
    EXPECT_TRUE(board->restartButton()->isEnabled());
    // One shuffle: it is over when the cards take taps, no second one still sliding.
    EXPECT_FALSE(board->cardLeft()->layer().animationForKey(mall::ZelJHThumbCardView::kShuffleKey));
    board->dissmiss();
    settle();
}

// The publisher as the mall's delegate sees it: after taking an order it takes no other
// until that order's payment has ended.
struct PayingDelegate : RecordingDelegate {
    void props_order(const std::string& order) override {
        RecordingDelegate::props_order(order);
        paying = true;
    }
    bool props_takesOrderNow() override { return !paying; }
    bool paying = false;
};

class MallOrderTapsTest : public MallWindowTest {
protected:
    void SetUp() override {
        MallWindowTest::SetUp();
        // 黄金特权, waiting to be bought for 6.
        setReply("/newmenu/index", R"({"code":200,"data":{"menu_id":"4","menu_info":{"list":[{"id":"41",)"
                                   R"("title":"黄金特权","is_open":0,"is_get":0,"is_buy":0,"refresh_time":0,)"
                                   R"("total_money":"6","items":[]}]}}})");
        setReply("/neworder/index", R"({"code":200,"data":{"order_id":"S1","remark":"r1"}})");
        sdk().setDelegate(paying);
    }
    // The gift centre on the privilege menu, and its buy button.
    std::shared_ptr<ui::Button> buyButton() {
        gifts = open<mall::ZelJHPropsGiftsView>("1", false, {"4"});
        if (!gifts) return nullptr;
        auto cell = std::dynamic_pointer_cast<mall::ZelJHPrivilegeCell>(featureCell(*gifts->rightDataVC()));
        if (!cell) return nullptr;
        EXPECT_FALSE(cell->buyBtn()->isHidden());
        return cell->buyBtn();
    }
    int orders() { return standIn().count("/neworder/index"); }

    std::shared_ptr<PayingDelegate> paying = std::make_shared<PayingDelegate>();
    std::shared_ptr<mall::ZelJHPropsGiftsView> gifts;
    ui::TestDriver driver;
};

TEST_F(MallOrderTapsTest, TwoTapsOnAFastAnsweredBuyPlaceOneMallOrder) {
    auto buy = buyButton();
    ASSERT_TRUE(buy);
    driver.layout();
    driver.tap(buy);
    EXPECT_FALSE(buy->isEnabled()) << "off until the answer is applied";
    buy->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    waitForRequests("/neworder/index", 1);
    EXPECT_EQ(orders(), 1);
    ASSERT_EQ(paying->orders.size(), 1u);
    EXPECT_TRUE(buy->isEnabled());

    // Answered at once and handed on: a tap while that order is being paid sends nothing.
    buy->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    settle();
    EXPECT_EQ(orders(), 1);
    EXPECT_EQ(paying->orders.size(), 1u);

    // Its payment ended: the next tap orders again.
    paying->paying = false;
    buy->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    waitForRequests("/neworder/index", 2);
    EXPECT_EQ(paying->orders.size(), 2u);
}

TEST_F(MallOrderTapsTest, AnOrderAnsweredWithoutAnOrderIdHandsNothingOn) {
    auto buy = buyButton();
    ASSERT_TRUE(buy);
    const char* const ids[] = {R"({"a":1})", R"(["S1"])", "true", R"("  ")", "null"};
    int sent = 0;
    for (const char* id : ids) {
        SCOPED_TRACE(id);
        ui::HUDRecorder::shared().clear();
        setReply("/neworder/index", std::string(R"({"code":200,"data":{"remark":"r1","order_id":)") + id +
                                        "}}");
        buy->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        waitForRequests("/neworder/index", ++sent);
        EXPECT_TRUE(paying->orders.empty());
        EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"),
                  mall::ZelJHPropsGiftsViewModel::kNoOrderIdMessage);
        EXPECT_TRUE(buy->isEnabled());
    }
}

TEST_F(MallOrderTapsTest, AnOrderWhoseReusedConnectionIsCutGoesOutOnce) {
    // The menu loads over a connection that stays open; the order then goes out on it,
    // and the server reads it, acts and cuts the connection before answering.
    testsupport::KeepAliveCutter front(server->http.port());
    ASSERT_TRUE(front.start());
    foundation::Settings::shared().set("mall.serverRoot", front.baseUrl() + "/mall");
    front.cutReusedRequestsTo("/neworder/index");
    auto buy = buyButton();
    ASSERT_TRUE(buy);
    buy->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    waitForRequests("/neworder/index", 1);
    settle();
    EXPECT_EQ(front.cuts(), 1) << "the order went out on a reused connection";
    EXPECT_EQ(orders(), 1) << "one order reached the server";
    EXPECT_TRUE(paying->orders.empty());
    EXPECT_TRUE(buy->isEnabled());
}

}  // namespace
}  // namespace malltest
