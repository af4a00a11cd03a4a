#pragma once
// What the channel's stand-in remembers of a run, as the real channel server would, each
// account apart: the accounts and their passwords (the ones given and the ones
// registered), the real-name checks, the phones bound (one number to one account; a phone
// login opens the account its number is bound to), the sub-accounts added and renamed,
// the balances that the pay centre's balance payments spend (platform coins, vouchers, star
// coins) with their bills, the orders placed and paid (each once), the gift packs and
// vouchers claimed and used, and the messages read. Every account starts from what the
// server's pay-way list and its lists hold (ChannelUserCentre.h), and every figure a later
// reply shows is that account's: the balances of the pay-way list, the balance queries and
// the user centre's summary, the summary's vouchers and unread messages, the bills, the
// voucher lists of the user centre (usable, used, unusable) and of the pay centre, the
// pack and message lists. A request the run's state does not allow is refused in its
// path's envelope (a wrong password, a name taken, a phone bound to another account, an
// order paid already or another account's, a payment whose amount is not the server's, a
// balance that does not cover it, a voucher another open order holds, a pack claimed
// twice). A payment is checked again when it is answered, under the same lock that spends
// it, and the game's server takes it under that lock too, before anything is spent: of two
// payments of one order at once, or of two orders of one once-only offer (through the
// channel, or one through the game's server's own pay page), one is paid, and a payment
// the game's server refuses spends nothing.
//
// The server charges its own price of an order: the game's order's money (the game's
// server tells it, OrderLookup), less the voucher used (the account's, whose threshold the
// order reaches), times the discount of the pay-way list it last answered the account's
// device (the terms the order's pay centre shows; the list's first terms before any); a
// payment whose amount is not positive or not that price is refused. A balance payment is paid when it is accepted. An Alipay or
// WeChat order is only placed then, and holds its voucher: no other order of the account
// can use it while the placed order is open. It is paid when the payment company says so
// (its notice of the Alipay order, naming the order's amount; the WeChat pay page's
// payment; ChannelServer's pay desk), and the result poll answers paid only for the
// account's last page order once it is paid. An order is paid once, and so is the mall
// order it pays for, whichever of its orders pays it.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tools/devserver/ChannelServer.h"
#include "tools/devserver/ChannelUserCentre.h"

namespace devserver {

class ChannelMemory {
public:
    // Where every account starts from: the stand-in's lists (the vouchers and messages it
    // starts with), the server's pay-way list now (its balances and discounts) and the
    // reply of an account's sub-account list now (its sub-accounts until the run shows
    // the list).
    struct Sources {
        const channelusercentre::Lists* lists = nullptr;
        std::function<std::string()> payWays;
        std::function<std::string(const std::string& user)> subAccounts;
    };

    ChannelMemory();
    explicit ChannelMemory(Sources sources);
    ~ChannelMemory();
    ChannelMemory(const ChannelMemory&) = delete;
    ChannelMemory& operator=(const ChannelMemory&) = delete;

    // The game's server's orders (ChannelServer.h). Without a lookup a payment's own money
    // ("p") is the order's.
    using OrderLookup = ChannelServer::OrderLookup;
    void setOrderLookup(OrderLookup lookup);
    // Asked to take each order's payment before it is paid (ChannelServer.h), under the
    // lock that pays it: a payment checked after it finds the game's server told (the
    // order, or the mall's once-only offer it bought, closed), and a payment it refuses is
    // refused whole, nothing spent. The listener must not call the memory.
    using PaymentListener = ChannelServer::PaymentListener;
    void setPaymentListener(PaymentListener listener);

    // An account of the run. Once one is given, the password login accepts only the
    // accounts given or registered.
    void addAccount(const std::string& name, const std::string& password);
    // Whether the account's real name was checked in this run.
    bool realNameChecked(const std::string& name) const;

    // The refusal of a request in the run's state, or nothing.
    std::optional<ChannelServer::Reply> refusal(const ChannelServer::RecordedRequest& request) const;
    // Remembers what the request, answered with `json`, changed (a payment paid tells the
    // payment listener); the reply's JSON with the run's figures.
    std::string answer(const ChannelServer::RecordedRequest& request, std::string json);

    // An order placed by an Alipay or WeChat order, as the pay desk shows it.
    struct PlacedOrder {
        std::string amount;  // the amount due, as the server writes money ("5.7")
        bool paid = false;
    };
    std::optional<PlacedOrder> placedOrder(const std::string& orderId) const;
    // The payment company paid the placed order (the amount it names, in yuan, when it
    // names one): its voucher is used, the result poll reads paid and the payment listener
    // is told. False when the order
    // is unknown or was paid already (it, or the mall order it pays for, by any way), or
    // the amount is not the order's.
    bool pay(const std::string& orderId, const std::optional<std::string>& amount = std::nullopt);

    void reset();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace devserver
