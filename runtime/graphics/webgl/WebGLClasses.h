#pragma once
// The WebGL script classes on `nimbo_native`: the object classes (WebGLObject and its six
// resource kinds), the extension classes (WebGLExtension and its four kinds), the uniform
// location, the active-info and precision-format answers, the rendering context, BatchObject
// and GLBatch. Only GLBatch can be constructed by script; the others get their objects when
// native code hands a native (or an answer) to script, one JS object per native.
#include "runtime/core/script/ScriptTypes.h"

namespace nimbo {

struct GLActiveInfo;
struct WebGLShaderPrecisionFormat;

// Makes the classes on first use and installs their constructors on target (none: only makes
// the classes). Called once per new script context.
void registerWebGLClasses(JSContextRef ctx, JSObjectRef target);

// Installs `create` on the constructor of WebGLRenderingContext (WebGLBinding.cpp).
void installWebGLContextCreate(JSContextRef ctx, JSObjectRef constructor);

// A new WebGLActiveInfo {name, size, type} of getActiveAttrib and getActiveUniform; null for
// an entry past the program's list (no name).
JSValueRef makeActiveInfo(JSContextRef ctx, const GLActiveInfo& info);
// A new WebGLShaderPrecisionFormat {rangeMin, rangeMax, precision}.
JSValueRef makeShaderPrecisionFormat(JSContextRef ctx, const WebGLShaderPrecisionFormat& format);
// What getUniform answers for a uniform of the GL type with `components` values: a number or
// a boolean for one, an array of booleans, an Int32Array or a Float32Array for more.
JSValueRef makeUniformValue(JSContextRef ctx, unsigned type, int components, const float* floats, const int* ints);
// What getProgramParameter and getShaderParameter answer for the value the context gave: a
// boolean for the status names, a number for the others, null when the GL wrote nothing (-1).
JSValueRef makeParameterValue(JSContextRef ctx, unsigned pname, int value);

}  // namespace nimbo
