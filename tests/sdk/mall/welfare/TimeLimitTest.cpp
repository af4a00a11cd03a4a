// The time-limited gift: the design scale its lengths use, the package row's strip, the
// optional-prop choice and the buy, the page's refresh countdown on the manual clock and
// its daily gift against the mall server's stand-in.
#include <cmath>

#include "platform/ui/HUD.h"
#include "platform/ui/Screen.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/core/ZelJHTool.h"
#include "sdk/mall/core/views/ZelCommonGiftView.h"
#include "sdk/mall/core/views/ZelFloatTipView.h"
#include "sdk/mall/gifts/ZelJHPropsGiftsView.h"
#include "sdk/mall/welfare/WelfareFixture.h"
#include "sdk/mall/welfare/ZelJHLimitTimePopView.h"
#include "sdk/mall/welfare/ZelJHOptionalGiftView.h"
#include "sdk/mall/welfare/ZelLimiltTimeGiftCell.h"
#include "sdk/mall/welfare/ZelTimeLimitChildCell.h"
#include "sdk/mall/welfare/ZelWelfare.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace malltest {
namespace {

using mall::ZelJHFixButton;
using mall::ZelTimeLimitChildCell;
using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;

void setScreen(double width, double height, ui::InterfaceOrientation orientation) {
    ui::DeviceProfile profile = ui::Screen::main().profile();
    profile.screenWidth = width;
    profile.screenHeight = height;
    profile.orientation = orientation;
    ui::Screen::main().setProfile(profile);
    ui::Application::shared().setStatusBarOrientation(orientation);
}

// A package: fixed props f0, f1 …, optional props m0, m1 … ("m" + index as mid), each
// named so unless a name is given for all.
Value packageData(const std::string& id, long fixed, long optional, long chooseFrom, long isBuy = 0,
                  const std::string& name = {}) {
    auto props = [&name](const std::string& prefix, long n) {
        Value list = Value::array();
        for (long i = 0; i < n; ++i)
            list.append(Value::dictionary({{"name", name.empty() ? prefix + std::to_string(i) : name},
                                           {"mid", prefix + std::to_string(i)},
                                           {"amount", i + 2}}));
        return list;
    };
    return Value::dictionary({{"good_id", id},
                              {"gift_name", "礼包" + id},
                              {"gift_money", "30"},
                              {"is_buy", isBuy},
                              {"is_all_fixed", chooseFrom > 0 ? 1 : 0},
                              {"optional_num", chooseFrom},
                              {"fixed_gift", props("f", fixed)},
                              {"optional_gift", props("m", optional)}});
}

Value menuData(const Value& packages, const std::string& refresh = "0", long dayGiftGet = 0) {
    return Value::dictionary({{"menu_id", "2"},
                              {"title", "限时礼包"},
                              {"rule_1", "提示"},
                              {"rule_2", "规则"},
                              {"day_gift_get", dayGiftGet},
                              {"menu_info", Value::dictionary({{"refresh_time", refresh}, {"list", packages}})}});
}

class TimeLimitTest : public WelfareTest {
protected:
    template <class Cell>
    std::shared_ptr<Cell> page(const Value& data, bool portraitSkin) {
        portraitSkin ? portrait() : landscape();
        auto cell = ui::make<Cell>(ui::TableViewCellStyle::Default, "page");
        cell->setFrame(portraitSkin ? ui::Rect{0, 0, ZelJHPortraitScale(375), ZelJHPortraitScale(525)}
                                    : ui::Rect{0, 0, ZelJHLandscapeScale(545), ZelJHLandscapeScale(367)});
        window->addSubview(cell);
        cell->setUserInfo(role());
        cell->binDataWithEvent("2", {{"2", mall::modelWithJSON<mall::ZelTimeLimitGiftModel>(data)}}, 0);
        cell->setEventHandlerBlock(recordEvents());
        settle();
        return cell;
    }
    std::shared_ptr<mall::ZelPorLimiltTimeGiftCell> portraitPage(const Value& data) {
        return page<mall::ZelPorLimiltTimeGiftCell>(data, true);
    }
    // The package table of the page in either skin.
    static std::shared_ptr<ui::TableView> table(mall::ZelFeatureCell& page) {
        if (auto* portraitSkin = dynamic_cast<mall::ZelPorLimiltTimeGiftCell*>(&page))
            return portraitSkin->tableView();
        return dynamic_cast<mall::ZelLimiltTimeGiftCell&>(page).tableView();
    }
    static std::shared_ptr<ZelTimeLimitChildCell> row(mall::ZelFeatureCell& page, long i) {
        table(page)->layoutIfNeeded();
        return std::dynamic_pointer_cast<ZelTimeLimitChildCell>(table(page)->cellForRowAtIndexPath({0, i}));
    }
    static std::vector<std::shared_ptr<ZelJHFixButton>> tiles(const ZelTimeLimitChildCell& r) {
        std::vector<std::shared_ptr<ZelJHFixButton>> out;
        for (const auto& v : r.fixView()->subviews())
            if (auto b = std::dynamic_pointer_cast<ZelJHFixButton>(v)) out.push_back(b);
        return out;
    }
    static std::shared_ptr<ZelJHFixButton> slot(const ZelTimeLimitChildCell& r, long tag) {
        for (const auto& t : tiles(r))
            if (t->tag() == tag) return t;
        return nullptr;
    }
    std::shared_ptr<mall::ZelJHOptionalGiftView> chooser() const {
        return driver.find<mall::ZelJHOptionalGiftView>("ZelJHOptionalGiftView");
    }
    // The mids the open chooser offers.
    std::vector<std::string> offered() const {
        std::vector<std::string> out;
        if (auto c = chooser())
            for (const auto& p : c->giftArray()) out.push_back(p->mid.value_or(""));
        return out;
    }
    // Drags row r's strip, as a player would, until tile i shows whole inside it; the tile
    // then (null when no drag brings it into view).
    std::shared_ptr<ZelJHFixButton> reveal(mall::ZelFeatureCell& page, long r, std::size_t i) {
        for (int drags = 0; drags < 12; ++drags) {
            auto shown = row(page, r);
            if (!shown) return nullptr;
            const auto& strip = shown->fixView();
            const ui::Rect tile = strip->frameOfTile(i), view = strip->bounds();
            auto built = strip->builtTiles().find(i);
            if (tile.minX() >= view.minX() - 0.5 && tile.maxX() <= view.maxX() + 0.5 &&
                built != strip->builtTiles().end())
                return std::dynamic_pointer_cast<ZelJHFixButton>(built->second);
            const ui::Rect onScreen = strip->convertRectToView(view, nullptr);
            const double along = tile.maxX() > view.maxX() ? -onScreen.width() / 3 : onScreen.width() / 3;
            driver.drag({onScreen.midX(), onScreen.midY()}, {onScreen.midX() + along, onScreen.midY()});
            advance(2);  // any glide after the drag ends
            settle();
        }
        return nullptr;
    }
    // Picks the prop with the mid in the open chooser.
    void pick(const std::string& mid) {
        auto c = chooser();
        ASSERT_TRUE(c);
        for (const auto& v : c->scrollView()->subviews())
            if (auto b = std::dynamic_pointer_cast<ZelJHFixButton>(v); b && b->model()->mid == mid) {
                driver.tap(b);
                settle();
                return;
            }
        FAIL() << "not offered: " << mid;
    }
    // Opens the chooser from the slot and picks the prop with the mid.
    void choose(mall::ZelFeatureCell& page, long tag, const std::string& mid) {
        driver.tap(slot(*row(page, 0), tag));
        pick(mid);
    }
};

TEST_F(TimeLimitTest, TheDesignScaleTakesTheShortSideOnlyAboveARatioOf1Point7) {
    using O = ui::InterfaceOrientation;
    struct Case {
        double width, height;  // the upright screen
        double shortSideScale;  // of 100 when the ratio is above 1.7
    } cases[] = {{375, 700, 100}, {300, 510, 0}, {375, 600, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.height / c.width));
        const bool elongated = c.shortSideScale > 0;
        setScreen(c.width, c.height, O::LandscapeLeft);
        EXPECT_NEAR(ZelJHLandscapeScale(100), elongated ? 100 * c.width / 375 : 100 * c.height / 667, 1e-9);
        setScreen(c.width, c.height, O::Portrait);
        EXPECT_NEAR(ZelJHPortraitScale(100), elongated ? 100 * c.width / 375 : 100 * c.height / 667, 1e-9);
    }
}

