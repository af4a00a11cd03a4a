/*
 * Keeps the current script host in one file-local pointer; setting null clears it.
 */
#include "runtime/core/script/CurrentRuntime.h"

namespace nimbo {

namespace {
ScriptEngineHost* g_current = nullptr;
}

ScriptEngineHost* currentRuntime() { return g_current; }
void setCurrentRuntime(ScriptEngineHost* runtime) { g_current = runtime; }

}  // namespace nimbo
