/*
 * Lays out and binds the portrait privilege offer. Two constant look tables hold frames, fonts and
 * pictures in portrait design units, which `porPrivilegeRect` scales. `ZelPorPrivilegeRightCell`
 * builds its reward grid and level buttons once in `drawIt`. Each bind then hides all three
 * buttons and applies the VIP rules (menus 3, 5) or the sponsor rules (menu 4).
 * `ZelPorPrivilegeCell` builds the level panel and its own labels. `binDataWithEvent` fills the
 * texts, feeds the level list and level content controllers, then applies its own menu rules;
 * `levelPicked` redoes the level-dependent part for the newly picked level.
 */
#include "sdk/mall/gifts/ZelPorPrivilegeCell.h"

#include <cstdlib>

#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelButtonTitle.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/gifts/ZelPorPrivilegeMenuController.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHPortraitScale;
namespace rules = ZelPrivilegeRules;

namespace {

// The portrait offer's frames and pictures, in portrait design units: the level row's on
// the row, the cell's on its content view (the money text on its bar).
struct PorPrivilegeRowLook {
    // Frame of the reward grid on the row.
    ui::Rect rewards;
    // Size of one reward cell, scaled width and height separately.
    ui::Size rewardItem;
    ui::Rect claim, recharge, buy;
    // Claim x when no recharge button stands beside it.
    double claimAloneX;
    double buttonFont, buyFont;
};

// Design values: recharge at x 45 with claim beside it at x 140. The lone claim x, 95, equals the
// buy button's x, so a lone claim and a lone buy take the same spot, all 76 by 26 at y 342.
const PorPrivilegeRowLook kPorPrivilegeRowLook{
    .rewards = {0, 5, 262, 330},
    .rewardItem = {130, 154},
    .claim = {140, 342, 76, 26},
    .recharge = {45, 342, 76, 26},
    .buy = {95, 342, 76, 26},
    .claimAloneX = 95,
    .buttonFont = 14,
    .buyFont = 13,
};

struct PorPrivilegeCellLook {
    double levelContentX, levelContentWidth;
    // Bundle picture drawn behind the money text.
    const char* moneyPicture;
    // `money` is relative to the money bar it sits in; the others are relative to the content
    // view.
    ui::Rect moneyBar, money, countdown, waitingClaim;
    ui::Rect bottomTip, sponsorBottomTip;
    double waitingClaimFont;
};

// The two bottom tips differ only in y (484 against 482); `binDataWithEvent` uses the sponsor one
// for menu 4.
const PorPrivilegeCellLook kPorPrivilegeCellLook{
    .levelContentX = 50,
    .levelContentWidth = 270,
    .moneyPicture = "ZelFUNSDK.bundle/gifts/time_titlebg_right",
    .moneyBar = {180, 36, 159, 16},
    .money = {0, 0, 157, 16},
    .countdown = {190, 35, 160, 15},
    .waitingClaim = {280, 50, 70, 22},
    .bottomTip = {22, 484, 320, 22},
    .sponsorBottomTip = {22, 482, 320, 22},
    .waitingClaimFont = 13,
};

// Scales every part of a design rect, so claim {140, 342, 76, 26} becomes those four numbers each
// passed through `ZelJHPortraitScale`.
ui::Rect porPrivilegeRect(const ui::Rect& r) { return publisher::ZelJHRectByScale(&ZelJHPortraitScale, r); }

// Both the font size and the frame values callers pass are in design units; the label is
// right-aligned.
std::shared_ptr<ui::Label> rightLabel(const char* font, double size, ui::Color color) {
    return makeLabel(ui::Font::named(font, ZelJHPortraitScale(size)), color, ui::TextAlignment::Right);
}

}  // namespace

// Level row

void ZelPorPrivilegeRightCell::didInit() { drawIt(); }

