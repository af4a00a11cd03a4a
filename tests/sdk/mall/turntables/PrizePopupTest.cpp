// The turntables' prize popup on its own: the kinds' titles and pictures, the grid, and
// the debounced "再抽一次" of kind 15 against the close button.
#include "platform/ui/Image.h"
#include "sdk/mall/hall/HallFixture.h"
#include "sdk/mall/hall/ZelTurnTableGiftView.h"

namespace malltest {
namespace {

// Tests the turntable prize popup outside the hall. The items helper builds count prizes named 奖0,
// 奖1 and so on, with amounts 1 to count. The fixture's make binds those prizes to a popup of the
// given kind, logs the close and more blocks, and shows the popup. The tests check each kind's
// button title and panel image, the five-wide grid, and the order of the close and confirm
// actions. They also check that kind 15's delayed draw-again fires once, one second after the last
// tap, even when the popup is closed or released first.
std::vector<std::shared_ptr<mall::Items>> items(int count) {
    std::vector<std::shared_ptr<mall::Items>> out;
    for (int k = 0; k < count; ++k) {
        auto item = std::make_shared<mall::Items>();
        item->name = "奖" + std::to_string(k);
        item->amount = k + 1;
        out.push_back(item);
    }
    return out;
}

class PrizePopupTest : public HallTest {
protected:
    // The more block stores its time relative to start, so a test that sets start before calling
    // make can read the action's delay straight from moreAt.
    std::shared_ptr<mall::ZelTurnTableGiftView> make(long kind, int count = 3) {
        auto popup = ui::make<mall::ZelTurnTableGiftView>();
        popup->binData(items(count), kind);
        // Both blocks capture the fixture, not the popup, so they add no reference that would keep
        // the popup alive.
        popup->setCloseBlock([this] { log.push_back("close"); });
        popup->setMoreBlock([this] {
            log.push_back("more");
            moreAt.push_back(clock->now() - start);
        });
        popup->show();
        return popup;
    }
    // Clock time a test sets before tapping. moreAt entries are measured from it, and it stays 0
    // unless a test sets it.
    double start = 0;
    std::vector<std::string> log;
    std::vector<double> moreAt;
};

TEST_F(PrizePopupTest, EachKindHasItsTitleAndPanel) {
    struct Case {
        long kind;
        const char* title;
        const char* panel;
    } cases[] = {
        {12, "确定", "ZelFUNSDK.bundle/portrait/frame_tablegift"},
        {13, "确定", "ZelFUNSDK.bundle/portrait/frame_tablegift"},
        {15, "再抽一次", "ZelFUNSDK.bundle/portrait/frame_tablebuggift"},
        {19, "一键领取", "ZelFUNSDK.bundle/portrait/frame_tablegift"},
    };
    // Kind 15 alone uses the bug-gift panel and the 再抽一次 title. Kinds 12 and 13 both read 确定, and
    // kind 19 reads 一键领取.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto popup = make(c.kind);
        EXPECT_EQ(popup->sureBtn()->attributedTitleForState(ui::ControlStateNormal)->string(), c.title);
        ASSERT_TRUE(popup->backBg()->image());
        EXPECT_EQ(popup->backBg()->image()->name(), c.panel);
        // While shown, both the popup and its cover view sit in the test window. dissmiss plus
        // settle must take both out, or the cover would stay over the window.
        EXPECT_EQ(popup->superview(), window.get());
        EXPECT_EQ(popup->coverView()->superview(), window.get());
        popup->dissmiss();
        settle();
        EXPECT_FALSE(popup->superview());
        EXPECT_FALSE(popup->coverView()->superview());
    }
}

TEST_F(PrizePopupTest, ElevenPrizesFillThreeRowsOfFive) {
    auto popup = make(12, 11);
    auto grid = popup->collectionView();
    // Layout is forced first so the cells exist before they are asked for.
    grid->layoutIfNeeded();
    ASSERT_EQ(grid->numberOfItemsInSection(0), 11);
    auto first = grid->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0));
    auto fifth = grid->cellForItemAtIndexPath(ui::IndexPath::forItem(4, 0));
    auto sixth = grid->cellForItemAtIndexPath(ui::IndexPath::forItem(5, 0));
    ASSERT_TRUE(first && fifth);
    // Items 0 and 4 share a row, so a row holds five prizes. Eleven prizes then take three rows:
    // 5, 5 and 1.
    EXPECT_NEAR(first->frame().origin.y, fifth->frame().origin.y, 1e-6);
    // A content height above the grid's height means the rows do not all fit and the grid has to
    // scroll.
    EXPECT_GT(grid->contentSize().height, grid->bounds().size.height);
    // The sixth cell is checked only when one is returned. When it is, it must start a row below
    // the first.
    if (sixth) EXPECT_GT(sixth->frame().origin.y, first->frame().origin.y);
    auto cell = std::dynamic_pointer_cast<mall::ZelJHTurnTableGiftCell>(first);
    ASSERT_TRUE(cell);
    // The first cell's button carries the first bound prize, 奖0.
    EXPECT_EQ(cell->cellBtn()->model()->name.value_or(""), "奖0");
}

TEST_F(PrizePopupTest, TheActionOfOtherKindsActsAtOnceAndCloseNeverRunsIt) {
    auto popup = make(12);
    // For kind 12 the confirm action runs the more block at once and removes the popup, with no
    // close logged.
    popup->sureBtnClick();
    settle();
    EXPECT_EQ(log, std::vector<std::string>{"more"});
    EXPECT_FALSE(popup->superview());

    log.clear();
    auto closed = make(12);
    // Closing runs only the close block and never the more block.
    closed->dissmiss();
    settle();
    EXPECT_EQ(log, std::vector<std::string>{"close"});
}

TEST_F(PrizePopupTest, DrawAgainWaitsOneSecondAfterTheLastTapAndSurvivesAClose) {
    // The sequence is taps at 0 and 0.5 seconds, so the more block must run at 1.5 seconds. The
    // check at 1.4 seconds must log nothing yet, and the one at 1.6 seconds must log the run.
    for (bool closeMeanwhile : {false, true}) {
        SCOPED_TRACE(closeMeanwhile ? "closed during the wait" : "left open");
        log.clear();
        moreAt.clear();
        start = clock->now();
        std::weak_ptr<mall::ZelTurnTableGiftView> weak;
        {
            auto popup = make(15);
            weak = popup;
            popup->sureBtnClick();
            advance(0.5);
            popup->sureBtnClick();
            if (closeMeanwhile) {
                popup->dissmiss();
                settle();
                EXPECT_FALSE(popup->superview());
            }
        }
        advance(0.9);
        settle();
        // At 1.4 seconds the debounce has not fired, so the log holds at most the close.
        EXPECT_EQ(log.size(), closeMeanwhile ? 1u : 0u);
        advance(0.2);
        settle();
        std::vector<std::string> expected{"more"};
        // The close is logged first because dissmiss ran before the delayed action fired.
        if (closeMeanwhile) expected.insert(expected.begin(), "close");
        EXPECT_EQ(log, expected);
        // One second after the second tap.
        ASSERT_EQ(moreAt.size(), 1u);
        EXPECT_NEAR(moreAt[0], 1.5, 1e-6);
        // Once run, nothing keeps the popup.
        EXPECT_TRUE(weak.expired());
    }
}

}  // namespace
}  // namespace malltest
