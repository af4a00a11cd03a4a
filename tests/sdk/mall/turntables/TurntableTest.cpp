// The welfare (menu 12) and super (menu 13) turntables opened in the resource hall: the
// draws and the spin on the manual clock, binding, the progress towards the centre gift
// and its claim, the slot ring and the tips.
#include <cmath>

#include "platform/ui/HUD.h"
#include "platform/ui/TestDriver.h"
#include "sdk/mall/hall/HallFixture.h"
#include "sdk/mall/hall/ZelTurnTable.h"
#include "sdk/mall/hall/ZelTurnTableGiftView.h"
#include "sdk/mall/core/views/ZelFloatTipView.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace malltest {
namespace {

// Drives the welfare (12) and super (13) turntables through the resource hall with canned replies.
// prizes builds item lists, and drawReply wraps them in a code 200 reply. The fixture's open
// installs the menu reply, opens the hall on one menu, hooks the content cell's report block and
// returns that cell's wheel. Each test then acts through the test driver or the cell and advances
// the manual clock. Tests that open the hall more than once close it and settle between cases, so
// each case starts from a fresh cell.
Value prizes(int count, const std::string& prefix = "宝石") {
    Value list = Value::array();
    for (int k = 0; k < count; ++k)
        list.append(Value::dictionary({{"amount", k + 1},
                                       {"desc", "d"},
                                       {"mid", "m" + std::to_string(k)},
                                       {"name", prefix + std::to_string(k)},
                                       {"icon", ""}}));
    return list;
}

// The reply shape a draw request answers with: data.list holds count prizes named 奖0 onward.
std::string drawReply(int count) {
    return Value::dictionary({{"code", 200}, {"msg", "success"}, {"data", Value::dictionary({{"list", prizes(count, "奖")}})}})
        .toJSON();
}

class TurntableTest : public HallTest {
protected:
    // Opens the hall on the menu with the menu_info and returns the wheel of its cell.
    mall::ZelTurnTable* open(const std::string& menuId, const Value& info, bool portrait = false) {
        // Both skins' rule texts are sent so the last test can tell which one each skin shows.
        setReply("/newmenu/index", menuReply(Value::dictionary({{"menu_id", menuId},
                                                                 {"rule_1", "横屏提示"},
                                                                 {"rule_2", "竖屏提示"},
                                                                 {"day_gift_get", 0},
                                                                 {"menu_info", info}})));
        hall = openHall({menuId}, portrait);
        // A failed open returns null, and every caller ASSERTs on the returned wheel.
        if (!hall) return nullptr;
        cell = contentCell(*hall);
        // Records the cell's reports and still hands them to the window.
        cell->setEventHandlerBlock([this, window = cell->eventHandlerBlock()](long type,
                                                                             const mall::ZelPropsEventData& data) {
            events.push_back(std::to_string(type) + ":" + data.value.stringValue());
            if (window && forwardEvents) window(type, data);
        });
        // Landscape and portrait cells reach the wheel through different classes. Any other cell
        // fails the test and yields null.
        if (auto land = std::dynamic_pointer_cast<mall::ZelLandscapeTurnTableCell>(cell)) return &land->turnTable();
        if (auto por = std::dynamic_pointer_cast<mall::ZelPortraitTurnTableCell>(cell)) return &por->turnTable();
        ADD_FAILURE() << "no turntable cell: " << (cell ? cell->className() : "none");
        return nullptr;
    }
    // The title and welfare_nums 3 are what the bound labels are checked against. The rare item's
    // mid r1 is what the centre tip must carry.
    static Value welfareInfo(const Value& items) {
        return Value::dictionary({{"title", "幸运转盘"},
                                  {"rule_content", "每次抽奖消耗一把钥匙"},
                                  {"welfare_nums", 3},
                                  {"items", items},
                                  {"rare_items", Value::dictionary({{"name", "神器"}, {"amount", 1}, {"mid", "r1"}})}});
    }
    // used and needed become super_welfare_nums_use and extra_items_nums, the two numbers behind
    // the progress bar. select_extra_items' mid x9 is what a centre gift claim must send.
    static Value superInfo(const Value& items, long used = 3, long needed = 10) {
        return Value::dictionary({{"title", "超级转盘"},
                                  {"rule_content", "抽满次数领取中心大奖"},
                                  {"super_welfare_nums", 4},
                                  {"super_welfare_nums_use", used},
                                  {"extra_items_nums", needed},
                                  {"items", items},
                                  {"select_extra_items",
                                   Value::dictionary({{"name", "大奖"}, {"amount", 1}, {"mid", "x9"}})}});
    }
    // Returns the indices of lit slots. A wheel at rest yields {0}.
    static std::vector<int> highlighted(const mall::ZelTurnTable& wheel) {
        std::vector<int> on;
        for (std::size_t i = 0; i < wheel.welfarecellArray().size(); ++i)
            if (wheel.welfarecellArray()[i]->isHighlighted()) on.push_back(static_cast<int>(i));
        return on;
    }
    // True only when both draw buttons take touches. A draw in flight must turn both off.
    static bool drawsEnabled(mall::ZelTurnTable& wheel) {
        return wheel.lotteryBtnOne()->isUserInteractionEnabled() && wheel.lotteryBtnfive()->isUserInteractionEnabled();
    }
    // The shown prize popup, or null when there is none.
    std::shared_ptr<mall::ZelTurnTableGiftView> popup() const {
        return driver.find<mall::ZelTurnTableGiftView>("ZelTurnTableGiftView");
    }

