// The sponsor VIP offers (menu 14) in both skins: the card states, the cards' countdowns,
// the entry counts per skin, and the claims and orders against the mall server's stand-in.
#include <cmath>

#include "platform/ui/HUD.h"
#include "platform/ui/render/Snapshot.h"
#include "sdk/mall/hall/ZelSponsorVIPPropsCell.h"
#include "sdk/mall/offers/OffersFixture.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace malltest {
namespace {

using mall::ZelPorSponsorItemsCell;
using mall::ZelPorSponsorVIPPropsCell;
using mall::ZelSponsorItemsView;
using mall::ZelSponsorVIPPropsCell;

// Parses an offer's JSON into the RPList model that cards and rows take; every test below builds
// its entries through this, so a card and a row bound to one entry see the same model.
std::shared_ptr<mall::RPList> entryOf(const Value& json) {
    return mall::modelWithJSON<mall::RPList>(json);
}

class SponsorVIPTest : public OffersTest {
protected:
    // The rows the portrait table shows.
    static std::vector<std::shared_ptr<ZelPorSponsorItemsCell>> rows(ZelPorSponsorVIPPropsCell& cell) {
        // Lays the table out first so visibleCells reflects the latest bind or reloadData rather
        // than the previous layout pass.
        cell.tableView()->layoutIfNeeded();
        std::vector<std::shared_ptr<ZelPorSponsorItemsCell>> out;
        // Only cells of the row type are kept and any other visible cell is skipped, so an empty
        // result means no offer row is on screen.
        for (const auto& c : cell.tableView()->visibleCells())
            if (auto row = std::dynamic_pointer_cast<ZelPorSponsorItemsCell>(c)) out.push_back(row);
        return out;
    }
};

TEST_F(SponsorVIPTest, EachCardStateShowsItsButtonsTitlesAndFramesInBothSkins) {
    // The four numbers go to offer in this order: open, buy, got, freeTimes; count says whether
    // the countdown label shows and a countdown key is registered for the offer.
    struct Case {
        const char* name;
        long open, buy, got, freeTimes;
        const char* state;    // the state button's title, or none
        const char* disable;  // the display-only button's title, or none
        bool count;
    } cases[] = {
        {"claimed", 1, 0, 1, 0, nullptr, "已领取", false},
        {"activated", 1, 0, 0, 0, "一键领取", nullptr, false},
        {"bought only", 0, 1, 0, 0, "一键领取", nullptr, false},
        {"not activated", 0, 0, 0, 0, "6元激活", "免费激活", false},
        {"waiting", 0, 0, 0, 600, "6元激活", "免费激活", true},
    };
    // Runs every case on the landscape card and then on the portrait row, reusing one card and one
    // row for all cases, so each bind must undo what the previous case showed.
    for (bool portrait : {false, true}) {
        // The skin's scale turns design points into points; the card's own frame below is scaled
        // with it too.
        auto s = portrait ? &publisher::ZelJHPortraitScale : &publisher::ZelJHLandscapeScale;
        // Frames in the card's background: the single button, price, free, countdown.
        ui::Rect frames[4];
        // frames[0] is where a lone button sits; frames[1] and frames[2] hold the price and free
        // buttons when both show side by side; frames[3] is the countdown label.
        if (portrait) {
            frames[0] = {s(216), s(47), s(68), s(26)};
            frames[1] = {s(216), s(75), s(68), s(26)};
            frames[2] = {s(216), s(40), s(68), s(26)};
            frames[3] = {s(216), s(25), s(68), s(12)};
        } else {
            frames[0] = {s(32), s(186), s(44), s(16)};
            frames[1] = {s(6), s(186), s(44), s(16)};
            frames[2] = {s(55), s(186), s(44), s(16)};
            frames[3] = {s(-5), s(171), s(100), s(12)};
        }
        auto card = ui::make<ZelSponsorItemsView>(ui::Rect{0, 0, s(108), s(226)});
        auto row = ui::make<ZelPorSponsorItemsCell>(ui::TableViewCellStyle::Default, "row");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(portrait ? "portrait " : "landscape ") + c.name);
            auto entry = entryOf(offer("8", "月卡", c.open, c.buy, c.got, c.freeTimes));
            if (portrait)
                row->bindWithModel(entry);
            else
                card->setModel(entry);
            auto stateBtn = portrait ? row->stateBtn() : card->stateBtn();
            auto disableBtn = portrait ? row->disableBtn() : card->disableBtn();
            auto countLabel = portrait ? row->countLabel() : card->countLabel();
            // Both buttons show only in the not activated and waiting cases. For example,
            // activated has no disable title, so its one-key claim button takes the lone frame
            // frames[0].
            bool single = !c.state || !c.disable;
            EXPECT_EQ(stateBtn->isHidden(), c.state == nullptr);
            if (c.state) {
                EXPECT_EQ(stateBtn->attributedTitleForState(ui::ControlStateNormal)->string(), c.state);
                expectRect(stateBtn->frame(), single ? frames[0] : frames[1]);
            }
            EXPECT_EQ(disableBtn->isHidden(), c.disable == nullptr);
            if (c.disable) {
                EXPECT_EQ(disableBtn->currentTitle(), c.disable);
                expectRect(disableBtn->frame(), single ? frames[0] : frames[2]);
            }
            EXPECT_EQ(countLabel->isHidden(), !c.count);
            if (c.count) expectRect(countLabel->frame(), frames[3]);
            // The key joins menu id, a dash, the offer's ID and its title: menu 14, ID 8 and title
            // 月卡 give 14-8月卡. Only the waiting case, with 600 free seconds, registers it.
            EXPECT_EQ(hasKey("14-8月卡"), c.count);
        }
    }
}

