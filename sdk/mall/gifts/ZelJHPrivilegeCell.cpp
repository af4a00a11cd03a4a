/*
 * Builds and binds the landscape privilege offer cell. drawIt creates the subtitle, the framed
 * reward panel with its grid, the hidden money bar and label, the three level buttons and the
 * hidden countdown label, each placed from one table of design rectangles scaled for landscape.
 * binDataWithEvent stores the offer, fills the rule texts and hides every rule view. It then
 * either shows the ended notice, or lays out the titles, money line and rewards and hands off to
 * VIPGiftLogic (menus 3 and 5) or sponsorLogic (menu 4). drawIt must run before any binding,
 * because binding uses the views it creates.
 */
#include "sdk/mall/gifts/ZelJHPrivilegeCell.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelButtonTitle.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/gifts/ZelFeatureCellClasses.h"
#include "sdk/mall/gifts/ZelPorPrivilegeCell.h"
#include "sdk/mall/gifts/ZelPrivilegeChildCell.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHLandscapeScale;
namespace rules = ZelPrivilegeRules;

namespace {

// The landscape offer's frames and pictures, in landscape design units on the content view
// (the money text on its bar).
struct JHPrivilegeLook {
    // Picture name of the panel behind the reward grid.
    const char* panelPicture;
    // The panel's frame on the content view; the reward grid is inset inside it.
    ui::Rect panel;
    // Design size of one reward item in the grid, scaled before use.
    ui::Size rewardItem;
    const char* moneyPicture;
    // moneyBar is on the content view and money on the bar; with money at {0, 0, 149, 20}, right
    // aligned on a 159-wide bar, the text ends 10 units before the bar's right end.
    ui::Rect moneyBar, money;
    // Frames of the claim, recharge and buy buttons and the countdown label; the claim and
    // recharge buttons share the row at y 74 and the buy button sits under the claim button at y
    // 108.
    ui::Rect claim, recharge, buy, countdown;
    ui::Rect rules;
    // Unscaled point size for the level buttons' titles; every use scales it with
    // ZelJHLandscapeScale.
    double buttonFont;
};

// Each rect reads {x, y, width, height} in design units and goes through jhPrivilegeRect before
// use.
const JHPrivilegeLook kJHPrivilegeLook{
    .panelPicture = "ZelFUNSDK.bundle/gifts/bg_gifts_common",
    .panel = {15, 140, 474, 227},
    .rewardItem = {112, 140},
    .moneyPicture = "ZelFUNSDK.bundle/gifts/time_titlebg_right",
    .moneyBar = {321, 114, 159, 20},
    .money = {0, 0, 149, 20},
    .claim = {404, 74, 76, 26},
    .recharge = {318, 74, 75, 26},
    .buy = {405, 108, 75, 26},
    .countdown = {197, 74, 200, 26},
    .rules = {30, 92, 280, 40},
    .buttonFont = 14,
};

// Scales a design rectangle with the landscape scale; single lengths and font sizes in this file
// use ZelJHLandscapeScale directly instead.
ui::Rect jhPrivilegeRect(const ui::Rect& r) { return publisher::ZelJHRectByScale(&ZelJHLandscapeScale, r); }

// Where the title's row ends (design units, just left of the recharge button), and the
// smallest size a long title takes before it is cut.
constexpr double kTitleRowEnd = 310;
constexpr double kSmallestTitleSize = 14;

}  // namespace