    ui::TestDriver driver;
    std::shared_ptr<mall::ZelHallWindow> hall;
    std::shared_ptr<mall::ZelHallCell> cell;
    std::vector<std::string> events;
    // Whether the window gets the cell's reports (a reload rebinds the cell).
    bool forwardEvents = true;
};

TEST_F(TurntableTest, DrawsSpinTheHighlightOnceAroundPerDrawAndRestOnSlotZero) {
    struct Case {
        const char* menuId;
        const char* path;
        bool five;
        int steps;
        const char* title;
    } cases[] = {
        {"12", "/getprop/welfare", false, 16, "确定"},
        {"12", "/getprop/welfare", true, 24, "确定"},
        {"13", "/getprop/superwelfare", false, 16, "确定"},
        {"13", "/getprop/superwelfare", true, 24, "确定"},
    };
    // A single draw spins 16 steps (two turns of the 8 slots) and a five draw 24 steps (three
    // turns). Since 16 % 8 and 24 % 8 are 0, each ends back on slot 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.menuId) + (c.five ? " five" : " single"));
        standIn().reset();
        events.clear();
        bool super = std::string(c.menuId) == "13";
        auto* wheel = open(c.menuId, super ? superInfo(prizes(8)) : welfareInfo(prizes(8)));
        ASSERT_TRUE(wheel);
        setReply(c.path, drawReply(c.five ? 5 : 1));
        auto button = c.five ? wheel->lotteryBtnfive() : wheel->lotteryBtnOne();
        // A double tap: the first turns both buttons off.
        driver.tap(button);
        driver.tap(button);
        // Tapping the other button as well must not send a second request while the first is in
        // flight.
        driver.tap(c.five ? wheel->lotteryBtnOne() : wheel->lotteryBtnfive());
        EXPECT_FALSE(drawsEnabled(*wheel));
        waitForRequests(c.path, 1);
        settle();
        EXPECT_EQ(standIn().count(c.path), 1);
        // remarks carries the draw count as text, "1" or "5".
        EXPECT_EQ(standIn().lastRequest(c.path)->field("remarks"), c.five ? "5" : "1");
        // The spin timer exists only once a non-empty reply has come in.
        ASSERT_TRUE(wheel->startTimer());
        int menusBefore = standIn().count("/newmenu/index");
        // Each kStepInterval moves the light one slot on; after step 9 it sits on slot 1. The
        // popup must not appear before the last step.
        for (int step = 1; step <= c.steps; ++step) {
            EXPECT_FALSE(popup()) << "step " << step;
            advance(mall::ZelTurnTable::kStepInterval);
            EXPECT_EQ(highlighted(*wheel), std::vector<int>{step % 8}) << "step " << step;
        }
        // Once the spin ends, the timer is gone and the buttons are back. The cell reports event 1
        // with the menu id, and the menu is requested again.
        settle();
        EXPECT_FALSE(wheel->startTimer());
        EXPECT_TRUE(drawsEnabled(*wheel));
        EXPECT_EQ(events, std::vector<std::string>{std::string("1:") + c.menuId});
        EXPECT_GT(standIn().count("/newmenu/index"), menusBefore);
        auto shown = popup();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->sureBtn()->attributedTitleForState(ui::ControlStateNormal)->string(), c.title);
        // The popup lists exactly the prizes the draw reply returned.
        EXPECT_EQ(shown->dataArrM().size(), c.five ? 5u : 1u);
        shown->dissmiss();
        hall->dissmiss();
        settle();
    }
}

