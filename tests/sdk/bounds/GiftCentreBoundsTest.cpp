// The gift centre's feature pages under hostile replies of the mall server's stand-in: long
// texts, lists of 100,000 entries and numbers no countdown can hold, in both skins. Each
// page still lies inside the window, builds what it shows and closes on a tap.
#include <functional>
#include <string>
#include <vector>

#include "BoundsChecks.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/core/views/ZelItemStrip.h"
#include "sdk/mall/gifts/ZelJHPropsGiftsView.h"
#include "sdk/mall/gifts/ZelPorTotalChargeCell.h"
#include "sdk/mall/gifts/ZelTotalChargeCell.h"
#include "sdk/mall/welfare/WelfareFixture.h"
#include "sdk/mall/welfare/ZelLimiltTimeGiftCell.h"
#include "sdk/mall/welfare/ZelWelfare.h"

namespace malltest {
namespace {

using boundstest::kManyProps;
using boundstest::longText;

const Value kProp = Value::dictionary({{"name", "元宝"}, {"mid", "m"}, {"amount", 5}});

// A menu reply's data, its texts the text given.
Value menu(const std::string& id, const Value& info, const std::string& text = "标题") {
    return Value::dictionary({{"menu_id", id},
                              {"title", text},
                              {"rule_1", text},
                              {"rule_2", text},
                              {"day_gift_get", 0},
                              {"menu_info", info}});
}

// A choosing package of 1e300 slots, and a complete package; `props` are their lists.
Value timeLimited(const std::string& refresh, const std::string& text, const Value& props = kManyProps) {
    Value packages = Value::array({Value::dictionary({{"good_id", "choose"},
                                                      {"gift_name", text},
                                                      {"gift_money", "30"},
                                                      {"is_all_fixed", 1},
                                                      {"optional_num", "1e300"},
                                                      {"fixed_gift", Value::array({kProp})},
                                                      {"optional_gift", props}}),
                                   Value::dictionary({{"good_id", "all"},
                                                      {"gift_name", text},
                                                      {"gift_money", "30"},
                                                      {"is_all_fixed", 0},
                                                      {"fixed_gift", props},
                                                      {"optional_gift", Value::array({kProp})}})});
    return menu("2", Value::dictionary({{"refresh_time", refresh}, {"list", packages}}), text);
}

Value cumulative(const Value& refresh, const std::string& text, const Value& props = kManyProps) {
    Value tiers = Value::array({Value::dictionary({{"full_id", "f"},
                                                   {"title", text},
                                                   {"total_money", "6"},
                                                   {"is_open", 1},
                                                   {"is_get", 0},
                                                   {"items", props}})});
    Value tabs = Value::array({Value::dictionary({{"id", "12"},
                                                  {"title", text},
                                                  {"content", text},
                                                  {"total_money", "30"},
                                                  {"refresh_time", refresh},
                                                  {"list", tiers}})});
    return menu("6", Value::dictionary({{"list", tabs}}), text);
}

Value packages(const std::string& id, const std::string& text) {
    Value list = Value::array({Value::dictionary({{"id", "p1"},
                                                  {"good_id", "p1"},
                                                  {"title", text},
                                                  {"good_name", text},
                                                  {"money", "6"},
                                                  {"pay_money", "6"},
                                                  {"lost_time", 1e300},
                                                  {"is_buy", 0},
                                                  {"items", kManyProps}})});
    return menu(id, Value::dictionary({{"list", list}}), text);
}

// A sponsor level (menu 4) waiting 10^18 s, with a long-named prop and 100,000 more.
Value privilege(const std::string& text) {
    Value level = Value::dictionary({{"ID", "g6"},
                                     {"title", text},
                                     {"total_money", "6"},
                                     {"money", "6"},
                                     {"is_open", 0},
                                     {"is_get", 0},
                                     {"is_buy", 0},
                                     {"refresh_time", 1e18},
                                     {"items", kManyProps}});
    Value named =
        Value::dictionary({{"ID", "g30"},
                           {"title", "30元礼包"},
                           {"total_money", "30"},
                           {"is_open", 1},
                           {"items", Value::array({Value::dictionary({{"name", text}, {"amount", 1}})})}});
    return menu("4", Value::dictionary({{"total_money", "0"}, {"list", Value::array({level, named})}}), text);
}

Value holiday(const std::string& text) {
    auto column = [&](const Value& props) {
        return Value::dictionary({{"id", "c"},
                                  {"title", text},
                                  {"total_money", "100"},
                                  {"is_open", 1},
                                  {"is_get", 0},
                                  {"items", props}});
    };
    Value activity =
        Value::dictionary({{"id", "H7"},
                           {"title", text},
                           {"contents", text},
                           {"start_time", text},
                           {"end_time", text},
                           {"prop_list", Value::array({column(kManyProps), column(Value::array({kProp}))})}});
    return Value::dictionary({{"menu_id", "10"},
                              {"title", text},
                              {"rule_1", text},
                              {"menu_info", Value::dictionary({{"list", activity}})}});
}

// The reply of the menu data, its lists filled in.
std::string replyOf(const Value& data) {
    return boundstest::withLists(Value::dictionary({{"code", 200}, {"msg", "success"}, {"data", data}}));
}

class GiftCentreBoundsTest : public WelfareTest {
protected:
    void SetUp() override {
        WelfareTest::SetUp();
        mall::registerGiftCentre();
        mall::registerWelfare();
        setReply("/boot/redlist", redlistReply({}));
    }

