#pragma once
// What the channel server's stand-in knows of the pay paths (pay ways, vouchers, orders,
// balance payments, coin purchases, balances, records, the result poll and the SDK
// information): the keys each request carries, and a plausible reply for the demo when a
// test or a replies file scripts none.
#include <optional>
#include <string>

#include "tools/devserver/ChannelServer.h"

namespace devserver::channelpayments {

// Whether the path is a pay path with a known key set.
bool knows(const std::string& path);
// What is wrong with the request's keys ("missing z", "unexpected k"), or "" when they
// match one of the path's key sets; "" too for paths without one.
std::string keyProblem(const ChannelServer::RecordedRequest& request);
// The stand-in's own answer on a pay path, or nothing for other paths.
std::optional<ChannelServer::Reply> defaultReply(const ChannelServer::RecordedRequest& request);

}  // namespace devserver::channelpayments
