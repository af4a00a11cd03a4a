/*
 * Drives the mall's boot-time popups for the current role. The boot report fills the hall, gift
 * and discount menu groups and, on a login's first report, starts the luck, shop and online-report
 * countdowns. These countdowns and the online report push menu ids into a popup queue kept in user
 * defaults. popLogic then shows one item of the queue per run, in a fixed priority. The flags
 * isopen_ and islogout_ (set by notifications) and askingLevel_, openingWindow_ and
 * popLogicWaiting_ hold the queue back while something is on screen or awaited; the close, reply
 * or answer that ends the wait runs popLogic again. Deferred callbacks go through onTool, so after
 * resetSharedInstance they no longer reach a tool.
 */
#include "sdk/mall/core/ZelJHTool.h"

#include <algorithm>
#include <deque>
#include <unordered_set>
#include <utility>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/HUD.h"
#include "sdk/mall/core/PUXSafe.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/core/ZelJHDataFormat.h"
#include "sdk/mall/core/ZelJHNetworkManager.h"
#include "sdk/mall/core/ZelPropsSDK.h"
#include "sdk/mall/core/ZelPropsWindows.h"
#include "sdk/mall/core/views/ZelJHLuckyGiftView.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {
namespace {

using foundation::Value;

// The tool lives in a function-local static, so sharedInstance, resetSharedInstance and onTool all
// see one pointer. It is null between a reset and the next sharedInstance.
std::unique_ptr<ZelJHTool>& sharedTool() {
    static std::unique_ptr<ZelJHTool> tool;
    return tool;
}

// Bumped by each reset: replies and timers of an earlier scheduler find it gone.
unsigned long epoch = 0;

// Runs the block on the current scheduler, unless it was replaced since.
template <class F>
auto onTool(F f) {
    // The epoch is captured when the callback is wrapped. After a reset it compares unequal and
    // the callback does nothing, even if sharedInstance has since built a new tool. It also does
    // nothing while no tool exists.
    return [e = epoch, f = std::move(f)](auto&&... args) {
        if (e == epoch && sharedTool()) f(*sharedTool(), std::forward<decltype(args)>(args)...);
    };
}

// Each key names one timer in ZelJHCountdown. kLuckTime is looked up again so the timer can be
// cancelled when the lucky bag is shown before it fires.
const char* const kLuckTime = "luck_time";
const char* const kShopTime = "shop_time";
const char* const kOnlineTimeReport = "online_time_report";

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

using publisher::roleOrEmpty;

// Reads the menu catalogue from the MenuInfo plist of the ZelFUNSDK bundle. A missing bundle or an
// unreadable plist gives an empty catalogue, and then the boot reply puts no entries in any group.
std::shared_ptr<ZelJHMenuInfo> readCatalogue() {
    auto bundle = foundation::Bundle::mainBundle().bundleNamed("ZelFUNSDK");
    if (!bundle) return std::make_shared<ZelJHMenuInfo>();
    auto info = modelWithJSON<ZelJHMenuInfo>(bundle->propertyListForResource("MenuInfo", "plist"));
    return info ? info : std::make_shared<ZelJHMenuInfo>();
}

// The integer value of a level text: its leading sign and digits, 0 when there are none.
long levelValue(const std::string& text) { return Value(text).integerValue(); }

}  // namespace

ZelJHTool& ZelJHTool::sharedInstance() {
    // Built lazily on first use, and built again on first use after a reset.
    if (!sharedTool()) sharedTool().reset(new ZelJHTool());
    return *sharedTool();
}

void ZelJHTool::resetSharedInstance() {
    // The epoch is bumped before the tool is dropped, so replies and timers wrapped for the old
    // tool stay inert once a new one is built.
    ++epoch;
    sharedTool().reset();
}

