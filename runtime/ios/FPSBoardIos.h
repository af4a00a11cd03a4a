#pragma once
// FPSBoardIos: the developer overlay with frame rates, draw calls and recent log lines.
// This is the runtime's slot for it: updated once per frame and destroyed with the player.
namespace nimbo {

class NativeContext;

class FPSBoardIos {
public:
    static void update(NativeContext* runtime) {}
    static void sendLog(int type, const char* text) {}
    static void destroy() {}
};

}  // namespace nimbo
