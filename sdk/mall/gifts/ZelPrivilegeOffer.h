#pragma once
// The privilege offers of menus 3, 4 and 5: the rules both skins apply to one offer
// (`ZelJHPropsModel`) and one shown level of its list.
//
// Menus 3 and 5 (`VIPGiftLogic`) are level gifts unlocked by the accumulated recharge: the
// shown level is claimable once the server marks it reached. Menu 3 may also offer a
// recharge button, when the app's "ZelJHPLIST" says "openRecharge" is 1.
// Menu 4 (the sponsor rules) sells its levels: a level is bought now, or claimed for free
// once its waiting time ran out. Every waiting level counts down under the key
// "<menu id>-<level title><level id>" in the mall's countdown registry (a level whose title
// and id an earlier level of the list has too adds "#1", "#2"...); the countdown label
// shows only the shown level's time, and a level that finishes makes the window reload.
//
// `ZelPrivilegeOffer`, a class template over the base of the view that shows the offer,
// keeps the offer and the shown level of that view and does what a tap does: the claim at
// the menu's path (success: "领取成功", the level marked claimed and its button off until
// the reload binds it, and event 1 with the menu id), the buy (event 8
// {menu id: level}) and the recharge (event 9 "charge"). The level claimed or bought is
// the one shown at the tap. A level index outside the list shows level 0. Its views are
// the landscape cell ZelJHPrivilegeCell, the portrait cell ZelPorPrivilegeCell (on the
// level panel of ZelPorPrivilegeRightVc.h) and that cell's level row
// ZelPorPrivilegeRightCell; each gives its frames as a table of its own.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RequestGuard.h"
#include "sdk/mall/core/ZelJHPropsGiftsViewModel.h"
#include "sdk/mall/core/ZelPropsEvent.h"
#include "sdk/mall/core/models/ActivityModels.h"
#include "sdk/mall/gifts/ZelPorContentGiftCell.h"
#include "sdk/mall/gifts/ZelPorPrivilegeRightVc.h"
#include "sdk/mall/gifts/ZelRightViewCell.h"

namespace mall {

namespace ZelPrivilegeRules {

// "倒计时：1天1时1分" (days, hours and minutes, each left out when 0, no seconds), or
// "倒计时：45秒" below a minute.
std::string countdownText(double seconds);
// The claim path of a menu: 3 "/getprop/privilege", 4 "/getprop/privilege4", 5
// "/getprop/privilege5"; "" for any other.
std::string claimPath(long menu);
// Whether the recharge button may show: only menu 3, and only when "openRecharge" of the
// app's "ZelJHPLIST" reads "1" (read on every call).
bool rechargeAllowed(long menu);

// How a claim or buy button looks: taking touches or not, its title, light (bold white on
// the orange plate, plateTitleStyle) or plain (brown).
struct ButtonLook {
    bool on = false;
    std::string title;
    bool light = false;
    bool operator==(const ButtonLook&) const = default;
};
// The title in "YouSheBiaoTiHei" at the size (points).
ui::AttributedString buttonTitle(const std::string& text, bool light, double fontSize);
// Touches, background (enabled or disabled picture) and title of the look.
void applyLook(ui::Button& button, const ButtonLook& look, double fontSize);
// The recharge button as the level gifts show it: enabled picture, white title.
void styleRechargeButton(ui::Button& button);

// Menus 3 and 5: the claim button and whether the recharge button shows.
struct VipButtons {
    ButtonLook claim;
    bool recharge = false;
};
VipButtons vipButtons(const List& level, bool rechargeAllowed);

// Menu 4: the shown level's state.
enum class SponsorState {
    Claimed,        // open (or bought) and claimed: "已领取", recharge hidden
    FreeClaim,      // open, not claimed: "免费领取"
    BoughtClaim,    // bought, not open, not claimed: "立即领取"
    Waiting,        // neither open nor bought: the buy button with the price
};
SponsorState sponsorState(const List& level);
// The claim button of a state (Waiting: the switched-off "免费领取").
ButtonLook sponsorClaimLook(SponsorState state);
// The buy button of a level: on, "¥<price>购买" with the price as the amount charged; off,
// "购买", when the price is none an order may carry (no number, a part of a fen, 0).
ButtonLook buyLook(const List& level);

// "<prefix>充值：<total>元" (prefix "已经" for menu 3, "累计" otherwise), in
// "FZCuYuan-M03S" at the size: the amount and 元 in red.
ui::AttributedString moneyLine(long menu, const std::string& total, double fontSize);
// "(累计充值<amount>元领取)" in "FZLanTingKanHei-R-GBK" at the size: the amount in rose.
ui::AttributedString subtitleText(const std::string& amount, double fontSize);

}  // namespace ZelPrivilegeRules

// The offer's behaviour over the base of the view that shows it: the landscape cell
// (ZelRightViewCell), the portrait cell with its level panel and the portrait level row
// (ZelPorLevelContentRow). Claims go through the view's own request object with its role;
// events go to its `eventHandlerBlock` (dropped while none is set).
template <class Cell>
class ZelPrivilegeOffer : public Cell {
public:
    using Cell::Cell;

