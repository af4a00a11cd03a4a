// The infinite-recharge offer (menu 20) in the gift centre, on the manual clock against
// the mall server's stand-in: the tier layout, the timed round with its requests and
// popups, its resets, the progress bar and the rules popup.
#include <gtest/gtest.h>

#include <set>

#include "platform/ui/Application.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/core/views/ZelJHVoucherRuleView.h"
#include "sdk/mall/gifts/GiftsFixture.h"
#include "sdk/mall/gifts/ZelJHInfiniteRechargeCell.h"
#include "sdk/mall/gifts/ZelJHInfiniteRechargePopView.h"
#include "sdk/mall/gifts/ZelJHInfiniteViews.h"
#include "sdk/mall/gifts/ZelJHPropsGiftsView.h"
#include "sdk/mall/gifts/ZelJHRightBaseController.h"
#include "sdk/mall/gifts/ZelPorContentViewController.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace malltest {
namespace {

using mall::ZelInfiniteRound;
using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;

// Builds a Value array from mixed entries, so amounts can be numbers or texts such as 88 and "88".
Value amounts(const std::vector<Value>& list) {
    Value out = Value::array();
    for (const auto& v : list) out.append(v);
    return out;
}

// Two online-time rules; recharge rules of 100 (and 500 when `morePay`).
Value config(const Value& moneyList, long select, long nums = 3, bool morePay = false) {
    // The online-time rules carry is_get 1 and 3 and the first recharge rule is_get 2; the rules
    // popup test reads these as row status images.
    Value time = Value::array();
    time.append(Value::dictionary({{"online_times", 30}, {"get_nums", 2}, {"is_get", 1}}));
    time.append(Value::dictionary({{"online_times", 60}, {"get_nums", 3}, {"is_get", 3}}));
    Value pay = Value::array();
    pay.append(Value::dictionary({{"total_money", 100}, {"get_nums", 1}, {"is_get", 2}}));
    // morePay adds a 500 rule, so the pay tab grows from one row to two after the claim's reload.
    if (morePay) pay.append(Value::dictionary({{"total_money", 500}, {"get_nums", 5}, {"is_get", 0}}));
    // nums is the chance count shown in countLabel, select_money picks which tiers light up, and
    // rules is the text the rule button shows.
    return Value::dictionary({{"nums", nums},
                              {"select_money", select},
                              {"money_list", moneyList},
                              {"rules", "刷充规则"},
                              {"online_time_rules", time},
                              {"pay_rules", pay}});
}

Value menuData(const Value& cfg) {
    // Menu 20 with its config nested under menu_info.config, the same shape the layout tests hand
    // to featureModelForMenuID directly.
    return Value::dictionary({{"menu_id", "20"},
                              {"title", "无限刷充"},
                              {"rule_1", "点击档位刷充"},
                              {"menu_info", Value::dictionary({{"config", cfg}})}});
}

std::string menuReply(const Value& cfg) {
    return Value::dictionary({{"code", 200}, {"data", menuData(cfg)}}).toJSON();
}

class InfiniteRechargeTest : public GiftsTest {
protected:
    void SetUp() override {
        GiftsTest::SetUp();
        mall::registerGiftCentre();
        // The default menu offers amounts 6, 30, 50 and 98 with 50 selected and 3 chances.
        setReply("/boot/redlist", redlistReply({}));
        setReply("/newmenu/index", menuReply(config(amounts({6, 30, 50, 98}), 50)));
        setReply("/infinitebrush/start", R"({"code":200,"msg":"ok"})");
        // The end msg acts as a factor on the selected amount: 50 × 3 gives the ￥150 the round
        // tests expect, whatever the number of taps.
        setReply("/infinitebrush/end", R"({"code":200,"msg":"3"})");
        setReply("/infinitebrush/getall", R"({"code":200,"msg":"ok"})");
    }

