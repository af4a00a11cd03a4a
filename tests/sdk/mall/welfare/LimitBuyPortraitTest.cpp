// The portrait limited purchase (menu 7): its package rows with their countdowns and buys
// passed on to the window, the level notice when no package is unlocked, and another menu
// left alone.
#include "WelfareFixture.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/core/views/ZelJHPropsButton.h"
#include "sdk/mall/welfare/ZelPorJHLimitBuyCell.h"
#include "sdk/mall/welfare/ZelPorLimitBuyChildCell.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace malltest {
namespace {

using publisher::ZelJHPortraitScale;

// Each package costs "30" and holds one item, "元宝" ×8. lostTime is the seconds left and bought
// sets is_buy, so a test can make a running, expired or bought row.
std::shared_ptr<mall::List> package(const std::string& id, const std::string& name, long lostTime, long bought) {
    auto entry = std::make_shared<mall::List>();
    entry->good_id = id;
    entry->good_name = name;
    entry->money = "30";
    entry->lost_time = lostTime;
    entry->is_buy = bought;
    auto item = std::make_shared<mall::Items>();
    item->name = "元宝";
    item->amount = 8;
    entry->items.push_back(item);
    return entry;
}

// Wraps the packages in a menu "7" model. An empty vector gives the case with no unlocked package.
std::shared_ptr<mall::ZelJHPropsModel> offer(std::vector<std::shared_ptr<mall::List>> packages) {
    auto model = std::make_shared<mall::ZelJHPropsModel>();
    model->menu_id = "7";
    model->title = "限时抢购";
    model->rule_1 = "提示";
    model->menu_info = std::make_shared<mall::Menu_Info>();
    model->menu_info->list = std::move(packages);
    return model;
}

class LimitBuyPortraitTest : public WelfareTest {
protected:
    // Switches to portrait first, then sizes the cell to 375×525 design points. It attaches the
    // cell to the window so layout and taps work, and records events for the checks.
    std::shared_ptr<mall::ZelPorJHLimitBuyCell> cell() {
        portrait();
        auto c = ui::make<mall::ZelPorJHLimitBuyCell>(ui::TableViewCellStyle::Default, "c");
        c->setFrame({0, 0, ZelJHPortraitScale(375), ZelJHPortraitScale(525)});
        window->addSubview(c);
        c->setUserInfo(role());
        c->setEventHandlerBlock(recordEvents());
        return c;
    }
    // layoutIfNeeded runs first so the table has built its rows before cellForRowAtIndexPath is
    // asked for row r.
    static std::shared_ptr<mall::ZelPorLimitBuyChildCell> row(mall::ZelPorJHLimitBuyCell& c, long r) {
        c.tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<mall::ZelPorLimitBuyChildCell>(c.tableView()->cellForRowAtIndexPath({0, r}));
    }
    // Reads the normal-state attributed title, giving "" when none is set.
    static std::string title(const ui::Button& b) {
        auto t = b.attributedTitleForState(ui::ControlStateNormal);
        return t ? t->string() : "";
    }
};

// Rows: A with 59 s left, B with 0 left, and C already bought. Only A registers a countdown key,
// as the single key checked here shows.
TEST_F(LimitBuyPortraitTest, PackagesCountDownAndTheirBuysAndEndsReachTheWindow) {
    auto c = cell();
    c->binDataWithEvent("7", {{"7", offer({package("12", "A", 59, 0), package("13", "B", 0, 0), package("14", "C", 90, 1)})}}, 0);
    settle();
    EXPECT_TRUE(c->nolistLabel()->isHidden());
    EXPECT_EQ(mall::ZelJHCountdown::shareInstance().timerKeys(), std::vector<std::string>{"7-12Axg"});
    auto a = row(*c, 0), b = row(*c, 1), done = row(*c, 2);
    ASSERT_TRUE(a && b && done);
    // Advancing by zero lets the first tick show 59. One more second reads 58.
    advance(0);
    EXPECT_EQ(a->countLabel()->text(), "00:00:59");
    advance(1);
    EXPECT_EQ(a->countLabel()->text(), "00:00:58");
    EXPECT_EQ(a->titleLabel()->text(), "A");
    EXPECT_EQ(title(*a->getBtn()), "30元购买");
    EXPECT_TRUE(a->getBtn()->isUserInteractionEnabled());
    // Out of time: still offered, without a countdown; bought: switched off.
    EXPECT_EQ(b->countLabel()->text(), "");
    EXPECT_TRUE(b->getBtn()->isUserInteractionEnabled());
    EXPECT_EQ(title(*done->getBtn()), "已购买");
    EXPECT_FALSE(done->getBtn()->isUserInteractionEnabled());
    auto prop = std::dynamic_pointer_cast<mall::ZelJHPropsButton>(a->scrollView()->subviews().at(0));
    ASSERT_TRUE(prop);
    EXPECT_EQ(prop->name()->text(), "元宝");

    // The tap on the expired B still sends an event. Its text is a two-character code, "0 ", then
    // the JSON of the order fields.
    driver.tap(b->getBtn());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(Value::fromJSON(events[0].substr(2)),
              Value::dictionary({{"remarks", "13"}, {"good_id", "13"}, {"money", "30"}, {"title", "B"}}));
    EXPECT_EQ(events[0].substr(0, 2), "0 ");
    // After 58 more seconds, A runs out and an event with code "1 " and A's name arrives.
    advance(58);
    EXPECT_EQ(events.back(), "1 \"A\"");
}

// With no package, the level notice shows and the table is empty.
TEST_F(LimitBuyPortraitTest, NoPackageShowsTheLevelNoticeAndOtherMenusChangeNothing) {
    auto c = cell();
    c->binDataWithEvent("7", {{"7", offer({})}}, 0);
    settle();
    EXPECT_FALSE(c->nolistLabel()->isHidden());
    EXPECT_NE(c->nolistLabel()->attributedText()->string().find(mall::ZelPorJHLimitBuyCell::kLevelNotice),
              std::string::npos);
    EXPECT_EQ(c->tableView()->numberOfRowsInSection(0), 0);

    // A bind for menu 18 while the cell holds menu 7 is ignored: the notice stays and listArray
    // stays empty.
    c->binDataWithEvent("18", {{"18", offer({package("1", "X", 10, 0)})}}, 0);
    settle();
    EXPECT_FALSE(c->nolistLabel()->isHidden());
    EXPECT_TRUE(c->listArray().empty());

    // Rebinding menu 7 with one package hides the notice and gives one row.
    c->binDataWithEvent("7", {{"7", offer({package("1", "X", 10, 0)})}}, 0);
    settle();
    EXPECT_TRUE(c->nolistLabel()->isHidden());
    EXPECT_EQ(c->tableView()->numberOfRowsInSection(0), 1);
}

}  // namespace
}  // namespace malltest
