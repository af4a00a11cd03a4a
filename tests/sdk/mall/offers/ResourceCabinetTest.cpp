// The resource cabinet (menu 11) in both skins: the entry states, the free-activation
// countdowns on the manual clock, the entry counts, the portrait list and reward grids,
// and the claim and order buttons against the mall server's stand-in.
#include "platform/ui/HUD.h"
#include "sdk/mall/hall/ZelResourceCabinetCell.h"
#include "sdk/mall/offers/OffersFixture.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace malltest {
namespace {

using mall::ZelPorResourceCabinetCell;
using mall::ZelResourceCabinetCell;

class ResourceCabinetTest : public OffersTest {
protected:
    // The four states, in list order: claimed today, claim waiting (bought), not
    // activated, waiting for the free activation.
    static Value fourStates() {
        return offers({offer("1", "甲", 1, 0, 1, 0), offer("2", "乙", 0, 1, 0, 0),
                       offer("3", "丙", 0, 0, 0, 0), offer("4", "丁", 0, 0, 0, 90061)});
    }

    template <class Cell>
    void checkStates(Cell& cell, const ui::Rect (&frames)[4]) {
        // frames: the single button, the price and free buttons, the countdown label.
        cell.binDataWithEventData("11", cache("11", fourStates()));
        struct Case {
            const char* state;
            const char* disable;
            bool count;
        } cases[] = {{nullptr, "已领取", false},
                     {"一键领取", nullptr, false},
                     {"6元激活", "免费激活", false},
                     {"6元激活", "免费激活", true}};
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE("entry " + std::to_string(i));
            const Case& c = cases[i];
            cell.tapResourcePropsView(*cell.welfarecellArray()[i]);
            EXPECT_EQ(cell.selectmodel()->ID.value_or(""), std::to_string(i + 1));
            bool single = !c.state || !c.disable;
            EXPECT_EQ(cell.stateBtn()->isHidden(), c.state == nullptr);
            if (c.state) {
                EXPECT_EQ(cell.stateBtn()->currentTitle(), c.state);
                expectRect(cell.stateBtn()->frame(), single ? frames[0] : frames[1]);
            }
            EXPECT_EQ(cell.disableBtn()->isHidden(), c.disable == nullptr);
            if (c.disable) {
                EXPECT_EQ(cell.disableBtn()->currentTitle(), c.disable);
                expectRect(cell.disableBtn()->frame(), single ? frames[0] : frames[2]);
            }
            EXPECT_EQ(cell.countLabel()->isHidden(), !c.count);
            if (c.count) expectRect(cell.countLabel()->frame(), frames[3]);
            // The badge of a claim waiting shows only for an activated entry.
            EXPECT_TRUE(cell.welfarecellArray()[i]->prop_getImg()->isHidden());
        }
    }
};

TEST_F(ResourceCabinetTest, EachEntryStateShowsItsButtonsTitlesAndFramesInBothSkins) {
    {
        SCOPED_TRACE("landscape");
        auto cell = make<ZelResourceCabinetCell>();
        auto s = &publisher::ZelJHLandscapeScale;
        // The panel is 192 x 235 design units.
        expectRect(cell->descBg()->frame(), {s(445 - 206), s(7), s(192), s(235)});
        const ui::Rect frames[4] = {{s(62), s(189), s(68), s(26)},
                                    {s(27), s(189), s(68), s(26)},
                                    {s(108), s(189), s(68), s(26)},
                                    {s(48), s(174), s(128), s(12)}};
        checkStates(*cell, frames);
        EXPECT_EQ(cell->ruleContent()->text(), "规则4");
    }
    {
        SCOPED_TRACE("portrait");
        auto cell = make<ZelPorResourceCabinetCell>();
        auto s = &publisher::ZelJHPortraitScale;
        const ui::Rect frames[4] = {{s(190), s(325), s(88), s(34)},
                                    {s(238), s(325), s(88), s(34)},
                                    {s(135), s(325), s(88), s(34)},
                                    {s(130), s(308), s(90), s(18)}};
        checkStates(*cell, frames);
        EXPECT_EQ(cell->bottomTips()->text(), "规则4");
    }
}

