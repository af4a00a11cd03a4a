// The shared views: the prop button's badge and name, the prop tip's texts, placement and
// life, the reward popup's row and buttons, and the rule popup's scrolling text.
#include <cmath>

#include "platform/ui/Font.h"
#include "platform/ui/TestDriver.h"
#include "sdk/mall/boot/MallBootFixture.h"
#include "sdk/mall/core/views/ZelCommonGiftView.h"
#include "sdk/mall/core/views/ZelFloatTipView.h"
#include "sdk/mall/core/views/ZelJHPropsButton.h"
#include "sdk/mall/core/views/ZelJHVoucherRuleView.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace malltest {
namespace {

using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;

std::shared_ptr<mall::Items> item(const std::string& name, long amount, const std::string& desc = "d",
                                  const std::string& icon = "") {
    auto i = std::make_shared<mall::Items>();
    i->name = name;
    i->amount = amount;
    i->desc = desc;
    i->icon = icon;
    return i;
}

class ViewsTest : public MallBootTest {
protected:
    void SetUp() override {
        MallBootTest::SetUp();
        // Exact text widths: half the point size per ASCII character.
        ui::TextMeasurer::install(std::make_shared<ui::FixedWidthTextMeasurer>());
        landscape();
    }
    void TearDown() override {
        ui::TextMeasurer::install(nullptr);
        MallBootTest::TearDown();
    }
    static void landscape() {
        ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
    }
    static void portrait() { ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::Portrait); }
    bool inWindow(const ui::View& view) const { return view.window() != nullptr; }
};