TEST_F(TurntableTest, RefusedOrEmptyDrawsGiveTheButtonsBackWithoutASpin) {
    struct Case {
        const char* reply;
        const char* toast;
    } cases[] = {
        {R"({"code":500,"msg":"钥匙不足","data":[]})", "钥匙不足"},
        {R"({"code":200,"msg":"success","data":{"list":[]}})", ""},
    };
    // A refused reply (code 500) shows its msg as an error toast. A success with an empty list
    // leaves the last error text empty. Neither starts a spin.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        ui::HUDRecorder::shared().clear();
        events.clear();
        auto* wheel = open("12", welfareInfo(prizes(8)));
        ASSERT_TRUE(wheel);
        int before = standIn().count("/getprop/welfare");
        setReply("/getprop/welfare", c.reply);
        driver.tap(wheel->lotteryBtnOne());
        waitForRequests("/getprop/welfare", before + 1);
        settle();
        EXPECT_TRUE(drawsEnabled(*wheel));
        EXPECT_FALSE(wheel->startTimer());
        EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), c.toast);
        // Even after the clock moves on, no popup appears, nothing is reported and the light stays
        // on slot 0.
        advance(2);
        EXPECT_FALSE(popup());
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(highlighted(*wheel), std::vector<int>{0});
        hall->dissmiss();
        settle();
    }
}

TEST_F(TurntableTest, BindingFillsEightSlotsOnlyAndEmptyItemsShowTheNoOffersState) {
    struct Case {
        const char* menuId;
        int items;
        bool filled;
        bool noOffers;
    } cases[] = {
        {"12", 8, true, false}, {"12", 7, false, false}, {"12", 9, false, false}, {"12", 0, false, true},
        {"13", 8, true, false}, {"13", 0, false, true},
    };
    // Only exactly 8 items fill the slots; 7 or 9 leave them unbound. 0 items hide the wheel parts
    // and show the no-offers label instead.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.menuId) + " with " + std::to_string(c.items));
        bool super = std::string(c.menuId) == "13";
        auto* wheel = open(c.menuId, super ? superInfo(prizes(c.items)) : welfareInfo(prizes(c.items)));
        ASSERT_TRUE(wheel);
        const auto& slots = wheel->welfarecellArray();
        // The wheel keeps eight slots whatever the item count.
        ASSERT_EQ(slots.size(), 8u);
        EXPECT_EQ(slots[3]->item() != nullptr, c.filled);
        if (c.filled) {
            // Slot 3 holds the fourth prize, 宝石3 with amount 4, shown as "name * amount".
            EXPECT_EQ(slots[3]->name()->text(), "宝石3 * 4");
            EXPECT_EQ(slots[3]->name()->lineBreakMode(), ui::LineBreakMode::TruncateMiddle);
        }
        // The no-offers label shows exactly when the wheel, its draw button and its count panel
        // are hidden.
        EXPECT_EQ(cell->nosetLabel()->isHidden(), !c.noOffers);
        EXPECT_EQ(wheel->turnableBg()->isHidden(), c.noOffers);
        EXPECT_EQ(wheel->lotteryBtnOne()->isHidden(), c.noOffers);
        EXPECT_EQ(wheel->welfare_numsBg()->isHidden(), c.noOffers);
        if (super) {
            EXPECT_EQ(wheel->progressBg()->isHidden(), c.noOffers);
            // The centre gift stays whatever the wheel shows.
            EXPECT_FALSE(wheel->centerGift()->isHidden());
        } else {
            EXPECT_EQ(wheel->advertBg()->isHidden(), c.noOffers);
        }
        if (!c.noOffers) {
            // The count label shows welfare_nums for menu 12 and super_welfare_nums for menu 13.
            EXPECT_EQ(wheel->welfare_nums()->text(), super ? "4" : "3");
            EXPECT_EQ(wheel->giftTitle()->text(), super ? "超级转盘" : "幸运转盘");
        }
        hall->dissmiss();
        settle();
    }
}

