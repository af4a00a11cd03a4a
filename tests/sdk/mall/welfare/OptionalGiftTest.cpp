// The optional-gift chooser: its grid in both skins, choosing and closing, the inert
// cover, and the package's choices that decide what it offers.
#include <algorithm>

#include "platform/ui/Application.h"
#include "sdk/mall/welfare/WelfareFixture.h"
#include "sdk/mall/welfare/ZelJHOptionalGiftView.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace malltest {
namespace {

using mall::Optional_Gift;
using mall::ZelJHFixButton;
using mall::ZelJHOptionalGiftView;
using publisher::ZelJHScale;

// OptionalGiftTest adds three static helpers to WelfareTest: a prop list to feed the chooser, the
// chooser's tiles, and the mids of a list for comparing offers.
class OptionalGiftTest : public WelfareTest {
protected:
    // Builds n props named 道具0, 道具1 … with mids m0, m1 …, passing i + 1 to item as its third
    // argument.
    static std::vector<std::shared_ptr<Optional_Gift>> props(int n) {
        std::vector<std::shared_ptr<Optional_Gift>> out;
        for (int i = 0; i < n; ++i) {
            auto prop = item<Optional_Gift>("道具" + std::to_string(i), "m" + std::to_string(i), i + 1);
            // Each prop starts at state 3, so the grid test can see setGiftArray change it to 2 in
            // the caller's own list.
            prop->state = 3;
            out.push_back(prop);
        }
        return out;
    }
    // Keeps only the ZelJHFixButton subviews of the chooser's scroll view, in subview order; any
    // other subview is skipped, so index i matches prop i only if tiles are added in list order.
    static std::vector<std::shared_ptr<ZelJHFixButton>> tiles(const ZelJHOptionalGiftView& chooser) {
        std::vector<std::shared_ptr<ZelJHFixButton>> out;
        for (const auto& v : chooser.scrollView()->subviews())
            if (auto b = std::dynamic_pointer_cast<ZelJHFixButton>(v)) out.push_back(b);
        return out;
    }
    // A prop with no mid maps to an empty string.
    static std::vector<std::string> mids(const std::vector<std::shared_ptr<Optional_Gift>>& list) {
        std::vector<std::string> out;
        for (const auto& p : list) out.push_back(p->mid.value_or(""));
        return out;
    }
};

TEST_F(OptionalGiftTest, PropsLieThreeToALineAndTheContentGrowsByLines) {
    struct Case {
        bool portrait;
        int count;
        long lines;
    } cases[] = {{true, 2, 1}, {true, 3, 2}, {true, 7, 3}, {false, 2, 1}, {false, 7, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + (c.portrait ? " portrait" : " landscape"));
        // The skin is set before the chooser is made, because the strip height checked next is
        // taken from it: 145 in portrait, 150 in landscape.
        c.portrait ? portrait() : landscape();
        auto chooser = ui::make<ZelJHOptionalGiftView>();
        EXPECT_EQ(chooser->scrollView()->frame().size.height, ZelJHScale(c.portrait ? 145 : 150));
        auto list = props(c.count);
        chooser->setGiftArray(list);
        auto shown = tiles(*chooser);
        // The assertion ends the case before shown[i] could be read out of range.
        ASSERT_EQ(shown.size(), static_cast<std::size_t>(c.count));
        for (int i = 0; i < c.count; ++i) {
            // Tiles are 50 by 65 at steps of 93 across and 75 down, all scaled; tile 5 sits at
            // (186, 75) before scaling.
            EXPECT_EQ(shown[i]->frame(),
                      (ui::Rect{ZelJHScale((i % 3) * 93.0), ZelJHScale((i / 3) * 75.0), ZelJHScale(50), ZelJHScale(65)}));
            EXPECT_EQ(shown[i]->model(), list[i]);
            EXPECT_EQ(list[i]->state, 2);  // shown as chosen, in the caller's own list
            EXPECT_EQ(nameOf(shown[i]->iconBg()->image()), "ZelFUNSDK.bundle/gifts/time_ptopsbg");
            EXPECT_FALSE(shown[i]->num()->isHidden());
        }
        // Content height is lines times 72 in portrait or 93 in landscape, scaled; 7 props in
        // landscape give 3 × 93 = 279.
        EXPECT_DOUBLE_EQ(chooser->scrollView()->contentSize().height, ZelJHScale(c.lines * (c.portrait ? 72 : 93)));
        // A new list replaces the grid.
        chooser->setGiftArray(props(1));
        // Only the new single tile is left, so the old tiles are removed, not added to.
        EXPECT_EQ(tiles(*chooser).size(), 1u);
    }
}

// One chooser is shown three times and closed three ways: a tile tap, the close button and a
// logout; only the tile tap calls the choose block.
TEST_F(OptionalGiftTest, ATapHandsThePropBackTheCloseButtonDoesNotAndTheCoverDoesNothing) {
    portrait();
    auto chooser = ui::make<ZelJHOptionalGiftView>();
    std::vector<std::string> chosen;
    auto list = props(3);
    chooser->setGiftArray(list);
    // The block records each handed-back mid, so the later checks can count choices.
    chooser->setChooseBlock([&](const std::shared_ptr<Optional_Gift>& p) { chosen.push_back(p->mid.value_or("")); });
    chooser->show();
    // show puts the chooser, its cover and its close button straight on the window, with the
    // chooser centred on it.
    EXPECT_EQ(chooser->superview(), window.get());
    EXPECT_EQ(chooser->coverView()->superview(), window.get());
    EXPECT_EQ(chooser->closeBtn()->superview(), window.get());
    EXPECT_EQ(chooser->center(), window->center());
    const ui::Rect f = chooser->frame();
    // The close button is 36 square, 40 in from the chooser's right edge and 10 above its top, so
    // it overlaps the top-right corner.
    EXPECT_EQ(chooser->closeBtn()->frame(), (ui::Rect{f.origin.x + f.size.width - ZelJHScale(40),
                                                      f.origin.y - ZelJHScale(10), ZelJHScale(36), ZelJHScale(36)}));

    // Point (3, 3) lies outside the centred chooser and so on the cover; the chooser must stay and
    // nothing is chosen.
    driver.tapAt({3, 3});  // the dimmed area
    settle();
    EXPECT_EQ(chooser->superview(), window.get());
    EXPECT_TRUE(chosen.empty());

    // Tapping the second tile hands back m1 and removes all three views at once.
    driver.tap(tiles(*chooser)[1]);
    EXPECT_EQ(chosen, std::vector<std::string>{"m1"});
    EXPECT_FALSE(chooser->superview());
    EXPECT_FALSE(chooser->coverView()->superview());
    EXPECT_FALSE(chooser->closeBtn()->superview());

    chooser->setGiftArray(list);  // the row reuses its chooser
    chooser->show();
    // The close button removes the views but leaves the count at the one earlier choice.
    driver.tap(chooser->closeBtn());
    EXPECT_EQ(chosen.size(), 1u);
    EXPECT_FALSE(chooser->superview());
    EXPECT_FALSE(chooser->coverView()->superview());

    // A logout closes it with the mall's windows, without a choice.
    chooser->show();
    // settle lets any deferred teardown after the logout run before the views are checked.
    sdk().props_logout();
    settle();
    EXPECT_EQ(chosen.size(), 1u);
    EXPECT_FALSE(chooser->superview());
    EXPECT_FALSE(chooser->coverView()->superview());
    EXPECT_FALSE(chooser->closeBtn()->superview());
}

// The row reuses its chooser: one scrolled to its last line and closed by a choice opens
// again at its first line, in the skin of the moment, and a tap on the first prop takes it
// (it hit the dimmed cover while that line lay scrolled out of view).
TEST_F(OptionalGiftTest, AReopenedChooserStartsAtItsFirstLineInEitherSkin) {
    // Each pass opens in one skin, then reopens the same chooser in the other.
    for (bool portraitFirst : {true, false}) {
        SCOPED_TRACE(portraitFirst ? "portrait, then landscape" : "landscape, then portrait");
        portraitFirst ? portrait() : landscape();
        auto chooser = ui::make<ZelJHOptionalGiftView>();
        std::vector<std::string> chosen;
        chooser->setChooseBlock([&](const std::shared_ptr<Optional_Gift>& p) { chosen.push_back(p->mid.value_or("")); });
        // Twelve props fill four lines, more than the strip shows, so it can scroll.
        chooser->setGiftArray(props(12));
        chooser->show();
        auto& strip = *chooser->scrollView();
        // Layout builds the visible tiles; the assertion before the tap checks that tile 11 was
        // built.
        driver.layout();
        // Scrolled down to the last prop's line, which is tapped.
        const double lastLine = strip.frameOfTile(11).minY();
        // The offset is clamped to content height minus visible height, so it never scrolls past
        // the end.
        strip.setContentOffset({0, std::min(lastLine, strip.contentSize().height - strip.bounds().height())});
        driver.layout();
        // Without a positive offset the reopen check would prove nothing.
        ASSERT_GT(strip.contentOffset().y, 0);
        ASSERT_TRUE(strip.builtTiles().count(11));
        driver.tap(strip.builtTiles().at(11));
        ASSERT_EQ(chosen, std::vector<std::string>{"m11"});
        EXPECT_FALSE(chooser->superview());

        // Opened again, in the other skin, with what is left.
        portraitFirst ? landscape() : portrait();
        // Fresh props m0 … m10 at state 3, the picked m11 dropped.
        auto left = props(12);
        left.pop_back();
        chooser->setGiftArray(left);
        chooser->show();
        driver.layout();
        EXPECT_EQ(strip.contentOffset(), (ui::Point{0, 0}));
        EXPECT_EQ(strip.frame().size.height, ZelJHScale(portraitFirst ? 150 : 145)) << "the grid of the skin now";
        // The chooser is 320 by 230 scaled whichever skin it opens in.
        EXPECT_EQ(chooser->frame().size, (ui::Size{ZelJHScale(320), ZelJHScale(230)}));
        ASSERT_TRUE(strip.builtTiles().count(0));
        auto tile = std::dynamic_pointer_cast<ZelJHFixButton>(strip.builtTiles().at(0));
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->model(), left.front());
        // The tile's bounds in strip coordinates; the strip's bounds minY is its scroll offset.
        const ui::Rect shown = tile->convertRectToView(tile->bounds(), &strip);
        EXPECT_GE(shown.minY(), strip.bounds().minY()) << "the first line shows whole";
        auto hit = driver.tap(tile);
        // The hit view must be the tile or inside it, not the cover.
        EXPECT_TRUE(hit && (hit == tile || hit->isDescendantOfView(tile.get())));
        EXPECT_EQ(chosen, (std::vector<std::string>{"m11", "m0"}));
        EXPECT_FALSE(chooser->coverView()->superview());
    }
}

