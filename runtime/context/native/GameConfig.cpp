/*
 * Reads game.json once into a process-wide document and answers member lookups from it. Every
 * getter takes the shared mutex, loads on first use and answers nothing while the load is marked
 * failed, so callers on any thread see one parse. reset empties the document and clears loaded, so
 * the next getter reads the file again.
 */
#include "runtime/context/native/GameConfig.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <mutex>

#include "platform/foundation/JsonDocument.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/services/files/FileUtils.h"

namespace nimbo {

namespace {

struct ConfigState {
    std::mutex mutex;
    bool loaded = false;
    // failed starts true, so a state whose load returned early answers nothing.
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
    // A missing file fails quietly, without the log line below; an existing empty file goes on to
    // the parse as empty text.
    if (bytes.size() == 0 && !FileUtils::shared().isFileExist("game.json")) return;
    std::string text;
    if (bytes.size() > 0) text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string error;
    // Valid JSON that is not an object, such as [1,2], also counts as failed.
    s.failed = !foundation::parseJsonDocument(s.document, text, &error) || !s.document.IsObject();
    // A package whose game.json is there but cannot be read says so, once per package,
    // with where the parse stopped.
    if (s.failed)
        Log::print(Log::Error, "game.json is not a JSON object%s%s", error.empty() ? "" : ": ", error.c_str());
}

}  // namespace

std::optional<std::string> GameConfig::getString(const std::string& member) {
    ConfigState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.loaded) load(s);
    if (s.failed) return std::nullopt;
    auto it = s.document.FindMember(member.c_str());
    if (it == s.document.MemberEnd() || !it->value.IsString()) return std::nullopt;
    // Only string members are returned, copied with their stored length so embedded NUL characters
    // survive; a number member gives nothing.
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
    // Any member is written back as compact JSON, so a value [1, 2] comes out as "[1,2]".
    it->value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

void GameConfig::reset() {
    ConfigState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.loaded = false;
    s.failed = true;
    // Emptied under the lock; the next getter finds loaded false and reads the file again.
    s.document.SetObject();
}

}  // namespace nimbo
