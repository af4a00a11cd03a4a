// The online-time welfare (menu 8) and holiday welfare (menu 10) in portrait, the
// online-time row in both skins and the holiday column: totals, tier titles, row and column
// bindings, claims against the mall server's stand-in, the vertical column title and tips.
#include "platform/ui/HUD.h"
#include "sdk/mall/core/models/ModelMapping.h"
#include "sdk/mall/core/views/ZelFloatTipView.h"
#include "sdk/mall/gifts/ZelJHPropsGiftsView.h"
#include "sdk/mall/gifts/ZelPorContentViewController.h"
#include "sdk/mall/welfare/WelfareFixture.h"
#include "sdk/mall/welfare/ZelHolidayChildCell.h"
#include "sdk/mall/welfare/ZelHolidayWelfareCell.h"
#include "sdk/mall/welfare/ZelOWChildCell.h"
#include "sdk/mall/welfare/ZelOnlineWelfareCell.h"
#include "sdk/mall/welfare/ZelPorHolidayWelfareCell.h"
#include "sdk/mall/welfare/ZelPorOWChildCell.h"
#include "sdk/mall/welfare/ZelPorOnlineWelfareCell.h"
#include "sdk/mall/welfare/ZelWelfare.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace malltest {
namespace {

using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;

// kTipRed is the colour the tests expect on the figures inside the totals and amount lines;
// kTipDark is the colour of the words around them.
const ui::Color kTipRed = ui::Color::rgb255(186, 50, 50);
const ui::Color kTipDark = ui::Color::rgb255(85, 53, 61);

// The name and mid both carry the given string and the amount is 1, so a test can tell which rule
// or column supplied a shown reward by reading its name back.
Value oneProp(const std::string& name) {
    return Value::dictionary({{"name", name}, {"mid", name}, {"amount", 1}});
}

// A rule of an online-time row: its flags, and whether it supplies a reward.
struct TierRule {
    // open and got become the rule's is_open and is_get; items set to false leaves the "items" key
    // out entirely, so the rule supplies no reward.
    long open, got;
    bool items = true;
};

// Builds one online-time row. Reward i is named tid-i, so tierRow("r", {{1, 0}, {1, 1}}) yields
// rewards "r-0" and "r-1". The row's online_times is always "30", whatever the rules.
Value tierRow(const std::string& tid, const std::vector<TierRule>& rules) {
    Value payRules = Value::array();
    for (std::size_t i = 0; i < rules.size(); ++i) {
        Value rule = Value::dictionary({{"is_open", rules[i].open}, {"is_get", rules[i].got}});
        if (rules[i].items) rule.set("items", oneProp(tid + "-" + std::to_string(i)));
        payRules.append(rule);
    }
    return Value::dictionary({{"tid", tid}, {"online_times", "30"}, {"pay_rules", payRules}});
}

// Builds a menu 8 payload with `tiers` horizontal titles, numbered from 0. A nil seconds or money
// leaves its key out of menu_info, so tests can check what an absent total shows.
Value tierMenu(const Value& seconds, const Value& money, long tiers, const Value& rows) {
    Value titles = Value::array();
    for (long i = 0; i < tiers; ++i) titles.append(Value::dictionary({{"title", "档" + std::to_string(i)}}));
    Value info = Value::dictionary({{"horizontal_title", titles}, {"list", rows}});
    if (!seconds.isNil()) info.set("online_times", seconds);
    if (!money.isNil()) info.set("total_money", money);
    return Value::dictionary({{"menu_id", "8"},
                              {"title", "在线福利"},
                              {"rule_1", "提示"},
                              {"rule_2", "规则"},
                              {"menu_info", info}});
}

// Builds one holiday column whose title and total_money are always the same. Its `items` props are
// named id-0, id-1 and so on, and open and got become is_open and is_get.
Value holidayColumn(const std::string& id, long open, long got, int items) {
    Value list = Value::array();
    for (int i = 0; i < items; ++i) list.append(oneProp(id + "-" + std::to_string(i)));
    return Value::dictionary({{"id", id},
                              {"title", "春节"},
                              {"total_money", "100"},
                              {"is_open", open},
                              {"is_get", got},
                              {"items", list}});
}

// The activity id "H7" is what the claim test expects as good_id. Passing withPeriod as false
// drops both start_time and end_time, so the missing-period display can be checked.
Value holidayMenuOf(const Value& columns, bool withPeriod = true) {
    Value activity =
        Value::dictionary({{"id", "H7"}, {"title", "主题"}, {"contents", "副标题"}, {"prop_list", columns}});
    if (withPeriod) {
        activity.set("start_time", "2026.1.1");
        activity.set("end_time", "2026.1.7");
    }
    return Value::dictionary({{"menu_id", "10"},
                              {"title", "节日福利"},
                              {"rule_1", "提示"},
                              {"menu_info", Value::dictionary({{"list", activity}})}});
}

// Reads the foreground colour at a UTF-16 index. A character without a colour attribute yields
// clear, so it fails a comparison with either tip colour instead of throwing.
ui::Color colourOf(const ui::AttributedString& text, std::size_t index) {
    return text.attributesAt(index).foregroundColor.value_or(ui::Color::clear());
}

// Builds welfare cells either alone on the test window or inside a real portrait gift centre fed
// by a canned /newmenu/index reply, then finds rows, columns and tips in them.
class OnlineHolidayTest : public WelfareTest {
protected:
    // A portrait page on the window, bound with the menu's data.
    template <class Cell>
    std::shared_ptr<Cell> portraitPage(const std::string& menuId, const Value& data) {
        portrait();
        auto cell = ui::make<Cell>(ui::TableViewCellStyle::Default, "page");
        // 375 × 525 design units, scaled for portrait, give the page its portrait size.
        cell->setFrame({0, 0, ZelJHPortraitScale(375), ZelJHPortraitScale(525)});
        window->addSubview(cell);
        // The role and the recorded event handler let claims on a standalone page report into
        // `events`, which the claim tests read.
        cell->setUserInfo(role());
        cell->setEventHandlerBlock(recordEvents());
        bind(*cell, menuId, data);
        return cell;
    }
    // The feature model is built from the menu id given here, not from the cell's own menu. Tests
    // rely on this to bind another menu's id and check that the cell ignores it. Layout and settle
    // run so that the subviews and any pending work are finished before the assertions.
    static void bind(mall::ZelFeatureCell& cell, const std::string& menuId, const Value& data) {
        cell.binDataWithEvent(
            menuId, {{menuId, mall::ZelJHPropsGiftsViewModel::featureModelForMenuID(menuId, data)}}, 0);
        cell.layoutIfNeeded();
        settle();
    }
    // The open portrait gift centre showing the menu, and its feature cell.
    template <class Cell>
    std::shared_ptr<Cell> inPortraitGiftCentre(const std::string& menuId, const Value& data) {
        // Both class sets are registered before makeWindow("1"). The menu reply is set before
        // show(), so the centre's first load of /newmenu/index receives `data`.
        mall::registerGiftCentre();
        mall::registerWelfare();
        portrait();
        setReply("/newmenu/index", reply(200, data));
        centre = std::dynamic_pointer_cast<mall::ZelJHPorPropsGiftsView>(
            mall::ZelPropsClasses::makeWindow("1", true));
        // A window that is not the portrait gift view yields null; every caller ASSERTs on the
        // result.
        if (!centre) return nullptr;
        centre->setUserInfo(role());
        // With a single entry, the menu's feature cell is row 0 of the data controller's table.
        centre->setMenuInfo(entries({menuId}));
        centre->show();
        settle();
        auto table = centre->dataVC()->tableView();
        table->layoutIfNeeded();
        // Null if row 0 holds a cell of another class.
        return std::dynamic_pointer_cast<Cell>(table->cellForRowAtIndexPath({0, 0}));
    }
    // Layout first, so that cellForRowAtIndexPath returns a laid-out visible cell. The result is
    // null if the row is not on screen or is not a ZelOWRow.
    static std::shared_ptr<mall::ZelOWRow> rowAt(const std::shared_ptr<ui::TableView>& table, long row) {
        table->layoutIfNeeded();
        return std::dynamic_pointer_cast<mall::ZelOWRow>(table->cellForRowAtIndexPath({0, row}));
    }
    static std::shared_ptr<mall::ZelHolidayChildCell> columnAt(
        const std::shared_ptr<ui::CollectionView>& grid, long item) {
        grid->layoutIfNeeded();
        return std::dynamic_pointer_cast<mall::ZelHolidayChildCell>(grid->cellForItemAtIndexPath({0, item}));
    }
    // Searches only the host's direct subviews and returns the first float tip, or null.
    static std::shared_ptr<mall::ZelFloatTipView> tipIn(const ui::View& host) {
        for (const auto& sub : host.subviews())
            if (auto tip = std::dynamic_pointer_cast<mall::ZelFloatTipView>(sub)) return tip;
        return nullptr;
    }

