// The portrait lucky card: the kind chosen by a bind, card taps, starting the board or
// the token popup, token buys, the prize strip and progress, and the offer opened from
// the facade's gift centre.
#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/ui/Application.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/core/views/ZelJHVoucherRuleView.h"
#include "sdk/mall/gifts/ZelJHPropsGiftsView.h"
#include "sdk/mall/gifts/ZelPorContentViewController.h"
#include "sdk/mall/welfare/WelfareFixture.h"
#include "sdk/mall/welfare/ZelJHBuyLuckFlopView.h"
#include "sdk/mall/welfare/ZelJHPorLuckyCardCell.h"
#include "sdk/mall/welfare/ZelJHThumbCardView.h"
#include "sdk/mall/welfare/ZelWelfare.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace malltest {
namespace {

using mall::ZelJHPorLuckyCardCell;
using publisher::ZelJHPortraitScale;

// Defaults are one token of each kind, no progress, named top prizes and two prizes per kind.
// Cases override single fields with designated initializers.
struct Offer {
    long bjCoin = 1, zzCoin = 1, bjProgress = 0, zzProgress = 0;
    std::string bjTop = "白金大奖", zzTop = "至尊大奖";  // "": no top prize in the data
    long bjItems = 2, zzItems = 2;
};

// Builds the menu 19 JSON. Prize i is named prefix+i with amount i+1, and there is one online-time
// rule. An empty top-prize name leaves that key null.
Value offerData(const Offer& o, const Value& packages = Value::array()) {
    auto items = [](const std::string& prefix, long n) {
        Value list = Value::array();
        for (long i = 0; i < n; ++i)
            list.append(Value::dictionary({{"name", prefix + std::to_string(i)}, {"amount", i + 1}, {"mid", prefix}}));
        return list;
    };
    Value rules = Value::array();
    rules.append(Value::dictionary({{"online_times", 30}, {"get_nums", 1}, {"is_get", 1}}));
    auto top = [](const std::string& name) {
        return name.empty() ? Value() : Value::dictionary({{"name", name}, {"amount", 1}});
    };
    return Value::dictionary(
        {{"menu_id", "19"},
         {"title", "幸运翻牌"},
         {"menu_info",
          Value::dictionary(
              {{"list", packages},
               {"coin", Value::dictionary({{"bj_coin", o.bjCoin}, {"zz_coin", o.zzCoin}})},
               {"config", Value::dictionary({{"rules", "翻牌规则"},
                                             {"bj_progress_bar", o.bjProgress},
                                             {"zz_progress_bar", o.zzProgress},
                                             {"bj_items", items("白金奖", o.bjItems)},
                                             {"zz_items", items("至尊奖", o.zzItems)},
                                             {"bj_items_curr", top(o.bjTop)},
                                             {"zz_items_curr", top(o.zzTop)},
                                             {"online_time_rules", rules}})}})}});
}

// Fixture that runs in portrait and makes a lucky-card cell attached to the window, with its
// events recorded.
class LuckyCardCellTest : public WelfareTest {
protected:
    void SetUp() override {
        WelfareTest::SetUp();
        portrait();
    }
    std::shared_ptr<ZelJHPorLuckyCardCell> makeCell() {
        auto cell = ui::make<ZelJHPorLuckyCardCell>(ui::TableViewCellStyle::Default, "ZelJHPorLuckyCardCell");
        cell->setFrame({0, 0, ZelJHPortraitScale(375), ZelJHPortraitScale(525)});
        window->addSubview(cell);
        cell->setUserInfo(role());
        cell->setEventHandlerBlock(recordEvents());
        return cell;
    }
    // The JSON is parsed with modelWithJSON, bound under menu "19" and settled, so the layout
    // checks read finished frames.
    static void bind(ZelJHPorLuckyCardCell& cell, const Offer& offer, const Value& packages = Value::array()) {
        auto model = mall::modelWithJSON<mall::ZelJHLuckFlopModel>(offerData(offer, packages));
        cell.binDataWithEvent("19", {{"19", model}}, 0);
        settle();
    }
    // Asserts that the two kind buttons, their choose and point images, and isChoosebj/isChoosezz
    // all agree on one chosen kind. It returns true when that kind is platinum.
    static bool platinumShown(const ZelJHPorLuckyCardCell& cell) {
        const bool platinum = cell.baijinButton()->isSelected();
        EXPECT_NE(platinum, cell.zhizunButton()->isSelected());
        EXPECT_EQ(cell.baijinChooseImage()->isHidden(), !platinum);
        EXPECT_EQ(cell.baijinpointImage()->isHidden(), !platinum);
        EXPECT_EQ(cell.zhizunChooseImage()->isHidden(), platinum);
        EXPECT_EQ(cell.zhizunpointImage()->isHidden(), platinum);
        EXPECT_EQ(cell.isChoosebj(), platinum ? 1 : 0);
        EXPECT_EQ(cell.isChoosezz(), platinum ? 0 : 1);
        return platinum;
    }
    // Fill is the width of the progress image over the width of its background, so 1.0 means full.
    static double fill(const ZelJHPorLuckyCardCell& cell) {
        return cell.progressImg()->frame().size.width / cell.progressBg()->frame().size.width;
    }
    // The driver looks the board up by class name and returns null when none is shown. tokenPopup
    // below works the same way.
    std::shared_ptr<mall::ZelJHThumbCardView> board() const {
        return driver.find<mall::ZelJHThumbCardView>("ZelJHThumbCardView");
    }
    std::shared_ptr<mall::ZelJHBuyLuckFlopView> tokenPopup() const {
        return driver.find<mall::ZelJHBuyLuckFlopView>("ZelJHBuyLuckFlopView");
    }
};

// Each case first binds a supreme run with zzProgress 2. It may switch to platinum, then rebinds.
// With bj=1, platinum is taken and the fill is 1/3. With bj=2 and zz=1, the chosen kind stays, and
// supreme shows zz's 1/3.
TEST_F(LuckyCardCellTest, ABindChoosesTheKindOfTheRunUnderWayAndRedrawsIt) {
    struct Case {
        bool supremeBefore;
        long bj, zz;
        bool platinumAfter;
        double fill;
    } cases[] = {
        {true, 1, 0, true, 1.0 / 3},   // a platinum run takes platinum
        {false, 0, 2, false, 2.0 / 3}, // a supreme run takes supreme
        {false, 0, 0, true, 0},        // no run: the chosen kind stays
        {true, 0, 0, false, 0},        // ... also supreme, drawn from the new model
        {true, 2, 1, false, 1.0 / 3},  // two runs (the server's affair): the chosen kind stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bj) + "," + std::to_string(c.zz));
        auto cell = makeCell();
        bind(*cell, {.zzProgress = 2, .zzTop = "旧大奖"});  // a supreme run drawn before
        // setSelectButtons switches the choice to platinum. This makes the "chosen kind stays"
        // cases start from platinum.
        if (!c.supremeBefore) cell->setSelectButtons(cell->baijinButton());
        bind(*cell, {.bjProgress = c.bj, .zzProgress = c.zz});
        EXPECT_EQ(platinumShown(*cell), c.platinumAfter);
        EXPECT_NEAR(fill(*cell), c.fill, 1e-9);
        // The fixed top-prize button shows the top prize and frame of the kind chosen after the
        // bind, with its name hidden.
        ASSERT_TRUE(cell->fixBtn()->model());
        EXPECT_EQ(cell->fixBtn()->model()->name.value_or(""), c.platinumAfter ? "白金大奖" : "至尊大奖");
        EXPECT_EQ(nameOf(cell->fixBtn()->iconBg()->image()), c.platinumAfter
                                                                 ? "ZelFUNSDK.bundle/gifts/card_frame_baiijin"
                                                                 : "ZelFUNSDK.bundle/gifts/card_frame_zhizun");
        EXPECT_TRUE(cell->fixBtn()->name()->isHidden());
        // The cell is removed so cells from earlier cases do not stack in the window.
        cell->removeFromSuperview();
    }
}

// Progress is in right guesses out of three. 2 gives 2/3, 3 fills the bar, 5 is capped at full,
// and -1 is held at 0. The height always matches the background.
TEST_F(LuckyCardCellTest, TheFillStandsForZeroToThreeRightGuesses) {
    auto cell = makeCell();
    for (auto [progress, expected] : std::vector<std::pair<long, double>>{{2, 2.0 / 3}, {3, 1}, {5, 1}, {-1, 0}}) {
        SCOPED_TRACE(progress);
        bind(*cell, {.bjProgress = progress});
        EXPECT_NEAR(fill(*cell), expected, 1e-9);
        EXPECT_DOUBLE_EQ(cell->progressImg()->frame().size.height, cell->progressBg()->frame().size.height);
    }
}

// While supreme progress is 2, a platinum tap changes nothing. After a bind with no run, the first
// tap chooses platinum and the second starts the board with cardtype 1.
TEST_F(LuckyCardCellTest, CardTapsChooseStartOrWaitForTheOtherKindsRun) {
    auto cell = makeCell();
    bind(*cell, {.zzProgress = 2});
    driver.tap(cell->baijinButton());  // a supreme run under way: ignored
    settle();
    EXPECT_FALSE(platinumShown(*cell));
    EXPECT_FALSE(board());
    EXPECT_FALSE(tokenPopup());

    bind(*cell, {});
    driver.tap(cell->baijinButton());  // the other kind: chosen, nothing starts
    settle();
    EXPECT_TRUE(platinumShown(*cell));
    EXPECT_FALSE(board());

    driver.tap(cell->baijinButton());  // the chosen kind again: starts like the start button
    settle();
    auto started = board();
    ASSERT_TRUE(started);
    EXPECT_EQ(started->cardtype(), 1);
}

// Cases: platinum with no token and no run gives the token popup. Platinum with no token but run 1
// gives board 1. Supreme with 3 tokens gives board 0. Supreme with no token gives the popup.
TEST_F(LuckyCardCellTest, StartOpensTheBoardOrWithoutTokenOrRunTheTokenPopup) {
    struct Case {
        Offer offer;
        bool choosePlatinum;
        bool board;
        int cardtype;
    } cases[] = {
        {{.bjCoin = 0, .bjProgress = 0}, true, false, 0},
        {{.bjCoin = 0, .bjProgress = 1}, true, true, 1},
        {{.bjCoin = 0, .zzCoin = 3}, false, true, 0},
        {{.zzCoin = 0}, false, false, 0},
    };
    for (const Case& c : cases) {
        // The element's offset from the array start serves as the case index in the trace.
        SCOPED_TRACE(&c - cases);
        auto cell = makeCell();
        bind(*cell, c.offer);
        cell->setSelectButtons(c.choosePlatinum ? cell->baijinButton() : cell->zhizunButton());
        driver.tap(cell->startBtn());
        settle();
        auto shown = board();
        EXPECT_EQ(bool(shown), c.board);
        EXPECT_EQ(bool(tokenPopup()), !c.board);
        if (shown) {
            EXPECT_EQ(shown->cardtype(), c.cardtype);
            EXPECT_EQ(shown->userInfo(), cell->userInfo());
            events.clear();
            // The board's flop block asks the window to reload menu "19" with event code 1.
            shown->flopBlock()();
            EXPECT_EQ(events, std::vector<std::string>{"1 \"19\""});
            shown->removeFromSuperview();
            // The board and its cover are removed separately, so both must be taken off.
            shown->coverView()->removeFromSuperview();
        } else {
            auto popup = tokenPopup();
            // The popup's one rule is the single online-time rule from offerData.
            EXPECT_EQ(popup->ruleArray().size(), 1u);
            popup->removeFromSuperview();
            popup->coverView()->removeFromSuperview();
        }
        cell->removeFromSuperview();
    }
}

// Codes 0..3 map to p1, p10, z10 and z100. p1b matches code 0 too, but the first match, p1, wins.
// The title and money come from tokenPackage(code).
TEST_F(LuckyCardCellTest, EachBuyCodeOrdersTheFirstMatchingPackageOnce) {
    Value packages = Value::array();
    for (auto [id, title, money] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"p1", "白金令牌", "1"}, {"p10", "白金令牌", "10"}, {"z10", "至尊令牌", "10"},
             {"p1b", "白金令牌", "1"}, {"z100", "至尊令牌", "100"}})
        packages.append(Value::dictionary({{"id", id}, {"title", title}, {"money", money}}));
    auto cell = makeCell();
    bind(*cell, {}, packages);
    driver.tap(cell->buyButton());
    settle();
    auto popup = tokenPopup();
    ASSERT_TRUE(popup);
    const char* expected[] = {"p1", "p10", "z10", "z100"};
    for (long code = 0; code < 4; ++code) {
        SCOPED_TRACE(code);
        events.clear();
        driver.tap(popup->buyButton(code));
        ASSERT_EQ(events.size(), 1u);
        const auto& p = ZelJHPorLuckyCardCell::tokenPackage(code);
        EXPECT_EQ(events[0], "0 " + Value::dictionary({{"good_id", expected[code]},
                                                       {"money", p.money},
                                                       {"remarks", expected[code]},
                                                       {"title", p.title}})
                                         .toJSON());
    }
    EXPECT_EQ(popup->superview(), window.get());  // the popup stays open after a buy

    // No matching package: nothing is sent. A claim in the popup reloads menu 19.
    bind(*cell, {});
    events.clear();
    popup->buyButtonClick(0);
    EXPECT_TRUE(events.empty());
    popup->getBlock()();
    EXPECT_EQ(events, std::vector<std::string>{"1 \"19\""});
}

