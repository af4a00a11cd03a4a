// The limited purchase's rows and landscape page, the token popup's rules and claims, and
// the landscape lucky card, against the mall server's stand-in.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/gifts/ZelJHPropsGiftsView.h"
#include "sdk/mall/gifts/ZelJHRightBaseController.h"
#include "sdk/mall/welfare/WelfareFixture.h"
#include "sdk/mall/welfare/ZelJHBuyLuckFlopView.h"
#include "sdk/mall/welfare/ZelJHLimitBuyCell.h"
#include "sdk/mall/welfare/ZelJHLuckyCardCell.h"
#include "sdk/mall/welfare/ZelJHThumbCardView.h"
#include "sdk/mall/welfare/ZelPorJHLimitBuyCell.h"
#include "sdk/mall/welfare/ZelPorLimitBuyChildCell.h"
#include "sdk/mall/welfare/ZelLimitBuyChildCell.h"
#include "sdk/mall/welfare/ZelWelfare.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace malltest {
namespace {

using mall::ZelJHCountdown;
using publisher::ZelJHLandscapeScale;

// Builds one package's reply dictionary with the price fixed at "6"; its item list gets `items`
// entries named after the package with their index appended, each of amount 1, so name "abc" with
// two items gives "abc0" and "abc1".
Value luckyPackageData(const std::string& id, const std::string& name, long lostTime, long isBuy,
                       long items = 2) {
    Value list = Value::array();
    for (long i = 0; i < items; ++i) list.append(Value::dictionary({{"name", name + std::to_string(i)}, {"amount", 1}}));
    return Value::dictionary({{"good_id", id},
                              {"good_name", name},
                              {"money", "6"},
                              {"lost_time", lostTime},
                              {"is_buy", isBuy},
                              {"items", list}});
}

// Parses the same dictionary into a `mall::List` model, so tests can bind a row directly without a
// server reply or a page.
std::shared_ptr<mall::List> luckyPackage(const std::string& id, const std::string& name, long lostTime,
                                         long isBuy, long items = 2) {
    return mall::modelWithJSON<mall::List>(luckyPackageData(id, name, lostTime, isBuy, items));
}

// Walks the shared countdown's timer keys and reports whether one equals `key`; the tests use this
// to tell a started timer from a stopped or ended one.
bool running(const std::string& key) {
    for (const auto& k : ZelJHCountdown::shareInstance().timerKeys())
        if (k == key) return true;
    return false;
}

// Shares the rows and pages built on the fixture's window, the events they report through
// `recordEvents`, and a clock that moves only through `tick`.
class LimitBuyTest : public WelfareTest {
protected:
    // The page of a skin with a reply of ten packages, all timed alike but three: p5
    // bought, p6 out of time, p7 with a time that is no number. Its table shows a few.
    template <class Page>
    std::shared_ptr<Page> pageWithPackages(const ui::Size& size) {
        auto page = ui::make<Page>(ui::TableViewCellStyle::Default, "page");
        page->setFrame({{0, 0}, size});
        window->addSubview(page);
        page->setEventHandlerBlock(recordEvents());
        Value list = Value::array();
        for (int i = 0; i < 10; ++i) {
            // Every package starts with 59 seconds; only index 5 has `is_buy` set to 1.
            Value data = luckyPackageData(std::to_string(i), "p" + std::to_string(i), 59, i == 5 ? 1 : 0);
            if (i == 6) data.set("lost_time", 0);
            if (i == 7) data.set("lost_time", "soon");
            list.append(data);
        }
        // The model's `menu_id` matches the menu passed to `binDataWithEvent`, which the page's
        // binding depends on, as the gift-centre test shows for another menu.
        auto model = mall::modelWithJSON<mall::ZelJHPropsModel>(
            Value::dictionary({{"menu_id", "7"}, {"menu_info", Value::dictionary({{"list", list}})}}));
        page->binDataWithEvent("7", {{"7", model}}, 0);
        // Settling and then laying out the table makes the visible rows exist and be bound before
        // the caller reads them.
        settle();
        page->tableView()->layoutIfNeeded();
        return page;
    }
    // Scrolls the page's table to show the row at its top (as far as the table goes) and
    // returns the row's time.
    template <class Page>
    static std::string timeOfRowAfterScroll(Page& page, long r) {
        auto& table = *page.tableView();
        // This is the largest offset the table can reach, floored at 0 when the content is shorter
        // than the table. For example, content 800 high in bounds 375 gives 425, so a row at y 600
        // scrolls only to 425 and shows below the top.
        const double bottom = std::max(0.0, table.contentSize().height - table.bounds().height());
        table.setContentOffset({0, std::min(bottom, table.rectForRowAtIndexPath({0, r}).origin.y)});
        table.layoutIfNeeded();
        // `cellForRowAtIndexPath` yields no cell for a row off screen; "(not shown)" then fails
        // the caller's expectation visibly rather than crashing.
        auto row = std::dynamic_pointer_cast<mall::ZelLimitBuyRow>(table.cellForRowAtIndexPath({0, r}));
        return row ? row->countLabel()->text() : "(not shown)";
    }
    // The names of the packages on screen.
    template <class Page>
    static std::vector<std::string> shownEnds(Page& page, const std::set<std::string>& untimed) {
        std::vector<std::string> ends;
        for (const auto& cell : page.tableView()->visibleCells()) {
            auto row = std::dynamic_pointer_cast<mall::ZelLimitBuyRow>(cell);
            const std::string name = row ? row->listmodel()->good_name.value_or("") : "";
            // Builds each entry in the same form a row reports an end ("1" and the quoted name).
            // Packages that never count down are skipped, so the result is what the visible rows
            // should report.
            if (!untimed.count(name)) ends.push_back("1 \"" + name + "\"");
        }
        // Sorting lets the result be compared with the sorted events whatever order `visibleCells`
        // returns.
        std::sort(ends.begin(), ends.end());
        return ends;
    }