    // Kept so the tip test can search the centre and convert prop frames into its coordinates.
    std::shared_ptr<mall::ZelJHPorPropsGiftsView> centre;
};

// ---- online-time page

TEST_F(OnlineHolidayTest, TheOnlinePageShowsTheTotalsInWholeMinutesWithTheirFiguresInRed) {
    // One open, unclaimed row keeps the page out of its no-data notice while only the totals
    // change.
    Value rows = Value::array({tierRow("t1", {{1, 0}})});
    struct Case {
        Value seconds;
        std::string minutes;
    } cases[] = {{"3599", "59"}, {"59", "0"}, {"3600", "60"}, {3600, "60"}, {Value(), "0"}};
    // The page is bound once and then rebound for each case, so each check also shows that a new
    // binding rewrites the label.
    auto page = portraitPage<mall::ZelPorOnlineWelfareCell>("8", tierMenu("0", "128", 3, rows));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds.toJSON());
        bind(*page, "8", tierMenu(c.seconds, "128", 3, rows));
        const ui::AttributedString count = *page->countLabel()->attributedText();
        EXPECT_EQ(count.string(), "累计在线：" + c.minutes + "分钟");
        // The prefix is five characters long (indices 0–4). Index 4, its last character, stays
        // dark, and every later character, both the figure and its unit, must be red.
        EXPECT_EQ(colourOf(count, 4), kTipDark);
        for (std::size_t i = 5; i < count.length(); ++i) EXPECT_EQ(colourOf(count, i), kTipRed) << i;
    }
    // "128元" is the red run: UTF-16 index 5, length 4.
    const ui::AttributedString money = *page->moneyLabel()->attributedText();
    EXPECT_EQ(money.string(), "累计充值：128元");
    // Five prefix characters plus the four of "128元" give 9 UTF-16 units; a length check first
    // keeps the colour loop within range.
    ASSERT_EQ(money.length(), 9u);
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(colourOf(money, i), i >= 5 ? kTipRed : kTipDark) << i;
    // A missing amount reads as a figure not known, not as a broken sentence.
    bind(*page, "8", tierMenu("60", Value(), 3, rows));
    EXPECT_EQ(page->moneyLabel()->attributedText()->string(), "累计充值：--元");
}

