// The hall's menu (selection, red dots, looks), its content table (one row, the cell by
// menu id) and the base feature cells (daily gift, notice, events).
#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelCommonGiftView.h"
#include "sdk/mall/hall/HallFixture.h"
#include "sdk/mall/hall/ZelHallContentController.h"
#include "sdk/mall/hall/ZelJHPropsMenuController.h"
#include "sdk/mall/hall/ZelPorContentMallCell.h"
#include "sdk/mall/hall/ZelPorMallMenuView.h"
#include "sdk/mall/hall/ZelPropsRightBaseCell.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace malltest {
namespace {

// Builds menu items in the order given, each with its id and the name "menu <id>"; the portrait
// strip check below finds menu 11's item by that label text.
mall::ZelJHMenuList menus(const std::vector<std::string>& idList) {
    mall::ZelJHMenuList out;
    for (const auto& id : idList) {
        auto item = std::make_shared<mall::ZelJHMenuItem>();
        item->menu_id = id;
        item->menu_name = "menu " + id;
        out.push_back(item);
    }
    return out;
}

// Each selection a menu reports is recorded as "<menu id>@<row>", so a test can check what was
// chosen, at which row and how many times.
class HallMenuTest : public HallTest {
protected:
    // A landscape menu for the test role, 75 wide and 600 tall so that all five rows get laid out
    // and their cells can be fetched; reporting item 14 at row 3, for example, records "14@3".
    std::shared_ptr<mall::ZelJHPropsMenuController> landscapeMenu() {
        auto menu = ui::make<mall::ZelJHPropsMenuController>();
        menu->setUserInfo(role());
        menu->tableView()->setFrame({0, 0, 75, 600});
        menu->setCellMenuSelectedBlock([this](const std::shared_ptr<mall::ZelJHMenuItem>& item, long row) {
            selections.push_back(item->menuId() + "@" + std::to_string(row));
        });
        return menu;
    }
    // Lays the table out before asking for the cell, so row r has a cell; the cast gives null if
    // that cell is not a menu cell.
    static std::shared_ptr<mall::ZelJHPropsMenuCell> row(mall::ZelJHPropsMenuController& menu, long r) {
        menu.tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<mall::ZelJHPropsMenuCell>(
            menu.tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(r, 0)));
    }
    std::vector<std::string> selections;
};

// Binding with index 3 reports nothing during the call; the selection arrives after one run-loop
// turn, and waiting for the red-dot request afterwards shows that no second report follows it.
TEST_F(HallMenuTest, BindingSelectsOnTheNextTurnAndReportsOnce) {
    auto menu = landscapeMenu();
    menu->bindMeniWithArrayIndex(menus({"11", "12", "13", "14", "15"}), 3);
    EXPECT_TRUE(selections.empty());
    foundation::RunLoop::main().runOnce();
    EXPECT_EQ(selections, std::vector<std::string>{"14@3"});
    EXPECT_EQ(menu->selectedIndexPath(), ui::IndexPath::forRow(3, 0));
    // The binding asks for the red-dot list exactly once.
    waitForRequests("/boot/redlist", 1);
    EXPECT_EQ(selections.size(), 1u);
    EXPECT_EQ(standIn().count("/boot/redlist"), 1);

    // The selected row has the selected look, the others the unselected one.
    for (long r = 0; r < 5; ++r) {
        // Only row 3, the bound index, gets the selected background picture.
        auto cell = row(*menu, r);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->bgImage()->image()->name(), r == 3 ? "ZelFUNSDK.bundle/mall/page_menu_selected"
                                                           : "ZelFUNSDK.bundle/mall/page_menu_unselected")
            << r;
    }
    // A touch asks for the red dots once more and reports the touched row.
    menu->tableView()->userSelectRow(ui::IndexPath::forRow(1, 0));
    // The touch sends a second red-dot request, so the wait is for a count of 2 before checking
    // the new report.
    waitForRequests("/boot/redlist", 2);
    EXPECT_EQ(selections.back(), "12@1");
    // Row 3 loses the selected picture once row 1 is touched.
    EXPECT_EQ(row(*menu, 3)->bgImage()->image()->name(), "ZelFUNSDK.bundle/mall/page_menu_unselected");
}