    // A reply's packages count to one end whatever the table does with their rows: a row
    // scrolled away and back, a row first shown later and a row reused for another package
    // all read the server's time less the time gone; a row of a bought, ended or untimed
    // package shows no time. Each end is reported once, by a row that shows it.
    template <class Page>
    void checkSaleTimesAcrossScrolls(const ui::Size& size) {
        auto page = pageWithPackages<Page>(size);
        const std::set<std::string> untimed{"p5", "p6", "p7"};
        // Just after binding, the top row shows the full 59 seconds.
        EXPECT_EQ(timeOfRowAfterScroll(*page, 0), "00:00:59");
        // Half a second into the 21st: rows bound now read the second begun, as the others.
        tick(20.5);
        // Scrolling down row by row forces rows to be shown and reused. Rows 5 to 7 hold p5, p6
        // and p7 and show no time; every other row reads 59 - 20.5 = 38.5 s, shown as 39.
        for (long r = 0; r < 10; ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(timeOfRowAfterScroll(*page, r), r >= 5 && r <= 7 ? "" : "00:00:39");
        }
        // Scrolling back up rebinds the rows again, and they must still agree on 39.
        for (long r = 9; r >= 0; --r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(timeOfRowAfterScroll(*page, r), r >= 5 && r <= 7 ? "" : "00:00:39");
        }
        // The total is now 58.5 s, so 0.5 s is left and the begun second shows as "00:00:01".
        tick(38);
        EXPECT_EQ(timeOfRowAfterScroll(*page, 0), "00:00:01");
        EXPECT_TRUE(events.empty());
        // At 59.5 s every timed package has ended, and the top row's time is cleared.
        tick(1);
        EXPECT_EQ(timeOfRowAfterScroll(*page, 0), "");
        std::sort(events.begin(), events.end());
        // Only the ends of packages whose rows are on screen have been reported so far.
        EXPECT_EQ(events, shownEnds(*page, untimed));

        // The packages that ended off screen report when a row shows them, once.
        events.clear();
        // Showing the bottom rows binds rows to packages that ended while off screen; `tick(0)`
        // lets their reports run without moving the clock.
        timeOfRowAfterScroll(*page, 9);
        tick(0);
        const std::vector<std::string> last = shownEnds(*page, untimed);
        // The bottom of the list holds timed packages (p8, p9), so this set cannot be empty, and
        // the check would prove nothing if it were.
        EXPECT_FALSE(last.empty());
        std::sort(events.begin(), events.end());
        EXPECT_EQ(events, last);
        events.clear();
        // Showing the top and bottom again, then ticking, must not report any package a second
        // time.
        timeOfRowAfterScroll(*page, 0);
        timeOfRowAfterScroll(*page, 9);
        tick(1);
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(timeOfRowAfterScroll(*page, 8), "");
    }