TEST_F(TimeLimitTest, AChoosingPackageShowsItsFixedPropsAPlusSignAndTaggedSlots) {
    for (bool portraitSkin : {false, true}) {
        SCOPED_TRACE(portraitSkin ? "portrait" : "landscape");
        Value packages = Value::array();
        packages.append(packageData("g1", 2, 4, 3));
        packages.append(packageData("g2", 1, 2, 0, 1));
        auto cell = portraitSkin ? std::static_pointer_cast<mall::ZelFeatureCell>(portraitPage(menuData(packages)))
                                 : page<mall::ZelLimiltTimeGiftCell>(menuData(packages), false);
        mall::ZelFeatureCell& list = *cell;
        auto s = portraitSkin ? &ZelJHPortraitScale : &ZelJHLandscapeScale;
        const double step = portraitSkin ? 45 : 56, gap = portraitSkin ? 20 : 55, top = portraitSkin ? 5 : 0;
        const double width = portraitSkin ? 40 : 50;

        auto choosing = row(list, 0);
        auto shown = tiles(*choosing);
        ASSERT_EQ(shown.size(), 5u);
        for (long i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const double x = step * i + (i >= 2 ? gap : 0);
            EXPECT_EQ(shown[i]->frame(), (ui::Rect{s(x), s(top), s(width), s(65)}));
            EXPECT_EQ(shown[i]->tag(), i < 2 ? 0 : 98 + i);
            EXPECT_EQ(nameOf(shown[i]->iconBg()->image()), i < 2 ? "ZelFUNSDK.bundle/gifts/time_ptopsbg"
                                                                  : "ZelFUNSDK.bundle/gifts/time_gift_add");
            EXPECT_EQ(shown[i]->num()->isHidden(), i >= 2);
        }
        EXPECT_EQ(shown[0]->model()->state, 1);
        EXPECT_EQ(shown[2]->model()->state, 3);
        std::shared_ptr<ui::ImageView> plus;
        for (const auto& v : choosing->fixView()->subviews())
            if (auto image = std::dynamic_pointer_cast<ui::ImageView>(v)) plus = image;
        ASSERT_TRUE(plus);
        EXPECT_EQ(nameOf(plus->image()), "ZelFUNSDK.bundle/gifts/time_addimg");
        const ui::Rect second = shown[1]->frame();
        EXPECT_NEAR(plus->frame().origin.x, second.origin.x + second.size.width + s(portraitSkin ? 5 : 21), 1e-9);
        EXPECT_EQ(choosing->giftNameLabel()->text(), "礼包g1");
        EXPECT_EQ(choosing->buyBtn()->attributedTitleForState(ui::ControlStateNormal)->string(), "购 买");

        // A complete package shows all its props as given; a bought one cannot be bought.
        auto complete = row(list, 1);
        auto all = tiles(*complete);
        ASSERT_EQ(all.size(), 3u);
        for (const auto& t : all) {
            EXPECT_EQ(t->model()->state, 1);
            EXPECT_EQ(t->tag(), 0);
        }
        EXPECT_EQ(all[1]->frame().origin.x, s(step + gap));
        EXPECT_EQ(complete->buyBtn()->attributedTitleForState(ui::ControlStateNormal)->string(), "已购买");
        EXPECT_FALSE(complete->buyBtn()->isUserInteractionEnabled());

        // A given prop's tap shows its tip on the page (landscape); without an open portrait
        // super discount to hold it, the portrait tip is left out.
        driver.tap(all[0]);
        auto tip = driver.find<mall::ZelFloatTipView>("ZelFloatTipView");
        EXPECT_EQ(bool(tip), !portraitSkin);
        if (tip) {
            EXPECT_EQ(tip->superview(), cell->contentView().get());
            EXPECT_EQ(tip->model(), all[0]->model());
            advance(3.0);
            settle();
            EXPECT_FALSE(tip->superview());
        }
        EXPECT_FALSE(chooser());
        cell->removeFromSuperview();
    }
}

