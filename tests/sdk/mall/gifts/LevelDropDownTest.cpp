// The landscape level drop-down of the privilege menus: where it opens under the tapped
// menu row, how further taps hide or remove it, level picks shown without a request and
// kept by reloads, the levels a reload brings, and its rows' locks and looks.
#include "MallWindowFixture.h"
#include "sdk/mall/gifts/ZelJHGiftsMenuController.h"
#include "sdk/mall/gifts/ZelJHMenuSubView.h"
#include "sdk/mall/gifts/ZelJHPropsDiscountView.h"
#include "sdk/mall/gifts/ZelJHRightBaseController.h"

namespace malltest {
namespace {

class LevelDropDownTest : public MallWindowTest {
protected:
    std::shared_ptr<mall::ZelJHPropsGiftsView> openGifts(const std::vector<std::string>& menus) {
        return open<mall::ZelJHPropsGiftsView>("1", false, menus);
    }
    // A tap on a row of the window's menu, answered by the stand-in.
    void tapMenu(mall::ZelJHPropsGiftsView& w, long row) {
        auto cell = w.propsMenuVC()->tableView()->cellForRowAtIndexPath({0, row});
        ASSERT_TRUE(cell) << row;
        driver.tap(cell);
        settle();
    }
    static std::shared_ptr<mall::ZelJHMenuSubViewCell> levelRow(mall::ZelJHPropsGiftsView& w, long row) {
        return std::dynamic_pointer_cast<mall::ZelJHMenuSubViewCell>(
            w.subMenuView()->cellForRowAtIndexPath({0, row}));
    }
    static bool shown(mall::ZelJHPropsGiftsView& w) { return w.bgImage()->superview() == &w && !w.bgImage()->isHidden(); }
};

TEST_F(LevelDropDownTest, OpensUnderTheTappedRowAndEndsAtTheWindowsLowerEdge) {
    // At scale 1 the window is 667 x 375 and the second menu row ends at y 160.
    auto w = openGifts({"6", "3"});
    ASSERT_EQ(w->frame().size.height, 375);
    tapMenu(*w, 1);
    ASSERT_TRUE(shown(*w));
    EXPECT_EQ(w->bgImage()->frame(), (ui::Rect{18, 155, 78, 120}));
    EXPECT_EQ(w->subMenuView()->frame(), (ui::Rect{0, 0, 78, 120}));
    EXPECT_EQ(w->subMenuView()->superview(), w->bgImage().get());
    EXPECT_EQ(w->subviews().back(), w->bgImage());
    EXPECT_EQ(nameOf(w->bgImage()->image()), "ZelFUNSDK.bundle/gifts/bg_expand");
    EXPECT_EQ(w->subMenuView()->numberOfRowsInSection(0), 4);

    // Taller lists end at the window's lower edge and scroll; a row below the window
    // leaves no room at all.
    struct Case {
        long levels;
        double rowBottom;
        ui::Rect expected;
    } cases[] = {
        {12, 160, {18, 155, 78, 220}},
        {4, 370, {18, 365, 78, 10}},
        {4, 400, {18, 395, 78, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowBottom);
        auto info = std::make_shared<mall::Menu_Info>();
        for (long i = 0; i < c.levels; ++i) info->list.push_back(std::make_shared<mall::List>());
        auto item = entries({"5"}).front();
        item->isExpand = true;
        item->touchRect = {10, c.rowBottom - 40, 96, 40};
        w->setSubMenuViewWithItem(item, info);
        EXPECT_EQ(w->bgImage()->frame(), c.expected);
        EXPECT_EQ(w->subMenuView()->frame().size.height, c.expected.size.height);
    }
}

TEST_F(LevelDropDownTest, TheSameRowHidesAndShowsItAndAnotherMenuRemovesIt) {
    auto w = openGifts({"6", "3"});
    tapMenu(*w, 1);
    ASSERT_TRUE(shown(*w));

    tapMenu(*w, 1);  // closes: hidden, still in the window
    EXPECT_EQ(w->bgImage()->superview(), w.get());
    EXPECT_TRUE(w->bgImage()->isHidden());
    tapMenu(*w, 1);  // opens again under the row
    EXPECT_TRUE(shown(*w));
    EXPECT_EQ(w->bgImage()->frame().origin.y, 155);

    tapMenu(*w, 0);  // a menu without levels takes it away
    EXPECT_EQ(w->bgImage()->superview(), nullptr);
    EXPECT_EQ(w->lastindex(), 0);
}

TEST_F(LevelDropDownTest, APickedLevelShowsAtOnceAndStaysThroughReloads) {
    for (bool discount : {false, true}) {
        SCOPED_TRACE(discount ? "super discount" : "gift centre");
        std::shared_ptr<mall::ZelJHPropsGiftsView> w =
            discount ? open<mall::ZelJHPropsDiscountView>("3", false, {"6", "3", "4"})
                     : openGifts({"6", "3", "4"});
        tapMenu(*w, 1);
        auto row = levelRow(*w, 2);
        ASSERT_TRUE(row);

        int before = loads();
        driver.tap(row);
        settle();
        EXPECT_EQ(loads(), before);
        EXPECT_EQ(w->lastindex(), 2);
        EXPECT_EQ(w->rightDataVC()->indexRow(), 2);
        EXPECT_EQ(*w->rightDataVC()->eventID(), "3");
        EXPECT_TRUE(shown(*w));

        // A reload asks for the entry again and shows the same level.
        w->handleSubviewEvenType(mall::ZelPropsEventReload, {Value("3"), {}});
        settle();
        EXPECT_EQ(loads(), before + 1);
        EXPECT_EQ(standIn().lastRequest("/newmenu/index")->field("menu_id"), "3");
        EXPECT_EQ(w->rightDataVC()->indexRow(), 2);

        // A level picked while a reload is out stays shown when the reply comes.
        foundation::NotificationCenter::defaultCenter().post(ui::ApplicationDidBecomeActiveNotification);
        driver.tap(levelRow(*w, 1));
        settle();
        EXPECT_EQ(w->lastindex(), 1);
        EXPECT_EQ(w->rightDataVC()->indexRow(), 1);
        EXPECT_EQ(w->subMenuView()->indexPathForSelectedRow(), (ui::IndexPath{0, 1}));

        // Another privilege menu, once the drop-down no longer covers its row, starts at
        // level 0 in blue.
        tapMenu(*w, 1);
        tapMenu(*w, 2);
        EXPECT_EQ(w->lastindex(), 0);
        EXPECT_EQ(w->rightDataVC()->indexRow(), 0);
        EXPECT_EQ(w->subMenuView()->item()->menuId(), "4");
        EXPECT_EQ(w->subMenuView()->indexPathForSelectedRow(), (ui::IndexPath{0, 0}));
        EXPECT_EQ(nameOf(w->bgImage()->image()), "ZelFUNSDK.bundle/gifts/bg_dis_expand");
        w->closeClick();
        settle();
    }
}

TEST_F(LevelDropDownTest, AReloadListsTheLevelsAsTheyAreNowWithTheShownLevelSelected) {
    setReply("/newmenu/index", levelsReply(4, 1));
    auto w = openGifts({"6", "3"});
    tapMenu(*w, 1);
    driver.tap(levelRow(*w, 1));
    settle();

    // Level 1 opened since: the reload's drop-down shows it without its lock, still picked.
    setReply("/newmenu/index", levelsReply(4, 2));
    w->handleSubviewEvenType(mall::ZelPropsEventReload, {Value("3"), {}});
    settle();
    EXPECT_EQ(levelRow(*w, 1)->label()->text(), "等级1");
    EXPECT_EQ(w->subMenuView()->indexPathForSelectedRow(), (ui::IndexPath{0, 1}));

    // A reload that failed and one that came: the drop-down marks the level the content shows.
    setReply("/newmenu/index", "{}", 500);
    w->handleSubviewEvenType(mall::ZelPropsEventReload, {Value("3"), {}});
    settle();
    setReply("/newmenu/index", levelsReply(4, 2));
    w->handleSubviewEvenType(mall::ZelPropsEventReload, {Value("3"), {}});
    settle();
    EXPECT_EQ(w->rightDataVC()->indexRow(), 1);
    EXPECT_EQ(w->subMenuView()->indexPathForSelectedRow(), (ui::IndexPath{0, 1}));
}

TEST_F(LevelDropDownTest, LockedLevelsReadAsALockAndRowsTakeTheirMenusLook) {
    setReply("/newmenu/index", levelsReply(3, 1));
    struct Case {
        long row;
        const char* menuId;
        const char* lock;  // "" for an open level
        const char* background;
        ui::Color text;
    } cases[] = {
        {0, "3", "", "ZelFUNSDK.bundle/gifts/page_submenu_selected", ui::Color::rgb255(85, 53, 61)},
        {1, "3", "ZelFUNSDK.bundle/gifts/image_lock", "ZelFUNSDK.bundle/gifts/page_submenu_unselected",
         ui::Color::rgb255(96, 78, 40)},
        {0, "4", "", "ZelFUNSDK.bundle/gifts/page_subdis_selected", ui::Color::rgb255(6, 60, 118)},
        {2, "4", "ZelFUNSDK.bundle/gifts/image_blue_lock", "ZelFUNSDK.bundle/gifts/page_subdis_unselected",
         ui::Color::rgb255(74, 98, 120)},
    };
    auto w = openGifts({"3", "4"});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.menuId) + " row " + std::to_string(c.row));
        const long menuRow = std::string(c.menuId) == "3" ? 0 : 1;
        if (!shown(*w) || w->subMenuView()->item()->menuId() != c.menuId) {
            if (shown(*w)) tapMenu(*w, 1 - menuRow);  // the open drop-down covers the rows below
            tapMenu(*w, menuRow);
        }
        auto row = levelRow(*w, c.row);
        ASSERT_TRUE(row);
        const std::string title = "等级" + std::to_string(c.row);
        const auto& attributed = row->label()->attributedText();
        if (*c.lock == '\0') {
            EXPECT_EQ(row->label()->text(), title);
            EXPECT_FALSE(attributed && attributed->attributesAt(0).attachment);
        } else {
            ASSERT_TRUE(attributed);
            EXPECT_EQ(attributed->string(), ui::AttributedString::kAttachmentCharacter + title);
            auto lock = attributed->attributesAt(0).attachment;
            ASSERT_TRUE(lock);
            EXPECT_EQ(nameOf(lock->image), c.lock);
            EXPECT_EQ(lock->bounds, (ui::Rect{-2, 0, 10, 10}));
        }
        EXPECT_EQ(nameOf(row->bgImage()->image()), c.background);
        EXPECT_EQ(row->label()->textColor(), c.text);
    }
}

}  // namespace
}  // namespace malltest
