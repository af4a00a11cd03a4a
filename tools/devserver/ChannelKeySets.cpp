/*
 * Checks a channel request's fields against a path's key set and wraps JSON in a plain reply.
 * Required keys are checked first, so a request that both lacks and adds keys reports its first
 * missing key.
 */
#include "tools/devserver/ChannelKeySets.h"

#include <algorithm>

namespace devserver {
namespace {

bool listed(const std::vector<std::string>& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

std::string keySetProblem(const ChannelKeySet& set, const ChannelServer::RecordedRequest& request) {
    for (const std::string& key : set.required)
        if (!request.hasField(key)) return "missing " + key;
    for (const auto& [key, value] : request.fields)
        if (!listed(set.required, key) && !listed(set.optional, key)) return "unexpected " + key;
    return {};
}

ChannelServer::Reply jsonReply(std::string json) {
    ChannelServer::Reply reply;
    reply.json = std::move(json);
    return reply;
}

}  // namespace devserver
