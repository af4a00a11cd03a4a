#include "tools/devserver/DemoData.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <fstream>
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

// A key of section.replies: the path, and for "PATH?FIELD=VALUE" the field and value that
// choose the reply (both empty for a plain path).
struct ReplyKey {
    std::string path, field, value;
};

ReplyKey replyKey(const std::string& key) {
    const auto question = key.find('?');
    const auto equals = key.find('=', question == std::string::npos ? key.size() : question);
    if (question == std::string::npos || equals == std::string::npos || equals == question + 1) return {key, "", ""};
    return {key.substr(0, question), key.substr(question + 1, equals - question - 1), key.substr(equals + 1)};
}

// Scripts a stand-in (ChannelServer or AccountServerStandIn) with section.replies.
template <class StandIn>
void setReplies(const rapidjson::Value& doc, const char* section, StandIn& standIn) {
    const rapidjson::Value* s = member(doc, section);
    const rapidjson::Value* replies = s ? member(*s, "replies") : nullptr;
    if (!replies || !replies->IsObject()) return;
    for (const auto& m : replies->GetObject()) {
        const ReplyKey key = replyKey(std::string(m.name.GetString(), m.name.GetStringLength()));
        if (key.field.empty()) standIn.setReply(key.path, jsonText(m.value));
        else standIn.setReplyWhen(key.path, key.field, key.value, reply(jsonText(m.value)));
    }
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

    setReplies(doc, "channel", channel);
    channel.setHandler(channel::endpoint::loginDologin, [name, password](const ChannelServer::RecordedRequest& request) {
        if (request.field("z") == name && request.field("b") == password)
            if (auto accepted = channelaccounts::defaultReply(request)) return *accepted;
        return reply(R"({"z":-3,"x":"用户名或密码错误"})");
    });

    setReplies(doc, "publisher", account);
    account.setHandler("/login/enter", [serverId, serverName](const AccountServerStandIn::RecordedRequest& request) {
        if (request.field("service_id") == serverId && request.field("service_name") == serverName)
            return reply(R"({"code":200,"msg":"success","data":[]})");
        return reply(R"({"code":"500","msg":"区服不存在","data":[]})");
    });
    setReplies(doc, "mall", account);
    return true;
}

}  // namespace devserver