ZelJHTool::~ZelJHTool() {
    // Unregisters only when observeOnce registered this instance.
    if (observing_) foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

// ---- the popup queue

std::vector<std::string> ZelJHTool::popQueue() {
    std::vector<std::string> queue;
    // Anything stored that is not an array gives an empty queue. Each element is taken by its
    // description text.
    Value stored = foundation::UserDefaults::standardUserDefaults()->arrayForKey(kPopViewMenu);
    if (stored.isArray())
        for (const Value& id : stored.asArray()) queue.push_back(id.description());
    return queue;
}

void ZelJHTool::storePopQueue(const std::vector<std::string>& queue) {
    Value array = Value::array();
    for (const auto& id : queue) array.append(id);
    auto defaults = foundation::UserDefaults::standardUserDefaults();
    defaults->setObject(array, kPopViewMenu);
    defaults->synchronize();
}

// There is no check for duplicates: appending an id already queued leaves two copies.
// removeFromPopQueue drops every copy, since std::erase removes all equal elements.
void ZelJHTool::appendToPopQueue(const std::string& menuId) {
    auto queue = popQueue();
    queue.push_back(menuId);
    storePopQueue(queue);
}

void ZelJHTool::removeFromPopQueue(const std::string& menuId) {
    auto queue = popQueue();
    std::erase(queue, menuId);
    storePopQueue(queue);
}

// ---- boot report

void ZelJHTool::bootIndexWithRoleInfoIsStartTimerIsReportSuccessBlockFailureBlock(Role role, bool isStartTimer,
                                                                                  bool isReport,
                                                                                  MenuMapBlock success,
                                                                                  FailureBlock failure) {
    // Stored because the level check, the lucky bag claim and later level requests read roleinfo_
    // rather than a parameter.
    roleinfo_ = std::move(role);
    // The request of a window that a popup asked for: its end, window or not, lets the
    // popups that waited for it go on.
    std::function<void()> openerEnded;
    // openMenuForPopup sets openerAsked_ just before it asks the SDK to open a menu. A non-report
    // boot made during that call is taken as the opener's request: it clears the flag, which tells
    // openMenuForPopup that the request went out.
    if (!isReport && std::exchange(openerAsked_, false))
        openerEnded = onTool([](ZelJHTool& tool) { tool.windowOpenEnded(); });
    const auto& r = roleOrEmpty(roleinfo_);
    Value query = Value::dictionary({{"super_user_id", r.super_user_id()},
                                     {"game_id", ZelJHDataFormat::ZelJHGetGameID()},
                                     {"role_id", r.superrole_id()},
                                     {"server_id", r.service_id()},
                                     {"player_id", r.role_id()}});
    ZelJHNetworkManager::getWithURL(
        ZelJHNetworkManager::urlForPath("/report/boot"), query,
        onTool([isStartTimer, isReport, success, openerEnded](ZelJHTool& tool, const Value& reply) {
            if (ZelJHNetworkManager::isSuccess(reply)) {
                tool.applyBootReply(reply, isStartTimer, isReport);
                if (success) success(tool.mDict_);
            }
            if (openerEnded) openerEnded();
        }),
        [failure, openerEnded](const std::string& message) {
            if (failure) failure(message);
            if (openerEnded) openerEnded();
        });
}

void ZelJHTool::applyBootReply(const Value& reply, bool isStartTimer, bool isReport) {
    // A missing or unparsable data object becomes an empty boot index: no group changes and the
    // timers find no menus.
    auto boot = modelWithJSON<ZelJHBootIndex>(PUXSafe::pux_safeDictionaryForKeyPath(reply, "data"));
    if (!boot) boot = std::make_shared<ZelJHBootIndex>();
    auto catalogue = readCatalogue();
    // With an empty menu list, kmemuArray_ and the groups keep their earlier values.
    if (!boot->menu_list.empty()) {
        kmemuArray_ = boot->menuIds();
        // The buy-gift turntable stands second when the resource cabinet is on, else first.
        // Each entry of it goes in there as it comes: a list open at its front (a server may
        // list menus by the thousand).
        const std::size_t buyGiftPosition = contains(kmemuArray_, "11") ? 1 : 0;
        // The groups follow the server's menu order, not the catalogue's. For each listed menu,
        // every catalogue entry with the same menu_id is appended, so a catalogue entry whose menu
        // the server does not list is left out.
        ZelJHMenuList gifts, discount;
        std::deque<std::shared_ptr<ZelJHMenuItem>> hall;
        for (const auto& menu : boot->menu_list) {
            std::string id = menu->menu_id.value_or("");
            for (const auto& item : catalogue->discountInfo)
                if (item->menu_id == menu->menu_id) discount.push_back(item);
            for (const auto& item : catalogue->menuGiftInfo)
                if (item->menu_id == menu->menu_id) gifts.push_back(item);
            for (const auto& item : catalogue->menuHallInfo) {
                if (item->menu_id != menu->menu_id) continue;
                if (id != "15") {
                    hall.push_back(item);
                    continue;
                }
                // Example: the server lists "11", "3", "15", and the catalogue has one hall entry
                // for each. After 11 and 3 the hall is [11, 3], and 15's entry goes in at position
                // 1, giving [11, 15, 3]. Several 15 entries each go in at position 1, so later
                // ones land before earlier ones. If 15 comes before 11, the hall is still shorter
                // than the position and the entry is appended instead.
                if (hall.size() < buyGiftPosition) hall.push_back(item);
                else hall.insert(hall.begin() + static_cast<long>(buyGiftPosition), item);
            }
        }
        // Keys "1", "2" and "3" hold the gift, hall and discount groups. An empty group leaves its
        // key as it was. mDict_ is what the boot success block receives.
        if (!gifts.empty()) mDict_["1"] = gifts;
        if (!hall.empty()) mDict_["2"] = ZelJHMenuList(hall.begin(), hall.end());
        if (!discount.empty()) mDict_["3"] = discount;
    }
    if (!isReport) return;
    // The login's timers start once: a second report sent before the first was answered
    // (so also sent as the login's first) finds them running, and leaves the popup on
    // screen and its countdowns as they are.
    const unsigned long login = ZelPropsSDK::logins().current();
    if (!isStartTimer && timersLogin_ != login) {
        timersLogin_ = login;
        // Runs after the groups were filled above, because the shop timer checks the discount
        // group "3".
        startAllTimerWithModelRoleModeDict(boot, roleinfo_);
        // Sets the popup state for the new login: nothing on screen, not logged out, and no level
        // request, window or deferred run pending.
        isopen_ = "0";
        islogout_ = "0";
        // A level request of an earlier login is never answered to this one.
        askingLevel_ = false;
        openingWindow_ = false;
        openerAsked_ = false;
        popLogicWaiting_ = false;
        observeOnce();
    }
    // Runs on every report, repeated ones of one login included, so each report can queue "7"
    // again.
    levelCheck(*boot, roleinfo_);
}

void ZelJHTool::observeOnce() {
    if (observing_) return;
    observing_ = true;
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.addObserver(this, &ZelJHTool::isOpenView, kZelPropsOpenPropsNotification);
    center.addObserver(this, &ZelJHTool::isLogoutAction, kZelPropsLogoutNotification);
}

void ZelJHTool::levelCheck(const ZelJHBootIndex& boot, const Role& role) {
    // Acts only when the server lists level ranges and menu 7 is switched on.
    if (boot.level_list.empty() || !contains(boot.menuIds(), "7")) return;
    long level = levelValue(roleOrEmpty(role).role_level());
    bool matches = false;
    for (const Value& entry : boot.level_list) {
        std::string text = entry.description();
        auto comma = text.find(',');
        // Only an entry with exactly one comma forms an inclusive "min,max" range; "10" and
        // "1,2,3" are skipped. Example: role level "35" matches "30,40", since 30 ≤ 35 ≤ 40. A
        // bound that is not a number reads as 0, so "abc,5" covers 0 to 5.
        if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) continue;
        long min = levelValue(text.substr(0, comma));
        long max = levelValue(text.substr(comma + 1));
        if (min <= level && level <= max) matches = true;
    }
    if (!matches) return;
    // Any number of matching ranges queue "7" once per call. popLogic decides when the level
    // request goes out.
    appendToPopQueue("7");
    popLogic();
}