TEST_F(LuckyCardCellTest, ShowsTokensPrizesByPlaceAndTheRules) {
    auto cell = makeCell();
    bind(*cell, {.bjCoin = 3, .zzCoin = 12, .bjItems = 1, .zzItems = 3});
    // The count follows the attachment character for the token icon, as " x n".
    EXPECT_EQ(cell->baijinLabel()->attributedText()->string(),
              std::string(ui::AttributedString::kAttachmentCharacter) + " x 3");
    EXPECT_EQ(cell->zhizunLabel()->attributedText()->string(),
              std::string(ui::AttributedString::kAttachmentCharacter) + " x 12");
    EXPECT_EQ(cell->titleLabel()->text(), "幸运翻牌");
    // dayGiftImage stays hidden for this offer.
    EXPECT_TRUE(cell->dayGiftImage()->isHidden());

    std::vector<std::shared_ptr<mall::ZelJHPropsButton>> prizes;
    for (const auto& v : cell->giftItemBg()->subviews())
        if (auto b = std::dynamic_pointer_cast<mall::ZelJHPropsButton>(v)) prizes.push_back(b);
    ASSERT_EQ(prizes.size(), 3u);  // one platinum prize, then the first two supreme ones
    const char* names[] = {"白金奖0", "至尊奖0", "至尊奖1"};
    // The frame goes by place in the strip, not by the prize's kind. The first supreme prize, in
    // place 1, still gets the platinum frame.
    const char* frames[] = {"card_frame_baiijin", "card_frame_baiijin", "card_frame_zhizun"};
    for (std::size_t i = 0; i < prizes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(prizes[i]->model()->name.value_or(""), names[i]);
        EXPECT_EQ(nameOf(prizes[i]->iconBg()->image()), std::string("ZelFUNSDK.bundle/gifts/") + frames[i]);
        // Place i sits at x = 30 + 50i design points, 50×65 at y 10, so neighbouring prizes touch
        // with no gap.
        EXPECT_EQ(prizes[i]->frame(), (ui::Rect{ZelJHPortraitScale(30 + 50.0 * i), ZelJHPortraitScale(10),
                                                ZelJHPortraitScale(50), ZelJHPortraitScale(65)}));
        EXPECT_FALSE(prizes[i]->isUserInteractionEnabled());
    }
    bind(*cell, {.bjItems = 0, .zzItems = 0});  // a new bind replaces the strip
    EXPECT_TRUE(cell->giftItemBg()->subviews().empty());

    // The rule button opens the rule view with the config's rules text.
    driver.tap(cell->ruleBtn());
    settle();
    auto rules = driver.find<mall::ZelJHVoucherRuleView>("ZelJHVoucherRuleView");
    ASSERT_TRUE(rules);
    EXPECT_EQ(rules->content()->text(), "翻牌规则");
}

