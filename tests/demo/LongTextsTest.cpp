// Screens holding long server data, read from their pixels with the layout check and the
// letters' masks, measured with the platform's own text layout as the app measures: a price
// of any length shows whole on its button.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/LayoutCheck.h"
#include "app/ScreenPixels.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiTest.h"
#include "sdk/mall/core/models/ResourceHallModels.h"
#include "sdk/mall/hall/ZelSponsorVIPPropsCell.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace {

class LongTextsTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The platform's text layout: what the screen draws is what the views measure.
        ui::TextMeasurer::install(nullptr);
    }
    void holdInLandscape() {
        auto profile = ui::Screen::main().profile();
        profile.orientation = ui::InterfaceOrientation::LandscapeRight;
        profile.safeAreaInsets = {0, 44, 21, 44};
        ui::Screen::main().setProfile(profile);
    }
    // The bounds, in points of the view, of the letters a view draws (alpha above a third).
    static ui::Rect inkOf(ui::View& view) {
        const double scale = 2;
        auto mask = app::pixels::textMask(view, scale);
        if (!mask) return {};
        int x0 = mask->pixelWidth(), y0 = mask->pixelHeight(), x1 = -1, y1 = -1;
        for (int y = 0; y < mask->pixelHeight(); ++y)
            for (int x = 0; x < mask->pixelWidth(); ++x)
                if (mask->pixelAt(x, y).alpha > 0.33) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        if (x1 < 0) return {};
        return {x0 / scale, y0 / scale, (x1 + 1 - x0) / scale, (y1 + 1 - y0) / scale};
    }
};

TEST_F(LongTextsTest, ASponsorPriceOfTwoToEightCharactersShowsWholeOnItsButtonInBothSkins) {
    const char* const prices[] = {"12", "123", "12.3", "12.34", "123.45", "1234.56", "12345.67"};
    auto window = makeWindow();
    for (bool portrait : {true, false}) {
        if (!portrait) holdInLandscape();
        std::shared_ptr<ui::View> card;
        std::shared_ptr<mall::ZelSponsorItemsView> landscapeCard;
        std::shared_ptr<mall::ZelPorSponsorItemsCell> row;
        if (portrait) {
            row = ui::make<mall::ZelPorSponsorItemsCell>(ui::TableViewCellStyle::Default, "row");
            row->setFrame({40, 200, publisher::ZelJHPortraitScale(296), publisher::ZelJHPortraitScale(120)});
            card = row;
        } else {
            auto s = &publisher::ZelJHLandscapeScale;
            landscapeCard = ui::make<mall::ZelSponsorItemsView>(ui::Rect{200, 60, s(108), s(226)});
            card = landscapeCard;
        }
        window->addSubview(card);
        for (const char* price : prices) {
            SCOPED_TRACE(std::string(portrait ? "portrait " : "landscape ") + price);
            auto entry = mall::modelWithJSON<mall::RPList>(foundation::Value::dictionary(
                {{"id", "1"}, {"title", "青铜赞助"}, {"money", price}, {"is_open", 0}, {"is_buy", 0}, {"prop_get", 0},
                 {"free_times", 0}}));
            if (portrait) row->bindWithModel(entry);
            else landscapeCard->setModel(entry);
            auto priceBtn = portrait ? row->stateBtn() : landscapeCard->stateBtn();
            auto freeBtn = portrait ? row->disableBtn() : landscapeCard->disableBtn();
            driver.layout();
            const std::string title = std::string(price) + "元激活";
            ASSERT_EQ(priceBtn->currentTitle(), title);

            // The letters on the screen: the whole price, in readable letters, inside its
            // button, which lies inside the card apart from the free button.
            auto label = priceBtn->titleLabel();
            EXPECT_GE(label->font().pointSize, 9 - 1e-9);
            const double whole = ui::TextMeasurer::current().lineWidth(title, label->font());
            const ui::Rect ink = inkOf(*label);
            EXPECT_GE(ink.size.width, whole - 2) << "the letters drawn are narrower than the price";
            const ui::Rect inButton = label->convertRectToView(ink, priceBtn.get());
            EXPECT_GE(inButton.minX(), 0);
            EXPECT_LE(inButton.maxX(), priceBtn->bounds().width());
            const ui::Rect cardBounds = card->bounds();
            for (const auto& button : {priceBtn, freeBtn}) {
                const ui::Rect r = button->convertRectToView(button->bounds(), card.get());
                EXPECT_GE(r.minX(), cardBounds.minX() - 1e-6);
                EXPECT_LE(r.maxX(), cardBounds.maxX() + 1e-6);
            }
            const ui::Rect a = priceBtn->frame(), b = freeBtn->frame();
            EXPECT_FALSE(a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY())
                << "the price and free buttons overlap";

            // What the layout check reads of the button.
            app::LayoutCheck check;
            for (const auto& finding : check.run())
                EXPECT_EQ(finding.view.find("Button \"" + title), std::string::npos) << finding.text();
        }
        card->removeFromSuperview();
    }
}

}  // namespace
