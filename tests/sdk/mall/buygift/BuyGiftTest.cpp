// The buy-gift turntable (menu 15) in both skins: the prize expansion, the draw cycle
// with its spin, popup and mail bar on the manual clock against the mall server's
// stand-in, binding, the daily gift, the count-reward rows and their claims.
#include "platform/ui/HUD.h"
#include "platform/ui/TestDriver.h"
#include "sdk/mall/core/views/ZelFloatTipView.h"
#include "sdk/mall/hall/HallFixture.h"
#include "sdk/mall/hall/ZelBugDescView.h"
#include "sdk/mall/hall/ZelBugTurnTableCell.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace malltest {
namespace {

using mall::ZelBugTurnTableCell;
using mall::ZelPorBugTurnTableCell;
using Landscape = mall::ZelBugTurnTable<mall::ZelPropsRightBaseCell>;

// Prize k gets amount k+1, so prizes(8) fills the eight wheel slots with amounts 1 to 8.
Value prizes(int count) {
    Value list = Value::array();
    for (int k = 0; k < count; ++k)
        list.append(Value::dictionary(
            {{"amount", k + 1}, {"mid", "m" + std::to_string(k)}, {"name", "奖" + std::to_string(k)}}));
    return list;
}

// get_nums is always 2. online_times is left out entirely when online is nil, which gives the row
// its other wording (see RowsShowTheirRuleAndButtonState).
Value rule(const std::string& id, const Value& online, long open, long got) {
    Value r = Value::dictionary({{"id", id}, {"get_nums", 2}, {"is_open", open}, {"is_get", got}});
    if (!online.isNil()) r.set("online_times", online);
    return r;
}

// Menu 15 with bugs_nums 4. The binding test expects that 4 as the remaining-draw count.
Value menuData(const Value& items, const Value& rules) {
    return Value::dictionary(
        {{"menu_id", "15"},
         {"rule_1", "买赠规则一"},
         {"rule_2", "买赠规则二"},
         {"day_gift_get", 0},
         {"menu_info",
          Value::dictionary(
              {{"list", Value::dictionary(
                            {{"id", "1"},
                             {"title", "充值送抽奖"},
                             {"bugs_nums", 4},
                             {"rules", rules},
                             {"items", items},
                             {"rare_items",
                              Value::dictionary({{"name", "神兽"}, {"amount", 1}, {"icon", ""}})}})}})}});
}

// A successful draw reply, with the won items under data.list.
std::string drawReply(const Value& list) {
    return Value::dictionary(
               {{"code", 200}, {"msg", "success"}, {"data", Value::dictionary({{"list", list}})}})
        .toJSON();
}

// Prizes with only an amount and a name, for draws whose expansion is under test.
Value amounts(std::initializer_list<long> values) {
    Value list = Value::array();
    int k = 0;
    for (long a : values)
        list.append(Value::dictionary({{"amount", a}, {"name", "奖" + std::to_string(k++)}}));
    return list;
}

class BuyGiftTest : public HallTest {
protected:
    // A reload's menu requests started by the last clock advance finish before the stand-in
    // goes.
    void TearDown() override {
        settle();
        HallTest::TearDown();
    }

    template <class Cell>
    std::shared_ptr<Cell> open(const Value& rules = Value::array(), bool portrait = false) {
        setReply("/newmenu/index", menuReply(menuData(prizes(8), rules)));
        hall = openHall({"15"}, portrait);
        if (!hall) return nullptr;
        auto cell = std::dynamic_pointer_cast<Cell>(contentCell(*hall));
        if (!cell) {
            ADD_FAILURE() << "no buy-gift cell";
            return nullptr;
        }
        record(*cell);
        return cell;
    }
    // Records the cell's reports; the window still gets them (and binds the cell again,
    // giving it its own block back, so the recorder is set again after each reload).
    void record(mall::ZelHallCell& cell) {
        // Captures the handler that is current at install time and forwards each event to it. Each
        // event is also logged as "type:value".
        cell.setEventHandlerBlock(
            [this, window = cell.eventHandlerBlock()](long type, const mall::ZelPropsEventData& d) {
                events.push_back(std::to_string(type) + ":" + d.value.stringValue());
                if (window) window(type, d);
            });
    }
    // Indexes of the highlighted slots, so a single lit slot reads as a one-element vector.
    static std::vector<int> highlighted(Landscape& cell) {
        std::vector<int> on;
        for (std::size_t i = 0; i < cell.welfarecellArray().size(); ++i)
            if (cell.welfarecellArray()[i]->isHighlighted()) on.push_back(static_cast<int>(i));
        return on;
    }
    // Runs the spin to its end.
    void spin() {
        // 32 steps. The draw test shows step n lighting slot n % 8, so 32 steps are four full
        // turns ending back on slot 0.
        for (int step = 0; step < 32; ++step) advance(Landscape::kStepInterval);
        settle();
    }
    std::shared_ptr<mall::ZelTurnTableGiftView> shownPopup() const {
        return driver.find<mall::ZelTurnTableGiftView>("ZelTurnTableGiftView");
    }

