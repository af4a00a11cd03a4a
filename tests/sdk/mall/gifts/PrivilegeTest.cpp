// The privilege offers (menus 3, 4 and 5) in both skins against the mall server's
// stand-in: the button tables of the level gifts and the sponsor offer, the recharge
// setting, menu 4's level countdowns, claims, buys and recharges, a cell reused across
// menus, empty and shrunk level lists, the portrait level list, and a level picked in the
// portrait gift centre opened from the facade.
#include <filesystem>
#include <fstream>
#include <optional>

#include "GiftsFixture.h"
#include "platform/ui/HUD.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/core/ZelPropsSDK.h"
#include "sdk/mall/gifts/ZelJHMenuSubView.h"
#include "sdk/mall/gifts/ZelJHPrivilegeCell.h"
#include "sdk/mall/gifts/ZelJHPropsGiftsView.h"
#include "sdk/mall/gifts/ZelPorContentViewController.h"
#include "sdk/mall/gifts/ZelPorPrivilegeCell.h"
#include "sdk/mall/gifts/ZelPorPrivilegeMenuController.h"
#include "sdk/mall/gifts/ZelPrivilegeChildCell.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace malltest {
namespace {

using mall::ZelJHCountdown;
using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;

// Level fields in aggregate order: open, get and buy become is_open, is_get and is_buy, refresh
// becomes refresh_time in seconds, and total is the price or threshold string, "30" unless given.
// So {"41", 0, 0, 0, 90060, "648"} waits 90060 s at 648.
struct Level {
    std::string id;
    long open = 0, get = 0, buy = 0, refresh = 0;
    std::string total = "30";
};

// The title is "档位" plus the id. The two rewards are named "元宝" and "体力" plus the id, with amount
// 5, so level "3" yields "元宝3" and "体力3" for rewardNames.
std::shared_ptr<mall::List> makeLevel(const Level& l) {
    auto level = std::make_shared<mall::List>();
    level->ID = l.id;
    level->title = "档位" + l.id;
    level->is_open = l.open;
    level->is_get = l.get;
    level->is_buy = l.buy;
    level->refresh_time = l.refresh;
    level->total_money = l.total;
    for (const char* name : {"元宝", "体力"}) {
        auto item = std::make_shared<mall::Items>();
        item->name = std::string(name) + l.id;
        item->amount = 5;
        level->items.push_back(item);
    }
    return level;
}

// The offer's title is "特权" plus the menu id, and its recharged total is "128". Levels go into
// menu_info->list in the order given, which is the order the index passed to bind picks from.
std::shared_ptr<mall::ZelJHPropsModel> makeOffer(const std::string& menu, const std::vector<Level>& levels) {
    auto offer = std::make_shared<mall::ZelJHPropsModel>();
    offer->menu_id = menu;
    offer->title = "特权" + menu;
    offer->rule_1 = "提示";
    offer->rule_2 = "规则";
    offer->menu_info = std::make_shared<mall::Menu_Info>();
    offer->menu_info->total_money = "128";
    for (const auto& l : levels) offer->menu_info->list.push_back(makeLevel(l));
    return offer;
}

// Gives "" when the normal state has no attributed title, so a case expecting a hidden or plain
// title compares against "".
std::string titleOf(const ui::Button& button) {
    auto title = button.attributedTitleForState(ui::ControlStateNormal);
    return title ? title->string() : "";
}
// A title light on the orange plate: bold white letters, no outline eating into them.
bool light(const ui::Button& button) {
    // Only the attributes at index 0 are checked, and a missing stroke width counts as zero.
    auto title = button.attributedTitleForState(ui::ControlStateNormal);
    if (!title) return false;
    const ui::TextAttributes style = title->attributesAt(0);
    return style.foregroundColor == ui::Color::whiteColor() && style.font && style.font->isBold() &&
           style.strokeWidth.value_or(0) == 0;
}
// Portrait counterpart of landscapeRect: each value is scaled by ZelJHPortraitScale.
ui::Rect portraitRect(double x, double y, double w, double h) {
    return {ZelJHPortraitScale(x), ZelJHPortraitScale(y), ZelJHPortraitScale(w), ZelJHPortraitScale(h)};
}

// Fixture for the privilege cells. It builds cells of both skins, points the main bundle at a
// plist with a chosen openRecharge, and logs every event a cell reports.
class PrivilegeTest : public GiftsTest {
protected:
    // A main bundle whose "ZelJHPLIST" holds "openRecharge" as the plist value given (a
    // fresh folder each time, as the bundle keeps the lists it read); none: no such key.
    void setOpenRecharge(const std::optional<std::string>& plistValue) {
        static int bundles = 0;
        const std::string bundle = home + "/bundle" + std::to_string(++bundles);
        std::filesystem::create_directories(bundle);
        // Every resource except ZelJHPLIST.plist is linked into the new folder, so only the
        // freshly written plist differs from the shipped resources.
        for (const auto& entry : std::filesystem::directory_iterator(NIMBO_SOURCE_DIR "/resources"))
            if (entry.path().filename() != "ZelJHPLIST.plist")
                std::filesystem::create_symlink(entry.path(), bundle + "/" + entry.path().filename().string());
        std::ofstream out(bundle + "/ZelJHPLIST.plist");
        // The value is written raw after its key, so each case picks its plist type, for example
        // <string>1</string> against <integer>1</integer>. game_id is always 100.
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
            << "<key>game_id</key><string>100</string>\n";
        if (plistValue) out << "<key>openRecharge</key>" << *plistValue << "\n";
        out << "</dict>\n</plist>\n";
        // The stream is closed before the bundle path changes, so the whole plist is on disk when
        // the bundle reads it.
        out.close();
        foundation::Bundle::setMainBundlePath(bundle);
    }