    // A landscape child row of the design size, added to the window so layout and taps work, with
    // its events recorded.
    std::shared_ptr<mall::ZelLimitBuyChildCell> makeRow() {
        auto row = ui::make<mall::ZelLimitBuyChildCell>(ui::TableViewCellStyle::Default, "ZelLimitBuyChildCell");
        row->setFrame({0, 0, ZelJHLandscapeScale(465), ZelJHLandscapeScale(105)});
        window->addSubview(row);
        row->setEventHandlerBlock(recordEvents());
        return row;
    }
    // Advancing the fixture's clock and then settling lets every timer that fired in that span
    // update labels and events before the next check.
    void tick(double seconds) {
        advance(seconds);
        settle();
    }
};

TEST_F(LimitBuyTest, ARowCountsDownItsPackageAndReportsTheEnd) {
    auto row = makeRow();
    row->binData(luckyPackage("12", "abc", 59, 0));
    settle();
    // The row's static `timeKey` derives the key from the package model. The same string is then
    // looked up among the shared countdown's running keys.
    EXPECT_EQ(mall::ZelLimitBuyRow::timeKey(*row->listmodel()), "7-12abcxg");
    EXPECT_TRUE(running("7-12abcxg"));
    EXPECT_EQ(row->countLabel()->text(), "00:00:59");
    tick(1);
    EXPECT_EQ(row->countLabel()->text(), "00:00:58");
    EXPECT_TRUE(events.empty());
    // At 59 s in total, the end is reported once with the package's name, and its timer is gone
    // from the shared countdown.
    tick(58);
    EXPECT_EQ(events, std::vector<std::string>{"1 \"abc\""});
    EXPECT_FALSE(running("7-12abcxg"));

    // Rebinding the same row after its end starts a fresh countdown. 3725 s is 1 h 2 min 5 s,
    // giving "01:02:05"; 360000 s is exactly 100 h, so the hours field widens past two digits.
    for (auto [seconds, text] : std::vector<std::pair<long, const char*>>{{3725, "01:02:05"}, {360000, "100:00:00"}}) {
        row->binData(luckyPackage("12", "abc", seconds, 0));
        settle();
        EXPECT_EQ(row->countLabel()->text(), text);
    }
}

TEST_F(LimitBuyTest, OutOfTimeOrAnyPurchaseStopsTheCountdownAndOnlyOneMeansBought) {
    struct Case {
        long lostTime, isBuy;
        bool bought;
    } cases[] = {{0, 0, false}, {-5, 1, true}, {30, 2, false}, {30, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lostTime) + "/" + std::to_string(c.isBuy));
        auto row = makeRow();
        // A live 100 s countdown is started and run for a second first, so the second binding must
        // stop a running timer, not just avoid starting one.
        row->binData(luckyPackage("12", "abc", 100, 0));
        settle();
        tick(1);
        row->binData(luckyPackage("12", "abc", c.lostTime, c.isBuy));
        settle();
        EXPECT_FALSE(running("7-12abcxg"));
        EXPECT_EQ(row->countLabel()->text(), "");  // no countdown runs: no time shows
        EXPECT_EQ(row->getBtn()->isUserInteractionEnabled(), !c.bought);
        EXPECT_EQ(row->getBtn()->attributedTitleForState(ui::ControlStateNormal)->string(),
                  c.bought ? "已购买" : "6元购买");
        EXPECT_EQ(nameOf(row->getBtn()->backgroundImageForState(ui::ControlStateNormal)),
                  c.bought ? "ZelFUNSDK.bundle/gifts/time_btn_disabled" : "ZelFUNSDK.bundle/gifts/time_btn_normal");
    }
    // A long run of time afterwards proves that no stopped countdown later reports an end.
    tick(200);
    EXPECT_TRUE(events.empty());
}

// A price is money an order may carry: a plain decimal of whole fen, shown as charged;
// anything else ("0x10", "inf", a number beyond eight whole digits, a part of a fen, white
// space around it, all of which the order check refuses) shows the offer unavailable,
// takes no tap and is logged by its field.
TEST_F(LimitBuyTest, APriceThatIsNoNumberShowsTheOfferUnavailable) {
    struct Case {
        Value money;
        const char* title;  // "" when the offer cannot be bought
    } cases[] = {
        {"6", "6元购买"},
        {"6.500", "6.50元购买"},
        {"6.999", ""},
        {"6.00000000000000000001", ""},
        {" 18.5 ", ""},
        {"0x10", ""},
        {"inf", ""},
        {"1e300", ""},
        {9223372036854775807LL, ""},
        {Value::fromJSON("9223372036854775808"), ""},
        {"六元", ""},
    };
    // `setLogSink` returns the sink it replaces; it is restored after the loop so later tests log
    // as before.
    std::vector<std::string> logged;
    auto previous = foundation::setLogSink(
        [&logged](foundation::LogLevel, std::string_view, std::string_view text) { logged.emplace_back(text); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.money.description());
        events.clear();
        logged.clear();
        // A time of 0 starts no countdown, leaving the price as the only input to the button's
        // state.
        Value data = luckyPackageData("12", "abc", 0, 0);
        data.set("money", c.money);
        auto row = makeRow();
        row->binData(mall::modelWithJSON<mall::List>(data));
        settle();
        // An empty expected title marks a case whose offer cannot be bought.
        const bool buyable = *c.title != '\0';
        EXPECT_EQ(row->getBtn()->attributedTitleForState(ui::ControlStateNormal)->string(),
                  buyable ? c.title : "购买");
        EXPECT_EQ(row->getBtn()->isUserInteractionEnabled(), buyable);
        EXPECT_EQ(nameOf(row->getBtn()->backgroundImageForState(ui::ControlStateNormal)),
                  buyable ? "ZelFUNSDK.bundle/gifts/time_btn_normal" : "ZelFUNSDK.bundle/gifts/time_btn_disabled");
        // The tap handler is called directly, bypassing the disabled interaction, so an unbuyable
        // row must itself refuse to report a buy.
        row->getBtnClick();
        EXPECT_EQ(events.size(), buyable ? 1u : 0u);
        // Only a log line naming the field "money" counts; any other logging is ignored.
        const bool named = std::any_of(logged.begin(), logged.end(), [](const std::string& line) {
            return line.find("\"money\" is no price") != std::string::npos;
        });
        EXPECT_EQ(named, !buyable) << "the log names the field";
    }
    foundation::setLogSink(previous);
}

