#include "sdk/mall/gifts/ZelJHPrivilegeCell.h"

#include <cstdlib>

#include "platform/ui/Image.h"
#include "sdk/mall/gifts/ZelFeatureCellClasses.h"
#include "sdk/mall/gifts/ZelPorPrivilegeCell.h"
#include "sdk/mall/gifts/ZelPrivilegeChildCell.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHLandscapeScale;
namespace rules = ZelPrivilegeRules;

namespace {

using publisher::ZelJHLandscapeRect;

}  // namespace

void ZelJHPrivilegeCell::drawIt() {
    ZelRightViewCell::drawIt();
    const ui::ViewPtr& content = contentView();
    auto label = [](const char* font, double size, ui::Color color, ui::TextAlignment alignment) {
        return rules::makeLabel(font, ZelJHLandscapeScale(size), color, alignment);
    };
    auto button = [this](void (ZelPrivilegeOffer::*action)()) {
        return makeActionButton(action, ZelJHLandscapeScale(14));
    };

    subtitleLabel_ = label("FZLanTingKanHei-R-GBK", 10, ui::Color::rgb255(85, 53, 61), ui::TextAlignment::Left);
    const ui::Rect title = titleLabel()->frame();
    subtitleLabel_->setFrame({title.origin.x + title.size.width + ZelJHLandscapeScale(5),
                              title.origin.y + title.size.height - ZelJHLandscapeScale(15), ZelJHLandscapeScale(20),
                              ZelJHLandscapeScale(15)});
    content->addSubview(subtitleLabel_);

    contentBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/bg_gifts_common"));
    contentBg_->setUserInteractionEnabled(true);
    contentBg_->setFrame(ZelJHLandscapeRect(15, 140, 474, 227));
    content->addSubview(contentBg_);

    const ui::Size panel = contentBg_->frame().size;
    makeRewardGrid({ZelJHLandscapeScale(10), ZelJHLandscapeScale(5), panel.width - ZelJHLandscapeScale(20),
                    panel.height - ZelJHLandscapeScale(10)},
                   {ZelJHLandscapeScale(112), ZelJHLandscapeScale(140)}, 0,
                   std::weak_ptr<ZelPrivilegeRewardGrid>(sharedSelf<ZelJHPrivilegeCell>()));
    contentBg_->addSubview(collectionView());

    moneyBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/time_titlebg_right"));
    moneyBg_->setUserInteractionEnabled(true);
    moneyBg_->setFrame(ZelJHLandscapeRect(321, 114, 159, 20));
    moneyBg_->setHidden(true);
    content->addSubview(moneyBg_);
    moneyLabel_ = label("FZCuYuan-M03S", 12, ui::Color::rgb255(186, 50, 50), ui::TextAlignment::Right);
    moneyLabel_->setFrame(ZelJHLandscapeRect(0, 0, 149, 20));
    moneyLabel_->setHidden(true);
    moneyBg_->addSubview(moneyLabel_);

    getBtn_ = button(&ZelPrivilegeOffer::getBtnClick);
    getBtn_->setFrame(ZelJHLandscapeRect(404, 74, 76, 26));
    content->addSubview(getBtn_);

    chargeBtn_ = button(&ZelPrivilegeOffer::ChargebtnClick);
    chargeBtn_->setFrame({ZelJHLandscapeScale(318), getBtn_->frame().origin.y, ZelJHLandscapeScale(75),
                          ZelJHLandscapeScale(26)});
    chargeBtn_->setAttributedTitle(rules::buttonTitle("充 值", true, ZelJHLandscapeScale(14)));
    content->addSubview(chargeBtn_);

    buyBtn_ = button(&ZelPrivilegeOffer::buybtnClick);
    buyBtn_->setFrame(ZelJHLandscapeRect(405, 108, 75, 26));
    buyBtn_->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/time_btn_normal"));
    buyBtn_->setTitleColor(ui::Color::whiteColor());
    content->addSubview(buyBtn_);

    countLabel_ = label("FZZhengHeiS-B-GB", 10, ui::Color::rgb255(195, 38, 16), ui::TextAlignment::Right);
    countLabel_->setFrame({ZelJHLandscapeScale(197), getBtn_->frame().origin.y, ZelJHLandscapeScale(200),
                           ZelJHLandscapeScale(26)});
    countLabel_->setHidden(true);
    content->addSubview(countLabel_);
}

void ZelJHPrivilegeCell::resetRuleViews() {
    for (const auto& view : std::initializer_list<ui::ViewPtr>{getBtn_, buyBtn_, chargeBtn_, countLabel_, moneyBg_,
                                                               moneyLabel_})
        view->setHidden(true);
}

