// Taps of the props mall's screens that send a request or end a screen do it once: the
// buy-gift draw, "继续翻牌" on the card board, the level popup's two buttons and the hall's
// close; and a draw answered with a status outside 2xx is no draw, whatever its body says.
#include "platform/ui/HUD.h"
#include "platform/ui/Layer.h"
#include "sdk/mall/gifts/MallWindowFixture.h"
#include "sdk/mall/hall/HallFixture.h"
#include "sdk/mall/hall/ZelBugTurnTableCell.h"
#include "sdk/mall/hall/ZelTurnTableGiftView.h"
#include "sdk/mall/welfare/WelfareFixture.h"
#include "sdk/mall/welfare/ZelJHLimitBuyPopView.h"
#include "sdk/mall/welfare/ZelJHThumbCardView.h"
#include "sdk/mall/welfare/ZelWelfare.h"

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

}  // namespace
}  // namespace malltest
