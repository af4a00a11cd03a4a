#pragma once
// NimboNative: the functions of the `nimbo_native` object, through which the game, its engine
// library and the built-in scripts reach the runtime's services (device and system facts,
// canvas metrics, the frame loop and timers, logging, resources and HTTP, storage, the host
// bridge, sensors, the FPS board and the native display-list renderer). Each function
// converts its arguments, calls one service of the current runtime and converts the result
// back; none throws a JavaScript exception of its own. Main thread only.
#include <string>

#include "runtime/core/script/ScriptTypes.h"

namespace nimbo {

class NimboNative {
public:
    // Puts every function on the object (the runtime's `nimbo_native`).
    static void install(JSContextRef ctx, JSObjectRef target);

    // The user-agent text, built from the device profile on first use and then kept.
    static const std::string& userAgent();
    // The same text built now from the device profile.
    static std::string buildUserAgent();
    // The system-information JSON text.
    static std::string systemInfo();
    // Base64 of text whose code points all fit in a byte ("" when one does not), or the
    // decoded bytes as code points written in UTF-8.
    static std::string btoaAtob(const std::string& text, bool encode);
};

}  // namespace nimbo