TEST_F(TurntableTest, ALongPrizeNameShowsWholeOnItsSlotInBothSkins) {
    Value items = prizes(7);
    // The eighth prize gets a five-digit amount, so the label on slot 7 is the longest of the
    // ring.
    items.append(Value::dictionary({{"amount", 50000}, {"desc", "d"}, {"mid", "m7"}, {"name", "铜钱"}, {"icon", ""}}));
    for (bool portrait : {false, true}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        auto* wheel = open("13", superInfo(items), portrait);
        ASSERT_TRUE(wheel);
        const auto& name = *wheel->welfarecellArray()[7]->name();
        // The whole "name * amount" text must fit on one displayed line without truncation.
        EXPECT_EQ(name.displayedLines(), std::vector<std::string>{"铜钱 * 50000"});
        EXPECT_FALSE(name.isTruncated());
        hall->dissmiss();
        settle();
    }
}

TEST_F(TurntableTest, ALongTitleLeavesTheRuleLessRoomNotTheDrawButtons) {
    // Under a title of three lines the rule box ends where it ends under a one-line title,
    // above the draw buttons.
    for (bool portrait : {false, true}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        double bottoms[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            Value info = welfareInfo(prizes(8));
            if (k == 1) info.set("title", "幸运转盘·限时开放的超值奖池，每日登录即可获得抽奖次数，奖品通过邮件发放");
            auto* wheel = open("12", info, portrait);
            ASSERT_TRUE(wheel);
            // Index 0 holds the rule box's lower edge under the short title and index 1 under the
            // long one. They must end up equal.
            bottoms[k] = wheel->giftContent()->frame().maxY();
            // Converting to a null view gives window coordinates, so the rule box and buttons can
            // be compared despite having different parents.
            const ui::Rect content = wheel->giftContent()->convertRectToView(wheel->giftContent()->bounds(), nullptr);
            for (const auto& button : {wheel->lotteryBtnOne(), wheel->lotteryBtnfive()}) {
                const ui::Rect r = button->convertRectToView(button->bounds(), nullptr);
                // Two rectangles overlap when each starts before the other ends on both axes. Any
                // such overlap with a draw button fails.
                EXPECT_FALSE(r.minX() < content.maxX() && content.minX() < r.maxX() && r.minY() < content.maxY() &&
                             content.minY() < r.maxY())
                    << "the rule box lies over a draw button";
            }
            hall->dissmiss();
            settle();
        }
        EXPECT_NEAR(bottoms[1], bottoms[0], 1e-6);
    }
}

TEST_F(TurntableTest, ProgressTowardsTheCentreGiftIsClampedToItsTrack) {
    struct Case {
        long used, needed;
        double fill;
        const char* text;
    } cases[] = {{3, 10, 146 * 0.3f, "3/10"}, {12, 10, 146, "10/10"}, {0, 0, 0, "0/0"}, {-4, 10, 0, "-4/10"}};
    // fill is the 146-wide track times used/needed, clamped to the track: 3/10 gives 43.8, 12/10
    // gives 146, and 0/0 and -4/10 give 0. The text shows the raw counts except that used is
    // capped at needed, so 12/10 reads "10/10".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto bar = mall::ZelTurnTable::progressFor(c.used, c.needed);
        // Compared as floats because the expected 146 * 0.3f is a float product.
        EXPECT_FLOAT_EQ(static_cast<float>(bar.fill), static_cast<float>(c.fill));
        EXPECT_EQ(bar.text, c.text);
    }
    EXPECT_NEAR(mall::ZelTurnTable::progressFor(3, 10).fill, 43.8, 1e-5);

    // The bound bar: from the left in landscape, from the bottom in portrait, never past
    // its track.
    for (bool portrait : {false, true}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        // Used 12 of needed 10 binds a bar that must come out exactly full.
        auto* wheel = open("13", superInfo(prizes(8), 12, 10), portrait);
        ASSERT_TRUE(wheel);
        ui::Rect track = wheel->progressBg()->frame();
        ui::Rect fill = wheel->progress()->frame();
        if (portrait) {
            // In portrait a full bar has the track's whole height starting at origin 0.
            EXPECT_NEAR(fill.size.height, track.size.height, 1e-6);
            EXPECT_NEAR(fill.origin.y, 0, 1e-6);
            // The portrait label is read through its attributed text, the landscape one through
            // plain text.
            EXPECT_EQ(wheel->progressLabel()->attributedText()->string(), "10/10");
        } else {
            EXPECT_NEAR(fill.size.width, track.size.width, 1e-6);
            EXPECT_EQ(wheel->progressLabel()->text(), "10/10");
        }
        hall->dissmiss();
        settle();
    }
}

