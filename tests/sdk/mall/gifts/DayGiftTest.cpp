// The daily gift of the feature cells against the mall server's stand-in: the look from
// the model, the claim's outcomes, and a claimed button that no longer takes taps.
#include "sdk/mall/core/models/ActivityModels.h"
#include "sdk/mall/core/views/ZelCommonGiftView.h"
#include "sdk/mall/core/views/ZelJHPropsButton.h"
#include "sdk/mall/gifts/GiftsFixture.h"
#include "sdk/mall/gifts/ZelPorContentGiftCell.h"
#include "sdk/mall/gifts/ZelRightViewCell.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace malltest {
namespace {

using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;

// Feature cells that offer the daily gift of their menu's model.
template <class Base>
class DayGiftCell : public Base {
public:
    UI_VIEW_CLASS(DayGiftCell, Base)
    using Base::Base;
    // Binds the daily gift from the model stored under the menu id. An id with no model in the
    // cache leaves the gift unbound.
    void binDataWithEvent(const std::string& menuId, const typename Base::ModelCache& data, long) override {
        auto it = data.find(menuId);
        if (it != data.end()) this->bindDayGift(*it->second);
    }
};

class DayGiftTest : public GiftsTest {
protected:
    // Places the cell in the window with the role's user info and records each event as "type
    // json". It then binds a menu "3" model carrying the given day_gift_get and settles, so the
    // look is applied before return.
    template <class Cell>
    std::shared_ptr<Cell> cellBound(long dayGiftGet, ui::Rect frame) {
        auto cell = ui::make<Cell>(ui::TableViewCellStyle::Default, "cell");
        cell->setFrame(frame);
        window->addSubview(cell);
        cell->setUserInfo(role());
        cell->setEventHandlerBlock([this](long type, const mall::ZelPropsEventData& data) {
            events.push_back(std::to_string(type) + " " + data.value.toJSON());
        });
        auto model = std::make_shared<mall::ZelJHPropsModel>();
        model->menu_id = "3";
        model->day_gift_get = dayGiftGet;
        cell->binDataWithEvent("3", {{"3", model}}, 0);
        settle();
        return cell;
    }
    std::shared_ptr<DayGiftCell<mall::ZelRightViewCell>> landscapeCell(long dayGiftGet = 0) {
        return cellBound<DayGiftCell<mall::ZelRightViewCell>>(
            dayGiftGet, {0, 0, ZelJHLandscapeScale(545), ZelJHLandscapeScale(367)});
    }
    // Reads the prop buttons of the open gift popup in subview order, or returns nothing when no
    // popup is shown.
    std::vector<std::string> popupNames() const {
        std::vector<std::string> names;
        auto popup = driver.find<mall::ZelCommonGiftView>("ZelCommonGiftView");
        if (!popup) return names;
        for (const auto& view : popup->scrollView()->subviews())
            if (auto button = std::dynamic_pointer_cast<mall::ZelJHPropsButton>(view))
                names.push_back(button->name()->text());
        return names;
    }
    std::vector<std::string> events;
};

const char* const kClaimable = "ZelFUNSDK.bundle/gifts/img_float_gift";
const char* const kClaimed = "ZelFUNSDK.bundle/mall/img_float_giftgeted";

TEST_F(DayGiftTest, TheModelChoosesTheLookOnTheNextMainTurn) {
    auto L = [](double x, double y, double w, double h) {
        return ui::Rect{ZelJHLandscapeScale(x), ZelJHLandscapeScale(y), ZelJHLandscapeScale(w), ZelJHLandscapeScale(h)};
    };
    // With day_gift_get 0 the button shows the claimable image, takes taps and sits at 483,284
    // with size 62 by 60 in scaled units.
    auto open = landscapeCell(0);
    EXPECT_EQ(nameOf(open->dayGiftImage()->currentBackgroundImage()), kClaimable);
    EXPECT_TRUE(open->dayGiftImage()->isUserInteractionEnabled());
    EXPECT_EQ(open->dayGiftImage()->frame(), L(483, 284, 62, 60));

    // With 1 it shows the claimed image, refuses taps, moves to 478,288 with size 68 by 55 and is
    // the front subview of the content view.
    auto taken = landscapeCell(1);
    EXPECT_EQ(nameOf(taken->dayGiftImage()->currentBackgroundImage()), kClaimed);
    EXPECT_FALSE(taken->dayGiftImage()->isUserInteractionEnabled());
    EXPECT_EQ(taken->dayGiftImage()->frame(), L(478, 288, 68, 55));
    EXPECT_EQ(taken->contentView()->subviews().back(), taken->dayGiftImage());

    portrait();
    // In portrait, a day_gift_get of 2 gives a frame of the same 68 by 55 size, placed at 305,470.
    auto portraitCell = cellBound<DayGiftCell<mall::ZelPorContentGiftCell>>(
        2, {0, 0, ZelJHPortraitScale(375), ZelJHPortraitScale(525)});
    EXPECT_EQ(portraitCell->dayGiftImage()->frame(),
              (ui::Rect{ZelJHPortraitScale(305), ZelJHPortraitScale(470), ZelJHPortraitScale(68), ZelJHPortraitScale(55)}));

    // The look waits for the next turn of the main queue.
    auto model = std::make_shared<mall::ZelJHPropsModel>();
    model->menu_id = "3";
    model->day_gift_get = 1;
    open->binDataWithEvent("3", {{"3", model}}, 0);
    // Right after rebinding, the old look stays; it changes only once settle runs the main queue.
    EXPECT_EQ(nameOf(open->dayGiftImage()->currentBackgroundImage()), kClaimable);
    settle();
    EXPECT_EQ(nameOf(open->dayGiftImage()->currentBackgroundImage()), kClaimed);
}

TEST_F(DayGiftTest, OnlyAClaimWithRewardsShowsThemAndReloads) {
    // Only a 200 reply with a non-empty list counts as claimed. An empty list, a refusal and a
    // transport failure each leave the button claimable, with no popup and no event.
    struct Case {
        const char* name;
        devserver::ScriptedReply reply;
        bool claimed;
    } cases[] = {
        {"rewards",
         {R"({"code":200,"data":{"list":[{"name":"元宝","amount":50},{"name":"体力","amount":2},{"name":"钥匙","amount":1}]}})"},
         true},
        {"empty list", {R"({"code":200,"data":{"list":[]}})"}, false},
        {"refused", {R"({"code":400,"msg":"今日已领取"})"}, false},
        {"transport failure", {"", 200, 0, false, true}, false},
    };
    int sent = 0;
    for (const Case& c : cases) {
        events.clear();
        standIn().setReply("/getprop/daymenu", c.reply);
        auto cell = landscapeCell(0);
        driver.tap(cell->dayGiftImage());
        waitForRequests("/getprop/daymenu", ++sent);
        auto request = standIn().lastRequest("/getprop/daymenu");
        ASSERT_TRUE(request) << c.name;
        // The request carries the bound menu id and the role's id.
        EXPECT_EQ(request->field("menu_id"), "3") << c.name;
        EXPECT_EQ(request->field("role_id"), "70001") << c.name;
        if (c.claimed) {
            EXPECT_EQ(nameOf(cell->dayGiftImage()->currentBackgroundImage()), kClaimed) << c.name;
            EXPECT_FALSE(cell->dayGiftImage()->isUserInteractionEnabled()) << c.name;
            EXPECT_EQ(popupNames(), (std::vector<std::string>{"元宝", "体力", "钥匙"})) << c.name;
            // A successful claim sends one event of type 1 whose value is the menu id.
            EXPECT_EQ(events, std::vector<std::string>{"1 \"3\""}) << c.name;
        } else {
            EXPECT_EQ(nameOf(cell->dayGiftImage()->currentBackgroundImage()), kClaimable) << c.name;
            EXPECT_TRUE(cell->dayGiftImage()->isUserInteractionEnabled()) << c.name;
            EXPECT_TRUE(popupNames().empty()) << c.name;
            EXPECT_TRUE(events.empty()) << c.name;
        }
        // Closes any popup and removes the cell, so the next case starts with no popup and a fresh
        // cell.
        if (auto popup = driver.find<mall::ZelCommonGiftView>("ZelCommonGiftView")) {
            popup->dissmiss();
            settle();
        }
        cell->removeFromSuperview();
    }
}

TEST_F(DayGiftTest, AClaimedButtonIgnoresTaps) {
    standIn().setReply("/getprop/daymenu", R"({"code":200,"data":{"list":[{"name":"元宝","amount":50}]}})");
    auto cell = landscapeCell(0);
    driver.tap(cell->dayGiftImage());
    waitForRequests("/getprop/daymenu", 1);
    EXPECT_EQ(events.size(), 1u);
    auto popup = driver.find<mall::ZelCommonGiftView>("ZelCommonGiftView");
    ASSERT_TRUE(popup);
    popup->dissmiss();
    settle();
    ASSERT_FALSE(driver.find<mall::ZelCommonGiftView>("ZelCommonGiftView"));
    // After a successful claim, a second tap sends nothing, and the count stays at 1.
    driver.tap(cell->dayGiftImage());
    settle();
    EXPECT_EQ(standIn().count("/getprop/daymenu"), 1);

    // A gift bound as claimed takes no tap either.
    auto taken = landscapeCell(1);
    // A gift bound as claimed sends no request and raises no event when tapped.
    driver.tap(taken->dayGiftImage());
    settle();
    EXPECT_EQ(standIn().count("/getprop/daymenu"), 1);
    EXPECT_EQ(events.size(), 1u);
}

}  // namespace
}  // namespace malltest