// The longest price there is (eight whole digits) widens the buy button toward the props,
// its right edge kept, and the prop strip ends short of it; a row reused for a short price
// gets the design's frames back. In both skins.
TEST_F(LimitBuyTest, ALongPriceWidensTheButtonAndThePropsYield) {
    // Binds the longest price into the given row and checks it against that skin's design frames
    // for the button and the item strip, then rebinds a short price.
    auto check = [this](const std::shared_ptr<mall::ZelLimitBuyRow>& row, const ui::Rect& button,
                        const ui::Rect& strip) {
        window->addSubview(row);
        // Six items make the strip long enough that it would reach the widened button if it did
        // not yield.
        Value data = luckyPackageData("12", "abc", 59, 0, 6);
        data.set("money", "99999999.99");
        row->binData(mall::modelWithJSON<mall::List>(data));
        const ui::Rect wide = row->getBtn()->frame();
        EXPECT_GT(wide.size.width, button.size.width);
        // The button grows leftward only: its right edge stays at the design's.
        EXPECT_DOUBLE_EQ(wide.maxX(), button.maxX());
        EXPECT_EQ(row->getBtn()->attributedTitleForState(ui::ControlStateNormal)->string(), "99999999.99元购买");
        EXPECT_FALSE(row->getBtn()->titleLabel()->isTruncated());
        // The strip may end exactly at the button's left edge, but not past it; its left edge
        // stays at the design's.
        EXPECT_LE(row->scrollView()->frame().maxX(), wide.minX());
        EXPECT_DOUBLE_EQ(row->scrollView()->frame().minX(), strip.minX());
        // The default "6" price must restore both frames exactly, so a reused row carries no
        // widening over.
        row->binData(luckyPackage("12", "abc", 59, 0, 6));
        EXPECT_EQ(row->getBtn()->frame(), button);
        EXPECT_EQ(row->scrollView()->frame(), strip);
    };
    {
        SCOPED_TRACE("landscape");
        // Landscape design frames: the button spans 375 to 450 and the strip 90 to 360, in
        // landscape scale.
        auto s = [](double v) { return ZelJHLandscapeScale(v); };
        check(ui::make<mall::ZelLimitBuyChildCell>(ui::TableViewCellStyle::Default, "row"),
              {s(375), s(40), s(75), s(26)}, {s(90), s(25), s(270), s(65)});
    }
    // The fixture switches to the portrait skin before the portrait row is made, so that row lays
    // out in portrait scale.
    portrait();
    {
        SCOPED_TRACE("portrait");
        auto p = [](double v) { return publisher::ZelJHPortraitScale(v); };
        check(ui::make<mall::ZelPorLimitBuyChildCell>(ui::TableViewCellStyle::Default, "row"),
              {p(250), p(50), p(70), p(25)}, {p(5), p(30), p(245), p(65)});
    }
}

// A server's time of millions of hours fits the label as counts do: shrunk to a readable
// size, then its hours in their units, never cut; the minutes and seconds stay whole and
// count on. A short time after it reads at the design size again. In both skins.
TEST_F(LimitBuyTest, AHugeTimeLeftReadsItsHoursInUnitsNeverCut) {
    // Feeds three huge times into one row of a skin, then checks the ticking, and the return to
    // design size after a short time.
    auto check = [this](const std::shared_ptr<mall::ZelLimitBuyRow>& row) {
        window->addSubview(row);
        // The design font size is read before any binding changes it.
        const double design = row->countLabel()->font().pointSize;
        struct Case {
            long seconds;
            const char* shown;
            bool shrunk;
        } cases[] = {{99999 * 3600L + 59 * 60 + 59, "99999:59:59", false},
                     {100000000000L, "27777777:46:40", true},
                     {1000000000000000L, "2777.7亿:46:40", true}};
        // 99999 h 59 min 59 s still fits at design size. 1e11 s is 27777777 h plus 2800 s, which
        // is 46 min 40 s. 1e15 s is 277777777777 h plus the same 2800 s, with the hours shown in
        // the unit form of the expected text.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.seconds);
            row->binData(luckyPackage("12", "abc", c.seconds, 0));
            settle();
            EXPECT_EQ(row->countLabel()->text(), c.shown);
            EXPECT_FALSE(row->countLabel()->isTruncated());
            const double size = row->countLabel()->font().pointSize;
            // Shrinking may stop at `kZelReadableTextSize`, or at the design size when that is
            // smaller, and goes no lower.
            EXPECT_GE(size, std::min(design, mall::kZelReadableTextSize));
            EXPECT_EQ(size < design, c.shrunk);
        }
        // One second later only the seconds change, from 40 to 39; the hours keep their unit form.
        tick(1);
        EXPECT_EQ(row->countLabel()->text(), "2777.7亿:46:39");
        // No settle is needed here: the short time and the design font size must already be in
        // place once `binData` returns.
        row->binData(luckyPackage("13", "short", 3725, 0));
        EXPECT_EQ(row->countLabel()->text(), "01:02:05");
        EXPECT_EQ(row->countLabel()->font().pointSize, design);
    };
    {
        SCOPED_TRACE("landscape");
        check(makeRow());
    }
    portrait();
    {
        SCOPED_TRACE("portrait");
        check(ui::make<mall::ZelPorLimitBuyChildCell>(ui::TableViewCellStyle::Default, "row"));
    }
}