// ---- timers of a login

void ZelJHTool::startAllTimerWithModelRoleModeDict(const std::shared_ptr<ZelJHBootIndex>& boot, const Role& role) {
    // The first_times of menus 1 and 2 are the seconds before the luck and shop popups. Zero or
    // less starts no timer. If a menu is listed twice, the last entry wins.
    std::vector<std::string> ids = boot->menuIds();
    long luckSeconds = 0, shopSeconds = 0;
    for (const auto& menu : boot->menu_list) {
        if (menu->menu_id == "1") luckSeconds = menu->first_times;
        if (menu->menu_id == "2") shopSeconds = menu->first_times;
    }
    ZelJHCountdown& countdown = ZelJHCountdown::shareInstance();
    if (contains(ids, "1") && luckSeconds > 0)
        countdown.countdown(static_cast<double>(luckSeconds), nullptr, onTool([](ZelJHTool& tool, const std::string&) {
                                appendToPopQueue("1");
                                tool.popLogic();
                            }),
                            kLuckTime);
    // The online report starts for every login, whatever menus are on, every 60 seconds.
    repeatOnlineTimeWithTimeRoleModelBootIndexDict(60, role, boot);
    auto discount = mDict_.find("3");
    bool hasDiscountMenus = discount != mDict_.end() && !discount->second.empty();
    // The shop popup needs discount entries from the catalogue, as well as menu 2 being on with a
    // positive delay.
    if (contains(ids, "2") && shopSeconds > 0 && hasDiscountMenus)
        countdown.countdown(static_cast<double>(shopSeconds), nullptr, onTool([](ZelJHTool& tool, const std::string&) {
                                appendToPopQueue("2");
                                tool.popLogic();
                            }),
                            kShopTime);
}