TEST_F(SponsorVIPTest, CardsShowTheirRewardTextsAndRule) {
    auto s = &publisher::ZelJHLandscapeScale;
    auto card = ui::make<ZelSponsorItemsView>(ui::Rect{0, 0, s(108), s(226)});
    // The last two arguments give one claim-now reward and two daily rewards: one now line, and
    // two daily lines joined by a newline.
    card->setModel(entryOf(offer("8", "月卡", 1, 0, 0, 0, 1, 2)));
    EXPECT_EQ(card->propsName()->text(), "月卡");
    EXPECT_EQ(card->ruleContent()->text(), "规则8");
    EXPECT_EQ(card->getnowTitle()->text(), "立即领取");
    EXPECT_EQ(card->getnowDesc()->text(), "礼0 * 1");
    EXPECT_EQ(card->getdayDesc()->text(), "日0 * 1\n日1 * 2");
    // The daily title must start exactly at the bottom of the now list, and the scroll content
    // must end exactly at the bottom of the daily list below that title.
    auto title = card->getdayTitle()->frame();
    EXPECT_DOUBLE_EQ(title.origin.y,
                     card->getnowDesc()->frame().origin.y + card->getnowDesc()->frame().size.height);
    // The content is a scaled 98 points wide inside the scaled 108-point card.
    EXPECT_NEAR(card->scrollView()->contentSize().width, s(98), 1e-6);
    EXPECT_DOUBLE_EQ(card->scrollView()->contentSize().height,
                     title.origin.y + title.size.height + card->getdayDesc()->frame().size.height);
    // An offer with no rewards of either kind hides all four reward labels, even though the bind
    // before it showed them.
    card->setModel(entryOf(offer("9", "年卡", 1, 0, 0, 0, 0, 0)));
    for (const auto& label :
         {card->getnowTitle(), card->getnowDesc(), card->getdayTitle(), card->getdayDesc()})
        EXPECT_TRUE(label->isHidden());
}

