// Screens holding long server data, read from their pixels with the layout check and the
// letters' masks, measured with the platform's own text layout as the app measures: a price
// of any length shows whole on its button, and long titles, rules and names keep to their
// room, clear of what stands beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

#include "app/LayoutCheck.h"
#include "app/ScreenPixels.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/render/Snapshot.h"
#include "sdk/mall/core/ZelJHPropsGiftsViewModel.h"
#include "sdk/mall/core/models/ActivityModels.h"
#include "sdk/mall/core/models/ResourceHallModels.h"
#include "sdk/mall/gifts/ZelJHLargeBillCell.h"
#include "sdk/mall/gifts/ZelPorPrivilegeCell.h"
#include "sdk/mall/hall/ZelResourceBtn.h"
#include "sdk/mall/hall/ZelResourceCabinetCell.h"
#include "sdk/mall/hall/ZelSponsorVIPPropsCell.h"
#include "sdk/mall/welfare/ZelHolidayWelfareCell.h"
#include "sdk/mall/welfare/ZelLimiltTimeGiftCell.h"
#include "sdk/mall/welfare/ZelLimitBuyChildCell.h"
#include "sdk/mall/welfare/ZelPorJHLimitBuyCell.h"
#include "sdk/mall/welfare/ZelPorLimitBuyChildCell.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"
#include "sdk/publisher/ui/ZelJHNoticeView.h"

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

// Server texts of 40 characters and more.
std::string longServerText(const std::string& head) {
    return head + "·限时开放的超值特权礼包，充值达到档位即可领取，每个账号限领一次，奖励通过邮件发放";
}

foundation::Value longNamedProps(int count) {
    const char* const names[] = {"元宝", "铜钱", "钻石", "体力药水", "经验卷轴", "礼盒"};
    foundation::Value props = foundation::Value::array();
    for (int i = 0; i < count; ++i)
        props.append(foundation::Value::dictionary(
            {{"name",
              std::string(names[i % 6]) + "·珍贵道具，可在背包中使用或在商城中出售，换取大量铜钱与经验"},
             {"mid", "m" + std::to_string(i)},
             {"amount", 100 * (i + 1)}}));
    return props;
}

// A view of the class at the frame on the window.
template <class View>
std::shared_ptr<View> addedTo(ui::Window& window, const ui::Rect& frame) {
    auto view = ui::make<View>(frame);
    window.addSubview(view);
    return view;
}

// A resource-hall offer of a long title and a price of seven characters, with `more` fields.
std::shared_ptr<mall::RPList> longOffer(const std::string& title,
                                        foundation::Value more = foundation::Value::dictionary()) {
    more.set("id", "1");
    more.set("title", longServerText(title));
    more.set("money", "3000.50");
    return mall::modelWithJSON<mall::RPList>(more);
}

// A feature menu's data: its texts long, its offers in `info`.
foundation::Value longMenu(const std::string& id, const std::string& title, const foundation::Value& info) {
    return foundation::Value::dictionary({{"menu_id", id},
                                          {"title", longServerText(title)},
                                          {"rule_1", longServerText("活动期间每日零点刷新")},
                                          {"rule_2", longServerText("奖励通过邮件发放")},
                                          {"menu_info", info}});
}

// Shows the feature page of the menu, bound to its data, where a landscape mall window (667 x
// 375 design units, centred on the screen) puts it, with the window's close button over the
// page's top right corner (the gift centre's at 577, 28; the super discount's at 587, 38).
template <class Page>
void showLandscapePage(ui::Window& window, const foundation::Value& data, ui::Point closeButton) {
    auto L = &publisher::ZelJHLandscapeScale;
    const ui::Rect screen = ui::Screen::main().bounds();
    auto panel = ui::make<ui::View>(ui::Rect{(screen.width() - L(667)) / 2, 0, L(667), L(375)});
    window.addSubview(panel);
    auto page = ui::make<Page>(ui::TableViewCellStyle::Default, "page");
    page->setFrame(publisher::ZelJHLandscapeRect(103, 8, 545, 367));
    panel->addSubview(page);
    auto close = ui::make<ui::Button>(publisher::ZelJHLandscapeRect(closeButton.x, closeButton.y, 60, 60));
    close->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/main_close"), ui::ControlStateNormal);
    panel->addSubview(close);
    const std::string menu = data["menu_id"].stringValue();
    page->binDataWithEvent(menu, {{menu, mall::ZelJHPropsGiftsViewModel::featureModelForMenuID(menu, data)}},
                           0);
}