void ZelJHTool::repeatOnlineTimeWithTimeRoleModelBootIndexDict(long seconds, const Role& role,
                                                               const std::shared_ptr<ZelJHBootIndex>& boot) {
    // Each call starts one countdown under kOnlineTimeReport. When it fires, it reports and then
    // calls this again with the same period, forming a chain. The chain stops once onTool finds
    // the tool reset.
    ZelJHCountdown::shareInstance().countdown(
        static_cast<double>(seconds), nullptr,
        onTool([seconds, role, boot](ZelJHTool& tool, const std::string&) {
            tool.bootOnlineWithBootIndexDict(role, boot);
            tool.repeatOnlineTimeWithTimeRoleModelBootIndexDict(seconds, role, boot);
        }),
        kOnlineTimeReport);
}

void ZelJHTool::bootOnlineWithBootIndexDict(const Role& role, const std::shared_ptr<ZelJHBootIndex>&) {
    const auto& r = roleOrEmpty(role);
    std::string gameId = ZelJHDataFormat::ZelJHGetGameID();
    Value query = Value::dictionary({{"super_user_id", r.super_user_id()},
                                     {"game_id", gameId},
                                     {"role_id", r.superrole_id()},
                                     {"server_id", r.service_id()},
                                     {"player_level", r.role_level()}});
    // The signature covers game id, superrole id, service id and super user id in that order;
    // player_level is sent but not signed.
    addMallSignature(query, {gameId, r.superrole_id(), r.service_id(), r.super_user_id()});
    ZelJHNetworkManager::getWithURL(ZelJHNetworkManager::urlForPath("/report/online"), query,
                                    onTool([](ZelJHTool& tool, const Value& reply) {
                                        if (!ZelJHNetworkManager::isSuccess(reply)) return;
                                        Value data = PUXSafe::pux_safeArrayForKeyPath(reply, "data");
                                        // A non-success code, or a data list that is empty or not
                                        // an array, leaves the queue as it is.
                                        if (!data.isArray() || data.asArray().empty()) return;
                                        auto queue = popQueue();
                                        // Looked up by hash: a reply may list menus by the
                                        // thousand.
                                        const std::unordered_set<std::string> switchedOn(
                                            tool.kmemuArray_.begin(), tool.kmemuArray_.end());
                                        std::unordered_set<std::string> queued(queue.begin(), queue.end());
                                        for (const Value& element : data.asArray()) {
                                            auto item = modelWithJSON<ZelJHPopItem>(element);
                                            // An item is appended, in the reply's order, only when
                                            // it has is_status 1 and a menu id, its menu was
                                            // switched on at boot, and it is not already queued.
                                            // An id repeated in the reply is added once.
                                            if (!item || item->is_status != 1 || !item->menu_id) continue;
                                            const std::string& id = *item->menu_id;
                                            if (switchedOn.count(id) && queued.insert(id).second)
                                                queue.push_back(id);
                                        }
                                        storePopQueue(queue);
                                        // The queue is saved even when nothing was added, and
                                        // popLogic runs one second later.
                                        tool.popLogicAfter(1.0);
                                    }),
                                    nullptr);
}

void ZelJHTool::isOpenView(const foundation::Notification& notification) {
    // popLogic goes on only while this reads exactly "0"; any other text, not just "1", holds the
    // queue.
    isopen_ = notification.userInfo["isopen"].description();
    // A window on screen (the one a popup asked for, or the player's own) holds the popups
    // from now on.
    if (isopen_ == "1") openingWindow_ = false;
}

void ZelJHTool::isLogoutAction(const foundation::Notification& notification) {
    // Likewise, popLogic runs only while this reads exactly "0".
    islogout_ = notification.userInfo["islogout"].description();
}

