/*
 * Gives a standalone host its defaults: boolean options read from the map, a plain `nimbo_native`
 * object, and no script files.
 */
#include "runtime/core/script/ScriptEngineHost.h"

#include <JavaScriptCore/JavaScript.h>

#include "runtime/core/script/ScriptValue.h"

namespace nimbo {

bool ScriptEngineHost::boolOption(const std::string& key, bool defaultValue) const {
    auto it = options.find(key);
    if (it == options.end()) return defaultValue;
    // Only the exact texts "true" and "1" are true; "TRUE" or "yes" are false.
    return it->second == "true" || it->second == "1";
}

void ScriptEngineHost::createNimboNative(JSContextRef ctx, JSObjectRef global) {
    ScriptValue::setProperty(ctx, global, "nimbo_native", ScriptValue::makeObject(ctx));
}

bool ScriptEngineHost::readScriptFile(const std::string&, std::string&) { return false; }

}  // namespace nimbo