    const std::shared_ptr<ZelJHPropsModel>& propsmodel() const { return propsmodel_; }
    long currentindex() const { return currentindex_; }
    const std::shared_ptr<List>& listModel() const { return listModel_; }
    // The key of the last level countdown started.
    const std::string& timeKey() const { return timeKey_; }
    // The offer's menu id and its number (0 when missing or not a number).
    std::string menuId() const;
    long menuNumber() const;
    const std::vector<std::shared_ptr<List>>& levels() const;

    // Claims the shown level at the menu's path.
    void getBtnClick();
    // Event 8 with {menu id: the shown level}.
    void buybtnClick();
    // Event 9 "charge".
    void ChargebtnClick();

protected:
    // The claim, recharge ("充 值") and buy buttons of a level, hidden until a binding
    // shows them.
    struct LevelButtons {
        std::shared_ptr<ui::Button> claim, recharge, buy;
    };

    // Takes the offer and shows the level at the index (0 when outside the list).
    void storeOffer(std::shared_ptr<ZelJHPropsModel> model, long index);
    // Takes the offer of the menu from the window's menu data (none when missing).
    void storeOffer(const std::string& menuId, const ZelJHPropsGiftsViewModel::ModelCache& data, long index);
    // Shows another level of the same offer.
    void showLevel(long index);
    // Starts the countdown of every waiting level of menu 4: not open, not claimed, with
    // time left. Each tick shows on `countdownLabel` while the offer shown is still menu 4;
    // a countdown that ends reports event 1 {"menu_id": id}. The same offer bound again (a
    // level picked) goes on toward the ends its first binding set: the times are the
    // data's at its load, not at the pick.
    void startLevelCountdowns();
    // The whole seconds left of a waiting level's countdown (its refresh_time before any).
    double countdownLeft(const List& level) const;
    void cancelTimeKey();
    // A hidden custom button whose tap runs the action (none: a button that only shows).
    std::shared_ptr<ui::Button> makeActionButton(void (ZelPrivilegeOffer::*action)(), double fontSize);
    // The three buttons with their actions, titles in "YouSheBiaoTiHei" at the size.
    LevelButtons makeLevelButtons(double fontSize);
    // Menus 3 and 5: shows the claim button of the shown level and the recharge button
    // when it may show; whether it shows (none without a level: nothing changes).
    std::optional<bool> showVipButtons(const LevelButtons& buttons, double fontSize);
    void report(long type, const ZelPropsEventData& data);

    // The label that shows the countdown of menu 4 (none: ticks change nothing) and the
    // level whose time it shows, by default the shown one. A tick of that level shows its
    // time; once the level is bought and open the label hides.
    virtual ui::Label* countdownLabel() { return nullptr; }
    virtual const List* countdownLevel() const { return listModel_.get(); }

private:
    std::shared_ptr<List> levelAt(long index) const;
    void countdownTick(const List& ticking, double remaining);
    void claimed(List& level, const std::shared_ptr<ui::Button>& button);

    std::shared_ptr<ZelJHPropsModel> propsmodel_;
    long currentindex_ = 0;
    std::shared_ptr<List> listModel_;
    std::string timeKey_;
    // The offer whose countdowns were started, and the end of each of its levels' on the
    // platform clock.
    std::weak_ptr<const ZelJHPropsModel> countdownOffer_;
    std::map<const List*, double> countdownEnds_;
    // The action button tapped last, and the claims' one-at-a-time guard.
    std::weak_ptr<ui::Button> tapped_;
    ui::RequestGuard claimGuard_;
};

extern template class ZelPrivilegeOffer<ZelRightViewCell>;
extern template class ZelPrivilegeOffer<ZelPorLevelPanel<ZelPorContentGiftCell>>;
extern template class ZelPrivilegeOffer<ZelPorLevelContentRow>;

// Registers the privilege cells of both skins with the content tables.
void registerPrivilegeCells();

}  // namespace mall
