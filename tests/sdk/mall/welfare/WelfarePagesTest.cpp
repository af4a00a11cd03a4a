// The welfare pages and their rows in place: the landscape online-time page (summary,
// headers, row claims from the gift centre), the holiday page, the voucher card's name,
// the portrait threshold row, and the prop tips of the rows over their hosts, against the
// mall server's stand-in.
#include <cmath>

#include "platform/ui/HUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "sdk/mall/core/PUXGeneral.h"
#include "sdk/mall/core/models/ModelMapping.h"
#include "sdk/mall/core/views/ZelFloatTipView.h"
#include "sdk/mall/core/views/ZelJHPropsButton.h"
#include "sdk/mall/gifts/ZelJHPropsGiftsView.h"
#include "sdk/mall/gifts/ZelJHRightBaseController.h"
#include "sdk/mall/welfare/WelfareFixture.h"
#include "sdk/mall/welfare/ZelHolidayWelfareCell.h"
#include "sdk/mall/welfare/ZelJHShopGiftCoinCell.h"
#include "sdk/mall/welfare/ZelOWChildCell.h"
#include "sdk/mall/welfare/ZelOnlineWelfareCell.h"
#include "sdk/mall/welfare/ZelPorOWChildCell.h"
#include "sdk/mall/welfare/ZelVoucherRecommendCell.h"
#include "sdk/mall/welfare/ZelWelfare.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace malltest {
namespace {

using mall::ZelJHPropsButton;
using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;

// The two summary colours: kRed for the figures and their unit, kDark for the leading label text.
const ui::Color kRed = ui::Color::rgb255(186, 50, 50);
const ui::Color kDark = ui::Color::rgb255(85, 53, 61);

// A reward prop whose mid repeats its name and whose amount is 2, so its name alone identifies it
// in later assertions.
Value prop(const std::string& name) { return Value::dictionary({{"name", name}, {"mid", name}, {"amount", 2}}); }

// A rule of a threshold row: (is_open, is_get).
using Rule = std::pair<long, long>;

// Builds one threshold row's JSON. Each rule becomes one pay_rules entry whose single prop is
// named tid, a dash and the rule's index, so tid "t" with five rules yields props "t-0" to "t-4".
// The default "30" minutes is what the portrait title later shows as "30分钟".
Value onlineRow(const std::string& tid, const std::vector<Rule>& rules, const std::string& minutes = "30") {
    Value payRules = Value::array();
    for (std::size_t i = 0; i < rules.size(); ++i)
        payRules.append(Value::dictionary(
            {{"is_open", rules[i].first}, {"is_get", rules[i].second}, {"items", prop(tid + "-" + std::to_string(i))}}));
    return Value::dictionary({{"tid", tid}, {"online_times", minutes}, {"pay_rules", payRules}});
}

// Builds the online-time menu under menu_id "8". titles adds that many column headers with ids 0
// to titles-1 and titles "档0", "档1" and so on. The two summary figures travel as strings, so tests
// can feed malformed or out-of-range values.
Value onlineMenu(const std::string& seconds, const std::string& money, long titles, const Value& rows) {
    Value heads = Value::array();
    for (long i = 0; i < titles; ++i) heads.append(Value::dictionary({{"id", i}, {"title", "档" + std::to_string(i)}}));
    return Value::dictionary({{"menu_id", "8"},
                              {"title", "在线福利"},
                              {"rule_1", "提示"},
                              {"rule_2", "规则"},
                              {"menu_info", Value::dictionary({{"online_times", seconds},
                                                               {"total_money", money},
                                                               {"horizontal_title", heads},
                                                               {"list", rows}})}});
}

// Parses the same row JSON straight into the row model, so a row cell can be bound without
// building a whole page.
std::shared_ptr<mall::OTMenu_InfoList> rowModel(const std::string& tid, const std::vector<Rule>& rules) {
    return mall::modelWithJSON<mall::OTMenu_InfoList>(onlineRow(tid, rules));
}

// Falls back to clear when a character has no foreground colour, so an uncoloured character
// compares unequal to kRed or kDark instead of crashing on an empty optional.
ui::Color colourAt(const ui::AttributedString& text, std::size_t index) {
    return text.attributesAt(index).foregroundColor.value_or(ui::Color::clear());
}

// Adds helpers that build welfare pages, single rows and the portrait gift centre, and that find
// the prop tips these show.
class WelfarePagesTest : public WelfareTest {
protected:
    // Builds a feature cell at the landscape page size (545 by 367 design points) inside the
    // fixture window. It installs the role and the event recorder before binding, so claims made
    // later land in events.
    template <class Cell>
    std::shared_ptr<Cell> page(const std::string& menuId, const Value& data) {
        landscape();
        auto cell = ui::make<Cell>(ui::TableViewCellStyle::Default, "page");
        cell->setFrame({0, 0, ZelJHLandscapeScale(545), ZelJHLandscapeScale(367)});
        window->addSubview(cell);
        cell->setUserInfo(role());
        cell->setEventHandlerBlock(recordEvents());
        bind(*cell, menuId, data);
        return cell;
    }
    // Wraps the feature model in a one-entry map keyed by the same menuId at index 0. A cell bound
    // under a menu it doesn't serve receives a map it can ignore. Layout and settle() run before
    // returning so assertions see the finished state.
    static void bind(mall::ZelFeatureCell& cell, const std::string& menuId, const Value& data) {
        auto model = mall::ZelJHPropsGiftsViewModel::featureModelForMenuID(menuId, data);
        cell.binDataWithEvent(menuId, {{menuId, model}}, 0);
        cell.layoutIfNeeded();
        settle();
    }
    // Lays out the page's inner table first so that cellForRowAtIndexPath returns a realised cell.
    // The cast gives null if that row is not an online child cell.
    static std::shared_ptr<mall::ZelOWChildCell> onlineRowAt(mall::ZelOnlineWelfareCell& cell, long row) {
        cell.tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<mall::ZelOWChildCell>(cell.tableView()->cellForRowAtIndexPath({0, row}));
    }
    // One flag per header, in order, true when the header is visible; comparing whole vectors
    // checks both the shown and the hidden headers at once.
    static std::vector<bool> shown(const std::vector<std::shared_ptr<mall::ZelOWMenuView>>& headers) {
        std::vector<bool> out;
        for (const auto& h : headers) out.push_back(!h->isHidden());
        return out;
    }
    // A portrait row bound with the rules.
    std::shared_ptr<mall::ZelPorOWChildCell> portraitRow(const std::vector<Rule>& rules) {
        portrait();
        auto row = ui::make<mall::ZelPorOWChildCell>(ui::TableViewCellStyle::Default, "row");
        row->binData(rowModel("t", rules));
        return row;
    }
    // The open portrait gift centre, the host of portrait prop tips.
    std::shared_ptr<mall::ZelJHPorPropsGiftsView> portraitGiftCentre() {
        mall::registerGiftCentre();
        portrait();
        setReply("/newmenu/index", reply(200, onlineMenu("0", "0", 0, Value::array())));
        auto w = std::dynamic_pointer_cast<mall::ZelJHPorPropsGiftsView>(mall::ZelPropsClasses::makeWindow("1", true));
        w->setUserInfo(role());
        w->setMenuInfo(entries({"8"}));
        w->show();
        settle();
        return w;
    }
    // Looks only at the host's direct subviews and returns the first tip found, or null; a tip
    // placed deeper in the tree is not found.
    static std::shared_ptr<mall::ZelFloatTipView> tipIn(const ui::View& host) {
        for (const auto& sub : host.subviews())
            if (auto tip = std::dynamic_pointer_cast<mall::ZelFloatTipView>(sub)) return tip;
        return nullptr;
    }
};

// The cases cover truncation toward zero for both signs and an empty string read as zero. The last
// expectation, 35791394, is 2147483647 / 60 rounded down, so a seconds value beyond the 32-bit
// range is expected to be capped there before dividing.
TEST_F(WelfarePagesTest, TheSummaryShowsWholeMinutesAndColoursTheFigures) {
    struct Case {
        std::string seconds, minutes;
    } cases[] = {{"59", "0"}, {"60", "1"}, {"3599", "59"}, {"-120", "-2"}, {"", "0"}, {"99999999999", "35791394"}};
    // One open, unclaimed row keeps the grid non-empty, so the summary labels stay visible.
    Value rows = Value::array({onlineRow("t1", {{1, 0}})});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        // Each case builds a fresh page; the cell is removed at the end so the next case's cell is
        // the only one in the window.
        auto cell = page<mall::ZelOnlineWelfareCell>("8", onlineMenu(c.seconds, "1280", 3, rows));
        const ui::AttributedString count = *cell->countLabel()->attributedText();
        EXPECT_EQ(count.string(), "累计在线：" + c.minutes + "分钟");
        // "累计在线：" dark, the number and "分钟" red.
        EXPECT_EQ(colourAt(count, 4), kDark);
        // The prefix "累计在线：" spans indices 0 to 4, so index 4 is the colon and everything from 5
        // is the number and unit.
        for (std::size_t i = 5; i < count.length(); ++i) EXPECT_EQ(colourAt(count, i), kRed) << i;

        const ui::AttributedString money = *cell->moneyLabel()->attributedText();
        EXPECT_EQ(money.string(), "累计充值：1280元");
        // Five prefix characters, the four digits of 1280 and the unit make 10, so indices 5 to 9
        // cover the red part exactly.
        ASSERT_EQ(money.length(), 10u);
        EXPECT_EQ(colourAt(money, 4), kDark);
        for (std::size_t i = 5; i < 10; ++i) EXPECT_EQ(colourAt(money, i), kRed) << i;
        cell->removeFromSuperview();
    }
}