TEST_F(OnlineHolidayTest, EveryOnlineBindingSetsAllTierTitlesAndTheNoticeFollowsTheRows) {
    // Collects the visibility of every title view the page owns, in order.
    auto shown = [](const mall::ZelPorOnlineWelfareCell& page) {
        std::vector<bool> out;
        for (const auto& title : page.menuArray()) out.push_back(!title->isHidden());
        return out;
    };
    Value rows = Value::array({tierRow("t1", {{1, 0}}), tierRow("t2", {{0, 0}})});
    auto page = portraitPage<mall::ZelPorOnlineWelfareCell>("8", tierMenu("60", "6", 3, rows));
    // Three tiers show the first three of the five title views.
    EXPECT_EQ(shown(*page), (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(page->menuArray()[2]->menuLabel()->text(), "档2");
    // The list keeps both rows whatever the tier count; the checks after zero tiers show the same.
    EXPECT_EQ(page->listArray().size(), 2u);
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 2);

    bind(*page, "8", tierMenu("60", "6", 7, rows));  // five titles at most
    EXPECT_EQ(shown(*page), std::vector<bool>(5, true));
    bind(*page, "8", tierMenu("60", "6", 1, rows));  // stale titles go
    EXPECT_EQ(shown(*page), (std::vector<bool>{true, false, false, false, false}));
    // Zero tiers hide every title but leave the rows bound.
    bind(*page, "8", tierMenu("60", "6", 0, rows));
    EXPECT_EQ(shown(*page), std::vector<bool>(5, false));
    EXPECT_EQ(page->listArray().size(), 2u);

    // No rows: the notice instead of the titles, totals and table; rows again hide it.
    bind(*page, "8", tierMenu("60", "6", 3, Value::array()));
    EXPECT_FALSE(page->nosetLabel()->isHidden());
    for (const ui::ViewPtr& v : {ui::ViewPtr(page->scrollView()), ui::ViewPtr(page->moneyBg()),
                                 ui::ViewPtr(page->countBg()), ui::ViewPtr(page->tableView())})
        EXPECT_TRUE(v->isHidden());
    bind(*page, "8", tierMenu("60", "6", 3, rows));
    EXPECT_TRUE(page->nosetLabel()->isHidden());
    EXPECT_FALSE(page->tableView()->isHidden());

    // Another menu changes nothing.
    bind(*page, "10", tierMenu("60", "6", 3, Value::array()));
    // The notice stays hidden and the two rows stay, though menu 10 here has no rows at all.
    EXPECT_TRUE(page->nosetLabel()->isHidden());
    EXPECT_EQ(page->listArray().size(), 2u);
}

// ---- online-time row, both skins

TEST_F(OnlineHolidayTest, ARowShowsItsRewardsAndClaimStateFromItsOwnRules) {
    // Each case binds one row's rules and states the button's expected state and the rewards seen
    // left to right.
    struct Case {
        const char* name;
        std::vector<TierRule> rules;
        bool active;
        std::vector<std::string> rewards;  // names shown, left to right
        std::vector<bool> marks;           // claimed marks of the shown rewards
    } cases[] = {
        {"five open",
         {{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}},
         true,
         {"r-0", "r-1", "r-2", "r-3", "r-4"},
         {false, false, false, false, false}},
        {"one open unclaimed", {{1, 1}, {1, 0}}, true, {"r-0", "r-1"}, {true, false}},
        {"all closed", {{0, 0}, {0, 0}}, false, {"r-0", "r-1"}, {false, false}},
        {"all claimed", {{1, 1}, {1, 1}}, false, {"r-0", "r-1"}, {true, true}},
        {"claimed and closed", {{1, 1}, {0, 0}}, false, {"r-0", "r-1"}, {true, false}},
        // The first rule supplies nothing: the rewards move left, the marks with them.
        {"rule without items", {{1, 0, false}, {1, 1}, {1, 0}}, true, {"r-1", "r-2"}, {true, false}},
        {"no rules", {}, false, {}, {}},
    };
    // Each skin builds its own row class and expects its own button images.
    for (bool landscapeSkin : {true, false}) {
        landscapeSkin ? landscape() : portrait();
        std::shared_ptr<mall::ZelOWRow> row;
        if (landscapeSkin)
            row = ui::make<mall::ZelOWChildCell>(ui::TableViewCellStyle::Default, "row");
        else
            row = ui::make<mall::ZelPorOWChildCell>(ui::TableViewCellStyle::Default, "row");
        const std::string normal = landscapeSkin ? "ZelFUNSDK.bundle/gifts/time_btn_normal"
                                                 : "ZelFUNSDK.bundle/portrait/online_btn_normal";
        const std::string disabled = landscapeSkin ? "ZelFUNSDK.bundle/gifts/time_btn_disabled"
                                                   : "ZelFUNSDK.bundle/portrait/online_btn_disabled";
        // One row reused for every case, as the table reuses it.
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(landscapeSkin ? "landscape " : "portrait ") + c.name);
            row->binData(mall::modelWithJSON<mall::OTMenu_InfoList>(tierRow("r", c.rules)));
            // Across these cases, the button is active exactly when some rule is open and
            // unclaimed.
            EXPECT_EQ(row->getBtn()->isUserInteractionEnabled(), c.active);
            EXPECT_EQ(nameOf(row->getBtn()->currentBackgroundImage()), c.active ? normal : disabled);
            // Inactive titles use the brown 121, 94, 24, the same brown the holiday button test
            // writes in hex.
            EXPECT_EQ(row->getBtn()->currentTitleColor(),
                      c.active ? ui::Color::whiteColor() : ui::Color::rgb255(121, 94, 24));
            std::vector<std::string> rewards;
            std::vector<bool> marks;
            // Every slot's margin view must be hidden together with its reward view; only visible
            // slots are gathered, so rewards and marks line up with the shown order.
            for (std::size_t k = 0; k < mall::ZelOWRow::kColumns; ++k) {
                EXPECT_EQ(row->marginArray()[k]->isHidden(), row->listArray()[k]->isHidden()) << k;
                if (row->listArray()[k]->isHidden()) continue;
                // A reward without a name reads as empty text.
                rewards.push_back(row->listArray()[k]->model()->name.value_or(""));
                marks.push_back(!row->listArray()[k]->maskingIcon()->isHidden());
            }
            EXPECT_EQ(rewards, c.rewards);
            EXPECT_EQ(marks, c.marks);
        }
    }
}