void ZelPorPrivilegeRightCell::drawIt() {
    const PorPrivilegeRowLook& look = kPorPrivilegeRowLook;
    // The grid is given a weak pointer to this row, so the grid holds no strong reference to it.
    makeRewardGrid(porPrivilegeRect(look.rewards),
                   {ZelJHPortraitScale(look.rewardItem.width), ZelJHPortraitScale(look.rewardItem.height)}, 1,
                   std::weak_ptr<ZelPrivilegeRewardGrid>(sharedSelf<ZelPorPrivilegeRightCell>()));
    contentView()->addSubview(collectionView());

    // Buttons are made with the scaled 14-point font and start at their design frames; the binds
    // hide and move them.
    buttons_ = makeLevelButtons(ZelJHPortraitScale(look.buttonFont));
    buttons_.claim->setFrame(porPrivilegeRect(look.claim));
    buttons_.recharge->setFrame(porPrivilegeRect(look.recharge));
    buttons_.buy->setFrame(porPrivilegeRect(look.buy));
    for (const auto& button : {buttons_.claim, buttons_.recharge, buttons_.buy}) contentView()->addSubview(button);
}

void ZelPorPrivilegeRightCell::bindViewWithPropsModel(const std::shared_ptr<ZelFeatureModel>& model, long index) {
    // The cast gives null for a feature model of any other type.
    storeOffer(std::dynamic_pointer_cast<ZelJHPropsModel>(model), index);
    showRewards(listModel());
    // Every bind starts with all buttons hidden, so a reused row shows none unless the menu logic
    // below reveals one; menus other than 3, 4 and 5 show no buttons.
    for (const auto& button : {buttons_.claim, buttons_.buy, buttons_.recharge}) button->setHidden(true);
    const long menu = menuNumber();
    if (menu == 3 || menu == 5) VIPGiftLogic();
    else if (menu == 4) sponsorLogic();
}

void ZelPorPrivilegeRightCell::placeClaimButton(double x) {
    // Only x changes; y 342 and the 76 by 26 size come from the look.
    ui::Rect claim = kPorPrivilegeRowLook.claim;
    claim.origin.x = x;
    buttons_.claim->setFrame(porPrivilegeRect(claim));
}

void ZelPorPrivilegeRightCell::VIPGiftLogic() {
    const PorPrivilegeRowLook& look = kPorPrivilegeRowLook;
    // An empty result ends the logic. true puts the recharge button at x 45 and claim at x 140;
    // false leaves claim alone at x 95.
    const std::optional<bool> recharge = showVipButtons(buttons_, ZelJHPortraitScale(look.buttonFont));
    if (!recharge) return;  // no level
    if (*recharge) buttons_.recharge->setFrame(porPrivilegeRect(look.recharge));
    placeClaimButton(*recharge ? look.claim.origin.x : look.claimAloneX);
}

void ZelPorPrivilegeRightCell::sponsorLogic() {
    const PorPrivilegeRowLook& look = kPorPrivilegeRowLook;
    const auto& level = listModel();
    // Without a level every button stays hidden from the bind.
    if (!level) return;
    buttons_.buy->setHidden(true);
    buttons_.claim->setHidden(true);
    const rules::SponsorState state = rules::sponsorState(*level);
    if (state == rules::SponsorState::Waiting) {
        // The cell's own switched-off "免费领取" stands in for the claim button.
        buttons_.buy->setHidden(false);
        // The lone buy button sits at x 95, styled and fitted at the scaled 13-point buy font.
        buttons_.buy->setFrame(porPrivilegeRect(look.buy));
        rules::applyLook(*buttons_.buy, rules::buyLook(*level), ZelJHPortraitScale(look.buyFont));
        fitButtonTitle(*buttons_.buy, ZelJHPortraitScale(look.buyFont));
        return;
    }
    // Any state other than Waiting shows only claim, alone at x 95, with that state's claim look.
    buttons_.claim->setHidden(false);
    placeClaimButton(look.claimAloneX);
    rules::applyLook(*buttons_.claim, rules::sponsorClaimLook(state), ZelJHPortraitScale(look.buttonFont));
    if (state == rules::SponsorState::Claimed) buttons_.recharge->setHidden(true);
}