// Shows the feature page of the menu, bound to its data, where a portrait mall window (375 x
// 667 design units, centred on the screen) puts it, its daily gift not claimed yet; the
// page.
template <class Page>
std::shared_ptr<Page> showPortraitPage(ui::Window& window, const foundation::Value& data) {
    auto P = &publisher::ZelJHPortraitScale;
    const ui::Rect screen = ui::Screen::main().bounds();
    auto panel = ui::make<ui::View>(ui::Rect{0, (screen.height() - P(667)) / 2, P(375), P(667)});
    window.addSubview(panel);
    auto page = ui::make<Page>(ui::TableViewCellStyle::Default, "page");
    page->setFrame(publisher::ZelJHPortraitRect(0, 77, 375, 525));
    panel->addSubview(page);
    const std::string menu = data["menu_id"].stringValue();
    page->binDataWithEvent(menu, {{menu, mall::ZelJHPropsGiftsViewModel::featureModelForMenuID(menu, data)}},
                           0);
    return page;
}

// A large bill's long title keeps to the flat plate of its ribbon, between the folded ends
// (14 points of the picture at each side), so the price it begins with stays readable.
TEST_F(LongTextsTest, ALargeBillsLongTitleBeginsOnItsRibbonsPlateInBothSkins) {
    using foundation::Value;
    for (bool portrait : {true, false}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        if (!portrait) holdInLandscape();
        auto window = makeWindow();
        std::shared_ptr<mall::ZelLargeBillRow> row;
        if (portrait)
            row = ui::make<mall::ZelJHPorLargeBillChildCell>(ui::TableViewCellStyle::Default, "row");
        else
            row = ui::make<mall::ZelJHLargeBillChildCell>(ui::TableViewCellStyle::Default, "row");
        row->setFrame({20, 100, 500, 140});
        window->addSubview(row);
        row->binData(mall::modelWithJSON<mall::List>(Value::dictionary(
            {{"id", "p1"}, {"title", longServerText("648超值礼包")}, {"pay_money", "648"}})));
        const double fold = (portrait ? publisher::ZelJHPortraitScale : publisher::ZelJHLandscapeScale)(14);
        const ui::Rect plate = row->titleBg()->frame();
        const ui::Rect title = row->titleLabel()->frame();
        EXPECT_GE(title.minX(), plate.minX() + fold - 1e-6);
        EXPECT_LE(title.maxX(), plate.maxX() - fold + 1e-6);
        ASSERT_TRUE(row->titleLabel()->attributedText());
        const std::string& shown = row->titleLabel()->attributedText()->string();
        EXPECT_EQ(shown.rfind("648超值礼包", 0), 0u) << shown;
        EXPECT_TRUE(shown.ends_with("…")) << shown;
        window->setHidden(true);
    }
}

