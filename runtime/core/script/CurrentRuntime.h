#pragma once
// The current runtime as engine code reaches it through one process-wide pointer: the
// script host of the runtime object that exists now (its debug mode, its `nimbo_native`
// object). The runtime object sets it when it is made and clears it when it ends.
// Main thread only.
#include "platform/foundation/Dispatch.h"

namespace nimbo {

class Network;
class ResourceCache;
class ScriptEngineHost;

ScriptEngineHost* currentRuntime();
void setCurrentRuntime(ScriptEngineHost* runtime);

// The parts of the current runtime object that the services and graphics below it use,
// none while no runtime object exists. The runtime object (runtime/context/) defines them.
Network* currentNetwork();
ResourceCache* currentResourceCache();
// The runtime's serial queue for WebSocket callbacks; a process-wide one of the same name
// when the runtime has none.
foundation::dispatch::QueuePtr webSocketQueue(ScriptEngineHost* runtime);

}  // namespace nimbo
