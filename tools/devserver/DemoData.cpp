#include "tools/devserver/DemoData.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "sdk/channel/core/EndpointPaths.h"
#include "tools/devserver/AccountServer.h"
#include "tools/devserver/ChannelAccounts.h"
#include "tools/devserver/ChannelServer.h"

namespace devserver {
namespace {

std::string jsonText(const rapidjson::Value& v) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    v.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// A reply's body: a text stands as it is (a web page), anything else is its JSON.
std::string replyBody(const rapidjson::Value& v) {
    return v.IsString() ? std::string(v.GetString(), v.GetStringLength()) : jsonText(v);
}

const rapidjson::Value* member(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// The text at section.record.key ("" when it is missing or no text).
std::string text(const rapidjson::Value& doc, const char* section, const char* record, const char* key) {
    const rapidjson::Value* s = member(doc, section);
    const rapidjson::Value* r = s ? member(*s, record) : nullptr;
    const rapidjson::Value* v = r ? member(*r, key) : nullptr;
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : std::string();
}

ScriptedReply reply(std::string json) {
    ScriptedReply r;
    r.json = std::move(json);
    return r;
}

// The reply with one more number member in its JSON object.
ScriptedReply withMember(ScriptedReply r, const char* key, int value) {
    rapidjson::Document d;
    d.Parse(r.json.c_str(), r.json.size());
    if (d.HasParseError() || !d.IsObject()) return r;
    d.AddMember(rapidjson::Value(key, d.GetAllocator()), rapidjson::Value(value), d.GetAllocator());
    r.json = jsonText(d);
    return r;
}

// A key of section.replies: the path; for "PATH?FIELD=VALUE" the field and value that
// choose the reply; for "PATH#N" the number of the request it answers (0 for none).
struct ReplyKey {
    std::string path, field, value;
    int turn = 0;
};

ReplyKey replyKey(const std::string& key) {
    const auto hash = key.rfind('#');
    if (hash != std::string::npos && hash > 0 && hash + 1 < key.size() &&
        key.find_first_not_of("0123456789", hash + 1) == std::string::npos && key.size() - hash <= 4)
        return {key.substr(0, hash), "", "", std::atoi(key.c_str() + hash + 1)};
    const auto question = key.find('?');
    const auto equals = key.find('=', question == std::string::npos ? key.size() : question);
    if (question == std::string::npos || equals == std::string::npos || equals == question + 1) return {key, "", ""};
    return {key.substr(0, question), key.substr(question + 1, equals - question - 1), key.substr(equals + 1)};
}

// Scripts a stand-in (ChannelServer or AccountServerStandIn) with section.replies; keys
// starting with "//" are notes. False with `error` when a path's numbered replies do not
// run 1, 2, ... without a gap.
template <class StandIn>
bool setReplies(const rapidjson::Value& doc, const char* section, StandIn& standIn, std::string& error) {
    const rapidjson::Value* s = member(doc, section);
    const rapidjson::Value* replies = s ? member(*s, "replies") : nullptr;
    if (!replies || !replies->IsObject()) return true;
    std::map<std::string, std::map<int, std::string>> turns;
    for (const auto& m : replies->GetObject()) {
        const std::string name(m.name.GetString(), m.name.GetStringLength());
        if (name.rfind("//", 0) == 0) continue;
        const ReplyKey key = replyKey(name);
        if (key.turn > 0) turns[key.path][key.turn] = replyBody(m.value);
        else if (key.field.empty()) standIn.setReply(key.path, replyBody(m.value));
        else standIn.setReplyWhen(key.path, key.field, key.value, reply(replyBody(m.value)));
    }
    // The numbered replies go first, in order, one request each.
    for (const auto& [path, byTurn] : turns) {
        int expected = 1;
        for (const auto& [turn, json] : byTurn) {
            if (turn != expected++) {
                error = std::string(section) + ": the replies of " + path + " are not numbered 1, 2, ...";
                return false;
            }
            standIn.queueReply(path, reply(json));
        }
    }
    return true;
}

}  // namespace

bool loadDemoData(const std::string& file, ChannelServer& channel, AccountServerStandIn& account, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file;
        return false;
    }
    std::stringstream content;
    content << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(content.str().c_str());
    if (doc.HasParseError() || !doc.IsObject()) {
        error = file + " is no JSON object";
        return false;
    }
    const std::string name = text(doc, "channel", "account", "name");
    const std::string password = text(doc, "channel", "account", "password");
    const std::string serverId = text(doc, "publisher", "server", "id");
    const std::string serverName = text(doc, "publisher", "server", "name");
    if (name.empty() || password.empty() || serverId.empty() || serverName.empty()) {
        error = file + " lacks channel.account or publisher.server";
        return false;
    }