// freeGifts, recordChoice and allChosen work on the package alone, keyed by slot tag.
TEST_F(OptionalGiftTest, ThePackagesChoicesDecideWhatIsOfferedAndWhenNothingIsLeft) {
    mall::TLList package;
    package.is_all_fixed = 1;
    package.optional_num = 3;
    package.optional_gift = props(3);
    // With three slots and nothing recorded, all three props are free, in list order.
    EXPECT_EQ(mids(ZelJHOptionalGiftView::freeGifts(package)), (std::vector<std::string>{"m0", "m1", "m2"}));

    // Slot tag 100 is stored under the string key "100" in temporaryDic.
    ZelJHOptionalGiftView::recordChoice(package, 100, package.optional_gift[0]);
    EXPECT_EQ(mids(ZelJHOptionalGiftView::freeGifts(package)), (std::vector<std::string>{"m1", "m2"}));
    // Choosing again for a slot replaces its prop, which is free again.
    ZelJHOptionalGiftView::recordChoice(package, 100, package.optional_gift[1]);
    EXPECT_EQ(package.temporaryDic.size(), 1u);
    EXPECT_EQ(package.temporaryDic.at("100"), package.optional_gift[1]);
    EXPECT_EQ(package.optional_gift[1]->state, 2);
    EXPECT_EQ(mids(ZelJHOptionalGiftView::freeGifts(package)), (std::vector<std::string>{"m0", "m2"}));
    // Only one slot of three is filled.
    EXPECT_FALSE(ZelJHOptionalGiftView::allChosen(package));

    ZelJHOptionalGiftView::recordChoice(package, 101, package.optional_gift[0]);
    ZelJHOptionalGiftView::recordChoice(package, 102, package.optional_gift[2]);
    // Three distinct slots hold three distinct props, so none is free and all are chosen.
    EXPECT_TRUE(ZelJHOptionalGiftView::freeGifts(package).empty());
    EXPECT_TRUE(ZelJHOptionalGiftView::allChosen(package));
    package.is_all_fixed = 0;  // a package without choices never runs out
    EXPECT_FALSE(ZelJHOptionalGiftView::allChosen(package));
}

}  // namespace
}  // namespace malltest
