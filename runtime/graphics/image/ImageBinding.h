#pragma once
#include "runtime/core/script/ScriptTypes.h"

namespace nimbo {

// Installs the constructor `Image` on target (none: only makes the class).
void registerImageClass(JSContextRef ctx, JSObjectRef target);

}  // namespace nimbo