    // Taps controls and finds views such as the popup by name.
    ui::TestDriver driver;
    std::shared_ptr<mall::ZelHallWindow> hall;
    std::vector<std::string> events;
};

TEST_F(BuyGiftTest, WonItemsExpandIntoSingleUnitsUpToTheCap) {
    auto items = [](std::initializer_list<long> values) {
        std::vector<std::shared_ptr<mall::Items>> out;
        int k = 0;
        for (long a : values) {
            auto item = std::make_shared<mall::Items>();
            item->amount = a;
            item->name = "奖" + std::to_string(k++);
            out.push_back(item);
        }
        return out;
    };
    struct Case {
        std::vector<std::shared_ptr<mall::Items>> won;
        std::vector<long> expected;  // the entries' amounts
    } cases[] = {
        {items({3, 0}), {1, 1, 1}}, {items({0, -2}), {}},
        {items({2, 1}), {1, 1, 1}}, {items({98, 5, 1}), std::vector<long>(98, 1)},
        {items({500}), {500}},
    };
    // 5 more would pass the cap; the last unit still fits.
    cases[3].expected.push_back(5);
    // With {98,5,1}, the 98 expand to units; the 5 would pass the cap if expanded, so it stays as
    // one entry of 5; the 1 still expands.
    cases[3].expected.push_back(1);
    for (const Case& c : cases) {
        auto entries = Landscape::expandPrizes(c.won);
        std::vector<long> got;
        for (const auto& e : entries) got.push_back(e->amount);
        EXPECT_EQ(got, c.expected);
    }
    // The server's items keep their amounts.
    auto won = items({3});
    auto entries = Landscape::expandPrizes(won);
    EXPECT_EQ(won[0]->amount, 3);
    EXPECT_EQ(entries[2]->name.value_or(""), "奖0");
}

TEST_F(BuyGiftTest, ADrawSpinsToSlotZeroReloadsShowsThePrizesAndTheCloseRunsTheMailBar) {
    auto cell = open<ZelBugTurnTableCell>();
    ASSERT_TRUE(cell);
    // Before any draw the wheel rests on slot 0.
    EXPECT_EQ(highlighted(*cell), std::vector<int>{0});
    setReply("/getprop/bug", drawReply(amounts({2, 0, 1})));
    driver.tap(cell->lotteryBtn());
    waitForRequests("/getprop/bug", 1);
    EXPECT_EQ(standIn().lastRequest("/getprop/bug")->field("menu_id"), "15");
    // The draw button is locked once the request is under way.
    EXPECT_FALSE(cell->lotteryBtn()->isUserInteractionEnabled());
    ASSERT_TRUE(cell->startTimer());
    // tempGiftArray holds the three items as the server sent them, including the one of amount 0.
    EXPECT_EQ(cell->tempGiftArray().size(), 3u);
    // Taps while the wheel turns draw nothing.
    driver.tap(cell->lotteryBtn());
    for (int step = 1; step <= 32; ++step) {
        advance(Landscape::kStepInterval);
        // Step 32 lands back on slot 0, which is checked after settle.
        if (step < 32) EXPECT_EQ(highlighted(*cell), std::vector<int>{step % 8}) << step;
    }
    settle();
    EXPECT_FALSE(cell->startTimer());
    EXPECT_EQ(highlighted(*cell), std::vector<int>{0});
    // After the spin, a single type-1 event for menu 15 reaches the window, which reloads the
    // menu.
    EXPECT_EQ(events, std::vector<std::string>{"1:15"});
    EXPECT_EQ(standIn().count("/getprop/bug"), 1);
    auto popup = shownPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup, cell->popView());
    EXPECT_EQ(popup->type(), 15);
    // Amounts {2,0,1} give 1+1, nothing, and 1: three popup entries of amount 1 each.
    ASSERT_EQ(popup->dataArrM().size(), 3u);
    for (const auto& entry : popup->dataArrM()) EXPECT_EQ(entry->amount, 1);
    EXPECT_FALSE(cell->lotteryBtn()->isUserInteractionEnabled());

