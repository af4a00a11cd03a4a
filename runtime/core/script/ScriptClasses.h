#pragma once
// The native classes and objects that every new script context gets on `nimbo_native`, in
// their fixed order. Classes whose binding is not built yet are installed as stand-ins: a
// constructor of the right name that scripts may not construct. The engine calls these for
// every new context; they are defined with the runtime object (runtime/context/), which
// knows the services' and graphics' classes.
#include "runtime/core/script/ScriptTypes.h"

namespace nimbo {

// Registers every class on target (none: the classes are made, nothing is installed). The DOM
// classes are left out in runtime mode 1.
void registerScriptClasses(JSContextRef ctx, JSObjectRef target, int runtimeMode);

// Installs a stand-in class of the name on target.
void registerStandInClass(JSContextRef ctx, JSObjectRef target, const char* name);

}  // namespace nimbo