    // Every cell gets the role and an event block that logs "type value" plus " menu:levelId" for
    // each level, for example "8 null 4:72". chargedLevel keeps the first level of the latest
    // event that carried any.
    template <class Cell>
    std::shared_ptr<Cell> makeCell(ui::Rect frame) {
        auto cell = ui::make<Cell>(ui::TableViewCellStyle::Default, "cell");
        cell->setFrame(frame);
        window->addSubview(cell);
        cell->setUserInfo(role());
        cell->setEventHandlerBlock([this](long type, const mall::ZelPropsEventData& data) {
            std::string text = std::to_string(type) + " " + data.value.toJSON();
            for (const auto& [menu, level] : data.levels) text += " " + menu + ":" + level->ID.value_or("");
            events.push_back(text);
            if (!data.levels.empty()) chargedLevel = data.levels.begin()->second;
        });
        return cell;
    }
    // Landscape cell at design size 545×367, added to the window.
    std::shared_ptr<mall::ZelJHPrivilegeCell> landscapeCell() {
        landscape();
        return makeCell<mall::ZelJHPrivilegeCell>({0, 0, ZelJHLandscapeScale(545), ZelJHLandscapeScale(367)});
    }
    // Portrait cell at design size 375×525. Its level picks are collected in picks.
    std::shared_ptr<mall::ZelPorPrivilegeCell> portraitCell() {
        portrait();
        auto cell = makeCell<mall::ZelPorPrivilegeCell>(portraitRect(0, 0, 375, 525));
        cell->setSelectBlock([this](long index) { picks.push_back(index); });
        return cell;
    }
    // Binds the offer as the only menu in the map, keyed by its own menu id, with that id as the
    // current menu. A missing menu_id becomes "". settle then runs work the bind put off.
    template <class Cell>
    static void bind(Cell& cell, const std::shared_ptr<mall::ZelJHPropsModel>& offer, long index = 0) {
        const std::string menu = offer->menu_id.value_or("");
        cell.binDataWithEvent(menu, {{menu, offer}}, index);
        settle();
    }
    // The level row of a portrait cell.
    static std::shared_ptr<mall::ZelPorPrivilegeRightCell> row(mall::ZelPorPrivilegeCell& cell) {
        // The table is laid out first so row 0's cell exists. The cast gives null when the row is
        // missing or of another class.
        auto table = cell.rightDataVC()->tableView();
        table->layoutIfNeeded();
        return std::dynamic_pointer_cast<mall::ZelPorPrivilegeRightCell>(table->cellForRowAtIndexPath({0, 0}));
    }
    // Only visible reward cells are read, in the order the grid lists them.
    static std::vector<std::string> rewardNames(ui::CollectionView& grid) {
        grid.layoutIfNeeded();
        std::vector<std::string> names;
        for (const auto& cell : grid.visibleCells())
            if (auto reward = std::dynamic_pointer_cast<mall::ZelPrivilegeChildCell>(cell))
                names.push_back(reward->name()->text());
        return names;
    }
    // True while the shared countdown holds a timer under key.
    static bool running(const std::string& key) {
        auto keys = ZelJHCountdown::shareInstance().timerKeys();
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }

