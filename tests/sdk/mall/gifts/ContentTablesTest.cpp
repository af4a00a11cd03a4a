// The content tables: the feature class of each menu id in both skins with the base cell
// standing in for classes not built, a registered feature cell bound and wired through
// the table, and the base cells' empty frame.
#include <optional>

#include "sdk/mall/core/models/ActivityModels.h"
#include "sdk/mall/gifts/GiftsFixture.h"
#include "sdk/mall/gifts/ZelJHRightBaseController.h"
#include "sdk/mall/gifts/ZelPorContentGiftCell.h"
#include "sdk/mall/gifts/ZelPorContentViewController.h"
#include "sdk/mall/gifts/ZelRightViewCell.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace malltest {
namespace {

using mall::ZelContentTableController;
using mall::ZelFeatureCell;

// A portrait feature cell that records its binding and reports what a test asks.
class ProbeCell : public mall::ZelPorContentGiftCell {
public:
    UI_VIEW_CLASS(ProbeCell, mall::ZelPorContentGiftCell)
    using ZelPorContentGiftCell::ZelPorContentGiftCell;
    // Records the menu id, whether the cache holds a model under it, and the index instead of
    // drawing anything, so the test can check what the table passed to the cell.
    void binDataWithEvent(const std::string& menuId, const ModelCache& data, long index) override {
        bound.push_back({menuId, data.count(menuId) > 0, index});
    }
    // Calls the cell's own event handler block if one is set. The table is expected to have wired
    // it to the controller's block, so this stands in for a user action.
    void report(long type, const mall::ZelPropsEventData& data) {
        if (eventHandlerBlock()) eventHandlerBlock()(type, data);
    }
    // Goes through reportSelectedLevel, which the test expects to reach the controller's select
    // block.
    void pickLevel(long index) { reportSelectedLevel(index); }
    struct Binding {
        std::string menuId;
        bool hasModel;
        long index;
    };
    std::vector<Binding> bound;
};

class ContentTablesTest : public GiftsTest {
protected:
    // Adds the controller's view to the fixture window and lays it out, so the table holds its row
    // before a test asks for it.
    template <class Controller>
    std::shared_ptr<Controller> table() {
        auto controller = ui::make<Controller>();
        window->addSubview(controller->view());
        controller->view()->layoutIfNeeded();
        return controller;
    }
    // Fetches the cell at section 0, row 0 as a feature cell. It is null if there is no row or the
    // cell is not a feature cell.
    static std::shared_ptr<ZelFeatureCell> row(ZelContentTableController& controller) {
        return std::dynamic_pointer_cast<ZelFeatureCell>(controller.tableView()->cellForRowAtIndexPath({0, 0}));
    }
};

// Ids 2 to 10 and 18 to 20 name their own classes, with 3, 4 and 5 sharing one. Ids 11 to 17 and
// 21, 0, 1, a word, an empty id and a missing id all name the skin's base class.
TEST_F(ContentTablesTest, EachMenuIdPicksItsFeatureClassAndUnbuiltClassesShowTheBaseCell) {
    struct Case {
        std::optional<std::string> menuId;
        const char* landscape;
        const char* portrait;
    } cases[] = {
        {"2", "ZelLimiltTimeGiftCell", "ZelPorLimiltTimeGiftCell"},
        {"3", "ZelJHPrivilegeCell", "ZelPorPrivilegeCell"},
        {"4", "ZelJHPrivilegeCell", "ZelPorPrivilegeCell"},
        {"5", "ZelJHPrivilegeCell", "ZelPorPrivilegeCell"},
        {"6", "ZelTotalChargeCell", "ZelPorTotalChargeCell"},
        {"7", "ZelJHLimitBuyCell", "ZelPorJHLimitBuyCell"},
        {"8", "ZelOnlineWelfareCell", "ZelPorOnlineWelfareCell"},
        {"9", "ZelDayWelfareCell", "ZelPorDayWelfareCell"},
        {"10", "ZelHolidayWelfareCell", "ZelPorHolidayWelfareCell"},
        {"11", "ZelRightViewCell", "ZelPorContentGiftCell"},
        {"12", "ZelRightViewCell", "ZelPorContentGiftCell"},
        {"13", "ZelRightViewCell", "ZelPorContentGiftCell"},
        {"14", "ZelRightViewCell", "ZelPorContentGiftCell"},
        {"15", "ZelRightViewCell", "ZelPorContentGiftCell"},
        {"16", "ZelRightViewCell", "ZelPorContentGiftCell"},
        {"17", "ZelRightViewCell", "ZelPorContentGiftCell"},
        {"18", "ZelJHLargeBillCell", "ZelJHPorLargeBillCell"},
        {"19", "ZelJHLuckyCardCell", "ZelJHPorLuckyCardCell"},
        {"20", "ZelJHInfiniteRechargeCell", "ZelJHPorInfiniteRechargeCell"},
        {"21", "ZelRightViewCell", "ZelPorContentGiftCell"},
        {"0", "ZelRightViewCell", "ZelPorContentGiftCell"},
        {"1", "ZelRightViewCell", "ZelPorContentGiftCell"},
        {"abc", "ZelRightViewCell", "ZelPorContentGiftCell"},
        {"", "ZelRightViewCell", "ZelPorContentGiftCell"},
        {std::nullopt, "ZelRightViewCell", "ZelPorContentGiftCell"},
    };
    // Both skins are built side by side, so every id is checked against landscape and portrait at
    // once.
    auto landscapeTable = table<mall::ZelJHRightBaseController>();
    auto portraitTable = table<mall::ZelPorContentViewController>();
    // Before any binding the one row is the base cell.
    ASSERT_TRUE(row(*landscapeTable));
    EXPECT_EQ(row(*landscapeTable)->className(), "ZelRightViewCell");
    EXPECT_EQ(row(*portraitTable)->className(), "ZelPorContentGiftCell");
    for (const Case& c : cases) {
        // Labels failure messages, with a missing id shown as "(missing)".
        std::string label = c.menuId.value_or("(missing)");
        EXPECT_EQ(landscapeTable->cellClassWithEvent(c.menuId), c.landscape) << label;
        EXPECT_EQ(portraitTable->cellClassWithEvent(c.menuId), c.portrait) << label;
        // bindViewWithEvent takes a plain string, so a missing id is only tested through
        // cellClassWithEvent.
        if (!c.menuId) continue;
        // No feature cell is registered: the row is the skin's base cell under the class's name.
        landscapeTable->bindViewWithEvent(*c.menuId, {}, 0);
        portraitTable->bindViewWithEvent(*c.menuId, {}, 0);
        auto l = row(*landscapeTable);
        auto p = row(*portraitTable);
        ASSERT_TRUE(l && p) << label;
        EXPECT_EQ(l->reuseIdentifier(), c.landscape) << label;
        EXPECT_EQ(l->className(), "ZelRightViewCell") << label;
        EXPECT_EQ(p->reuseIdentifier(), c.portrait) << label;
        EXPECT_EQ(p->className(), "ZelPorContentGiftCell") << label;
        // The row height does not depend on the id: 367 scaled design units in landscape and 525
        // in portrait.
        EXPECT_DOUBLE_EQ(landscapeTable->tableView()->rectForRowAtIndexPath({0, 0}).size.height,
                         publisher::ZelJHLandscapeScale(367));
        EXPECT_DOUBLE_EQ(portraitTable->tableView()->rectForRowAtIndexPath({0, 0}).size.height,
                         publisher::ZelJHPortraitScale(525));
    }
}

TEST_F(ContentTablesTest, ARegisteredFeatureCellIsBoundAndItsEventsAndLevelPicksReachTheWindow) {
    // Ties the class name to ProbeCell, so id "4", which maps to that name in portrait, builds a
    // ProbeCell.
    mall::ZelFeatureCellClasses::registerCell<ProbeCell>("ZelPorPrivilegeCell");
    auto controller = table<mall::ZelPorContentViewController>();
    auto r = role();
    // The role set on the controller is expected to reach the bound cell.
    controller->setUserInfo(r);
    std::vector<std::pair<long, std::string>> events;
    std::vector<long> picks;
    controller->setEventHandlerBlock([&](long type, const mall::ZelPropsEventData& data) {
        // Keeps each event's type and value as JSON, adding " +level" when the levels map holds
        // "4", so the test can see the levels pass through as well.
        events.push_back({type, data.value.toJSON() + (data.levels.count("4") ? " +level" : "")});
    });
    controller->setSelectBlock([&](long index) { picks.push_back(index); });

    mall::ZelContentTableController::ModelCache data{{"4", std::make_shared<mall::ZelJHPropsModel>()}};
    // Index 2 is kept on the controller as indexRow and handed to the cell's binding once,
    // together with the id and its model.
    controller->bindViewWithEvent("4", data, 2);
    EXPECT_EQ(controller->eventID(), std::optional<std::string>("4"));
    EXPECT_EQ(controller->indexRow(), 2);
    auto cell = std::dynamic_pointer_cast<ProbeCell>(row(*controller));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->userInfo(), r);
    ASSERT_EQ(cell->bound.size(), 1u);
    EXPECT_EQ(cell->bound[0].menuId, "4");
    EXPECT_TRUE(cell->bound[0].hasModel);
    EXPECT_EQ(cell->bound[0].index, 2);