TEST_F(SponsorVIPTest, RewardsScrollDownToTheLastOneWhicheverKindsAnOfferHas) {
    // Each reward list is as tall as its lines at the width it is drawn at, and the panel
    // scrolls down to the last list shown: with claim-now rewards only as well.
    auto s = &publisher::ZelJHLandscapeScale;
    auto card = ui::make<ZelSponsorItemsView>(ui::Rect{0, 0, s(108), s(226)});
    auto row = ui::make<ZelPorSponsorItemsCell>(ui::TableViewCellStyle::Default, "row");
    const struct {
        int now, daily;
    } kinds[] = {{6, 0}, {0, 5}, {4, 3}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(std::to_string(kind.now) + " now, " + std::to_string(kind.daily) + " daily");
        auto entry = entryOf(offer("8", "月卡", 1, 0, 0, 0, kind.now, kind.daily));
        card->setModel(entry);
        row->bindWithModel(entry);
        // Card and row hold the same entry; the loop picks the card's labels in landscape and the
        // row's in portrait.
        for (bool landscape : {true, false}) {
            auto& scroll = landscape ? *card->scrollView() : *row->scrollView();
            auto nowDesc = landscape ? card->getnowDesc() : row->getnowDesc();
            auto dayDesc = landscape ? card->getdayDesc() : row->getdayDesc();
            // The panel must end at the daily list when there is one, otherwise at the now list,
            // as with {6, 0}.
            const auto& last = kind.daily > 0 ? dayDesc : nowDesc;
            for (const auto& list : {nowDesc, dayDesc}) {
                if (list->isHidden()) continue;
                EXPECT_FALSE(list->isTruncated()) << list->text();
                // A shown list is one point taller than its fitted height rounded up at its own
                // width: a fitted 41.2 gives 43.
                EXPECT_NEAR(list->frame().size.height,
                            std::ceil(list->sizeThatFits({list->frame().size.width, 0}).height) + 1, 1e-6);
            }
            EXPECT_DOUBLE_EQ(scroll.contentSize().height, last->frame().maxY());
        }
    }
}

TEST_F(SponsorVIPTest, ARuleShowsWholeBetweenTheTitleAndThePictureInBothSkins) {
    auto land = &publisher::ZelJHLandscapeScale;
    auto card = ui::make<ZelSponsorItemsView>(ui::Rect{0, 0, land(108), land(226)});
    auto row = ui::make<ZelPorSponsorItemsCell>(ui::TableViewCellStyle::Default, "row");
    // The last two: a rule longer than the band holds at the smallest size a player reads
    // keeps to the band, cut.
    const std::string endless(600, 'x');
    const std::string longer = "每日领取元宝、体力与钻石各一份, 连领七天。";
    for (const std::string& rule : {std::string("每日领取钻石。"), std::string("每日领取元宝与体力。"), longer, endless}) {
        SCOPED_TRACE(rule.substr(0, 40));
        const bool whole = rule != endless && rule != longer;
        Value json = offer("8", "月卡", 1, 0, 0, 0);
        json.set("rule_content", rule);
        card->setModel(entryOf(json));
        row->bindWithModel(entryOf(json));

        // Landscape: on the card, under the title and above the picture.
        const auto& cardRule = *card->ruleContent();
        EXPECT_EQ(cardRule.text(), rule);
        EXPECT_EQ(cardRule.isTruncated(), !whole);
        // The font may shrink for a long rule, but never below 9 points, or below the scaled 9
        // when the scale makes that smaller.
        EXPECT_GE(cardRule.font().pointSize, std::min(land(9), 9.0) - 1e-9);
        EXPECT_GE(cardRule.frame().minX(), 0);
        EXPECT_LE(cardRule.frame().maxX(), card->frame().size.width);
        EXPECT_GE(cardRule.frame().minY(), card->propsName()->frame().maxY() - 1e-6);
        EXPECT_LE(cardRule.frame().maxY(), card->propsImg()->frame().minY() + 1e-6);

        // Portrait: on the picture's frame, under the title's plate and above the picture.
        const auto& rowRule = *row->ruleContent();
        EXPECT_EQ(rowRule.isTruncated(), !whole);
        EXPECT_GE(rowRule.font().pointSize, std::min(publisher::ZelJHPortraitScale(9), 9.0) - 1e-9);
        // The row's horizontal bounds and its top are checked in descBg's coordinates, against
        // descBg's width and the bottom of the title plate.
        const ui::Rect inRow = rowRule.convertRectToView(rowRule.bounds(), row->descBg().get());
        EXPECT_GE(inRow.minX(), 0);
        EXPECT_LE(inRow.maxX(), row->descBg()->frame().size.width);
        EXPECT_GE(inRow.minY(), row->propsNameBg()->frame().maxY() - 1e-6);
        // The bottom is compared in the rule's own frame against the picture's top.
        EXPECT_LE(rowRule.frame().maxY(), row->propsImg()->frame().minY() + 1e-6);
    }
}