TEST_F(LimitBuyTest, AReusedRowShowsOnlyItsOwnPackagesCountdown) {
    auto row = makeRow();
    // The old package's 5 s timer is started, then the row is rebound to another package before it
    // ends.
    row->binData(luckyPackage("1", "old", 5, 0));
    settle();
    row->binData(luckyPackage("2", "new", 30, 0));
    settle();
    EXPECT_TRUE(running("7-1oldxg"));  // another row may show it: the row does not cancel it
    EXPECT_EQ(row->countLabel()->text(), "00:00:30");
    // After 5 s the old timer has ended on its own, while the row keeps counting its new package.
    tick(5);
    EXPECT_EQ(row->countLabel()->text(), "00:00:25");
    EXPECT_FALSE(running("7-1oldxg"));
    EXPECT_TRUE(events.empty());  // the old package's end reloads nothing through this row
    tick(25);
    // Only the new package's end, at 30 s, is reported through this row.
    EXPECT_EQ(events, std::vector<std::string>{"1 \"new\""});

    // Two rows of one key: the later binding owns it.
    events.clear();
    auto first = makeRow(), second = makeRow();
    first->binData(luckyPackage("3", "same", 10, 0));
    // Both rows bind the same key; the shorter 4 s time, bound later, is the one that runs.
    second->binData(luckyPackage("3", "same", 4, 0));
    settle();
    tick(4);
    EXPECT_EQ(events, std::vector<std::string>{"1 \"same\""});
    EXPECT_EQ(second->countLabel()->text(), "");  // ended: the time goes with its countdown
}

TEST_F(LimitBuyTest, ScrolledAndReusedRowsKeepTheirPackagesEndInBothSkins) {
    {
        SCOPED_TRACE("landscape");
        checkSaleTimesAcrossScrolls<mall::ZelJHLimitBuyCell>({ZelJHLandscapeScale(545), ZelJHLandscapeScale(375)});
    }
    // Clears the landscape run's timers, whose keys the portrait run reuses, so the portrait pages
    // start from fresh countdowns; the events are cleared for the same reason.
    mall::ZelJHCountdown::resetShareInstance();
    events.clear();
    portrait();
    {
        SCOPED_TRACE("portrait");
        checkSaleTimesAcrossScrolls<mall::ZelPorJHLimitBuyCell>(
            {publisher::ZelJHPortraitScale(375), publisher::ZelJHPortraitScale(525)});
    }
}

TEST_F(LimitBuyTest, BuyReportsThePackageAndTheItemStripFollowsItsItems) {
    auto row = makeRow();
    // A time of 0 means no timer runs; the three items fill the strip checked below.
    row->binData(luckyPackage("12", "abc", 0, 0, 3));
    driver.tap(row->getBtn());
    // A buy reports code "0" with the package as JSON; `remarks` carries the good id and `title`
    // carries the package name.
    EXPECT_EQ(events, std::vector<std::string>{
                          "0 " + Value::dictionary({{"good_id", "12"}, {"money", "6"}, {"remarks", "12"}, {"title", "abc"}})
                                     .toJSON()});
    EXPECT_EQ(row->scrollView()->subviews().size(), 3u);
    // Items step 60 scaled points apart, each 56 wide, so three items give a content width of 180.
    EXPECT_DOUBLE_EQ(row->scrollView()->contentSize().width, ZelJHLandscapeScale(180));
    EXPECT_EQ(row->scrollView()->subviews()[1]->frame(),
              (ui::Rect{ZelJHLandscapeScale(60), 0, ZelJHLandscapeScale(56), ZelJHLandscapeScale(65)}));
    // Rebinding with no items must remove the old item views and zero the content width.
    row->binData(luckyPackage("12", "abc", 0, 0, 0));
    EXPECT_TRUE(row->scrollView()->subviews().empty());
    EXPECT_DOUBLE_EQ(row->scrollView()->contentSize().width, 0);
}