// An entry to activate whose price no order may carry (no number, a part of a fen, which
// the order check refuses, nothing to pay) shows its price button switched off, without a
// price, in both skins; a price shows as the amount charged.
TEST_F(ResourceCabinetTest, APriceThatIsNoNumberSwitchesThePriceButtonOff) {
    struct Case {
        const char* money;
        const char* title;
        bool takesTaps;
    } cases[] = {{"inf", "激活", false},
                 {"0x10", "激活", false},
                 {"12.345", "激活", false},
                 {"30.999", "激活", false},
                 {"0", "激活", false},
                 {"0.00", "激活", false},
                 {"12.340", "12.34元激活", true}};
    for (bool portraitSkin : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(portraitSkin ? "portrait " : "landscape ") + c.money);
            Value entry = offer("3", "丙", 0, 0, 0, 0);
            entry.set("money", c.money);
            auto check = [&](auto made) {
                made->binDataWithEventData("11", cache("11", offers({entry})));
                EXPECT_FALSE(made->stateBtn()->isHidden());
                EXPECT_EQ(made->stateBtn()->currentTitle(), c.title);
                EXPECT_EQ(made->stateBtn()->isUserInteractionEnabled(), c.takesTaps);
            };
            if (portraitSkin) check(make<ZelPorResourceCabinetCell>());
            else check(make<ZelResourceCabinetCell>());
        }
    }
}

TEST_F(ResourceCabinetTest, CountdownsTickOnlyIntoTheSelectedEntryAndTheirEndReloadsByEntryId) {
    auto cell = open<ZelResourceCabinetCell>(
        "11", offers({offer("5", "金币", 0, 0, 0, 90061), offer("6", "钻石", 0, 0, 0, 59),
                      offer("7", "银两", 0, 0, 0, 0)}));
    ASSERT_TRUE(cell);
    forwardEvents = false;
    EXPECT_TRUE(hasKey("11-5金币"));
    EXPECT_TRUE(hasKey("11-6钻石"));
    // free_times 0 starts no countdown.
    EXPECT_FALSE(hasKey("11-7银两"));
    ASSERT_EQ(cell->timecellArray().size(), 2u);
    settle();
    EXPECT_EQ(cell->countLabel()->text(), "1天1时1分");

    // The second entry's ticks leave the first one's text alone, and the other way round.
    advance(1);
    EXPECT_EQ(cell->countLabel()->text(), "1天1时1分");
    cell->tapResourcePropsView(*cell->welfarecellArray()[1]);
    advance(1);
    EXPECT_EQ(cell->countLabel()->text(), "0天0时0分");
    cell->countLabel()->setText("");
    cell->tapResourcePropsView(*cell->welfarecellArray()[2]);
    advance(1);
    EXPECT_EQ(cell->countLabel()->text(), "");
    EXPECT_TRUE(events.empty());

    advance(57);
    EXPECT_EQ(events, std::vector<std::string>{"1:6"});
    EXPECT_FALSE(hasKey("11-6钻石"));
    EXPECT_TRUE(hasKey("11-5金币"));

    // Leaving the cabinet's menu stops its countdowns.
    hall->dissmiss();
    settle();
    EXPECT_FALSE(hasKey("11-5金币"));
}

// Offers of one ID and title (the cabinet's and the sponsor's) each count down under a key
// of their own: the later one's countdown does not replace the earlier one's, and an offer
// that is not waiting does not cancel a waiting one's. The first one's end reloads.
TEST_F(ResourceCabinetTest, OffersOfOneIdAndTitleEachCountDownUnderAKeyOfTheirOwn) {
    const Value list = offers({offer("5", "金币", 0, 0, 0, 100), offer("5", "金币", 0, 0, 0, 5000),
                               offer("5", "金币", 1, 0, 0, 0)});
    struct Case {
        const char* menu;
        const char* reload;
    } cases[] = {{"11", "1:5"}, {"14", "1:14"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        events.clear();
        std::shared_ptr<mall::ZelHallCell> cell = open<mall::ZelHallCell>(c.menu, list);
        ASSERT_TRUE(cell);
        forwardEvents = false;
        settle();
        const std::string key = std::string(c.menu) + "-5金币";
        EXPECT_TRUE(hasKey(key));
        EXPECT_TRUE(hasKey(key + "#1"));
        advance(99);
        EXPECT_TRUE(events.empty());
        advance(1);
        EXPECT_EQ(events, std::vector<std::string>{c.reload});
        EXPECT_TRUE(hasKey(key + "#1"));
        hall->dissmiss();
        settle();
        EXPECT_FALSE(hasKey(key + "#1"));
        forwardEvents = true;
    }
}

// The countdown label shows the selected entry's own time from the tap on (where its
// countdown stands by then), and no countdown where none runs (an odd flag, "is_open": 2,
// starts none): never the time another entry left there.
TEST_F(ResourceCabinetTest, TheCountdownShowsOnlyTheSelectedEntrysOwnTime) {
    auto cell = make<ZelResourceCabinetCell>();
    cell->binDataWithEventData("11", cache("11", offers({offer("51", "甲", 0, 0, 0, 90061),
                                                        offer("52", "乙", 2, 0, 0, 600),
                                                        offer("53", "丙", 0, 0, 0, 7200)})));
    settle();
    EXPECT_FALSE(hasKey("11-52乙"));
    const auto& label = cell->countLabel();
    EXPECT_EQ(label->text(), "1天1时1分");
    cell->tapResourcePropsView(*cell->welfarecellArray()[1]);
    EXPECT_TRUE(label->isHidden());
    EXPECT_EQ(cell->stateBtn()->currentTitle(), "6元激活");
    cell->tapResourcePropsView(*cell->welfarecellArray()[2]);
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->text(), "0天2时0分");
    advance(3600);
    EXPECT_EQ(label->text(), "0天1时0分");
    cell->tapResourcePropsView(*cell->welfarecellArray()[0]);
    EXPECT_EQ(label->text(), "1天0时1分");
}