TEST_F(SponsorVIPTest, LandscapeShowsAtMostFourCardsAndPortraitARowPerEntry) {
    auto offersOf = [](int n) { return plainOffers(n); };
    {
        SCOPED_TRACE("landscape");
        auto cell = make<ZelSponsorVIPPropsCell>();
        // The content image is already hidden before any bind.
        EXPECT_TRUE(cell->cellContentImage()->isHidden());
        cell->binDataWithEventData("14", cache("14", offersOf(6)));
        // Landscape always has four cards. Six offers fill them with IDs 1 to 4, and the fifth and
        // sixth offers get no card.
        ASSERT_EQ(cell->welfarecellArray().size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_FALSE(cell->welfarecellArray()[i]->isHidden());
            EXPECT_EQ(cell->welfarecellArray()[i]->model()->ID.value_or(""), std::to_string(i + 1));
        }
        EXPECT_EQ(cell->topTipLabel()->text(), "横屏提示");
        EXPECT_EQ(cell->ruleContent()->text(), "菜单规则");
        // Binding two offers afterward hides the two unused cards instead of leaving offers 3 and
        // 4 showing.
        cell->binDataWithEventData("14", cache("14", offersOf(2)));
        std::vector<bool> hidden;
        for (const auto& card : cell->welfarecellArray()) hidden.push_back(card->isHidden());
        EXPECT_EQ(hidden, (std::vector<bool>{false, false, true, true}));
        EXPECT_TRUE(cell->nosetLabel()->isHidden());
        // An empty offer list and a cache with nothing in it both show the notice and hide the
        // scroll view; binding one offer afterward undoes both.
        for (const auto& data : {cache("14", offersOf(0)), mall::ZelHallCell::ModelCache{}}) {
            cell->binDataWithEventData("14", data);
            EXPECT_FALSE(cell->nosetLabel()->isHidden());
            EXPECT_TRUE(cell->scrollView()->isHidden());
        }
        cell->binDataWithEventData("14", cache("14", offersOf(1)));
        EXPECT_TRUE(cell->nosetLabel()->isHidden());
        EXPECT_FALSE(cell->scrollView()->isHidden());
    }
    {
        SCOPED_TRACE("portrait");
        auto cell = make<ZelPorSponsorVIPPropsCell>();
        cell->binDataWithEventData("14", cache("14", offersOf(6)));
        // Portrait gives one row to every offer, all six here, with no cap.
        EXPECT_EQ(cell->tableView()->numberOfRowsInSection(0), 6);
        EXPECT_EQ(cell->bottomTips()->text(), "菜单规则");
        // The sixth row, at index 5, must start a scaled 600 points down.
        EXPECT_NEAR(cell->tableView()->rectForRowAtIndexPath(ui::IndexPath::forRow(5, 0)).origin.y,
                    publisher::ZelJHPortraitScale(600), 1e-6);
        auto shown = rows(*cell);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown[0]->model()->ID.value_or(""), "1");
        cell->binDataWithEventData("14", cache("14", offersOf(0)));
        EXPECT_FALSE(cell->nosetLabel()->isHidden());
        EXPECT_TRUE(cell->tableView()->isHidden());
        EXPECT_EQ(cell->tableView()->numberOfRowsInSection(0), 0);
    }
}

