// The level-reached limit-buy popup: its strip of items in both skins, the popup queue
// written before its blocks run, and the road from a role report that reaches the level
// through the popup's "前往" to the super discount at menu 7.
#include <algorithm>

#include "platform/foundation/UserDefaults.h"
#include "sdk/mall/core/views/ZelJHPropsButton.h"
#include "sdk/mall/gifts/MallWindowFixture.h"
#include "sdk/mall/gifts/ZelJHPropsDiscountView.h"
#include "sdk/mall/welfare/ZelJHLimitBuyPopView.h"
#include "sdk/mall/welfare/ZelWelfare.h"

namespace malltest {
namespace {

// Fixture on the mall window test. It registers the welfare classes, builds numbered items, shows
// a limit-buy popup and finds one on the window.
class LimitBuyPopTest : public MallWindowTest {
protected:
    void SetUp() override {
        MallWindowTest::SetUp();
        // Registration runs after the base SetUp. showPopup depends on it for makeLimitBuyPopup to
        // yield an object that casts to ZelJHLimitBuyPopView.
        mall::registerWelfare();
    }
    // Items are named "道具" plus their 0-based index, so a test can match each button to its place
    // in the bound order. A count of zero or less gives an empty vector.
    static std::vector<std::shared_ptr<mall::ZelJHTLFitems>> items(long count) {
        std::vector<std::shared_ptr<mall::ZelJHTLFitems>> out;
        for (long i = 0; i < count; ++i) {
            auto item = std::make_shared<mall::ZelJHTLFitems>();
            item->name = "道具" + std::to_string(i);
            out.push_back(item);
        }
        return out;
    }
    // Builds the popup through the factory, binds count items and shows it. If the cast fails, the
    // EXPECT records it and null is returned, so the caller's ASSERT_TRUE stops the case before
    // any dereference.
    std::shared_ptr<mall::ZelJHLimitBuyPopView> showPopup(long count) {
        auto popup = std::dynamic_pointer_cast<mall::ZelJHLimitBuyPopView>(mall::ZelPropsClasses::makeLimitBuyPopup());
        EXPECT_TRUE(popup);
        if (!popup) return nullptr;
        popup->binData(items(count));
        popup->show();
        return popup;
    }
    // Only the window's direct subviews are scanned, and the first popup found wins. A popup
    // nested deeper is not seen and yields null.
    std::shared_ptr<mall::ZelJHLimitBuyPopView> popupOnScreen() const {
        for (const auto& sub : window->subviews())
            if (auto popup = std::dynamic_pointer_cast<mall::ZelJHLimitBuyPopView>(sub)) return popup;
        return nullptr;
    }
};

// Three cases: close with a queue, go with a queue, and close with no stored key. With the queue
// "7","2","7", a tap leaves only "2", so every "7" is removed, not just the first.
TEST_F(LimitBuyPopTest, EitherButtonTakesSevenOffTheQueueBeforeItsBlockRuns) {
    struct Case {
        bool go;
        bool queued;  // the queue holds "7", "2", "7"; else it is absent
    } cases[] = {{false, true}, {true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.go ? "前往" : "close") + (c.queued ? "" : ", no queue"));
        auto defaults = foundation::UserDefaults::standardUserDefaults();
        if (c.queued) mall::ZelJHTool::storePopQueue({"7", "2", "7"});
        else defaults->removeObjectForKey(mall::kPopViewMenu);
        auto popup = showPopup(1);
        ASSERT_TRUE(popup);
        std::vector<std::string> ran;
        std::vector<std::string> queueSeen;
        popup->setPopBlock([&] {
            ran.push_back("pop");
            queueSeen = queue();
        });
        popup->setCloseBlock([&] { ran.push_back("close"); });

        driver.tap(c.go ? popup->toLimitBuyView() : popup->closeBtn());
        // Written at once; the popup goes and its block runs on the next main turn.
        EXPECT_EQ(queue(), c.queued ? std::vector<std::string>{"2"} : std::vector<std::string>{});
        // The key is present exactly when a queue was stored before the tap. With nothing stored,
        // the tap writes nothing.
        EXPECT_EQ(defaults->objectForKey(mall::kPopViewMenu).isNil(), !c.queued);
        // Before the main turn passes, neither block has run and the popup is still in the window.
        EXPECT_TRUE(ran.empty());
        EXPECT_EQ(popup->superview(), window.get());
        // Running the pending main-turn work dismisses the popup and then runs the block that
        // matches the tapped button.
        settle();
        EXPECT_EQ(ran, std::vector<std::string>{c.go ? "pop" : "close"});
        if (c.go) EXPECT_EQ(queueSeen, std::vector<std::string>{"2"});
        EXPECT_EQ(popup->superview(), nullptr);
        // The cover view is taken off the window along with the popup.
        EXPECT_EQ(popup->coverView()->superview(), nullptr);
    }
}

// Buttons are 56 wide on a 60-point pitch, and content width is count × 60. Landscape 5 items: 300
// fits the 354 strip, so the first sits at 354−60=294 and the rest step left to 54. Landscape 6
// items: 360 exceeds 354, so x runs 300..0 with offset 360−354=6, keeping the first item in view.
// Portrait uses 280: 5 items give an offset of 300−280=20.
TEST_F(LimitBuyPopTest, TheStripRunsFromTheRightEndAndOverflowsFromItsLeftEdge) {
    struct Case {
        bool portrait;
        long count;
        std::vector<double> xs;
        double contentWidth;
        double offset;
    } cases[] = {
        {false, 1, {294}, 60, 0},
        {false, 5, {294, 234, 174, 114, 54}, 300, 0},
        {false, 6, {300, 240, 180, 120, 60, 0}, 360, 6},
        {true, 4, {220, 160, 100, 40}, 240, 0},
        {true, 5, {240, 180, 120, 60, 0}, 300, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.portrait ? "portrait " : "landscape ") + std::to_string(c.count));
        // The orientation is set before showPopup because the expected popup and strip frames
        // differ between the two skins.
        if (c.portrait) portrait();
        else landscape();
        auto popup = showPopup(c.count);
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->frame().size, c.portrait ? (ui::Size{375, 300}) : (ui::Size{550, 248}));
        EXPECT_EQ(popup->center(), window->center());
        EXPECT_EQ(popup->scrollView()->frame(), c.portrait ? (ui::Rect{60, 144, 280, 65}) : (ui::Rect{98, 122, 354, 65}));