TEST_F(ResourceCabinetTest, EntryCountsShowTheButtonsOrTheActivityEndedNotice) {
    for (bool portrait : {false, true}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        std::shared_ptr<mall::ZelHallCell> base;
        if (portrait)
            base = make<ZelPorResourceCabinetCell>();
        else
            base = make<ZelResourceCabinetCell>();
        auto shown = [&]() {
            std::vector<bool> out;
            auto visit = [&](const auto& c) {
                for (const auto& b : c.welfarecellArray()) out.push_back(!b->isHidden());
            };
            if (auto l = std::dynamic_pointer_cast<ZelResourceCabinetCell>(base)) visit(*l);
            if (auto p = std::dynamic_pointer_cast<ZelPorResourceCabinetCell>(base)) visit(*p);
            return out;
        };
        auto panelShown = [&]() {
            if (auto l = std::dynamic_pointer_cast<ZelResourceCabinetCell>(base))
                return !l->descBg()->isHidden();
            auto p = std::dynamic_pointer_cast<ZelPorResourceCabinetCell>(base);
            return !p->descBg()->isHidden() && !p->leftBg()->isHidden();
        };
        // A new cell shows nothing until it is bound.
        EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, false}));

        base->binDataWithEventData("11", cache("11", plainOffers(2)));
        EXPECT_EQ(shown(), (std::vector<bool>{true, true, false, false}));
        EXPECT_TRUE(panelShown());
        EXPECT_TRUE(base->nosetLabel()->isHidden());

        base->binDataWithEventData("11", cache("11", plainOffers(1)));
        EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, false}));

        // Too many entries, none, or no model: the notice instead of the panel, and no
        // entry button left of the list before.
        for (const auto& data :
             {cache("11", plainOffers(5)), cache("11", plainOffers(0)), mall::ZelHallCell::ModelCache{}}) {
            base->binDataWithEventData("11", data);
            EXPECT_FALSE(base->nosetLabel()->isHidden());
            EXPECT_FALSE(panelShown());
            EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, false}));
        }
        // Another menu's data changes nothing.
        base->binDataWithEventData("14", cache("14", plainOffers(3)));
        EXPECT_FALSE(base->nosetLabel()->isHidden());

        base->binDataWithEventData("11", cache("11", plainOffers(4)));
        EXPECT_TRUE(base->nosetLabel()->isHidden());
        EXPECT_TRUE(panelShown());
    }
}