TEST_F(LongTextsTest, LongTitlesRulesAndNamesKeepToTheirRoomOnTheMendedScreens) {
    using foundation::Value;
    std::shared_ptr<ui::Window> window;  // a window of its own for each screen, as it is held
    std::shared_ptr<mall::ZelPorContentGiftCell> footPage;  // a portrait page with its foot tip
    struct Screen {
        const char* name;
        bool landscape;
        // Puts the screen on the window with long texts.
        std::function<void()> show;
    };
    const auto showNotice = [] {
        auto notice = ui::make<publisher::ZelJHNoticeView>();
        notice->binData(Value::dictionary(
            {{"title", longServerText("适龄提示")}, {"content", "本游戏适合12岁以上的玩家。"}}));
        notice->show();
    };
    const Screen screens[] = {
        // The title beside the countdown, the tip under the close button, the props' names
        // above the next package's band.
        {"time-limited gifts", true,
         [&] {
             auto package = [&](const std::string& id) {
                 return Value::dictionary({{"good_id", id},
                                           {"gift_name", longServerText("限时礼包" + id)},
                                           {"gift_money", "30"},
                                           {"is_all_fixed", 0},
                                           {"fixed_gift", longNamedProps(3)},
                                           {"optional_gift", longNamedProps(2)}});
             };
             showLandscapePage<mall::ZelLimiltTimeGiftCell>(
                 *window,
                 longMenu("2", "限时礼包",
                          Value::dictionary({{"refresh_time", "172797"},
                                             {"list", Value::array({package("1"), package("2")})}})),
                 {587, 38});
         }},
        // The theme and subtitle beside the picture, the tip and the banner's title by the
        // close button.
        {"holiday", true,
         [&] {
             const Value column = Value::dictionary({{"id", "c"},
                                                     {"title", longServerText("暖冬")},
                                                     {"total_money", "600.50"},
                                                     {"is_open", 1},
                                                     {"items", longNamedProps(2)}});
             const Value activity = Value::dictionary({{"id", "H7"},
                                                       {"title", longServerText("冬日福利")},
                                                       {"contents", longServerText("累计充值领好礼")},
                                                       {"start_time", "2025.12.01"},
                                                       {"end_time", "2025.12.31"},
                                                       {"prop_list", Value::array({column})}});
             showLandscapePage<mall::ZelHolidayWelfareCell>(
                 *window, longMenu("10", "节日福利", Value::dictionary({{"list", activity}})), {577, 28});
         }},
        // Six props a step of 48 apart whose names are 56 wide by design.
        {"portrait large bill", false,
         [&] {
             auto row = ui::make<mall::ZelJHPorLargeBillChildCell>(ui::TableViewCellStyle::Default, "row");
             row->setFrame({20, 200, publisher::ZelJHPortraitScale(330), publisher::ZelJHPortraitScale(120)});
             window->addSubview(row);
             row->binData(
                 mall::modelWithJSON<mall::List>(Value::dictionary({{"id", "p1"},
                                                                    {"title", longServerText("648超值礼包")},
                                                                    {"pay_money", "648"},
                                                                    {"items", longNamedProps(6)}})));
         }},
        // The countdown of a free activation under a long list of rewards.
        {"sponsor card", true,
         [&] {
             auto s = &publisher::ZelJHLandscapeScale;
             addedTo<mall::ZelSponsorItemsView>(*window, {200, 60, s(108), s(226)})
                 ->setModel(longOffer("青铜赞助", Value::dictionary({{"free_times", 86400},
                                                                     {"free_items", longNamedProps(3)},
                                                                     {"items", longNamedProps(3)}})));
         }},
        // An offer's name above the price band of its button.
        {"resource cabinet entry", true,
         [&] {
             auto s = &publisher::ZelJHLandscapeScale;
             addedTo<mall::ZelResourceBtn>(*window, {200, 100, s(98), s(105)})
                 ->setModel(longOffer("元宝资源柜"));
         }},
        // The tip at the foot of the portrait gift centre's and super discount's pages, clear
        // of the daily-gift button over its right end.
        {"portrait gift centre", false,
         [&] {
             const Value level = Value::dictionary({{"id", "31"},
                                                    {"title", longServerText("白银一档")},
                                                    {"total_money", "30"},
                                                    {"items", longNamedProps(2)}});
             footPage = showPortraitPage<mall::ZelPorPrivilegeCell>(
                 *window, longMenu("3", "白银特权",
                                   Value::dictionary({{"total_money", "12"}, {"list", Value::array({level})}})));
         }},
        {"portrait super discount", false,
         [&] {
             const Value package = Value::dictionary({{"good_id", "1"},
                                                      {"gift_name", longServerText("限时礼包")},
                                                      {"gift_money", "30"},
                                                      {"is_all_fixed", 0},
                                                      {"fixed_gift", longNamedProps(3)}});
             footPage = showPortraitPage<mall::ZelPorLimiltTimeGiftCell>(
                 *window, longMenu("2", "限时礼包", Value::dictionary({{"list", Value::array({package})}})));
         }},
        // The notice's light title on its dark plate, in both orientations.
        {"notice, portrait", false, showNotice},
        {"notice, landscape", true, showNotice},
    };
    // The tour's phone: one pixel a point.
    auto upright = ui::Screen::main().profile();
    upright.scale = 1;
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        ui::Screen::main().setProfile(upright);
        if (screen.landscape) holdInLandscape();
        window = makeWindow();
        screen.show();
        advance(0.1);
        driver.layout();

        // A text may end with "…" where its room ends; none runs over another, past its
        // plate or under a button.
        app::LayoutCheck check;
        int cut = 0;
        for (const auto& finding : check.run()) {
            const std::string text = finding.text();
            if (text.find("is cut: its") != std::string::npos) {
                ++cut;
                continue;
            }
            for (const char* fault : {"overlaps", "is covered", "is hard to read", "is cut by its frame", "does not show"})
                EXPECT_EQ(text.find(fault), std::string::npos) << text;
        }
        // The long texts show: cut by their labels, or fitted to them with "…" beforehand.
        const std::function<int(const ui::View&)> fitted = [&](const ui::View& view) {
            int count = 0;
            if (auto* label = dynamic_cast<const ui::Label*>(&view))
                count += (label->attributedText() ? label->attributedText()->string() : label->text())
                             .ends_with("…");
            for (const auto& child : view.subviews()) count += fitted(*child);
            return count;
        };
        EXPECT_GT(cut + fitted(*window), 0) << "the long texts were not shown";
        if (footPage) {
            // The letters of the tip at the foot stay clear of the daily-gift button.
            auto& tip = *footPage->bottomTipLabel();
            const auto& gift = footPage->dayGiftImage();
            ASSERT_TRUE(gift->currentBackgroundImage()) << "the daily gift shows";
            const ui::Rect ink = tip.convertRectToView(inkOf(tip), nullptr);
            const ui::Rect button = gift->convertRectToView(gift->bounds(), nullptr);
            EXPECT_FALSE(ink.isEmpty());
            EXPECT_LE(ink.maxX(), button.minX() + 0.5) << "the tip runs under the daily-gift button";
            footPage.reset();
        }
        window->setHidden(true);
    }
}

