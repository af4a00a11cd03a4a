#include "sdk/mall/gifts/ZelJHPrivilegeCell.h"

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
    const char* panelPicture;
    ui::Rect panel;
    ui::Size rewardItem;
    const char* moneyPicture;
    ui::Rect moneyBar, money;
    ui::Rect claim, recharge, buy, countdown;
    ui::Rect rules;
    double buttonFont;
};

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

ui::Rect jhPrivilegeRect(const ui::Rect& r) { return publisher::ZelJHRectByScale(&ZelJHLandscapeScale, r); }

}  // namespace

void ZelJHPrivilegeCell::drawIt() {
    ZelLandscapePrivilegeOffer::drawIt();
    const JHPrivilegeLook& look = kJHPrivilegeLook;
    const ui::ViewPtr& content = contentView();
    auto label = [](const char* font, double size, ui::Color color, ui::TextAlignment alignment) {
        return makeLabel(ui::Font::named(font, ZelJHLandscapeScale(size)), color, alignment);
    };

    subtitleLabel_ = label("FZLanTingKanHei-R-GBK", 10, ui::Color::rgb255(85, 53, 61), ui::TextAlignment::Left);
    const ui::Rect title = titleLabel()->frame();
    subtitleLabel_->setFrame({title.origin.x + title.size.width + ZelJHLandscapeScale(5),
                              title.origin.y + title.size.height - ZelJHLandscapeScale(15), ZelJHLandscapeScale(20),
                              ZelJHLandscapeScale(15)});
    content->addSubview(subtitleLabel_);

    contentBg_ = ui::make<ui::ImageView>(ui::Image::named(look.panelPicture));
    contentBg_->setUserInteractionEnabled(true);
    contentBg_->setFrame(jhPrivilegeRect(look.panel));
    content->addSubview(contentBg_);

    const ui::Size panel = contentBg_->frame().size;
    makeRewardGrid({ZelJHLandscapeScale(10), ZelJHLandscapeScale(5), panel.width - ZelJHLandscapeScale(20),
                    panel.height - ZelJHLandscapeScale(10)},
                   {ZelJHLandscapeScale(look.rewardItem.width), ZelJHLandscapeScale(look.rewardItem.height)}, 0,
                   std::weak_ptr<ZelPrivilegeRewardGrid>(sharedSelf<ZelJHPrivilegeCell>()));
    contentBg_->addSubview(collectionView());

    moneyBg_ = ui::make<ui::ImageView>(ui::Image::named(look.moneyPicture));
    moneyBg_->setUserInteractionEnabled(true);
    moneyBg_->setFrame(jhPrivilegeRect(look.moneyBar));
    moneyBg_->setHidden(true);
    content->addSubview(moneyBg_);
    moneyLabel_ = label("FZCuYuan-M03S", 12, ui::Color::rgb255(186, 50, 50), ui::TextAlignment::Right);
    moneyLabel_->setFrame(jhPrivilegeRect(look.money));
    moneyLabel_->setHidden(true);
    moneyBg_->addSubview(moneyLabel_);

    buttons_ = makeLevelButtons(ZelJHLandscapeScale(look.buttonFont));
    buttons_.claim->setFrame(jhPrivilegeRect(look.claim));
    buttons_.recharge->setFrame(jhPrivilegeRect(look.recharge));
    buttons_.buy->setFrame(jhPrivilegeRect(look.buy));
    for (const auto& button : {buttons_.claim, buttons_.recharge, buttons_.buy}) content->addSubview(button);

    countLabel_ = label("FZZhengHeiS-B-GB", 10, ui::Color::rgb255(195, 38, 16), ui::TextAlignment::Right);
    countLabel_->setFrame(jhPrivilegeRect(look.countdown));
    countLabel_->setHidden(true);
    content->addSubview(countLabel_);
}

void ZelJHPrivilegeCell::resetRuleViews() {
    for (const auto& view : std::initializer_list<ui::ViewPtr>{buttons_.claim, buttons_.buy, buttons_.recharge,
                                                               countLabel_, moneyBg_, moneyLabel_})
        view->setHidden(true);
}

void ZelJHPrivilegeCell::binDataWithEvent(const std::string& menuId, const ModelCache& data, long index) {
    storeOffer(menuId, data, index);
    const auto& model = propsmodel();
    topTipLabel()->setText(model ? model->rule_1.value_or("") : "");
    ruleLabel()->setText(model ? model->rule_2.value_or("") : "");
    ruleLabel()->setFrame(jhPrivilegeRect(kJHPrivilegeLook.rules));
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
    // Without a level nothing shows.
    if (!showVipButtons(buttons_, ZelJHLandscapeScale(kJHPrivilegeLook.buttonFont)).has_value()) return;
    moneyBg_->setHidden(false);
    moneyLabel_->setHidden(false);
}

void ZelJHPrivilegeCell::sponsorLogic() {
    const auto& level = listModel();
    if (!level) return;
    for (const auto& view : std::initializer_list<ui::ViewPtr>{subtitleLabel_, buttons_.buy, buttons_.claim,
                                                               countLabel_})
        view->setHidden(true);
    startLevelCountdowns();

    const rules::SponsorState state = rules::sponsorState(*level);
    const double font = ZelJHLandscapeScale(kJHPrivilegeLook.buttonFont);
    buttons_.claim->setHidden(false);
    rules::applyLook(*buttons_.claim, rules::sponsorClaimLook(state), font);
    switch (state) {
        case rules::SponsorState::Claimed: buttons_.recharge->setHidden(true); break;
        case rules::SponsorState::FreeClaim:
            if (level->is_buy == 1) {
                cancelTimeKey();
                countLabel_->setHidden(true);
            }
            break;
        case rules::SponsorState::BoughtClaim: break;
        case rules::SponsorState::Waiting:
            buttons_.buy->setHidden(false);
            rules::applyLook(*buttons_.buy, rules::buyLook(*level), font);
            // A long price widens the button from its design size.
            buttons_.buy->setFrame(jhPrivilegeRect(kJHPrivilegeLook.buy));
            fitButtonTitle(*buttons_.buy, font);
            if (level->refresh_time >= 1) {
                countLabel_->setText(rules::countdownText(static_cast<double>(level->refresh_time)));
                countLabel_->setHidden(false);
            }
            break;
    }
}

void registerPrivilegeCells() {
    ZelFeatureCellClasses::registerCell<ZelJHPrivilegeCell>("ZelJHPrivilegeCell");
    ZelFeatureCellClasses::registerCell<ZelPorPrivilegeCell>("ZelPorPrivilegeCell");
}

}  // namespace mall