TEST_F(WelfarePagesTest, HeadersFollowTheColumnTitlesAndAnEmptyGridShowsTheNotice) {
    Value rows = Value::array({onlineRow("t1", {{1, 0}}), onlineRow("t2", {{0, 0}})});
    auto cell = page<mall::ZelOnlineWelfareCell>("8", onlineMenu("60", "6", 3, rows));
    // Five header views exist; three titles show the first three and hide the last two.
    EXPECT_EQ(shown(cell->menuArray()), (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(cell->menuArray()[2]->menuLabel()->text(), "档2");
    EXPECT_EQ(cell->listArray().size(), 2u);
    EXPECT_TRUE(cell->nosetLabel()->isHidden());

    bind(*cell, "8", onlineMenu("60", "6", 7, rows));  // only five title headers exist
    EXPECT_EQ(shown(cell->menuArray()), (std::vector<bool>(5, true)));
    EXPECT_EQ(cell->menuArray()[4]->menuLabel()->text(), "档4");

    bind(*cell, "8", onlineMenu("60", "6", 2, rows));  // every surplus header goes
    EXPECT_EQ(shown(cell->menuArray()), (std::vector<bool>{true, true, false, false, false}));

    // Rows without column titles: the summary changes, headers and rows stay.
    bind(*cell, "8", onlineMenu("120", "6", 0, Value::array({onlineRow("t9", {{1, 0}})})));
    EXPECT_EQ(cell->countLabel()->attributedText()->string(), "累计在线：2分钟");
    EXPECT_EQ(shown(cell->menuArray()), (std::vector<bool>{true, true, false, false, false}));
    // The earlier rows t1 and t2 remain and the new row t9 is not taken up when the menu has no
    // titles.
    ASSERT_EQ(cell->listArray().size(), 2u);
    EXPECT_EQ(cell->listArray()[0]->tid, "t1");

    // No rows: the notice instead of the grid; rows again hide it.
    bind(*cell, "8", onlineMenu("60", "6", 3, Value::array()));
    EXPECT_FALSE(cell->nosetLabel()->isHidden());
    // The notice replaces the whole grid: the header strip, both summary backgrounds and the table
    // are all hidden.
    for (const ui::ViewPtr& v : {cell->menuBgView(), ui::ViewPtr(cell->moneyBg()), ui::ViewPtr(cell->countBg()),
                                 ui::ViewPtr(cell->tableView())})
        EXPECT_TRUE(v->isHidden());
    bind(*cell, "8", onlineMenu("60", "6", 3, rows));
    EXPECT_TRUE(cell->nosetLabel()->isHidden());
    EXPECT_FALSE(cell->tableView()->isHidden());

    // Another menu is ignored; a menu without a model shows the notice.
    bind(*cell, "9", onlineMenu("60", "6", 3, Value::array()));
    EXPECT_TRUE(cell->nosetLabel()->isHidden());
    // Binding with an empty map for the cell's own menu counts as no model and shows the notice.
    cell->binDataWithEvent("8", {}, 0);
    EXPECT_FALSE(cell->nosetLabel()->isHidden());
}

TEST_F(WelfarePagesTest, AThresholdRowClaimsByItsTidFromTheGiftCentre) {
    mall::registerGiftCentre();
    mall::registerWelfare();
    // Row 0 (t1) has its first rule already claimed; row 1 (t2) has one open rule, so its button
    // should be enabled.
    Value rows = Value::array({onlineRow("t1", {{1, 1}, {1, 0}}), onlineRow("t2", {{1, 0}})});
    setReply("/newmenu/index", reply(200, onlineMenu("600", "30", 2, rows)));
    setReply("/getprop/online", reply(200));
    auto w = std::dynamic_pointer_cast<mall::ZelJHPropsGiftsView>(mall::ZelPropsClasses::makeWindow("1", false));
    ASSERT_TRUE(w);
    w->setUserInfo(role());
    w->setMenuInfo(entries({"8"}));
    w->show();
    settle();
    // The gift centre's right-hand table holds the online page as row 0; laying it out first makes
    // that cell retrievable.
    w->rightDataVC()->tableView()->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<mall::ZelOnlineWelfareCell>(
        w->rightDataVC()->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    auto row = onlineRowAt(*cell, 1);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->getBtn()->isUserInteractionEnabled());

    // The reload count is read before the tap, so the reload is detected as exactly one more menu
    // request.
    const int loads = standIn().count("/newmenu/index");
    driver.tap(row->getBtn());
    waitForRequests("/getprop/online", 1);
    auto request = standIn().lastRequest("/getprop/online");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("menu_id"), "8");
    // Both good_id and remarks carry the row's tid.
    EXPECT_EQ(request->field("good_id"), "t2");
    EXPECT_EQ(request->field("remarks"), "t2");
    // The success message is expected in the HUD recorder under the "error" key.
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), "领取成功");
    waitForRequests("/newmenu/index", loads + 1);  // the window reloads the menu

    // A refused claim reports nothing.
    auto alone = page<mall::ZelOnlineWelfareCell>("8", onlineMenu("600", "30", 2, rows));
    setReply("/getprop/online", reply(400));
    driver.tap(onlineRowAt(*alone, 0)->getBtn());
    // Two requests in total, counting the earlier successful claim.
    waitForRequests("/getprop/online", 2);
    settle();
    // The empty list also shows that the gift-centre claim above did not pass through this
    // fixture's recorder.
    EXPECT_TRUE(events.empty());
}