// The base drawing runs first, so titleLabel() already has its frame when the subtitle is placed
// after it. Each view made here is kept in a member that the binding code later shows, hides and
// moves.
void ZelJHPrivilegeCell::drawIt() {
    ZelLandscapePrivilegeOffer::drawIt();
    const JHPrivilegeLook& look = kJHPrivilegeLook;
    const ui::ViewPtr& content = contentView();
    auto label = [](const char* font, double size, ui::Color color, ui::TextAlignment alignment) {
        return makeLabel(ui::Font::named(font, ZelJHLandscapeScale(size)), color, alignment);
    };

    // The subtitle starts 5 units right of the title's end, and its 15-unit height ends at the
    // title's bottom. Its width of 20 lasts only until layoutTitles sets the measured width of its
    // text.
    subtitleLabel_ = label("FZLanTingKanHei-R-GBK", 10, ui::Color::rgb255(85, 53, 61), ui::TextAlignment::Left);
    const ui::Rect title = titleLabel()->frame();
    subtitleLabel_->setFrame({title.origin.x + title.size.width + ZelJHLandscapeScale(5),
                              title.origin.y + title.size.height - ZelJHLandscapeScale(15), ZelJHLandscapeScale(20),
                              ZelJHLandscapeScale(15)});
    content->addSubview(subtitleLabel_);

    // Touches are enabled so the reward grid added inside the image view can receive them.
    contentBg_ = ui::make<ui::ImageView>(ui::Image::named(look.panelPicture));
    contentBg_->setUserInteractionEnabled(true);
    contentBg_->setFrame(jhPrivilegeRect(look.panel));
    content->addSubview(contentBg_);

    const ui::Size panel = contentBg_->frame().size;
    // The grid fills the panel less 10 units on the left and right and 5 units at the top and
    // bottom: for the 474 x 227 panel that is 454 x 217 before scaling. The cell passes itself
    // weakly as the grid's ZelPrivilegeRewardGrid.
    makeRewardGrid({ZelJHLandscapeScale(10), ZelJHLandscapeScale(5), panel.width - ZelJHLandscapeScale(20),
                    panel.height - ZelJHLandscapeScale(10)},
                   {ZelJHLandscapeScale(look.rewardItem.width), ZelJHLandscapeScale(look.rewardItem.height)}, 0,
                   std::weak_ptr<ZelPrivilegeRewardGrid>(sharedSelf<ZelJHPrivilegeCell>()));
    contentBg_->addSubview(collectionView());

    // The bar and its label start hidden; only VIPGiftLogic shows them, and resetRuleViews hides
    // them again at every binding.
    moneyBg_ = ui::make<ui::ImageView>(ui::Image::named(look.moneyPicture));
    moneyBg_->setUserInteractionEnabled(true);
    moneyBg_->setFrame(jhPrivilegeRect(look.moneyBar));
    moneyBg_->setHidden(true);
    content->addSubview(moneyBg_);
    moneyLabel_ = label("FZCuYuan-M03S", 12, ui::Color::rgb255(186, 50, 50), ui::TextAlignment::Right);
    moneyLabel_->setFrame(jhPrivilegeRect(look.money));
    moneyLabel_->setHidden(true);
    moneyBg_->addSubview(moneyLabel_);

    // The three level buttons share one scaled title font, the same one the rule methods pass when
    // they restyle them.
    buttons_ = makeLevelButtons(ZelJHLandscapeScale(look.buttonFont));
    buttons_.claim->setFrame(jhPrivilegeRect(look.claim));
    buttons_.recharge->setFrame(jhPrivilegeRect(look.recharge));
    buttons_.buy->setFrame(jhPrivilegeRect(look.buy));
    for (const auto& button : {buttons_.claim, buttons_.recharge, buttons_.buy}) content->addSubview(button);

    // Starts hidden; only the Waiting case of sponsorLogic shows it, and only while time is left.
    countLabel_ = label("FZZhengHeiS-B-GB", 10, ui::Color::rgb255(195, 38, 16), ui::TextAlignment::Right);
    countLabel_->setFrame(jhPrivilegeRect(look.countdown));
    countLabel_->setHidden(true);
    content->addSubview(countLabel_);
}

// The subtitle is not in this list: binDataWithEvent shows it again itself, and sponsorLogic hides
// it for menu 4.
void ZelJHPrivilegeCell::resetRuleViews() {
    for (const auto& view : std::initializer_list<ui::ViewPtr>{buttons_.claim, buttons_.buy, buttons_.recharge,
                                                               countLabel_, moneyBg_, moneyLabel_})
        view->setHidden(true);
}