void ZelJHTool::zeljh_crashIndexWithDic(const Value& dict) {
    // Sent with no reply or failure block; the answer is ignored.
    ZelJHNetworkManager::PostWithURL(ZelJHNetworkManager::urlForPath("/crash/index"), dict, nullptr, nullptr);
}

// ---- boot popups

void ZelJHTool::popLogicAfter(double seconds) {
    foundation::dispatch::after(seconds, foundation::dispatch::mainQueue(),
                                onTool([](ZelJHTool& tool) { tool.popLogic(); }));
}

void ZelJHTool::popLogic() {
    // A run shows at most one item. The close, claim reply or answer that ends that item schedules
    // the next run.
    auto queue = popQueue();
    if (queue.empty()) return;
    if (isopen_ != "0" || islogout_ != "0") return;
    // A level request that is out, or a window being opened, defers the run. The flag makes
    // levelAnswered or windowOpenEnded run popLogic again.
    if (askingLevel_ || openingWindow_) {
        popLogicWaiting_ = true;
        return;
    }
    // Priority is the lucky bag "1", then windows 20, 15, 19 and 18 in that order, then the level
    // request "7", then the limited-time popup "2". Example: for the queue ["2","15","1"], this
    // run shows the lucky bag and the next one opens window 15.
    if (contains(queue, "1")) {
        removeFromPopQueue("1");
        showLuckyGiftView();
        return;
    }
    for (const char* id : {"20", "15", "19", "18"}) {
        if (!contains(queue, id)) continue;
        removeFromPopQueue(id);
        openMenuForPopup(std::stol(id));
        return;
    }
    if (contains(queue, "7")) {
        // "7" is not removed here; the answer to the level request decides whether a popup shows.
        bootLevelWithDict(roleinfo_);
        return;
    }
    if (contains(queue, "2")) {
        auto popup = ZelPropsClasses::makeLimitTimePopup();
        if (!popup) {
            foundation::log(foundation::LogLevel::Warning, "ZelJHTool", "no limited-time popup to show");
            return;
        }
        // isopen_ "1" holds the queue while the popup is up. Closing it resets the flag and tries
        // again after a second. Its view button opens menu 2 through openMenuForPopup.
        isopen_ = "1";
        popup->setViewBlock(onTool([](ZelJHTool& tool) { tool.openMenuForPopup(2); }));
        popup->setCloseBlock(onTool([](ZelJHTool& tool) {
            tool.isopen_ = "0";
            tool.popLogicAfter(1.0);
        }));
        popup->show();
    }
}

void ZelJHTool::showLuckyGiftView() {
    ZelJHCountdown& countdown = ZelJHCountdown::shareInstance();
    // The bag can come from the online report before the luck timer fires. Cancelling the timer
    // then keeps it from queueing "1" again.
    if (contains(countdown.timerKeys(), kLuckTime)) countdown.cancelTimer(kLuckTime);
    isopen_ = "1";
    if (auto host = zelHostWindow()) {
        auto subviews = host->subviews();
        // Any lucky bag view already on the host window is dismissed, so only the new one stays.
        for (const auto& sub : subviews)
            if (auto bag = std::dynamic_pointer_cast<ZelJHLuckyGiftView>(sub)) bag->dissmiss();
    }
    auto bag = ZelJHLuckyGiftView::create();
    // Closing sends the claim first and sets isopen_ to "0" at once. The claim's reply runs
    // popLogic a second later.
    bag->setCloseBlock(onTool([](ZelJHTool& tool) {
        tool.luckyGiftBtnClick();
        tool.isopen_ = "0";
    }));
    bag->show();
}

void ZelJHTool::luckyGiftBtnClick() {
    // Signs a form for the stored role with the fixed arguments "1", "1", "1".
    Value form = mallSignedForm(roleOrEmpty(roleinfo_), "1", "1", "1");
    ZelJHNetworkManager::PostWithURL(ZelJHNetworkManager::urlForPath("/boot/luck"), form,
                                     onTool([](ZelJHTool& tool, const Value& reply) {
                                         // The success text is shown through the HUD's error
                                         // style. Any reply, accepted or not, resumes the queue
                                         // after one second.
                                         if (ZelJHNetworkManager::isSuccess(reply))
                                             ui::HUD::showErrorWithStatus("领取成功");
                                         tool.popLogicAfter(1.0);
                                     }),
                                     nullptr);
}

