#pragma once
// What the mall's stand-in remembers of a run, as the real mall server would, each player
// (a publisher account, its "super_user_id") apart: the claims, the draws and the chances
// they use, the lucky cards' tokens and streaks, the coin shop's balance, sign-ins and
// exchanges, the daily gifts, the mall's orders and the publisher's orders that pay them,
// the recharge they add and the offers bought once the channel has paid. The data a player
// asks for later (a menu's data, the coin balance, the coin gifts) shows that player's
// changes on top of what the script answers, which every player starts from. A request
// that the state of the run does not allow (a draw without chances, an exchange the
// balance does not cover, a claim made twice, an offer bought twice, a publisher's order
// of a mall order at another price than its offer's or for a mall order paid already) is
// refused with code 400 and the reason, which the mall's and the publisher's clients show.
// A mall order is paid once, whichever publisher's order pays it.
// Until it is told to remember the whole run it keeps only the claims ("/getprop/...")
// and shows them in the menus' data.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tools/devserver/ScriptedReplies.h"

namespace devserver {

class MallMemory {
public:
    // The body the stand-in's script answers for a data request: "/newmenu/index" with the
    // menu's id, "/shop/coins" or "/shop/gift" (the id then unused).
    using ScriptData = std::function<std::string(const std::string& endpoint, const std::string& menuId)>;

    MallMemory();
    ~MallMemory();
    MallMemory(const MallMemory&) = delete;
    MallMemory& operator=(const MallMemory&) = delete;

    // The mall's answer to an accepted request (its endpoint below the mall root) that the
    // script answered with `body`: data with the run's changes; for an action, a refusal
    // when the run's state does not allow it, else the body (a new order's id, a new coin
    // balance filled in) with what the action changed remembered.
    std::string answer(const RecordedRequest& request, std::string body, const ScriptData& scriptData);
    // Remembering the run, the refusal of a publisher's order (its request to the account
    // server) that the server does not make, or nothing: its money ("money") must be an
    // amount of more than nothing, and for a mall order ("game_order_sn" one of the mall's)
    // the offer's price as the mall's data names it, for the mall order's own player, of a
    // mall order not paid yet and an offer the player may still buy.
    std::optional<std::string> orderRefusal(const RecordedRequest& request, const ScriptData& scriptData);
    // An order the publisher's account server created: its request and its reply's body.
    void rememberOrder(const RecordedRequest& request, const std::string& body);
    // An order the publisher's account server created: its money in cents, its player
    // ("super_user_id"), the mall order it pays for ("" for none) and whether it can no
    // longer be paid (it or its mall order was paid, or the player bought the mall order's
    // once-only offer through another); nothing for an order it does not know.
    struct Order {
        long money = 0;
        std::string player;
        std::string mallOrder;
        bool paid = false;
    };
    std::optional<Order> order(const std::string& orderId, const ScriptData& scriptData);
    // The channel paid the publisher's order: its money counts toward its player's
    // recharge and a mall order's offer is bought for that player. False when the order is
    // unknown or was paid already, or its mall order was paid through another order, or the
    // player bought its once-only offer through another mall order.
    bool orderPaid(const std::string& orderId, const ScriptData& scriptData);
    // Remember the whole run, not only the claims.
    void setRemembersRun(bool on);
    // Forgets everything.
    void reset();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace devserver
