#pragma once
// The fifteen WebGL script classes on `nimbo_native`: the object classes (WebGLObject and
// its six resource kinds), the extension classes (WebGLExtension and its four kinds), the
// rendering context, BatchObject and GLBatch. Only GLBatch can be constructed by script;
// the others get their objects when native code hands a native to script, one JS object per
// native.
#include "runtime/core/script/ScriptTypes.h"

namespace nimbo {

struct GLActiveInfo;

// Makes the classes on first use and installs their constructors on target (none: only makes
// the classes). Called once per new script context.
void registerWebGLClasses(JSContextRef ctx, JSObjectRef target);

// Installs `create` on the constructor of WebGLRenderingContext (WebGLBinding.cpp).
void installWebGLContextCreate(JSContextRef ctx, JSObjectRef constructor);

// A new plain object {name, size, type} of getActiveAttrib and getActiveUniform.
JSValueRef makeActiveInfo(JSContextRef ctx, const GLActiveInfo& info);

}  // namespace nimbo