    // Opens the gift centre on menu 20 and returns its feature cell, recording its reports
    // (still handed to the window).
    ZelInfiniteRound* open(bool portrait = false) {
        // The screen is turned before the window is made, so the portrait skin is drawn at
        // portrait scale.
        if (portrait) GiftsTest::portrait();
        window_ = mall::ZelPropsClasses::makeWindow("1", portrait);
        auto* gifts = dynamic_cast<mall::ZelPropsGiftsWindow*>(window_.get());
        // A window that is not a gifts window yields null, which every caller asserts against.
        if (!gifts) return nullptr;
        gifts->setUserInfo(role());
        // Only menu 20 is listed, so row 0 of the content table holds its feature cell.
        gifts->setMenuInfo(entries({"20"}));
        gifts->showWithIndex(0);
        settle();
        return currentCell();
    }
    ZelInfiniteRound* currentCell() {
        auto* gifts = dynamic_cast<mall::ZelPropsGiftsWindow*>(window_.get());
        // The portrait skin keeps its table under dataVC and the landscape one under rightDataVC;
        // both are read as the same content controller type.
        auto content = gifts->isPortraitSkin() ? std::static_pointer_cast<mall::ZelContentTableController>(
                                                     static_cast<mall::ZelJHPorPropsGiftsView*>(gifts)->dataVC())
                                               : std::static_pointer_cast<mall::ZelContentTableController>(
                                                     static_cast<mall::ZelJHPropsGiftsView*>(gifts)->rightDataVC());
        // Tests call this again after each menu reload and go on with the cell it returns then.
        cell_ = std::dynamic_pointer_cast<mall::ZelFeatureCell>(content->tableView()->cellForRowAtIndexPath({0, 0}));
        if (!cell_) return nullptr;
        auto prior = cell_->eventHandlerBlock();
        // Each cell is wrapped once, since wrapping it again would record every report twice; the
        // earlier handler is still called, so the window keeps acting on reports, e.g. reloading
        // the menu on "1:20".
        if (!recording_.count(cell_.get())) {
            recording_.insert(cell_.get());
            cell_->setEventHandlerBlock([this, prior](long type, const mall::ZelPropsEventData& data) {
                // Reports are kept as "type:value": type 1 with value 20 becomes "1:20".
                events.push_back(std::to_string(type) + ":" + data.value.stringValue());
                if (prior) prior(type, data);
            });
        }
        return dynamic_cast<ZelInfiniteRound*>(cell_.get());
    }
    // The spinning highlight of a tier, if it has one.
    static std::shared_ptr<ui::ImageView> light(const ui::View& tier) {
        // Only direct subviews are searched, and the first image showing the chooselight picture
        // counts; null means the tier is not lit.
        for (const auto& sub : tier.subviews())
            if (auto image = std::dynamic_pointer_cast<ui::ImageView>(sub))
                if (nameOf(image->image()) == "ZelFUNSDK.bundle/gifts/Infinite_chooselight") return image;
        return nullptr;
    }
    std::shared_ptr<mall::ZelJHPopTipsView> tips() const {
        // Popups are found by class name and come back null when none is showing, so these double
        // as presence checks.
        return driver.find<mall::ZelJHPopTipsView>("ZelJHPopTipsView");
    }
    std::shared_ptr<mall::ZelJHInfiniteSuccessView> success() const {
        return driver.find<mall::ZelJHInfiniteSuccessView>("ZelJHInfiniteSuccessView");
    }
    std::shared_ptr<mall::ZelJHInfiniteRechargePopView> rules() const {
        return driver.find<mall::ZelJHInfiniteRechargePopView>("ZelJHInfiniteRechargePopView");
    }
    void tapTier(ZelInfiniteRound& cell, int times = 1) {
        // Taps whatever selectedBtn is (in portrait a view inside the selected tier) and settles
        // once after all the taps.
        for (int i = 0; i < times; ++i) driver.tap(cell.selectedBtn());
        settle();
    }
    // Confirms a round and runs its countdown: the cell is in its tap phase afterwards.
    void playToTapPhase(ZelInfiniteRound& cell) {
        tapTier(cell);
        // A fatal assertion here returns only from this helper; the caller's later checks then
        // fail on their own.
        ASSERT_TRUE(tips());
        driver.tap(tips()->sureBtn());
        settle();
        waitForRequests("/infinitebrush/start", standIn().count("/infinitebrush/start"));
        // Six one-second ticks: five step the countdown images from start6 to start1, and the
        // sixth hides them and enters the tap phase (step 2).
        for (int s = 0; s < 6; ++s) advance(1);
        settle();
        ASSERT_EQ(cell.step(), 2);
    }
    // Reports recorded from the wrapped cells, in order.
    std::vector<std::string> events;
    std::shared_ptr<mall::ZelPropsWindow> window_;
    // Keeps the current cell alive; the tap-phase test drops it together with window_ so that only
    // the running round holds the cell.
    std::shared_ptr<mall::ZelFeatureCell> cell_;
    // Addresses of the cells currentCell has already wrapped.
    std::set<mall::ZelFeatureCell*> recording_;
};

// Landscape puts four tiers on the first row and all the rest on the second, 109 units apart (104
// wide plus 5) and 120 down (115 plus 5); portrait puts two to a row, 145 apart and 118 down, and
// draws no more than six, so a seventh amount gets no tier.
TEST_F(InfiniteRechargeTest, TiersLieFourThenTheSecondRowInLandscapeAndTwoToARowInPortrait) {
    struct Case {
        bool portrait;
        std::vector<Value> list;
        std::vector<ui::Point> origins;  // design units
    } cases[] = {
        {false, {1, 2, 3, 4, 5, 6}, {{0, 0}, {109, 0}, {218, 0}, {327, 0}, {0, 120}, {109, 120}}},
        {false, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {{0, 0}, {109, 0}, {218, 0}, {327, 0}, {0, 120}, {109, 120}, {218, 120},
                                              {327, 120}, {436, 120}}},
        {true, {1, 2, 3, 4, 5, 6, 7}, {{0, 0}, {145, 0}, {0, 118}, {145, 118}, {0, 236}, {145, 236}}},
        {true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.portrait ? "portrait " : "landscape ") + std::to_string(c.list.size()));
        // Expected origins are in design units and are scaled by the skin's own function:
        // landscape tier 5 lands at scale(0), scale(120).
        auto scale = c.portrait ? &ZelJHPortraitScale : &ZelJHLandscapeScale;
        if (c.portrait) portrait(); else landscape();
        std::shared_ptr<mall::ZelFeatureCell> cell;
        if (c.portrait) cell = ui::make<mall::ZelJHPorInfiniteRechargeCell>(ui::TableViewCellStyle::Default, "c");
        else cell = ui::make<mall::ZelJHInfiniteRechargeCell>(ui::TableViewCellStyle::Default, "c");
        // The cell is bound from a cache keyed by menu id.
        mall::ZelFeatureCell::ModelCache data{
            {"20", mall::ZelJHPropsGiftsViewModel::featureModelForMenuID("20", menuData(config(amounts(c.list), 0)))}};
        cell->binDataWithEvent("20", data, 0);
        auto* round = dynamic_cast<ZelInfiniteRound*>(cell.get());
        std::vector<ui::Point> origins;
        for (const auto& sub : round->propView()->subviews())
            if (auto tier = std::dynamic_pointer_cast<mall::ZelJHInfiniteBtn>(sub)) {
                origins.push_back(tier->frame().origin);
                // With select_money 0 no tier matches, so every tier refuses taps and selectedBtn
                // stays null.
                EXPECT_FALSE(tier->isUserInteractionEnabled());
                EXPECT_EQ(tier->frame().size, (ui::Size{scale(104), scale(115)}));
            }
        ASSERT_EQ(origins.size(), c.origins.size());
        for (std::size_t i = 0; i < origins.size(); ++i) {
            EXPECT_DOUBLE_EQ(origins[i].x, scale(c.origins[i].x)) << i;
            EXPECT_DOUBLE_EQ(origins[i].y, scale(c.origins[i].y)) << i;
        }
        EXPECT_FALSE(round->selectedBtn());
    }
}

