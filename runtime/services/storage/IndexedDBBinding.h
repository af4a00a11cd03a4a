#pragma once
// The scripts' face of IndexedDB: the class `indexedDB`, whose constructor object (on
// `nimbo_native`) carries open, deleteDatabase and cmp, and whose database objects carry the
// store functions that the built-in page script builds its IndexedDB objects on.
#include "runtime/core/script/ScriptTypes.h"

namespace nimbo {

// Makes the class once per process and sets target.indexedDB to its constructor object
// (without a target only the class is made).
void registerIndexedDB(JSContextRef ctx, JSObjectRef target);

}  // namespace nimbo