// A reload that lists no entry, or more than the cabinet shows, leaves nothing of the
// entries shown before to see or buy, in both skins: no price, countdown or entry button,
// and a tap where they stood orders nothing. The window, too, orders only an entry its
// latest reply lists.
TEST_F(ResourceCabinetTest, AReloadWithoutEntriesItShowsLeavesNothingOfTheOldOnesToBuy) {
    for (bool portrait : {false, true}) {
        for (int count : {0, 5}) {
            SCOPED_TRACE(std::string(portrait ? "portrait, " : "landscape, ") + std::to_string(count) + " entries");
            events.clear();
            standIn().reset();
            Value waiting = offers({offer("41", "金币", 0, 0, 0, 90061), offer("42", "钻石", 0, 0, 0, 0)});
            std::shared_ptr<mall::ZelHallCell> base;
            if (portrait) base = open<ZelPorResourceCabinetCell>("11", waiting, true);
            else base = open<ZelResourceCabinetCell>("11", waiting);
            ASSERT_TRUE(base);
            auto* cab = dynamic_cast<ZelResourceCabinetCell*>(base.get());
            auto* por = dynamic_cast<ZelPorResourceCabinetCell*>(base.get());
            const auto& entries = cab ? cab->welfarecellArray() : por->welfarecellArray();
            std::vector<ui::ViewPtr> offerViews = {cab ? cab->stateBtn() : por->stateBtn(),
                                                   cab ? cab->disableBtn() : por->disableBtn(),
                                                   cab ? cab->countLabel() : por->countLabel()};
            settle();
            for (const auto& view : offerViews) ASSERT_TRUE(ui::TestDriver::isVisible(*view));
            ASSERT_EQ((cab ? cab->stateBtn() : por->stateBtn())->currentTitle(), "6元激活");
            const auto old = cab ? cab->selectmodel() : por->selectmodel();

            setReply("/newmenu/index", menuReply(menuData("11", plainOffers(count))));
            const int menus = standIn().count("/newmenu/index");
            hall->refreshData();
            waitForRequests("/newmenu/index", menus + 1);
            ASSERT_EQ(contentCell(*hall), base);
            EXPECT_TRUE(ui::TestDriver::isVisible(*base->nosetLabel()));
            for (const auto& view : offerViews) EXPECT_FALSE(ui::TestDriver::isVisible(*view));
            for (const auto& entry : entries) EXPECT_FALSE(ui::TestDriver::isVisible(*entry));
            EXPECT_EQ(cab ? cab->ruleContent()->text() : por->bottomTips()->text(), "");
            EXPECT_FALSE(cab ? cab->selectmodel() : por->selectmodel());
            for (const auto& view : offerViews) driver.tap(view);
            for (const auto& entry : entries) driver.tap(entry);
            (cab ? cab->stateBtn() : por->stateBtn())->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
            // The entry shown before, ordered through the window all the same.
            hall->handleSubviewEvenTypeData(mall::ZelPropsEventOrder, {Value(), {}, old});
            settle();
            EXPECT_TRUE(events.empty());
            EXPECT_EQ(standIn().count("/neworder/index"), 0);
            EXPECT_EQ(delegate->orders.size(), 0u);
            hall->dissmiss();
            settle();
        }
    }
}

TEST_F(ResourceCabinetTest, ABoundAgainCellKeepsItsSelectedEntryWhileTheEntryStillShows) {
    auto cell = make<ZelResourceCabinetCell>();
    cell->binDataWithEventData("11", cache("11", plainOffers(4)));
    EXPECT_EQ(cell->selectmodel()->ID.value_or(""), "1");
    cell->tapResourcePropsView(*cell->welfarecellArray()[2]);
    cell->binDataWithEventData("11", cache("11", plainOffers(4)));
    EXPECT_TRUE(cell->welfarecellArray()[2]->isSelected());
    EXPECT_EQ(cell->selectmodel(), cell->welfarecellArray()[2]->model());
    EXPECT_EQ(cell->propsName()->text(), "档3");

    // With fewer entries the selection falls back to the first, not to a hidden button
    // showing an entry the server no longer lists.
    cell->binDataWithEventData("11", cache("11", plainOffers(2)));
    EXPECT_TRUE(cell->welfarecellArray()[0]->isSelected());
    EXPECT_FALSE(cell->welfarecellArray()[2]->isSelected());
    EXPECT_EQ(cell->selectmodel()->ID.value_or(""), "1");
}