// Menu 11 is listed with red_status 1 and menu 12 with 0; menu 13 is not listed at all and, like
// 12, shows no dot.
TEST_F(HallMenuTest, RedDotsFollowTheirEntriesAndRowsFollowTheCurve) {
    setReply("/boot/redlist", R"({"code":200,"msg":"ok","data":{"list":[)"
                              R"({"menu_id":"11","red_status":1},{"menu_id":"12","red_status":0}]}})");
    auto menu = landscapeMenu();
    menu->bindMeniWithArrayIndex(menus({"11", "12", "13", "14", "15"}), 0);
    waitForRequests("/boot/redlist", 1);
    EXPECT_FALSE(row(*menu, 0)->hintImage()->isHidden());
    EXPECT_TRUE(row(*menu, 1)->hintImage()->isHidden());
    EXPECT_TRUE(row(*menu, 2)->hintImage()->isHidden());
    // Rows 2, 3 and 4 move right by 1, 3 and 5 units.
    const double shifts[] = {0, 0, 1, 3, 5};
    // Each expected x is the row's design offset through the landscape scale: rows 0 and 1 stay at
    // 0, row 4 sits at the scaled value of 5.
    for (long r = 0; r < 5; ++r)
        EXPECT_NEAR(row(*menu, r)->bgImage()->frame().origin.x, publisher::ZelJHLandscapeScale(shifts[r]), 1e-9) << r;

    // A refused reply keeps the dots.
    setReply("/boot/redlist", R"({"code":500,"msg":"busy","data":[]})");
    // A 500 reply leaves the earlier dots in place, so row 0 still shows its hint.
    menu->refreshRedList();
    waitForRequests("/boot/redlist", 2);
    EXPECT_FALSE(row(*menu, 0)->hintImage()->isHidden());

    // The portrait strip's items, scrolled back and forth (its cells shown again for other
    // menus), show the dot on menu 11 only.
    setReply("/boot/redlist", R"({"code":200,"msg":"ok","data":{"list":[{"menu_id":"11","red_status":1}]}})");
    // The strip is 120 wide, too narrow for all five items, so scrolling to 400 and 300 and back
    // makes it show its cells again for other menus.
    auto strip = ui::make<mall::ZelPorMallMenuView>();
    strip->setUserInfo(role());
    strip->collectionView()->setFrame({0, 0, 120, 41});
    strip->bindMeniWithArrayIndex(menus({"11", "12", "13", "14", "15"}), 0);
    waitForRequests("/boot/redlist", 3);
    // After each offset and layout only visible cells are checked: the dot shows exactly when the
    // label reads "menu 11", so a reused cell must not keep a dot from its last item.
    for (double x : {0.0, 400.0, 0.0, 300.0, 0.0}) {
        SCOPED_TRACE(x);
        strip->collectionView()->setContentOffset({x, 0});
        strip->collectionView()->layoutIfNeeded();
        for (const auto& view : strip->collectionView()->subviews())
            if (auto item = std::dynamic_pointer_cast<mall::ZelPorMallMenuCell>(view); item && !item->isHidden())
                EXPECT_EQ(item->hintImage()->isHidden(), item->menuLabel()->text() != "menu 11")
                    << item->menuLabel()->text();
    }
}

// An empty bind still asks for the red dots once but reports no selection and leaves none; a later
// bind of two items at index 1 then reports once.
TEST_F(HallMenuTest, ThePortraitStripBindsNothingWhenEmpty) {
    auto strip = ui::make<mall::ZelPorMallMenuView>();
    strip->setUserInfo(role());
    int reports = 0;
    strip->setCellMenuSelectedBlock([&](const std::shared_ptr<mall::ZelJHMenuItem>&, long) { ++reports; });
    strip->bindMeniWithArrayIndex({}, 0);
    waitForRequests("/boot/redlist", 1);
    EXPECT_EQ(reports, 0);
    EXPECT_FALSE(strip->selectedIndexPath());
    strip->bindMeniWithArrayIndex(menus({"11", "12"}), 1);
    waitForRequests("/boot/redlist", 2);
    EXPECT_EQ(reports, 1);
}