// The landscape page in the gift-centre window: the rows' events reach the window, a buy
// becomes an order and an empty list shows the level notice.
TEST_F(LimitBuyTest, TheGiftCentreListsThePackagesAndOrdersABuy) {
    // Registers the classes `makeWindow` builds from, so it can return a gift-centre window.
    mall::registerGiftCentre();
    mall::registerWelfare();
    Value list = Value::array();
    list.append(luckyPackageData("12", "abc", 100, 0));
    // The second package is bought, so it starts no countdown.
    list.append(luckyPackageData("13", "def", 0, 1));
    // Builds the menu reply with the page's title, top tip and rules, `day_gift_get` 1, and the
    // given packages under `menu_info`.
    auto menu = [](const Value& packages) {
        return Value::dictionary({{"code", 200},
                                  {"data", Value::dictionary({{"menu_id", "7"},
                                                              {"title", "限时抢购"},
                                                              {"rule_1", "顶部提示"},
                                                              {"rule_2", "规则"},
                                                              {"day_gift_get", 1},
                                                              {"menu_info", Value::dictionary({{"list", packages}})}})}})
            .toJSON();
    };
    setReply("/boot/redlist", redlistReply({}));
    setReply("/newmenu/index", menu(list));
    setReply("/neworder/index", R"({"code":200,"data":{"order_id":"S1","remark":"r1"}})");
    // `makeWindow("1", false)` must yield the gift-centre view; the cast fails the test otherwise.
    auto gifts = std::dynamic_pointer_cast<mall::ZelJHPropsGiftsView>(mall::ZelPropsClasses::makeWindow("1", false));
    ASSERT_TRUE(gifts);
    gifts->setUserInfo(role());
    gifts->setMenuInfo(entries({"7"}));
    gifts->show();
    settle();

    auto table = gifts->rightDataVC()->tableView();
    table->layoutIfNeeded();
    // The limited-purchase page is the first row of the window's right-hand table.
    auto page = std::dynamic_pointer_cast<mall::ZelJHLimitBuyCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->listArray().size(), 2u);
    EXPECT_TRUE(page->nolistLabel()->isHidden());
    EXPECT_EQ(page->titleLabel()->text(), "限时抢购");
    EXPECT_EQ(page->topTipLabel()->text(), "顶部提示");
    // `day_gift_get` 1 selects the image shown once the daily gift has been taken.
    EXPECT_EQ(nameOf(page->dayGiftImage()->backgroundImageForState(ui::ControlStateNormal)),
              "ZelFUNSDK.bundle/mall/img_float_giftgeted");
    page->tableView()->layoutIfNeeded();
    auto row = std::dynamic_pointer_cast<mall::ZelLimitBuyChildCell>(page->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row);
    // The first package's 100 s reads as 1 min 40 s.
    EXPECT_EQ(row->countLabel()->text(), "00:01:40");
    driver.tap(row->getBtn());
    // The tap travels through the page to the window and becomes an order request carrying the
    // package's id and menu "7".
    waitForRequests("/neworder/index", 1);
    auto order = standIn().requests("/neworder/index").at(0);
    EXPECT_EQ(order.field("good_id"), "12");
    EXPECT_EQ(order.field("remarks"), "12");
    EXPECT_EQ(order.field("menu_id"), "7");
    settle();
    // After the order reply settles, the delegate has received one order.
    EXPECT_EQ(delegate->orders.size(), 1u);

    // Another menu's binding leaves the page alone; an empty list shows the notice.
    page->binDataWithEvent("8", {}, 0);
    EXPECT_EQ(page->listArray().size(), 2u);
    // A model for menu "7" without `menu_info` empties the list and reveals the notice.
    page->binDataWithEvent("7", {{"7", mall::modelWithJSON<mall::ZelJHPropsModel>(Value::dictionary({{"menu_id", "7"}}))}}, 0);
    EXPECT_TRUE(page->listArray().empty());
    EXPECT_FALSE(page->nolistLabel()->isHidden());
    EXPECT_EQ(page->nolistLabel()->attributedText()->string().find(mall::ZelJHLimitBuyCell::kLevelNotice) !=
                  std::string::npos,
              true);
}

// Token popup

Value luckyRule(long minutes, long nums, long isGet) {
    // A token rule: minutes online, tokens granted, and its claim state.
    return Value::dictionary({{"online_times", minutes}, {"get_nums", nums}, {"is_get", isGet}});
}

class TokenPopupTest : public WelfareTest {
protected:
    // Builds the rule models, records every buy code and every successful claim, and shows the
    // popup; later tests expect it to appear in the window.
    std::shared_ptr<mall::ZelJHBuyLuckFlopView> open(const std::vector<Value>& rules) {
        mall::ZelJHBuyLuckFlopView::Rules list;
        for (const auto& r : rules) list.push_back(mall::modelWithJSON<mall::LFTime_rules>(r));
        auto popup = ui::make<mall::ZelJHBuyLuckFlopView>();
        popup->setBuyBlock([this](long code) { buys.push_back(code); });
        popup->setRuleArray(list);
        popup->setGetBlock([this] { ++gets; });
        popup->setUserInfo(role());
        popup->setViewModel(mall::ZelJHPropsGiftsViewModel::create());
        popup->show();
        popup->tableView()->layoutIfNeeded();
        return popup;
    }
    // Yields no cell for a rule whose row is not on screen.
    static std::shared_ptr<mall::ZelJHLuckFlopSubViewCell> row(mall::ZelJHBuyLuckFlopView& popup, long i) {
        return std::dynamic_pointer_cast<mall::ZelJHLuckFlopSubViewCell>(
            popup.tableView()->cellForRowAtIndexPath({0, i}));
    }
    static std::string title(const mall::ZelJHLuckFlopSubViewCell& r) {
        return r.getBtn()->attributedTitleForState(ui::ControlStateNormal)->string();
    }

