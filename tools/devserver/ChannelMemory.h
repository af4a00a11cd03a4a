#pragma once
// What the channel's stand-in remembers of a run, as the real channel server would: the
// accounts and their passwords (the ones given and the ones registered), the real-name
// checks, the phones bound, the sub-accounts added and renamed, the balances that the pay
// centre's balance payments spend (platform coins, vouchers, star coins), the orders paid
// (each once), and the gift packs and vouchers claimed. Later replies show the changes; a
// request the run's state does not allow is refused in its path's envelope (a wrong
// password, a name taken, an order paid already, a balance that does not cover the
// payment, a pack claimed twice).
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

    void reset();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace devserver