// storeOffer runs first so that propsmodel() and listModel() below read this binding's offer and
// level index.
void ZelJHPrivilegeCell::binDataWithEvent(const std::string& menuId, const ModelCache& data, long index) {
    storeOffer(menuId, data, index);
    const auto& model = propsmodel();
    // A missing model clears both rule texts, so nothing of the cell's previous binding stays on
    // screen.
    topTipLabel()->setText(model ? model->rule_1.value_or("") : "");
    ruleLabel()->setText(model ? model->rule_2.value_or("") : "");
    ruleLabel()->setFrame(jhPrivilegeRect(kJHPrivilegeLook.rules));
    if (model) bindDayGift(*model);
    // Hiding comes before the branch, so the no-levels path returns with no rule view showing.
    resetRuleViews();

    // Without a level the title comes from the offer itself, the ended notice replaces the panel,
    // and the grid is given no rewards.
    if (!listModel()) {
        titleLabel()->setText(model ? model->title.value_or("") : "");
        nosetLabel()->setHidden(false);
        contentBg_->setHidden(true);
        subtitleLabel_->setHidden(true);
        showRewards(nullptr);
        return;
    }
    nosetLabel()->setHidden(true);
    contentBg_->setHidden(false);
    subtitleLabel_->setHidden(false);

    // atol gives 0 for a non-numeric id, and 0 matches none of the menus below, so such an offer
    // shows its titles, money text and rewards with no buttons.
    const long menu = std::atol(menuId.c_str());
    layoutTitles();
    moneyLabel_->setAttributedText(rules::moneyLine(
        menu, model->menu_info ? model->menu_info->total_money.value_or("") : "", ZelJHLandscapeScale(12)));
    showRewards(listModel());

    // Menus 3 and 5 share the VIP rules (money bar and level buttons); menu 4 takes the sponsor
    // rules (claim, buy and countdown).
    if (menu == 3 || menu == 5) VIPGiftLogic();
    else if (menu == 4) sponsorLogic();
}

// The title and the level's threshold (the subtitle) share the row left of the buttons'
// column (the recharge, claim and close buttons lie beyond it): the title at its measured
// size with the subtitle right after it. A title too long for that row takes a smaller size
// and a second line (cut at its end when it still does not fit), and the subtitle stays
// whole at the row's end, after the title's last line.
void ZelJHPrivilegeCell::layoutTitles() {
    // Menu 4 titles the offer as a whole; the other menus title the shown level.
    const std::string title = menuNumber() == 4 ? propsmodel()->title.value_or("") : listModel()->title.value_or("");
    // The label's first font is kept once, so each binding starts from it even after an earlier
    // long title shrank the label.
    if (!titleFont_) titleFont_ = titleLabel()->font();
    const std::shared_ptr<ui::Label>& titleView = titleLabel();
    titleView->setFont(*titleFont_);
    titleView->setNumberOfLines(1);
    showMeasuredTitle(title);

    const std::string amount = listModel()->total_money.value_or("");
    subtitleLabel_->setAttributedText(rules::subtitleText(amount, ZelJHLandscapeScale(10)));
    auto& measurer = ui::TextMeasurer::current();
    const std::string subtitle = subtitleLabel_->attributedText()->string();
    // The width is rounded up so the subtitle's frame never cuts its last glyph.
    const double subtitleWidth = std::ceil(measurer.lineWidth(subtitle, subtitleLabel_->font()));
    const double gap = ZelJHLandscapeScale(5), rowEnd = ZelJHLandscapeScale(kTitleRowEnd);

    ui::Rect titleFrame = titleView->frame();
    // For example, at scale 1 a title ending at x 250 with a 60-wide subtitle needs 250 + 5 + 60 =
    // 315 > 310, so the title is narrowed to 310 − 5 − 60 − x.
    if (titleFrame.maxX() + gap + subtitleWidth > rowEnd) {
        // Clamped at 0 for a subtitle so wide that no room is left.
        const double width = std::max(0.0, rowEnd - gap - subtitleWidth - titleFrame.origin.x);
        ui::Font font = *titleFont_;
        const double smallest = ZelJHLandscapeScale(kSmallestTitleSize);
        // The font shrinks one point at a time while the title breaks into more than two lines and
        // the next size stays at or above the smallest. For an 18-point font and a smallest size
        // of 14 it tries 17, 16, 15 and at most 14.
        while (font.pointSize - 1 >= smallest &&
               measurer.breakLines(title, font, width, ui::LineBreakMode::WordWrap).size() > 2)
            font = font.withSize(font.pointSize - 1);
        // Clamped to 1..2: a count of zero still keeps one line's height, and a title still over
        // two lines is cut by the tail truncation set below.
        const std::size_t lines = std::clamp<std::size_t>(
            measurer.breakLines(title, font, width, ui::LineBreakMode::WordWrap).size(), 1, 2);
        titleView->setFont(font);
        titleView->setNumberOfLines(2);
        titleView->setLineBreakMode(ui::LineBreakMode::TruncateTail);
        // The height is the line count times the font's line height, rounded up, so the title's
        // bottom and everything placed from it follow the lines actually shown.
        titleFrame.size = {width, std::ceil(static_cast<double>(lines) * measurer.lineHeight(font))};
        titleView->setFrame(titleFrame);
    }
    // The line under the title stays under its last line.
    titleBottomLine()->setFrame({ZelJHLandscapeScale(28),
                                 std::max(ZelJHLandscapeScale(90), titleFrame.maxY() + 1),
                                 ZelJHLandscapeScale(125), ZelJHLandscapeScale(1)});
    // The subtitle's 15-unit height ends 3 units above the title's bottom (18 − 15), right after
    // the title's frame, whether or not the title was narrowed.
    subtitleLabel_->setFrame({titleFrame.maxX() + gap, titleFrame.maxY() - ZelJHLandscapeScale(18),
                              subtitleWidth, ZelJHLandscapeScale(15)});
}