TEST_F(TurntableTest, TappingTheCentreGiftClaimsItAndReloadsTheMenu) {
    auto* wheel = open("13", superInfo(prizes(8)));
    ASSERT_TRUE(wheel);
    setReply("/getprop/superprop", R"({"code":200,"msg":"success","data":[]})");
    driver.tap(wheel->centerGift());
    waitForRequests("/getprop/superprop", 1);
    settle();
    // The claim sends select_extra_items' mid as remarks. The cell then reports 1:13, and a 领取成功
    // toast is recorded under error.
    EXPECT_EQ(standIn().lastRequest("/getprop/superprop")->field("remarks"), "x9");
    EXPECT_EQ(events, std::vector<std::string>{"1:13"});
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), "领取成功");
}

TEST_F(TurntableTest, ADailyGiftClaimReloadsTheMenuAndTakesTheClaimedFrame) {
    struct Case {
        const char* menuId;
        bool portrait;
        ui::Rect claimed;
    } cases[] = {{"12", false, {440, 295, 68, 55}},
                 {"12", true, {307, 390, 68, 55}},
                 {"13", true, {313, 385, 62, 60}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.menuId) + (c.portrait ? " portrait" : " landscape"));
        events.clear();
        bool super = std::string(c.menuId) == "13";
        auto* wheel = open(c.menuId, super ? superInfo(prizes(8)) : welfareInfo(prizes(8)), c.portrait);
        ASSERT_TRUE(wheel);
        // Reports stop reaching the window here, so the reload cannot rebind the cell before its
        // claimed state is checked.
        forwardEvents = false;
        int before = standIn().count("/getprop/daymenu");
        setReply("/getprop/daymenu", R"({"code":200,"msg":"ok","data":{"list":[{"amount":5,"name":"元宝","mid":"1"}]}})");
        cell->dayGiftImageClick();
        waitForRequests("/getprop/daymenu", before + 1);
        EXPECT_EQ(standIn().lastRequest("/getprop/daymenu")->field("menu_id"), c.menuId);
        EXPECT_EQ(events, std::vector<std::string>{std::string("1:") + c.menuId});
        // After a claim the gift image takes no touches and moves to the claimed frame. That frame
        // is given per menu and skin in design units and scaled by the cell.
        EXPECT_FALSE(cell->dayGiftImage()->isUserInteractionEnabled());
        EXPECT_EQ(cell->dayGiftImage()->frame(), cell->scaledRect(c.claimed));
        hall->dissmiss();
        settle();
    }
}