// Feature cell

void ZelPorPrivilegeCell::drawIt() {
    // The base views are drawn first; the subtitle below is placed from `titleLabel`'s frame.
    ZelPortraitPrivilegeOffer::drawIt();
    const PorPrivilegeCellLook& look = kPorPrivilegeCellLook;
    const ui::ViewPtr& content = contentView();

    // The level content starts 50 design units in and is 270 wide.
    makeLevelPanel(look.levelContentX, look.levelContentWidth);

    moneyBg_ = ui::make<ui::ImageView>(ui::Image::named(look.moneyPicture));
    moneyBg_->setUserInteractionEnabled(true);
    moneyBg_->setFrame(porPrivilegeRect(look.moneyBar));
    moneyBg_->setHidden(true);
    content->addSubview(moneyBg_);
    // The money label is a subview of the bar, so its {0, 0, 157, 16} frame is relative to the
    // bar.
    moneyLabel_ = rightLabel("FZCuYuan-M03S", 12, ui::Color::rgb255(186, 50, 50));
    moneyLabel_->setFrame(porPrivilegeRect(look.money));
    moneyLabel_->setHidden(true);
    moneyBg_->addSubview(moneyLabel_);

    subtitleLabel_ = rightLabel("FZLanTingKanHei-R-GBK", 10, ui::Color::rgb255(85, 53, 61));
    const ui::Rect title = titleLabel()->frame();
    // This is a first place just right of and 2 below the title; `setsubtitleLabelText` moves it
    // under the money bar.
    subtitleLabel_->setFrame({title.origin.x + title.size.width, title.origin.y + title.size.height + ZelJHPortraitScale(2),
                              ZelJHPortraitScale(20), ZelJHPortraitScale(15)});
    content->addSubview(subtitleLabel_);

    countLabel_ = rightLabel("FZZhengHeiS-B-GB", 10, ui::Color::rgb255(195, 38, 16));
    countLabel_->setFrame(porPrivilegeRect(look.countdown));
    countLabel_->setHidden(true);
    content->addSubview(countLabel_);

    // Shows only: a level of menu 4 that waits is claimed for free once its time ran out.
    getBtn_ = makeActionButton(nullptr, ZelJHPortraitScale(look.waitingClaimFont));
    // Top right of the content view, at design {280, 50, 70, 22}.
    getBtn_->setFrame(porPrivilegeRect(look.waitingClaim));
    content->addSubview(getBtn_);
}

void ZelPorPrivilegeCell::binDataWithEvent(const std::string& menuId, const ModelCache& data, long index) {
    storeOffer(menuId, data, index);
    const auto& model = propsmodel();
    // `atol` gives 0 for a non-numeric id, and 0 matches none of the menu branches below.
    const long menu = std::atol(menuId.c_str());
    // A missing model, or a missing field, shows an empty text.
    showRuleText(model ? model->rule_2.value_or("") : "");
    titleLabel()->setText(model ? model->title.value_or("") : "");
    showBottomTip(model ? model->rule_1.value_or("") : "");
    // The tip frame is set on every bind, so a reused cell moves back when the menu changes.
    bottomTipLabel()->setFrame(
        porPrivilegeRect(menu == 4 ? kPorPrivilegeCellLook.sponsorBottomTip : kPorPrivilegeCellLook.bottomTip));
    if (model) bindDayGiftInFront(*model);
    // All views of both rule sets are hidden first, so a reused cell keeps none from its previous
    // offer.
    for (const auto& view : std::initializer_list<ui::ViewPtr>{moneyBg_, moneyLabel_, countLabel_, getBtn_})
        view->setHidden(true);
    subtitleLabel_->setHidden(false);

    // Without a level, the ended notice replaces the panel, and the subtitle is hidden as well.
    if (!listModel()) {
        nosetLabel()->setHidden(false);
        contentBg()->setHidden(true);
        subtitleLabel_->setHidden(true);
        return;
    }
    nosetLabel()->setHidden(true);
    contentBg()->setHidden(false);
    // The type is set before the model because the list's row count reads the type when the
    // deferred reload runs.
    propsMenuVC()->setDataType(menu);
    propsMenuVC()->setPropsModel(model, currentindex());
    rightDataVC()->setUserInfo(userInfo());
    // The content controller gets the same model, menu and index; the menu picks its row class.
    rightDataVC()->bindViewWithPropsModel(model, menu, currentindex());

    if (menu == 3 || menu == 5) VIPGiftLogic();
    else if (menu == 4) sponsorLogicWithListModel(listModel());
}

