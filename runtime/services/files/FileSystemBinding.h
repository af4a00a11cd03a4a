#pragma once
// The scripts' face of the game file system: a plain object with the file-system
// functions, set as `fs` on the target (the `nimbo_native` object).
#include "runtime/core/script/ScriptTypes.h"

namespace nimbo {

// Sets target.fs to a new object carrying the functions; nothing without a target.
void registerFileSystem(JSContextRef ctx, JSObjectRef target);

}  // namespace nimbo