TEST_F(WelfarePagesTest, APortraitRowShowsItsThresholdReportsItsClaimAndForgetsTheRowBefore) {
    // Five open, unclaimed rules fill all five reward slots.
    auto row = portraitRow({{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}});
    const ui::AttributedString title = *row->titleLabel()->attributedText();
    // Indices 0 to 3 hold "累计在线", index 4 the line break, 5 and 6 the digits "30" and 7 the unit.
    // The checks below require red on the digits only.
    EXPECT_EQ(title.string(), "累计在线\n30分钟");
    const ui::Color red = ui::Color::rgb255(170, 20, 20);
    EXPECT_NE(colourAt(title, 4), red);
    EXPECT_EQ(colourAt(title, 5), red);
    EXPECT_EQ(colourAt(title, 6), red);
    EXPECT_NE(colourAt(title, 7), red);
    // The fifth slot holds prop "t-4", the fifth rule's prop from onlineRow.
    EXPECT_EQ(row->listArray()[4]->model()->name, "t-4");

    // Reused for a row with fewer rules: every surplus reward and separator goes.
    row->binData(rowModel("u", {{1, 0}, {0, 0}}));
    for (std::size_t k = 0; k < 5; ++k) {
        // With two rules, slots 0 and 1 stay visible and slots 2 to 4 are hidden, both the reward
        // views and their separators.
        EXPECT_EQ(row->listArray()[k]->isHidden(), k >= 2) << k;
        EXPECT_EQ(row->marginArray()[k]->isHidden(), k >= 2) << k;
    }

    // The row needs a frame and a window before the driver can reach its button.
    row->setFrame({0, 0, ZelJHPortraitScale(325), ZelJHPortraitScale(78)});
    window->addSubview(row);
    driver.tap(row->getBtn());  // no block: nothing
    row->setEventHandlerBlock(recordEvents());
    driver.tap(row->getBtn());
    // The claim is reported as event type 3 carrying the rebound row's tid "u" as good_id.
    EXPECT_EQ(events, std::vector<std::string>{R"(3 {"good_id":"u"})"});
}

