// Taps of the props mall's screens that send a request or end a screen do it once: the
// buy-gift draw, "继续翻牌" on the card board, the level popup's two buttons, the hall's
// close, the gift centre's buy, also when it is answered at once or its answer is lost
// with its connection (the player is told), and the gift centre's claims until the
// reloaded page shows them; a draw answered with a status outside 2xx is no draw, whatever
// its body says; an order answered without an order id hands nothing on to be paid; and
// a price that is no plain amount places no order.
#include "platform/ui/HUD.h"
#include "platform/ui/Layer.h"
#include "sdk/mall/gifts/MallWindowFixture.h"
#include "sdk/mall/gifts/ZelJHPrivilegeCell.h"
#include "sdk/mall/gifts/ZelJHRightBaseController.h"
#include "sdk/mall/gifts/ZelTotalChargeCell.h"
#include "sdk/mall/hall/HallFixture.h"
#include "sdk/mall/hall/ZelBugTurnTableCell.h"
#include "sdk/mall/hall/ZelTurnTableGiftView.h"
#include "sdk/mall/welfare/WelfareFixture.h"
#include "sdk/mall/welfare/ZelJHLimitBuyPopView.h"
#include "sdk/mall/welfare/ZelJHThumbCardView.h"
#include "sdk/mall/welfare/ZelDayWelfareCell.h"
#include "sdk/mall/welfare/ZelWelfare.h"
#include "support/KeepAliveCutter.h"
#include "support/ReplyGate.h"

namespace malltest {
namespace {

using Landscape = mall::ZelBugTurnTable<mall::ZelPropsRightBaseCell>;

// Builds the menu answer that opens the buy-gift draw. It is menu 15, whose single list holds
// eight items of amount 1 with mids m0 to m7, a bugs_nums of 4 and an empty rules array. It is
// wrapped in a code 200 "success" envelope and returned as JSON text.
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

// Keeps the hall it opened in a member, so the window outlives each helper call.
class MallHallTapsTest : public HallTest {
protected:
    void TearDown() override {
        // settle() runs before HallTest::TearDown, while the base fixture is still in place.
        settle();
        HallTest::TearDown();
    }
    // The menu reply must be set before openHall, which loads it. The helper returns null if the
    // hall does not open or its content cell is not the Landscape turn table, so callers ASSERT on
    // the result.
    std::shared_ptr<Landscape> buyGiftCell() {
        setReply("/newmenu/index", buyGiftMenu());
        hall = openHall({"15"});
        return hall ? std::dynamic_pointer_cast<Landscape>(contentCell(*hall)) : nullptr;
    }
    void spin() {
        // Moves the clock in 32 separate steps of kStepInterval rather than one jump, then
        // settles.
        for (int step = 0; step < 32; ++step) advance(Landscape::kStepInterval);
        settle();
    }

    ui::TestDriver driver;
    std::shared_ptr<mall::ZelHallWindow> hall;
};

// The single prize entry in the reply has amount 2, and the popup is expected to hold two entries.
// The request count is read only after the spin, so a second request sent late would still be
// counted.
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

// The reply's body is identical to a successful draw. Only the HTTP status, the third argument,
// differs.
TEST_F(MallHallTapsTest, ADrawAnsweredWithA500IsNoDrawWhateverItsBodySays) {
    auto cell = buyGiftCell();
    ASSERT_TRUE(cell);
    setReply("/getprop/bug", R"({"code":200,"msg":"success","data":{"list":[{"amount":1,"name":"宝石"}]}})", 500);
    driver.tap(cell->lotteryBtn());
    waitForRequests("/getprop/bug", 1);
    spin();
    // No timer started and no prize popup shown mean the draw was not run at all. The error HUD
    // and the re-enabled button let the player tap again.
    EXPECT_FALSE(cell->startTimer());
    EXPECT_FALSE(driver.findByClass("ZelTurnTableGiftView"));
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), "服务器异常！");
    EXPECT_TRUE(cell->lotteryBtn()->isUserInteractionEnabled());
}