    // Codes reported by the popup's buy buttons, in tap order.
    std::vector<long> buys;
    // Counts the successful claims reported through the get block.
    int gets = 0;
};

TEST_F(TokenPopupTest, RulesShowTheirStateAndOnlyAClaimableRuleClaims) {
    // The claim states used are 2 (already claimed), 1 (claimable) and 3 (not reached), as the
    // expected titles below show.
    auto popup = open({luckyRule(10, 1, 2), luckyRule(30, 2, 1), luckyRule(60, 5, 3)});
    struct Case {
        const char* text;
        const char* title;
        bool touchable;
    } cases[] = {{"在线10分钟，可获得1个白金令牌。", "已领取", false},
                 {"在线30分钟，可获得2个白金令牌。", "领 取", true},
                 {"在线60分钟，可获得5个白金令牌。", "未达成", false}};
    for (long i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto r = row(*popup, i);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->contentLabel()->text(), cases[i].text);
        EXPECT_EQ(title(*r), cases[i].title);
        EXPECT_EQ(r->getBtn()->isUserInteractionEnabled(), cases[i].touchable);
    }
    // Each of the four buy buttons reports its own code, and the popup stays open afterwards.
    for (long code = 0; code < 4; ++code) driver.tap(popup->buyButton(code));
    EXPECT_EQ(buys, (std::vector<long>{0, 1, 2, 3}));
    EXPECT_EQ(popup->superview(), window.get());
}

TEST_F(TokenPopupTest, AClaimPostsTheRuleAndMarksOnlyItsRow) {
    auto popup = open({luckyRule(10, 1, 1), luckyRule(30, 2, 1)});
    // A 400 reply refuses the claim: the row keeps its claimable title, and the get block is not
    // called.
    setReply("/luckflop/get", reply(400));
    driver.tap(row(*popup, 1)->getBtn());
    waitForRequests("/luckflop/get", 1);
    EXPECT_EQ(title(*row(*popup, 1)), "领 取");  // refused: nothing changes
    EXPECT_EQ(gets, 0);

    setReply("/luckflop/get", reply(200));
    driver.tap(row(*popup, 1)->getBtn());
    waitForRequests("/luckflop/get", 2);
    auto claim = standIn().requests("/luckflop/get").at(1);
    // The claim carries the rule's minutes as `good_id`, the lucky card's menu "19", and the role
    // from `role()`.
    EXPECT_EQ(claim.field("good_id"), "30");
    EXPECT_EQ(claim.field("remarks"), "1");
    EXPECT_EQ(claim.field("menu_id"), "19");
    EXPECT_EQ(claim.field("role_id"), "70001");
    EXPECT_EQ(title(*row(*popup, 1)), "已领取");
    EXPECT_FALSE(row(*popup, 1)->getBtn()->isUserInteractionEnabled());
    // Row 0's rule was never claimed, so it keeps its claimable title.
    EXPECT_EQ(title(*row(*popup, 0)), "领 取");
    EXPECT_EQ(gets, 1);

    // Touches on the cover do nothing; the close button takes cover and popup away.
    driver.tap(popup->coverView());
    settle();
    EXPECT_EQ(popup->superview(), window.get());
    driver.tap(popup->closeBtn());
    settle();
    EXPECT_FALSE(popup->superview());
    EXPECT_FALSE(popup->coverView()->superview());
}

// Landscape lucky card: the same page as the portrait one in the landscape frames.

Value luckData(long bjCoin, long bjProgress, long zzProgress, long bjItems, long zzItems) {
    // Builds `n` prize entries named with the prefix and their index, each of amount 1.
    auto items = [](const std::string& prefix, long n) {
        Value list = Value::array();
        for (long i = 0; i < n; ++i) list.append(Value::dictionary({{"name", prefix + std::to_string(i)}, {"amount", 1}}));
        return list;
    };
    // Builds a lucky-card reply: platinum tokens, both progress counts, and both prize lists, with
    // no online-time rules.
    return Value::dictionary(
        {{"menu_id", "19"},
         {"menu_info",
          Value::dictionary(
              {{"list", Value::array()},
               {"coin", Value::dictionary({{"bj_coin", bjCoin}, {"zz_coin", 1}})},
               {"config", Value::dictionary({{"rules", "规则"},
                                             {"bj_progress_bar", bjProgress},
                                             {"zz_progress_bar", zzProgress},
                                             {"bj_items", items("白金奖", bjItems)},
                                             {"zz_items", items("至尊奖", zzItems)},
                                             {"bj_items_curr", Value::dictionary({{"name", "白金大奖"}})},
                                             {"zz_items_curr", Value::dictionary({{"name", "至尊大奖"}})},
                                             {"online_time_rules", Value::array()}})}})}});
}