// Builds the holiday menu under menu_id "10". It holds one activity, id H7, whose prop_list has
// the given number of open, unclaimed columns with ids "c0", "c1" and so on, each with one prop.
Value holidayMenu(long columns) {
    Value list = Value::array();
    for (long i = 0; i < columns; ++i)
        list.append(Value::dictionary({{"id", "c" + std::to_string(i)},
                                       {"title", "充值" + std::to_string(i)},
                                       {"total_money", "100"},
                                       {"is_open", 1},
                                       {"is_get", 0},
                                       {"items", Value::array({prop("礼" + std::to_string(i))})}}));
    return Value::dictionary(
        {{"menu_id", "10"},
         {"title", "春节福利"},
         {"rule_1", "提示"},
         {"menu_info", Value::dictionary({{"list", Value::dictionary({{"id", "H7"},
                                                                       {"title", "主题"},
                                                                       {"contents", "副标题"},
                                                                       {"start_time", "2026.1.1"},
                                                                       {"end_time", "2026.1.7"},
                                                                       {"prop_list", list}})}})}});
}

TEST_F(WelfarePagesTest, AHolidayColumnClaimsWithTheActivityAndColumnIds) {
    setReply("/getprop/holiday", reply(200));
    auto cell = page<mall::ZelHolidayWelfareCell>("10", holidayMenu(4));
    EXPECT_EQ(cell->timeLabel()->text(), "活动时间 2026.1.1-2026.1.7");
    // The period lies between the pictures at its sides; the usual one shows whole.
    EXPECT_LE(cell->leftBg()->frame().maxX(), cell->timeLabel()->frame().minX());
    EXPECT_LE(cell->timeLabel()->frame().maxX(), cell->rightBg()->frame().minX());
    EXPECT_FALSE(cell->timeLabel()->isTruncated());
    EXPECT_EQ(cell->themeLabel()->text(), "主题");
    EXPECT_EQ(cell->holidayLabel()->attributedText()->string(), "春节福利");
    // The banner's first character must use the class's fixed banner size; this is checked again
    // on a scaled screen below.
    EXPECT_EQ(cell->holidayLabel()->attributedText()->attributesAt(0).font->pointSize,
              mall::ZelHolidayWelfareCell::kBannerFontSize);
    EXPECT_TRUE(cell->nosetLabel()->isHidden());

    // Three columns to a line; the fourth starts the next.
    auto cv = cell->collectionView();
    EXPECT_EQ(cv->numberOfItemsInSection(0), 4);
    EXPECT_DOUBLE_EQ(cv->layoutAttributesForItemAtIndexPath({0, 2}).origin.y, 0);
    // The third item ends at 474 design points and the fourth starts 230 points lower, which pins
    // three columns per line.
    EXPECT_DOUBLE_EQ(cv->layoutAttributesForItemAtIndexPath({0, 2}).maxX(), ZelJHLandscapeScale(474));
    EXPECT_DOUBLE_EQ(cv->layoutAttributesForItemAtIndexPath({0, 3}).origin.y, ZelJHLandscapeScale(230));

    // Layout first so that cellForItemAtIndexPath returns the column cell.
    cv->layoutIfNeeded();
    auto column = std::dynamic_pointer_cast<mall::ZelHolidayChildCell>(cv->cellForItemAtIndexPath({0, 1}));
    ASSERT_TRUE(column);
    driver.tap(column->getBtn());
    waitForRequests("/getprop/holiday", 1);
    auto request = standIn().lastRequest("/getprop/holiday");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("menu_id"), "10");
    // good_id carries the activity id and remarks carries the tapped column's id, here c1 for item
    // 1.
    EXPECT_EQ(request->field("good_id"), "H7");
    EXPECT_EQ(request->field("remarks"), "c1");
    settle();
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), mall::ZelHolidayWelfareCell::kClaimed);
    // The successful holiday claim is reported as event type 1 with the menu id as its value.
    EXPECT_EQ(events, std::vector<std::string>{R"(1 "10")"});

    // No columns: the notice, the activity hidden, the right-hand decoration kept.
    bind(*cell, "10", holidayMenu(0));
    EXPECT_FALSE(cell->nosetLabel()->isHidden());
    EXPECT_TRUE(cell->topBg()->isHidden());
    EXPECT_TRUE(cell->contentBg()->isHidden());
    EXPECT_FALSE(cell->rightBg()->isHidden());
    cell->removeFromSuperview();

    // A screen whose design scale is not 1: frames scale, the banner's font does not.
    const ui::DeviceProfile before = ui::Screen::main().profile();
    ui::DeviceProfile wide = before;
    wide.screenWidth = 414;
    wide.screenHeight = 896;
    ui::Screen::main().setProfile(wide);
    landscape();
    // A design scale of 1 would make the frame and font checks below prove nothing.
    ASSERT_NE(ZelJHLandscapeScale(100), 100);
    auto scaled = page<mall::ZelHolidayWelfareCell>("10", holidayMenu(1));
    EXPECT_DOUBLE_EQ(scaled->topBg()->frame().size.width, ZelJHLandscapeScale(479));
    EXPECT_EQ(scaled->holidayLabel()->attributedText()->attributesAt(0).font->pointSize,
              mall::ZelHolidayWelfareCell::kBannerFontSize);
    ui::Screen::main().setProfile(before);
}