// Each case gives the skin, the design height of its table and the base cell class expected for
// ids with no registered feature.
TEST_F(HallMenuTest, TheContentTableHasOneRowWhoseCellFollowsTheMenuId) {
    struct Case {
        bool portrait;
        double rowDesignHeight;
        const char* base;
    } cases[] = {{false, 375, "ZelPropsRightBaseCell"}, {true, 440, "ZelPorContentMallCell"}};
    // A feature registered for 15 in both skins.
    for (bool portrait : {false, true})
        mall::ZelHallCellClasses::registerFeature<mall::ZelPropsRightBaseCell>(15, portrait, "Feature15");
    // Feature15 is registered for id 15 in both skins; every other id tried, including "0", an
    // empty id and "99", falls back to the skin's base class.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        std::shared_ptr<mall::ZelHallContentController> table;
        if (c.portrait) table = ui::make<mall::ZelPorMallContentController>();
        else table = ui::make<mall::ZelPropsMallRightBaseController>();
        // The table is exactly one scaled row high, e.g. design 375 in landscape, and the single
        // row must take that whole height.
        double height = c.portrait ? publisher::ZelJHPortraitScale(c.rowDesignHeight)
                                   : publisher::ZelJHLandscapeScale(c.rowDesignHeight);
        table->tableView()->setFrame({0, 0, 600, height});
        EXPECT_EQ(table->tableView()->numberOfRowsInSection(0), 1);
        EXPECT_DOUBLE_EQ(table->tableView()->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).size.height, height);
        EXPECT_EQ(table->cellClassWithEvent("15"), "Feature15");
        for (const char* id : {"16", "0", "", "99"}) EXPECT_EQ(table->cellClassWithEvent(id), c.base) << id;
    }
}

// A feature cell of the tests: it binds the model of menu 11 and claims its daily gift.
class DailyGiftCell : public mall::ZelPropsRightBaseCell {
public:
    UI_VIEW_CLASS(DailyGiftCell, mall::ZelPropsRightBaseCell)
    using ZelPropsRightBaseCell::ZelPropsRightBaseCell;
    // Binds only for menu 11 with an entry for 11 in the data; any other id or a missing entry
    // leaves model null and binds no daily gift.
    void binDataWithEventData(const std::string& menuId, const ModelCache& data) override {
        if (menuId != "11" || !data.count("11")) return;
        model = data.at("11");
        bindDayGift(model);
    }
    // A tap claims with the model kept by the last bind.
    void dayGiftImageClick() override { claimDayGift(model); }
    std::shared_ptr<mall::ZelFeatureModel> model;
};

class HallCellTest : public HallTest {
protected:
    // Builds a DailyGiftCell bound to a menu-11 model with the given claimed flag; every event is
    // recorded as "<code>:<value>". One run-loop turn lets anything the bind posted run before the
    // test looks.
    std::shared_ptr<DailyGiftCell> boundCell(long dayGiftGet) {
        auto model = std::make_shared<mall::ZelFeatureModel>();
        model->menu_id = "11";
        model->day_gift_get = dayGiftGet;
        auto cell = ui::make<DailyGiftCell>(ui::TableViewCellStyle::Default, "DailyGiftCell");
        cell->setUserInfo(role());
        cell->binDataWithEventData("11", {{"11", model}});
        cell->setEventHandlerBlock([this](long code, const mall::ZelPropsEventData& data) {
            events.push_back(std::to_string(code) + ":" + data.value.description());
        });
        foundation::RunLoop::main().runOnce();
        return cell;
    }
    std::vector<std::string> events;
};

// Frames are design units: in landscape the unclaimed button is 52 wide at x 456 and the claimed
// one 68 wide at 440, both ending at 508; only the unclaimed one takes touches.
TEST_F(HallCellTest, TheDailyGiftShowsItsClaimedOrUnclaimedLook) {
    struct Case {
        bool portrait;
        long dayGiftGet;
        ui::Rect frame;
        const char* image;
        bool touchable;
    } cases[] = {
        {false, 0, {456, 295, 52, 55}, "ZelFUNSDK.bundle/mall/img_float_gift", true},
        {false, 1, {440, 295, 68, 55}, "ZelFUNSDK.bundle/mall/img_float_giftgeted", false},
        {true, 0, {313, 390, 52, 55}, "ZelFUNSDK.bundle/mall/img_float_gift", true},
        {true, 1, {307, 390, 68, 55}, "ZelFUNSDK.bundle/mall/img_float_giftgeted", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.portrait) + "/" + std::to_string(c.dayGiftGet));
        std::shared_ptr<mall::ZelHallCell> cell;
        if (c.portrait) cell = ui::make<mall::ZelPorContentMallCell>(ui::TableViewCellStyle::Default, "p");
        else cell = ui::make<mall::ZelPropsRightBaseCell>(ui::TableViewCellStyle::Default, "l");
        auto model = std::make_shared<mall::ZelFeatureModel>();
        model->day_gift_get = c.dayGiftGet;
        cell->bindDayGift(model);
        foundation::RunLoop::main().runOnce();
        const auto& button = cell->dayGiftImage();
        // The cell's own scaledRect converts the design frame, so the check holds at any screen
        // scale.
        ui::Rect expected = cell->scaledRect(c.frame);
        EXPECT_NEAR(button->frame().origin.x, expected.origin.x, 1e-9);
        EXPECT_NEAR(button->frame().origin.y, expected.origin.y, 1e-9);
        EXPECT_NEAR(button->frame().size.width, expected.size.width, 1e-9);
        EXPECT_NEAR(button->frame().size.height, expected.size.height, 1e-9);
        ASSERT_TRUE(button->backgroundImageForState(ui::ControlStateNormal));
        EXPECT_EQ(button->backgroundImageForState(ui::ControlStateNormal)->name(), c.image);
        EXPECT_EQ(button->isUserInteractionEnabled(), c.touchable);
    }
}

