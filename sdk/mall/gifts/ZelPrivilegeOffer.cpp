/*
 * Holds the rules and the shared behaviour of the privilege offers of menus 3 to 5.
 * ZelPrivilegeRules turns a level's flags into button looks and texts. ZelPrivilegeOffer<Cell>
 * keeps the offer model and the shown level, builds the claim, recharge and buy buttons, runs the
 * level countdowns, and turns taps into claim requests or events for eventHandlerBlock. storeOffer
 * sets listModel_ and currentindex_, which showVipButtons and the tap handlers read, so it comes
 * first. Countdown ends are kept per level object for the current offer, so restarting the
 * countdowns of the same offer resumes them, while a new offer object clears them.
 */
#include "sdk/mall/gifts/ZelPrivilegeOffer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MoneyText.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Image.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/core/views/ZelButtonTitle.h"

namespace mall {

namespace ZelPrivilegeRules {

namespace {
const ui::Color kTitleBrown = ui::Color::rgb255(121, 94, 24);
const ui::Color kText = ui::Color::rgb255(85, 53, 61);
}  // namespace

// When the day, hour and minute text is empty, it falls back to the whole seconds modulo 60.
std::string countdownText(double seconds) {
    const std::string days = ZelJHCountdown::dayHourMinuteText(seconds);
    if (!days.empty()) return "倒计时：" + days;
    return "倒计时：" + std::to_string(ZelJHCountdown::wholeSeconds(seconds) % 60) + "秒";
}

// Any other menu gets an empty path, which getBtnClick takes as having no claim.
std::string claimPath(long menu) {
    switch (menu) {
        case 3: return "/getprop/privilege";
        case 4: return "/getprop/privilege4";
        case 5: return "/getprop/privilege5";
        default: return "";
    }
}

// Only menu 3 can offer a recharge, and only when the main bundle's plist has openRecharge
// printing as "1"; a missing key or any other value hides the recharge button.
bool rechargeAllowed(long menu) {
    if (menu != 3) return false;
    foundation::Value plist = foundation::Bundle::mainBundle().propertyListForResource("ZelJHPLIST", "plist");
    return plist["openRecharge"].description() == "1";
}

ui::AttributedString buttonTitle(const std::string& text, bool light, double fontSize) {
    const ui::Font font = ui::Font::named("YouSheBiaoTiHei", fontSize);
    // A light title takes the plate style; any other title is set in brown in the same font.
    if (light) return ui::AttributedString(text, plateTitleStyle(font));
    ui::TextAttributes style;
    style.font = font;
    style.foregroundColor = kTitleBrown;
    return ui::AttributedString(text, style);
}

void applyLook(ui::Button& button, const ButtonLook& look, double fontSize) {
    // An off look blocks touches as well as showing the disabled background.
    button.setUserInteractionEnabled(look.on);
    button.setBackgroundImage(ui::Image::named(look.on ? "ZelFUNSDK.bundle/gifts/time_btn_normal"
                                                       : "ZelFUNSDK.bundle/gifts/time_btn_disabled"));
    button.setAttributedTitle(buttonTitle(look.title, look.light, fontSize));
}

void styleRechargeButton(ui::Button& button) {
    button.setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/time_btn_normal"));
    button.setTitleColor(ui::Color::whiteColor());
}

VipButtons vipButtons(const List& level, bool recharge) {
    // Open and claimed gives an off, claimed button and never a recharge. Open and unclaimed
    // enables the claim. A level that is not open keeps the claim off. In both of the last two
    // cases the recharge follows the flag.
    if (level.is_open && level.is_get) return {{false, "已领取", false}, false};
    if (level.is_open) return {{true, "一键领取", true}, recharge};
    return {{false, "一键领取", false}, recharge};
}

SponsorState sponsorState(const List& level) {
    // Open is checked first, so a level both open and bought reads as a free claim. Only a value
    // of 1 counts for any flag.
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
    // A level whose price is no amount an order may carry cannot be bought: the button stays
    // off, without a price.
    const auto price = ZelJHPropsGiftsViewModel::orderPriceText(level.total_money, "total_money");
    // orderPriceText gives no value for a price an order cannot carry.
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
    // Both callers start their text with a five-character head: "已经充值：" or "累计充值：" in moneyLine,
    // "(累计充值" in subtitleText. Offsets and lengths are in the units foundation::utf16::length
    // counts.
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
    // The highlight covers the figure and the yuan sign: for "100" that is 3 + 1 = 4 characters
    // from position 5.
    return highlighted(text, ui::Font::named("FZCuYuan-M03S", fontSize), foundation::utf16::length(total) + 1,
                       ui::Color::rgb255(186, 50, 50));
}

ui::AttributedString subtitleText(const std::string& sent, double fontSize) {
    const std::string amount = foundation::money::figure(sent, "total_money");
    // Here only the figure itself is highlighted; the yuan sign and the closing bracket keep the
    // base colour.
    return highlighted("(累计充值" + amount + "元领取)", ui::Font::named("FZLanTingKanHei-R-GBK", fontSize),
                       foundation::utf16::length(amount), ui::Color::rgb255(200, 34, 76));
}

}  // namespace ZelPrivilegeRules

namespace {
const std::vector<std::shared_ptr<List>> kNoPrivilegeLevels;
}  // namespace

template <class Cell>
std::string ZelPrivilegeOffer<Cell>::menuId() const {
    // Without a model the id is empty, and menuNumber then gives 0.
    return propsmodel_ ? propsmodel_->menu_id.value_or("") : std::string();
}

template <class Cell>
long ZelPrivilegeOffer<Cell>::menuNumber() const {
    return std::atol(menuId().c_str());
}

template <class Cell>
const std::vector<std::shared_ptr<List>>& ZelPrivilegeOffer<Cell>::levels() const {
    return propsmodel_ && propsmodel_->menu_info ? propsmodel_->menu_info->list : kNoPrivilegeLevels;
}

template <class Cell>
std::shared_ptr<List> ZelPrivilegeOffer<Cell>::levelAt(long index) const {
    const auto& list = levels();
    // Out-of-range indexes, including negative ones, give null rather than throwing.
    return index >= 0 && index < static_cast<long>(list.size()) ? list[index] : nullptr;
}

template <class Cell>
void ZelPrivilegeOffer<Cell>::storeOffer(std::shared_ptr<ZelJHPropsModel> model, long index) {
    propsmodel_ = std::move(model);
    showLevel(index);
}

template <class Cell>
void ZelPrivilegeOffer<Cell>::storeOffer(const std::string& menuId, const ZelJHPropsGiftsViewModel::ModelCache& data,
                                         long index) {
    auto it = data.find(menuId);
    storeOffer(it == data.end() ? nullptr : std::dynamic_pointer_cast<ZelJHPropsModel>(it->second), index);
}

template <class Cell>
void ZelPrivilegeOffer<Cell>::showLevel(long index) {
    // A remembered index may point past a list that shrank since: show the first level.
    currentindex_ = levelAt(index) ? index : 0;
    listModel_ = levelAt(currentindex_);
}

template <class Cell>
void ZelPrivilegeOffer<Cell>::startLevelCountdowns() {
    const std::string menu = menuId();
    // The ends are kept only for the model they were recorded on; a new model, or the old one
    // freed, clears them.
    if (countdownOffer_.lock() != propsmodel_) {
        countdownOffer_ = propsmodel_;
        countdownEnds_.clear();
    }
    const double now = foundation::now();
    // Two levels with one title and one id would share a key: the later ones take their own.
    ZelCountdownKeys keysTaken;
    for (const auto& level : levels()) {
        // Only levels that are neither open nor claimed and have at least one second left count
        // down.
        if (!level || level->is_open != 0 || level->is_get != 0 || level->refresh_time < 1) continue;
        timeKey_ = keysTaken.take(menu + "-" + level->title.value_or("") + level->ID.value_or(""));
        // try_emplace keeps an existing end. For example, first started at 100 with 60 seconds,
        // the end is 160; started again at 130, the countdown resumes toward 160 with 30 left.
        const auto [end, first] =
            countdownEnds_.try_emplace(level.get(), now + static_cast<double>(level->refresh_time));
        // A countdown that ended has reported it.
        if (!first && end->second <= now) continue;
        ZelJHCountdown::Progress tick =
            [weak = this->template weakSelf<ZelPrivilegeOffer>(), level](double remaining) {
                auto self = weak.lock();
                // The same object may show menu 3 or 5 by now; their views are not the
                // countdown's to change.
                if (self && self->menuNumber() == 4) self->countdownTick(*level, remaining);
            };
        ZelJHCountdown::Finish finish = [weak = this->template weakSelf<ZelPrivilegeOffer>(),
                                         menu](const std::string&) {
            if (auto self = weak.lock())
                self->report(ZelPropsEventReload, {foundation::Value::dictionary({{"menu_id", menu}}), {}});
        };
        // A first start counts the level's full time; a restart counts to the stored end, so the
        // time already spent is not given back.
        if (first)
            ZelJHCountdown::shareInstance().countdown(static_cast<double>(level->refresh_time), std::move(tick),
                                                      std::move(finish), timeKey_);
        else
            ZelJHCountdown::shareInstance().countdownTo(end->second, std::move(tick), std::move(finish), timeKey_);
    }
}

template <class Cell>
double ZelPrivilegeOffer<Cell>::countdownLeft(const List& level) const {
    // Ends recorded for another offer are ignored, and the level's full refresh_time is given
    // instead.
    const auto end = countdownOffer_.lock() == propsmodel_ ? countdownEnds_.find(&level) : countdownEnds_.end();
    if (end == countdownEnds_.end()) return static_cast<double>(level.refresh_time);
    // Rounded up and never negative: an end of 160.2 at now 100 gives 61, and an end already
    // passed gives 0.
    return std::max(0.0, std::ceil(end->second - foundation::now()));
}

template <class Cell>
void ZelPrivilegeOffer<Cell>::countdownTick(const List& ticking, double remaining) {
    // The level shown at the tick decides: a level picked since then counts.
    ui::Label* label = countdownLabel();
    const List* shown = countdownLevel();
    if (!label || !shown) return;
    // A level that is both bought and open hides the label, whichever level ticks.
    if (shown->is_buy == 1 && shown->is_open == 1) {
        label->setHidden(true);
    } else if (remaining > 0 && &ticking == shown) {
        // The ticking level itself: two levels may share an id, each with its own time.
        label->setText(ZelPrivilegeRules::countdownText(remaining));
        label->setHidden(false);
    }
}

template <class Cell>
void ZelPrivilegeOffer<Cell>::cancelTimeKey() {
    // With no key taken yet, no timer is cancelled.
    if (!timeKey_.empty()) ZelJHCountdown::shareInstance().cancelTimer(timeKey_);
}

template <class Cell>
std::shared_ptr<ui::Button> ZelPrivilegeOffer<Cell>::makeActionButton(void (ZelPrivilegeOffer::*action)(),
                                                                     double fontSize) {
    auto button = ui::make<ui::Button>();
    button->titleLabel()->setFont(ui::Font::named("YouSheBiaoTiHei", fontSize));
    // A null action gives a button with no target.
    if (action)
        button->addTarget(
            [weak = this->template weakSelf<ZelPrivilegeOffer>(), action,
             tapped = std::weak_ptr<ui::Button>(button)](ui::Control&) {
                auto self = weak.lock();
                if (!self) return;
                // Stored before the action runs, so the action can find the tapped button and pass
                // it on to its request or event.
                self->tapped_ = tapped;
                ((*self).*action)();
            },
            ui::ControlEventTouchUpInside);
    // Every action button starts hidden until something such as showVipButtons shows it.
    button->setHidden(true);
    return button;
}

template <class Cell>
typename ZelPrivilegeOffer<Cell>::LevelButtons ZelPrivilegeOffer<Cell>::makeLevelButtons(double fontSize) {
    // The order matches the claim, recharge and buy fields of LevelButtons.
    LevelButtons buttons{makeActionButton(&ZelPrivilegeOffer::getBtnClick, fontSize),
                         makeActionButton(&ZelPrivilegeOffer::ChargebtnClick, fontSize),
                         makeActionButton(&ZelPrivilegeOffer::buybtnClick, fontSize)};
    buttons.recharge->setAttributedTitle(ZelPrivilegeRules::buttonTitle("充 值", true, fontSize));
    buttons.buy->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/time_btn_normal"));
    buttons.buy->setTitleColor(ui::Color::whiteColor());
    return buttons;
}

template <class Cell>
std::optional<bool> ZelPrivilegeOffer<Cell>::showVipButtons(const LevelButtons& buttons, double fontSize) {
    // With no level shown, the buttons are left as they were and nullopt tells the caller so.
    if (!listModel_) return std::nullopt;
    const ZelPrivilegeRules::VipButtons looks =
        ZelPrivilegeRules::vipButtons(*listModel_, ZelPrivilegeRules::rechargeAllowed(menuNumber()));
    buttons.claim->setHidden(false);
    // Restyled on every call, so the recharge button always shows the same look whatever state it
    // was in.
    ZelPrivilegeRules::styleRechargeButton(*buttons.recharge);
    ZelPrivilegeRules::applyLook(*buttons.claim, looks.claim, fontSize);
    buttons.recharge->setHidden(!looks.recharge);
    // Tells the caller whether the recharge button is shown, so it can lay out around it.
    return looks.recharge;
}

template <class Cell>
void ZelPrivilegeOffer<Cell>::report(long type, const ZelPropsEventData& data) {
    if (this->eventHandlerBlock()) this->eventHandlerBlock()(type, data);
}

template <class Cell>
void ZelPrivilegeOffer<Cell>::getBtnClick() {
    auto level = levelAt(currentindex_);
    const std::string path = ZelPrivilegeRules::claimPath(menuNumber());
    // No request is sent for a missing level or a menu without a claim path.
    if (!level || path.empty()) return;
    const std::string menu = menuId();
    const std::string id = level->ID.value_or("");
    // Replies arrive on the main thread; the menu id is the one of the tap. One claim at a
    // time: the button stays off until the answer is applied, and after a claim until the
    // reloaded page shows it.
    ZelJHPropsGiftsViewModel& requests = *this->viewModel();
    requests.sendGuarded(claimGuard_, {tapped_.lock()}, [&] {
        requests.getpropWithMenuIDGood_IDRemarkInfoModelUrlSuccessBlockFailureBlock(
            menu, id, id, this->userInfo(), path,
            [weak = this->template weakSelf<ZelPrivilegeOffer>(), menu, level,
             tapped = tapped_](const foundation::Value&) {
                // The success message is shown even when the cell is gone.
                ui::HUD::showErrorWithStatus("领取成功");
                auto self = weak.lock();
                if (!self) return;
                // The level is marked claimed before the reload is reported, so a level picked
                // again before the reload already shows as claimed.
                self->claimed(*level, tapped.lock());
                self->report(ZelPropsEventReload, {foundation::Value(menu), {}});
            },
            nullptr);
    });
}

// The level is claimed: it reads so from now on (a level picked again before the reload
// shows it claimed), and the claim button, while it still shows that level, takes no more
// taps until the reloaded offer binds it.
template <class Cell>
void ZelPrivilegeOffer<Cell>::claimed(List& level, const std::shared_ptr<ui::Button>& button) {
    // This changes the level in the shared model itself, so every view of that model reads it as
    // claimed.
    level.is_get = 1;
    if (button && listModel_.get() == &level) button->setUserInteractionEnabled(false);
}

template <class Cell>
void ZelPrivilegeOffer<Cell>::buybtnClick() {
    auto level = levelAt(currentindex_);
    if (!level) return;
    ZelPropsEventData data;
    // The level is keyed by the menu id, and the tapped button goes along as the sender.
    data.levels[menuId()] = level;
    data.sender = tapped_;
    report(ZelPropsEventLevelCharge, data);
}

template <class Cell>
void ZelPrivilegeOffer<Cell>::ChargebtnClick() {
    // Carries no level, only the "charge" value.
    report(ZelPropsEventCharge, {foundation::Value("charge"), {}});
}

// Instantiates the template for the three cell kinds that use it, so its members defined here can
// be linked.
template class ZelPrivilegeOffer<ZelRightViewCell>;
template class ZelPrivilegeOffer<ZelPorLevelPanel<ZelPorContentGiftCell>>;
template class ZelPrivilegeOffer<ZelPorLevelContentRow>;

}  // namespace mall