// A prop's name of two lines shows whole under its tile: the strip, which clips what it
// scrolls, holds the tile and its name and stays within its row.
TEST_F(TimeLimitTest, APropsNameOfTwoLinesShowsWholeUnderItsTile) {
    for (bool portraitSkin : {false, true}) {
        SCOPED_TRACE(portraitSkin ? "portrait" : "landscape");
        const Value package = packageData("g", 2, 0, 0, 0, "元宝·珍贵道具，可在背包中使用或在商城中出售，换取大量铜钱与经验");
        auto cell = portraitSkin
                        ? std::static_pointer_cast<mall::ZelFeatureCell>(portraitPage(menuData(Value::array({package}))))
                        : page<mall::ZelLimiltTimeGiftCell>(menuData(Value::array({package})), false);
        auto shown = row(*cell, 0);
        ASSERT_TRUE(shown);
        const auto& strip = shown->fixView();
        EXPECT_LE(strip->frame().maxY(), shown->bounds().maxY() + 0.5) << "the strip stays in its row";
        auto all = tiles(*shown);
        ASSERT_EQ(all.size(), 2u);
        for (const auto& tile : all) {
            const ui::Rect name = tile->name()->convertRectToView(tile->name()->bounds(), strip.get());
            EXPECT_GT(name.height(), tile->name()->font().lineHeight() * 1.5) << "two lines";
            EXPECT_GE(name.minY(), strip->bounds().minY() - 0.5);
            EXPECT_LE(name.maxY(), strip->bounds().maxY() + 0.5) << "the name is not cut by the strip";
        }
        cell->removeFromSuperview();
    }
}

