#pragma once
// The current runtime as engine code reaches it through one process-wide pointer: the
// script host of the runtime object that exists now (its debug mode, its `nimbo_native`
// object). The runtime object sets it when it is made and clears it when it ends.
// Main thread only.
namespace nimbo {

class ScriptEngineHost;

ScriptEngineHost* currentRuntime();
void setCurrentRuntime(ScriptEngineHost* runtime);

}  // namespace nimbo