TEST_F(MallHallTapsTest, TwoClosesOfTheHallCloseItOnce) {
    // This local hides the fixture's member, so TearDown sees no hall from this test.
    auto hall = openHall({"11"});
    ASSERT_TRUE(hall);
    // Cleared after opening, so only flags recorded by the close are compared at the end.
    openFlags.clear();
    tool().setIslogout("0");
    // Puts one entry in the shared pop queue so that closing the hall runs the pop logic. It is
    // emptied again at the end, so later tests start with an empty queue.
    mall::ZelJHTool::storePopQueue({"2"});
    hall->closeClick();
    hall->closeClick();
    settle();
    // One more second lets any delayed work from the close fire before the second settle.
    advance(1.0);
    settle();
    EXPECT_EQ(openFlags, std::vector<std::string>{"0"});
    EXPECT_EQ(limitTime.size(), 1u) << "the pop logic ran once";
    mall::ZelJHTool::storePopQueue({});
}

class MallPopupTapsTest : public MallWindowTest {
protected:
    // Welfare is registered for every test of this fixture, after the mall window fixture has been
    // set up.
    void SetUp() override {
        MallWindowTest::SetUp();
        mall::registerWelfare();
    }
};

TEST_F(MallPopupTapsTest, TheLevelPopupsTwoButtonsEndItOnce) {
    auto popup = std::dynamic_pointer_cast<mall::ZelJHLimitBuyPopView>(mall::ZelPropsClasses::makeLimitBuyPopup());
    ASSERT_TRUE(popup);
    // Binds empty data; the buttons are tested, not the content.
    popup->binData({});
    popup->show();
    std::vector<std::string> ran;
    // Both blocks capture ran by reference. The popup is a local of the test, so it cannot outlive
    // the vector.
    popup->setPopBlock([&] { ran.push_back("pop"); });
    popup->setCloseBlock([&] { ran.push_back("close"); });
    // Close, then the buy button, then close again. Only the first tap may act, so ran holds just
    // "close" and the popup is off screen.
    driver.tap(popup->closeBtn());
    driver.tap(popup->toLimitBuyView());
    driver.tap(popup->closeBtn());
    settle();
    EXPECT_EQ(ran, std::vector<std::string>{"close"});
    EXPECT_EQ(popup->superview(), nullptr);
}

class MallCardTapsTest : public WelfareTest {};