// The rules under a portrait page's title and the tip at its foot keep to their frames
// however long the server's text: the lines their frames hold, measured with the rules'
// line spacing, the last ending with "…".
TEST_F(LongTextsTest, APortraitPagesRulesAndFootTipKeepToTheirFrames) {
    using foundation::Value;
    std::string rules;
    for (int i = 0; i < 6; ++i) rules += "每个礼包限购一次，活动期间每日零点刷新，奖励通过游戏内邮件发放，请在有效期内领取。";
    auto data = [&](const std::string& id, const Value& info) {
        return Value::dictionary({{"menu_id", id}, {"title", "礼包"}, {"rule_1", rules}, {"rule_2", rules},
                                  {"menu_info", info}});
    };
    const Value offer = Value::dictionary({{"id", "p1"}, {"good_id", "p1"}, {"title", "礼包"}, {"good_name", "礼包"},
                                           {"pay_money", "648"}, {"money", "6"}, {"lost_time", 60}});
    const Value info = Value::dictionary({{"list", Value::array({offer})}});
    auto window = makeWindow();
    const std::vector<std::shared_ptr<mall::ZelPorContentGiftCell>> pages = {
        showPortraitPage<mall::ZelJHPorLargeBillCell>(*window, data("18", info)),
        showPortraitPage<mall::ZelPorJHLimitBuyCell>(*window, data("7", info)),
    };
    advance(0.1);
    driver.layout();
    for (const auto& page : pages) {
        SCOPED_TRACE(page->className());
        for (const auto& label : {page->ruleLabel(), page->bottomTipLabel()}) {
            ASSERT_TRUE(label->attributedText());
            const auto& text = *label->attributedText();
            EXPECT_TRUE(text.string().ends_with("…")) << text.string();
            EXPECT_LE(ui::TextMeasurer::current().attributedSize(text, label->bounds().width(), label->font()).height,
                      label->bounds().height() + 1e-6)
                << "the text runs out of its frame: " << text.string();
        }
    }
}

// The contrast of a title's letters with what lies just around them, read from the
// screen's pixels as the layout check reads them: the letters' own fill, as the screen
// shows it, against the pixels around the letters.
double contrastOnScreen(ui::Label& title) {
    ui::View* window = &title;
    while (window->superview()) window = window->superview();
    const double scale = ui::Screen::main().scale();
    const auto shot = ui::snapshotView(*window, scale);
    const ui::Rect where = title.convertRectToView(title.bounds(), window);
    const ui::Point pixel{std::floor(where.minX() * scale + 1e-6), std::floor(where.minY() * scale + 1e-6)};
    const ui::Point shift{where.minX() - pixel.x / scale, where.minY() - pixel.y / scale};
    const auto mask = app::pixels::textMask(title, scale, shift);
    if (!shot || !mask) return 0;
    const auto reading = app::pixels::readText(*shot, *mask, app::pixels::letterFills(title, scale, shift),
                                               {pixel.x / scale, pixel.y / scale}, where, {{title.textColor()}},
                                               /*margin*/ 3);
    return reading.read ? reading.contrast : 0;
}