    // The gift centre of the skin, open on the menu with the server's reply.
    std::shared_ptr<mall::ZelPropsGiftsWindow> open(const std::string& menuId, std::string reply,
                                                    bool portraitSkin) {
        portraitSkin ? portrait() : landscape();
        setReply("/newmenu/index", std::move(reply));
        auto w = std::dynamic_pointer_cast<mall::ZelPropsGiftsWindow>(
            mall::ZelPropsClasses::makeWindow("1", portraitSkin));
        if (!w) return nullptr;
        w->setUserInfo(role());
        w->setMenuInfo(entries({menuId}));
        w->setPropsCloseBlock([this](long type) { closes.push_back(type); });
        w->show();
        settle();
        return w;
    }
    static std::shared_ptr<mall::ZelFeatureCell> page(mall::ZelPropsGiftsWindow& w) {
        auto table = w.content().tableView();
        table->layoutIfNeeded();
        return std::dynamic_pointer_cast<mall::ZelFeatureCell>(table->cellForRowAtIndexPath({0, 0}));
    }
    // The window is usable, and a tap on its close button closes it.
    void expectUsableAndClosing(mall::ZelPropsGiftsWindow& w) {
        const std::size_t before = closes.size();
        boundstest::expectUsable(driver, w, w.closeBtn());
        settle();
        EXPECT_EQ(closes.size(), before + 1);
        EXPECT_EQ(w.superview(), nullptr);
    }
    // The gift centre in either skin, open on the menu and bound to the data as a reply of
    // the server binds it (the menu's own reply is small: a reply of lists of 100,000 takes
    // the stand-in and the parser long on a busy machine): the page builds a few tiles, lies
    // inside the window and closes on a tap.
    void expectUsableInBothSkins(const std::string& menuId, const std::function<Value()>& data) {
        const Value hostile = Value::fromJSON(boundstest::withLists(data()));
        for (bool portraitSkin : {false, true}) {
            SCOPED_TRACE(portraitSkin ? "portrait" : "landscape");
            auto w = open(menuId, replyOf(menu(menuId, Value::dictionary())), portraitSkin);
            ASSERT_TRUE(w && w->currentItem());
            w->bindViewWithItem(
                w->currentItem(),
                {{menuId, mall::ZelJHPropsGiftsViewModel::featureModelForMenuID(menuId, hostile)}}, 0);
            settle();
            ASSERT_TRUE(page(*w));
            // The page shows the reply: its long texts are on screen.
            EXPECT_TRUE(driver.findByText(longText()));
            EXPECT_LT(builtTiles(*w), 100u);
            expectUsableAndClosing(*w);
            mall::ZelJHCountdown::resetShareInstance();
        }
    }
    // The tiles the page's strips have built.
    static std::size_t builtTiles(const ui::View& view) {
        std::size_t n = 0;
        if (auto* strip = dynamic_cast<const mall::ZelItemStrip*>(&view)) n += strip->builtTiles().size();
        for (const auto& sub : view.subviews()) n += builtTiles(*sub);
        return n;
    }