TEST_F(WelfarePagesTest, AVoucherCardPicksItsIconViewAndFitsTheName) {
    struct Case {
        const char* url;
        bool animated;
    } cases[] = {{"https://cdn.example/a.gif", true}, {"https://cdn.example/A.GIF", false}, {"", false}};
    for (bool landscapeSkin : {true, false}) {
        landscapeSkin ? landscape() : portrait();
        // The scale function matches the skin, so the expected geometry follows the skin in use.
        auto s = landscapeSkin ? ZelJHLandscapeScale : ZelJHPortraitScale;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.url);
            auto card = ui::make<mall::ZelVoucherRecommendCell>(ui::Rect{}, "card");
            auto voucher = std::make_shared<mall::ZelJHVoucherListModel>();
            voucher->game_bigico = c.url;
            voucher->game_name = "第一行\n第二行";
            card->binModel(voucher);
            EXPECT_EQ(card->icon()->isHidden(), !c.animated);
            EXPECT_EQ(card->iconImge()->isHidden(), c.animated);
            const auto& shown = c.animated ? card->icon() : card->iconImge();
            EXPECT_EQ(shown->imageURL(), c.url);
            const ui::Rect name = card->nameLabel()->frame();
            // The expected height is the label font's height for two lines at a width of 80 design
            // points, rounded up, plus 5; the name has two lines.
            const double twoLines =
                std::ceil(mall::PUXGeneral::pux_heightForFont("一\n二", card->nameLabel()->font(), s(80)));
            EXPECT_DOUBLE_EQ(name.origin.y, s(70));
            EXPECT_DOUBLE_EQ(name.size.height, twoLines + 5);
        }
    }
}