    // Events pass unchanged, whatever their code; a level pick passes its index once.
    mall::ZelPropsEventData buy{Value::dictionary({{"good_id", "12"}, {"remarks", "12"}, {"title", "t"}, {"money", "6"}}), {}};
    cell->report(mall::ZelPropsEventBuy, buy);
    cell->report(mall::ZelPropsEventLevelCharge, {Value(), {{"4", std::make_shared<mall::List>()}}});
    cell->report(42, {Value("x"), {}});
    cell->pickLevel(3);
    ASSERT_EQ(events.size(), 3u);
    // The buy event arrives with code 0 and the level-charge event with code 8, each value
    // unchanged.
    EXPECT_EQ(events[0], (std::pair<long, std::string>{0, buy.value.toJSON()}));
    EXPECT_EQ(events[1], (std::pair<long, std::string>{8, "null +level"}));
    // Code 42 matches no named event yet still passes.
    EXPECT_EQ(events[2].first, 42);
    EXPECT_EQ(picks, std::vector<long>{3});

    // Without the controller's blocks the cell's reports are dropped.
    controller->setEventHandlerBlock(nullptr);
    controller->setSelectBlock(nullptr);
    // With both blocks cleared, neither a reload report nor a level pick is recorded.
    cell->report(mall::ZelPropsEventReload, {Value("4"), {}});
    cell->pickLevel(1);
    EXPECT_EQ(events.size(), 3u);
    EXPECT_EQ(picks.size(), 1u);

