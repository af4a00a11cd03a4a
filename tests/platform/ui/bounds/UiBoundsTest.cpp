// Outside text of any length on the platform's message views and labels: alerts stay on
// the screen with their buttons reachable, toasts and HUDs keep to a few lines, labels lay
// out only what they show, and a label too large for one text picture still draws.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../UiTest.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/Alert.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/render/ViewRenderer.h"

using namespace ui;

namespace {

// 100 kB of text without a line break (ASCII words and CJK, as a server might send).
std::string longText() {
    std::string text;
    while (text.size() < 100 * 1024) text += "refused 订单已被拒绝 ";
    return text;
}

// The view's frame in the coordinates of its window (which covers the screen).
Rect onScreen(const View& view) {
    return view.convertRectToView(view.bounds(), nullptr);
}

bool inside(const Rect& r, const Rect& area) {
    return r.origin.x >= area.origin.x - 1e-6 && r.origin.y >= area.origin.y - 1e-6 &&
           r.maxX() <= area.maxX() + 1e-6 && r.maxY() <= area.maxY() + 1e-6;
}

// Counts the bytes of text the measurer is asked to break into lines.
class CountingMeasurer : public FixedWidthTextMeasurer {
public:
    std::vector<std::string> breakLines(const std::string& text, const Font& font, double maxWidth,
                                        LineBreakMode mode) override {
        bytesBroken += text.size();
        return FixedWidthTextMeasurer::breakLines(text, font, maxWidth, mode);
    }
    std::size_t bytesBroken = 0;
};

class UiBoundsTest : public uitest::UiTest {
protected:
    void turn(InterfaceOrientation orientation) {
        DeviceProfile profile = Screen::main().profile();
        profile.orientation = orientation;
        Screen::main().setProfile(profile);
    }
    // A phone with a cutout held so: the cutout at the top in portrait, at the sides in
    // landscape, the home indicator below.
    void turnPhoneWithCutout(InterfaceOrientation orientation) {
        DeviceProfile profile = Screen::main().profile();
        profile.screenWidth = 375;
        profile.screenHeight = 812;
        profile.orientation = orientation;
        profile.safeAreaInsets = orientation == InterfaceOrientation::Portrait ? EdgeInsets{44, 0, 34, 0}
                                                                               : EdgeInsets{0, 44, 21, 44};
        Screen::main().setProfile(profile);
    }
    // The screen less its safe-area insets.
    static Rect safeScreen() {
        Rect screen = Screen::main().bounds();
        EdgeInsets safe = Screen::main().safeAreaInsets();
        return {safe.left, safe.top, screen.size.width - safe.left - safe.right,
                screen.size.height - safe.top - safe.bottom};
    }
};

TEST_F(UiBoundsTest, AlertsWithAHundredKilobytesStayOnScreenAndTheirButtonsWork) {
    const std::string text = longText();
    for (auto orientation : {InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeLeft}) {
        SCOPED_TRACE(interfaceOrientationName(orientation));
        turn(orientation);
        auto window = makeWindow();

        struct Delegate : AlertViewDelegate {
            std::vector<long> clicked;
            void alertViewClickedButtonAtIndex(AlertView&, long index) override { clicked.push_back(index); }
        };
        auto delegate = std::make_shared<Delegate>();
        auto view = make<AlertView>("提示", text, delegate, "取消", std::vector<std::string>{"确定"});
        view->show();

        auto controller = AlertController::create(text, text);
        bool ran = false;
        controller->addAction({"好的", AlertAction::Style::Default, [&](const AlertAction&) { ran = true; }});
        controller->addTextField();
        controller->show();
        driver.layout();

        for (View* panel : {static_cast<View*>(view.get()), static_cast<View*>(controller.get())}) {
            EXPECT_TRUE(inside(onScreen(*panel), safeScreen())) << panel->className();
            // The text scrolls in an area above the buttons; the buttons lie on the panel.
            auto area = std::dynamic_pointer_cast<ScrollView>(panel->subviews().front());
            ASSERT_TRUE(area);
            EXPECT_GT(area->contentSize().height, area->bounds().size.height);
            for (const auto& sub : panel->subviews())
                EXPECT_TRUE(inside(onScreen(*sub), onScreen(*panel))) << sub->className();
        }
        EXPECT_TRUE(inside(onScreen(*controller->textFields()[0]), safeScreen()));

        // The front alert's button, then the one behind.
        EXPECT_TRUE(driver.tapText("好的"));
        EXPECT_TRUE(ran);
        EXPECT_TRUE(driver.tapText("确定"));
        EXPECT_EQ(delegate->clicked, std::vector<long>{1});
        EXPECT_TRUE(AlertRecorder::shared().visibleAlerts().empty());
    }
}

TEST_F(UiBoundsTest, ShortAlertsKeepTheirNaturalSize) {
    auto window = makeWindow();
    auto alert = AlertController::create("提示", "网络错误");
    alert->addAction({"确定", AlertAction::Style::Default, nullptr});
    alert->show();
    driver.layout();
    auto area = std::dynamic_pointer_cast<ScrollView>(alert->subviews().front());
    ASSERT_TRUE(area);
    EXPECT_EQ(area->contentSize().height, area->bounds().size.height);
    // Title, message (each rounded up, 4 apart) and one button: 20 + 21 + 4 + 16 + 4 + 16 + 44.
    EXPECT_EQ(alert->frame().size.height, 125);
}

// In either orientation, a long toast and a long HUD message keep to their lines and lie
// within the safe area (clear of the cutout at a side in landscape).
TEST_F(UiBoundsTest, ToastsAndHudMessagesKeepToTheirLines) {
    const std::string text = longText();
    const double lines = HUDView::kMaxTextLines;
    for (auto orientation : {InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeLeft}) {
        SCOPED_TRACE(interfaceOrientationName(orientation));
        turnPhoneWithCutout(orientation);
        auto window = makeWindow();
        Toast::show(text);
        HUD::showErrorWithStatus(text);
        std::vector<std::shared_ptr<HUDView>> shown;
        for (const auto& v : driver.findAllByClass("HUDView"))
            shown.push_back(std::dynamic_pointer_cast<HUDView>(v));
        ASSERT_EQ(shown.size(), 2u);
        for (const auto& hud : shown) {
            SCOPED_TRACE(hud->kind());
            const double lineHeight = hud->kind() == "toast" ? 14 * 1.2 : 15 * 1.2;
            EXPECT_LE(hud->frame().size.height, std::ceil(lines * lineHeight) + 24);
            EXPECT_TRUE(inside(onScreen(*hud), safeScreen()));
            EXPECT_EQ(hud->text(), text);
        }
        // The message goes by itself after the longest time a message stays.
        advance(5.01);
        EXPECT_FALSE(HUD::isVisible());
        for (const auto& hud : shown) hud->removeFromSuperview();
    }
}

// Held in landscape, a refusal of 400 characters is taller than the alert's room: its text
// area shows whole lines of it, never one cut through, and a scroll bar beside it says more
// follows; scrolled to the end, the last line shows whole and the bar has come down. A
// short message shows whole, without a bar.
TEST_F(UiBoundsTest, ALongAlertMessageShowsWholeLinesAndScrolls) {
    turnPhoneWithCutout(InterfaceOrientation::LandscapeLeft);
    auto window = makeWindow();
    std::string refusal;
    while (foundation::utf16::length(refusal) < 400) refusal += "该小号因违反平台规则已被限制登录，";
    auto alert = AlertController::create("提示", refusal);
    alert->addAction({"确定", AlertAction::Style::Default, nullptr});
    alert->show();
    driver.layout();
    EXPECT_TRUE(inside(onScreen(*alert), safeScreen()));
    auto area = std::dynamic_pointer_cast<ScrollView>(alert->subviews().front());
    ASSERT_TRUE(area);
    ASSERT_GT(area->contentSize().height, area->bounds().size.height) << "the message scrolls";
    const double line = 13 * 1.2;
    std::shared_ptr<View> message, bar;
    for (const auto& sub : area->subviews())
        if (auto l = std::dynamic_pointer_cast<Label>(sub); l && l->text() == refusal) message = l;
    for (const auto& sub : alert->subviews())
        if (sub->className() == "View") bar = sub;
    ASSERT_TRUE(message && bar);
    // The lines lie in the middle of the message's height.
    const Rect m = message->frame();
    const double firstLine = m.minY() + (m.size.height - std::round(m.size.height / line) * line) / 2;
    const double linesShown = (area->bounds().size.height - firstLine) / line;
    EXPECT_NEAR(linesShown, std::round(linesShown), 1e-6) << "a line cut through at the area's foot";
    EXPECT_GE(linesShown, 3);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_TRUE(inside(onScreen(*bar), onScreen(*alert)));
    EXPECT_GE(bar->frame().minX(), area->frame().maxX()) << "beside the text, not over it";
    EXPECT_NEAR(bar->frame().minY(), area->frame().minY(), 1e-6);

    area->setContentOffset(area->maximumContentOffset());
    const double lastLineEnd = m.maxY() - (m.size.height - std::round(m.size.height / line) * line) / 2;
    EXPECT_LE(lastLineEnd, area->bounds().maxY() + 1e-6) << "the last line shows whole";
    EXPECT_NEAR(bar->frame().maxY(), area->frame().maxY(), 1e-6);
    alert->dismiss();

    auto brief = AlertController::create("提示", "网络错误");
    brief->addAction({"确定", AlertAction::Style::Default, nullptr});
    brief->show();
    driver.layout();
    for (const auto& sub : brief->subviews())
        if (sub->className() == "View") EXPECT_TRUE(sub->isHidden());
}

TEST_F(UiBoundsTest, LabelsBreakOnlyTheTextTheyShow) {
    auto counting = std::make_shared<CountingMeasurer>();
    TextMeasurer::install(counting);
    const std::string text = longText();

    auto capped = make<Label>(Rect{0, 0, 200, 0});
    capped->setNumberOfLines(3);
    capped->setFont(Font::systemFont(10));
    capped->setText(text);
    const Size size = capped->sizeThatFits({200, 0});
    EXPECT_NEAR(size.height, 3 * 12, 1e-9);
    EXPECT_LE(size.width, 200);
    capped->setFrame({{0, 0}, size});
    auto lines = capped->displayedLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines.back().substr(lines.back().size() - 3), "\xE2\x80\xA6");
    EXPECT_TRUE(capped->isTruncated());