void ZelJHTool::bootLevelWithDict(const Role& role) {
    // One level request at a time: a call while one is out sends nothing.
    if (askingLevel_) return;
    const auto& r = roleOrEmpty(role);
    std::string gameId = ZelJHDataFormat::ZelJHGetGameID();
    Value query = Value::dictionary({{"game_id", gameId},
                                     {"role_id", r.superrole_id()},
                                     {"server_id", r.service_id()},
                                     {"platform_id", r.platform_id()},
                                     {"level", r.role_level()}});
    addMallSignature(query, {gameId, r.superrole_id(), r.service_id(), r.platform_id(), r.role_level()});
    // Set before sending, so popLogic defers meanwhile. popLogicWaiting_ is cleared so that only
    // runs asked during this request are replayed.
    askingLevel_ = true;
    popLogicWaiting_ = false;
    ZelJHNetworkManager::getWithURL(
        ZelJHNetworkManager::urlForPath("/boot/level"), query,
        onTool([](ZelJHTool& tool, const Value& reply) {
            std::shared_ptr<ZelJHTimeLevelModel> level;
            if (ZelJHNetworkManager::isSuccess(reply))
                level = modelWithJSON<ZelJHTimeLevelModel>(PUXSafe::pux_safeDictionaryForKeyPath(reply, "data"));
            // A non-success code, unreadable data or a failed transfer all answer with an empty
            // list, so each reply or failure ends the request through levelAnswered.
            tool.levelAnswered(level ? level->items : std::vector<std::shared_ptr<ZelJHTLFitems>>{});
        }),
        onTool([](ZelJHTool& tool, const std::string&) { tool.levelAnswered({}); }));
}

void ZelJHTool::levelAnswered(const std::vector<std::shared_ptr<ZelJHTLFitems>>& items) {
    // Drops an answer that arrives after a new login cleared askingLevel_.
    if (!askingLevel_) return;
    askingLevel_ = false;
    const bool waited = std::exchange(popLogicWaiting_, false);
    // A window or popup that opened meanwhile (the player's own), or a logout, keeps the
    // popup back: "7" stays queued, and the window's close asks again.
    if (isopen_ != "0" || islogout_ != "0") return;
    if (items.empty()) {
        // Nothing opened: what was queued while the answer was awaited (the lucky bag) goes on.
        if (waited) popLogic();
        return;
    }
    // If no popup can be made, nothing shows and isopen_ stays "0". The queue then waits for its
    // next trigger.
    auto popup = ZelPropsClasses::makeLimitBuyPopup();
    if (!popup) {
        foundation::log(foundation::LogLevel::Warning, "ZelJHTool", "no limited-purchase popup to show");
        return;
    }
    isopen_ = "1";
    popup->binData(items);
    popup->setCloseBlock(onTool([](ZelJHTool& t) {
        t.isopen_ = "0";
        t.popLogicAfter(1.0);
    }));
    // The popup's button opens menu 7 as a window, which holds the queue until the window appears
    // or its request ends.
    popup->setPopBlock(onTool([](ZelJHTool& t) { t.openMenuForPopup(7); }));
    popup->show();
}

void ZelJHTool::openMenuForPopup(long menuId) {
    // Props windows already open are dismissed before the SDK opens the new one.
    removePropsView();
    // Both flags are set before openMenuid. openingWindow_ makes popLogic defer. openerAsked_ is
    // taken by the opener's non-report boot request, whose answer then calls windowOpenEnded.
    openingWindow_ = true;
    openerAsked_ = true;
    ZelPropsSDK::sharedInstance().openMenuid(menuId);
    // The role check stopped the opener before it asked for anything.
    if (std::exchange(openerAsked_, false)) windowOpenEnded();
}

void ZelJHTool::windowOpenEnded() {
    // The window came: its own close lets the popups go on.
    if (!openingWindow_) return;
    openingWindow_ = false;
    // No window, and the popup that asked for it is gone: nothing of the queue is on screen,
    // and what asked meanwhile goes on.
    isopen_ = "0";
    // Replays a popLogic run that was deferred while the window was awaited.
    if (std::exchange(popLogicWaiting_, false)) popLogic();
}

void ZelJHTool::removePropsView() {
    // Only the open windows of the current orientation's skin are dismissed.
    ZelPropsSkin skin = publisher::ZelJHIsLandscape() ? ZelPropsSkin::Landscape : ZelPropsSkin::Portrait;
    for (const auto& window : openPropsWindows(skin)) window->dissmiss();
}

}  // namespace mall
