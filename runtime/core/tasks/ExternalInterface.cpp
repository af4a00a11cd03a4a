/*
 * Carries named string messages between page script and native handlers. toNative checks a JSON
 * message for string functionName and value and passes them to callNative, which looks the name up
 * in a main-thread registry and queues the handler on the main dispatch queue. callJS goes the
 * other way: it queues on AsyncTaskManager's main-thread queue, and toJS wraps name and value in a
 * JSON message for the runtime native object's invokeCallback. Registering, clearing and each call
 * in either direction also post a bridge notification.
 */
#include "runtime/core/tasks/ExternalInterface.h"

#include <map>
#include <memory>
#include <utility>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/JsonDocument.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Redact.h"
#include "platform/foundation/Value.h"
#include "rapidjson/document.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/script/CurrentRuntime.h"
#include "runtime/core/script/NativeValue.h"
#include "runtime/core/script/ScriptEngineHost.h"
#include "runtime/core/script/ScriptObject.h"
#include "runtime/core/tasks/AsyncTaskManager.h"

namespace nimbo {

namespace {

// Name to handler, ordered byte-wise. A queued call holds its own share of the handler, so
// a handler replaced or cleared meanwhile still runs for that call. Main thread only.
std::map<std::string, std::shared_ptr<ExternalInterface::Handler>>& registry() {
    static std::map<std::string, std::shared_ptr<ExternalInterface::Handler>> handlers;
    return handlers;
}

// Each notification goes to the default center under kNotification with no sender; `op` tells
// registration ("add"), clearing ("reset") and the two call directions apart.
void postBridgeNotification(const char* op, const std::string& name, const std::string& value) {
    foundation::NotificationCenter::defaultCenter().post(
        ExternalInterface::kNotification, nullptr,
        foundation::Value::dictionary({{"op", op}, {"name", name}, {"value", value}}));
}

bool isDebugRuntime(ScriptEngineHost* runtime) { return runtime && runtime->isDebug(); }

// A refused message as the log shows it: its start, so a text of megabytes (one nested a
// million levels deep) makes a line that can be read, and its secrets are looked for in
// those bytes alone.
std::string loggedMessage(const std::string& message) {
    constexpr std::size_t kShown = 200;
    if (message.size() <= kShown) return message;
    // Example: for a 300-byte message whose byte 200 is a UTF-8 continuation byte (10xxxxxx), end
    // steps back to that character's lead byte, so bytes [0, end) hold whole characters, followed
    // by "... (300 bytes)".
    std::size_t end = kShown;
    while (end > 0 && (static_cast<unsigned char>(message[end]) & 0xC0) == 0x80) --end;  // a whole character
    return message.substr(0, end) + "... (" + std::to_string(message.size()) + " bytes)";
}

}  // namespace

void ExternalInterface::toNative(const std::string& message) {
    rapidjson::Document doc;
    // The tests run in order, so the members are only indexed once the document is known to be an
    // object that holds both of them as strings.
    if (!foundation::parseJsonDocument(doc, message) || !doc.IsObject() || !doc.HasMember("functionName") ||
        !doc["functionName"].IsString() || !doc.HasMember("value") || !doc["value"].IsString()) {
        Log::print(Log::Error, "ExternalInterface: message without string functionName and value: %s",
                   foundation::redactSecrets(loggedMessage(message)).c_str());
        return;
    }
    // The length is taken from the JSON value rather than from a terminating NUL, so a string
    // holding a NUL byte stays whole.
    std::string name(doc["functionName"].GetString(), doc["functionName"].GetStringLength());
    std::string value(doc["value"].GetString(), doc["value"].GetStringLength());
    if (isDebugRuntime(currentRuntime()))
        Log::print(Log::Info, "External: ToNative -> %s(%s)", name.c_str(), foundation::redactSecrets(value).c_str());
    // An empty name is refused only after the debug log has shown it.
    if (name.empty()) {
        Log::print(Log::Error, "ExternalInterface: length of functionName is 0.");
        return;
    }
    callNative(name, value);
}

void ExternalInterface::callNative(const std::string& name, const std::string& value) {
    auto it = registry().find(name);
    // An unknown name stops here, before any notification is posted.
    if (it == registry().end()) {
        Log::print(Log::Warning, "%s is not found.", name.c_str());
        return;
    }
    postBridgeNotification("callnative", name, value);
    // The lambda holds its own copy of the shared handler and of the value, so the handler runs
    // later on the main queue, never inline, even if it has been replaced or cleared by then.
    foundation::dispatch::mainQueue()->async([handler = it->second, value] { (*handler)(value); });
}

void ExternalInterface::registerHandler(const std::string& name, Handler handler) {
    // Names holding '|' are refused. A repeated name only draws a warning, and the new handler
    // replaces the old one.
    if (name.find('|') != std::string::npos) {
        Log::print(Log::Warning, "Warning: function name (%s) have illegal character", name.c_str());
        return;
    }
    postBridgeNotification("add", name, "");
    auto& handlers = registry();
    if (handlers.count(name)) Log::print(Log::Warning, "Warning: %s already exists.", name.c_str());
    handlers[name] = std::make_shared<Handler>(std::move(handler));
}

void ExternalInterface::clearHandlers() {
    postBridgeNotification("reset", "", "");
    registry().clear();
}

bool ExternalInterface::hasHandler(const std::string& name) { return registry().count(name) != 0; }

void ExternalInterface::callJS(const std::string& name, const std::string& value, ScriptEngineHost* runtime) {
    postBridgeNotification("calljs", name, value);
    // The strings are captured by copy, so the caller's own strings may go at once. The call runs
    // in a later runMainThreadCallbacks drain and is dropped when no manager exists.
    AsyncTaskManager::runOnMainThread([name, value, runtime] {
        // A caller on another thread may have read the runtime just before a reload ended it
        // and made the next one, whose queue this task then landed in: the runtime is only
        // used when it is still the one that exists, and is never reached into otherwise.
        if (runtime && runtime != currentRuntime()) {
            Log::print(Log::Warning, "ExternalInterface is unregistered");
            return;
        }
        toJS(name, value, runtime);
    });
}

void ExternalInterface::toJS(const std::string& name, const std::string& value, ScriptEngineHost* runtime) {
    if (isDebugRuntime(runtime))
        Log::print(Log::Info, "External: ToJS -> %s(%s)", name.c_str(), foundation::redactSecrets(value).c_str());
    std::string message = bridgeMessage(name, value);
    // A null runtime, or one without its native object, ends the call with a warning.
    CoreObject* native = runtime ? runtime->nimboNative() : nullptr;
    if (!native) {
        Log::print(Log::Warning, "ExternalInterface is unregistered");
        return;
    }
    NativeValue argument = NativeValue::makeString(message);
    // The method is called with an undefined `this` and a single argument; afterwards both the
    // result and the argument are released.
    NativeValue result = native->callMethod(NativeValue::Undefined, "invokeCallback", 1, &argument);
    NativeValue::release(result);
    NativeValue::release(argument);
}

void ExternalInterface::sendGlobalEvent(const std::string& name, const char* data) {
    toJS(kGlobalEvent, globalEventText(name, data), currentRuntime());
}

void ExternalInterface::reportState(const std::string& word) {
    // The word goes between the quotes without escaping: "ready" gives {"state":"ready"}.
    callNative(kOnState, "{\"state\":\"" + word + "\"}");
}

void ExternalInterface::reportLoadError(const char* json) {
    if (!json) return;
    rapidjson::Document doc;
    const rapidjson::Value* url = nullptr;
    int code = 0;
    // When parsing fails, the report still goes out, with a null url and code "0".
    if (foundation::parseJsonDocument(doc, json) && doc.IsObject()) {
        auto u = doc.FindMember("url");
        if (u != doc.MemberEnd()) url = &u->value;
        auto c = doc.FindMember("code");
        // An integer code is kept as it is, and any other number is truncated (404.9 gives 404); a
        // missing or non-numeric code stays 0.
        if (c != doc.MemberEnd() && c->value.IsInt()) {
            code = c->value.GetInt();
        } else if (c != doc.MemberEnd() && c->value.IsNumber()) {
            code = static_cast<int>(c->value.GetDouble());
        }
    } else {
        Log::print(Log::Error, "ExternalInterface: load error is not a JSON object: %s", json);
    }
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    writer.StartObject();
    writer.Key("error");
    writer.String("load");
    writer.Key("url");
    // The url is copied as whatever JSON value it is, since it points into doc, which lives until
    // the end of this function.
    if (url) {
        url->Accept(writer);
    } else {
        writer.Null();
    }
    writer.Key("code");
    std::string codeText = std::to_string(code);
    // The code is written as a string, so 404 becomes "404" in the output.
    writer.String(codeText.c_str(), static_cast<rapidjson::SizeType>(codeText.size()));
    writer.EndObject();
    callNative(kOnError, std::string(out.GetString(), out.GetSize()));
}

void ExternalInterface::reportJSError(const std::string& text) { callNative(kOnJSError, text); }

// The writer escapes name and value, so quotes inside them keep the message valid JSON.
std::string ExternalInterface::bridgeMessage(const std::string& name, const std::string& value) {
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    writer.StartObject();
    writer.Key("functionName");
    writer.String(name.data(), static_cast<rapidjson::SizeType>(name.size()));
    writer.Key("value");
    writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    writer.EndObject();
    return std::string(out.GetString(), out.GetSize());
}

std::string ExternalInterface::globalEventText(const std::string& name, const char* data) {
    // Here nothing is escaped: data goes in as raw JSON text. For example, "pause" with null data
    // gives {"cmd": "pause"}.
    std::string text = "{\"cmd\": \"" + name + "\"";
    if (data) {
        text += ",\"data\":";
        text += data;
    }
    text += "}";
    return text;
}

}  // namespace nimbo
