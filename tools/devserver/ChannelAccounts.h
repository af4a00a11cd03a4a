#pragma once
// What the channel server's stand-in knows of the account paths (logins, registration,
// SMS codes, real-name check, notice, role and online-time reports, logout, one-click
// names, password reset, sub-accounts, and the user centre's summary, sub-account page and
// phone forms): the keys each request carries, and a plausible
// reply for the demo when a test or a replies file scripts none.
#include <optional>
#include <string>

#include "tools/devserver/ChannelServer.h"

namespace devserver::channelaccounts {

// Whether the path is an account path with a known key set.
bool knows(const std::string& path);
// What is wrong with the request's keys ("missing z", "unexpected k"), or "" when every
// required key is there and no other; "" too for paths without a key set.
std::string keyProblem(const ChannelServer::RecordedRequest& request);
// The stand-in's own answer on an account path, or nothing for other paths.
std::optional<ChannelServer::Reply> defaultReply(const ChannelServer::RecordedRequest& request);
// The answer to a request whose keys are wrong: status 400 with every envelope's code 0.
ChannelServer::Reply badKeysReply(const std::string& problem);
// The login a sub-account row of a list hands its game, as the server signs it: the sign of
// the sub-account's user name and the time of the list, in seconds.
std::string subAccountSign(const std::string& subName);
std::string subAccountLoginTime();

}  // namespace devserver::channelaccounts