// ---- claims

TEST_F(OnlineHolidayTest, AnOnlineRowClaimsByItsTidFromThePortraitGiftCentre) {
    // Row t1's only rule is claimed, so its button is off. Row t2 has an open, unclaimed rule,
    // which makes row 1 the one to claim.
    Value rows = Value::array({tierRow("t1", {{1, 1}}), tierRow("t2", {{1, 0}, {1, 1}})});
    setReply("/getprop/online", reply(200));
    auto page = inPortraitGiftCentre<mall::ZelPorOnlineWelfareCell>("8", tierMenu("600", "30", 2, rows));
    ASSERT_TRUE(page);
    auto row = rowAt(page->tableView(), 1);
    ASSERT_TRUE(std::dynamic_pointer_cast<mall::ZelPorOWChildCell>(row));
    EXPECT_FALSE(rowAt(page->tableView(), 0)->getBtn()->isUserInteractionEnabled());
    ASSERT_TRUE(row->getBtn()->isUserInteractionEnabled());

    // The load count taken before the tap lets the wait below see exactly one reload after the
    // claim.
    const int menuLoads = loads();
    driver.tap(row->getBtn());
    waitForRequests("/getprop/online", 1);
    auto request = standIn().lastRequest("/getprop/online");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("menu_id"), "8");
    // An online claim sends the row's tid both as good_id and as remarks.
    EXPECT_EQ(request->field("good_id"), "t2");
    EXPECT_EQ(request->field("remarks"), "t2");
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), "领取成功");
    waitForRequests("/newmenu/index", menuLoads + 1);  // the window reloads the menu

    // On a page of its own: success reports (1, "8"); a refusal reports nothing and
    // leaves the row as it was.
    auto alone = portraitPage<mall::ZelPorOnlineWelfareCell>("8", tierMenu("600", "30", 2, rows));
    // The standalone page has no gift centre around it, so a successful claim shows up only as an
    // event recorded through the handler set in portraitPage.
    driver.tap(rowAt(alone->tableView(), 1)->getBtn());
    waitForRequests("/getprop/online", 2);
    // Events are recorded as the type, then the value as JSON: type 1 with menu "8".
    EXPECT_EQ(events, std::vector<std::string>{R"(1 "8")"});
    events.clear();
    ui::HUDRecorder::shared().clear();
    // From here the server refuses, so neither an event nor the success text may appear.
    setReply("/getprop/online", reply(400));
    driver.tap(rowAt(alone->tableView(), 1)->getBtn());
    waitForRequests("/getprop/online", 3);
    EXPECT_TRUE(events.empty());
    EXPECT_NE(ui::HUDRecorder::shared().lastText("error"), "领取成功");
    // The refused row is fetched again and must still accept taps.
    EXPECT_TRUE(rowAt(alone->tableView(), 1)->getBtn()->isUserInteractionEnabled());
}