TEST_F(MallCardTapsTest, TwoTapsOnGoOnShuffleOnce) {
    // An empty flop list is enough to finish the one card pick.
    setReply("/getprop/luckflop", reply(200, Value::dictionary({{"list", Value::array()}})));
    auto board = ui::make<mall::ZelJHThumbCardView>();
    board->setUserInfo(role());
    board->setViewModel(mall::ZelJHPropsGiftsViewModel::create());
    board->startWithType(1);
    board->show();
    // Five seconds in all (0.5 + 2.0 + 2.5) before a card is tapped.
    advance(0.5 + 2.0 + 2.5);
    driver.tap(board->cardRight());
    waitForRequests("/getprop/luckflop", 1);
    advance(1.5);
    // ASSERT: if the button does not read kGoOn, the steps below would not test the go-on tap.
    ASSERT_EQ(board->restartButton()->titleForState(ui::ControlStateNormal), mall::ZelJHThumbCardView::kGoOn);

    driver.tap(board->restartButton());
    EXPECT_FALSE(board->restartButton()->isEnabled()) << "off until the cards can be picked again";
    advance(0.5);
    // Calls the handler directly, bypassing the disabled button, to model a tap that got through
    // before the button turned off.
    board->restartButtonClick();  // a second tap that reached it anyway
    // 3.1 s more. Together with the 0.5 s at the line above the handler call, that is 3.6 s after
    // the first tap.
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
    // Records the order, then marks the publisher busy. From then on props_takesOrderNow answers
    // false until a test resets paying.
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
        // The default order answer carries order id S1. Tests that probe bad ids replace it.
        setReply("/neworder/index", R"({"code":200,"data":{"order_id":"S1","remark":"r1"}})");
        // The delegate is installed before any window opens, so every order goes through
        // PayingDelegate.
        sdk().setDelegate(paying);
    }
    // The gift centre on the privilege menu, and its buy button.
    std::shared_ptr<ui::Button> buyButton() {
        // Returns null if the gift centre does not open or its feature cell is not a privilege
        // cell. A hidden buy button is only reported, not fatal.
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
    // A second touch-up sent straight to the disabled button. The count of one after the wait
    // shows it placed nothing.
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
    // Each entry is spliced into the reply as raw JSON: an object, an array, a bool, a two-space
    // string, null, and an integer above the largest signed 64-bit value.
    const char* const ids[] = {R"({"a":1})", R"(["S1"])", "true", R"("  ")", "null", "12345678901234567890",
                               // Doubles of 2^53 and more: 2^53 + 1 reads as 2^53.
                               "9007199254740992.0", "9007199254740993.0"};
    // A running total, so each wait targets the next cumulative count. For example, the third id
    // waits for 3 requests.
    int sent = 0;
    for (const char* id : ids) {
        SCOPED_TRACE(id);
        // Cleared each round, so lastText reflects only the current id's reply.
        ui::HUDRecorder::shared().clear();
        setReply("/neworder/index", std::string(R"({"code":200,"data":{"remark":"r1","order_id":)") + id +
                                        "}}");
        buy->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        waitForRequests("/neworder/index", ++sent);
        // Checked every round: no id so far has reached the delegate.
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
    // Points the mall's server root through the cutter, so the menu load and the order share its
    // kept-alive connection.
    foundation::Settings::shared().set("mall.serverRoot", front.baseUrl() + "/mall");
    front.cutReusedRequestsTo("/neworder/index");
    auto buy = buyButton();
    ASSERT_TRUE(buy);
    buy->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    waitForRequests("/neworder/index", 1);
    settle();
    EXPECT_EQ(front.cuts(), 1) << "the order went out on a reused connection";
    // The server counted the order once, so the cut order was not sent again on a fresh
    // connection.
    EXPECT_EQ(orders(), 1) << "one order reached the server";
    EXPECT_TRUE(paying->orders.empty());
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), "连接丢失，请稍后重试！") << "the player is told";
    EXPECT_TRUE(buy->isEnabled());
}

// A price the pay centre would refuse places no mall order: the player is told at once.
TEST_F(MallOrderTapsTest, APriceThatIsNoPlainAmountPlacesNoOrder) {
    for (const char* price :
         {R"(" 6 ")", R"("６")", R"("٦")", R"("1e1")", R"("+6")", R"("6元")", "-6", R"("0")", "0", R"("0.00")"}) {
        SCOPED_TRACE(price);
        ui::HUDRecorder::shared().clear();
        setReply("/newmenu/index",
                 std::string(R"({"code":200,"data":{"menu_id":"4","menu_info":{"list":[{"id":"41",)") +
                     R"("title":"黄金特权","is_open":0,"is_get":0,"is_buy":0,"refresh_time":0,)" +
                     R"("total_money":)" + price + R"(,"items":[]}]}}})");
        // A fresh gift centre for each price, removed at the end of the round, so each price is
        // read by a newly loaded page.
        gifts = open<mall::ZelJHPropsGiftsView>("1", false, {"4"});
        ASSERT_TRUE(gifts);
        auto cell = std::dynamic_pointer_cast<mall::ZelJHPrivilegeCell>(featureCell(*gifts->rightDataVC()));
        ASSERT_TRUE(cell);
        cell->buyBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        settle();
        EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"),
                  mall::ZelJHPropsGiftsViewModel::kBadMoneyMessage);
        gifts->removeFromSuperview();
    }
    // Checked once after all ten prices: none of them reached the server or the delegate.
    EXPECT_EQ(orders(), 0);
    EXPECT_TRUE(paying->orders.empty());
}

