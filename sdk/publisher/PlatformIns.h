#pragma once
// PlatformIns: the publisher's game bridge. It answers the game-configuration request
// (service root, game code and app id from the settings), turns the game's ten bridge
// events into calls of the publisher facade, answers the game with the facade's results
// (pretty-printed JSON under the request's event name), and hands the application's
// lifecycle callbacks to the facade. It reaches the game through its host (the app
// shell's bridge, which owns it and forwards the app's calls here).
//
// An answered event keeps a reply handle until the next request of the same event
// replaces it or a login or logout drops them all; a handle answers every result of its
// kind until then. The game's own orders are the exception: each __pay gets exactly one
// answer with what became of its order, so a login or logout that comes while the order
// is out keeps its handle for that order's result alone (the game, restarted meanwhile,
// hears it then). A game's order it heard fail may still be paid (the server confirms a
// payment later): the game hears that too, once, whatever the logins did meanwhile, but no
// second failure. The mall's purchases answer through the latest __pay's handle as well,
// told apart by the facade's mark, never by their order numbers (a game's bill number may
// equal one). Neither of these names an order: each is held until no order of the game
// waits for its own answer (it would read as that order's), then sent in the order they
// came. A restarted game has no handlers until its page has run: what the bridge sends it
// after a logout's restart is held until the restarted game's first bridge message other
// than a logout (which restarts it again), and sent then, once, in order. Main thread only.
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "sdk/publisher/GameHost.h"
#include "sdk/publisher/JHLCoreEntity.h"

namespace ui {
class Application;
}

namespace publisher {

class PlatformIns : public JHLCoreEntityDelegate, public std::enable_shared_from_this<PlatformIns> {
public:
    // Sends one reply to the game: a code and a text.
    using ReplyHandle = std::function<void(int code, const std::string& message)>;

    explicit PlatformIns(std::weak_ptr<GameHost> host) : host_(std::move(host)) {}

    std::string getPlatformReqeustURL();
    std::string getMethodRequest() { return "GET"; }
    // __login, __logout, __onRegister, __onUpdate, __checkServer, __onLogin, __pay,
    // __openGmShop, __openResourceStore, __openSuperDiscount.
    void nimboExtendEvent();

    // ---- the app's calls, handed to the facade (which also becomes this bridge's
    // listener at launch, so a logout in the channel's user centre or the mall's recharge
    // request reaches the game before its first login)
    bool applicationDidFinishLaunchingWithOptions(ui::Application& app, const foundation::Value& options);
    void applicationDidEnterBackground(ui::Application& app);
    void applicationWillEnterForeground(ui::Application& app);
    void applicationDidBecomeActive(ui::Application& app);
    bool applicationOpenURLOptions(ui::Application& app, const std::string& url, const foundation::Value& options);

    // ---- behind the events
    void sdkLogin(ReplyHandle handle);
    void logout();
    // A role event's value (the game's role JSON) as the facade's role report.
    void report(const std::string& value, const std::string& funcName);
    void checkServer(const std::string& value);
    void pay(const std::string& value);
    void sdkOpenGmShop(ReplyHandle handle);
    void sdkOpenResourceStore();
    void sdkOpenSuperDiscount();
    // Drops every stored reply handle and the last login reply; the game's orders still out
    // keep the pay handle for their own results.
    void gameBeforeLogin();
    void gameAfterLogin();
    // Restarts the game and asks the player to start the app again.
    void gameLogout();

    // ---- the facade's results
    void zeljh_LightGetChannelLoginCallBack(const foundation::Value& record) override;
    void zeljh_LightLoginFailCallBack(const std::string& message) override;
    void canEnterListenCallBack(const std::string& result) override;
    void getUpdateRoleCallBack(const foundation::Value& reply) override;
    void getPaySuccessCallBack(const foundation::Value& order) override;
    void getPayFailCallBack(const foundation::Value& order) override;
    void getPayBusyCallBack(const foundation::Value& order) override;
    void logOutCallBack(const std::string& result) override;
    void rechargeCallBack(const std::string& result) override;

    static constexpr double kLoginDelay = 0.75;
    static constexpr const char* kExitMessage = "即将退出, 请重新启动游戏";

private:
    std::weak_ptr<JHLCoreEntityDelegate> listener();
    // Sends the message to the game through the host (nothing once the host is gone), or
    // holds it while the game restarts.
    void runNimboEvent(const std::string& name, const std::string& message);
    // The game sent a bridge message: a restarted game has its handlers now, and hears
    // what was held for it.
    void gameSpoke();
    // A handle that sends the event with the message built from its code.
    ReplyHandle replyWith(const std::string& event, std::function<std::string(int code)> message);
    // A pay result for the order the ids name ({"order_id", "cpOrder"}).
    void answerPay(const foundation::Value& order, int code);
    // The game heard its order of the bill number fail.
    void answeredFailed(const std::string& billNo);
    // Whether an order of the game waits for its answer (this login's or one carried).
    bool gameAwaitsPay() const;
    // Holds an answer that names no order of the game (`what` says which, for the log),
    // and sends what is held if no order of the game waits.
    void holdAnswer(int code, const char* what);
    // Sends the answers held, oldest first, once no order of the game waits for its answer.
    void sendHeldAnswers();

    std::weak_ptr<GameHost> host_;
    foundation::Value sdkLoginTokens_;
    ReplyHandle sdkLoginCallback_;
    ReplyHandle sdkEnterGameCallback_;
    ReplyHandle sdkPayCallback_;
    ReplyHandle sdkGmShopCallback_;
    // The game's orders (their bill numbers as the facade reports them) that have had no
    // answer yet, the latest last; a few only.
    std::deque<std::string> unansweredPays_;
    // Across a login or logout: the pay handle of the orders that were still out then.
    ReplyHandle carriedPayCallback_;
    std::deque<std::string> carriedPays_;
    // The game's orders it heard fail, the latest last, across logins.
    std::deque<std::string> failedPays_;
    // The codes of the answers that name no order of the game (payments confirmed for
    // orders it heard fail, the mall's results), held while an order of the game waits.
    std::deque<int> heldAnswers_;
    // From a logout's restart to the restarted game's first bridge message: the messages
    // for the game, held (event, message), the oldest first.
    bool gameRestarting_ = false;
    std::deque<std::pair<std::string, std::string>> heldForGame_;
};

}  // namespace publisher