TEST_F(TurntableTest, SlotsRingTheWheelAndTheirTipsStayOnTheCanvas) {
    auto* wheel = open("12", welfareInfo(prizes(8)));
    ASSERT_TRUE(wheel);
    const auto& slots = wheel->welfarecellArray();
    ui::Rect bounds = wheel->turnableBg()->bounds();
    // The wheel's centre sits L(16) above the middle of its background, where L is
    // ZelJHLandscapeScale.
    double cx = bounds.size.width / 2, cy = bounds.size.height / 2 - publisher::ZelJHLandscapeScale(16);
    auto centre = [](const ui::Rect& r) { return ui::Point{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2}; };
    // Slots run clockwise from slot 0 at the top, with slot 2 on the right and slot 4 at the
    // bottom.
    ui::Point top = centre(slots[0]->frame()), right = centre(slots[2]->frame()), bottom = centre(slots[4]->frame());
    EXPECT_NEAR(top.x, cx, 1e-6);
    EXPECT_LT(top.y, cy);
    EXPECT_GT(right.x, cx);
    EXPECT_NEAR(right.y, cy, 1e-6);
    EXPECT_NEAR(bottom.x, cx, 1e-6);
    EXPECT_GT(bottom.y, cy);
    // The icon stays upright on a turned slot.
    EXPECT_NEAR(slots[2]->iconBg()->transform().rotationAngle() + slots[2]->transform().rotationAngle(), 0, 1e-9);

    // A tip beside a slot's touch area: L(55) right of the turned area's enclosing
    // rectangle, its bottom kept at L(367).
    for (int index : {2, 4}) {
        SCOPED_TRACE(index);
        const auto& button = slots[index]->tipsBtn();
        slots[index]->tapTurnView(*button);
        auto tips = driver.findAllByClass("ZelFloatTipView");
        ASSERT_EQ(tips.size(), 1u);
        // The tip is added to the cell, so the touch area is converted into cell coordinates
        // before comparing.
        ASSERT_EQ(tips[0]->superview(), cell.get());
        ui::Rect area = button->convertRectToView(button->bounds(), cell.get());
        ui::Rect tip = tips[0]->frame();
        EXPECT_NEAR(tip.origin.x, area.origin.x + publisher::ZelJHLandscapeScale(55), 1e-6);
        EXPECT_LE(tip.origin.y + tip.size.height, publisher::ZelJHLandscapeScale(367) + 1e-6);
        // The tip's top matches the area's only when the tip fits above L(367). Otherwise it is
        // pushed up to keep its bottom there.
        if (area.origin.y + tip.size.height <= publisher::ZelJHLandscapeScale(367)) {
            EXPECT_NEAR(tip.origin.y, area.origin.y, 1e-6);
        }
    }
    // 3.1 seconds on, every tip has removed itself.
    advance(3.1);
    EXPECT_TRUE(driver.findAllByClass("ZelFloatTipView").empty());

    // A slot outside a cell has no host and shows no tip.
    auto loose = ui::make<mall::ZelPieceTurnView>(ui::Rect{0, 0, 93, 118});
    loose->tapTurnView(*loose->tipsBtn());
    EXPECT_TRUE(driver.findAllByClass("ZelFloatTipView", false).empty());
}

TEST_F(TurntableTest, TheRarePrizeTipSitsBesideTheCentre) {
    auto* wheel = open("12", welfareInfo(prizes(8)));
    ASSERT_TRUE(wheel);
    driver.tap(wheel->centerImg());
    auto tip = driver.find<mall::ZelFloatTipView>("ZelFloatTipView");
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->superview(), cell.get());
    ASSERT_TRUE(tip->model());
    // The tip carries the rare item, mid r1 from welfareInfo.
    EXPECT_EQ(tip->model()->mid.value_or(""), "r1");
    ui::Rect area = wheel->centerImg()->convertRectToView(wheel->centerImg()->bounds(), cell.get());
    // The centre tip is placed the same L(55) to the right as a slot's tip.
    EXPECT_NEAR(tip->frame().origin.x, area.origin.x + publisher::ZelJHLandscapeScale(55), 1e-6);
}

TEST_F(TurntableTest, BothSkinsOfBothTurntablesOpenFromTheHall) {
    struct Case {
        const char* menuId;
        bool portrait;
        const char* cellClass;
    } cases[] = {{"12", false, "ZelWelfareTurnTableCell"},
                 {"12", true, "ZelPorWelfareTurnTableCell"},
                 {"13", false, "ZelSuperTurnTableCell"},
                 {"13", true, "ZelPorSuperTurnTableCell"}};
    // Each menu and skin opens its own cell class with the wheel at rest on slot 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cellClass);
        bool super = std::string(c.menuId) == "13";
        auto* wheel = open(c.menuId, super ? superInfo(prizes(8)) : welfareInfo(prizes(8)), c.portrait);
        ASSERT_TRUE(wheel);
        EXPECT_EQ(cell->className(), c.cellClass);
        EXPECT_EQ(wheel->isPortrait(), c.portrait);
        EXPECT_EQ(highlighted(*wheel), std::vector<int>{0});
        if (c.portrait) {
            auto por = std::dynamic_pointer_cast<mall::ZelPorContentMallCell>(cell);
            // Portrait shows rule_2 in the bottom tips, and landscape shows rule_1 in the top
            // label.
            EXPECT_EQ(por->bottomTips()->text(), "竖屏提示");
        } else {
            auto land = std::dynamic_pointer_cast<mall::ZelPropsRightBaseCell>(cell);
            EXPECT_EQ(land->topTipLabel()->text(), "横屏提示");
        }
        hall->dissmiss();
        settle();
    }
}

}  // namespace
}  // namespace malltest
