#include "tools/devserver/DemoData.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <fstream>
#include <functional>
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

// Each member of section.replies handed to `set` as (path, JSON text).
void forEachReply(const rapidjson::Value& doc, const char* section,
                  const std::function<void(const std::string&, std::string)>& set) {
    const rapidjson::Value* s = member(doc, section);
    const rapidjson::Value* replies = s ? member(*s, "replies") : nullptr;
    if (!replies || !replies->IsObject()) return;
    for (const auto& m : replies->GetObject()) set(m.name.GetString(), jsonText(m.value));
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

    forEachReply(doc, "channel", [&](const std::string& path, std::string json) { channel.setReply(path, json); });
    channel.setHandler(channel::endpoint::loginDologin, [name, password](const ChannelServer::RecordedRequest& request) {
        if (request.field("z") == name && request.field("b") == password)
            if (auto accepted = channelaccounts::defaultReply(request)) return *accepted;
        return reply(R"({"z":-3,"x":"用户名或密码错误"})");
    });

    forEachReply(doc, "publisher", [&](const std::string& endpoint, std::string json) {
        account.setReply(endpoint, std::move(json));
    });
    account.setHandler("/login/enter", [serverId, serverName](const AccountServerStandIn::RecordedRequest& request) {
        if (request.field("service_id") == serverId && request.field("service_name") == serverName)
            return reply(R"({"code":200,"msg":"success","data":[]})");
        return reply(R"({"code":"500","msg":"区服不存在","data":[]})");
    });
    forEachReply(doc, "mall", [&](const std::string& endpoint, std::string json) {
        account.setReply(endpoint, std::move(json));
    });
    return true;
}

}  // namespace devserver