TEST_F(InfiniteRechargeTest, EachCellPlacesItsViewsByTheScreenItIsDrawnOn) {
    // A skin's second cell, drawn after the screen turned, takes the scale of that screen.
    for (bool portraitSkin : {false, true}) {
        for (bool portraitScreen : {false, true}) {
            SCOPED_TRACE(std::string(portraitSkin ? "portrait skin, " : "landscape skin, ") +
                         (portraitScreen ? "portrait screen" : "landscape screen"));
            if (portraitScreen) portrait(); else landscape();
            std::shared_ptr<mall::ZelFeatureCell> cell;
            if (portraitSkin) cell = ui::make<mall::ZelJHPorInfiniteRechargeCell>(ui::TableViewCellStyle::Default, "c");
            else cell = ui::make<mall::ZelJHInfiniteRechargeCell>(ui::TableViewCellStyle::Default, "c");
            auto& round = dynamic_cast<ZelInfiniteRound&>(*cell);
            const ui::Rect counts = round.countsBgView()->frame();
            // The expected rect is computed after the screen turned, so the skin alone picks the
            // design rect while both sides use the current screen's scale.
            const ui::Rect expected = portraitSkin ? publisher::ZelJHPortraitRect(260, 35, 80, 26)
                                                   : publisher::ZelJHLandscapeRect(15, 58, 80, 26);
            EXPECT_NEAR(counts.origin.x, expected.origin.x, 1e-9);
            EXPECT_NEAR(counts.origin.y, expected.origin.y, 1e-9);
            EXPECT_NEAR(counts.size.width, expected.size.width, 1e-9);
        }
    }
}

