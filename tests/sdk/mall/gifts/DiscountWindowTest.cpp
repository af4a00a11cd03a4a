// The super-discount window in both skins: opening at the asked entry, the background by
// menu, the close paths with their hand-over to the scheduler, and the events it takes.
#include "MallWindowFixture.h"
#include "sdk/mall/gifts/ZelJHPropsDiscountView.h"

namespace malltest {
namespace {

class DiscountWindowTest : public MallWindowTest {
protected:
    std::shared_ptr<mall::ZelPropsGiftsWindow> openDiscount(bool portrait, const std::vector<std::string>& menus,
                                                            long index = 0) {
        if (portrait) GiftsTest::portrait();
        return open<mall::ZelPropsGiftsWindow>("3", portrait, menus, index);
    }
    // The scheduler idle with the level popup queued: a run of its popup logic shows as a
    // "/boot/level" request.
    static void armScheduler() {
        tool().setIsopen("0");
        tool().setIslogout("0");
        mall::ZelJHTool::storePopQueue({"7"});
    }
    int popLogicRuns() { return standIn().count("/boot/level"); }
    static std::string background(mall::ZelPropsGiftsWindow& w) { return nameOf(w.backBgView()->image()); }
};

TEST_F(DiscountWindowTest, OpensAtTheAskedEntryAndItsBackgroundFollowsTheMenu) {
    struct Skin {
        bool portrait;
        const char* folder;
        const char* discount;
        ui::Rect closeFrame;
        ui::Rect background;
    } skins[] = {
        {false, "ZelFUNSDK.bundle/gifts/", "bg_superdiscount", {587, 38, 60, 60}, {78, 8, 570, 367}},
        {true, "ZelFUNSDK.bundle/portrait/", "bg_supergifts_dis", {0, 609, 55, 42}, {5, 75, 365, 520}},
    };
    for (const Skin& skin : skins) {
        SCOPED_TRACE(skin.portrait ? "portrait" : "landscape");
        const std::string folder = skin.folder;
        int before = loads();
        auto w = openDiscount(skin.portrait, {"18", "20", "19"}, 2);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowType(), "3");
        EXPECT_EQ(w->closeBtn()->frame(), skin.closeFrame);
        EXPECT_EQ(w->backBgView()->frame(), skin.background);

        // The lucky card, third, is loaded first and selected in the menu.
        auto requests = standIn().requests();
        auto first = std::find_if(requests.begin(), requests.end(), [&, n = 0](const auto& r) mutable {
            return r.path == "/newmenu/index" && n++ == before;
        });
        ASSERT_NE(first, requests.end());
        EXPECT_EQ(first->field("menu_id"), "19");
        EXPECT_EQ(w->index(), 2);
        EXPECT_EQ(w->menu().selectedIndexPath(), (ui::IndexPath{0, 2}));
        EXPECT_EQ(background(*w), folder + "bg_luckycard");

        w->menu().bindMeniWithArray(w->menuGiftsInfo(), 0);
        settle();
        EXPECT_EQ(background(*w), folder + skin.discount);
        w->menu().bindMeniWithArray(w->menuGiftsInfo(), 1);
        settle();
        EXPECT_EQ(background(*w), folder + "bg_infiniterecharge");
        w->dissmiss();
        settle();
    }
    // Before any binding the discount picture shows.
    EXPECT_EQ(background(*ui::make<mall::ZelJHPropsDiscountView>()), "ZelFUNSDK.bundle/gifts/bg_superdiscount");
}

TEST_F(DiscountWindowTest, ClosingCancelsCountdownsAnnouncesItAndTheCloseButtonHandsOverToTheScheduler) {
    struct Case {
        bool portrait;
        bool dismiss;
        bool popLogic;
    } cases[] = {{false, false, true}, {false, true, false}, {true, false, true}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.portrait ? "portrait " : "landscape ") + (c.dismiss ? "dissmiss" : "close button"));
        auto w = openDiscount(c.portrait, {"19"});
        ASSERT_TRUE(w);
        startCountdowns({"19-a", "luck_time"});
        armScheduler();
        closes.clear();
        notices.clear();
        int runs = popLogicRuns();

        if (c.dismiss) w->dissmiss();
        else driver.tap(w->closeBtn());
        EXPECT_EQ(closes, std::vector<long>{0});
        settle();
        EXPECT_EQ(w->superview(), nullptr);
        EXPECT_EQ(w->coverView()->superview(), nullptr);
        EXPECT_EQ(notices, std::vector<std::string>{"0"});
        EXPECT_EQ(runningKeys(), std::vector<std::string>{"luck_time"});

        advance(0.9);
        settle();
        EXPECT_EQ(popLogicRuns(), runs);
        advance(0.2);
        settle();
        EXPECT_EQ(popLogicRuns(), runs + (c.popLogic ? 1 : 0));
    }
}

TEST_F(DiscountWindowTest, OnlyThePortraitSkinClosesForTheRechargeEvent) {
    for (bool portrait : {false, true}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        auto w = openDiscount(portrait, {"4"});
        ASSERT_TRUE(w);
        startCountdowns({"4-a"});
        armScheduler();
        closes.clear();
        notices.clear();
        int before = loads();
        int runs = popLogicRuns();

        // 7 is nobody's event here.
        w->handleSubviewEvenType(7, {});
        w->handleSubviewEvenType(mall::ZelPropsEventCharge, {Value("charge"), {}});
        settle();
        EXPECT_EQ(loads(), before);
        EXPECT_EQ(standIn().count("/neworder/index"), 0);
        if (portrait) {
            EXPECT_EQ(closes, std::vector<long>{1});
            EXPECT_EQ(w->superview(), nullptr);
            EXPECT_EQ(notices, std::vector<std::string>{"0"});
        } else {
            EXPECT_TRUE(closes.empty());
            EXPECT_EQ(w->superview(), window.get());
            EXPECT_TRUE(notices.empty());
        }
        EXPECT_EQ(runningKeys(), std::vector<std::string>{"4-a"});
        advance(1.5);
        settle();
        EXPECT_EQ(popLogicRuns(), runs);
        if (!portrait) w->dissmiss();
        mall::ZelJHCountdown::shareInstance().cancelTimer("4-a");
        settle();
    }
}

}  // namespace
}  // namespace malltest