// Packages of 3 to 10 tiles, given props and slots to choose mixed as the server may send
// them: the strip scrolls, as a player drags it, to every prop and every slot, and the
// package is bought in both skins once its choices are made. No tile lies over the buy
// button.
TEST_F(TimeLimitTest, EveryPropAndSlotCanBeReachedAndThePackageBought) {
    struct Case {
        long fixed, optional, choose;  // choose 0: every prop is given
    } cases[] = {{3, 0, 0}, {0, 3, 3}, {1, 3, 2}, {2, 3, 2}, {5, 0, 0},  {3, 4, 3},
                 {4, 3, 0}, {4, 5, 4}, {9, 0, 0}, {5, 6, 5}, {0, 10, 10}};
    for (bool portraitSkin : {false, true}) {
        for (const Case& c : cases) {
            const std::size_t count = c.fixed + (c.choose > 0 ? c.choose : c.optional);
            SCOPED_TRACE(std::string(portraitSkin ? "portrait " : "landscape ") + std::to_string(c.fixed) +
                         " + " + std::to_string(c.choose > 0 ? c.choose : c.optional) +
                         (c.choose > 0 ? " to choose" : ""));
            events.clear();
            Value packages = Value::array({packageData("g", c.fixed, c.optional, c.choose)});
            auto cell = portraitSkin
                            ? std::static_pointer_cast<mall::ZelFeatureCell>(portraitPage(menuData(packages)))
                            : page<mall::ZelLimiltTimeGiftCell>(menuData(packages), false);
            mall::ZelFeatureCell& list = *cell;
            auto shown = row(list, 0);
            ASSERT_TRUE(shown);
            ASSERT_EQ(shown->fixView()->tileCount(), count);
            std::string remarks = "g";
            for (std::size_t i = 0; i < count; ++i) {
                SCOPED_TRACE(i);
                auto tile = reveal(list, 0, i);
                ASSERT_TRUE(tile) << "dragging the strip brings every tile into view";
                if (c.choose > 0 && i >= static_cast<std::size_t>(c.fixed)) {
                    // A slot: the chooser offers what no slot holds; the first of it is taken.
                    EXPECT_EQ(driver.tap(tile), tile);
                    ASSERT_TRUE(chooser());
                    EXPECT_EQ(offered().size(), static_cast<std::size_t>(c.optional) - (i - c.fixed));
                    const std::string mid = offered().front();
                    pick(mid);
                    remarks += "|" + mid;
                    auto chosen = reveal(list, 0, i);
                    ASSERT_TRUE(chosen);
                    EXPECT_EQ(chosen->model()->state, 2);
                } else {
                    EXPECT_EQ(driver.tap(tile), tile);
                    EXPECT_EQ(tile->model()->state, 1);
                    advance(3.1);  // the tip goes
                    settle();
                }
            }
            // Scrolled to its end, the strip still ends before the buy button, which takes a
            // tap on its left edge and buys.
            shown = row(list, 0);
            const ui::Rect strip = shown->fixView()->convertRectToView(shown->fixView()->bounds(), nullptr);
            const ui::Rect buy = shown->buyBtn()->convertRectToView(shown->buyBtn()->bounds(), nullptr);
            EXPECT_LE(strip.maxX(), buy.minX() + 0.5);
            EXPECT_EQ(driver.tapAt({buy.origin.x + 2, buy.origin.y + buy.size.height / 2}), shown->buyBtn());
            ASSERT_EQ(events.size(), 1u) << "the package is bought";
            EXPECT_EQ(Value::fromJSON(events[0].substr(2))["remarks"].description(), remarks);
            cell->removeFromSuperview();
        }
    }
}