    if (!setReplies(doc, "channel", channel, error)) return false;
    // The account's login may ask for the real-name check (the reply's "rz" 1).
    const rapidjson::Value* channelSection = member(doc, "channel");
    const rapidjson::Value* accountRecord = channelSection ? member(*channelSection, "account") : nullptr;
    const rapidjson::Value* askRealName = accountRecord ? member(*accountRecord, "askRealName") : nullptr;
    const bool realName = askRealName && askRealName->IsBool() && askRealName->GetBool();
    // The demo's servers remember the run. The accounts the login takes: this one and
    // those registered in the run (the channel's memory refuses the others).
    channel.setRemembersRun(true);
    account.setRemembersRun(true);
    channel.addAccount(name, password);
    // Further accounts of the channel: {"name": ..., "password": ...} each.
    if (const rapidjson::Value* more = channelSection ? member(*channelSection, "accounts") : nullptr;
        more && more->IsArray())
        for (const auto& other : more->GetArray()) {
            const rapidjson::Value* otherName = member(other, "name");
            const rapidjson::Value* otherPassword = member(other, "password");
            if (otherName && otherName->IsString() && otherPassword && otherPassword->IsString())
                channel.addAccount(otherName->GetString(), otherPassword->GetString());
        }
    channel.setHandler(channel::endpoint::loginDologin,
                       [&channel, realName](const ChannelServer::RecordedRequest& request) {
                           auto accepted = channelaccounts::defaultReply(request).value_or(ScriptedReply());
                           return realName && !channel.realNameChecked(request.field("z"))
                                      ? withMember(accepted, "rz", 1)
                                      : accepted;
                       });

    // The pictures of the channel's lists.
    if (const rapidjson::Value* pictures = channelSection ? member(*channelSection, "pictures") : nullptr;
        pictures && pictures->IsString())
        channel.setPictures(pictures->GetString());

    // The entries of the channel's own lists: {"PATH" or "PATH?FIELD=VALUE": [entries]}.
    if (const rapidjson::Value* lists = channelSection ? member(*channelSection, "lists") : nullptr) {
        if (!lists->IsObject()) {
            error = file + ": channel.lists is no object";
            return false;
        }
        for (const auto& m : lists->GetObject()) {
            const std::string key(m.name.GetString(), m.name.GetStringLength());
            if (key.rfind("//", 0) == 0) continue;
            if (!channel.setList(key, jsonText(m.value), error)) {
                error = file + ": " + error;
                return false;
            }
        }
    }

    // The channel tells the publisher's server of each payment, as the real servers do:
    // the order is paid, and the mall offer it pays for is bought; a payment the publisher's
    // server cannot take (the offer bought meanwhile through its own pay page) is refused,
    // nothing spent. It charges the money of the publisher's order, which must be the paying
    // account's.
    channel.setPaymentListener([&account](const std::string& orderId) { return account.orderPaid(orderId); });
    channel.setOrderLookup([&account](const std::string& orderId) -> std::optional<ChannelServer::GameOrder> {
        const auto order = account.order(orderId);
        if (!order) return std::nullopt;
        return ChannelServer::GameOrder{order->money, order->channelUser, order->mallOrder, order->paid};
    });

    if (!setReplies(doc, "publisher", account, error)) return false;
    account.setHandler("/login/enter", [serverId, serverName](const AccountServerStandIn::RecordedRequest& request) {
        if (request.field("service_id") == serverId && request.field("service_name") == serverName)
            return reply(R"({"code":200,"msg":"success","data":[]})");
        return reply(R"({"code":"500","msg":"区服不存在","data":[]})");
    });
    return setReplies(doc, "mall", account, error);
}

}  // namespace devserver