    // Closing: the draw button comes back and the mail bar fills three times.
    record(*cell);
    popup->dissmiss();
    settle();
    EXPECT_TRUE(cell->lotteryBtn()->isUserInteractionEnabled());
    EXPECT_FALSE(cell->mailBg()->isHidden());
    EXPECT_FALSE(cell->mailTips()->isHidden());
    // The mail bar is still showing at 1.4 s after the close and gone by 1.6 s, with the progress
    // fill back to zero width.
    advance(1.4);
    EXPECT_FALSE(cell->mailBg()->isHidden());
    advance(0.2);
    EXPECT_TRUE(cell->mailBg()->isHidden());
    EXPECT_TRUE(cell->mailTips()->isHidden());
    EXPECT_DOUBLE_EQ(cell->progressBg()->frame().size.width, 0);
}

TEST_F(BuyGiftTest, DrawingAgainFromThePopupLocksItsButtonAndRunsNoMailBar) {
    auto cell = open<ZelBugTurnTableCell>();
    ASSERT_TRUE(cell);
    setReply("/getprop/bug", drawReply(amounts({1})));
    driver.tap(cell->lotteryBtn());
    waitForRequests("/getprop/bug", 1);
    spin();
    auto first = cell->popView();
    ASSERT_TRUE(first);

    // The popup's draw-again takes effect 1 s after the tap; while the request runs both
    // buttons are off.
    record(*cell);
    first->sureBtnClick();
    // kMoreDelay is the delay between the popup's draw-again tap and the draw.
    advance(mall::ZelTurnTableGiftView::kMoreDelay);
    settle();
    waitForRequests("/getprop/bug", 2);
    // The old popup is off screen, but its button stays locked until the new spin ends.
    EXPECT_FALSE(first->superview());
    EXPECT_FALSE(first->sureBtn()->isUserInteractionEnabled());
    EXPECT_FALSE(cell->lotteryBtn()->isUserInteractionEnabled());
    spin();
    EXPECT_TRUE(first->sureBtn()->isUserInteractionEnabled());
    EXPECT_NE(cell->popView(), first);
    // A draw started from the popup never shows the mail bar.
    EXPECT_TRUE(cell->mailBg()->isHidden());

    // A direct request turns both off at once.
    cell->loadlotteryActionData();
    EXPECT_FALSE(cell->lotteryBtn()->isUserInteractionEnabled());
    EXPECT_FALSE(cell->popView()->sureBtn()->isUserInteractionEnabled());
    waitForRequests("/getprop/bug", 3);
    // Runs the third spin out so no timer outlives the test.
    spin();
}

