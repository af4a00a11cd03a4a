#include "runtime/context/native/GameConfig.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <mutex>

#include "platform/foundation/JsonDocument.h"
#include "runtime/services/files/FileUtils.h"

namespace nimbo {

namespace {

struct ConfigState {
    std::mutex mutex;
    bool loaded = false;
    bool failed = true;
    rapidjson::Document document;
};

ConfigState& state() {
    static ConfigState s;
    return s;
}

void load(ConfigState& s) {
    s.loaded = true;
    s.failed = true;
    ByteBuffer bytes = FileUtils::shared().getFileData("game.json", false);
    if (bytes.size() == 0) return;
    std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    s.failed = !foundation::parseJsonDocument(s.document, text) || !s.document.IsObject();
}

}  // namespace

std::optional<std::string> GameConfig::getString(const std::string& member) {
    ConfigState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.loaded) load(s);
    if (s.failed) return std::nullopt;
    auto it = s.document.FindMember(member.c_str());
    if (it == s.document.MemberEnd() || !it->value.IsString()) return std::nullopt;
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

std::optional<std::string> GameConfig::getJson(const std::string& member) {
    ConfigState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.loaded) load(s);
    if (s.failed) return std::nullopt;
    auto it = s.document.FindMember(member.c_str());
    if (it == s.document.MemberEnd()) return std::nullopt;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    it->value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

void GameConfig::reset() {
    ConfigState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.loaded = false;
    s.failed = true;
    s.document.SetObject();
}

}  // namespace nimbo