TEST_F(TimeLimitTest, ChoicesFillTheSlotsReplaceAndTheBuySendsTheMidsInSlotOrder) {
    Value packages = Value::array();
    packages.append(packageData("gid", 2, 3, 3));
    auto cell = portraitPage(menuData(packages));
    auto package = cell->timeLimitModel()->menu_info->list[0];

    driver.tap(row(*cell, 0)->buyBtn());  // nothing chosen yet
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), ZelTimeLimitChildCell::kChooseFirst);
    EXPECT_TRUE(events.empty());

    driver.tap(slot(*row(*cell, 0), 101));
    EXPECT_EQ(offered(), (std::vector<std::string>{"m0", "m1", "m2"}));
    chooser()->dissmiss();  // closing leaves the slot empty
    EXPECT_TRUE(package->temporaryDic.empty());

    choose(*cell, 101, "m1");
    ASSERT_EQ(package->temporaryDic.count("101"), 1u);
    EXPECT_EQ(package->temporaryDic.at("101")->mid, "m1");
    // The table was reloaded: the chosen slot shows its prop, the others are open.
    EXPECT_EQ(slot(*row(*cell, 0), 101)->model()->mid, "m1");
    EXPECT_EQ(nameOf(slot(*row(*cell, 0), 101)->iconBg()->image()), "ZelFUNSDK.bundle/gifts/time_ptopsbg");
    EXPECT_FALSE(slot(*row(*cell, 0), 100)->model());

    // Choosing again for 101 offers what no slot holds, and replaces m1.
    driver.tap(slot(*row(*cell, 0), 101));
    EXPECT_EQ(offered(), (std::vector<std::string>{"m0", "m2"}));
    chooser()->dissmiss();
    choose(*cell, 101, "m2");
    EXPECT_EQ(package->temporaryDic.size(), 1u);
    EXPECT_EQ(package->temporaryDic.at("101")->mid, "m2");

    choose(*cell, 100, "m1");
    driver.tap(row(*cell, 0)->buyBtn());  // two of three
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), ZelTimeLimitChildCell::kChooseFirst);
    EXPECT_TRUE(events.empty());
    choose(*cell, 102, "m0");

    // Everything chosen: any tap of the row says so and opens nothing.
    ui::HUDRecorder::shared().clear();
    driver.tap(tiles(*row(*cell, 0))[0]);
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), mall::ZelJHOptionalGiftView::kNoneLeft);
    EXPECT_FALSE(chooser());

    driver.tap(row(*cell, 0)->buyBtn());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], "0 " + Value::dictionary({{"good_id", "gid"},
                                                   {"money", "30"},
                                                   {"remarks", "gid|m1|m2|m0"},
                                                   {"title", "礼包gid"}})
                                    .toJSON());
}