// The contrast ratio of two opaque colours by their relative luminance.
double contrastOf(ui::Color a, ui::Color b) {
    // Channels are read as 0 to 1 values and made linear before weighting: below 0.03928 they
    // scale by 1/12.92, and above it a 2.4 power curve applies.
    auto luminance = [](ui::Color c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.red) + 0.7152 * channel(c.green) + 0.0722 * channel(c.blue);
    };
    const double x = luminance(a), y = luminance(b);
    // The lighter luminance goes on top. White (1.0) against black (0) gives 1.05 / 0.05 = 21, and
    // equal colours give 1.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TEST_F(SponsorVIPTest, AnEmptyListSaysItsNoticeReadablyInEitherSkin) {
    // The notice "此活动为限时活动，活动时间已结束。" read against the window's pixels
    // where its letters lie: the window's dark face in portrait and in the landscape sponsor
    // cell, which hides its light picture; that picture in the other landscape cells.
    const struct {
        const char* menu;
        bool portrait;
    } cases[] = {{"14", true}, {"14", false}, {"11", true}, {"11", false}, {"12", true}, {"12", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.menu) + (c.portrait ? " portrait" : " landscape"));
        std::shared_ptr<mall::ZelHallCell> cell = open<mall::ZelHallCell>(c.menu, offers({}), c.portrait);
        ASSERT_TRUE(cell);
        auto notice = cell->nosetLabel();
        ASSERT_FALSE(notice->isHidden());
        // The notice is hidden during the snapshot so that only the pixels behind its letters are
        // sampled, and shown again afterward.
        notice->setHidden(true);
        auto picture = ui::snapshotView(*window, 1);
        notice->setHidden(false);
        ASSERT_TRUE(picture);
        // What lies under the text (the icon before it aside): the contrast with most of its
        // pixels.
        const ui::Rect where = notice->convertRectToView(notice->bounds(), window.get());
        // Sampling stops where the text's fitted width ends, not at the label's edge, so the empty
        // space after the text is left out.
        const double textEnd = where.minX() + notice->sizeThatFits({0, 0}).width;
        std::vector<double> contrasts;
        // Rows skip 8 points at the top and bottom. Columns start 60 points in, which leaves out
        // the icon, and step by 3.
        for (int y = static_cast<int>(where.minY()) + 8; y < static_cast<int>(where.maxY()) - 8; ++y)
            for (int x = static_cast<int>(where.minX()) + 60; x < static_cast<int>(textEnd); x += 3)
                contrasts.push_back(contrastOf(notice->textColor(), picture->pixelAt(x, y)));
        ASSERT_FALSE(contrasts.empty());
        std::sort(contrasts.begin(), contrasts.end());
        // The sample at the tenth percentile must reach 4.5, so about a tenth of the pixels at
        // most may fall below it: with 200 samples, index 20 is checked.
        EXPECT_GE(contrasts[contrasts.size() / 10], 4.5);
        // Dismissing the hall and settling lets the next case open a new hall.
        hall->dissmiss();
        settle();
    }
}

TEST_F(SponsorVIPTest, CardCountdownsTickPerCardAndTheirEndReloadsByMenuId) {
    // A key of an offer that is no longer waiting is cancelled by the next bind.
    mall::ZelJHCountdown::shareInstance().countdown(100, nullptr, nullptr, "14-6钻石");
    auto cell = open<ZelSponsorVIPPropsCell>(
        "14", offers({offer("5", "金币", 0, 0, 0, 90061), offer("6", "钻石", 0, 0, 0, 0),
                      offer("7", "银两", 0, 0, 0, 59)}));
    ASSERT_TRUE(cell);
    forwardEvents = false;
    settle();
    EXPECT_TRUE(hasKey("14-5金币"));
    EXPECT_TRUE(hasKey("14-7银两"));
    EXPECT_FALSE(hasKey("14-6钻石"));
    const auto& cards = cell->welfarecellArray();
    // 90061 seconds is 86400 + 3600 + 60 + 1, which shows as 1天1时1分; the leftover second is
    // dropped, so offer 7's 59 seconds show zero minutes.
    EXPECT_EQ(cards[0]->countLabel()->text(), "1天1时1分");
    EXPECT_EQ(cards[2]->countLabel()->text(), "0天0时0分");
    EXPECT_TRUE(cards[1]->countLabel()->isHidden());
    // Offer 7's end fires only on its 59th second: there is nothing after 58 seconds and one
    // reload event after the next second.
    advance(58);
    EXPECT_TRUE(events.empty());
    advance(1);
    // The menu id, not the offer's.
    EXPECT_EQ(events, std::vector<std::string>{"1:14"});
    // Offer 5's key outlives offer 7's end and is removed only when the hall is dismissed.
    EXPECT_TRUE(hasKey("14-5金币"));
    hall->dissmiss();
    settle();
    EXPECT_FALSE(hasKey("14-5金币"));
}