TEST_F(OnlineHolidayTest, AHolidayColumnClaimsWithTheActivityAndColumnIds) {
    // Column c0 is already claimed; c1 is open and unclaimed with two props, so item 1 is the
    // claimable column.
    Value columns = Value::array({holidayColumn("c0", 1, 1, 1), holidayColumn("c1", 1, 0, 2)});
    setReply("/getprop/holiday", reply(200));
    auto page = inPortraitGiftCentre<mall::ZelPorHolidayWelfareCell>("10", holidayMenuOf(columns));
    ASSERT_TRUE(page);
    auto column = columnAt(page->collectionView(), 1);
    ASSERT_TRUE(column);
    const int menuLoads = loads();
    driver.tap(column->getBtn());
    waitForRequests("/getprop/holiday", 1);
    auto request = standIn().lastRequest("/getprop/holiday");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("menu_id"), "10");
    // A holiday claim sends the activity's id as good_id and the column's id as remarks.
    EXPECT_EQ(request->field("good_id"), "H7");
    EXPECT_EQ(request->field("remarks"), "c1");
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), "领取成功");
    waitForRequests("/newmenu/index", menuLoads + 1);

    // The same columns on a standalone page, bound before the refusal is set.
    auto alone = portraitPage<mall::ZelPorHolidayWelfareCell>("10", holidayMenuOf(columns));
    setReply("/getprop/holiday", reply(400));
    auto refused = columnAt(alone->collectionView(), 1);
    driver.tap(refused->getBtn());
    waitForRequests("/getprop/holiday", 2);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(refused->getBtn()->isUserInteractionEnabled());
    // After a refusal the button keeps its claim title and stays enabled.
    EXPECT_EQ(refused->getBtn()->attributedTitleForState(ui::ControlStateNormal)->string(), "领 取");
    // The same column is then claimed again with success, showing that the refusal did not lock
    // it.
    setReply("/getprop/holiday", reply(200));
    driver.tap(refused->getBtn());
    waitForRequests("/getprop/holiday", 3);
    EXPECT_EQ(events, std::vector<std::string>{R"(1 "10")"});
}