TEST_F(TimeLimitTest, AChoiceMadeWhileTheMenuReloadsGoesToNoOtherPackage) {
    auto cell = portraitPage(menuData(Value::array({packageData("a", 0, 3, 2), packageData("b", 0, 3, 2)})));
    driver.tap(slot(*row(*cell, 0), 100));
    ASSERT_TRUE(chooser());
    // The menu reloads under the open chooser (its refresh ended, the app came back): the
    // server now lists b first, and the row that opened the chooser shows b.
    cell->binDataWithEvent("2", {{"2", mall::modelWithJSON<mall::ZelTimeLimitGiftModel>(
                                           menuData(Value::array({packageData("b", 0, 3, 2)})))}},
                           0);
    settle();
    auto b = cell->timeLimitModel()->menu_info->list[0];
    pick("m1");  // chosen for package a
    EXPECT_TRUE(b->temporaryDic.empty());
    auto open = slot(*row(*cell, 0), 100)->model();
    ASSERT_TRUE(open);
    EXPECT_EQ(open->state, 3);  // still open
    choose(*cell, 100, "m0");
    choose(*cell, 101, "m2");
    driver.tap(row(*cell, 0)->buyBtn());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(Value::fromJSON(events[0].substr(2))["remarks"].description(), "b|m0|m2");
}

TEST_F(TimeLimitTest, APickAfterTheMenuReloadedUnderTheChooserGoesOnlyToTheSamePackage) {
    // The chooser of package A is open when the menu is loaded again (a return from the
    // background, the refresh's end): the page is bound anew and its first row shows the
    // new reply's package. A prop picked from A's props goes to A alone.
    struct Case {
        const char* name;
        Value reloaded;        // the new reply's package
        std::string remarks;   // the buy's remarks; empty: the buy asks for a choice first
    } cases[] = {
        {"the same package", packageData("A", 0, 2, 1), "A|m0"},
        {"a complete package", packageData("B", 1, 1, 0), "B"},
        {"another choosing package", packageData("B", 0, 2, 1), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        ui::HUDRecorder::shared().clear();
        Value before = Value::array();
        before.append(packageData("A", 0, 2, 1));
        auto cell = portraitPage(menuData(before));
        driver.tap(slot(*row(*cell, 0), 100));
        ASSERT_TRUE(chooser());

        Value after = Value::array();
        after.append(c.reloaded);
        cell->binDataWithEvent("2", {{"2", mall::modelWithJSON<mall::ZelTimeLimitGiftModel>(menuData(after))}}, 0);
        settle();
        pick("m0");
        auto shown = cell->timeLimitModel()->menu_info->list[0];
        if (!c.remarks.empty() && c.remarks.find('|') != std::string::npos) {
            // Kept as the new package's own prop.
            ASSERT_EQ(shown->temporaryDic.count("100"), 1u);
            EXPECT_EQ(shown->temporaryDic.at("100"), shown->optional_gift[0]);
        } else {
            EXPECT_TRUE(shown->temporaryDic.empty());
        }

        driver.tap(row(*cell, 0)->buyBtn());
        if (c.remarks.empty()) {
            EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), ZelTimeLimitChildCell::kChooseFirst);
            EXPECT_TRUE(events.empty());
        } else {
            const std::string id = c.remarks.substr(0, 1);
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0], "0 " + Value::dictionary({{"good_id", id},
                                                           {"money", "30"},
                                                           {"remarks", c.remarks},
                                                           {"title", "礼包" + id}})
                                            .toJSON());
        }
        cell->removeFromSuperview();
    }
}

