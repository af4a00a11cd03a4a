#pragma once
// WebSocketSystem: the runtime's WebSocket system. The sockets themselves live with their
// script objects; the system has no state of its own and nothing to do per frame.
#include "runtime/core/tasks/RuntimeSystem.h"

namespace nimbo {

class WebSocketSystem : public RuntimeSystem {
public:
    explicit WebSocketSystem(NativeContext* runtime) : RuntimeSystem(runtime) {}
};

}  // namespace nimbo
