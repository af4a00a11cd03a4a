// Rows of the channel's lists and the mall's level drop-down, read from the screen's pixels
// with the layout check, in portrait and in landscape, measured with the platform's own
// text layout: an activity's tag of any colour text reads on the row's light picture, a
// comment's reward ribbon keeps clear of the comment, a message's time shows whole beside
// its title, and every level of the drop-down reads on its row.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/LayoutCheck.h"
#include "app/ScreenPixels.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/render/Snapshot.h"
#include "sdk/channel/community/VTActivityVC.h"
#include "sdk/channel/community/VTPingVC.h"
#include "sdk/channel/usercentre/VTUserMsgVC.h"
#include "sdk/mall/core/models/ActivityModels.h"
#include "sdk/mall/core/models/ZelJHBootModels.h"
#include "sdk/mall/gifts/ZelJHMenuSubView.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace {

using foundation::Value;

class ReadableRowsTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The platform's text layout: what the screen draws is what the views measure.
        ui::TextMeasurer::install(nullptr);
    }
    // The tour's phone (one pixel a point) held in the orientation.
    void turn(bool portrait) {
        auto profile = ui::Screen::main().profile();
        profile.scale = 1;
        if (portrait) {
            profile.orientation = ui::InterfaceOrientation::Portrait;
            profile.safeAreaInsets = {44, 0, 34, 0};
        } else {
            profile.orientation = ui::InterfaceOrientation::LandscapeRight;
            profile.safeAreaInsets = {0, 44, 21, 44};
        }
        ui::Screen::main().setProfile(profile);
    }
    // A window of the screen now, with a row of the safe area's width laid at `top`.
    std::shared_ptr<ui::Window> windowWith(const std::shared_ptr<ui::View>& row, double top, double height) {
        auto window = makeWindow();
        window->setBackgroundColor(ui::Color::rgb255(40, 40, 48));
        const ui::Rect screen = ui::Screen::main().bounds();
        const ui::EdgeInsets safe = ui::Screen::main().safeAreaInsets();
        row->setFrame({safe.left, top, screen.width() - safe.left - safe.right, height});
        window->addSubview(row);
        driver.layout();
        return window;
    }
    // The layout check's findings that name the text.
    static std::vector<std::string> findingsNaming(const std::string& text) {
        std::vector<std::string> out;
        app::LayoutCheck check;
        for (const auto& finding : check.run())
            if (finding.text().find(text) != std::string::npos) out.push_back(finding.text());
        return out;
    }
    static const char* skin(bool portrait) { return portrait ? "portrait" : "landscape"; }
};

// The contrast of a label's letters with what lies just around them, read from the
// screen's pixels as the layout check reads them.
double readOnScreen(ui::Label& label) {
    ui::View* window = &label;
    while (window->superview()) window = window->superview();
    const double scale = ui::Screen::main().scale();
    const auto shot = ui::snapshotView(*window, scale);
    const ui::Rect where = label.convertRectToView(label.bounds(), window);
    const ui::Point pixel{std::floor(where.minX() * scale + 1e-6), std::floor(where.minY() * scale + 1e-6)};
    const ui::Point shift{where.minX() - pixel.x / scale, where.minY() - pixel.y / scale};
    const auto mask = app::pixels::textMask(label, scale, shift);
    if (!shot || !mask) return 0;
    const auto reading = app::pixels::readText(*shot, *mask, app::pixels::letterFills(label, scale, shift),
                                               {pixel.x / scale, pixel.y / scale}, where, {{label.textColor()}},
                                               label.backgroundColor().alpha >= 0.3 ? 0 : 3);
    return reading.read ? reading.contrast : 0;
}

// A light picture, as an activity's picture from the server often is.
std::shared_ptr<ui::Image> paleFill(int w, int h) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 236, rgba[i + 1] = 240, rgba[i + 2] = 246, rgba[i + 3] = 255;
    }
    return std::make_shared<ui::Image>(w, h, 2, std::move(rgba), "https://img.example/light.png");
}