// The reply lists two rewards, and the popup's scroll view must hold one subview for each.
TEST_F(HallCellTest, AClaimedDailyGiftShowsTheRewardsAndAsksForAReload) {
    setReply("/getprop/daymenu", R"({"code":200,"msg":"ok","data":{"list":[)"
                                 R"({"amount":5,"name":"元宝","mid":"1"},{"amount":1,"name":"体力","mid":"2"}]}})");
    auto cell = boundCell(0);
    cell->dayGiftImageClick();
    waitForRequests("/getprop/daymenu", 1);
    auto sent = standIn().lastRequest("/getprop/daymenu");
    ASSERT_TRUE(sent && sent->accepted);
    EXPECT_EQ(sent->field("menu_id"), "11");
    // Exactly one event, code 1 carrying menu id 11, follows a successful claim.
    EXPECT_EQ(events, std::vector<std::string>{"1:11"});
    // After the claim the button stops taking touches, as the claimed look does.
    EXPECT_FALSE(cell->dayGiftImage()->isUserInteractionEnabled());
    std::shared_ptr<mall::ZelCommonGiftView> popup;
    // The reward popup is searched for directly among the host window's subviews.
    for (const auto& sub : window->subviews())
        if (auto p = std::dynamic_pointer_cast<mall::ZelCommonGiftView>(sub)) popup = p;
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->scrollView()->subviews().size(), 2u);
}

// A 500 reply sends no event, leaves the button touchable and puts no popup on the window.
TEST_F(HallCellTest, ARefusedClaimChangesNothing) {
    setReply("/getprop/daymenu", R"({"code":500,"msg":"已领取","data":[]})");
    auto cell = boundCell(0);
    cell->dayGiftImageClick();
    waitForRequests("/getprop/daymenu", 1);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(cell->dayGiftImage()->isUserInteractionEnabled());
    for (const auto& sub : window->subviews()) EXPECT_FALSE(std::dynamic_pointer_cast<mall::ZelCommonGiftView>(sub));
}

// Base cells of both skins bound to menu 16 with no data ignore a gift click, send no request and
// report nothing; their notice is hidden yet already holds its text.
TEST_F(HallCellTest, TheBaseCellShowsOnlyAHiddenNoticeAndSendsNothing) {
    for (bool portrait : {false, true}) {
        std::shared_ptr<mall::ZelHallCell> cell;
        if (portrait) cell = ui::make<mall::ZelPorContentMallCell>(ui::TableViewCellStyle::Default, "p");
        else cell = ui::make<mall::ZelPropsRightBaseCell>(ui::TableViewCellStyle::Default, "l");
        int reports = 0;
        cell->setEventHandlerBlock([&](long, const mall::ZelPropsEventData&) { ++reports; });
        cell->binDataWithEventData("16", {});
        cell->dayGiftImageClick();
        settle();
        EXPECT_EQ(reports, 0);
        EXPECT_EQ(standIn().requests().size(), 0u);
        const auto& notice = cell->nosetLabel();
        EXPECT_TRUE(notice->isHidden());
        // Nor does the portrait cell show its bottom bar, which would read as an empty box.
        if (portrait)
            EXPECT_TRUE(std::dynamic_pointer_cast<mall::ZelPorContentMallCell>(cell)->bottomBg()->isHidden());
        ASSERT_TRUE(notice->attributedText());
        const std::string& text = notice->attributedText()->string();
        // The text starts with the attachment character for the icon, followed by the
        // ended-activity sentence.
        EXPECT_EQ(text, std::string(ui::AttributedString::kAttachmentCharacter) + "此活动为限时活动，活动时间已结束。");
        // The attachment at index 0 carries the voucher icon picture checked next.
        ASSERT_TRUE(notice->attributedText()->attributesAt(0).attachment);
        EXPECT_EQ(notice->attributedText()->attributesAt(0).attachment->image->name(),
                  "ZelFUNSDK.bundle/gifts/voucher_reco_icon");
    }
}

}  // namespace
}  // namespace malltest