// ---- holiday page and column

TEST_F(OnlineHolidayTest, TheHolidayPageShowsTheActivityOrTheNotice) {
    // An empty prop_list shows the notice and hides the activity's texts and the content and left
    // backgrounds, while the right background stays visible.
    auto page = portraitPage<mall::ZelPorHolidayWelfareCell>("10", holidayMenuOf(Value::array()));
    EXPECT_FALSE(page->nosetLabel()->isHidden());
    for (const ui::ViewPtr& v :
         {ui::ViewPtr(page->themeLabel()), ui::ViewPtr(page->subtitleLabel()), ui::ViewPtr(page->timeLabel()),
          ui::ViewPtr(page->contentBg()), ui::ViewPtr(page->leftBg())})
        EXPECT_TRUE(v->isHidden());
    EXPECT_FALSE(page->rightBg()->isHidden());

    // A binding with columns hides the notice again.
    bind(*page, "10", holidayMenuOf(Value::array({holidayColumn("c0", 1, 0, 1)})));
    EXPECT_TRUE(page->nosetLabel()->isHidden());
    EXPECT_FALSE(page->contentBg()->isHidden());
    EXPECT_EQ(page->titleLabel()->text(), "节日福利");
    EXPECT_EQ(page->themeLabel()->text(), "主题");
    EXPECT_EQ(page->subtitleLabel()->text(), "副标题");
    // The time line joins start and end with a dash after its prefix.
    EXPECT_EQ(page->timeLabel()->text(), "活动时间 2026.1.1-2026.1.7");
    EXPECT_EQ(page->collectionView()->numberOfItemsInSection(0), 1);

    // Missing times leave their places empty; another menu changes nothing.
    bind(*page, "10", holidayMenuOf(Value::array({holidayColumn("c0", 1, 0, 1)}), false));
    // With no period, only the dash remains after the prefix.
    EXPECT_EQ(page->timeLabel()->text(), "活动时间 -");
    // Binding menu 8 into the holiday page does not bring the notice back, even with no columns.
    bind(*page, "8", holidayMenuOf(Value::array()));
    EXPECT_TRUE(page->nosetLabel()->isHidden());
}

TEST_F(OnlineHolidayTest, AHolidayColumnLaysItsPropsTwoToALine) {
    for (bool landscapeSkin : {true, false}) {
        landscapeSkin ? landscape() : portrait();
        // s picks the skin's design scale, so every expected position is in design units.
        auto s = landscapeSkin ? ZelJHLandscapeScale : ZelJHPortraitScale;
        // One column cell is reused for all cases, as a collection view reuses it.
        auto column = ui::make<mall::ZelHolidayChildCell>(ui::Rect{0, 0, s(155), s(230)}, "c");
        struct Case {
            int items;
            std::vector<double> ys;
            double height;
        } cases[] = {{5, {0, 0, 70, 70, 140}, 210}, {4, {0, 0, 70, 70}, 210}, {1, {0}, 70}, {0, {}, 70}};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.items) + (landscapeSkin ? " landscape" : " portrait"));
            column->binData(mall::modelWithJSON<mall::HGProp_List>(holidayColumn("c", 1, 0, c.items)));
            const auto& props = column->scrollView()->subviews();
            // The subview count must equal this case's props, so props left from the previous,
            // larger binding must have been removed.
            ASSERT_EQ(props.size(), c.ys.size());
            for (std::size_t i = 0; i < props.size(); ++i) {
                EXPECT_DOUBLE_EQ(props[i]->frame().origin.y, s(c.ys[i])) << i;
                EXPECT_DOUBLE_EQ(props[i]->frame().origin.x, s(i % 2 == 0 ? 20 : 76)) << i;
            }
            EXPECT_DOUBLE_EQ(column->scrollView()->contentSize().height, s(c.height));
        }
        // The rule line is built from the column's total_money, "100" in every case here.
        EXPECT_EQ(column->ruleLabel()->text(), "累计充值100元");
        // The claim button sits lower in portrait than in landscape.
        EXPECT_DOUBLE_EQ(column->getBtn()->frame().origin.y, s(landscapeSkin ? 180 : 195));
        // The props' strip ends above the claim button: no second line lies over it.
        EXPECT_LE(column->scrollView()->frame().maxY(), column->getBtn()->frame().minY());
    }
}