TEST_F(ResourceCabinetTest, LandscapeRewardsAreLinesUnderTheirHeadings) {
    auto cell = make<ZelResourceCabinetCell>();
    cell->binDataWithEventData(
        "11", cache("11", offers({offer("1", "甲", 1, 0, 0, 0, 2, 3), offer("2", "乙", 1, 0, 0, 0, 0, 0),
                                  offer("3", "丙", 1, 0, 0, 0, 0, 1)})));
    EXPECT_FALSE(cell->getnowTitle()->isHidden());
    EXPECT_EQ(cell->getnowTitle()->text(), "立即领取");
    EXPECT_EQ(cell->getnowDesc()->text(), "礼0 * 1\n礼1 * 2");
    EXPECT_EQ(cell->getdayTitle()->text(), "每日领取");
    EXPECT_EQ(cell->getdayDesc()->text(), "日0 * 1\n日1 * 2\n日2 * 3");
    // The daily block follows the claim-now text, and the content ends with it.
    auto now = cell->getnowDesc()->frame();
    EXPECT_DOUBLE_EQ(cell->getdayTitle()->frame().origin.y, now.origin.y + now.size.height);
    auto day = cell->getdayDesc()->frame();
    EXPECT_DOUBLE_EQ(day.origin.y,
                     cell->getdayTitle()->frame().origin.y + cell->getdayTitle()->frame().size.height);
    EXPECT_DOUBLE_EQ(cell->scrollView()->contentSize().height, day.origin.y + day.size.height);
    EXPECT_GT(day.size.height, now.size.height);

    cell->tapResourcePropsView(*cell->welfarecellArray()[1]);
    for (const auto& label :
         {cell->getnowTitle(), cell->getnowDesc(), cell->getdayTitle(), cell->getdayDesc()})
        EXPECT_TRUE(label->isHidden());
    cell->tapResourcePropsView(*cell->welfarecellArray()[2]);
    EXPECT_TRUE(cell->getnowTitle()->isHidden());
    EXPECT_FALSE(cell->getdayTitle()->isHidden());
    EXPECT_EQ(cell->getdayDesc()->text(), "日0 * 1");
}

TEST_F(ResourceCabinetTest, PortraitListScrollsToALowerEntryAndGridsRewardsThreeToARow) {
    auto cell = make<ZelPorResourceCabinetCell>();
    auto s = &publisher::ZelJHPortraitScale;
    cell->binDataWithEventData(
        "11", cache("11", offers({offer("1", "甲", 0, 0, 0, 0, 0, 0), offer("2", "乙", 0, 0, 0, 0),
                                  offer("3", "丙", 0, 0, 0, 0), offer("4", "丁", 0, 0, 0, 0, 4, 7)})));
    EXPECT_TRUE(cell->getnowScrollView()->subviews().empty());

    cell->tapResourcePropsView(*cell->welfarecellArray()[3]);
    advance(0.5);
    EXPECT_NEAR(cell->leftScrollView()->contentOffset().y, s(58), 1e-6);
    auto tiles = [](const ui::ScrollView& grid) {
        std::vector<std::shared_ptr<mall::ZelPorPropsBtn>> out;
        for (const auto& v : grid.subviews())
            if (auto t = std::dynamic_pointer_cast<mall::ZelPorPropsBtn>(v)) out.push_back(t);
        return out;
    };
    auto now = tiles(*cell->getnowScrollView());
    ASSERT_EQ(now.size(), 4u);
    expectRect(now[2]->frame(), {s(104), 0, s(52), s(65)});
    expectRect(now[3]->frame(), {0, s(65), s(52), s(65)});
    EXPECT_EQ(now[3]->name()->text(), "礼3");
    EXPECT_EQ(now[3]->num()->text(), "4");
    EXPECT_NEAR(cell->getnowScrollView()->contentSize().height, s(130), 1e-6);
    auto day = tiles(*cell->getdayScrollView());
    ASSERT_EQ(day.size(), 7u);
    expectRect(day[6]->frame(), {0, s(130), s(52), s(65)});
    EXPECT_NEAR(cell->getdayScrollView()->contentSize().height, s(195), 1e-6);

    // Selecting again replaces the tiles; an entry without rewards leaves the grids empty.
    cell->tapResourcePropsView(*cell->welfarecellArray()[0]);
    advance(0.5);
    EXPECT_DOUBLE_EQ(cell->leftScrollView()->contentOffset().y, 0);
    EXPECT_TRUE(tiles(*cell->getnowScrollView()).empty());
    EXPECT_TRUE(tiles(*cell->getdayScrollView()).empty());
    cell->tapResourcePropsView(*cell->welfarecellArray()[2]);
    advance(0.5);
    EXPECT_DOUBLE_EQ(cell->leftScrollView()->contentOffset().y, 0);
    EXPECT_EQ(tiles(*cell->getdayScrollView()).size(), 2u);
}