    std::vector<std::string> events;
    std::vector<long> picks;
    // Held as the shared pointer itself, so a test can check it is the offer's own level and not a
    // copy.
    std::shared_ptr<mall::List> chargedLevel;
};

// Worked: 90060 = 86400 + 3600 + 60 gives "1天1时1分", and 86700 = 86400 + 300 gives "1天5分", leaving
// out the zero hours. 61 gives "1分", dropping the spare second; seconds appear only below a
// minute.
TEST_F(PrivilegeTest, CountdownTextsShowDaysHoursAndMinutesOrSecondsAlone) {
    const std::pair<double, const char*> cases[] = {
        {59, "倒计时：59秒"},         {45, "倒计时：45秒"},     {3600, "倒计时：1时"},
        {86400, "倒计时：1天"},       {90060, "倒计时：1天1时1分"}, {86700, "倒计时：1天5分"},
        {61, "倒计时：1分"},          {0, "倒计时：0秒"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(mall::ZelPrivilegeRules::countdownText(seconds), text) << seconds;
}

// Each case binds level index 1, "12", with the case's open and get flags under a new plist.
// Recharge shows only for menu 3 when openRecharge is 1 as string or integer, even for a level not
// yet reached. When it shows, the portrait claim button moves from x 95 to 140 and recharge takes
// x 45.
TEST_F(PrivilegeTest, LevelGiftButtonsFollowTheLevelAndTheRechargeSetting) {
    struct Case {
        const char* name;
        std::string menu;
        long open, get;
        std::optional<std::string> setting;
        const char* title;
        bool on, recharge;
        double portraitClaimX;
    } cases[] = {
        {"open, text 1", "3", 1, 0, "<string>1</string>", "一键领取", true, true, 140},
        {"open, number 1", "3", 1, 0, "<integer>1</integer>", "一键领取", true, true, 140},
        {"open, text 0", "3", 1, 0, "<string>0</string>", "一键领取", true, false, 95},
        {"open, no setting", "3", 1, 0, std::nullopt, "一键领取", true, false, 95},
        {"claimed", "3", 1, 1, "<string>1</string>", "已领取", false, false, 95},
        {"not reached", "3", 0, 0, "<string>1</string>", "一键领取", false, true, 140},
        {"menu 5 never recharges", "5", 1, 0, "<string>1</string>", "一键领取", true, false, 95},
    };
    for (const Case& c : cases) {
        setOpenRecharge(c.setting);
        auto offer = makeOffer(c.menu, {{"11"}, {"12", c.open, c.get}});
        // Menu 3 words the total as "已经充值", other menus as "累计充值", each followed by the offer's
        // 128.
        const std::string money = std::string(c.menu == "3" ? "已经" : "累计") + "充值：128元";

        auto l = landscapeCell();
        bind(*l, offer, 1);
        EXPECT_FALSE(l->getBtn()->isHidden()) << c.name;
        EXPECT_EQ(titleOf(*l->getBtn()), c.title) << c.name;
        EXPECT_EQ(light(*l->getBtn()), c.on) << c.name;
        EXPECT_EQ(l->getBtn()->isUserInteractionEnabled(), c.on) << c.name;
        EXPECT_EQ(nameOf(l->getBtn()->currentBackgroundImage()),
                  c.on ? "ZelFUNSDK.bundle/gifts/time_btn_normal" : "ZelFUNSDK.bundle/gifts/time_btn_disabled")
            << c.name;
        EXPECT_EQ(l->chargeBtn()->isHidden(), !c.recharge) << c.name;
        EXPECT_FALSE(l->moneyBg()->isHidden()) << c.name;
        EXPECT_EQ(l->moneyLabel()->attributedText()->string(), money) << c.name;
        // The threshold in the subtitle comes from the level's total, "30", not from the offer's
        // 128.
        EXPECT_EQ(l->subtitleLabel()->text(), "(累计充值30元领取)") << c.name;
        EXPECT_TRUE(l->buyBtn()->isHidden()) << c.name;

        auto p = portraitCell();
        bind(*p, offer, 1);
        auto r = row(*p);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(titleOf(*r->getBtn()), c.title) << c.name;
        EXPECT_EQ(r->getBtn()->isUserInteractionEnabled(), c.on) << c.name;
        EXPECT_EQ(r->getBtn()->frame(), portraitRect(c.portraitClaimX, 342, 76, 26)) << c.name;
        EXPECT_EQ(r->chargeBtn()->isHidden(), !c.recharge) << c.name;
        if (c.recharge) {
            EXPECT_EQ(r->chargeBtn()->frame(), portraitRect(45, 342, 76, 26)) << c.name;
        }
        EXPECT_FALSE(p->moneyBg()->isHidden()) << c.name;
        EXPECT_EQ(p->moneyLabel()->attributedText()->string(), money) << c.name;
        EXPECT_EQ(p->subtitleLabel()->text(), "(累计充值30元领取)") << c.name;
        // In portrait the cell's own getBtn stays hidden; the claim is the row's getBtn checked
        // above.
        EXPECT_TRUE(p->getBtn()->isHidden()) << c.name;

        // Both cells leave the window before the next case, so only the current case's cells
        // remain in the window.
        l->removeFromSuperview();
        p->removeFromSuperview();
    }
}

// In landscape a level's title and its threshold share the row left of the buttons: a title
// of 24 characters takes a smaller size and two lines there, whole, and the threshold stays
// whole beside it; a short title after it is back at its own size on one line.
TEST_F(PrivilegeTest, ALongLevelTitleInLandscapeKeepsLeftOfTheButtonsAndTheThresholdWhole) {
    // Recharge is on so chargeBtn shows; its left edge marks where the buttons begin.
    setOpenRecharge("<string>1</string>");
    auto offer = makeOffer("3", {{"11", 1, 0}});
    auto l = landscapeCell();
    bind(*l, offer);
    const ui::Font ownFont = l->titleLabel()->font();
    ASSERT_EQ(l->titleLabel()->numberOfLines(), 1);
    ASSERT_FALSE(l->chargeBtn()->isHidden());
    // Read while the title is short, as the limit the long title's label must not cross.
    const double buttons = l->chargeBtn()->frame().minX();
    auto& measurer = ui::TextMeasurer::current();

    offer->menu_info->list[0]->title = "至尊黄金特权专属礼包第一档位限时超值豪华大礼包";  // 24 characters
    bind(*l, offer);
    const ui::Rect title = l->titleLabel()->frame(), subtitle = l->subtitleLabel()->frame();
    EXPECT_LE(title.maxX(), buttons);
    EXPECT_LE(subtitle.maxX(), buttons) << "the threshold stays on the panel, left of the buttons";
    EXPECT_GE(subtitle.minX(), title.maxX());
    EXPECT_GE(subtitle.width(),
              measurer.lineWidth(l->subtitleLabel()->attributedText()->string(), l->subtitleLabel()->font()))
        << "the threshold shows whole";
    // The long title must move to two lines at a size between scaled 14 and its own size, and
    // still fit without truncation.
    EXPECT_EQ(l->titleLabel()->numberOfLines(), 2);
    EXPECT_GE(l->titleLabel()->font().pointSize, ZelJHLandscapeScale(14));
    EXPECT_LT(l->titleLabel()->font().pointSize, ownFont.pointSize);
    EXPECT_FALSE(l->titleLabel()->isTruncated()) << "the title shows whole on its two lines";
    // The title's bottom may reach at most 12 design units below the rules' top.
    EXPECT_LE(title.maxY(), l->ruleLabel()->frame().minY() + ZelJHLandscapeScale(12))
        << "the title keeps above the rules";
    EXPECT_GE(l->titleBottomLine()->frame().minY(), title.maxY()) << "the line under the title lies under it";

    offer->menu_info->list[0]->title = "档位11";
    bind(*l, offer);
    // Rebinding with a short title puts back one line and the original font. The bottom line
    // returns to design y 90, and the subtitle sits 5 units after the title.
    EXPECT_EQ(l->titleLabel()->numberOfLines(), 1);
    EXPECT_EQ(l->titleLabel()->font(), ownFont);
    EXPECT_EQ(l->titleBottomLine()->frame().minY(), ZelJHLandscapeScale(90));
    EXPECT_EQ(l->subtitleLabel()->frame().minX(), l->titleLabel()->frame().maxX() + ZelJHLandscapeScale(5));
}

// Cases for the sponsor menu 4. Claimed shows "已领取", disabled. Open and unclaimed shows "免费领取".
// Bought and unclaimed shows "立即领取". A level neither open nor bought, waiting 90060 s at 648,
// shows the buy button and a countdown.
TEST_F(PrivilegeTest, SponsorButtonsFollowTheLevelStateInBothSkins) {
    setOpenRecharge("<string>1</string>");
    struct Case {
        const char* name;
        Level level;
        const char* claim;  // "" when the claim button is hidden (portrait row)
        bool on;
        bool waiting;       // the buy button shows, with the price
    } cases[] = {
        {"open and claimed", {"41", 1, 1, 0}, "已领取", false, false},
        {"open", {"41", 1, 0, 0}, "免费领取", true, false},
        {"bought and claimed", {"41", 0, 1, 1}, "已领取", false, false},
        {"bought", {"41", 0, 0, 1}, "立即领取", true, false},
        {"waiting", {"41", 0, 0, 0, 90060, "648"}, "免费领取", false, true},
    };
    for (const Case& c : cases) {
        // Each case gets a new offer and new cells. The countdown singleton is reset at the end of
        // each case, so no timer from an earlier level remains.
        auto offer = makeOffer("4", {c.level});

        auto l = landscapeCell();
        bind(*l, offer);
        EXPECT_EQ(l->titleLabel()->text(), "特权4") << c.name;
        EXPECT_TRUE(l->subtitleLabel()->isHidden()) << c.name;
        EXPECT_TRUE(l->chargeBtn()->isHidden()) << c.name;
        EXPECT_TRUE(l->moneyBg()->isHidden()) << c.name;
        EXPECT_FALSE(l->getBtn()->isHidden()) << c.name;
        EXPECT_EQ(titleOf(*l->getBtn()), c.claim) << c.name;
        EXPECT_EQ(l->getBtn()->isUserInteractionEnabled(), c.on) << c.name;
        EXPECT_EQ(l->buyBtn()->isHidden(), !c.waiting) << c.name;
        EXPECT_EQ(l->countLabel()->isHidden(), !c.waiting) << c.name;
        if (c.waiting) {
            // The price comes from the level's total "648", shown in the light title style.
            EXPECT_EQ(titleOf(*l->buyBtn()), "¥648购买") << c.name;
            EXPECT_TRUE(light(*l->buyBtn())) << c.name;
            EXPECT_EQ(l->countLabel()->text(), "倒计时：1天1时1分") << c.name;
        }

        auto p = portraitCell();
        bind(*p, offer);
        auto r = row(*p);
        ASSERT_TRUE(r) << c.name;
        EXPECT_TRUE(p->subtitleLabel()->isHidden()) << c.name;
        // At (22, 482), 22 high, ending before the daily-gift button over its right end.
        const ui::Rect tip = p->bottomTipLabel()->frame(), design = portraitRect(22, 482, 320, 22);
        // Only origin, height and right end are checked. The right end lies 4 scaled units left of
        // dayGiftImage.
        EXPECT_EQ(tip.origin, design.origin) << c.name;
        EXPECT_EQ(tip.size.height, design.size.height) << c.name;
        EXPECT_DOUBLE_EQ(tip.maxX(), p->dayGiftImage()->frame().minX() - ZelJHPortraitScale(4)) << c.name;
        EXPECT_TRUE(r->chargeBtn()->isHidden()) << c.name;
        // A waiting level hides the row's claim button in portrait and shows the cell's own getBtn
        // instead, disabled, at design (280, 50).
        EXPECT_EQ(r->getBtn()->isHidden(), c.waiting) << c.name;
        EXPECT_EQ(r->buyBtn()->isHidden(), !c.waiting) << c.name;
        EXPECT_EQ(p->getBtn()->isHidden(), !c.waiting) << c.name;
        if (c.waiting) {
            EXPECT_EQ(titleOf(*r->buyBtn()), "¥648购买") << c.name;
            EXPECT_EQ(r->buyBtn()->frame(), portraitRect(95, 342, 76, 26)) << c.name;
            EXPECT_DOUBLE_EQ(r->buyBtn()->attributedTitleForState(ui::ControlStateNormal)->attributesAt(0).font->pointSize,
                             ZelJHPortraitScale(13))
                << c.name;
            EXPECT_EQ(titleOf(*p->getBtn()), "免费领取") << c.name;
            EXPECT_FALSE(p->getBtn()->isUserInteractionEnabled()) << c.name;
            EXPECT_EQ(p->getBtn()->frame(), portraitRect(280, 50, 70, 22)) << c.name;
            // advance(0) lets the countdown tick once so the portrait label gets its text.
            advance(0);
            EXPECT_FALSE(p->countLabel()->isHidden()) << c.name;
            EXPECT_EQ(p->countLabel()->text(), "倒计时：1天1时1分") << c.name;
        } else {
            EXPECT_EQ(titleOf(*r->getBtn()), c.claim) << c.name;
            EXPECT_EQ(r->getBtn()->isUserInteractionEnabled(), c.on) << c.name;
            EXPECT_EQ(r->getBtn()->frame(), portraitRect(95, 342, 76, 26)) << c.name;
        }
        l->removeFromSuperview();
        p->removeFromSuperview();
        ZelJHCountdown::resetShareInstance();
    }
}

// A level's buy button offers only a price the order check takes, shown as the amount
// charged: a part of a fen ("6.999", which an order would refuse as 金额格式异常), no
// number or nothing to pay ("0") leaves it off, without a price, and a tap reports
// nothing. In both skins.
TEST_F(PrivilegeTest, TheBuyButtonOffersOnlyAPriceAnOrderTakes) {
    // Each case checks that the view model's isOrderAmount agrees with the button. "6.500" is
    // accepted and shown with two decimals as "¥6.50".
    struct Case {
        const char* total;
        const char* title;
        bool on;
    } cases[] = {{"6.999", "购买", false},
                 {"abc", "购买", false},
                 {"0", "购买", false},
                 {"0.00", "购买", false},
                 {"6.50", "¥6.50购买", true},
                 {"6.500", "¥6.50购买", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        auto offer = makeOffer("4", {{"41", 0, 0, 0, 600, c.total}});
        ASSERT_EQ(mall::ZelJHPropsGiftsViewModel::isOrderAmount(c.total), c.on);
        events.clear();

        auto l = landscapeCell();
        bind(*l, offer);
        EXPECT_FALSE(l->buyBtn()->isHidden());
        EXPECT_EQ(titleOf(*l->buyBtn()), c.title);
        EXPECT_EQ(l->buyBtn()->isUserInteractionEnabled(), c.on);
        // A tap on a disabled button must report nothing. An enabled one reports once per skin, so
        // events end at 2 or 0.
        driver.tap(l->buyBtn());

        auto p = portraitCell();
        bind(*p, offer);
        auto r = row(*p);
        ASSERT_TRUE(r);
        EXPECT_EQ(titleOf(*r->buyBtn()), c.title);
        EXPECT_EQ(r->buyBtn()->isUserInteractionEnabled(), c.on);
        driver.tap(r->buyBtn());
        EXPECT_EQ(events.size(), c.on ? 2u : 0u);
        l->removeFromSuperview();
        p->removeFromSuperview();
        ZelJHCountdown::resetShareInstance();
    }
}

// Each skin starts from a reset countdown and a new cell bound to the same offer.
TEST_F(PrivilegeTest, WaitingLevelsCountDownAndTheLabelShowsOnlyTheShownLevel) {
    // Level 11 waits 200 s (3 min 20 s), level 12 waits 59 s; level 11 is shown.
    auto offer = makeOffer("4", {{"11", 0, 0, 0, 200}, {"10", 1, 1, 0}, {"12", 0, 0, 0, 59}});
    for (bool portraitSkin : {false, true}) {
        events.clear();
        ZelJHCountdown::resetShareInstance();
        std::shared_ptr<mall::ZelFeatureCell> cell;
        std::shared_ptr<ui::Label> label;
        std::string timeKey;
        if (portraitSkin) {
            auto p = portraitCell();
            bind(*p, offer);
            cell = p, label = p->countLabel(), timeKey = p->timeKey();
        } else {
            auto l = landscapeCell();
            bind(*l, offer);
            cell = l, label = l->countLabel(), timeKey = l->timeKey();
        }
        // The key is the menu id, "-", the level's title and its id: "4-" + "档位12" + "12". The
        // open level "10" gets no timer, so only the two waiting levels have keys.
        EXPECT_EQ(timeKey, "4-档位1212");
        EXPECT_EQ(ZelJHCountdown::shareInstance().timerKeys(),
                  (std::vector<std::string>{"4-档位1111", "4-档位1212"}));
        advance(0);
        // Worked: 200 s shows as "3分" with the seconds dropped. Thirty seconds later, 170 s shows
        // "2分".
        EXPECT_EQ(label->text(), "倒计时：3分");
        advance(30);
        EXPECT_EQ(label->text(), "倒计时：2分");
        // Another level picked and this one again: the countdowns go on from where they
        // are (the data is 30 s old), not from the times the data gave.
        if (portraitSkin) {
            auto list = std::dynamic_pointer_cast<mall::ZelPorPrivilegeCell>(cell)->propsMenuVC()->tableView();
            list->layoutIfNeeded();
            // Portrait picks level 2 and then level 0 by tapping the level list; landscape rebinds
            // with those indexes. Both must leave the running timers as they are.
            for (long level : {2, 0}) driver.tap(list->cellForRowAtIndexPath({0, level}));
        } else {
            bind(*std::dynamic_pointer_cast<mall::ZelJHPrivilegeCell>(cell), offer, 2);
            bind(*std::dynamic_pointer_cast<mall::ZelJHPrivilegeCell>(cell), offer, 0);
        }
        advance(0);
        EXPECT_EQ(label->text(), "倒计时：2分");
        advance(28);  // level 12 is at 1 s, never shown
        EXPECT_EQ(label->text(), "倒计时：2分");
        EXPECT_TRUE(events.empty());
        // At 59 s level 12 runs out. One type-1 event with menu 4 is reported, its timer is gone,
        // and level 11's timer goes on.
        advance(1);
        EXPECT_EQ(events, std::vector<std::string>{"1 {\"menu_id\":\"4\"}"}) << portraitSkin;
        EXPECT_FALSE(running("4-档位1212"));
        EXPECT_TRUE(running("4-档位1111"));
        cell->removeFromSuperview();
    }
}

// Two levels with one id, with their own titles or one title too: each keeps a countdown
// of its own, and the label shows the shown level's time only, never the other's.
TEST_F(PrivilegeTest, TwoLevelsWithOneIdKeepTheirOwnCountdowns) {
    struct Case {
        const char *first, *second;
        std::vector<std::string> keys;
    } cases[] = {
        {"6元礼包", "30元礼包", {"4-30元礼包g6", "4-6元礼包g6"}},
        {"礼包", "礼包", {"4-礼包g6", "4-礼包g6#1"}},
    };
    for (const Case& c : cases)
    for (bool portraitSkin : {false, true}) {
        SCOPED_TRACE(std::string(portraitSkin ? "portrait " : "landscape ") + c.second);
        // Both levels have the id "g6": the first waits 90100 s and the second 59 s. Index 0 shows
        // the first.
        auto offer = makeOffer("4", {{"g6", 0, 0, 0, 90100}, {"g6", 0, 0, 0, 59}});
        offer->menu_info->list[0]->title = c.first;
        offer->menu_info->list[1]->title = c.second;
        ZelJHCountdown::resetShareInstance();
        std::shared_ptr<ui::View> cell;
        std::shared_ptr<ui::Label> label;
        if (portraitSkin) {
            auto p = portraitCell();
            bind(*p, offer);
            cell = p, label = p->countLabel();
        } else {
            auto l = landscapeCell();
            bind(*l, offer);
            cell = l, label = l->countLabel();
        }
        // With differing titles each key holds its own title. With equal titles the second key
        // gets "#1", so the two levels never share a timer.
        EXPECT_EQ(ZelJHCountdown::shareInstance().timerKeys(), c.keys);
        for (double seconds : {0.0, 3.0}) {
            advance(seconds);
            // 90100 s reads "1天1时1分" both at once and 3 s later. The other level's 59 s would read
            // in seconds, so any mix-up shows here.
            EXPECT_EQ(label->text(), "倒计时：1天1时1分");
        }
        cell->removeFromSuperview();
    }
}

TEST_F(PrivilegeTest, ABoughtLevelStopsTheLastCountdownAndHidesTheLabel) {
    // Landscape: the shown level is open, unclaimed and bought.
    auto offer = makeOffer("4", {{"21", 1, 0, 1}, {"22", 0, 0, 0, 500}});
    // The shown level "21" is open, unclaimed and bought; level "22" waits 500 s.
    auto l = landscapeCell();
    bind(*l, offer);
    advance(0);
    // The cell's key still names level 22, but that timer is stopped and the label is hidden.
    EXPECT_EQ(l->timeKey(), "4-档位2222");
    EXPECT_FALSE(running("4-档位2222"));
    EXPECT_TRUE(l->countLabel()->isHidden());

    // Portrait: picking a bought level in the list does the same.
    ZelJHCountdown::resetShareInstance();
    // Level 31 waits 500 s and is shown first; level 32 is bought.
    auto offer2 = makeOffer("4", {{"31", 0, 0, 0, 500}, {"32", 0, 0, 1}});
    auto p = portraitCell();
    bind(*p, offer2);
    advance(0);
    EXPECT_TRUE(running("4-档位3131"));
    EXPECT_FALSE(p->countLabel()->isHidden());
    p->propsMenuVC()->tableView()->layoutIfNeeded();
    // Tapping row 1 reports pick 1, stops level 31's timer and hides the label. Two seconds later
    // it is still hidden, and the row offers "立即领取".
    driver.tap(p->propsMenuVC()->tableView()->cellForRowAtIndexPath({0, 1}));
    EXPECT_EQ(picks, std::vector<long>{1});
    EXPECT_FALSE(running("4-档位3131"));
    EXPECT_TRUE(p->countLabel()->isHidden());
    advance(2);
    EXPECT_TRUE(p->countLabel()->isHidden());
    EXPECT_EQ(titleOf(*row(*p)->getBtn()), "立即领取");
}

TEST_F(PrivilegeTest, AClaimGoesToTheMenusPathForTheLevelShownAtTheTap) {
    // Each menu claims on its own path. Level index 1, "52", open and unclaimed, is the one
    // claimed, so good_id and remarks both carry "52".
    const std::pair<std::string, std::string> menus[] = {
        {"3", "/getprop/privilege"}, {"4", "/getprop/privilege4"}, {"5", "/getprop/privilege5"}};
    int sent = 0;
    for (bool portraitSkin : {false, true}) {
        for (const auto& [menu, path] : menus) {
            events.clear();
            ui::HUDRecorder::shared().clear();
            setReply(path, R"({"code":200,"msg":"ok","data":{}})");
            auto offer = makeOffer(menu, {{"51"}, {"52", 1, 0}});
            std::shared_ptr<ui::Button> claim;
            std::shared_ptr<ui::View> cell;
            if (portraitSkin) {
                auto p = portraitCell();
                bind(*p, offer, 1);
                claim = row(*p)->getBtn(), cell = p;
            } else {
                auto l = landscapeCell();
                bind(*l, offer, 1);
                claim = l->getBtn(), cell = l;
            }
            ASSERT_TRUE(claim->isUserInteractionEnabled()) << menu;
            const int before = standIn().count(path);
            driver.tap(claim);
            waitForRequests(path, before + 1);
            ++sent;
            auto request = standIn().lastRequest(path);
            ASSERT_TRUE(request) << path;
            EXPECT_EQ(request->field("menu_id"), menu);
            EXPECT_EQ(request->field("good_id"), "52");
            EXPECT_EQ(request->field("remarks"), "52");
            EXPECT_EQ(request->field("role_id"), "70001");
            // A success shows "领取成功" as the HUD's last "error" text and reports a type-1 event
            // whose value is the menu id.
            EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), "领取成功") << path;
            EXPECT_EQ(events, std::vector<std::string>{"1 \"" + menu + "\""}) << path << " " << portraitSkin;
            cell->removeFromSuperview();
        }
    }
    // Three menus in two skins make six claims.
    EXPECT_EQ(sent, 6);

    // A refused claim changes nothing and reports nothing.
    events.clear();
    ui::HUDRecorder::shared().clear();
    // A code-400 reply for menu 3. The path already had one claim per skin, so this tap is its
    // third request.
    setReply("/getprop/privilege", R"({"code":400,"msg":"未达成"})");
    auto l = landscapeCell();
    bind(*l, makeOffer("3", {{"61", 1, 0}}));
    driver.tap(l->getBtn());
    waitForRequests("/getprop/privilege", 3);
    EXPECT_TRUE(events.empty());
    EXPECT_NE(ui::HUDRecorder::shared().lastText("error"), "领取成功");
}

TEST_F(PrivilegeTest, BuyAndRechargeReportTheirEvents) {
    setOpenRecharge("<string>1</string>");
    // The sponsor's level "72" at index 1 has a price of 98; the menu-3 offer has one open level
    // for the recharge tap.
    auto sponsor = makeOffer("4", {{"71"}, {"72", 0, 0, 0, 0, "98"}});
    auto gifts = makeOffer("3", {{"81", 1, 0}});

    auto l = landscapeCell();
    bind(*l, sponsor, 1);
    driver.tap(l->buyBtn());
    // A buy reports type 8 with a null value and the pair 4:72. chargedLevel must be the offer's
    // own list[1].
    ASSERT_EQ(events, std::vector<std::string>{"8 null 4:72"});
    EXPECT_EQ(chargedLevel, sponsor->menu_info->list[1]);
    bind(*l, gifts);
    driver.tap(l->chargeBtn());
    // Recharge reports type 9 with the value "charge".
    EXPECT_EQ(events.back(), "9 \"charge\"");

    events.clear();
    auto p = portraitCell();
    bind(*p, sponsor, 1);
    driver.tap(row(*p)->buyBtn());
    bind(*p, gifts);
    driver.tap(row(*p)->chargeBtn());
    EXPECT_EQ(events, (std::vector<std::string>{"8 null 4:72", "9 \"charge\""}));
}

TEST_F(PrivilegeTest, ACellReboundFromMenuFourToThreeAndBackShowsNoStaleViews) {
    setOpenRecharge("<string>1</string>");
    // Both offers use the id "91": a waiting sponsor level and an open menu-3 level.
    auto sponsor = makeOffer("4", {{"91", 0, 0, 0, 120}});
    auto gifts = makeOffer("3", {{"91", 1, 0}});

    auto l = landscapeCell();
    bind(*l, sponsor);
    advance(0);
    ASSERT_FALSE(l->buyBtn()->isHidden());
    ASSERT_FALSE(l->countLabel()->isHidden());
    bind(*l, gifts);
    advance(3);  // menu 4's countdown still runs without a window to cancel it
    EXPECT_TRUE(l->buyBtn()->isHidden());
    EXPECT_TRUE(l->countLabel()->isHidden());
    EXPECT_FALSE(l->chargeBtn()->isHidden());
    EXPECT_EQ(titleOf(*l->getBtn()), "一键领取");
    // Back on menu 4, the buy button returns, while recharge and the money plate hide again.
    bind(*l, sponsor);
    EXPECT_FALSE(l->buyBtn()->isHidden());
    EXPECT_TRUE(l->chargeBtn()->isHidden());
    EXPECT_TRUE(l->moneyBg()->isHidden());

    ZelJHCountdown::resetShareInstance();
    auto p = portraitCell();
    bind(*p, sponsor);
    advance(0);
    ASSERT_FALSE(p->countLabel()->isHidden());
    ASSERT_FALSE(p->getBtn()->isHidden());
    // Rebound to menu 3, the portrait cell drops its countdown label and its own claim button,
    // shows the threshold subtitle, and its row shows recharge instead of buy.
    bind(*p, gifts);
    advance(3);
    EXPECT_TRUE(p->countLabel()->isHidden());
    EXPECT_TRUE(p->getBtn()->isHidden());
    EXPECT_FALSE(p->subtitleLabel()->isHidden());
    EXPECT_TRUE(row(*p)->buyBtn()->isHidden());
    EXPECT_FALSE(row(*p)->chargeBtn()->isHidden());
    bind(*p, sponsor);
    advance(1);
    EXPECT_FALSE(p->countLabel()->isHidden());
    EXPECT_TRUE(p->moneyBg()->isHidden());
    EXPECT_TRUE(row(*p)->chargeBtn()->isHidden());
}

TEST_F(PrivilegeTest, EmptyAndShrunkLevelLists) {
    auto empty = makeOffer("5", {});
    auto full = makeOffer("5", {{"1", 1}, {"2", 1}, {"3", 1}});
    auto shrunk = makeOffer("5", {{"1", 1}});

    auto l = landscapeCell();
    // Index 2 on an empty list: nosetLabel shows, the content and buttons hide, and the title
    // falls back to the offer's "特权5".
    bind(*l, empty, 2);
    EXPECT_EQ(l->titleLabel()->text(), "特权5");
    EXPECT_FALSE(l->nosetLabel()->isHidden());
    EXPECT_TRUE(l->contentBg()->isHidden());
    EXPECT_TRUE(l->subtitleLabel()->isHidden());
    EXPECT_TRUE(l->getBtn()->isHidden());
    // Index 2 of three levels shows level "3" and its rewards.
    bind(*l, full, 2);
    EXPECT_TRUE(l->nosetLabel()->isHidden());
    EXPECT_FALSE(l->contentBg()->isHidden());
    EXPECT_EQ(l->titleLabel()->text(), "档位3");
    EXPECT_EQ(rewardNames(*l->collectionView()), (std::vector<std::string>{"元宝3", "体力3"}));
    // Index 2 is past the one-level list, so the cell falls back to index 0.
    bind(*l, shrunk, 2);
    EXPECT_EQ(l->currentindex(), 0);
    EXPECT_EQ(l->titleLabel()->text(), "档位1");
    EXPECT_EQ(rewardNames(*l->collectionView()), (std::vector<std::string>{"元宝1", "体力1"}));

    auto p = portraitCell();
    bind(*p, empty, 2);
    EXPECT_FALSE(p->nosetLabel()->isHidden());
    EXPECT_TRUE(p->contentBg()->isHidden());
    EXPECT_TRUE(p->subtitleLabel()->isHidden());
    bind(*p, full, 2);
    EXPECT_TRUE(p->nosetLabel()->isHidden());
    EXPECT_FALSE(p->contentBg()->isHidden());
    // The portrait cell keeps the offer's title; the picked level shows in the row and in the
    // level list's selection.
    EXPECT_EQ(p->titleLabel()->text(), "特权5");
    EXPECT_EQ(rewardNames(*row(*p)->collectionView()), (std::vector<std::string>{"元宝3", "体力3"}));
    EXPECT_EQ(p->propsMenuVC()->tableView()->indexPathForSelectedRow(), ui::IndexPath::forRow(2, 0));
    bind(*p, shrunk, 2);
    EXPECT_EQ(row(*p)->currentindex(), 0);
    EXPECT_EQ(rewardNames(*row(*p)->collectionView()), (std::vector<std::string>{"元宝1", "体力1"}));
    EXPECT_EQ(p->propsMenuVC()->tableView()->indexPathForSelectedRow(), ui::IndexPath::forRow(0, 0));
    // Binds select rows in the level list without calling the select block.
    EXPECT_TRUE(picks.empty());
}

TEST_F(PrivilegeTest, TheLevelListLocksClosedLevelsAndSelectsSilently) {
    portrait();
    auto list = ui::make<mall::ZelPorPrivilegeMenuController>();
    std::vector<long> selected;
    list->setSelectBlock([&](long row) { selected.push_back(row); });
    auto table = list->tableView();
    table->setFrame(portraitRect(0, 0, 43, 378));
    window->addSubview(table);
    auto labelOf = [&](long r) {
        table->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<mall::ZelPorPrivilegeMenuCell>(table->cellForRowAtIndexPath({0, r}));
        return cell ? cell->label() : nullptr;
    };

    // Type 3 lists privilege levels. Level "2" is closed, so its label becomes attributed text
    // with an attachment at index 0, while open level "1" keeps plain text.
    list->setDataType(3);
    list->setPropsModel(makeOffer("3", {{"1", 1}, {"2", 0}}), 1);
    EXPECT_FALSE(table->indexPathForSelectedRow());  // the selection comes on the next main turn
    settle();
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(labelOf(0)->text(), "档位1");
    EXPECT_FALSE(labelOf(0)->attributedText());
    ASSERT_TRUE(labelOf(1)->attributedText());
    EXPECT_TRUE(labelOf(1)->attributedText()->attributesAt(0).attachment);
    EXPECT_EQ(table->indexPathForSelectedRow(), ui::IndexPath::forRow(1, 0));
    EXPECT_TRUE(selected.empty());

    // Tapping the already selected row calls the block again; each tap reports.
    driver.tap(table->cellForRowAtIndexPath({0, 1}));
    driver.tap(table->cellForRowAtIndexPath({0, 1}));
    EXPECT_EQ(selected, (std::vector<long>{1, 1}));

    // An offer without levels leaves the list as it was.
    list->setPropsModel(makeOffer("3", {}), 0);
    settle();
    // The offer with no levels leaves both rows in place.
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);

    // Cumulative-recharge tabs never lock; other types list nothing.
    auto tc = std::make_shared<mall::ZelTotalChargeModel>();
    tc->menu_info = std::make_shared<mall::TCMenu_Info>();
    auto tab = std::make_shared<mall::TCList>();
    tab->title = "首周";
    tc->menu_info->list.push_back(tab);
    // Type 6 lists the cumulative-recharge tabs from the total-charge model, without locks. After
    // type 7 and a reload the list has no rows.
    list->setDataType(6);
    list->setTotalChargeModel(tc, 0);
    settle();
    ASSERT_EQ(table->numberOfRowsInSection(0), 1);
    EXPECT_EQ(labelOf(0)->text(), "首周");
    EXPECT_FALSE(labelOf(0)->attributedText());
    list->setDataType(7);
    table->reloadData();
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
}

TEST_F(PrivilegeTest, ALongLevelTitleKeepsToItsRowWithItsLockInFrontInBothSkins) {
    // The portrait level list's row and the landscape drop-down's row: a title longer than the
    // row holds ends with "…" within the row, a closed level's lock still first. A server's
    // title of 100 kB is cut as quickly as any (reading it character by character from its
    // start each time held the main thread for seconds).
    const std::string longTitle = "白银一档·限时开放的超值特权礼包，充值达到档位即可领取，每个账号限领一次";
    // Repeats longTitle until the title holds at least 100,000 bytes.
    std::string hugeTitle;
    while (hugeTitle.size() < 100'000) hugeTitle += longTitle;
    struct Case {
        const char* name;
        std::string title;
        long open;
    } cases[] = {{"short open", "白银一档", 1},
                 {"long open", longTitle, 1},
                 {"long closed", longTitle, 0},
                 {"100 kB closed", hugeTitle, 0}};
    // Portrait row at 43×50 and drop-down row at 96×30, both in scaled design units. Both are
    // reused for every case.
    auto portraitRow = ui::make<mall::ZelPorPrivilegeMenuCell>(ui::TableViewCellStyle::Default, "row");
    portraitRow->setFrame({0, 0, publisher::ZelJHPortraitScale(43), publisher::ZelJHPortraitScale(50)});
    auto dropDownRow = ui::make<mall::ZelJHMenuSubViewCell>(ui::TableViewCellStyle::Default, "row");
    dropDownRow->setFrame({0, 0, publisher::ZelJHLandscapeScale(96), publisher::ZelJHLandscapeScale(30)});
    for (const Case& c : cases) {
        auto level = std::make_shared<mall::List>();
        level->title = c.title;
        level->is_open = c.open;
        portraitRow->binData(*level, "3");
        dropDownRow->binData(level, "3");
        for (const auto& label : {portraitRow->label(), dropDownRow->label()}) {
            SCOPED_TRACE(std::string(c.name) + (label == portraitRow->label() ? " portrait" : " drop-down"));
            // The label's grandparent is laid out, so the label has its final frame before its
            // text is read.
            label->superview()->superview()->layoutIfNeeded();
            const std::string shown = label->text();
            const std::string lock = c.open ? "" : ui::AttributedString::kAttachmentCharacter;
            // size() counts UTF-8 bytes. "白银一档" is 12 bytes, so only the short case takes the
            // whole-title branch.
            if (c.title.size() < 20) {
                EXPECT_EQ(shown, lock + c.title);
            } else {
                EXPECT_EQ(shown.rfind(lock + "白银一档", 0), 0u) << shown;
                // "…" takes three bytes in UTF-8, so the last three bytes of the shown text must
                // be exactly it.
                EXPECT_EQ(shown.substr(shown.size() - 3), "…");
            }
            // An attachment at index 0 shows up exactly when the level is closed.
            EXPECT_EQ(label->attributedText() && label->attributedText()->attributesAt(0).attachment, !c.open);
            EXPECT_FALSE(label->isTruncated());
            // The text must fit the label's height, allowing half a point of rounding.
            EXPECT_LE(label->sizeThatFits({label->bounds().width(), 0}).height, label->bounds().height() + 0.5);
        }
    }
}

TEST_F(PrivilegeTest, APortraitLevelPickReachesTheGiftCentreOpenedFromTheFacade) {
    // Registers the real gift centre so the facade opens it, and gives the menu reply three open
    // levels with totals "1", "2" and "3" and an offer total of "66".
    mall::registerGiftCentre();
    portrait();
    setReply("/boot/redlist", redlistReply({}));
    Value levels = Value::array();
    for (const char* id : {"1", "2", "3"})
        levels.append(Value::dictionary({{"id", id}, {"title", std::string("档位") + id}, {"total_money", id},
                                         {"is_open", 1}, {"is_get", 0}, {"items", Value::array()}}));
    setReply("/newmenu/index",
             Value::dictionary(
                 {{"code", 200},
                  {"data", Value::dictionary({{"menu_id", "3"}, {"title", "至尊特权"}, {"day_gift_get", 1},
                                              {"menu_info", Value::dictionary({{"total_money", "66"},
                                                                               {"list", levels}})}})}})
                 .toJSON());
    // The boot report must answer before the shop opens. waitForRequests holds the test until
    // props_roleUpdateWithRoleModel has sent it.
    setReply("/report/boot", bootReply({{"3", 0}}));
    sdk().props_roleUpdateWithRoleModel(role());
    waitForRequests("/report/boot", 1);
    tool().setIsopen("1");
    sdk().props_openPropsShop();
    settle();

    auto gifts = driver.find<mall::ZelJHPorPropsGiftsView>("ZelJHPorPropsGiftsView");
    ASSERT_TRUE(gifts);
    auto content = gifts->dataVC()->tableView();
    content->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<mall::ZelPorPrivilegeCell>(content->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->moneyLabel()->attributedText()->string(), "已经充值：66元");
    auto list = cell->propsMenuVC()->tableView();
    list->layoutIfNeeded();
    // Tapping level row 2 sets the gift view's lastindex to 2 and the subtitle to that level's
    // total, 3. The money label keeps the offer's 66.
    driver.tap(list->cellForRowAtIndexPath({0, 2}));
    EXPECT_EQ(gifts->lastindex(), 2);
    EXPECT_EQ(cell->subtitleLabel()->text(), "(累计充值3元领取)");
    EXPECT_EQ(cell->moneyLabel()->attributedText()->string(), "已经充值：66元");
    EXPECT_EQ(row(*cell)->listModel()->ID, "3");

    // A reload (the pay-success notice) binds the picked level again.
    const int loads = standIn().count("/newmenu/index");
    // The pay-success notice makes the view load the menu again. After the reload the cell is
    // bound once more at index 2, the level picked before.
    foundation::NotificationCenter::defaultCenter().post(mall::kZelPropsPaySuccessNotification, nullptr, Value());
    waitForRequests("/newmenu/index", loads + 1);
    content->layoutIfNeeded();
    EXPECT_EQ(cell->currentindex(), 2);
}

}  // namespace
}  // namespace malltest