TEST_F(BuyGiftTest, RefusedEmptyAndWorthlessDrawsGiveTheButtonsBack) {
    struct Case {
        const char* name;
        std::string reply;
        bool spins;
        const char* toast;
    } cases[] = {
        {"refused", R"({"code":500,"msg":"抽奖次数不足","data":[]})", false, "抽奖次数不足"},
        {"nothing won", drawReply(Value::array()), false, ""},
        {"all amounts 0", drawReply(amounts({0, 0})), true, ""},
    };
    auto cell = open<ZelBugTurnTableCell>();
    ASSERT_TRUE(cell);
    // A popup from an earlier draw, whose draw-again button must come back too.
    setReply("/getprop/bug", drawReply(amounts({1})));
    driver.tap(cell->lotteryBtn());
    waitForRequests("/getprop/bug", 1);
    spin();
    auto popup = cell->popView();
    ASSERT_TRUE(popup);
    popup->dissmiss();
    settle();
    // Runs out the mail bar (hidden by 1.6 s) before the cases start.
    advance(2);
    settle();
    record(*cell);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        ui::HUDRecorder::shared().clear();
        // The request count before this case, so the wait below is for this case's request.
        int before = standIn().count("/getprop/bug");
        setReply("/getprop/bug", c.reply);
        driver.tap(cell->lotteryBtn());
        waitForRequests("/getprop/bug", before + 1);
        // startTimer is non-null only while a spin runs.
        EXPECT_EQ(cell->startTimer() != nullptr, c.spins);
        if (c.spins) spin();
        EXPECT_TRUE(cell->lotteryBtn()->isUserInteractionEnabled());
        EXPECT_TRUE(popup->sureBtn()->isUserInteractionEnabled());
        // No new popup in any case; the earlier one stays the cell's popView.
        EXPECT_EQ(cell->popView(), popup);
        EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), c.toast);
        EXPECT_EQ(events, c.spins ? std::vector<std::string>{"1:15"} : std::vector<std::string>{});
        // Lets any timer from this case run out before the next case starts.
        advance(6);
    }
}

TEST_F(BuyGiftTest, BindingShowsTheWheelTheRowsAndAlwaysAClaimedDailyGift) {
    // s converts design units to landscape points for the frame checks.
    auto s = &publisher::ZelJHLandscapeScale;
    // Built directly rather than through the hall, so binDataWithEventData is called by hand.
    auto cell = ui::make<ZelBugTurnTableCell>(ui::TableViewCellStyle::Default, "bug");
    auto model = [](const Value& items, const Value& rules) {
        return mall::ZelHallCell::ModelCache{
            {"15", mall::modelWithJSON<mall::ZelBugTurnTableModel>(menuData(items, rules))}};
    };
    // Another menu id only restyles the daily gift.
    cell->binDataWithEventData("12", model(prizes(8), Value::array()));
    EXPECT_FALSE(cell->dayGiftImage()->isUserInteractionEnabled());
    ui::Rect claimed = cell->dayGiftImage()->frame();
    EXPECT_NEAR(claimed.origin.x, s(440), 1e-6);
    EXPECT_NEAR(claimed.size.width, s(68), 1e-6);
    EXPECT_FALSE(cell->model());

    Value rules = Value::array();
    // r1 is open and unclaimed, with 30 online minutes. r2 has no online time and is already
    // claimed.
    rules.append(rule("r1", Value("30"), 1, 0));
    rules.append(rule("r2", Value(), 1, 1));
    cell->binDataWithEventData("15", model(prizes(8), rules));
    EXPECT_EQ(cell->topTipLabel()->text(), "买赠规则一");
    EXPECT_EQ(cell->topTipRuleLabel()->text(), "买赠规则二");
    EXPECT_EQ(cell->welfare_nums()->text(), "剩余抽奖次数: 4");
    EXPECT_EQ(cell->bugGiftTitle()->text(), "充值送抽奖");
    // Slot 5 shows the sixth prize of prizes(8).
    EXPECT_EQ(cell->welfarecellArray()[5]->item()->name.value_or(""), "奖5");
    EXPECT_EQ(cell->welfarecellArray()[5]->type(), 15);
    EXPECT_TRUE(cell->nosetLabel()->isHidden());
    const auto& rows = cell->scrollView()->subviews();
    ASSERT_EQ(rows.size(), 2u);
    // The expected heights fit s(10) plus s(25) for each row: s(60) with two rows here, s(10) with
    // none below.
    EXPECT_NEAR(rows[1]->frame().origin.y, s(25), 1e-6);
    EXPECT_NEAR(cell->scrollView()->contentSize().height, s(60), 1e-6);

    // Seven prizes leave the slots as they were; no rules leave an empty panel.
    cell->binDataWithEventData("15", model(prizes(7), Value::array()));
    EXPECT_EQ(cell->welfarecellArray()[5]->item()->name.value_or(""), "奖5");
    EXPECT_TRUE(cell->scrollView()->subviews().empty());
    EXPECT_NEAR(cell->scrollView()->contentSize().height, s(10), 1e-6);

    // No prizes, or no model at all: the no-offers notice instead of the wheel.
    for (const auto& data : {model(Value::array(), rules), mall::ZelHallCell::ModelCache{}}) {
        cell->binDataWithEventData("15", data);
        EXPECT_FALSE(cell->nosetLabel()->isHidden());
        for (const auto& view : std::vector<ui::ViewPtr>{cell->turnableBg(), cell->welfare_numsBg(),
                                                         cell->lotteryBtn(), cell->buggiftBg()})
            EXPECT_TRUE(view->isHidden());
    }
    EXPECT_EQ(cell->topTipLabel()->text(), "");
    // Binding full data again shows the wheel after a no-offers binding.
    cell->binDataWithEventData("15", model(prizes(8), rules));
    EXPECT_TRUE(cell->nosetLabel()->isHidden());
    EXPECT_FALSE(cell->turnableBg()->isHidden());
}