// Every price and buy title on the mall's orange and gold plates reads 4.5:1 and more from
// the screen's pixels on the tour's phone (one pixel a point), at its own size and shrunk to
// fit a long price, in both skins: the limited purchase's white price, whose outline no
// longer eats into its letters; the sponsor card's dark price; the resource cabinet's
// brown price.
TEST_F(LongTextsTest, EveryPriceTitleReadsOnItsPlateAtEverySizeItTakesInBothSkins) {
    using foundation::Value;
    auto upright = ui::Screen::main().profile();
    upright.scale = 1;
    ui::Screen::main().setProfile(upright);
    for (bool portrait : {true, false}) {
        if (!portrait) holdInLandscape();
        auto s = portrait ? &publisher::ZelJHPortraitScale : &publisher::ZelJHLandscapeScale;
        // Each offer alone on the window, bound to a price, its price button.
        using Show = std::function<std::shared_ptr<ui::Button>(ui::Window&, const Value& offer)>;
        const std::pair<const char*, Show> offers[] = {
            {"limited purchase",
             [&](ui::Window& window, const Value& offer) {
                 std::shared_ptr<mall::ZelLimitBuyRow> row;
                 if (portrait) row = ui::make<mall::ZelPorLimitBuyChildCell>(ui::TableViewCellStyle::Default, "row");
                 else row = ui::make<mall::ZelLimitBuyChildCell>(ui::TableViewCellStyle::Default, "row");
                 row->setFrame({20, 120, s(portrait ? 330 : 458), s(98)});
                 window.addSubview(row);
                 row->binData(mall::modelWithJSON<mall::List>(Value::dictionary({{"good_id", "1"},
                                                                                 {"good_name", "礼包"},
                                                                                 {"money", offer["money"]},
                                                                                 {"is_buy", 0},
                                                                                 {"lost_time", 0}})));
                 return row->getBtn();
             }},
            {"sponsor card",
             [&](ui::Window& window, const Value& offer) {
                 if (portrait) {
                     auto card = ui::make<mall::ZelPorSponsorItemsCell>(ui::TableViewCellStyle::Default, "row");
                     card->setFrame({40, 200, s(296), s(120)});
                     window.addSubview(card);
                     card->bindWithModel(mall::modelWithJSON<mall::RPList>(offer));
                     return card->stateBtn();
                 }
                 auto card = addedTo<mall::ZelSponsorItemsView>(window, {200, 60, s(108), s(226)});
                 card->setModel(mall::modelWithJSON<mall::RPList>(offer));
                 return card->stateBtn();
             }},
            {"resource cabinet",
             [&](ui::Window& window, const Value& offer) {
                 const Value menu = Value::dictionary(
                     {{"menu_id", "11"},
                      {"day_gift_get", 1},
                      {"menu_info", Value::dictionary({{"list", Value::array({offer})}})}});
                 const mall::ZelHallCell::ModelCache data{
                     {"11", mall::modelWithJSON<mall::ZelResourcesPropsModel>(menu)}};
                 if (portrait) {
                     auto cabinet = ui::make<mall::ZelPorResourceCabinetCell>(ui::TableViewCellStyle::Default, "c");
                     cabinet->setFrame({0, 100, 375, 500});
                     window.addSubview(cabinet);
                     cabinet->binDataWithEventData("11", data);
                     return cabinet->stateBtn();
                 }
                 auto cabinet = ui::make<mall::ZelResourceCabinetCell>(ui::TableViewCellStyle::Default, "c");
                 cabinet->setFrame({100, 0, 480, 375});
                 window.addSubview(cabinet);
                 cabinet->binDataWithEventData("11", data);
                 return cabinet->stateBtn();
             }},
        };
        for (const auto& [name, show] : offers) {
            double ownSize = 0;
            for (const char* price : {"6", "1800.50", "12345.67"}) {
                auto window = makeWindow();
                auto button = show(*window, Value::dictionary({{"id", "1"},
                                                               {"title", "青铜赞助"},
                                                               {"money", price},
                                                               {"is_open", 0},
                                                               {"is_buy", 0},
                                                               {"prop_get", 0},
                                                               {"free_times", 0}}));
                driver.layout();
                SCOPED_TRACE(std::string(portrait ? "portrait " : "landscape ") + name + " " + button->currentTitle());
                ASSERT_FALSE(button->isHidden());
                auto title = button->titleLabel();
                // A long price shrinks (to 9 points at the least) and then widens its button.
                if (ownSize == 0) ownSize = title->font().pointSize;
                EXPECT_LE(title->font().pointSize, ownSize + 1e-9);
                EXPECT_GE(title->font().pointSize, 9 - 1e-9);
                EXPECT_GE(contrastOnScreen(*title), 4.5);
                app::LayoutCheck check;
                for (const auto& finding : check.run())
                    if (finding.text().find(button->currentTitle()) != std::string::npos)
                        EXPECT_EQ(finding.text().find("is hard to read"), std::string::npos) << finding.text();
                window->setHidden(true);
            }
        }
    }
}

}  // namespace