// Token counts too long for their counters shrink, then read in their units; counts that
// fit in no form widen their counters and the strip grows to the left, its right end kept:
// a count is never cut, and no counter runs under the next piece of the strip. Without a
// top prize in the data, none shows (no empty frame with a made-up 0).
TEST_F(LuckyCardCellTest, LongTokenCountsStayWholeAndAMissingTopPrizeShowsNone) {
    auto cell = makeCell();
    // The strip frame after a default bind is the reference the long counts are measured against.
    const ui::Rect strip = [&] {
        bind(*cell, {});
        return cell->countsBgView()->frame();
    }();
    struct Case {
        long tokens;
        std::vector<std::string> readings;  // what the counter may show: the count, never more
    } cases[] = {
        {7, {" x 7"}},
        {123456, {" x 123456", " x 12.3万", " x 12万"}},
        {99999999999, {" x 999.9亿", " x 999亿"}},
        {LONG_MAX, {" x 922.3亿亿", " x 922亿亿"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tokens);
        bind(*cell, {.bjCoin = c.tokens, .zzCoin = c.tokens});
        for (const auto& label : {cell->baijinLabel(), cell->zhizunLabel()}) {
            const auto& text = *label->attributedText();
            // The attachment prefix is cut off so only the count text is compared with the allowed
            // readings.
            const std::string count = text.string().substr(std::strlen(ui::AttributedString::kAttachmentCharacter));
            // Any reading in the list passes: full digits, one decimal with a unit, or a whole
            // unit. Which one appears depends on the measured width.
            EXPECT_NE(std::find(c.readings.begin(), c.readings.end(), count), c.readings.end()) << count;
            // The measured text must fit the label width at a font no smaller than
            // kZelReadableTextSize, so a count is neither cut nor shrunk past reading.
            EXPECT_LE(ui::TextMeasurer::current().attributedSize(text, 0, label->font()).width,
                      label->bounds().width())
                << count;
            EXPECT_GE(label->font().pointSize, mall::kZelReadableTextSize);
        }
        // The counters must not overlap each other or the add image. The strip keeps its right
        // edge, and the add image stays 2 scaled points inside that edge.
        EXPECT_LE(cell->baijinLabel()->frame().maxX(), cell->zhizunLabel()->frame().minX());
        EXPECT_LE(cell->zhizunLabel()->frame().maxX(), cell->addimge()->frame().minX());
        EXPECT_DOUBLE_EQ(cell->countsBgView()->frame().maxX(), strip.maxX());
        EXPECT_DOUBLE_EQ(cell->addimge()->frame().maxX(), cell->countsBgView()->bounds().width() - ZelJHPortraitScale(2));
    }
    // Short counts again restore the exact reference strip, so the widening does not persist
    // between binds.
    bind(*cell, {});
    EXPECT_EQ(cell->countsBgView()->frame(), strip);  // short counts again: the design's strip

    EXPECT_FALSE(cell->fixBtn()->isHidden());
    // With both top prizes null in the data, the fixed prize button is hidden.
    bind(*cell, {.bjTop = "", .zzTop = ""});
    EXPECT_TRUE(cell->fixBtn()->isHidden());
}

// The offer in a mall window: the window binds the cell, a draw on the board reloads the
// menu, and a bought token package becomes a mall order.
class LuckyCardWindowTest : public LuckyCardCellTest {
protected:
    // Registers the gift centre and welfare windows. Replies: boot lists 18 and 19, an empty red
    // list, the menu reply with package p1, a luckflop reply of 201, and an order S1.
    void SetUp() override {
        LuckyCardCellTest::SetUp();
        mall::registerGiftCentre();
        mall::registerWelfare();
        Value packages = Value::array();
        packages.append(Value::dictionary({{"id", "p1"}, {"title", "白金令牌"}, {"money", "1"}}));
        setReply("/report/boot", bootReply({{"18", 0}, {"19", 0}}));
        setReply("/boot/redlist", redlistReply({}));
        setReply("/newmenu/index", Value::dictionary({{"code", 200}, {"data", offerData({}, packages)}}).toJSON());
        setReply("/getprop/luckflop", reply(201));
        setReply("/neworder/index", R"({"code":200,"data":{"order_id":"S1","remark":"r1"}})");
    }
    // Starts the board, picks a card, waits for the luckflop request and one menu reload, and
    // restarts. It then buys token code 0 and checks that a p1 order for menu 19 reaches the
    // delegate.
    void playAndBuy() {
        auto cell = driver.find<ZelJHPorLuckyCardCell>("ZelJHPorLuckyCardCell");
        ASSERT_TRUE(cell);
        ASSERT_TRUE(cell->model());
        EXPECT_EQ(cell->model()->menu_id.value_or(""), "19");

        // Menu loads are counted first, so the wait expects exactly one reload after the draw.
        const int loads = standIn().count("/newmenu/index");
        driver.tap(cell->startBtn());
        settle();
        auto shown = board();
        ASSERT_TRUE(shown);
        advance(5.0);
        driver.tap(shown->cardLeft());
        waitForRequests("/getprop/luckflop", 1);
        waitForRequests("/newmenu/index", loads + 1);
        advance(1.5);
        driver.tap(shown->restartButton());
        settle();
        EXPECT_FALSE(shown->superview());

        // The cell is looked up again after the reload rather than reusing the earlier pointer.
        cell = driver.find<ZelJHPorLuckyCardCell>("ZelJHPorLuckyCardCell");
        ASSERT_TRUE(cell);
        driver.tap(cell->buyButton());
        settle();
        ASSERT_TRUE(tokenPopup());
        driver.tap(tokenPopup()->buyButton(0));
        waitForRequests("/neworder/index", 1);
        auto order = standIn().requests("/neworder/index").at(0);
        EXPECT_EQ(order.field("good_id"), "p1");
        EXPECT_EQ(order.field("remarks"), "p1");
        EXPECT_EQ(order.field("menu_id"), "19");
        settle();
        EXPECT_EQ(delegate->orders.size(), 1u);
    }
};

TEST_F(LuckyCardWindowTest, AGiftCentreWindowListingMenu19PlaysAndSells) {
    // Makes a gift-centre window of type "1", lists only menu 19 and shows it at index 0 before
    // running the shared flow.
    auto gifts = mall::ZelPropsClasses::makeWindow("1", true);
    ASSERT_TRUE(gifts);
    gifts->setUserInfo(role());
    gifts->setMenuInfo(entries({"19"}));
    gifts->showWithIndex(0);
    settle();
    playAndBuy();
}

TEST_F(LuckyCardWindowTest, TheFacadesSuperDiscountOpensAtMenu19) {
    // The case is skipped when the type "3" window is not the real super discount. Otherwise the
    // role report and openMenuid(19) must leave exactly one open window, of type "3".
    if (!isRealSuperDiscount(mall::ZelPropsClasses::makeWindow("3", true)))
        GTEST_SKIP() << "the super discount is not built yet";
    sdk().props_roleUpdateWithRoleModel(role());
    waitForRequests("/report/boot", 1);
    sdk().openMenuid(19);
    settle();
    auto windows = mall::openPropsWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->windowType(), "3");
    playAndBuy();
}

}  // namespace
}  // namespace malltest