TEST_F(InfiniteRechargeTest, AHugeAmountListDrawsAtMostAHundredTiers) {
    // 100000 amounts of 6, all equal to select_money 6; drawing stops at 100.
    std::vector<Value> list(100000, Value(6));
    auto cell = ui::make<mall::ZelJHInfiniteRechargeCell>(ui::TableViewCellStyle::Default, "c");
    mall::ZelFeatureCell::ModelCache data{
        {"20", mall::ZelJHPropsGiftsViewModel::featureModelForMenuID("20", menuData(config(amounts(list), 6)))}};
    cell->binDataWithEvent("20", data, 0);
    std::size_t tiers = 0;
    for (const auto& sub : cell->propView()->subviews())
        if (std::dynamic_pointer_cast<mall::ZelJHInfiniteBtn>(sub)) ++tiers;
    EXPECT_EQ(tiers, 100u);
}

TEST_F(InfiniteRechargeTest, TheSelectedAmountIsHighlightedPointedAtAndNamedAsItCame) {
    for (bool portrait : {false, true}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        auto* cell = open(portrait);
        ASSERT_TRUE(cell);
        // 88 as a number and as a text; the two 50s are both preselected.
        setReply("/newmenu/index", menuReply(config(amounts({88, "88", 50, 6, "50"}), 50)));
        events.clear();
        // A pay success makes the window reload the menu, which rebinds the cell.
        foundation::NotificationCenter::defaultCenter().post(mall::kZelPropsPaySuccessNotification);
        waitForRequests("/newmenu/index", standIn().count("/newmenu/index"));
        cell = currentCell();
        std::vector<std::shared_ptr<mall::ZelJHInfiniteBtn>> tiers;
        for (const auto& sub : cell->propView()->subviews())
            if (auto tier = std::dynamic_pointer_cast<mall::ZelJHInfiniteBtn>(sub)) tiers.push_back(tier);
        ASSERT_EQ(tiers.size(), 5u);
        // The number 88 and the text "88" both read "88元".
        EXPECT_EQ(tiers[0]->name()->text(), "88元");
        EXPECT_EQ(tiers[1]->name()->text(), "88元");
        std::vector<bool> lit;
        for (const auto& tier : tiers) lit.push_back(light(*tier) && tier->isUserInteractionEnabled());
        // The number 50 at index 2 and the text "50" at index 4 both match select 50, so both are
        // lit and take taps.
        EXPECT_EQ(lit, (std::vector<bool>{false, false, true, false, true}));
        auto scale = portrait ? &ZelJHPortraitScale : &ZelJHLandscapeScale;
        // The pointer and the tapped tier end on the later 50 (index 4).
        const ui::Rect pointer = portrait ? ui::Rect{scale(162), scale(236 + 190), scale(60), scale(55)}
                                          : ui::Rect{scale(109 * 4 - 307), scale(200), scale(60), scale(55)};
        // The pointer follows the last match: in landscape x = 109 × 4 − 307 = 129 at y 200, under
        // the fifth tier; in portrait x 162 at y 236 + 190 = 426, under the third row.
        EXPECT_EQ(cell->pointImg()->frame(), pointer);
        EXPECT_TRUE(cell->pointImg()->layer().animationForKey("positionAnimation"));
        // The portrait selectedBtn is a view inside the tier, while the landscape one is the tier
        // itself.
        if (portrait) EXPECT_EQ(cell->selectedBtn()->superview(), tiers[4].get());
        else EXPECT_EQ(cell->selectedBtn().get(), tiers[4].get());
        EXPECT_TRUE(light(*tiers[4])->layer().animationForKey("rotateAnimation"));
        // Dismissed so that the next skin opens a fresh window.
        window_->dissmiss();
        settle();
    }
}

