#pragma once
// ExternalInterface: the message bridge between the game's JavaScript and the host app.
//
// Game to host: a bridge message {"functionName","value"} names a host handler in one
// process-wide registry; the handler runs with the value on a later turn of the main queue,
// never inside the caller's call. The runtime raises its own events ("@onState",
// "@onError", "@onJSError", "@nimboGameStarted", "@enableConsole") the same way.
// Host to game: a message is queued on the main-thread task queue and handed to the
// `invokeCallback` method of `nimbo_native` during the next frame tick; global events go
// to JavaScript at once under the name "RTGlobalEvent".
//
// Every bridge operation posts the notification "NimboExCall2017N2" (userInfo "op", "name",
// "value") for other code of the host app.
//
// Everything but callJS runs on the main thread; callJS may be called from any thread.
#include <functional>
#include <string>

namespace nimbo {

class ScriptEngineHost;

class ExternalInterface {
public:
    using Handler = std::function<void(const std::string& value)>;

    static constexpr const char* kNotification = "NimboExCall2017N2";
    static constexpr const char* kGlobalEvent = "RTGlobalEvent";
    // Runtime events for host handlers.
    static constexpr const char* kOnState = "@onState";
    static constexpr const char* kOnError = "@onError";
    static constexpr const char* kOnJSError = "@onJSError";
    static constexpr const char* kGameStarted = "@nimboGameStarted";
    static constexpr const char* kEnableConsole = "@enableConsole";

    // A bridge message from JavaScript: parsed and passed to callNative. Text that is not a
    // JSON object with the string members "functionName" and "value" is refused with an
    // error line.
    static void toNative(const std::string& message);
    // Runs the handler registered under the name with the value on a later turn of the main
    // queue; an unknown name is logged and dropped.
    static void callNative(const std::string& name, const std::string& value);
    // Stores the handler under the name, replacing an existing one. Names with '|' are
    // refused.
    static void registerHandler(const std::string& name, Handler handler);
    static void clearHandlers();
    static bool hasHandler(const std::string& name);

    // Queues the message for JavaScript; it reaches `invokeCallback` of the runtime's
    // `nimbo_native` when the main-thread task queue is next drained, unless the runtime has
    // ended by then (the message is dropped). Any thread.
    static void callJS(const std::string& name, const std::string& value, ScriptEngineHost* runtime);
    // Calls `invokeCallback` of the runtime's `nimbo_native` with the bridge message now.
    static void toJS(const std::string& name, const std::string& value, ScriptEngineHost* runtime);
    // A global event for JavaScript, with its data JSON text or none (nullptr).
    static void sendGlobalEvent(const std::string& name, const char* data);

    // "@onState" with {"state":word}.
    static void reportState(const std::string& word);
    // "@onError" with {"error":"load","url":url,"code":"code"} from the failure's JSON
    // {"url","code"}; nothing when there is no JSON.
    static void reportLoadError(const char* json);
    // "@onJSError" with the error text.
    static void reportJSError(const std::string& text);

    // {"functionName":name,"value":value}, compact, with JSON string escaping.
    static std::string bridgeMessage(const std::string& name, const std::string& value);
    // {"cmd": "name"} or {"cmd": "name","data":data}, written as given, unescaped.
    static std::string globalEventText(const std::string& name, const char* data);
};

}  // namespace nimbo