TEST_F(TimeLimitTest, TheRefreshCountdownShowsItsPartsAndReloadsAtItsEnd) {
    EXPECT_EQ(mall::ZelLimiltTimeGiftCell::countdownText(90061), "倒计时：1天1时1分1秒");
    EXPECT_EQ(mall::ZelLimiltTimeGiftCell::countdownText(3600), "倒计时：1时");
    EXPECT_EQ(mall::ZelLimiltTimeGiftCell::countdownText(0.5), "倒计时：");

    Value packages = Value::array();
    packages.append(packageData("g", 1, 0, 0));
    struct Case {
        const char* refresh;
        std::vector<std::string> labels;  // at 0 s, 1 s, …
        double reloadAt;                  // 0: never
    } cases[] = {
        {"2", {"倒计时：2秒", "倒计时：1秒"}, 2},
        {"2.5", {"倒计时：2秒", "倒计时：1秒", "倒计时："}, 3},
        {"86400", {"倒计时：1天", "倒计时：23时59分59秒"}, 0},
        {"3600", {"倒计时：1时"}, 0},
        {"1", {""}, 0},
        {"soon", {""}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refresh);
        events.clear();
        auto cell = portraitPage(menuData(packages, c.refresh));
        for (std::size_t i = 0; i < c.labels.size(); ++i) {
            EXPECT_EQ(cell->countLabel()->text(), c.labels[i]) << i;
            advance(1.0);
            settle();
        }
        const double elapsed = static_cast<double>(c.labels.size());
        if (c.reloadAt > 0) {
            advance(c.reloadAt - elapsed);
            settle();
            EXPECT_EQ(events, std::vector<std::string>{"1 \"2\""});
        } else {
            EXPECT_TRUE(events.empty());
        }
        mall::ZelJHCountdown::shareInstance().cancelTimer("2-timeLimit");
        cell->removeFromSuperview();
    }

    // The window leaving the menu cancels its keys by prefix: no reload follows.
    events.clear();
    auto cell = portraitPage(menuData(packages, "3"));
    for (const auto& key : mall::ZelJHCountdown::shareInstance().timerKeys())
        if (key.rfind("2-", 0) == 0) mall::ZelJHCountdown::shareInstance().cancelTimer(key);
    advance(5.0);
    settle();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(cell->countLabel()->text(), "倒计时：3秒");
}

TEST_F(TimeLimitTest, OtherMenusAndEmptyListsShowNoPackages) {
    auto cell = portraitPage(menuData(Value::array()));
    EXPECT_FALSE(cell->nosetLabel()->isHidden());
    EXPECT_TRUE(cell->tableView()->isHidden());
    EXPECT_EQ(cell->titleLabel()->text(), "限时礼包");

    Value packages = Value::array();
    packages.append(packageData("g", 1, 0, 0));
    auto model = mall::modelWithJSON<mall::ZelTimeLimitGiftModel>(menuData(packages));
    cell->binDataWithEvent("7", {{"7", model}, {"2", model}}, 0);
    EXPECT_EQ(cell->tableView()->numberOfRowsInSection(0), 0);

    // Missing texts show as empty texts.
    auto bare = portraitPage(Value::dictionary({{"menu_id", "2"}, {"menu_info", Value::dictionary()}}));
    EXPECT_EQ(bare->titleLabel()->text(), "");
    EXPECT_EQ(bare->bottomTipLabel()->attributedText()->string(), "");
}