// A shop gift with items props named "道具0", "道具1" and so on, and the given status.
std::shared_ptr<mall::ZelJHShopGiftModel> shopGift(const std::string& id, long status, int items) {
    auto gift = std::make_shared<mall::ZelJHShopGiftModel>();
    gift->ID = id;
    gift->title = "礼包" + id;
    gift->status = status;
    for (int i = 0; i < items; ++i) {
        gift->items.push_back(std::make_shared<mall::Items>());
        gift->items.back()->name = "道具" + std::to_string(i);
    }
    return gift;
}

TEST_F(WelfarePagesTest, PortraitTipsSitOverTheGiftCentreAndAreKeptOnTheCanvas) {
    auto P = ZelJHPortraitScale;
    // No gift centre open: no tip.
    auto online = portraitRow({{1, 0}});
    driver.tap(online->listArray()[0]);
    EXPECT_FALSE(driver.find<mall::ZelFloatTipView>("ZelFloatTipView"));

    auto host = portraitGiftCentre();
    ASSERT_TRUE(host);
    auto coin = ui::make<mall::ZelJHShopGiftCoinCell>(ui::TableViewCellStyle::Default, "coin");
    coin->binShopData(shopGift("g", 0, 1));
    struct Case {
        const char* name;
        std::shared_ptr<ui::View> row;
        std::shared_ptr<ui::View> prop;
        double offset;
    } cases[] = {{"online row", online, online->listArray()[0], 55},
                 {"coin row", coin, coin->scrollView()->subviews().at(0), 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One position near the top-left and one near the bottom-right of the 375 by 667 canvas,
        // the second forcing the tip to be pulled back on screen.
        for (const ui::Point at : {ui::Point{P(20), P(100)}, ui::Point{P(360), P(650)}}) {
            c.row->setFrame({at.x, at.y, P(325), P(94)});
            host->addSubview(c.row);
            // A prop near the bottom lies off the screen, out of a tap's reach.
            if (at.y < P(200))
                driver.tap(c.prop);
            else if (auto o = std::dynamic_pointer_cast<mall::ZelPorOWChildCell>(c.row))
                o->clickFixedBtn(static_cast<const ZelJHPropsButton&>(*c.prop));
            else
                std::static_pointer_cast<mall::ZelJHShopGiftCoinCell>(c.row)->clickFixedBtn(
                    static_cast<const ZelJHPropsButton&>(*c.prop));
            auto tip = tipIn(*host);
            ASSERT_TRUE(tip);
            const ui::Point origin = c.prop->convertRectToView(c.prop->bounds(), host.get()).origin;
            const ui::Size size = tip->frame().size;
            // The tip is clamped to the canvas and then shifted by the row kind's offset. At scale
            // 1, a prop at x 380 with a 100-wide tip gives min(380, 275) − 55 = 220 for an online
            // row.
            EXPECT_DOUBLE_EQ(tip->frame().origin.x, std::min(origin.x, P(375) - size.width) - P(c.offset));
            EXPECT_DOUBLE_EQ(tip->frame().origin.y, std::min(origin.y, P(667) - size.height) - P(c.offset));
            // Removing the row leaves only the next case's row on the host.
            c.row->removeFromSuperview();
        }
    }
    // After 3.1 seconds of advanced time no tip remains on the host.
    advance(3.1);
    settle();
    EXPECT_FALSE(tipIn(*host));
}

TEST_F(WelfarePagesTest, ALandscapeCoinTipSitsBesideThePropInTheEnclosingFeatureCell) {
    auto L = ZelJHLandscapeScale;
    landscape();
    // The day-welfare cell's chain above a row: content, shop background, coin table.
    auto dayCell = ui::make<mall::ZelRightViewCell>(ui::TableViewCellStyle::Default, "day");
    dayCell->setFrame({0, 0, L(545), L(367)});
    window->addSubview(dayCell);
    // These plain views stand in for the enclosing cell's content, shop background and coin table,
    // each offset within its parent.
    auto dayContent = ui::make<ui::View>(ui::Rect{0, 0, L(545), L(367)});
    auto shopBg = ui::make<ui::View>(ui::Rect{L(10), 0, L(500), L(367)});
    auto table = ui::make<ui::View>(ui::Rect{L(5), 0, L(450), L(367)});
    dayCell->addSubview(dayContent);
    dayContent->addSubview(shopBg);
    shopBg->addSubview(table);
    auto row = ui::make<mall::ZelJHShopGiftCoinCell>(ui::TableViewCellStyle::Default, "coin");
    row->binShopData(shopGift("g", 0, 2));
    table->addSubview(row);
    // The second prop, at index 1, not the first.
    auto prop = row->scrollView()->subviews().at(1);
    for (const double y : {L(20), L(330)}) {
        row->setFrame({0, y, L(425), L(94)});
        // A prop near the bottom lies off the screen, out of a tap's reach.
        if (y < L(100))
            driver.tap(prop);
        else
            row->clickFixedBtn(static_cast<const ZelJHPropsButton&>(*prop));
        auto tip = tipIn(*dayCell);
        ASSERT_TRUE(tip);
        const ui::Point origin = prop->convertRectToView(prop->bounds(), dayCell.get()).origin;
        const double h = tip->frame().size.height;
        // Horizontally the tip sits a fixed 55 design points right of the prop with no clamping.
        // Vertically it is kept within the enclosing cell's 367-point height.
        EXPECT_DOUBLE_EQ(tip->frame().origin.x, origin.x + L(55));
        EXPECT_DOUBLE_EQ(tip->frame().origin.y, std::min(origin.y, L(367) - h));
    }
    // Two taps leave a single tip in the whole view tree.
    EXPECT_EQ(driver.findAllByClass("ZelFloatTipView").size(), 1u);
}

}  // namespace
}  // namespace malltest