// showVipButtons sets up the level buttons for the VIP rules; the money bar and label show only
// when it returns a value.
void ZelJHPrivilegeCell::VIPGiftLogic() {
    // Without a level nothing shows.
    if (!showVipButtons(buttons_, ZelJHLandscapeScale(kJHPrivilegeLook.buttonFont)).has_value()) return;
    moneyBg_->setHidden(false);
    moneyLabel_->setHidden(false);
}

// Hides the subtitle, the buy and claim buttons and the countdown, starts the level's countdowns,
// and then lets the sponsor state pick the claim button's look and which other views show.
void ZelJHPrivilegeCell::sponsorLogic() {
    const auto& level = listModel();
    if (!level) return;
    for (const auto& view : std::initializer_list<ui::ViewPtr>{subtitleLabel_, buttons_.buy, buttons_.claim,
                                                               countLabel_})
        view->setHidden(true);
    startLevelCountdowns();

    // The claim button always shows once a level exists; only its look changes with the state.
    const rules::SponsorState state = rules::sponsorState(*level);
    const double font = ZelJHLandscapeScale(kJHPrivilegeLook.buttonFont);
    buttons_.claim->setHidden(false);
    rules::applyLook(*buttons_.claim, rules::sponsorClaimLook(state), font);
    switch (state) {
        // Once claimed, the recharge button goes too.
        case rules::SponsorState::Claimed: buttons_.recharge->setHidden(true); break;
        case rules::SponsorState::FreeClaim:
            // A free claim on a level whose is_buy is 1 cancels its timer and hides the countdown.
            if (level->is_buy == 1) {
                cancelTimeKey();
                countLabel_->setHidden(true);
            }
            break;
        case rules::SponsorState::BoughtClaim: break;
        // Waiting is the only state that shows the buy button and, while time is left, the
        // countdown.
        case rules::SponsorState::Waiting:
            buttons_.buy->setHidden(false);
            rules::applyLook(*buttons_.buy, rules::buyLook(*level), font);
            // A long price widens the button from its design size.
            buttons_.buy->setFrame(jhPrivilegeRect(kJHPrivilegeLook.buy));
            fitButtonTitle(*buttons_.buy, font);
            // The countdown shows only with a refresh time of at least 1 and at least 1 left.
            if (const double left = countdownLeft(*level); level->refresh_time >= 1 && left >= 1) {
                countLabel_->setText(rules::countdownText(left));
                countLabel_->setHidden(false);
            }
            break;
    }
}

// Registers this cell and the portrait one under their class names; registerGiftCentre calls this.
void registerPrivilegeCells() {
    ZelFeatureCellClasses::registerCell<ZelJHPrivilegeCell>("ZelJHPrivilegeCell");
    ZelFeatureCellClasses::registerCell<ZelPorPrivilegeCell>("ZelPorPrivilegeCell");
}

}  // namespace mall