TEST_F(OnlineHolidayTest, OnlyAReachedUnclaimedColumnCanBeClaimed) {
    // The same brown as the online row's inactive title, written in hex.
    const ui::Color brown = ui::Color::rgb255(0x79, 0x5E, 0x18);
    struct Case {
        long open, got;
        bool active;
        const char* title;
    } cases[] = {{1, 1, false, "已领取"}, {1, 0, true, "领 取"},  {1, 2, true, "领 取"},
                 {0, 1, false, "领 取"},  {0, 0, false, "领 取"}, {2, 0, false, "领 取"}};
    for (bool landscapeSkin : {true, false}) {
        landscapeSkin ? landscape() : portrait();
        auto column = ui::make<mall::ZelHolidayChildCell>(ui::Rect{}, "c");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.open) + "/" + std::to_string(c.got) +
                         (landscapeSkin ? " landscape" : ""));
            column->binData(mall::modelWithJSON<mall::HGProp_List>(holidayColumn("c", c.open, c.got, 1)));
            const auto& button = column->getBtn();
            EXPECT_EQ(button->isUserInteractionEnabled(), c.active);
            // Both skins use the landscape gifts images for the holiday button.
            EXPECT_EQ(nameOf(button->currentBackgroundImage()),
                      c.active ? "ZelFUNSDK.bundle/gifts/time_btn_normal"
                               : "ZelFUNSDK.bundle/gifts/time_btn_disabled");
            const ui::AttributedString title = *button->attributedTitleForState(ui::ControlStateNormal);
            EXPECT_EQ(title.string(), c.title);
            const ui::TextAttributes style = title.attributesAt(0);
            EXPECT_EQ(style.foregroundColor, c.active ? ui::Color::whiteColor() : brown);
            // Light letters on the orange plate are bold, without an outline.
            EXPECT_EQ(style.font->isBold(), c.active);
            EXPECT_EQ(style.strokeWidth.value_or(0), 0);
            // The title size is the scaled 14 in landscape and 13 in portrait.
            EXPECT_DOUBLE_EQ(style.font->pointSize, publisher::ZelJHScale(landscapeSkin ? 14 : 13));
        }
        std::vector<std::string> sent;
        // The handler is installed after the cases, so only the direct call below is recorded.
        column->setEventHandlerBlock([&](long type, const mall::ZelPropsEventData& d) {
            sent.push_back(std::to_string(type) + d.value.toJSON());
        });
        // Calling the click handler directly, not through a tap, bypasses the button's interaction
        // state. It sends one event of type 5 with value "1".
        column->getBtnClick();
        EXPECT_EQ(sent, std::vector<std::string>{R"(5"1")"});
    }
}

TEST_F(OnlineHolidayTest, AColumnTitleIsWrittenTopToBottomOneCharacterALine) {
    struct Case {
        const char* title;
        const char* vertical;
    } cases[] = {{"", ""}, {"春", "春"}, {"元宵节", "元\n宵\n节"}, {"福🎉到", "福\n🎉\n到"}, {"ab", "a\nb"}};
    for (const Case& c : cases)
        EXPECT_EQ(mall::ZelHolidayChildCell::setVerticalText(c.title), c.vertical) << c.title;

    auto column = ui::make<mall::ZelHolidayChildCell>(ui::Rect{}, "c");
    Value data = holidayColumn("c", 1, 0, 0);
    // The title is replaced with a three-character one, so the label shows three lines.
    data.set("title", "元宵节");
    column->binData(mall::modelWithJSON<mall::HGProp_List>(data));
    EXPECT_EQ(column->titleLabel()->text(), "元\n宵\n节");
    data.remove("title");  // a column without a title still shows, with an empty name
    column->binData(mall::modelWithJSON<mall::HGProp_List>(data));
    EXPECT_EQ(column->titleLabel()->text(), "");
}

