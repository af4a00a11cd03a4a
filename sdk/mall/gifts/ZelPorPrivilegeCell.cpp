#include "sdk/mall/gifts/ZelPorPrivilegeCell.h"

#include <cstdlib>

#include "platform/ui/Image.h"
#include "sdk/mall/gifts/ZelPorPrivilegeMenuController.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"
#include "sdk/publisher/core/ZelJHFunDataFormat.h"

namespace mall {

using publisher::ZelJHPortraitScale;
namespace rules = ZelPrivilegeRules;

namespace {

using publisher::ZelJHPortraitRect;

std::shared_ptr<ui::Label> makeLabel(const char* font, double size, ui::Color color) {
    return rules::makeLabel(font, ZelJHPortraitScale(size), color, ui::TextAlignment::Right);
}

}  // namespace

// Level row

void ZelPorPrivilegeRightCell::didInit() { drawIt(); }

void ZelPorPrivilegeRightCell::drawIt() {
    makeRewardGrid(ZelJHPortraitRect(0, 5, 262, 330), {ZelJHPortraitScale(130), ZelJHPortraitScale(154)}, 1,
                   std::weak_ptr<ZelPrivilegeRewardGrid>(sharedSelf<ZelPorPrivilegeRightCell>()));
    contentView()->addSubview(collectionView());

    getBtn_ = makeActionButton(&ZelPrivilegeOffer::getBtnClick, ZelJHPortraitScale(14));
    getBtn_->setFrame(ZelJHPortraitRect(140, 342, 76, 26));
    contentView()->addSubview(getBtn_);
    chargeBtn_ = makeActionButton(&ZelPrivilegeOffer::ChargebtnClick, ZelJHPortraitScale(14));
    chargeBtn_->setFrame(ZelJHPortraitRect(45, 342, 76, 26));
    chargeBtn_->setAttributedTitle(rules::buttonTitle("充 值", true, ZelJHPortraitScale(14)));
    contentView()->addSubview(chargeBtn_);
    buyBtn_ = makeActionButton(&ZelPrivilegeOffer::buybtnClick, ZelJHPortraitScale(14));
    buyBtn_->setFrame(ZelJHPortraitRect(95, 342, 76, 26));
    buyBtn_->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/time_btn_normal"));
    buyBtn_->setTitleColor(ui::Color::whiteColor());
    contentView()->addSubview(buyBtn_);
}

void ZelPorPrivilegeRightCell::bindViewWithPropsModel(const std::shared_ptr<ZelFeatureModel>& model, long index) {
    storeOffer(std::dynamic_pointer_cast<ZelJHPropsModel>(model), index);
    showRewards(listModel());
    for (const auto& button : {getBtn_, buyBtn_, chargeBtn_}) button->setHidden(true);
    const long menu = menuNumber();
    if (menu == 3 || menu == 5) VIPGiftLogic();
    else if (menu == 4) sponsorLogic();
}

void ZelPorPrivilegeRightCell::placeClaimButton(double x) {
    getBtn_->setFrame(ZelJHPortraitRect(x, 342, 76, 26));
}

void ZelPorPrivilegeRightCell::VIPGiftLogic() {
    const auto& level = listModel();
    if (!level) return;
    const rules::VipButtons buttons = rules::vipButtons(*level, rules::rechargeAllowed(menuNumber()));
    getBtn_->setHidden(false);
    rules::styleRechargeButton(*chargeBtn_);
    rules::applyLook(*getBtn_, buttons.claim, ZelJHPortraitScale(14));
    chargeBtn_->setHidden(!buttons.recharge);
    if (buttons.recharge) chargeBtn_->setFrame(ZelJHPortraitRect(45, 342, 76, 26));
    placeClaimButton(buttons.recharge ? 140 : 95);
}

void ZelPorPrivilegeRightCell::sponsorLogic() {
    const auto& level = listModel();
    if (!level) return;
    buyBtn_->setHidden(true);
    getBtn_->setHidden(true);
    const rules::SponsorState state = rules::sponsorState(*level);
    if (state == rules::SponsorState::Waiting) {
        // The cell's own switched-off "免费领取" stands in for the claim button.
        buyBtn_->setHidden(false);
        buyBtn_->setFrame(ZelJHPortraitRect(95, 342, 76, 26));
        rules::applyLook(*buyBtn_, rules::buyLook(*level), ZelJHPortraitScale(13));
        return;
    }
    getBtn_->setHidden(false);
    placeClaimButton(95);
    rules::applyLook(*getBtn_, rules::sponsorClaimLook(state), ZelJHPortraitScale(14));
    if (state == rules::SponsorState::Claimed) chargeBtn_->setHidden(true);
}

std::weak_ptr<ZelPrivilegeOffer> ZelPorPrivilegeRightCell::weakOffer() {
    return std::weak_ptr<ZelPrivilegeOffer>(sharedSelf<ZelPorPrivilegeRightCell>());
}

// Feature cell

void ZelPorPrivilegeCell::drawIt() {
    ZelPorContentGiftCell::drawIt();
    const ui::ViewPtr& content = contentView();

    makeLevelPanel(
        *content, 50, 270,
        [weak = weakSelf<ZelPorPrivilegeCell>()](long row) {
            if (auto self = weak.lock()) self->levelPicked(row);
        },
        [weak = weakSelf<ZelPorPrivilegeCell>()](long type, const ZelPropsEventData& data) {
            if (auto self = weak.lock()) self->report(type, data);
        });

    moneyBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/time_titlebg_right"));
    moneyBg_->setUserInteractionEnabled(true);
    moneyBg_->setFrame(ZelJHPortraitRect(180, 36, 159, 16));
    moneyBg_->setHidden(true);
    content->addSubview(moneyBg_);
    moneyLabel_ = makeLabel("FZCuYuan-M03S", 12, ui::Color::rgb255(186, 50, 50));
    moneyLabel_->setFrame(ZelJHPortraitRect(0, 0, 157, 16));
    moneyLabel_->setHidden(true);
    moneyBg_->addSubview(moneyLabel_);

    subtitleLabel_ = makeLabel("FZLanTingKanHei-R-GBK", 10, ui::Color::rgb255(85, 53, 61));
    const ui::Rect title = titleLabel()->frame();
    subtitleLabel_->setFrame({title.origin.x + title.size.width, title.origin.y + title.size.height + ZelJHPortraitScale(2),
                              ZelJHPortraitScale(20), ZelJHPortraitScale(15)});
    content->addSubview(subtitleLabel_);

    countLabel_ = makeLabel("FZZhengHeiS-B-GB", 10, ui::Color::rgb255(195, 38, 16));
    countLabel_->setFrame(ZelJHPortraitRect(190, 35, 160, 15));
    countLabel_->setHidden(true);
    content->addSubview(countLabel_);

    // Shows only: a level of menu 4 that waits is claimed for free once its time ran out.
    getBtn_ = makeActionButton(nullptr, ZelJHPortraitScale(13));
    getBtn_->setFrame(ZelJHPortraitRect(280, 50, 70, 22));
    content->addSubview(getBtn_);
}

void ZelPorPrivilegeCell::binDataWithEvent(const std::string& menuId, const ModelCache& data, long index) {
    auto it = data.find(menuId);
    storeOffer(it == data.end() ? nullptr : std::dynamic_pointer_cast<ZelJHPropsModel>(it->second), index);
    const auto& model = propsmodel();
    const long menu = std::atol(menuId.c_str());
    ruleLabel()->setAttributedText(publisher::ZelJHFunDataFormat::attContentText(model ? model->rule_2.value_or("") : ""));
    titleLabel()->setText(model ? model->title.value_or("") : "");
    showBottomTip(model ? model->rule_1.value_or("") : "");
    bottomTipLabel()->setFrame(ZelJHPortraitRect(22, menu == 4 ? 482 : 484, 320, 22));
    if (model) bindDayGiftInFront(*model);
    for (const auto& view : std::initializer_list<ui::ViewPtr>{moneyBg_, moneyLabel_, countLabel_, getBtn_})
        view->setHidden(true);
    subtitleLabel_->setHidden(false);

    if (!listModel()) {
        nosetLabel()->setHidden(false);
        contentBg()->setHidden(true);
        subtitleLabel_->setHidden(true);
        return;
    }
    nosetLabel()->setHidden(true);
    contentBg()->setHidden(false);
    propsMenuVC()->setDataType(menu);
    propsMenuVC()->setPropsModel(model, currentindex());
    rightDataVC()->setUserInfo(userInfo());
    rightDataVC()->bindViewWithPropsModel(model, menu, currentindex());

    if (menu == 3 || menu == 5) VIPGiftLogic();
    else if (menu == 4) sponsorLogicWithListModel(listModel());
}

void ZelPorPrivilegeCell::VIPGiftLogic() {
    const auto& model = propsmodel();
    if (!model || !listModel()) return;
    moneyBg_->setHidden(false);
    moneyLabel_->setHidden(false);
    moneyLabel_->setAttributedText(rules::moneyLine(
        menuNumber(), model->menu_info ? model->menu_info->total_money.value_or("") : "", ZelJHPortraitScale(11)));
    setsubtitleLabelText(listModel()->total_money.value_or(""));
}

// The subtitle hangs right-aligned under the money bar.
void ZelPorPrivilegeCell::setsubtitleLabelText(const std::string& amount) {
    const std::string text = "(累计充值" + amount + "元领取)";
    subtitleLabel_->setText(text);
    subtitleLabel_->setAttributedText(rules::subtitleText(amount, ZelJHPortraitScale(9)));
    const double width = ui::TextMeasurer::current().lineWidth(text, subtitleLabel_->font());
    const ui::Rect money = moneyBg_->frame();
    subtitleLabel_->setFrame({money.origin.x + money.size.width - ZelJHPortraitScale(width),
                              money.origin.y + money.size.height + ZelJHPortraitScale(2), ZelJHPortraitScale(width),
                              ZelJHPortraitScale(12)});
}

void ZelPorPrivilegeCell::sponsorLogicWithListModel(const std::shared_ptr<List>& level) {
    if (!level) return;
    for (const auto& view : std::initializer_list<ui::ViewPtr>{subtitleLabel_, countLabel_, getBtn_})
        view->setHidden(true);
    countdownLevel_ = level;
    startLevelCountdowns();
    if (level->is_open == 0 && level->is_buy == 0) {
        getBtn_->setHidden(false);
        rules::applyLook(*getBtn_, {false, "免费领取", false}, ZelJHPortraitScale(14));
    }
    if (level->is_buy == 1) {
        cancelTimeKey();
        countLabel_->setHidden(true);
    }
}

void ZelPorPrivilegeCell::countdownTick(const List& ticking, double remaining) {
    const auto& shown = countdownLevel_;
    if (!shown) return;
    if (shown->is_buy == 1 && shown->is_open == 1) {
        countLabel_->setHidden(true);
    } else if (remaining > 0 && ticking.ID == shown->ID) {
        countLabel_->setText(rules::countdownText(remaining));
        countLabel_->setHidden(false);
    }
}

void ZelPorPrivilegeCell::levelPicked(long index) {
    showLevel(index);
    const auto& level = listModel();
    if (!level) return;
    if (menuNumber() == 4) sponsorLogicWithListModel(level);
    else setsubtitleLabelText(level->total_money.value_or(""));
    rightDataVC()->bindViewWithPropsModel(propsmodel(), menuNumber(), currentindex());
    reportSelectedLevel(currentindex());
}

void ZelPorPrivilegeCell::report(long type, const ZelPropsEventData& data) {
    if (eventHandlerBlock()) eventHandlerBlock()(type, data);
}

std::weak_ptr<ZelPrivilegeOffer> ZelPorPrivilegeCell::weakOffer() {
    return std::weak_ptr<ZelPrivilegeOffer>(sharedSelf<ZelPorPrivilegeCell>());
}

}  // namespace mall
