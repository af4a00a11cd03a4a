#include "sdk/mall/gifts/ZelPrivilegeOffer.h"

#include <cstdlib>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/MoneyText.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Image.h"
#include "sdk/mall/core/ZelJHCountdown.h"

namespace mall {

namespace ZelPrivilegeRules {

namespace {
const ui::Color kTitleBrown = ui::Color::rgb255(121, 94, 24);
const ui::Color kText = ui::Color::rgb255(85, 53, 61);
}  // namespace

std::string countdownText(double seconds) {
    const std::string days = ZelJHCountdown::dayHourMinuteText(seconds);
    if (!days.empty()) return "倒计时：" + days;
    return "倒计时：" + std::to_string(ZelJHCountdown::wholeSeconds(seconds) % 60) + "秒";
}

std::string claimPath(long menu) {
    switch (menu) {
        case 3: return "/getprop/privilege";
        case 4: return "/getprop/privilege4";
        case 5: return "/getprop/privilege5";
        default: return "";
    }
}

bool rechargeAllowed(long menu) {
    if (menu != 3) return false;
    foundation::Value plist = foundation::Bundle::mainBundle().propertyListForResource("ZelJHPLIST", "plist");
    return plist["openRecharge"].description() == "1";
}

ui::AttributedString buttonTitle(const std::string& text, bool outlined, double fontSize) {
    ui::TextAttributes style;
    style.font = ui::Font::named("YouSheBiaoTiHei", fontSize);
    if (outlined) {
        style.foregroundColor = ui::Color::whiteColor();
        style.strokeWidth = -2;
        style.strokeColor = kTitleBrown;
    } else {
        style.foregroundColor = kTitleBrown;
    }
    return ui::AttributedString(text, style);
}

void applyLook(ui::Button& button, const ButtonLook& look, double fontSize) {
    button.setUserInteractionEnabled(look.on);
    button.setBackgroundImage(ui::Image::named(look.on ? "ZelFUNSDK.bundle/gifts/time_btn_normal"
                                                       : "ZelFUNSDK.bundle/gifts/time_btn_disabled"));
    button.setAttributedTitle(buttonTitle(look.title, look.outlined, fontSize));
}

void styleRechargeButton(ui::Button& button) {
    button.setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/time_btn_normal"));
    button.setTitleColor(ui::Color::whiteColor());
}

std::shared_ptr<ui::Label> makeLabel(const char* font, double fontSize, ui::Color color, ui::TextAlignment alignment) {
    auto label = ui::make<ui::Label>();
    label->setFont(ui::Font::named(font, fontSize));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    return label;
}

VipButtons vipButtons(const List& level, bool recharge) {
    if (level.is_open && level.is_get) return {{false, "已领取", false}, false};
    if (level.is_open) return {{true, "一键领取", true}, recharge};
    return {{false, "一键领取", false}, recharge};
}

SponsorState sponsorState(const List& level) {
    if (level.is_open == 1) return level.is_get == 1 ? SponsorState::Claimed : SponsorState::FreeClaim;
    if (level.is_buy == 1) return level.is_get == 1 ? SponsorState::Claimed : SponsorState::BoughtClaim;
    return SponsorState::Waiting;
}

ButtonLook sponsorClaimLook(SponsorState state) {
    switch (state) {
        case SponsorState::Claimed: return {false, "已领取", false};
        case SponsorState::FreeClaim: return {true, "免费领取", true};
        case SponsorState::BoughtClaim: return {true, "立即领取", true};
        case SponsorState::Waiting: break;
    }
    return {false, "免费领取", false};
}

ButtonLook buyLook(const List& level) {
    // A level whose price is no number cannot be bought: the button stays off, without a price.
    const auto price = foundation::money::text(level.total_money, "total_money");
    if (!price) return {false, "购买", false};
    return {true, "¥" + *price + "购买", true};
}

namespace {
// The text in the font and base colour, its first five characters given the font again
// and `length` characters from the sixth in the highlight.
ui::AttributedString highlighted(const std::string& text, const ui::Font& font, std::size_t length,
                                 ui::Color highlight) {
    ui::TextAttributes base;
    base.font = font;
    base.foregroundColor = kText;
    ui::AttributedString out(text, base);
    ui::TextAttributes head;
    head.font = font;
    out.addAttributes(0, 5, head);
    ui::TextAttributes amount;
    amount.font = font;
    amount.foregroundColor = highlight;
    out.addAttributes(5, length, amount);
    return out;
}
}  // namespace

ui::AttributedString moneyLine(long menu, const std::string& amount, double fontSize) {
    const std::string total = foundation::money::figure(amount, "total_money");
    std::string text = std::string(menu == 3 ? "已经" : "累计") + "充值：" + total + "元";
    return highlighted(text, ui::Font::named("FZCuYuan-M03S", fontSize), foundation::utf16::length(total) + 1,
                       ui::Color::rgb255(186, 50, 50));
}

ui::AttributedString subtitleText(const std::string& sent, double fontSize) {
    const std::string amount = foundation::money::figure(sent, "total_money");
    return highlighted("(累计充值" + amount + "元领取)", ui::Font::named("FZLanTingKanHei-R-GBK", fontSize),
                       foundation::utf16::length(amount), ui::Color::rgb255(200, 34, 76));
}

}  // namespace ZelPrivilegeRules

namespace {
const std::vector<std::shared_ptr<List>> kNoLevels;
}  // namespace

std::string ZelPrivilegeOffer::menuId() const {
    return propsmodel_ ? propsmodel_->menu_id.value_or("") : std::string();
}

long ZelPrivilegeOffer::menuNumber() const { return std::atol(menuId().c_str()); }

const std::vector<std::shared_ptr<List>>& ZelPrivilegeOffer::levels() const {
    return propsmodel_ && propsmodel_->menu_info ? propsmodel_->menu_info->list : kNoLevels;
}

std::shared_ptr<List> ZelPrivilegeOffer::levelAt(long index) const {
    const auto& list = levels();
    return index >= 0 && index < static_cast<long>(list.size()) ? list[index] : nullptr;
}

void ZelPrivilegeOffer::storeOffer(std::shared_ptr<ZelJHPropsModel> model, long index) {
    propsmodel_ = std::move(model);
    showLevel(index);
}

void ZelPrivilegeOffer::showLevel(long index) {
    // A remembered index may point past a list that shrank since: show the first level.
    currentindex_ = levelAt(index) ? index : 0;
    listModel_ = levelAt(currentindex_);
}

void ZelPrivilegeOffer::startLevelCountdowns() {
    const std::string menu = menuId();
    for (const auto& level : levels()) {
        if (!level || level->is_open != 0 || level->is_get != 0 || level->refresh_time < 1) continue;
        timeKey_ = menu + "-" + level->title.value_or("") + level->ID.value_or("");
        ZelJHCountdown::shareInstance().countdown(
            static_cast<double>(level->refresh_time),
            [weak = weakOffer(), level](double remaining) {
                auto self = weak.lock();
                // The same object may show menu 3 or 5 by now; their views are not the
                // countdown's to change.
                if (self && self->menuNumber() == 4) self->countdownTick(*level, remaining);
            },
            [weak = weakOffer(), menu](const std::string&) {
                if (auto self = weak.lock())
                    self->report(ZelPropsEventReload,
                                 {foundation::Value::dictionary({{"menu_id", menu}}), {}});
            },
            timeKey_);
    }
}

void ZelPrivilegeOffer::cancelTimeKey() {
    if (!timeKey_.empty()) ZelJHCountdown::shareInstance().cancelTimer(timeKey_);
}

std::shared_ptr<ui::Button> ZelPrivilegeOffer::makeActionButton(void (ZelPrivilegeOffer::*action)(),
                                                               double fontSize) {
    auto button = ui::make<ui::Button>();
    button->titleLabel()->setFont(ui::Font::named("YouSheBiaoTiHei", fontSize));
    if (action)
        button->addTarget(
            [weak = weakOffer(), action, tapped = std::weak_ptr<ui::Button>(button)](ui::Control&) {
                auto self = weak.lock();
                if (!self) return;
                self->tapped_ = tapped;
                ((*self).*action)();
            },
            ui::ControlEventTouchUpInside);
    button->setHidden(true);
    return button;
}

void ZelPrivilegeOffer::getBtnClick() {
    auto level = levelAt(currentindex_);
    const std::string path = ZelPrivilegeRules::claimPath(menuNumber());
    if (!level || path.empty()) return;
    const std::string menu = menuId();
    const std::string id = level->ID.value_or("");
    // Replies arrive on the main thread; the menu id is the one of the tap. One claim at a
    // time: the button stays off until the answer is applied.
    requests().sendGuarded(claimGuard_, {tapped_.lock()}, [&] {
        requests().getpropWithMenuIDGood_IDRemarkInfoModelUrlSuccessBlockFailureBlock(
            menu, id, id, claimRole(), path,
            [weak = weakOffer(), menu](const foundation::Value&) {
                ui::HUD::showErrorWithStatus("领取成功");
                if (auto self = weak.lock()) self->report(ZelPropsEventReload, {foundation::Value(menu), {}});
            },
            nullptr);
    });
}

void ZelPrivilegeOffer::buybtnClick() {
    auto level = levelAt(currentindex_);
    if (!level) return;
    ZelPropsEventData data;
    data.levels[menuId()] = level;
    data.sender = tapped_;
    report(ZelPropsEventLevelCharge, data);
}

void ZelPrivilegeOffer::ChargebtnClick() { report(ZelPropsEventCharge, {foundation::Value("charge"), {}}); }

}  // namespace mall