        // Item by item: the first stands rightmost.
        auto subviews = popup->scrollView()->subviews();
        // Sorting by x from high to low puts the first-bound item at index 0. The loop can then
        // expect the name "道具i" at position i.
        std::sort(subviews.begin(), subviews.end(),
                  [](const ui::ViewPtr& a, const ui::ViewPtr& b) { return a->frame().origin.x > b->frame().origin.x; });
        std::vector<double> xs;
        for (std::size_t i = 0; i < subviews.size(); ++i) {
            auto button = std::dynamic_pointer_cast<mall::ZelJHPropsButton>(subviews[i]);
            ASSERT_TRUE(button);
            EXPECT_EQ(button->model()->name, "道具" + std::to_string(i));
            EXPECT_EQ(button->frame().size, (ui::Size{56, 65}));
            // Strip buttons take no touches; they only display the item.
            EXPECT_FALSE(button->isUserInteractionEnabled());
            xs.push_back(button->frame().origin.x);
        }
        EXPECT_EQ(xs, c.xs);
        EXPECT_EQ(popup->scrollView()->contentSize(), (ui::Size{c.contentWidth, 65}));
        EXPECT_EQ(popup->scrollView()->contentOffset().x, c.offset);
        // The popup is dismissed and settled so the next case starts with no popup in the window.
        popup->dissmiss();
        settle();
    }

    // A reply of 100,000 items builds the items in view only, and each of them still
    // scrolls into view: the first at the right end, the last at the left edge.
    portrait();
    // 100,000 items at 60 points each give a content width of 6,000,000.
    auto popup = showPopup(100000);
    ASSERT_TRUE(popup);
    const auto& strip = popup->scrollView();
    // Fewer than ten subviews in a strip about five items wide shows that buttons are made only
    // near the visible region.
    EXPECT_LT(strip->subviews().size(), 10u);
    EXPECT_EQ(strip->contentSize(), (ui::Size{6000000, 65}));
    // Returns the name of the button whose origin is exactly x, or "" when no button is built
    // there.
    auto itemAt = [&](double x) -> std::string {
        for (const auto& sub : strip->subviews())
            if (sub->frame().origin.x == x) return std::dynamic_pointer_cast<mall::ZelJHPropsButton>(sub)->model()->name.value_or("");
        return "";
    };
    EXPECT_EQ(itemAt(6000000 - 60), "道具0");
    // Scrolling to offset 0 must build item 99999 at x 0. The subview count then stays under ten,
    // so buttons out of view are not kept.
    strip->setContentOffset({0, 0});
    EXPECT_EQ(itemAt(0), "道具99999");
    EXPECT_LT(strip->subviews().size(), 10u);
}

// The boot reply lists menus 18 and 7. Reporting role "25" leads to one /boot/level request, after
// which the popup is on the window with one item and the queue holds "7".
TEST_F(LimitBuyPopTest, AReachedLevelLeadsThroughThePopupToTheSuperDiscountAtMenuSeven) {
    setReply("/report/boot", bootReply({{"18", 0}, {"7", 0}}, {"20,30"}));
    sdk().props_roleUpdateWithRoleModel(role("25"));
    waitForRequests("/boot/level", 1);
    auto popup = popupOnScreen();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->scrollView()->subviews().size(), 1u);  // the stand-in's one item
    EXPECT_EQ(queue(), std::vector<std::string>{"7"});
    EXPECT_EQ(tool().isopen(), "1");

    // The boot-report count is taken before the tap, so the wait targets exactly the one extra
    // report caused by the go.
    int boots = standIn().count("/report/boot");
    driver.tap(popup->toLimitBuyView());
    waitForRequests("/report/boot", boots + 1);
    // After the go, the "7" is gone from the queue and the popup is off the window.
    EXPECT_TRUE(queue().empty());
    EXPECT_EQ(popup->superview(), nullptr);

    std::shared_ptr<mall::ZelJHPropsDiscountView> discount;
    // Every direct subview is scanned, so if several discount windows were present the last one
    // would be used.
    for (const auto& sub : window->subviews())
        if (auto w = std::dynamic_pointer_cast<mall::ZelJHPropsDiscountView>(sub)) discount = w;
    ASSERT_TRUE(discount);
    EXPECT_EQ(discount->index(), 1);
    ASSERT_TRUE(discount->currentItem());
    EXPECT_EQ(discount->currentItem()->menuId(), "7");
    EXPECT_TRUE(sdk().isOpenDiscountProps());

    // Closing hands back to the scheduler, which has nothing left to show.
    int levels = standIn().count("/boot/level");
    driver.tap(discount->closeBtn());
    // Settle, then advance the manual clock one second, then settle again, so any scheduler pass
    // delayed after the close has run before the checks.
    settle();
    advance(1.0);
    settle();
    EXPECT_EQ(discount->superview(), nullptr);
    EXPECT_FALSE(sdk().isOpenDiscountProps());
    EXPECT_EQ(tool().isopen(), "0");
    EXPECT_EQ(standIn().count("/boot/level"), levels);
}

}  // namespace
}  // namespace malltest
