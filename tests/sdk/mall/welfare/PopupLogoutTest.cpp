// The mall's popups end with the login they were shown for: a logout takes each off the
// key window without its action, so a tap where its button lay reaches the game, and an
// action still waiting on its delay never runs for the account that left.
#include <functional>

#include "platform/ui/Application.h"
#include "sdk/mall/core/views/ZelCommonGiftView.h"
#include "sdk/mall/core/views/ZelJHLuckyGiftView.h"
#include "sdk/mall/core/views/ZelJHNoSetPopView.h"
#include "sdk/mall/core/views/ZelJHVoucherRuleView.h"
#include "sdk/mall/gifts/ZelJHInfiniteRechargePopView.h"
#include "sdk/mall/gifts/ZelJHInfiniteViews.h"
#include "sdk/mall/hall/ZelTurnTableGiftView.h"
#include "sdk/mall/welfare/WelfareFixture.h"
#include "sdk/mall/welfare/ZelJHBuyLuckFlopView.h"
#include "sdk/mall/welfare/ZelJHExchangeGiftView.h"

namespace malltest {
namespace {

// Every action or close block the cases wire up bumps the one counter acted, so a single check
// covers them all.
class PopupLogoutTest : public WelfareTest {
protected:
    // A popup on the screen: its cover, and the button whose action must not outlive the
    // login (none for a popup that only closes).
    struct ShownPopup {
        // The cover is kept apart from the popup because show puts both on the window and both
        // must go.
        ui::ViewPtr popup, cover, button;
    };
    // Each call makes a new block that increments acted.
    std::function<void()> acts() {
        return [this] { ++acted; };
    }
    int acted = 0;
};

TEST_F(PopupLogoutTest, ALogoutClosesEveryPopupWithoutItsAction) {
    struct Case {
        const char* name;
        std::function<ShownPopup()> show;
        // The button is tapped before the logout: its action waits on a delay.
        bool tappedBefore;
        // The request its action sends ("" for a block of the opener's).
        const char* path;
    };
    // Ten popups, each built and shown by its lambda; tappedBefore and path set how the action is
    // provoked and traced.
    const Case cases[] = {
        {"infinite-recharge confirm",
         [&] {
             // Both the confirm and the close block count, so neither may run after the logout.
             auto p = mall::ZelJHPopTipsView::create();
             p->setSureBlock(acts());
             p->setCloseBlock(acts());
             p->show();
             return ShownPopup{p, p->coverView(), p->sureBtn()};
         },
         false, ""},
        {"infinite-recharge success",
         [&] {
             auto p = mall::ZelJHInfiniteSuccessView::create();
             p->setCloseBlock(acts());
             p->show();
             return ShownPopup{p, p->coverView(), p->sureBtn()};
         },
         false, ""},
        {"infinite-recharge rules",
         [&] {
             auto p = mall::ZelJHInfiniteRechargePopView::create();
             // The rules popup gets a role and a view model before show; its get action sends
             // /infinitebrush/getall, which is counted.
             p->setUserInfo(role());
             p->setViewModel(mall::ZelJHPropsGiftsViewModel::create());
             p->setGetBlock(acts());
             p->show();
             return ShownPopup{p, p->coverView(), p->getBtn()};
         },
         false, "/infinitebrush/getall"},
        {"token popup",
         [&] {
             auto p = ui::make<mall::ZelJHBuyLuckFlopView>();
             p->setRuleArray({mall::modelWithJSON<mall::LFTime_rules>(
                 Value::dictionary({{"online_times", 30}, {"get_nums", 2}, {"is_get", 1}}))});
             p->setBuyBlock([this](long) { ++acted; });
             p->setGetBlock(acts());
             p->setUserInfo(role());
             p->setViewModel(mall::ZelJHPropsGiftsViewModel::create());
             p->show();
             // Laying out the table builds row 0, whose get button is the one tapped; a missing
             // row leaves no button.
             p->tableView()->layoutIfNeeded();
             auto row =
                 std::dynamic_pointer_cast<mall::ZelJHLuckFlopSubViewCell>(p->tableView()->cellForRowAtIndexPath({0, 0}));
             return ShownPopup{p, p->coverView(), row ? row->getBtn() : nullptr};
         },
         false, "/luckflop/get"},
        {"coin-shop exchange",
         [&] {
             auto p = mall::ZelJHExchangeGiftView::create();
             p->binData(std::make_shared<mall::ZelJHShopGiftModel>());
             p->setExchangeBlock(acts());
             p->setCloseBlock(acts());
             p->show();
             return ShownPopup{p, p->coverView(), p->sureBtn()};
         },
         true, ""},
        {"draw-again prize",
         [&] {
             auto p = ui::make<mall::ZelTurnTableGiftView>();
             p->binData({item("金币")}, 15);
             p->setMoreBlock(acts());
             p->setCloseBlock(acts());
             p->show();
             return ShownPopup{p, p->coverView(), p->sureBtn()};
         },
         true, ""},
        {"reward popup",
         [&] {
             auto p = mall::ZelCommonGiftView::create();
             p->binData({item("金币")});
             p->setCloseBlock(acts());
             p->show();
             return ShownPopup{p, p->coverView(), p->sureBtn()};
         },
         false, ""},
        {"rule view",
         [&] {
             auto p = mall::ZelJHVoucherRuleView::create();
             p->setContentString("规则");
             p->show();
             // The rule view has no action button, only its cover.
             return ShownPopup{p, p->coverView(), nullptr};
         },
         false, ""},
        {"lucky bag",
         [&] {
             auto p = mall::ZelJHLuckyGiftView::create();
             p->setCloseBlock(acts());
             p->show();
             return ShownPopup{p, p->coverView(), p->getBtn()};
         },
         false, ""},
        {"nothing configured",
         [&] {
             auto p = mall::ZelJHNoSetPopView::create();
             p->show();
             return ShownPopup{p, p->coverView(), nullptr};
         },
         false, ""},
    };
    // Every case runs in both skins, landscape first.
    for (bool portraitSkin : {false, true}) {
        portraitSkin ? portrait() : landscape();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (portraitSkin ? ", portrait" : ", landscape"));
            acted = 0;
            const int sent = *c.path ? standIn().count(c.path) : 0;
            const ShownPopup shown = c.show();
            settle();
            ASSERT_EQ(shown.popup->superview(), window.get());
            ASSERT_EQ(shown.cover->superview(), window.get());
            // The button's screen centre is kept before the logout, so a later tap there reaches
            // whatever then lies under that spot.
            ui::Point where{};
            if (shown.button) {
                where = ui::TestDriver::screenCenter(*shown.button);
                if (c.tappedBefore) {
                    // For these cases the tap must land on the button, starting the action that
                    // waits on its delay.
                    ASSERT_EQ(driver.tapAt(where), shown.button);
                }
            }

            sdk().props_logout();
            settle();
            EXPECT_FALSE(shown.popup->superview());
            EXPECT_FALSE(shown.cover->superview());
            // Cases not tapped before are tapped at the old spot after the logout; the popup is
            // gone, so its action must not run.
            if (shown.button && !c.tappedBefore) driver.tapAt(where);
            settle();
            // Two seconds on the manual clock let any delayed action fire; acted must still be 0.
            advance(2.0);
            settle();
            EXPECT_EQ(acted, 0);
            if (*c.path) {
                // An unchanged count means the action sent no request.
                EXPECT_EQ(standIn().count(c.path), sent);
            }
            // No view of the popup's class is left anywhere under the driver.
            EXPECT_EQ(driver.findAllByClass(shown.popup->className()).size(), 0u);
            // Nothing of a popup is left above the game's window.
            EXPECT_TRUE(window->subviews().empty());
            const auto left = window->subviews();
            // Whatever is left on the window is removed, so the next case starts clean even after
            // a failed check.
            for (const auto& sub : left) sub->removeFromSuperview();
        }
    }
}

}  // namespace
}  // namespace malltest
