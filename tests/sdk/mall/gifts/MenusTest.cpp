// The gift menus in both skins: the bind's deferred selection, the red dots from
// "/boot/redlist", the rows' looks, and the landscape taps that open and close an entry's
// levels and record where the row lies.
#include "sdk/mall/gifts/GiftsFixture.h"
#include "sdk/mall/gifts/ZelJHGiftMenuCell.h"
#include "sdk/mall/gifts/ZelJHGiftsMenuController.h"
#include "sdk/mall/gifts/ZelPorGiftMenuCell.h"
#include "sdk/mall/gifts/ZelPorGiftsMenuView.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace malltest {
namespace {

using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;

// Scales each of the four design values by ZelJHLandscapeScale. Expected frames are then computed
// the same way the landscape views compute theirs, so equality checks hold exactly.
ui::Rect landscapeRect(double x, double y, double w, double h) {
    return {ZelJHLandscapeScale(x), ZelJHLandscapeScale(y), ZelJHLandscapeScale(w), ZelJHLandscapeScale(h)};
}

// Fixture for the menu tests. Every menu is built inside holder, which sits at (40, 10) in the
// window rather than at its origin. Each test starts with a red-list reply that marks nothing.
class MenusTest : public GiftsTest {
protected:
    void SetUp() override {
        GiftsTest::SetUp();
        // The mall window that holds the menu, away from the screen's corner.
        holder = ui::make<ui::View>(ui::Rect{40, 10, 600, 360});
        window->addSubview(holder);
        setReply("/boot/redlist", redlistReply({}));
    }
    // Frames the table at the landscape design rectangle (10, 80, 96, 295) and adds its view to
    // holder, so rows can lay out and take taps. The role is set before any bind, because the bind
    // sends a red-list request. Each call returns a new controller.
    std::shared_ptr<mall::ZelJHGiftsMenuController> landscapeMenu() {
        auto menu = ui::make<mall::ZelJHGiftsMenuController>();
        menu->tableView()->setFrame(landscapeRect(10, 80, 96, 295));
        holder->addSubview(menu->view());
        menu->setUserInfo(role());
        return menu;
    }
    // The portrait counterpart: the collection strip sits at design (22, 42, 325, 36), scaled by
    // ZelJHPortraitScale, inside holder. It gets the role before any bind.
    std::shared_ptr<mall::ZelPorGiftsMenuView> portraitMenu() {
        auto menu = mall::ZelPorGiftsMenuView::create();
        menu->collectionView()->setFrame(
            {ZelJHPortraitScale(22), ZelJHPortraitScale(42), ZelJHPortraitScale(325), ZelJHPortraitScale(36)});
        holder->addSubview(menu->view());
        menu->setUserInfo(role());
        return menu;
    }
    // Whether each row shows its red dot, in row order.
    static std::vector<bool> dots(mall::ZelJHGiftsMenuController& menu) {
        // Only rows the table hands back as ZelJHGiftMenuCell add a value. The result can
        // therefore be shorter than menuArray() when rows are off screen.
        std::vector<bool> out;
        for (long i = 0; i < static_cast<long>(menu.menuArray().size()); ++i)
            if (auto row = std::dynamic_pointer_cast<mall::ZelJHGiftMenuCell>(menu.tableView()->cellForRowAtIndexPath({0, i})))
                out.push_back(!row->hintImage()->isHidden());
        return out;
    }
    static std::vector<bool> dots(mall::ZelPorGiftsMenuView& menu) {
        // Same walk over the portrait strip, reading items through cellForItemAtIndexPath.
        std::vector<bool> out;
        for (long i = 0; i < static_cast<long>(menu.menuArray().size()); ++i)
            if (auto item =
                    std::dynamic_pointer_cast<mall::ZelPorGiftMenuCell>(menu.collectionView()->cellForItemAtIndexPath({0, i})))
                out.push_back(!item->hintImage()->isHidden());
        return out;
    }

