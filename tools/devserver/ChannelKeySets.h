#pragma once
// The pieces the channel stand-in's path groups (accounts, payments, user centre) share:
// the key set a request of a path carries, the check of a request against it, and a
// plain 200 JSON reply.
#include <string>
#include <vector>

#include "tools/devserver/ChannelServer.h"

namespace devserver {

struct ChannelKeySet {
    const char* path;
    std::vector<std::string> required;
    // Keys a client leaves out when it has no value for them (no voucher, no sub-account).
    std::vector<std::string> optional;
};

// What is wrong with the request's keys against the set ("missing z", "unexpected k"), or
// "" when every required key is there and no other.
std::string keySetProblem(const ChannelKeySet& set, const ChannelServer::RecordedRequest& request);

// A 200 reply with the JSON text.
ChannelServer::Reply jsonReply(std::string json);

}  // namespace devserver