TEST_F(ResourceCabinetTest, ClaimAllClaimsThePriceButtonOrdersAndTheFreeButtonDoesNothing) {
    for (bool portrait : {false, true}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        events.clear();
        ui::HUDRecorder::shared().clear();
        standIn().reset();
        std::shared_ptr<mall::ZelHallCell> base;
        Value list = offers({offer("21", "金库", 1, 0, 0, 0), offer("22", "银库", 0, 0, 0, 0)});
        if (portrait) {
            auto cell = open<ZelPorResourceCabinetCell>("11", list, true);
            ASSERT_TRUE(cell);
            base = cell;
            EXPECT_FALSE(cell->welfarecellArray()[0]->prop_getImg()->isHidden());
        } else {
            auto cell = open<ZelResourceCabinetCell>("11", list);
            ASSERT_TRUE(cell);
            base = cell;
            EXPECT_FALSE(cell->welfarecellArray()[0]->prop_getImg()->isHidden());
        }
        auto* cab = dynamic_cast<ZelResourceCabinetCell*>(base.get());
        auto* por = dynamic_cast<ZelPorResourceCabinetCell*>(base.get());
        auto stateBtn = [&] { return cab ? cab->stateBtn() : por->stateBtn(); };
        auto disableBtn = [&] { return cab ? cab->disableBtn() : por->disableBtn(); };
        auto entry = [&](int i) { return cab ? cab->welfarecellArray()[i] : por->welfarecellArray()[i]; };

        // A refused claim shows nothing and sends nothing.
        setReply("/getprop/infinite", R"({"code":500,"msg":"已领取过","data":[]})");
        driver.tap(stateBtn());
        waitForRequests("/getprop/infinite", 1);
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(ui::HUDRecorder::shared().count("error"), 0u);

        setReply("/getprop/infinite", R"({"code":200,"msg":"success","data":[]})");
        driver.tap(stateBtn());
        waitForRequests("/getprop/infinite", 2);
        auto claim = standIn().lastRequest("/getprop/infinite");
        EXPECT_EQ(claim->field("menu_id"), "11");
        EXPECT_EQ(claim->field("good_id"), "21");
        EXPECT_EQ(claim->field("remarks"), "21");
        EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), "领取成功");
        EXPECT_EQ(events, std::vector<std::string>{"1:11"});

        // The reload rebinds the same cell at once and, in the window's second pass, a
        // second later; each bind gives it the window's block again, so the recording
        // starts after the second. The toast goes away on the way.
        waitForRequests("/newmenu/index", 2);
        const int menus = standIn().count("/newmenu/index");
        advance(5);
        waitForRequests("/newmenu/index", menus + 1);
        ASSERT_EQ(contentCell(*hall), base);
        record(*base);
        events.clear();
        // The price button of the second entry orders it.
        driver.tap(entry(1));
        EXPECT_TRUE(entry(1)->isSelected());
        EXPECT_EQ(stateBtn()->currentTitle(), "6元激活");
        driver.tap(disableBtn());
        EXPECT_TRUE(events.empty());
        driver.tap(stateBtn());
        EXPECT_EQ(events, std::vector<std::string>{"7:22"});
        waitForRequests("/neworder/index", 1);
        EXPECT_EQ(standIn().count("/getprop/infinite"), 2);
        EXPECT_EQ(standIn().lastRequest("/neworder/index")->field("good_id"), "22");
        hall->dissmiss();
        settle();
    }
}

TEST_F(ResourceCabinetTest, ACellBoundTwiceClaimsAndSelectsOncePerTap) {
    auto cell = open<ZelResourceCabinetCell>(
        "11", offers({offer("31", "甲", 1, 0, 0, 0), offer("32", "乙", 0, 0, 0, 0)}));
    ASSERT_TRUE(cell);
    forwardEvents = false;
    cell->binDataWithEventData(
        "11", cache("11", offers({offer("31", "甲", 1, 0, 0, 0), offer("32", "乙", 0, 0, 0, 0)})));
    cell->binDataWithEventData(
        "11", cache("11", offers({offer("31", "甲", 1, 0, 0, 0), offer("32", "乙", 0, 0, 0, 0)})));
    int menus = standIn().count("/newmenu/index");
    setReply("/getprop/infinite", R"({"code":200,"msg":"success","data":[]})");
    driver.tap(cell->stateBtn());
    waitForRequests("/getprop/infinite", 1);
    settle();
    EXPECT_EQ(standIn().count("/getprop/infinite"), 1);
    EXPECT_EQ(events, std::vector<std::string>{"1:11"});
    EXPECT_EQ(standIn().count("/newmenu/index"), menus);

    events.clear();
    advance(5);
    driver.tap(cell->welfarecellArray()[1]);
    driver.tap(cell->stateBtn());
    EXPECT_EQ(events, std::vector<std::string>{"7:32"});
}

}  // namespace
}  // namespace malltest