class LuckyCardLandscapeTest : public WelfareTest {
protected:
    // A landscape lucky card of the design size in the window, carrying the fixture's role and
    // recording its events.
    std::shared_ptr<mall::ZelJHLuckyCardCell> makeCell() {
        auto cell = ui::make<mall::ZelJHLuckyCardCell>(ui::TableViewCellStyle::Default, "ZelJHLuckyCardCell");
        cell->setFrame({0, 0, ZelJHLandscapeScale(545), ZelJHLandscapeScale(367)});
        window->addSubview(cell);
        cell->setUserInfo(role());
        cell->setEventHandlerBlock(recordEvents());
        return cell;
    }
    static void bind(mall::ZelJHLuckyCardCell& cell, const Value& data) {
        // The menu "19" is both the event menu and the model's key, as the card's binding needs.
        cell.binDataWithEvent("19", {{"19", mall::modelWithJSON<mall::ZelJHLuckFlopModel>(data)}}, 0);
        settle();
    }
};

TEST_F(LuckyCardLandscapeTest, BindsTheStreakKindPrizesAndStartsBoardOrPopup) {
    auto cell = makeCell();
    // A platinum progress of 1 with one platinum and two supreme prizes.
    bind(*cell, luckData(0, 1, 0, 1, 2));
    EXPECT_TRUE(cell->titleLeftLine()->isHidden());
    EXPECT_TRUE(cell->baijinButton()->isSelected());
    // A progress of 1 fills one third of the bar's background.
    EXPECT_NEAR(cell->progressImg()->frame().size.width / cell->progressBg()->frame().size.width, 1.0 / 3, 1e-9);
    EXPECT_EQ(cell->fixBtn()->model()->name.value_or(""), "白金大奖");
    // The fixed prize button sits 5 scaled points right of the bar's end and 12 above its top.
    EXPECT_EQ(cell->fixBtn()->frame().origin,
              (ui::Point{cell->progressBg()->frame().origin.x + cell->progressBg()->frame().size.width +
                             ZelJHLandscapeScale(5),
                         cell->progressBg()->frame().origin.y - ZelJHLandscapeScale(12)}));
    const auto& strip = cell->giftItemBg()->subviews();
    // The strip holds three prize buttons, one per prize in the reply.
    ASSERT_EQ(strip.size(), 3u);
    auto second = std::dynamic_pointer_cast<mall::ZelJHPropsButton>(strip[1]);
    EXPECT_EQ(second->model()->name.value_or(""), "至尊奖0");
    // The frame image follows the selected kind, here platinum, not the prize's own list.
    EXPECT_EQ(nameOf(second->iconBg()->image()), "ZelFUNSDK.bundle/gifts/card_frame_baiijin");

    driver.tap(cell->zhizunButton());  // a platinum run under way: ignored
    settle();
    EXPECT_TRUE(cell->baijinButton()->isSelected());
    driver.tap(cell->startBtn());  // no token but a run: the board
    settle();
    auto board = driver.find<mall::ZelJHThumbCardView>("ZelJHThumbCardView");
    ASSERT_TRUE(board);
    // A board opened for the platinum run reports card type 1.
    EXPECT_EQ(board->cardtype(), 1);
    // The board and its cover are removed by hand, so the later search for a board finds none
    // unless a new one opens.
    board->removeFromSuperview();
    board->coverView()->removeFromSuperview();

    bind(*cell, luckData(0, 0, 0, 2, 2));  // neither token nor run: the token popup
    driver.tap(cell->startBtn());
    settle();
    EXPECT_FALSE(driver.find<mall::ZelJHThumbCardView>("ZelJHThumbCardView"));
    EXPECT_TRUE(driver.find<mall::ZelJHBuyLuckFlopView>("ZelJHBuyLuckFlopView"));
}

TEST_F(LuckyCardLandscapeTest, TheLandscapeGiftCentreShowsTheLandscapePage) {
    mall::registerGiftCentre();
    mall::registerWelfare();
    setReply("/boot/redlist", redlistReply({}));
    // One platinum token and no progress; only the page's type and its bound model are checked.
    setReply("/newmenu/index", Value::dictionary({{"code", 200}, {"data", luckData(1, 0, 0, 2, 2)}}).toJSON());
    auto gifts = std::dynamic_pointer_cast<mall::ZelJHPropsGiftsView>(mall::ZelPropsClasses::makeWindow("1", false));
    ASSERT_TRUE(gifts);
    gifts->setUserInfo(role());
    gifts->setMenuInfo(entries({"19"}));
    gifts->show();
    settle();
    auto table = gifts->rightDataVC()->tableView();
    table->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<mall::ZelJHLuckyCardCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(cell->model());
    // The page's model is the one parsed from the "19" reply.
    EXPECT_EQ(cell->model()->menu_id.value_or(""), "19");
}

}  // namespace
}  // namespace malltest