TEST_F(ViewsTest, PropButtonFitsItsBadgeToTheAmount) {
    auto L = ZelJHLandscapeScale;
    auto button = mall::ZelJHPropsButton::create();
    // A short amount: the badge ends at the picture background's right edge.
    button->setModel(item("元宝", 5, "d", "https://cdn.example/a.png"));
    double w = std::ceil(L(9) / 2);
    EXPECT_DOUBLE_EQ(button->num()->frame().minX(), L(34) - w);
    EXPECT_DOUBLE_EQ(button->num()->frame().maxX(), L(40));
    EXPECT_EQ(button->num()->text(), "5");
    EXPECT_EQ(button->name()->text(), "元宝");
    EXPECT_DOUBLE_EQ(button->name()->frame().size.width, L(56));
    EXPECT_EQ(button->icon()->imageURL(), "https://cdn.example/a.png");
    EXPECT_TRUE(button->maskingIcon()->isHidden());
    // The widest amount that shows whole: the badge is capped at 40 and starts left of the
    // background.
    button->setModel(item("元宝", 12345678));
    EXPECT_EQ(button->num()->text(), "12345678");
    EXPECT_DOUBLE_EQ(button->num()->frame().size.width, L(40));
    EXPECT_LT(button->num()->frame().minX(), 0);
    // An item without a picture takes the old one's URL away, so a late picture goes unused.
    EXPECT_EQ(button->icon()->imageURL(), "");
    // Longer amounts read in their units, cut, within the badge (a 15-digit reward too),
    // in both layouts; amount 0 still shows.
    struct Case {
        long amount;
        const char* text;
    } cases[] = {{123456789, "1.2亿"}, {999999999999999, "999万亿"}, {0, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        for (bool compact : {false, true}) {
            if (compact) button->bindModel(item("x", c.amount));
            else button->setModel(item("x", c.amount));
            EXPECT_EQ(button->num()->text(), c.text);
            EXPECT_FALSE(button->num()->isHidden());
            EXPECT_FALSE(button->num()->isTruncated());
            EXPECT_LE(button->num()->intrinsicContentSize().width, button->num()->frame().size.width);
        }
    }
    // The text as the screens measure it: a long amount still on one line, within its badge.
    ui::TextMeasurer::install(nullptr);
    for (bool compact : {false, true}) {
        if (compact) button->bindModel(item("x", 999999999999999));
        else button->setModel(item("x", 999999999999999));
        EXPECT_EQ(button->num()->displayedLines().size(), 1u);
        EXPECT_FALSE(button->num()->isTruncated()) << button->num()->text();
        EXPECT_LE(ui::TextMeasurer::current().lineWidth(button->num()->text(), button->num()->font()),
                  button->num()->frame().size.width);
    }
    // No item: no badge, no made-up 0.
    button->setModel(nullptr);
    EXPECT_TRUE(button->num()->isHidden());
}

TEST_F(ViewsTest, CompactPropButtonIsTheSameInBothOrientations) {
    auto button = mall::ZelJHPropsButton::create();
    button->bindModel(item("一个很长的道具名字", 99));
    ui::Rect name = button->name()->frame(), num = button->num()->frame();
    portrait();
    button->bindModel(item("一个很长的道具名字", 99));
    EXPECT_EQ(button->name()->frame(), name);
    EXPECT_EQ(button->num()->frame(), num);
    EXPECT_DOUBLE_EQ(num.size.height, 10);
    EXPECT_DOUBLE_EQ(name.minX(), ZelJHPortraitScale(2));
    EXPECT_DOUBLE_EQ(num.maxX(), ZelJHPortraitScale(40));
    EXPECT_EQ(name.size.width, ZelJHPortraitScale(48));
}

TEST_F(ViewsTest, TipTitlesAndSize) {
    auto L = ZelJHLandscapeScale;
    struct Case {
        long type;
        const char* title;
    } cases[] = {{0, "元宝 * 5"}, {12, "元宝 * 5"}, {15, "元宝"}};
    for (const Case& c : cases) {
        auto tip = mall::ZelFloatTipView::create();
        tip->setType(c.type);
        tip->setModel(item("元宝", 5));
        EXPECT_EQ(tip->titleLabel()->text(), c.title);
        EXPECT_EQ(tip->frame().origin, (ui::Point{0, 0}));
        EXPECT_DOUBLE_EQ(tip->frame().size.width, L(157));
    }
    // A longer description grows the bubble in height only.
    auto tip = mall::ZelFloatTipView::create();
    tip->setModel(item("元宝", 5, "one"));
    double oneLine = tip->frame().size.height;
    tip->setModel(item("元宝", 5, "one\ntwo\nthree"));
    EXPECT_GT(tip->frame().size.height, oneLine);
    EXPECT_DOUBLE_EQ(tip->frame().size.width, L(157));
    // A milestone's tip shows its title and description.
    auto milestone = std::make_shared<mall::ZelJHShopCoinModel>();
    milestone->gift_title = "豪华礼包";
    milestone->gift_desc = "第四天";
    tip->setCoinmodel(milestone);
    EXPECT_EQ(tip->titleLabel()->text(), "豪华礼包");
    EXPECT_EQ(tip->descLabel()->text(), "第四天");
}

TEST_F(ViewsTest, TipsArePlacedByTheFeaturesRule) {
    auto host = ui::make<ui::View>(ui::Rect{0, 0, 2000, 2000});
    window->addSubview(host);
    auto touched = ui::make<ui::View>();
    host->addSubview(touched);
    auto show = [&](ui::Rect at, mall::ZelFloatTipView::Placement placement, double k) {
        touched->setFrame(at);
        auto tip = mall::ZelFloatTipView::create();
        tip->setModel(item("元宝", 5));
        tip->showInHost(host, *touched, placement, k);
        return tip;
    };
    using P = mall::ZelFloatTipView::Placement;
    auto L = ZelJHLandscapeScale;
    auto Pt = ZelJHPortraitScale;
    // Beside: to the right; near the bottom the tip's bottom edge sits at 367.
    auto tip = show({100, 50, 40, 40}, P::Beside, 0);
    double w = tip->frame().size.width, h = tip->frame().size.height;
    EXPECT_EQ(tip->frame(), (ui::Rect{100 + L(55), 50, w, h}));
    tip = show({100, L(360), 40, 40}, P::Beside, 0);
    EXPECT_DOUBLE_EQ(tip->frame().maxY(), L(367));
    // Above, on the portrait canvas: kept inside 375 x 667, then moved by the offset.
    portrait();
    tip = show({30, 40, 40, 40}, P::Above, 55);
    w = tip->frame().size.width;
    h = tip->frame().size.height;
    EXPECT_EQ(tip->frame(), (ui::Rect{30 - Pt(55), 40 - Pt(55), w, h}));
    tip = show({Pt(370), Pt(660), 40, 40}, P::Above, 20);
    EXPECT_EQ(tip->frame(), (ui::Rect{Pt(375) - w - Pt(20), Pt(667) - h - Pt(20), w, h}));

    // The point shows the tip's own prop: under the bubble at the prop's middle, a tip moved
    // left by the screen's edge or by a small offset included (kept off the bubble's rounded
    // corners); beside a prop, at the bubble's left edge level with the prop's middle.
    auto pointAt = [&](mall::ZelFloatTipView& shown) {
        const auto& point = shown.pointer();
        EXPECT_FALSE(point->isHidden());
        return point->convertRectToView(point->bounds(), host.get());
    };
    struct Case {
        ui::Rect prop;
        double k;
    } above[] = {{{30, 80, 45, 65}, 55}, {{Pt(280), 200, 45, 65}, 20}, {{Pt(266), 200, 50, 65}, 40}};
    for (const Case& c : above) {
        SCOPED_TRACE(c.prop.origin.x);
        tip = show(c.prop, P::Above, c.k);
        const ui::Rect point = pointAt(*tip);
        EXPECT_NEAR(point.midX(), c.prop.midX(), 1e-6);
        EXPECT_NEAR(point.minY(), tip->frame().maxY() - Pt(2), 1e-6);  // under the bubble
        EXPECT_GT(point.maxY(), tip->frame().maxY());
    }
    landscape();
    tip = show({100, 50, 40, 40}, P::Beside, 0);
    ui::Rect point = pointAt(*tip);
    EXPECT_NEAR(point.midY(), 70, 1e-6);
    EXPECT_LT(point.minX(), tip->frame().minX());  // out of its left edge, toward the prop
    EXPECT_GT(point.minX(), 140);
    // Beside a prop near the host's right edge: on its left, as far from it, pointing right.
    tip = show({1900, 50, 40, 40}, P::Beside, 0);
    EXPECT_DOUBLE_EQ(tip->frame().maxX(), 1900 - (L(55) - 40));
    point = pointAt(*tip);
    EXPECT_NEAR(point.midY(), 70, 1e-6);
    EXPECT_GT(point.maxX(), tip->frame().maxX());
    EXPECT_LT(point.maxX(), 1900);
    portrait();

    // Each tip replaces the host's earlier one; each goes 3 s after it was shown.
    int tips = 0;
    for (const auto& sub : host->subviews()) tips += std::dynamic_pointer_cast<mall::ZelFloatTipView>(sub) ? 1 : 0;
    EXPECT_EQ(tips, 1);
    advance(2.0);
    auto second = show({30, 40, 40, 40}, P::Above, 20);
    EXPECT_FALSE(tip->superview());
    advance(1.0);  // the first tip's removal finds it gone already
    EXPECT_TRUE(second->superview());
    advance(2.0);
    EXPECT_FALSE(second->superview());
}

TEST_F(ViewsTest, PortraitTipsNeedAnOpenWindowToHostThem) {
    portrait();
    EXPECT_FALSE(mall::ZelFloatTipView::portraitHost("1"));
    auto tip = mall::ZelFloatTipView::create();
    tip->setModel(item("元宝", 5));
    tip->showInHost(mall::ZelFloatTipView::portraitHost("1"), *window, mall::ZelFloatTipView::Placement::Above, 55);
    EXPECT_FALSE(tip->superview());
    // A portrait gift centre open on the host window hosts them; a discount window does not.
    auto gifts = ui::make<RecordingWindow>("1", true);
    auto discount = ui::make<RecordingWindow>("3", true);
    window->addSubview(gifts);
    window->addSubview(discount);
    EXPECT_EQ(mall::ZelFloatTipView::portraitHost("1").get(), gifts.get());
    EXPECT_EQ(mall::ZelFloatTipView::portraitHost("3").get(), discount.get());
    EXPECT_FALSE(mall::ZelFloatTipView::portraitHost("2"));
}

TEST_F(ViewsTest, RewardPopupListsItsRewardsInARow) {
    auto L = ZelJHLandscapeScale;
    auto popup = mall::ZelCommonGiftView::create();
    std::vector<std::shared_ptr<mall::Items>> six;
    for (int i = 0; i < 6; ++i) six.push_back(item("道具" + std::to_string(i), i + 1));
    popup->binData(six);
    const auto& row = popup->scrollView()->subviews();
    ASSERT_EQ(row.size(), 6u);
    for (std::size_t i = 0; i < row.size(); ++i) {
        EXPECT_DOUBLE_EQ(row[i]->frame().minX(), L(60.0 * static_cast<double>(i)));
        EXPECT_FALSE(row[i]->isUserInteractionEnabled());
    }
    EXPECT_DOUBLE_EQ(popup->scrollView()->contentSize().width, L(360));
    EXPECT_DOUBLE_EQ(popup->scrollView()->frame().size.width, L(300));
    EXPECT_EQ(popup->content()->text(), "恭喜获得丰厚奖励, 请前往邮件查收。");
    // Binding again replaces the row.
    popup->binData({item("a", 1), item("b", 2)});
    EXPECT_EQ(popup->scrollView()->subviews().size(), 2u);
    popup->binData({});
    EXPECT_TRUE(popup->scrollView()->subviews().empty());
    EXPECT_DOUBLE_EQ(popup->scrollView()->contentSize().width, 0);
}

TEST_F(ViewsTest, OnlyTheRewardPopupsConfirmRunsItsBlock) {
    struct Case {
        const char* name;
        bool confirm;
        bool runs;
    } cases[] = {{"confirm", true, true}, {"close", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto popup = mall::ZelCommonGiftView::create();
        popup->binData({item("a", 1)});
        bool ran = false, shownWhenRun = false;
        popup->setCloseBlock([&] {
            ran = true;
            shownWhenRun = popup->superview() != nullptr;
        });
        popup->show();
        ASSERT_TRUE(inWindow(*popup));
        EXPECT_DOUBLE_EQ(popup->frame().size.width, ZelJHLandscapeScale(360));
        ui::TestDriver().tap(c.confirm ? popup->sureBtn() : popup->closeBtn());
        EXPECT_EQ(ran, c.runs);
        if (c.runs) EXPECT_TRUE(shownWhenRun);
        settle();
        EXPECT_FALSE(popup->superview());
        EXPECT_FALSE(popup->coverView()->superview());
    }
    // The rule popup's buttons only close it.
    for (bool confirm : {true, false}) {
        auto rules = mall::ZelJHVoucherRuleView::create();
        bool ran = false;
        rules->setCloseBlock([&] { ran = true; });
        rules->show();
        ui::TestDriver().tap(confirm ? rules->sureBtn() : rules->closeBtn());
        settle();
        EXPECT_FALSE(ran);
        EXPECT_FALSE(rules->superview());
    }
}

TEST_F(ViewsTest, RulePopupScrollsALongText) {
    auto rules = mall::ZelJHVoucherRuleView::create();
    std::string text;
    for (int i = 0; i < 40; ++i) text += "第" + std::to_string(i) + "条规则\n";
    rules->setContentString(text);
    rules->show();
    ui::Size size = rules->frame().size;
    EXPECT_GT(rules->content()->contentSize().height, rules->content()->frame().size.height);
    EXPECT_EQ(rules->frame().size, size);
    EXPECT_EQ(rules->frame().size, (ui::Size{ZelJHLandscapeScale(360), ZelJHLandscapeScale(286)}));
    EXPECT_EQ(rules->content()->text(), text);
    EXPECT_FALSE(rules->content()->isEditable());
}

}  // namespace
}  // namespace malltest