// The gift centre's claims against a slow network: the claim is answered at once, the
// reload that shows it claimed only when the test lets the server answer.
class MallClaimTapsTest : public MallWindowTest {
protected:
    void SetUp() override {
        MallWindowTest::SetUp();
        mall::registerWelfare();
        // Empty shop answers, so the pages that load them open without content.
        setReply("/shop/index", R"({"code":200,"data":[]})");
        setReply("/shop/gift", R"({"code":200,"data":[]})");
    }
    static std::string menu(const std::string& id, const std::string& list) {
        // Wraps a list body in a menu answer with day_gift_get 1 and a total_money of "128". An
        // empty list gives a menu with no levels, as the sign-in case uses.
        return R"({"code":200,"msg":"success","data":{"menu_id":")" + id +
               R"(","title":"菜单","day_gift_get":1,)" + R"("menu_info":{"total_money":"128","list":[)" +
               list + "]}}}";
    }
    // For example, level("41", 0, 1, 1) gives is_open 0, is_get 1 and is_buy 1, which is the
    // claimed form of the gold case.
    static std::string level(const std::string& id, int open, int get, int buy) {
        return R"({"id":")" + id +
               R"(","title":"档位","total_money":"30","refresh_time":0,"items":[],"is_open":)" +
               std::to_string(open) + R"(,"is_get":)" + std::to_string(get) + R"(,"is_buy":)" +
               std::to_string(buy) + "}";
    }
    // One first-week tier, f1 priced "30", whose is_get is the only field varied.
    static std::string week(int get) {
        return R"({"id":"w1","title":"首周累充","total_money":"128","refresh_time":0,"list":[{"full_id":"f1",)"
               R"("title":"一档","total_money":"30","is_open":1,"items":[],"is_get":)" +
               std::to_string(get) + "}]}";
    }
    static std::string coins(int today) {
        // Days d1 and d2 are status 2 and d4 is 0. Only d3, the third day, varies; it matches
        // index 2 in signInButton.
        return R"({"code":200,"data":{"coins":"120","gift":[{"gift_id":"d1","gift_status":2},)"
               R"({"gift_id":"d2","gift_status":2},{"gift_id":"d3","gift_status":)" +
               std::to_string(today) + R"(},{"gift_id":"d4","gift_status":0}]}})";
    }
};