TEST_F(BuyGiftTest, RowsShowTheirRuleAndButtonState) {
    struct Case {
        Value online;
        long open, got;
        const char* text;
        bool enabled;
        const char* title;
        ui::Color colour;
    } cases[] = {
        {Value("30"), 1, 0, "在线30分钟：抽奖2次", true, "领取", ui::Color::rgb255(143, 62, 13)},
        {Value(""), 1, 1, "在线分钟：抽奖2次", false, "已领取", ui::Color::rgb255(89, 89, 89)},
        {Value(), 0, 1, "立即获得：抽奖2次", false, "领取", ui::Color::rgb255(89, 89, 89)},
        {Value::null(), 0, 0, "立即获得：抽奖2次", false, "领取", ui::Color::rgb255(89, 89, 89)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto row = ui::make<mall::ZelBugDescView>();
        row->setRule(mall::modelWithJSON<mall::BTRules>(rule("r", c.online, c.open, c.got)));
        EXPECT_EQ(row->desc()->text(), c.text);
        EXPECT_EQ(row->getBtn()->isEnabled(), c.enabled);
        EXPECT_EQ(row->getBtn()->currentTitle(), c.title);
        EXPECT_EQ(row->getBtn()->currentTitleColor(), c.colour);
    }
}

TEST_F(BuyGiftTest, ARowClaimReloadsTheMenuThroughTheCellAndTwoTapsClaimOnce) {
    Value rules = Value::array();
    rules.append(rule("r7", Value("10"), 1, 0));
    // The portrait skin; the row is expected to use its portrait layout.
    auto cell = open<ZelPorBugTurnTableCell>(rules, true);
    ASSERT_TRUE(cell);
    auto row = std::dynamic_pointer_cast<mall::ZelBugDescView>(cell->scrollView()->subviews().at(0));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->isPortraitLayout());
    setReply("/getprop/bugsnum", R"({"code":200,"msg":"success","data":[]})");
    row->getBtnClick();
    row->getBtnClick();
    waitForRequests("/getprop/bugsnum", 1);
    EXPECT_EQ(standIn().count("/getprop/bugsnum"), 1);
    auto claim = standIn().lastRequest("/getprop/bugsnum");
    EXPECT_EQ(claim->field("menu_id"), "15");
    // good_id carries the rule's id.
    EXPECT_EQ(claim->field("good_id"), "r7");
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), "领取成功");
    ASSERT_FALSE(events.empty());
    // The claim's reload reaches the window through the cell's handler as a type-1 event for menu
    // 15.
    EXPECT_EQ(events.front(), "1:15");
}