void ZelJHPrivilegeCell::binDataWithEvent(const std::string& menuId, const ModelCache& data, long index) {
    auto it = data.find(menuId);
    storeOffer(it == data.end() ? nullptr : std::dynamic_pointer_cast<ZelJHPropsModel>(it->second), index);
    const auto& model = propsmodel();
    topTipLabel()->setText(model ? model->rule_1.value_or("") : "");
    ruleLabel()->setText(model ? model->rule_2.value_or("") : "");
    ruleLabel()->setFrame(ZelJHLandscapeRect(30, 92, 280, 40));
    if (model) bindDayGift(*model);
    resetRuleViews();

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

    const long menu = std::atol(menuId.c_str());
    layoutTitles();
    moneyLabel_->setAttributedText(rules::moneyLine(
        menu, model->menu_info ? model->menu_info->total_money.value_or("") : "", ZelJHLandscapeScale(12)));
    showRewards(listModel());

    if (menu == 3 || menu == 5) VIPGiftLogic();
    else if (menu == 4) sponsorLogic();
}

// The title sits at its measured size; the subtitle follows it on the right.
void ZelJHPrivilegeCell::layoutTitles() {
    const std::string title = menuNumber() == 4 ? propsmodel()->title.value_or("") : listModel()->title.value_or("");
    const ui::Size titleSize = showMeasuredTitle(title);

    const std::string amount = listModel()->total_money.value_or("");
    const std::string subtitle = "(累计充值" + amount + "元领取)";
    subtitleLabel_->setText(subtitle);
    subtitleLabel_->setAttributedText(rules::subtitleText(amount, ZelJHLandscapeScale(10)));
    const ui::Rect titleFrame = titleLabel()->frame();
    subtitleLabel_->setFrame({titleSize.width + ZelJHLandscapeScale(35),
                              titleFrame.origin.y + titleFrame.size.height - ZelJHLandscapeScale(18),
                              ZelJHLandscapeScale(ui::TextMeasurer::current().lineWidth(subtitle, subtitleLabel_->font())),
                              ZelJHLandscapeScale(15)});
}

void ZelJHPrivilegeCell::VIPGiftLogic() {
    const auto& level = listModel();
    if (!level) return;
    const rules::VipButtons buttons = rules::vipButtons(*level, rules::rechargeAllowed(menuNumber()));
    getBtn_->setHidden(false);
    rules::styleRechargeButton(*chargeBtn_);
    moneyBg_->setHidden(false);
    moneyLabel_->setHidden(false);
    rules::applyLook(*getBtn_, buttons.claim, ZelJHLandscapeScale(14));
    chargeBtn_->setHidden(!buttons.recharge);
}

void ZelJHPrivilegeCell::sponsorLogic() {
    const auto& level = listModel();
    if (!level) return;
    for (const auto& view : std::initializer_list<ui::ViewPtr>{subtitleLabel_, buyBtn_, getBtn_, countLabel_})
        view->setHidden(true);
    startLevelCountdowns();

    const rules::SponsorState state = rules::sponsorState(*level);
    getBtn_->setHidden(false);
    rules::applyLook(*getBtn_, rules::sponsorClaimLook(state), ZelJHLandscapeScale(14));
    switch (state) {
        case rules::SponsorState::Claimed: chargeBtn_->setHidden(true); break;
        case rules::SponsorState::FreeClaim:
            if (level->is_buy == 1) {
                cancelTimeKey();
                countLabel_->setHidden(true);
            }
            break;
        case rules::SponsorState::BoughtClaim: break;
        case rules::SponsorState::Waiting:
            buyBtn_->setHidden(false);
            rules::applyLook(*buyBtn_, rules::buyLook(*level), ZelJHLandscapeScale(14));
            if (level->refresh_time >= 1) {
                countLabel_->setText(rules::countdownText(static_cast<double>(level->refresh_time)));
                countLabel_->setHidden(false);
            }
            break;
    }
}

void ZelJHPrivilegeCell::countdownTick(const List& ticking, double remaining) {
    // The level shown at the tick decides: a level picked since then counts.
    const auto& shown = listModel();
    if (!shown) return;
    if (shown->is_buy == 1 && shown->is_open == 1) {
        countLabel_->setHidden(true);
    } else if (remaining > 0 && ticking.ID == shown->ID) {
        countLabel_->setText(rules::countdownText(remaining));
        countLabel_->setHidden(false);
    }
}

void ZelJHPrivilegeCell::report(long type, const ZelPropsEventData& data) {
    if (eventHandlerBlock()) eventHandlerBlock()(type, data);
}

std::weak_ptr<ZelPrivilegeOffer> ZelJHPrivilegeCell::weakOffer() {
    return std::weak_ptr<ZelPrivilegeOffer>(sharedSelf<ZelJHPrivilegeCell>());
}

void registerPrivilegeCells() {
    ZelFeatureCellClasses::registerCell<ZelJHPrivilegeCell>("ZelJHPrivilegeCell");
    ZelFeatureCellClasses::registerCell<ZelPorPrivilegeCell>("ZelPorPrivilegeCell");
}

}  // namespace mall