    // Rebinding rebuilds the row; another menu gets its own class.
    controller->bindViewWithEvent("4", data, 0);
    // The count grows on the cell held from the first bind, so the second bind of "4" reached that
    // same ProbeCell.
    EXPECT_EQ(cell->bound.size(), 2u);
    controller->bindViewWithEvent("14", data, 0);
    // Id "14" maps to the base class name, so the row stops being a ProbeCell.
    EXPECT_EQ(row(*controller)->className(), "ZelPorContentGiftCell");
}

TEST_F(ContentTablesTest, BaseCellsShowAnEmptyFrame) {
    auto landscapeTable = table<mall::ZelJHRightBaseController>();
    auto portraitTable = table<mall::ZelPorContentViewController>();
    for (const char* id : {"14", "3", "abc"}) {
        // Landscape gets a model under "3" and index 1, while portrait gets an empty cache. The
        // expectations below are the same either way.
        landscapeTable->bindViewWithEvent(id, {{"3", std::make_shared<mall::ZelJHPropsModel>()}}, 1);
        portraitTable->bindViewWithEvent(id, {}, 0);
        // Lets pending main-queue work run before the cells are read, since the looks are applied
        // on a later turn.
        settle();
        auto l = std::dynamic_pointer_cast<mall::ZelRightViewCell>(row(*landscapeTable));
        auto p = std::dynamic_pointer_cast<mall::ZelPorContentGiftCell>(row(*portraitTable));
        ASSERT_TRUE(l && p);
        for (ZelFeatureCell* cell : {static_cast<ZelFeatureCell*>(l.get()), static_cast<ZelFeatureCell*>(p.get())}) {
            EXPECT_EQ(cell->titleLabel()->text(), "") << id;
            EXPECT_EQ(cell->ruleLabel()->text(), "") << id;
            EXPECT_EQ(cell->dayGiftImage()->currentBackgroundImage(), nullptr) << id;
            // The notice label is hidden, yet it already holds the attachment character followed
            // by the ended notice.
            EXPECT_TRUE(cell->nosetLabel()->isHidden()) << id;
            EXPECT_EQ(cell->nosetLabel()->attributedText()->string(),
                      std::string(ui::AttributedString::kAttachmentCharacter) + ZelFeatureCell::kEndedNotice);
        }
        EXPECT_EQ(l->topTipLabel()->text(), "");
        // Nor does the landscape cell show the bar and line of a title it does not have.
        EXPECT_TRUE(l->titleLeftLine()->isHidden()) << id;
        EXPECT_TRUE(l->titleBottomLine()->isHidden()) << id;
        EXPECT_EQ(p->bottomTipLabel()->text(), "");
        // Tapping the empty daily-gift button asks nothing of the server.
        l->dayGiftImageClick();
        p->dayGiftImageClick();
    }
    settle();
    EXPECT_EQ(standIn().count("/getprop/daymenu"), 0);
}

// A cell made on its own gets a title width equal to its content width less 28 scaled units.
// Resizing the cell to 700 wide and laying it out leaves that title width unchanged.
TEST_F(ContentTablesTest, TheLandscapeTitleKeepsTheWidthItHadWhenTheCellWasMade) {
    auto cell = ui::make<mall::ZelRightViewCell>(ui::TableViewCellStyle::Default, "ZelRightViewCell");
    double width = cell->contentView()->frame().size.width - publisher::ZelJHLandscapeScale(28);
    EXPECT_DOUBLE_EQ(cell->titleLabel()->frame().size.width, width);
    cell->setFrame({0, 0, 700, 400});
    cell->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(cell->contentView()->frame().size.width, 700);
    EXPECT_DOUBLE_EQ(cell->titleLabel()->frame().size.width, width);
}

}  // namespace
}  // namespace malltest