TEST_F(TimeLimitTest, TheDailyGiftClaimShowsTheRewardsOnlyWhenTheServerListsSome) {
    Value packages = Value::array();
    packages.append(packageData("g", 1, 0, 0));
    struct Case {
        const char* name;
        std::string reply;
        bool claimed;
    } cases[] = {
        {"success", reply(200, Value::dictionary({{"list", Value::array({Value::dictionary({{"name", "元宝"}})})}})),
         true},
        {"empty list", reply(200, Value::dictionary({{"list", Value::array()}})), false},
        {"refused", reply(201), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        setReply("/getprop/daymenu", c.reply);
        auto cell = page<mall::ZelLimiltTimeGiftCell>(menuData(packages), false);
        const int before = standIn().count("/getprop/daymenu");
        driver.tap(cell->dayGiftImage());
        waitForRequests("/getprop/daymenu", before + 1);
        EXPECT_EQ(standIn().requests("/getprop/daymenu").back().field("menu_id"), "2");
        auto popup = driver.find<mall::ZelCommonGiftView>("ZelCommonGiftView");
        EXPECT_EQ(bool(popup), c.claimed);
        EXPECT_EQ(nameOf(cell->dayGiftImage()->currentBackgroundImage()),
                  c.claimed ? "ZelFUNSDK.bundle/mall/img_float_giftgeted" : "ZelFUNSDK.bundle/gifts/img_float_gift");
        EXPECT_EQ(events, c.claimed ? std::vector<std::string>{"1 \"2\""} : std::vector<std::string>{});
        if (popup) {
            popup->removeFromSuperview();
            popup->coverView()->removeFromSuperview();
        }
        cell->removeFromSuperview();
    }
}

// The real road: the scheduler's boot popup goes to menu 2 of the portrait super discount,
// whose content table shows the page; a given prop's tip lies over that window.
TEST_F(TimeLimitTest, TheBootPopupsGoOpensThePageInTheSuperDiscount) {
    mall::registerGiftCentre();
    mall::registerWelfare();
    portrait();
    if (!isRealSuperDiscount(mall::ZelPropsClasses::makeWindow("3", true)))
        GTEST_SKIP() << "the super discount is not built yet";
    Value packages = Value::array();
    packages.append(packageData("g1", 2, 3, 3));
    setReply("/report/boot", bootReply({{"2", 0}, {"18", 0}}));
    setReply("/boot/redlist", redlistReply({}));
    setReply("/newmenu/index", Value::dictionary({{"code", 200}, {"data", menuData(packages, "60")}}).toJSON());
    sdk().props_roleUpdateWithRoleModel(role());
    waitForRequests("/report/boot", 1);
    mall::ZelJHTool::storePopQueue({"2"});
    tool().popLogic();
    settle();
    auto popup = driver.find<mall::ZelJHLimitTimePopView>("ZelJHLimitTimePopView");
    ASSERT_TRUE(popup);
    driver.tap(popup->toLimitTimeBtn());
    settle();
    EXPECT_TRUE(queue().empty());

    auto windows = mall::openPropsWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->windowType(), "3");
    auto cell = driver.find<mall::ZelPorLimiltTimeGiftCell>("ZelPorLimiltTimeGiftCell");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->countLabel()->text(), "倒计时：1分");
    auto first = row(*cell, 0);
    ASSERT_TRUE(first);
    driver.tap(tiles(*first)[0]);
    auto tip = driver.find<mall::ZelFloatTipView>("ZelFloatTipView");
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->superview(), &windows[0]->windowView());
}

}  // namespace
}  // namespace malltest
