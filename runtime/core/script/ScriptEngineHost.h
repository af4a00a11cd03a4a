#pragma once
// What the script engine needs of the runtime that owns it: options, the runtime mode, the
// `nimbo_native` object, the runtime's script-visible singletons, and the places where
// script errors and console entries go. The defaults make a standalone host (a plain object as
// `nimbo_native`, options from a map, errors only in the log), which the script runner and the
// tests use; the runtime object overrides what it owns.
#include <map>
#include <string>

#include "runtime/core/script/ScriptObject.h"
#include "runtime/core/script/ScriptTypes.h"

namespace nimbo {

class ScriptEngineHost {
public:
    virtual ~ScriptEngineHost() = default;

    // A boolean runtime option: "true" or "1" is true; a missing key gives the default.
    virtual bool boolOption(const std::string& key, bool defaultValue) const;
    // 0 web game, 1 and 2 the mini-game modes.
    virtual int runtimeMode() const { return mode; }
    virtual bool isDebug() const { return debug; }
    virtual void setNativeRender(bool on) { nativeRender = on; }

    // Creates `nimbo_native` on the global object (the default: a plain object).
    virtual void createNimboNative(JSContextRef ctx, JSObjectRef global);
    // The runtime keeps `nimbo_native` with a protecting reference; none clears it.
    virtual void setNimboNative(CoreObject* object) { nimboNative_ = object; }
    virtual CoreObject* nimboNative() const { return nimboNative_.get(); }
    // The runtime's text input and DOM parser objects (none when it has none).
    virtual ScriptObject* textInput() const { return nullptr; }
    virtual ScriptObject* domParser() const { return nullptr; }

    // A line on the FPS board's log (type 2: errors).
    virtual void fpsBoardSendLog(int type, const std::string& text) {}
    // A JSON console entry for the player's on-screen console.
    virtual void addJSConsoleLog(const std::string& json) {}
    // The host event "@onJSError" with the formatted error.
    virtual void reportJSError(const std::string& text) {}
    // Another host event ("@enableConsole").
    virtual void raiseHostEvent(const std::string& name, const std::string& value) {}
    // The text of a script file of `require`, resolved through the runtime's resources; false
    // when it does not exist (the default host has no files).
    virtual bool readScriptFile(const std::string& path, std::string& source);

    std::map<std::string, std::string> options;
    int mode = 0;
    bool debug = false;
    bool nativeRender = false;

private:
    ScriptRef<CoreObject> nimboNative_;
};

}  // namespace nimbo