// A portrait row filled again with the same offer (the list scrolled, the table reloaded)
// goes on with the countdown from where it is: neither its text nor its end start over
// from the time the data gave at its load.
TEST_F(SponsorVIPTest, ARowFilledAgainGoesOnWithItsOffersCountdown) {
    auto cell = open<ZelPorSponsorVIPPropsCell>("14", offers({offer("5", "金币", 0, 0, 0, 200)}), true);
    ASSERT_TRUE(cell);
    forwardEvents = false;
    settle();
    auto label = [&] {
        auto shown = rows(*cell);
        return shown.empty() ? std::string("(no row)") : shown[0]->countLabel()->text();
    };
    // 200 seconds is 3 minutes 20 seconds, shown as 3分. Thirty seconds later 170 seconds are left,
    // shown as 2分.
    EXPECT_EQ(label(), "0天0时3分");
    advance(30);
    EXPECT_EQ(label(), "0天0时2分");
    // The reload rebinds the row; its label must keep 2分 and not go back to the loaded 200
    // seconds.
    cell->tableView()->reloadData();
    EXPECT_EQ(label(), "0天0时2分");
    advance(0);
    EXPECT_EQ(label(), "0天0时2分");
    // 30 + 169 = 199 seconds have passed, so nothing has fired yet; the 200th second sends the
    // menu's reload.
    advance(169);
    EXPECT_TRUE(events.empty());
    advance(1);
    EXPECT_EQ(events, std::vector<std::string>{"1:14"});
    hall->dissmiss();
    settle();
}

// A card filled again shows its new offer's own time at once, before any tick, and no
// countdown where none runs (an odd flag, "is_open": 2, starts none): never the time the
// card's previous offer left there.
TEST_F(SponsorVIPTest, ACardsCountdownShowsOnlyItsOwnOffersTime) {
    auto cell = make<ZelSponsorVIPPropsCell>();
    // The label of the first card is held across all three binds, so every case reads the same
    // label object.
    const auto& label = cell->welfarecellArray()[0]->countLabel();
    struct Case {
        Value entry;
        const char* text;  // nullptr: hidden
    } cases[] = {{offer("5", "金币", 0, 0, 0, 90061), "1天1时1分"},
                 {offer("6", "钻石", 2, 0, 0, 600), nullptr},
                 {offer("7", "银两", 0, 0, 0, 7200), "0天2时0分"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry["title"].stringValue());
        cell->binDataWithEventData("14", cache("14", offers({c.entry})));
        EXPECT_EQ(label->isHidden(), c.text == nullptr);
        if (c.text) EXPECT_EQ(label->text(), c.text);
    }
    EXPECT_FALSE(hasKey("14-6钻石"));
}