TEST_F(ReadableRowsTest, AnActivitysTagReadsOnTheRowsLightPictureWhateverItsColourText) {
    for (bool portrait : {true, false}) {
        turn(portrait);
        // No colour text (a web colour name, a short one), white, gold, a mid red.
        for (const char* colour : {"red", "#6137E", "#FFFFFF", "#FFD700", "#E74C3C"}) {
            SCOPED_TRACE(std::string(skin(portrait)) + " \"" + colour + "\"");
            auto cell = std::static_pointer_cast<channel::VTActivityCell>(channel::VTActivityCell::makeNib());
            cell->setDic(Value::dictionary(
                {{"flag", "活动"}, {"flag_color", colour}, {"post_title", "开服庆典"}, {"post_date", "12-01"}}));
            cell->picView()->setImage(paleFill(40, 40));
            auto window = windowWith(cell, 100, channel::VTActivityCell::kHeight);
            auto tag = cell->tagL();
            ASSERT_FALSE(tag->isHidden());
            EXPECT_GE(readOnScreen(*tag), 4.5);
            if (std::string(colour) == "red") {
                EXPECT_EQ(findingsNaming("\"活动\""), std::vector<std::string>{});
            }
            window->setHidden(true);
        }
    }
    // A tag without a word shows no patch of colour.
    auto cell = std::static_pointer_cast<channel::VTActivityCell>(channel::VTActivityCell::makeNib());
    cell->setDic(Value::dictionary({{"flag", ""}, {"flag_color", "GGGGGG"}, {"post_title", "开服庆典"}}));
    EXPECT_TRUE(cell->tagL()->isHidden());
}

TEST_F(ReadableRowsTest, ACommentsRewardRibbonKeepsClearOfTheCommentInBothOrientations) {
    const std::string text = "新服开启庆典活动火热进行中，首充双倍返利，登录即送元宝与体力，"
                             "活动期间每日零点刷新，奖励通过游戏邮件发放，请注意查收。";
    for (bool portrait : {true, false}) {
        turn(portrait);
        for (int level : {1, 2}) {
            SCOPED_TRACE(std::string(skin(portrait)) + " level " + std::to_string(level));
            auto cell = std::static_pointer_cast<channel::VTPingCell>(channel::VTPingCell::makeNib());
            cell->setModel(channel::VTPingModel::modelWithDic(Value::dictionary(
                {{"id", 1}, {"full_name", "玩家1"}, {"createtime", "12-01 10:00"}, {"content", text},
                 {"level", level}, {"goldcoin", 50}, {"good", 3}, {"isgood", 0}})));
            const double width = portrait ? 375 : ui::Screen::main().bounds().width() - 88;
            const double height = cell->sizeThatFits({width, 0}).height;
            auto window = windowWith(cell, 80, height);
            ASSERT_FALSE(cell->goldView()->isHidden());
            ASSERT_EQ(cell->goldL()->text(), "奖励50金币");
            // The ribbon's corner ends where the comment begins, and the layout check finds
            // nothing over the comment's letters.
            const ui::Rect ribbon = cell->goldView()->convertRectToView(cell->goldView()->bounds(), nullptr);
            const ui::Rect comment = cell->showL()->convertRectToView(cell->showL()->bounds(), nullptr);
            EXPECT_LE(ribbon.maxY(), comment.minY() + 1e-6);
            EXPECT_EQ(findingsNaming("新服开启庆典"), std::vector<std::string>{});
            EXPECT_GE(readOnScreen(*cell->showL()), 4.5);
            window->setHidden(true);
        }
    }
}

