#pragma once
// What the channel's stand-in remembers of a run, as the real channel server would, each
// account apart: the accounts and their passwords (the ones given and the ones
// registered), the real-name checks, the phones bound (a phone login opens the account
// its number is bound to), the sub-accounts added and renamed, the balances that the pay
// centre's balance payments spend (platform coins, vouchers, star coins) with their bills,
// the orders placed and paid (each once), and the gift packs and vouchers claimed and used.
// Later replies show the changes: the balances, the bills, the voucher lists of the user
// centre and of the pay centre, the pack and voucher lists. A request the run's state
// does not allow is refused in its path's envelope (a wrong password, a name taken, an
// order paid already, a balance that does not cover the payment, a pack claimed twice).
//
// A balance payment is paid when it is accepted. An Alipay or WeChat order is only placed
// then: it is paid when the payment company says so (its notice of the Alipay order, the
// WeChat pay page's payment; ChannelServer's pay desk), and the result poll answers paid
// only for the account's last page order once it is paid.
#include <memory>
#include <optional>
#include <string>

#include "tools/devserver/ChannelServer.h"

namespace devserver {

class ChannelMemory {
public:
    ChannelMemory();
    ~ChannelMemory();
    ChannelMemory(const ChannelMemory&) = delete;
    ChannelMemory& operator=(const ChannelMemory&) = delete;

    // An account of the run. Once one is given, the password login accepts only the
    // accounts given or registered.
    void addAccount(const std::string& name, const std::string& password);
    // Whether the account's real name was checked in this run.
    bool realNameChecked(const std::string& name) const;

    // The refusal of a request in the run's state, or nothing.
    std::optional<ChannelServer::Reply> refusal(const ChannelServer::RecordedRequest& request) const;
    // Remembers what the request, answered with `json`, changed; the reply's JSON with
    // the run's figures. `paidOrder` is set to the order a payment paid.
    std::string answer(const ChannelServer::RecordedRequest& request, std::string json, std::string& paidOrder);

    // An order placed by an Alipay or WeChat order, as the pay desk shows it.
    struct PlacedOrder {
        std::string amount;  // the amount due, as the server writes money ("5.7")
        bool paid = false;
    };
    std::optional<PlacedOrder> placedOrder(const std::string& orderId) const;
    // The payment company paid the placed order: its voucher is used and the result poll
    // reads paid. False when the order is unknown or was paid already.
    bool pay(const std::string& orderId);

    void reset();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace devserver
