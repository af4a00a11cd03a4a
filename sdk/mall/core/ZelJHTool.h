#pragma once
// The props mall's scheduler. Per login it sends the boot report (which menus the
// server switches on, combined with the app's menu catalogue into the three windows'
// menu lists), starts the login's timers (the lucky bag, the limited-time popup and an
// online report every 60 s), checks the role's level for the limited-purchase popup and
// queues boot popups in the user-defaults array "kPopViewMenu". `popLogic` shows the
// queued popups one at a time, most important first, while no mall window or popup is
// open and the player is logged in.
//
// Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "sdk/mall/core/models/ZelJHBootModels.h"
#include "sdk/publisher/core/ZelJSuperRoleModel.h"

namespace mall {

class ZelJHTool {
public:
    using Role = std::shared_ptr<publisher::ZelJSuperRoleModel>;
    using MenuMapBlock = std::function<void(const ZelJHMenuMap& map)>;
    using FailureBlock = std::function<void(const std::string& message)>;

    static ZelJHTool& sharedInstance();
    // Tests: a fresh scheduler; replies of the old one's requests are dropped.
    static void resetSharedInstance();
    ~ZelJHTool();

    // The role of the latest boot request.
    const Role& roleinfo() const { return roleinfo_; }
    // The menu ids of the latest boot reply that listed menus, in server order.
    const std::vector<std::string>& kmemuArray() const { return kmemuArray_; }
    // "1" while a mall window or boot popup is on screen, "0" otherwise; unset before the
    // first timer start.
    const std::optional<std::string>& isopen() const { return isopen_; }
    void setIsopen(std::optional<std::string> v) { isopen_ = std::move(v); }
    // "1" after a logout, "0" from the next timer start.
    const std::optional<std::string>& islogout() const { return islogout_; }
    void setIslogout(std::optional<std::string> v) { islogout_ = std::move(v); }
    // Window type to menus; an entry is replaced only by a non-empty list.
    const ZelJHMenuMap& mDict() const { return mDict_; }

    // The boot report "/report/boot" (quiet, unsigned). On code "200": the menu map, and
    // with isReport the login's timers (when not started yet) and the level check; then
    // the success block with the map. A failed transfer reaches the failure block; other
    // codes call no block.
    void bootIndexWithRoleInfoIsStartTimerIsReportSuccessBlockFailureBlock(Role role, bool isStartTimer,
                                                                           bool isReport, MenuMapBlock success,
                                                                           FailureBlock failure);
    // The timers of one login: "luck_time", the online loop, "shop_time".
    void startAllTimerWithModelRoleModeDict(const std::shared_ptr<ZelJHBootIndex>& boot, const Role& role);
    // One pass of the online loop: "online_time_report" for the seconds, then the online
    // report and the next pass.
    void repeatOnlineTimeWithTimeRoleModelBootIndexDict(long seconds, const Role& role,
                                                        const std::shared_ptr<ZelJHBootIndex>& boot);
    // The signed online report "/report/online"; queues the popups its reply asks for.
    void bootOnlineWithBootIndexDict(const Role& role, const std::shared_ptr<ZelJHBootIndex>& boot);
    void isOpenView(const foundation::Notification& notification);
    void isLogoutAction(const foundation::Notification& notification);
    // The dictionary as a form to "/crash/index"; the reply is ignored.
    void zeljh_crashIndexWithDic(const foundation::Value& dict);

    // ---- boot popups
    // Shows the most important queued popup, when none is open, none is being asked for
    // (a level request out, or the menus of a window a popup opens) and the player is
    // logged in. One asked for stands for a popup about to open: a call meanwhile waits for
    // its answer, and runs again after it when nothing opened.
    void popLogic();
    void showLuckyGiftView();
    // Claims the lucky bag ("/boot/luck", signed POST).
    void luckyGiftBtnClick();
    // The signed level request "/boot/level", one at a time; items in the reply open the
    // limited-purchase popup, unless a window or popup opened or the player logged out
    // meanwhile ("7" then stays queued).
    void bootLevelWithDict(const Role& role);
    // Whether a level request is out.
    bool isAskingLevel() const { return askingLevel_; }
    // Dismisses the mall windows of the current skin.
    void removePropsView();
    // Dismisses them and opens the window that holds the menu for a boot popup: until the
    // window shows, or its request ends without one, the other popups wait.
    void openMenuForPopup(long menuId);

    // ---- the popup queue "kPopViewMenu"
    static std::vector<std::string> popQueue();
    static void storePopQueue(const std::vector<std::string>& queue);
    static void appendToPopQueue(const std::string& menuId);
    // Removes every copy of the id.
    static void removeFromPopQueue(const std::string& menuId);

private:
    ZelJHTool() = default;
    void applyBootReply(const foundation::Value& reply, bool isStartTimer, bool isReport);
    void levelCheck(const ZelJHBootIndex& boot, const Role& role);
    // Runs popLogic on the main queue after the delay, on this scheduler only.
    void popLogicAfter(double seconds);
    void observeOnce();
    // The level request is answered (or failed): shows the popup for the items, if any,
    // else runs a popLogic that waited for the answer.
    void levelAnswered(const std::vector<std::shared_ptr<ZelJHTLFitems>>& items);
    // The request of a window a popup asked for ended; when no window showed, nothing of the
    // queue is open, and a popLogic that waited runs.
    void windowOpenEnded();

    Role roleinfo_;
    std::vector<std::string> kmemuArray_;
    std::optional<std::string> isopen_;
    std::optional<std::string> islogout_;
    ZelJHMenuMap mDict_;
    // The login whose timers were started (ZelPropsSDK::logins()), none before the first.
    std::optional<unsigned long> timersLogin_;
    bool observing_ = false;
    bool askingLevel_ = false;
    // A window a popup asked for is on its way; the next window request is its own.
    bool openingWindow_ = false;
    bool openerAsked_ = false;
    bool popLogicWaiting_ = false;
};

}  // namespace mall