    std::vector<long> closes;
};

// Each family of pages, under the hostile reply of its menu, in both skins.
TEST_F(GiftCentreBoundsTest, Privilege) {
    expectUsableInBothSkins("4", [] { return privilege(longText()); });
}
TEST_F(GiftCentreBoundsTest, TimeLimitedGift) {
    expectUsableInBothSkins("2", [] { return timeLimited("1e300", longText()); });
}
TEST_F(GiftCentreBoundsTest, CumulativeRecharge) {
    expectUsableInBothSkins("6", [] { return cumulative(-5, longText()); });
}
TEST_F(GiftCentreBoundsTest, LimitedPurchase) {
    expectUsableInBothSkins("7", [] { return packages("7", longText()); });
}
TEST_F(GiftCentreBoundsTest, LargeBill) {
    expectUsableInBothSkins("18", [] { return packages("18", longText()); });
}
TEST_F(GiftCentreBoundsTest, HolidayWelfare) {
    expectUsableInBothSkins("10", [] { return holiday(longText()); });
}

TEST_F(GiftCentreBoundsTest, RefreshTimesBeyondACountdownReadAsBoundedOrNone) {
    struct Case {
        std::string refresh;
        std::string shown;  // "" for no countdown
    };
    // 10^15 seconds at most: 11574074074 days and 6400 seconds.
    const std::vector<Case> cases = {{"1e300", "倒计时：11574074074天1时46分40秒"},
                                     {"inf", ""},
                                     {"-5", ""},
                                     {"0x10", ""},
                                     {"90", "倒计时：1分30秒"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refresh);
        auto w = open("2", replyOf(timeLimited(c.refresh, "礼包", Value::array({kProp}))), false);
        ASSERT_TRUE(w);
        auto list = std::dynamic_pointer_cast<mall::ZelLimiltTimeGiftCell>(page(*w));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->countLabel()->text(), c.shown);
        const auto keys = mall::ZelJHCountdown::shareInstance().timerKeys();
        EXPECT_EQ(std::count(keys.begin(), keys.end(), "2-timeLimit"), c.shown.empty() ? 0 : 1);
        w->closeClick();
        settle();
        mall::ZelJHCountdown::resetShareInstance();
    }
}

TEST_F(GiftCentreBoundsTest, ANegativeRefreshTimeShowsNoCountdownBar) {
    for (bool portraitSkin : {false, true}) {
        SCOPED_TRACE(portraitSkin ? "portrait" : "landscape");
        auto w = open("6", replyOf(cumulative(-5, "周礼", Value::array({kProp}))), portraitSkin);
        ASSERT_TRUE(w);
        auto shown = page(*w);
        ui::ViewPtr bar, label;
        if (auto land = std::dynamic_pointer_cast<mall::ZelTotalChargeCell>(shown)) {
            bar = land->countBg();
            label = land->countLabel();
        } else if (auto por = std::dynamic_pointer_cast<mall::ZelPorTotalChargeCell>(shown)) {
            bar = por->countBg();
            label = por->countLabel();
        }
        ASSERT_TRUE(bar && label);
        EXPECT_TRUE(bar->isHidden());
        EXPECT_TRUE(label->isHidden());
        w->closeClick();
        settle();
    }
}

}  // namespace
}  // namespace malltest