TEST_F(MallClaimTapsTest, ASecondTapBeforeTheReloadedPageShowsTheClaimClaimsNothing) {
    using Find = std::function<std::shared_ptr<ui::Button>(mall::ZelFeatureCell&)>;
    const Find privilegeButton = [](mall::ZelFeatureCell& cell) {
        auto* offer = dynamic_cast<mall::ZelJHPrivilegeCell*>(&cell);
        // Each finder returns null when the cell is not the type it expects, so a wrong page fails
        // at ASSERT_TRUE(button).
        return offer ? offer->getBtn() : nullptr;
    };
    const Find tierButton = [](mall::ZelFeatureCell& cell) -> std::shared_ptr<ui::Button> {
        auto* offer = dynamic_cast<mall::ZelTotalChargeCell*>(&cell);
        if (!offer) return nullptr;
        // Lays out the table first so that row 0 has a cell to return.
        offer->tableView()->layoutIfNeeded();
        auto row = std::dynamic_pointer_cast<mall::ZelTCChildCell>(
            offer->tableView()->cellForRowAtIndexPath({0, 0}));
        return row ? row->getBtn() : nullptr;
    };
    const Find signInButton = [](mall::ZelFeatureCell& cell) -> std::shared_ptr<ui::Button> {
        auto* page = dynamic_cast<mall::ZelDayWelfareCell*>(&cell);
        // Only a page with exactly four day buttons is accepted, and the third is taken.
        return page && page->numsArray().size() == 4 ? page->numsArray()[2] : nullptr;
    };
    const auto title = [](ui::Button& button) {
        // Day buttons show their state in statusLabel. Other buttons use the attributed title, or
        // an empty string when it has none.
        if (auto* day = dynamic_cast<mall::ZelDayChildBtn*>(&button)) return day->statusLabel()->text();
        auto text = button.attributedTitleForState(ui::ControlStateNormal);
        return text ? text->string() : std::string();
    };
    struct Case {
        const char* name;
        std::string menuId, unclaimed, claimed;
        const char* path;
        const char* told;
        Find button;
        const char* claimedTitle;
    };
    // Each case's two menus differ only in is_get. For sign-in the menus are identical, and the
    // claim shows through coins(2) instead.
    const Case cases[] = {
        {"黄金特权 立即领取", "4", menu("4", level("41", 0, 0, 1)), menu("4", level("41", 0, 1, 1)),
         "/getprop/privilege4", "领取成功", privilegeButton, "已领取"},
        {"白银特权 一键领取", "3", menu("3", level("31", 1, 0, 0)), menu("3", level("31", 1, 1, 0)),
         "/getprop/privilege", "领取成功", privilegeButton, "已领取"},
        {"累计充值 领取", "6", menu("6", week(0)), menu("6", week(1)), "/getprop/cumulative", "领取成功",
         tierButton, "已领取"},
        {"每日签到", "9", menu("9", ""), menu("9", ""), "/shop/signin", "签到成功", signInButton, "已签到"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::HUDRecorder::shared().clear();
        setReply("/newmenu/index", c.unclaimed);
        setReply("/shop/coins", coins(1));
        setReply(c.path, R"({"code":200,"msg":"success","data":{}})");
        auto gifts = open<mall::ZelJHPropsGiftsView>("1", false, {c.menuId});
        ASSERT_TRUE(gifts);
        settle();
        driver.layout();
        auto cell = featureCell(*gifts->rightDataVC());
        ASSERT_TRUE(cell);
        auto button = c.button(*cell);
        ASSERT_TRUE(button);

        // From now on the page's reload is slow; it then shows the claim.
        auto gate = std::make_shared<testsupport::ReplyGate>();
        devserver::ScriptedReply reloaded;
        reloaded.json = c.claimed;
        standIn().setHandler("/newmenu/index", [gate, reloaded](const devserver::RecordedRequest&) {
            gate->wait();
            return reloaded;
        });
        // From the claim on, day d3 reads status 2.
        setReply("/shop/coins", coins(2));
        // Baselines taken just before the tap, so the checks below count only this case's claim
        // and reload.
        const int claims = standIn().count(c.path), reloads = loads();
        ASSERT_TRUE(driver.tap(button));
        // Waits up to 10 s for the success toast and for a reload to have begun. That reload is
        // held at the gate, so the page still shows the unclaimed button.
        ASSERT_TRUE(foundation::RunLoop::main().runUntil(
            [&] { return ui::HUDRecorder::shared().lastText("error") == c.told && loads() > reloads; },
            10.0));
        advance(5);  // the toast, which takes touches while it shows, goes
        // A second tap while the reload is held. The claim count after the gate opens must still
        // be one above the baseline.
        driver.tap(button);
        gate->open();
        settle();
        advance(1);
        settle();
        EXPECT_EQ(standIn().count(c.path), claims + 1) << "one claim";
        driver.layout();
        // The button is fetched again from the current feature cell after the reload, rather than
        // reusing the earlier pointer.
        if (auto shown = c.button(*featureCell(*gifts->rightDataVC())))
            EXPECT_EQ(title(*shown), c.claimedTitle);
        else
            ADD_FAILURE() << "no button after the reload";
        // Closed each round, so the next case opens its own gift centre.
        gifts->closeClick();
        settle();
    }
}

}  // namespace
}  // namespace malltest
