#pragma once
#include "runtime/core/script/ScriptTypes.h"

namespace nimbo {

// Installs the constructor `CanvasRenderingContext2D` (with create, gameLoadFont and
// getTextHeight) on target; none only makes the class.
void registerCanvasRenderingContext2D(JSContextRef ctx, JSObjectRef target);

}  // namespace nimbo
