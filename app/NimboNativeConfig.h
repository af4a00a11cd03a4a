#pragma once
// NimboNativeConfig: the host's engine settings, turned into runtime options when the
// game starts. The values here are the facade's defaults.
#include <string>

namespace nimbo {

struct NimboNativeConfig {
    bool showFPS = true;               // show the FPS board once the game runs
    int fpsLogTime = 30;               // "fps.logTime"
    bool disableNativeRender = false;  // "nativeRender" NO
    bool enableGLBatch = false;        // "nativeGLBatch" YES
    bool clearCache = false;           // delete the game cache folder before the start
    unsigned long loadingTimeout = 0;  // seconds; "loadingTimeout" in milliseconds
    bool transparentGameView = false;  // "transparent" 1
    std::string preloadPath;           // "preloadPath"
    bool useCutout = false;            // let the game view cover the screen's cutout
};

}  // namespace nimbo