    // Any number of lines in a bounded box: the box's lines.
    auto boxed = make<Label>(Rect{0, 0, 200, 60});
    boxed->setNumberOfLines(0);
    boxed->setFont(Font::systemFont(10));
    boxed->setText(text);
    EXPECT_EQ(boxed->displayedLines().size(), 5u);

    EXPECT_LT(counting->bytesBroken, 20u * 1024) << "the whole text was broken into lines";
}

// The picture's pixels: whether any is not fully transparent.
bool drawsSomething(const Image& image) {
    const auto& px = image.pixels();
    for (std::size_t i = 3; i < px.size(); i += 4)
        if (px[i]) return true;
    return false;
}

TEST_F(UiBoundsTest, LabelsTooLargeForOnePictureDrawTheirLeadingPart) {
    auto window = makeWindow();
    // A column of 3,000 lines and a line of 20,000 characters, each sized to fit.
    std::string column;
    for (int i = 0; i < 3000; ++i) column += "第" + std::to_string(i) + "行\n";
    auto tall = make<Label>(Rect{10, 10, 0, 0});
    tall->setNumberOfLines(0);
    tall->setText(column);
    tall->sizeToFit();
    auto wide = make<Label>(Rect{10, 200, 0, 0});
    wide->setText(std::string(20000, 'W'));
    wide->sizeToFit();
    window->addSubview(tall);
    window->addSubview(wide);
    ASSERT_GT(tall->bounds().size.height * 2, 8192);
    ASSERT_GT(wide->bounds().size.width * 2, 8192);

    ViewRenderer renderer(2);
    renderer.update();
    std::vector<const DrawOp*> pictures;
    for (const auto& op : renderer.ops())
        if (op.kind == DrawOp::Kind::Image) pictures.push_back(&op);
    ASSERT_EQ(pictures.size(), 2u);
    for (const DrawOp* op : pictures) {
        EXPECT_LE(op->image->pixelWidth(), 8192);
        EXPECT_LE(op->image->pixelHeight(), 8192);
        EXPECT_LE(double(op->image->pixelWidth()) * op->image->pixelHeight(), 4096.0 * 4096.0);
        // Drawn where the label's top left part lies, at the picture's own size.
        EXPECT_EQ(op->rect.origin, (Point{0, 0}));
        EXPECT_NEAR(op->rect.size.width, op->image->pixelWidth() / 2.0, 1e-9);
        EXPECT_NEAR(op->rect.size.height, op->image->pixelHeight() / 2.0, 1e-9);
        EXPECT_TRUE(drawsSomething(*op->image));
    }
}

}  // namespace