    // Parent of every menu a test makes; it stays in the window for the whole test.
    std::shared_ptr<ui::View> holder;
};

// bindMeniWithArray must return before the selected block runs: "caller" is pushed right after the
// call, yet it has to come first in order. The block and the selection only run once
// waitForRequests lets the main loop turn.
TEST_F(MenusTest, BindSelectsTheIndexAfterTheCallersCodeAndAsksForTheRedList) {
    auto landscape = landscapeMenu();
    auto portrait = portraitMenu();
    for (mall::ZelGiftsMenu* menu : {static_cast<mall::ZelGiftsMenu*>(landscape.get()),
                                     static_cast<mall::ZelGiftsMenu*>(portrait.get())}) {
        // Read per menu, because both skins send to the same path; each bind must add one request
        // to the running count.
        int requestsBefore = standIn().count("/boot/redlist");
        std::vector<std::string> order;
        menu->setCellMenuSelectedBlock([&](const std::shared_ptr<mall::ZelJHMenuItem>& item, long index) {
            order.push_back("block " + item->menuId() + " " + std::to_string(index));
            // The selected index path is set only after the block.
            EXPECT_FALSE(menu->selectedIndexPath());
        });
        // Index 2 of the entries "3", "4", "6", "8" is menu "6", so the block is expected to log
        // "block 6 2".
        menu->bindMeniWithArray(entries({"3", "4", "6", "8"}), 2);
        order.push_back("caller");
        EXPECT_FALSE(menu->selectedIndexPath());
        // Waiting for the red-list request also runs the deferred selection. Only after it does
        // selectedIndexPath hold {0, 2}.
        waitForRequests("/boot/redlist", requestsBefore + 1);
        EXPECT_EQ(order, (std::vector<std::string>{"caller", "block 6 2"}));
        EXPECT_EQ(menu->selectedIndexPath(), (ui::IndexPath{0, 2}));
        EXPECT_EQ(menu->menuArray().size(), 4u);
    }
    // The deferred selection reaches the views as well: the table's selected row and the strip's
    // selected items both hold {0, 2}.
    EXPECT_EQ(landscape->tableView()->indexPathForSelectedRow(), (ui::IndexPath{0, 2}));
    EXPECT_EQ(portrait->collectionView()->indexPathsForSelectedItems(), (std::vector<ui::IndexPath>{{0, 2}}));

    // An empty menu selects nothing and calls no block, but still asks for the red list.
    auto empty = landscapeMenu();
    bool called = false;
    empty->setCellMenuSelectedBlock([&](const auto&, long) { called = true; });
    int requestsBefore = standIn().count("/boot/redlist");
    // With no entries there is nothing at index 0 to pick. The red-list request still goes out,
    // while the block and the selection stay untouched.
    empty->bindMeniWithArray({}, 0);
    waitForRequests("/boot/redlist", requestsBefore + 1);
    EXPECT_FALSE(called);
    EXPECT_FALSE(empty->selectedIndexPath());
}

// A menu shows its dot when its count in the red list is above zero. With 6:2, 8:1 and 3:0, the
// rows "3", "6", "8" read false, true, true in both skins.
TEST_F(MenusTest, RedDotsFollowTheLastEntryForEachMenu) {
    auto landscape = landscapeMenu();
    auto portrait = portraitMenu();
    setReply("/boot/redlist", redlistReply({{"6", 2}, {"8", 1}, {"3", 0}}));
    landscape->bindMeniWithArray(entries({"3", "6", "8"}), 0);
    portrait->bindMeniWithArray(entries({"3", "6", "8"}), 0);
    // One request per bind. SetUp sent none, so both binds together make two.
    waitForRequests("/boot/redlist", 2);
    EXPECT_EQ(dots(*landscape), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(dots(*portrait), (std::vector<bool>{false, true, true}));
    // listArray keeps the red-list entries as they arrived, duplicates included: three here, two
    // after the next reply, and still two after the refused one.
    EXPECT_EQ(landscape->listArray().size(), 3u);

    // "6" twice, 1 then 0: the last decides. "8" missing: hidden in portrait, kept in
    // landscape. The selection survives the reload.
    setReply("/boot/redlist", redlistReply({{"6", 1}, {"6", 0}}));
    // A refresh needs no rebind. Each call sends one request, taking the count from 2 to 4.
    landscape->refreshRedList();
    portrait->refreshRedList();
    waitForRequests("/boot/redlist", 4);
    // Traced: "6" ends at 0, so row 1 loses its dot. "8" is absent, so the landscape row keeps its
    // earlier dot while the portrait item hides its own.
    EXPECT_EQ(dots(*landscape), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(dots(*portrait), (std::vector<bool>{false, false, false}));
    // The reload keeps row 0, the index the bind chose.
    EXPECT_EQ(landscape->tableView()->indexPathForSelectedRow(), (ui::IndexPath{0, 0}));

    // A refused or failed red list changes nothing.
    setReply("/boot/redlist", R"({"code":500,"msg":"busy"})");
    landscape->refreshRedList();
    waitForRequests("/boot/redlist", 5);
    // The code-500 reply is answered but not applied: the two entries and the dots from the
    // previous reply stay.
    EXPECT_EQ(landscape->listArray().size(), 2u);
    EXPECT_EQ(dots(*landscape), (std::vector<bool>{false, false, true}));
}

// A landscape row shown again for another menu (the list scrolled) carries that menu's dot,
// never the one of the menu it showed before.
TEST_F(MenusTest, ALandscapeRowReusedForAnotherMenuDropsTheDotOfItsLastMenu) {
    // Thirty menus make the table scroll and reuse rows; only "1" and "2" have a count in the red
    // list.
    auto landscape = landscapeMenu();
    std::vector<std::string> ids;
    for (int i = 1; i <= 30; ++i) ids.push_back(std::to_string(i));
    setReply("/boot/redlist", redlistReply({{"1", 1}, {"2", 1}}));
    landscape->bindMeniWithArray(entries(ids), 0);
    waitForRequests("/boot/redlist", 1);
    auto table = landscape->tableView();
    table->layoutIfNeeded();
    // Reads each visible row's menu id from its itemCell. A reused row therefore reports the menu
    // it shows now, not the one it was built for.
    auto shownDots = [&] {
        std::vector<std::string> marked;
        for (const auto& cell : table->visibleCells())
            if (auto row = std::dynamic_pointer_cast<mall::ZelJHGiftMenuCell>(cell))
                if (!row->hintImage()->isHidden() && row->itemCell()) marked.push_back(row->itemCell()->menuId());
        return marked;
    };
    EXPECT_EQ(shownDots(), (std::vector<std::string>{"1", "2"}));
    // Offset = content height minus visible height scrolls to the last rows. Rows "1" and "2"
    // leave the screen, and their cells are reused for later menus.
    table->setContentOffset({0, table->contentSize().height - table->bounds().size.height});
    table->layoutIfNeeded();
    // None of the later menus has a count, so any dot still showing would come from a row's
    // previous menu.
    EXPECT_EQ(shownDots(), std::vector<std::string>{});
}

// Each case binds one menu id with a selection state and checks the background image, label
// colour, label width and title arrow. Menu "19" has no arrow and keeps a plain text title.
TEST_F(MenusTest, RowsLookByMenuAndSelection) {
    struct Case {
        const char* menuId;
        bool selected;
        const char* image;
        ui::Color color;
        const char* arrow;  // "" when the name has none
    } cases[] = {
        {"4", true, "ZelFUNSDK.bundle/gifts/page_discount_selected", ui::Color::rgb255(6, 60, 118),
         "ZelFUNSDK.bundle/gifts/page_dis_down"},
        {"3", true, "ZelFUNSDK.bundle/gifts/page_menu_selected", ui::Color::rgb255(85, 53, 61),
         "ZelFUNSDK.bundle/gifts/page_menu_down"},
        {"5", false, "ZelFUNSDK.bundle/gifts/page_menu_unselected", ui::Color::rgb255(103, 81, 48),
         "ZelFUNSDK.bundle/gifts/page_menu_down"},
        {"19", false, "ZelFUNSDK.bundle/gifts/page_discount_unselected", ui::Color::rgb255(87, 115, 130), ""},
    };
    for (const Case& c : cases) {
        // A new row for every case, so no image, colour or frame carries over from the case
        // before.
        auto row = ui::make<mall::ZelJHGiftMenuCell>(ui::TableViewCellStyle::Default, "row");
        row->bindDta(entries({c.menuId})[0], {0, 0});
        row->setSelected(c.selected);
        EXPECT_EQ(nameOf(row->bgImage()->image()), c.image) << c.menuId;
        EXPECT_EQ(row->menuLabel()->textColor(), c.color) << c.menuId;
        // A selected label spans the row's full 96 design units and an unselected one 80, both 38
        // high at the row's origin.
        EXPECT_EQ(row->menuLabel()->frame(), landscapeRect(0, 0, c.selected ? 96 : 80, 38)) << c.menuId;
        const auto& attributed = row->menuLabel()->attributedText();
        // An empty arrow string tests false here and leads to the plain-text branch.
        if (*c.arrow) {
            ASSERT_TRUE(attributed) << c.menuId;
            // With an arrow, the title is "菜单" plus the id followed by one attachment character.
            // The arrow image is read from that last character's attributes.
            EXPECT_EQ(attributed->string(), std::string("菜单") + c.menuId + ui::AttributedString::kAttachmentCharacter);
            auto attachment = attributed->attributesAt(attributed->length() - 1).attachment;
            ASSERT_TRUE(attachment) << c.menuId;
            EXPECT_EQ(nameOf(attachment->image), c.arrow) << c.menuId;
        } else {
            EXPECT_FALSE(attributed) << c.menuId;
            EXPECT_EQ(row->menuLabel()->text(), std::string("菜单") + c.menuId);
        }
    }

    portrait();
    for (const char* id : {"9", "2"}) {
        auto item = ui::make<mall::ZelPorGiftMenuCell>(ui::Rect{}, "item");
        item->bindDta(entries({id})[0], {0, 0});
        item->setSelected(true);
        // Item "9" takes the 11-point font, page_menu_selected and brown (114, 68, 11). Item "2"
        // takes 12 points, pagedis_menu_selected and the blue (6, 60, 118) that the landscape
        // discount row also uses.
        bool nine = std::string(id) == "9";
        EXPECT_DOUBLE_EQ(item->menuLabel()->font().pointSize, ZelJHPortraitScale(nine ? 11 : 12)) << id;
        EXPECT_EQ(nameOf(item->bgImage()->image()), nine ? "ZelFUNSDK.bundle/portrait/page_menu_selected"
                                                         : "ZelFUNSDK.bundle/portrait/pagedis_menu_selected");
        EXPECT_EQ(item->menuLabel()->textColor(), nine ? ui::Color::rgb255(114, 68, 11) : ui::Color::rgb255(6, 60, 118));
    }
}

// Each report carries the tapped menu's id, its index and the entry's isExpand as the block sees
// it, so it shows whether that tap opened or closed the levels.
TEST_F(MenusTest, LandscapeTapsToggleTheLevelsAndRecordTheRowOnOpening) {
    auto menu = landscapeMenu();
    std::vector<std::string> reports;
    menu->setCellMenuSelectedBlock([&](const std::shared_ptr<mall::ZelJHMenuItem>& item, long index) {
        reports.push_back(item->menuId() + "@" + std::to_string(index) + (item->isExpand ? " open" : " closed"));
    });
    auto list = entries({"3", "4", "5", "6", "7", "8", "9", "10", "18", "19"});
    menu->bindMeniWithArray(list, 0);
    // settle runs the bind's deferred selection of index 0. Clearing reports afterwards leaves
    // only the taps' own reports.
    settle();
    reports.clear();
    // A missing cell makes the ASSERT leave the lambda with a failure, so that tap is skipped
    // while the test goes on.
    auto tapRow = [&](long row) {
        auto cell = menu->tableView()->cellForRowAtIndexPath({0, row});
        ASSERT_TRUE(cell) << row;
        driver.tap(cell);
        settle();
    };
    // Rows are 40 design units high. rowRect places row r at the table's origin plus r rows, moved
    // up by the scroll offset, in the coordinates of the table's superview.
    const double rowHeight = ZelJHLandscapeScale(40);
    const ui::Rect table = menu->tableView()->frame();
    auto rowRect = [&](long row, double offset) {
        return ui::Rect{table.origin.x, table.origin.y + row * rowHeight - offset, table.size.width, rowHeight};
    };

    // The bound row's first tap opens (the menu's flag starts closed).
    tapRow(0);
    // Row 0 was bound with the menu closed, so its first tap opens it and records the unscrolled
    // rectangle rowRect(0, 0).
    EXPECT_TRUE(menu->isExpand());
    EXPECT_EQ(list[0]->touchRect, rowRect(0, 0));

    // Scrolled by one row: the recorded rectangle follows the row on screen.
    menu->tableView()->setContentOffset({0, rowHeight});
    menu->tableView()->layoutIfNeeded();
    // Worked number: with the offset at one row, row 2 starts at table.y + 2 rows − 1 row =
    // table.y + 1 row, which is what gets recorded.
    tapRow(2);  // another row opens
    EXPECT_EQ(list[2]->touchRect, rowRect(2, rowHeight));
    // A rectangle no layout here produces. If it is still there after the closing tap, that tap
    // recorded nothing.
    const ui::Rect sentinel{1, 2, 3, 4};
    list[2]->touchRect = sentinel;
    tapRow(2);  // closes: the rectangle is left alone
    EXPECT_FALSE(menu->isExpand());
    EXPECT_EQ(list[2]->touchRect, sentinel);
    tapRow(2);  // opens again
    EXPECT_EQ(list[2]->touchRect, rowRect(2, rowHeight));
    tapRow(3);
    // The three taps on row 2 alternate open, closed, open. Every tap reports, closing ones
    // included.
    EXPECT_EQ(reports, (std::vector<std::string>{"3@0 open", "5@2 open", "5@2 closed", "5@2 open", "6@3 open"}));
    // Entry 0's flag stays set after other rows open; opening a row does not clear other entries'
    // flags.
    EXPECT_TRUE(list[0]->isExpand);
    EXPECT_EQ(menu->selectedIndexPath(), (ui::IndexPath{0, 3}));
    // Only the last tapped row, 3, shows the selected background. Row 2, tapped earlier, is back
    // to unselected.
    EXPECT_EQ(nameOf(std::dynamic_pointer_cast<mall::ZelJHGiftMenuCell>(menu->tableView()->cellForRowAtIndexPath({0, 3}))
                         ->bgImage()
                         ->image()),
              "ZelFUNSDK.bundle/gifts/page_menu_selected");
    EXPECT_EQ(nameOf(std::dynamic_pointer_cast<mall::ZelJHGiftMenuCell>(menu->tableView()->cellForRowAtIndexPath({0, 2}))
                         ->bgImage()
                         ->image()),
              "ZelFUNSDK.bundle/gifts/page_menu_unselected");
    // Every tap asked for the red list again (one more came with the bind).
    EXPECT_EQ(standIn().count("/boot/redlist"), 6);
}

// In portrait a tap selects and reports the item, but the entry's isExpand and touchRect stay as
// they were.
TEST_F(MenusTest, APortraitTapSelectsAndReportsWithoutExpansion) {
    auto menu = portraitMenu();
    std::vector<long> reported;
    menu->setCellMenuSelectedBlock([&](const auto&, long index) { reported.push_back(index); });
    auto list = entries({"3", "4", "5", "6", "7", "8", "9", "10"});
    menu->bindMeniWithArray(list, 0);
    settle();
    auto item = menu->collectionView()->cellForItemAtIndexPath({0, 4});
    ASSERT_TRUE(item);
    // Saved so the check after the tap can show the rectangle was not rewritten.
    const ui::Rect before = list[4]->touchRect;
    driver.tap(item);
    settle();
    advance(0.5);
    settle();
    // Index 0 comes from the bind's deferred selection and 4 from the tap.
    EXPECT_EQ(reported, (std::vector<long>{0, 4}));
    EXPECT_EQ(menu->selectedIndexPath(), (ui::IndexPath{0, 4}));
    EXPECT_FALSE(list[4]->isExpand);
    EXPECT_EQ(list[4]->touchRect, before);
    // The strip scrolled the item towards its centre.
    EXPECT_GT(menu->collectionView()->contentOffset().x, 0);
}

}  // namespace
}  // namespace malltest