TEST_F(SponsorVIPTest, ClaimAllClaimsOnSupportPowerAndThePriceButtonOrders) {
    for (bool portrait : {false, true}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        events.clear();
        ui::HUDRecorder::shared().clear();
        standIn().reset();
        // The third offer's odd flags show its price, which buys as the second's does.
        Value list = offers({offer("41", "白银", 0, 1, 0, 0), offer("42", "黄金", 0, 0, 0, 0),
                             offer("43", "青铜", 2, -1, 0, 0)});
        std::shared_ptr<ui::Button> claimBtn, priceBtn, freeBtn, oddPriceBtn;
        std::shared_ptr<mall::ZelHallCell> base;
        if (portrait) {
            auto cell = open<ZelPorSponsorVIPPropsCell>("14", list, true);
            ASSERT_TRUE(cell);
            base = cell;
            auto shown = rows(*cell);
            ASSERT_EQ(shown.size(), 3u);
            claimBtn = shown[0]->stateBtn();
            priceBtn = shown[1]->stateBtn();
            freeBtn = shown[1]->disableBtn();
            oddPriceBtn = shown[2]->stateBtn();
        } else {
            auto cell = open<ZelSponsorVIPPropsCell>("14", list);
            ASSERT_TRUE(cell);
            base = cell;
            claimBtn = cell->welfarecellArray()[0]->stateBtn();
            priceBtn = cell->welfarecellArray()[1]->stateBtn();
            freeBtn = cell->welfarecellArray()[1]->disableBtn();
            oddPriceBtn = cell->welfarecellArray()[2]->stateBtn();
        }
        EXPECT_EQ(oddPriceBtn->currentTitle(), "6元激活");
        forwardEvents = false;
        // The first claim gets code 500: it must send no event and show no error HUD.
        setReply("/getprop/supportpower", R"({"code":500,"msg":"no","data":[]})");
        driver.tap(claimBtn);
        waitForRequests("/getprop/supportpower", 1);
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(ui::HUDRecorder::shared().count("error"), 0u);

        setReply("/getprop/supportpower", R"({"code":200,"msg":"success","data":[]})");
        driver.tap(claimBtn);
        waitForRequests("/getprop/supportpower", 2);
        auto claim = standIn().lastRequest("/getprop/supportpower");
        // menu_id comes from the menu, while good_id and remarks both carry the offer's ID 41.
        EXPECT_EQ(claim->field("menu_id"), "14");
        EXPECT_EQ(claim->field("good_id"), "41");
        EXPECT_EQ(claim->field("remarks"), "41");
        // The success text is recorded under the error HUD kind, and the claim reloads menu 14.
        EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), "领取成功");
        EXPECT_EQ(events, std::vector<std::string>{"1:14"});

        events.clear();
        // The free button is only for display, so tapping it gives no event.
        advance(5);
        driver.tap(freeBtn);
        EXPECT_TRUE(events.empty());
        // With forwarding on, the price tap's 7:42 event goes on to an order request for good 42
        // and sends no further claim.
        forwardEvents = true;
        driver.tap(priceBtn);
        EXPECT_EQ(events, std::vector<std::string>{"7:42"});
        waitForRequests("/neworder/index", 1);
        EXPECT_EQ(standIn().count("/getprop/supportpower"), 2);
        EXPECT_EQ(standIn().lastRequest("/neworder/index")->field("good_id"), "42");
        forwardEvents = false;
        // With forwarding off, the odd offer's price tap records 7:43 as an order, and the claim
        // count stays at 2.
        driver.tap(oddPriceBtn);
        settle();
        EXPECT_EQ(events, (std::vector<std::string>{"7:42", "7:43"}));
        EXPECT_EQ(standIn().count("/getprop/supportpower"), 2);
        forwardEvents = true;
        hall->dissmiss();
        settle();
    }
}

TEST_F(SponsorVIPTest, CellsBoundAgainClaimOncePerTap) {
    for (bool portrait : {false, true}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        events.clear();
        standIn().reset();
        Value list = offers({offer("51", "白银", 1, 0, 0, 0)});
        std::shared_ptr<mall::ZelHallCell> cell;
        if (portrait)
            cell = open<ZelPorSponsorVIPPropsCell>("14", list, true);
        else
            cell = open<ZelSponsorVIPPropsCell>("14", list);
        ASSERT_TRUE(cell);
        forwardEvents = false;
        // Binding twice more on an open cell must not stack tap handlers: one tap still sends
        // exactly one claim and one reload event.
        cell->binDataWithEventData("14", cache("14", list));
        cell->binDataWithEventData("14", cache("14", list));
        std::shared_ptr<ui::Button> claimBtn;
        if (auto por = std::dynamic_pointer_cast<ZelPorSponsorVIPPropsCell>(cell)) {
            auto shown = rows(*por);
            ASSERT_EQ(shown.size(), 1u);
            claimBtn = shown[0]->stateBtn();
        } else {
            claimBtn =
                std::dynamic_pointer_cast<ZelSponsorVIPPropsCell>(cell)->welfarecellArray()[0]->stateBtn();
        }
        setReply("/getprop/supportpower", R"({"code":200,"msg":"success","data":[]})");
        driver.tap(claimBtn);
        waitForRequests("/getprop/supportpower", 1);
        settle();
        EXPECT_EQ(standIn().count("/getprop/supportpower"), 1);
        EXPECT_EQ(events, std::vector<std::string>{"1:14"});
        hall->dissmiss();
        settle();
    }
}

}  // namespace
}  // namespace malltest