void ZelPorPrivilegeCell::VIPGiftLogic() {
    const auto& model = propsmodel();
    // Both the offer and a current level are needed.
    if (!model || !listModel()) return;
    moneyBg_->setHidden(false);
    moneyLabel_->setHidden(false);
    // The money line uses the offer's total from `menu_info`, while the subtitle below takes the
    // level's own `total_money`.
    moneyLabel_->setAttributedText(rules::moneyLine(
        menuNumber(), model->menu_info ? model->menu_info->total_money.value_or("") : "", ZelJHPortraitScale(11)));
    setsubtitleLabelText(listModel()->total_money.value_or(""));
}

// The subtitle hangs right-aligned under the money bar.
void ZelPorPrivilegeCell::setsubtitleLabelText(const std::string& amount) {
    // The plain text is set first; its width is measured with the label's font and passed through
    // `ZelJHPortraitScale`, while the attributed text is what shows.
    const std::string text = "(累计充值" + amount + "元领取)";
    subtitleLabel_->setText(text);
    subtitleLabel_->setAttributedText(rules::subtitleText(amount, ZelJHPortraitScale(9)));
    const double width = ui::TextMeasurer::current().lineWidth(text, subtitleLabel_->font());
    const ui::Rect money = moneyBg_->frame();
    // The subtitle's right edge lines up with the bar's right edge, 2 scaled units below the bar.
    // For a bar spanning x 100 to 300 and a scaled width of 60, x is 240.
    subtitleLabel_->setFrame({money.origin.x + money.size.width - ZelJHPortraitScale(width),
                              money.origin.y + money.size.height + ZelJHPortraitScale(2), ZelJHPortraitScale(width),
                              ZelJHPortraitScale(12)});
}

void ZelPorPrivilegeCell::sponsorLogicWithListModel(const std::shared_ptr<List>& level) {
    // A null level changes nothing beyond the bind's hiding.
    if (!level) return;
    for (const auto& view : std::initializer_list<ui::ViewPtr>{subtitleLabel_, countLabel_, getBtn_})
        view->setHidden(true);
    // The level is stored before the countdowns start, since `countdownLevel()` returns it to
    // them.
    countdownLevel_ = level;
    startLevelCountdowns();
    // A level that is neither open nor bought gets the inline look at a scaled 14 points.
    if (level->is_open == 0 && level->is_buy == 0) {
        getBtn_->setHidden(false);
        rules::applyLook(*getBtn_, {false, "免费领取", false}, ZelJHPortraitScale(14));
    }
    // A bought level cancels the timer and hides the label, even though the countdowns were
    // started just above.
    if (level->is_buy == 1) {
        cancelTimeKey();
        countLabel_->setHidden(true);
    }
}

void ZelPorPrivilegeCell::levelPicked(long index) {
    // `showLevel` runs first so that `listModel()` returns the picked level.
    showLevel(index);
    const auto& level = listModel();
    if (!level) return;
    // Menu 4 reruns the sponsor rules; the other menus only refresh the subtitle amount, and the
    // money bar keeps the offer total.
    if (menuNumber() == 4) sponsorLogicWithListModel(level);
    else setsubtitleLabelText(level->total_money.value_or(""));
    // Rebinds the content row from the stored model with no request, then reports the index.
    rightDataVC()->bindViewWithPropsModel(propsmodel(), menuNumber(), currentindex());
    reportSelectedLevel(currentindex());
}

}  // namespace mall