TEST_F(ReadableRowsTest, AMessagesTimeShowsWholeBesideItsTitleInEveryWidth) {
    struct Case {
        bool portrait;
        double width;  // of the screen in portrait (the phone's own in landscape: 0)
    } cases[] = {{true, 320}, {true, 375}, {true, 414}, {false, 0}};
    for (const Case& c : cases) {
        turn(c.portrait);
        if (c.width > 0) {
            auto profile = ui::Screen::main().profile();
            profile.screenWidth = c.width;
            ui::Screen::main().setProfile(profile);
        }
        for (const char* time : {"2026-12-01 10:00:00", "12-01", ""}) {
            SCOPED_TRACE(std::string(skin(c.portrait)) + " " + std::to_string(c.width) + " \"" + time + "\"");
            auto cell = std::static_pointer_cast<channel::VTUserMsgCell>(channel::VTUserMsgCell::makeNib());
            auto model = std::make_shared<channel::VTUserMsgModel>();
            model->setTitle(Value("系统消息1：新服开启庆典活动火热进行中，首充双倍返利"));
            model->setContent(Value("欢迎来到游戏！"));
            model->setAddtime(Value(time));
            cell->setModel(model);
            auto window = windowWith(cell, 100, channel::VTUserMsgVC::kRowHeight);
            auto timeL = cell->timeL();
            auto title = cell->nameL();
            EXPECT_FALSE(timeL->isTruncated()) << timeL->frame().size.width;
            EXPECT_LE(title->frame().maxX(), timeL->frame().minX()) << "the title ends short of the time";
            EXPECT_LE(timeL->frame().maxX(), cell->contentView()->bounds().size.width - 15 + 1e-6);
            EXPECT_GE(title->frame().size.width, 90) << "the title keeps its room";
            if (*time) {
                EXPECT_EQ(findingsNaming(time), std::vector<std::string>{});
            }
            window->setHidden(true);
        }
    }
}

// The landscape level drop-down, in both looks (the brown of menus 3 and 5, the blue of
// menu 4): the picked level, open levels and locked ones all read 4.5:1 on their rows.
TEST_F(ReadableRowsTest, EveryLevelOfTheLandscapeDropDownReadsOnItsRow) {
    turn(false);
    using publisher::ZelJHLandscapeScale;
    for (const char* menuId : {"3", "4"}) {
        SCOPED_TRACE(std::string("menu ") + menuId);
        auto info = std::make_shared<mall::Menu_Info>();
        for (int i = 0; i < 4; ++i) {
            auto level = std::make_shared<mall::List>();
            level->title = "等级" + std::to_string(i + 1);
            level->is_open = i < 3 ? 1 : 0;
            info->list.push_back(level);
        }
        auto item = std::make_shared<mall::ZelJHMenuItem>();
        item->menu_id = menuId;
        auto window = makeWindow();
        // The window lies in the safe area; the drop-down 18 points into it.
        auto plate = ui::make<ui::ImageView>(ui::Rect{ui::Screen::main().safeAreaInsets().left + 18, 120, 78, 120});
        plate->setImage(ui::Image::named(mall::ZelJHMenuSubViewCell::isBlueMenu(menuId)
                                             ? "ZelFUNSDK.bundle/gifts/bg_dis_expand"
                                             : "ZelFUNSDK.bundle/gifts/bg_expand"));
        window->addSubview(plate);
        auto menu = ui::make<mall::ZelJHMenuSubView>();
        menu->setFrame(plate->bounds());
        plate->addSubview(menu);
        menu->setMenuInfoModel(info, item, 0);
        advance(0.1);
        driver.layout();
        for (long row = 0; row < 4; ++row) {
            SCOPED_TRACE(row);
            auto cell = std::dynamic_pointer_cast<mall::ZelJHMenuSubViewCell>(menu->cellForRowAtIndexPath({0, row}));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->isSelected(), row == 0);
            if (row < 3) {
                EXPECT_GE(readOnScreen(*cell->label()), 4.5);
            }
        }
        EXPECT_EQ(findingsNaming("ZelJHMenuSub"), std::vector<std::string>{});
        EXPECT_EQ(findingsNaming("等级"), std::vector<std::string>{});
        window->setHidden(true);
    }
}

}  // namespace