TEST_F(InfiniteRechargeTest, ARoundConfirmsStartsCountsDownCountsTapsAndShowsTheProduct) {
    auto* cell = open();
    ASSERT_TRUE(cell);
    tapTier(*cell);
    ASSERT_TRUE(tips());
    EXPECT_EQ(tips()->content()->text(), "倒计时5秒之后, 点击充值档位5秒, 确认是否开始! ");
    // isStart is already set while the confirmation is open, before any request goes out.
    EXPECT_TRUE(cell->isStart());
    // Taps while the confirmation is open change nothing.
    cell->tierTap();
    EXPECT_EQ(driver.findAllByClass("ZelJHPopTipsView").size(), 1u);

    int loadsBefore = standIn().count("/newmenu/index");
    driver.tap(tips()->sureBtn());
    settle();
    waitForRequests("/infinitebrush/start", 1);
    // The start carries remarks "1", menu 20 and good_id 1.
    EXPECT_EQ(standIn().lastRequest("/infinitebrush/start")->field("remarks"), "1");
    EXPECT_EQ(standIn().lastRequest("/infinitebrush/start")->field("menu_id"), "20");
    EXPECT_EQ(standIn().lastRequest("/infinitebrush/start")->field("good_id"), "1");
    EXPECT_FALSE(tips());
    // The accepted start reloads the menu; the round lives on in the rebound cell.
    waitForRequests("/newmenu/index", loadsBefore + 1);
    // The cell reported "1:20", which drove the reload.
    EXPECT_EQ(events, std::vector<std::string>{"1:20"});
    cell = currentCell();
    EXPECT_TRUE(cell->isStart());
    EXPECT_FALSE(cell->startImg()->isHidden());
    std::vector<std::string> images{nameOf(cell->startImg()->image())};
    // Each second swaps the countdown image and ignores tierTap, so process stays 0.
    for (int s = 1; s <= 5; ++s) {
        // Taps during the countdown are ignored.
        cell->tierTap();
        advance(1);
        settle();
        images.push_back(nameOf(cell->startImg()->image()));
    }
    EXPECT_EQ(cell->process(), 0);
    EXPECT_EQ(images, (std::vector<std::string>{
                          "ZelFUNSDK.bundle/gifts/Infinite_start6", "ZelFUNSDK.bundle/gifts/Infinite_start5",
                          "ZelFUNSDK.bundle/gifts/Infinite_start4", "ZelFUNSDK.bundle/gifts/Infinite_start3",
                          "ZelFUNSDK.bundle/gifts/Infinite_start2", "ZelFUNSDK.bundle/gifts/Infinite_start1"}));
    // The sixth second hides the countdown and enters the tap phase, step 2.
    advance(1);
    settle();
    EXPECT_TRUE(cell->startImg()->isHidden());
    EXPECT_EQ(cell->step(), 2);

    // 35 taps give step 3 and process 35; the bar stops at the full 326 units, which it reaches at
    // 30 taps.
    tapTier(*cell, 35);
    EXPECT_EQ(cell->step(), 3);
    EXPECT_EQ(cell->process(), 35);
    EXPECT_FALSE(cell->tipsImg()->isHidden());
    EXPECT_DOUBLE_EQ(cell->progressImg()->frame().size.width, ZelJHLandscapeScale(326));
    // The tap hint hides after 0.2 s, while the end waits until 5 s of the tap phase have passed
    // (0.2 + 4.8).
    advance(0.2);
    settle();
    EXPECT_TRUE(cell->tipsImg()->isHidden());
    EXPECT_EQ(standIn().count("/infinitebrush/end"), 0);
    advance(4.8);
    waitForRequests("/infinitebrush/end", 1);
    // remarks carries the tap count, 35.
    EXPECT_EQ(standIn().lastRequest("/infinitebrush/end")->field("remarks"), "35");
    ASSERT_TRUE(success());
    EXPECT_EQ(success()->moneyLabel()->text(), "￥150");

    // Closing the success popup resets the round: step 1, no start, no taps, an empty bar, and the
    // selected tier takes taps again.
    driver.tap(success()->sureBtn());
    settle();
    EXPECT_FALSE(success());
    EXPECT_EQ(cell->step(), 1);
    EXPECT_FALSE(cell->isStart());
    EXPECT_EQ(cell->process(), 0);
    EXPECT_DOUBLE_EQ(cell->progressImg()->frame().size.width, 0);
    EXPECT_TRUE(cell->selectedBtn()->isUserInteractionEnabled());
}