TEST_F(OnlineHolidayTest, AColumnsAmountShowsWholeAtAReadableSize) {
    // "累计充值%@元" of a long amount shrinks its line rather than cut the amount.
    auto column = ui::make<mall::ZelHolidayChildCell>(ui::Rect{}, "c");
    // Laid out before the first binding, so the rule label already has a width when the text
    // arrives.
    column->layoutIfNeeded();
    for (const char* amount : {"6", "6000.50", "12345.67"}) {
        SCOPED_TRACE(amount);
        Value data = holidayColumn("c", 1, 0, 0);
        data.set("total_money", amount);
        column->binData(mall::modelWithJSON<mall::HGProp_List>(data));
        column->layoutIfNeeded();
        const auto& label = *column->ruleLabel();
        EXPECT_EQ(label.text(), std::string("累计充值") + amount + "元");
        EXPECT_FALSE(label.isTruncated());
        // The smallest size the label may shrink to, its font size times its minimum scale factor,
        // must stay at 9 or more. The 1e-9 absorbs floating-point rounding.
        EXPECT_GE(label.font().pointSize * label.minimumScaleFactor(), 9 - 1e-9);
    }
}

// ---- tips

TEST_F(OnlineHolidayTest, PropTipsShowBesideTheRewardInLandscapeAndOverTheGiftCentreInPortrait) {
    auto L = ZelJHLandscapeScale;
    auto P = ZelJHPortraitScale;
    // Landscape: the online-time page hosts the tip of its row's reward, right of it.
    landscape();
    auto online = ui::make<mall::ZelOnlineWelfareCell>(ui::TableViewCellStyle::Default, "page");
    online->setFrame({0, 0, L(545), L(367)});
    window->addSubview(online);
    // Two open rules give the row two rewards, named t1-0 and t1-1.
    bind(*online, "8", tierMenu("60", "6", 2, Value::array({tierRow("t1", {{1, 0}, {1, 0}})})));
    auto row = rowAt(online->tableView(), 0);
    ASSERT_TRUE(row);
    auto reward = row->listArray()[1];
    driver.tap(reward);
    auto tip = tipIn(*online);
    ASSERT_TRUE(tip);
    const ui::Point at = reward->convertRectToView(reward->bounds(), online.get()).origin;
    // In landscape the tip starts 55 scaled units right of the reward's origin.
    EXPECT_DOUBLE_EQ(tip->frame().origin.x, at.x + L(55));
    // The tip's top is the reward's top, raised when needed so the tip ends inside the page's
    // 367-unit height.
    EXPECT_DOUBLE_EQ(tip->frame().origin.y, std::min(at.y, L(367) - tip->frame().size.height));
    EXPECT_EQ(tip->model()->name, "t1-1");
    driver.tap(row->listArray()[0]);  // a second tap replaces the first tip
    EXPECT_EQ(driver.findAllByClass("ZelFloatTipView").size(), 1u);
    // The landscape page is taken off the window before the portrait gift centre opens.
    online->removeFromSuperview();

    // Portrait: a holiday prop's tip over the gift centre, up and left by 40.
    auto page = inPortraitGiftCentre<mall::ZelPorHolidayWelfareCell>(
        "10", holidayMenuOf(Value::array({holidayColumn("c0", 1, 0, 2)})));
    ASSERT_TRUE(page);
    auto column = columnAt(page->collectionView(), 0);
    ASSERT_TRUE(column);
    // The second prop of column c0, which has two props.
    auto item = column->scrollView()->subviews().at(1);
    driver.tap(item);
    tip = tipIn(*centre);
    ASSERT_TRUE(tip);
    const ui::Point origin = item->convertRectToView(item->bounds(), centre.get()).origin;
    // The prop's origin is first clamped so the tip fits within 375 × 667 units, then moved up and
    // left by 40 scaled units.
    EXPECT_DOUBLE_EQ(tip->frame().origin.x, std::min(origin.x, P(375) - tip->frame().size.width) - P(40));
    EXPECT_DOUBLE_EQ(tip->frame().origin.y, std::min(origin.y, P(667) - tip->frame().size.height) - P(40));
    // Once 3.1 seconds have passed, the tip must have left the centre by itself.
    advance(3.1);
    settle();
    EXPECT_FALSE(tipIn(*centre));
}

}  // namespace
}  // namespace malltest
