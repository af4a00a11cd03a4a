#pragma once
// JSConsole: the hook on the script's `console`. debug, info, log, warn and error print their
// arguments to the engine log as script lines, reach the engine's own console functions in a
// development build, and go to the on-screen console as JSON entries when it is enabled.
#include "runtime/core/script/ScriptTypes.h"

namespace nimbo {

class ScriptEngine;

class JSConsole {
public:
    static constexpr int kLevels = 5;  // debug, info, log, warn, error

    JSConsole(ScriptEngine* engine, JSGlobalContextRef ctx);
    ~JSConsole();
    JSConsole(const JSConsole&) = delete;
    JSConsole& operator=(const JSConsole&) = delete;

    // Replaces each console function that exists by the hook of its level.
    void install(JSObjectRef consoleObject);
    // The hook of level index (0 debug ... 4 error).
    void hook(int level, JSContextRef ctx, JSObjectRef thisObject, size_t argc, const JSValueRef argv[]);

    bool logcatEnabled = true;
    bool developmentBuild = false;
    bool consoleEnabled = false;

    static const char* levelName(int level);

private:
    ScriptEngine* engine_;
    JSGlobalContextRef context_;
    JSObjectRef consoleObject_ = nullptr;
    JSObjectRef previous_[kLevels] = {};
};

}  // namespace nimbo