TEST_F(InfiniteRechargeTest, ATapPhaseWithoutTapsSendsOneAndAFactorWithoutANumberShowsZero) {
    // A code given as the text "200" still counts as accepted; msg "x3" has no number, so the
    // factor is 0 and 50 × 0 shows ￥0.
    setReply("/infinitebrush/end", R"({"code":"200","msg":"x3"})");
    auto* cell = open();
    ASSERT_TRUE(cell);
    playToTapPhase(*cell);
    cell = currentCell();
    advance(5);
    waitForRequests("/infinitebrush/end", 1);
    // A phase with no taps still sends remarks "1".
    EXPECT_EQ(standIn().lastRequest("/infinitebrush/end")->field("remarks"), "1");
    ASSERT_TRUE(success());
    EXPECT_EQ(success()->moneyLabel()->text(), "￥0");
}

// The landscape bar grows 10 units per tap (29 taps give 290) and jumps to the full 326 at 30; the
// portrait bar grows 10.5 per tap (15 give 157.5 at x 6, 30 give 315 at x 0); the height stays 20
// in both.
TEST_F(InfiniteRechargeTest, TheProgressBarGrowsByTapsInEachSkin) {
    struct Case {
        bool portrait;
        int taps;
        ui::Rect design;  // the bar's frame in design units
    } cases[] = {
        {false, 1, {0, 0, 10, 20}},  {false, 29, {0, 0, 290, 20}}, {false, 30, {0, 0, 326, 20}},
        {true, 15, {6, 0, 157.5, 20}}, {true, 30, {0, 0, 315, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.portrait ? "portrait " : "landscape ") + std::to_string(c.taps));
        auto* cell = open(c.portrait);
        ASSERT_TRUE(cell);
        playToTapPhase(*cell);
        cell = currentCell();
        tapTier(*cell, c.taps);
        auto scale = c.portrait ? &ZelJHPortraitScale : &ZelJHLandscapeScale;
        const ui::Rect bar = cell->progressImg()->frame();
        EXPECT_NEAR(bar.origin.x, scale(c.design.origin.x), 1e-4);
        EXPECT_NEAR(bar.size.width, scale(c.design.size.width), 1e-4);
        EXPECT_NEAR(bar.size.height, scale(20), 1e-9);
        // Closes the window, lets 5 s end the tap phase (which runs on after closing), closes any
        // success popup, then resets the server and restores the replies the next case needs.
        window_->dissmiss();
        advance(5);
        settle();
        if (auto s = success()) s->dissmiss();
        settle();
        standIn().reset();
        setReply("/boot/redlist", redlistReply({}));
        setReply("/newmenu/index", menuReply(config(amounts({6, 30, 50, 98}), 50)));
        setReply("/infinitebrush/start", R"({"code":200,"msg":"ok"})");
        setReply("/infinitebrush/end", R"({"code":200,"msg":"3"})");
    }
}