TEST_F(BuyGiftTest, AnyNumberOfRulesBuildsOnlyTheRowsInViewAndAClaimScrolledAwayStillReloads) {
    auto rulesOf = [](int count) {
        Value rules = Value::array();
        // Rule i has i online minutes, so the last of 100,000 reads 99999.
        for (int i = 0; i < count; ++i) rules.append(rule("r" + std::to_string(i), Value(std::to_string(i)), 1, 0));
        return rules;
    };
    // 100,000 rules: the panel holds the few rows it shows, and scrolls to the last rule.
    auto shown = ui::make<ZelBugTurnTableCell>(ui::TableViewCellStyle::Default, "bug");
    shown->binDataWithEventData(
        "15", {{"15", mall::modelWithJSON<mall::ZelBugTurnTableModel>(menuData(prizes(8), rulesOf(100000)))}});
    const auto& panel = shown->scrollView();
    // The panel holds at most 8 row views whatever the number of rules.
    EXPECT_LE(panel->subviews().size(), 8u);
    // Scrolls to the bottom: the content height minus the visible height.
    panel->setContentOffset({0, panel->contentSize().height - panel->bounds().size.height});
    EXPECT_LE(panel->subviews().size(), 8u);
    bool last = false;
    for (const auto& view : panel->subviews())
        if (auto row = std::dynamic_pointer_cast<mall::ZelBugDescView>(view))
            last = last || row->desc()->text() == "在线99999分钟：抽奖2次";
    EXPECT_TRUE(last);

    // A row claimed and then scrolled out of the panel still has the menu reloaded.
    auto cell = open<ZelBugTurnTableCell>(rulesOf(40));
    ASSERT_TRUE(cell);
    auto first = std::dynamic_pointer_cast<mall::ZelBugDescView>(cell->scrollView()->subviews().at(0));
    ASSERT_TRUE(first);
    setReply("/getprop/bugsnum", R"({"code":200,"msg":"success","data":[]})");
    first->getBtnClick();
    // The weak pointer shows whether the panel dropped the claimed row once it left view.
    std::weak_ptr<mall::ZelBugDescView> gone = first;
    // Drops the test's own reference, so only the panel could keep the row alive.
    first.reset();
    cell->scrollView()->setContentOffset({0, cell->scrollView()->contentSize().height / 2});
    // The row is gone before its claim reply arrives, yet the reload below must still be reported.
    EXPECT_TRUE(gone.expired());
    waitForRequests("/getprop/bugsnum", 1);
    EXPECT_EQ(events, std::vector<std::string>{"1:15"});
}

TEST_F(BuyGiftTest, OnlyThePortraitDrawButtonDrawsOnATouchReleasedOutside) {
    for (bool portrait : {false, true}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        standIn().reset();
        std::shared_ptr<ui::Button> button;
        if (portrait) {
            auto cell = open<ZelPorBugTurnTableCell>(Value::array(), true);
            ASSERT_TRUE(cell);
            button = cell->lotteryBtn();
        } else {
            auto cell = open<ZelBugTurnTableCell>();
            ASSERT_TRUE(cell);
            button = cell->lotteryBtn();
        }
        setReply("/getprop/bug", drawReply(Value::array()));
        // An empty prize list keeps the wheel still, so the next press is not blocked by a spin.
        button->sendActionsForControlEvents(ui::ControlEventTouchUpOutside);
        settle();
        // Only the portrait skin sends a request for a touch released outside.
        if (portrait) waitForRequests("/getprop/bug", 1);
        // A press released inside draws in both skins; the count tells whether the one
        // released outside drew too.
        button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        settle();
        waitForRequests("/getprop/bug", portrait ? 2 : 1);
        EXPECT_EQ(standIn().count("/getprop/bug"), portrait ? 2 : 1);
        // Closes the hall so the next skin opens a fresh one.
        hall->dissmiss();
        settle();
    }
}

TEST_F(BuyGiftTest, TheCentrePrizeTipShowsOnceAtATimeInTheCell) {
    auto cell = open<ZelBugTurnTableCell>();
    ASSERT_TRUE(cell);
    // Two taps on the centre prize 1 s apart.
    cell->tapCenterImg(*cell->centerImg());
    advance(1);
    cell->tapCenterImg(*cell->centerImg());
    auto tips = [&] {
        int n = 0;
        for (const auto& v : cell->subviews())
            if (std::dynamic_pointer_cast<mall::ZelFloatTipView>(v)) ++n;
        return n;
    };
    // The second tap leaves a single tip in the cell.
    EXPECT_EQ(tips(), 1);
    // At 3.5 s after the first tap one tip remains; by 4.5 s none is left.
    advance(2.5);
    EXPECT_EQ(tips(), 1);
    advance(1);
    EXPECT_EQ(tips(), 0);
}

}  // namespace
}  // namespace malltest