TEST_F(InfiniteRechargeTest, ClosingTheWindowStopsACountdownButNotATapPhase) {
    auto* cell = open();
    ASSERT_TRUE(cell);
    tapTier(*cell);
    driver.tap(tips()->sureBtn());
    settle();
    waitForRequests("/infinitebrush/start", 1);
    window_->dissmiss();
    settle();
    // Twelve seconds cover a countdown and a full tap phase, yet a countdown cut short by closing
    // sends no end.
    for (int s = 0; s < 12; ++s) advance(1);
    settle();
    EXPECT_EQ(standIn().count("/infinitebrush/end"), 0);
    EXPECT_FALSE(success());

    cell = open();
    playToTapPhase(*cell);
    cell = currentCell();
    tapTier(*cell, 2);
    // Nothing but the round holds the cell now.
    window_->dissmiss();
    settle();
    // With window_ and cell_ dropped, the round alone keeps the cell; its end still reports 2 taps
    // and ￥150 (50 × 3).
    window_.reset();
    cell_.reset();
    settle();
    advance(5);
    waitForRequests("/infinitebrush/end", 1);
    EXPECT_EQ(standIn().lastRequest("/infinitebrush/end")->field("remarks"), "2");
    ASSERT_TRUE(success());
    EXPECT_EQ(success()->moneyLabel()->text(), "￥150");
}

TEST_F(InfiniteRechargeTest, ARefusedStartOrEndResetsTheRound) {
    struct Case {
        const char* path;
        const char* reply;
    } cases[] = {
        {"/infinitebrush/start", R"({"code":400,"msg":"次数不足"})"},
        {"/infinitebrush/end", R"({"code":500,"msg":"no"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        setReply(c.path, c.reply);
        auto* cell = open();
        ASSERT_TRUE(cell);
        tapTier(*cell);
        driver.tap(tips()->sureBtn());
        settle();
        waitForRequests("/infinitebrush/start", standIn().count("/infinitebrush/start"));
        // Eleven seconds cover the six-second countdown and the five-second tap phase, so the end
        // case reaches its end request.
        for (int s = 0; s < 11; ++s) advance(1);
        settle();
        cell = currentCell();
        EXPECT_EQ(cell->step(), 1);
        EXPECT_FALSE(cell->isStart());
        EXPECT_EQ(cell->process(), 0);
        EXPECT_TRUE(cell->selectedBtn()->isUserInteractionEnabled());
        EXPECT_FALSE(success());
        // The next tap asks again.
        tapTier(*cell);
        EXPECT_TRUE(tips());
        // Closing the confirmation leaves the round unstarted.
        driver.tap(tips()->closeBtn());
        settle();
        EXPECT_FALSE(cell->isStart());
        // Both cases run in one fixture, so the refused path answers code 200 again before the
        // next case; the end case needs an accepted start to get that far.
        setReply(c.path, R"({"code":200,"msg":"1"})");
        window_->dissmiss();
        settle();
    }
}

TEST_F(InfiniteRechargeTest, WithoutChancesATierTapOpensTheRulesPopupWhoseClaimReloadsTheMenu) {
    // A count below 0 is no chances either: no round is offered.
    setReply("/newmenu/index", menuReply(config(amounts({6, 50}), 50, -1)));
    auto* cell = open();
    ASSERT_TRUE(cell);
    tapTier(*cell);
    EXPECT_FALSE(tips());
    ASSERT_TRUE(rules());
    driver.tap(rules()->closeBtn());
    window_->dissmiss();
    settle();

    setReply("/newmenu/index", menuReply(config(amounts({6, 50}), 50, 0)));
    cell = open();
    ASSERT_TRUE(cell);
    // Zero chances show "0" in countLabel, and a tier tap then opens the rules popup instead of
    // the confirmation.
    EXPECT_EQ(cell->countLabel()->attributedText()->string(), "0");
    tapTier(*cell);
    EXPECT_FALSE(tips());
    auto popup = rules();
    ASSERT_TRUE(popup);
    EXPECT_FALSE(cell->isStart());

    // Reads one row's text and status image from the popup's table.
    auto rowText = [&](long row) {
        auto r = std::dynamic_pointer_cast<mall::ZelJHZelJHInfiniteSubCell>(
            popup->tableView()->cellForRowAtIndexPath({0, row}));
        return std::make_pair(r->contentLabel()->text(), nameOf(r->statusImage()->image()));
    };
    ASSERT_EQ(popup->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(rowText(0), std::make_pair(std::string("在线30分钟，可获得2次刷充机会。"),
                                         std::string("ZelFUNSDK.bundle/gifts/Infinite_status1")));
    // The second time rule, with is_get 3, shows the status0 image.
    EXPECT_EQ(rowText(1).second, "ZelFUNSDK.bundle/gifts/Infinite_status0");

    // The pay tab hides the time underline, shows the pay one and lists the single recharge rule
    // with status2.
    driver.tap(popup->payGetBtn());
    settle();
    EXPECT_FALSE(popup->timeTabSelected());
    EXPECT_TRUE(popup->timeline()->isHidden());
    EXPECT_FALSE(popup->payline()->isHidden());
    ASSERT_EQ(popup->tableView()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(rowText(0), std::make_pair(std::string("累充100元，可获得1次刷充机会。"),
                                         std::string("ZelFUNSDK.bundle/gifts/Infinite_status2")));

    // The claim: the popup's reload and the window's reload go out together.
    setReply("/newmenu/index", menuReply(config(amounts({6, 50}), 50, 0, true)));
    int loadsBefore = standIn().count("/newmenu/index");
    events.clear();
    driver.tap(popup->getBtn());
    waitForRequests("/newmenu/index", loadsBefore + 2);
    // The claim goes out with remarks "2" while the pay tab is showing, and the cell's "1:20"
    // report makes the window reload alongside the popup.
    EXPECT_EQ(standIn().lastRequest("/infinitebrush/getall")->field("remarks"), "2");
    EXPECT_EQ(events, std::vector<std::string>{"1:20"});
    // The popup stays on the pay tab and reloads in place: the same instance now lists two rules.
    EXPECT_EQ(popup->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(rules(), popup);

    // The cover swallows taps; the close button ends the popup.
    driver.tap(popup->coverView());
    settle();
    EXPECT_EQ(rules(), popup);
    driver.tap(popup->closeBtn());
    settle();
    EXPECT_FALSE(rules());
}

TEST_F(InfiniteRechargeTest, PopupsRunExactlyOneBlockOnceAndTheRulesButtonShowsTheRules) {
    int closed = 0, sure = 0;
    auto confirm = mall::ZelJHPopTipsView::create();
    confirm->setCloseBlock([&] { ++closed; });
    confirm->setSureBlock([&] { ++sure; });
    confirm->show();
    driver.tap(confirm->coverView());
    driver.tap(confirm->closeBtn());
    driver.tap(confirm->sureBtn());
    settle();
    // The cover tap does nothing and the close tap runs the close block and removes the view, so
    // the later sure tap runs nothing: (1, 0).
    EXPECT_EQ(std::make_pair(closed, sure), std::make_pair(1, 0));
    EXPECT_FALSE(confirm->superview());

    auto won = mall::ZelJHInfiniteSuccessView::create();
    // bindModel shows the amount with a ￥ prefix.
    won->bindModel("150");
    EXPECT_EQ(won->moneyLabel()->text(), "￥150");
    closed = 0;
    won->setCloseBlock([&] { ++closed; });
    won->show();
    driver.tap(won->sureBtn());
    driver.tap(won->closeBtn());
    settle();
    // The sure tap and the close tap together run the close block once.
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(won->superview());

    auto* cell = open();
    ASSERT_TRUE(cell);
    driver.tap(cell->ruleBtn());
    settle();
    auto ruleView = driver.find<mall::ZelJHVoucherRuleView>("ZelJHVoucherRuleView");
    ASSERT_TRUE(ruleView);
    // The rule button shows the config's rules text.
    EXPECT_EQ(ruleView->content()->text(), "刷充规则");
}

}  // namespace
}  // namespace malltest
