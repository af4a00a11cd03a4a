// The script face of the WebGL context: `WebGLRenderingContext.create` and the class's
// functions. Each converts its arguments by position with fixed rules (integers, floats,
// booleans, offsets, strings, natives of the expected class, typed-array views), calls the
// context's operation of the same name and converts the result. A call whose `this` is not
// a WebGL context (bindMethod's class check) returns undefined without converting anything.
// An argument that WebGL 1 types strictly (an object of a class, an array of values, a buffer
// source) throws a TypeError when it is of another kind, and the call stops there.
#include <JavaScriptCore/JavaScript.h>
#include <GLES2/gl2.h>

#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "runtime/core/script/ScriptClass.h"
#include "runtime/core/script/ScriptValue.h"
#include "runtime/core/script/TypedArrayView.h"
#include "runtime/graphics/canvas/CanvasRenderingContext2D.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/webgl/GLBatch.h"
#include "runtime/graphics/webgl/WebGLClasses.h"
#include "runtime/graphics/webgl/WebGLRenderingContext.h"

// The engine's private properties of objects made from a class: values the collector sees
// through the object, which no script can read. Exported by the engine, not declared in its
// public headers.
extern "C" JS_EXPORT bool JSObjectSetPrivateProperty(JSContextRef ctx, JSObjectRef object, JSStringRef name,
                                                     JSValueRef value);

namespace nimbo {

namespace {

using Ctx = WebGLRenderingContextBase;
using Call = ScriptCall;

WebGLArray arrayOf(const TypedArrayView& view) {
    return WebGLArray{view.data, view.byteLength, view.elementKind};
}

GLsizei countOf(size_t values) {
    return values > 0x7fffffff ? 0x7fffffff : static_cast<GLsizei>(values);
}

// How an object argument turned out.
enum class Arg { Ok, Threw, Foreign };

// The native of class T behind argument i, or the one the command batch's object there holds
// (the batch's script calls a direct method with its objects when a call does not fit its
// words); none otherwise.
template <class T>
T* batchHeld(Call& c, size_t i) {
    if (T* native = c.object<T>(i)) return native;
    const BatchObject* holder = c.object<BatchObject>(i);
    if (!holder) return nullptr;
    if constexpr (std::is_same_v<T, WebGLUniformLocation>) {
        return holder->location();
    } else {
        return dynamic_cast<T*>(holder->object());
    }
}

// The native of class T behind argument i. A value of another kind throws a TypeError, as
// does null or undefined where WebGL 1 takes no null; an object of another context is
// refused with INVALID_OPERATION (unless `refuseForeign` is false: the is-queries answer
// false for it without an error). Either way the call stops.
template <class T>
Arg objectArg(Ctx& gl, Call& c, size_t i, bool nullable, T*& out, bool refuseForeign = true) {
    out = nullptr;
    JSValueRef value = c.arg(i);
    if (!value || JSValueIsUndefined(c.ctx, value) || JSValueIsNull(c.ctx, value)) {
        if (nullable) return Arg::Ok;
        c.throwTypeError("WebGL: an object argument may not be null");
        return Arg::Threw;
    }
    if constexpr (std::is_base_of_v<WebGLObject, T> || std::is_same_v<T, WebGLUniformLocation>) {
        out = batchHeld<T>(c, i);
    } else {
        out = c.object<T>(i);
    }
    if (!out) {
        c.throwTypeError("WebGL: an object argument is of the wrong type");
        return Arg::Threw;
    }
    if constexpr (std::is_base_of_v<WebGLObject, T>) {
        if (!gl.owns(out)) {
            if (refuseForeign) gl.refuseForeignObject();
            out = nullptr;
            return Arg::Foreign;
        }
    }
    return Arg::Ok;
}

// Declares `var` from argument i; a call that stops returns undefined, or `refusedValue`
// (a query's null) for an object of another context.
#define NIMBO_ARG_OR(T, var, i, nullable, refusedValue)                          \
    T* var = nullptr;                                                            \
    if (Arg arg##var = objectArg<T>(gl, c, i, nullable, var); arg##var != Arg::Ok) \
        return arg##var == Arg::Threw ? c.undefined() : (refusedValue);
#define NIMBO_ARG(T, var, i, nullable) NIMBO_ARG_OR(T, var, i, nullable, c.undefined())

// The first argument of a uniform call, converted as WebGL 1 types it before the values are:
// a WebGLUniformLocation (or the command batch's object of one) or null. False when it is of
// another kind (a TypeError is thrown); the call then stops.
struct UniformLocationArg {
    WebGLUniformLocation* location = nullptr;
};
bool uniformLocationArg(Ctx&, Call& c, UniformLocationArg& out) {
    JSValueRef value = c.arg(0);
    if (!value || JSValueIsUndefined(c.ctx, value) || JSValueIsNull(c.ctx, value)) return true;
    out.location = batchHeld<WebGLUniformLocation>(c, 0);
    if (!out.location) c.throwTypeError("WebGL: an object argument is of the wrong type");
    return out.location != nullptr;
}
// Once every argument is converted: the GL location the call sets. False when the call does
// nothing: null, or a location the context refuses (of another program than the one in use,
// or of an earlier link).
bool uniformLocationTarget(Ctx& gl, Call&, const UniformLocationArg& arg, GLint& at) {
    return gl.uniformTarget(arg.location, at);
}

// Whether argument i can hold a uniform's values: a typed array or a plain array. Anything
// else throws a TypeError.
bool valuesArg(Call& c, size_t i) {
    JSValueRef value = c.arg(i);
    if (value && JSValueIsObject(c.ctx, value) &&
        (JSValueIsArray(c.ctx, value) || JSValueGetTypedArrayType(c.ctx, value, nullptr) != kJSTypedArrayTypeNone)) {
        return true;
    }
    c.throwTypeError("WebGL: the values are not an array");
    return false;
}

// A native handed out for the first time: its JS object takes over the creator's reference.
JSValueRef handOut(Call& c, ScriptObject* native) {
    JSValueRef result = c.object(native);
    if (native) native->releaseRef();
    return result;
}

// --- create (on the constructor) ---

// create(onScreen, preserveDrawingBuffer, alpha, premultipliedAlpha): alpha and
// premultipliedAlpha unless false is given.
JSValueRef create(Call& c) {
    WebGLRenderingContext* context = WebGLRenderingContext::create(c.toBool(0));
    if (context) {
        context->setPreserveDrawingBuffer(c.toBool(1));
        context->setAlpha(c.argc < 3 || c.toBool(2));
        context->setPremultipliedAlpha(c.argc < 4 || c.toBool(3));
        WebGLRenderingContext::madeForScript(context);
    }
    return handOut(c, context);
}

// --- Integer-only calls ---

#define NIMBO_I1(name)                                                           \
    JSValueRef name(Ctx& gl, Call& c) {                                          \
        if (!c.numbers(1)) return c.undefined();                                 \
        gl.name(c.toInt(0));                                                     \
        return c.undefined();                                                    \
    }
#define NIMBO_I2(name)                                                           \
    JSValueRef name(Ctx& gl, Call& c) {                                          \
        if (!c.numbers(2)) return c.undefined();                                 \
        gl.name(c.toInt(0), c.toInt(1));                                         \
        return c.undefined();                                                    \
    }
#define NIMBO_I3(name)                                                           \
    JSValueRef name(Ctx& gl, Call& c) {                                          \
        if (!c.numbers(3)) return c.undefined();                                 \
        gl.name(c.toInt(0), c.toInt(1), c.toInt(2));                             \
        return c.undefined();                                                    \
    }
#define NIMBO_I4(name)                                                           \
    JSValueRef name(Ctx& gl, Call& c) {                                          \
        if (!c.numbers(4)) return c.undefined();                                 \
        gl.name(c.toInt(0), c.toInt(1), c.toInt(2), c.toInt(3));                 \
        return c.undefined();                                                    \
    }
#define NIMBO_I8(name)                                                                                       \
    JSValueRef name(Ctx& gl, Call& c) {                                                                      \
        if (!c.numbers(8)) return c.undefined();                                                             \
        gl.name(c.toInt(0), c.toInt(1), c.toInt(2), c.toInt(3), c.toInt(4), c.toInt(5), c.toInt(6), c.toInt(7)); \
        return c.undefined();                                                                                \
    }

NIMBO_I1(activeTexture)
NIMBO_I1(blendEquation)
NIMBO_I1(clear)
NIMBO_I1(clearStencil)
NIMBO_I1(cullFace)
NIMBO_I1(depthFunc)
NIMBO_I1(disable)
NIMBO_I1(disableVertexAttribArray)
NIMBO_I1(enable)
NIMBO_I1(enableVertexAttribArray)
NIMBO_I1(frontFace)
NIMBO_I1(generateMipmap)
NIMBO_I1(stencilMask)
NIMBO_I1(setCanvasWidth)
NIMBO_I1(setCanvasHeight)

// The drawing buffer's size, which can be smaller than the canvas's (the script's
// drawingBufferWidth and drawingBufferHeight).
JSValueRef getDrawingBufferWidth(Ctx& gl, Call& c) {
    gl.ensureCurrent();
    return c.number(gl.width());
}
JSValueRef getDrawingBufferHeight(Ctx& gl, Call& c) {
    gl.ensureCurrent();
    return c.number(gl.height());
}
NIMBO_I2(blendEquationSeparate)
NIMBO_I2(blendFunc)
NIMBO_I2(hint)
NIMBO_I2(pixelStorei)
NIMBO_I2(stencilMaskSeparate)
NIMBO_I3(drawArrays)
NIMBO_I3(stencilFunc)
NIMBO_I3(stencilOp)
NIMBO_I3(texParameteri)
NIMBO_I3(copyTexImage2DToCurrentTexture)
NIMBO_I4(copyTexSubImage2DToCurrentTexture)
NIMBO_I4(blendFuncSeparate)
NIMBO_I4(renderbufferStorage)
NIMBO_I4(scissor)
NIMBO_I4(stencilFuncSeparate)
NIMBO_I4(stencilOpSeparate)
NIMBO_I4(viewport)
NIMBO_I8(copyTexImage2D)
NIMBO_I8(copyTexSubImage2D)
// The uniform calls take a WebGLUniformLocation (or null, which does nothing) and set the
// GL location it names in the program in use. Every argument is converted first, as on the
// web: a value whose conversion throws ends the call with its exception, null location or not.
#define NIMBO_UNIFORM(name, count, ...)                                          \
    JSValueRef name(Ctx& gl, Call& c) {                                          \
        UniformLocationArg location;                                             \
        GLint at = -1;                                                           \
        if (uniformLocationArg(gl, c, location) && c.numbers(count, 1) &&        \
            uniformLocationTarget(gl, c, location, at))                          \
            gl.name(at, __VA_ARGS__);                                            \
        return c.undefined();                                                    \
    }
NIMBO_UNIFORM(uniform1i, 1, c.toInt(1))
NIMBO_UNIFORM(uniform2i, 2, c.toInt(1), c.toInt(2))
NIMBO_UNIFORM(uniform3i, 3, c.toInt(1), c.toInt(2), c.toInt(3))
NIMBO_UNIFORM(uniform4i, 4, c.toInt(1), c.toInt(2), c.toInt(3), c.toInt(4))
NIMBO_UNIFORM(uniform1f, 1, c.toFloat(1))
NIMBO_UNIFORM(uniform2f, 2, c.toFloat(1), c.toFloat(2))
NIMBO_UNIFORM(uniform3f, 3, c.toFloat(1), c.toFloat(2), c.toFloat(3))
NIMBO_UNIFORM(uniform4f, 4, c.toFloat(1), c.toFloat(2), c.toFloat(3), c.toFloat(4))

// --- Float calls ---

JSValueRef blendColor(Ctx& gl, Call& c) {
    if (!c.numbers(4)) return c.undefined();
    gl.blendColor(c.toFloat(0), c.toFloat(1), c.toFloat(2), c.toFloat(3));
    return c.undefined();
}
JSValueRef clearColor(Ctx& gl, Call& c) {
    if (!c.numbers(4)) return c.undefined();
    gl.clearColor(c.toFloat(0), c.toFloat(1), c.toFloat(2), c.toFloat(3));
    return c.undefined();
}
JSValueRef clearDepth(Ctx& gl, Call& c) {
    if (!c.numbers(1)) return c.undefined();
    gl.clearDepth(c.toFloat(0));
    return c.undefined();
}
JSValueRef lineWidth(Ctx& gl, Call& c) {
    if (!c.numbers(1)) return c.undefined();
    gl.lineWidth(c.toFloat(0));
    return c.undefined();
}
JSValueRef depthRange(Ctx& gl, Call& c) {
    if (!c.numbers(2)) return c.undefined();
    gl.depthRange(c.toFloat(0), c.toFloat(1));
    return c.undefined();
}
JSValueRef polygonOffset(Ctx& gl, Call& c) {
    if (!c.numbers(2)) return c.undefined();
    gl.polygonOffset(c.toFloat(0), c.toFloat(1));
    return c.undefined();
}
JSValueRef texParameterf(Ctx& gl, Call& c) {
    if (!c.numbers(3)) return c.undefined();
    gl.texParameterf(c.toInt(0), c.toInt(1), c.toFloat(2));
    return c.undefined();
}
JSValueRef vertexAttrib1f(Ctx& gl, Call& c) {
    if (!c.numbers(2)) return c.undefined();
    gl.vertexAttrib1f(c.toInt(0), c.toFloat(1));
    return c.undefined();
}
JSValueRef vertexAttrib2f(Ctx& gl, Call& c) {
    if (!c.numbers(3)) return c.undefined();
    gl.vertexAttrib2f(c.toInt(0), c.toFloat(1), c.toFloat(2));
    return c.undefined();
}
JSValueRef vertexAttrib3f(Ctx& gl, Call& c) {
    if (!c.numbers(4)) return c.undefined();
    gl.vertexAttrib3f(c.toInt(0), c.toFloat(1), c.toFloat(2), c.toFloat(3));
    return c.undefined();
}
JSValueRef vertexAttrib4f(Ctx& gl, Call& c) {
    if (!c.numbers(5)) return c.undefined();
    gl.vertexAttrib4f(c.toInt(0), c.toFloat(1), c.toFloat(2), c.toFloat(3), c.toFloat(4));
    return c.undefined();
}

// --- Boolean calls ---

JSValueRef sampleCoverage(Ctx& gl, Call& c) {
    if (!c.numbers(1)) return c.undefined();
    gl.sampleCoverage(c.toFloat(0), c.toBool(1));
    return c.undefined();
}
JSValueRef colorMask(Ctx& gl, Call& c) {
    gl.colorMask(c.toBool(0), c.toBool(1), c.toBool(2), c.toBool(3));
    return c.undefined();
}
JSValueRef depthMask(Ctx& gl, Call& c) {
    gl.depthMask(c.toBool(0));
    return c.undefined();
}

// --- Object calls ---

JSValueRef attachShader(Ctx& gl, Call& c) {
    NIMBO_ARG(WebGLProgram, program, 0, false)
    NIMBO_ARG(WebGLShader, shader, 1, false)
    gl.attachShader(program, shader);
    return c.undefined();
}
JSValueRef detachShader(Ctx& gl, Call& c) {
    NIMBO_ARG(WebGLProgram, program, 0, false)
    NIMBO_ARG(WebGLShader, shader, 1, false)
    gl.detachShader(program, shader);
    return c.undefined();
}

#define NIMBO_BIND(name, Kind)                                                   \
    JSValueRef name(Ctx& gl, Call& c) {                                          \
        NIMBO_ARG(Kind, object, 1, true)                                         \
        gl.name(c.toInt(0), object);                                             \
        return c.undefined();                                                    \
    }
NIMBO_BIND(bindBuffer, WebGLBuffer)
NIMBO_BIND(bindFramebuffer, WebGLFramebuffer)
NIMBO_BIND(bindRenderbuffer, WebGLRenderbuffer)
NIMBO_BIND(bindTexture, WebGLTexture)

// One object argument; `nullable` says whether null is taken.
#define NIMBO_O1(name, Kind, nullable)                                           \
    JSValueRef name(Ctx& gl, Call& c) {                                          \
        NIMBO_ARG(Kind, object, 0, nullable)                                     \
        gl.name(object);                                                         \
        return c.undefined();                                                    \
    }
NIMBO_O1(compileShader, WebGLShader, false)
NIMBO_O1(linkProgram, WebGLProgram, false)
NIMBO_O1(useProgram, WebGLProgram, true)
NIMBO_O1(validateProgram, WebGLProgram, false)
NIMBO_O1(deleteBuffer, WebGLBuffer, true)
NIMBO_O1(deleteFramebuffer, WebGLFramebuffer, true)
NIMBO_O1(deleteProgram, WebGLProgram, true)
NIMBO_O1(deleteRenderbuffer, WebGLRenderbuffer, true)
NIMBO_O1(deleteShader, WebGLShader, true)
NIMBO_O1(deleteTexture, WebGLTexture, true)

#define NIMBO_IS(name, Kind)                                                     \
    JSValueRef name(Ctx& gl, Call& c) {                                          \
        Kind* object = nullptr;                                                  \
        const Arg arg = objectArg<Kind>(gl, c, 0, true, object, false);          \
        if (arg == Arg::Threw) return c.undefined();                             \
        return c.boolean(arg == Arg::Ok && gl.name(object));                     \
    }
NIMBO_IS(isBuffer, WebGLBuffer)
NIMBO_IS(isFramebuffer, WebGLFramebuffer)
NIMBO_IS(isProgram, WebGLProgram)
NIMBO_IS(isRenderbuffer, WebGLRenderbuffer)
NIMBO_IS(isShader, WebGLShader)
NIMBO_IS(isTexture, WebGLTexture)

JSValueRef framebufferRenderbuffer(Ctx& gl, Call& c) {
    NIMBO_ARG(WebGLRenderbuffer, renderbuffer, 3, true)
    gl.framebufferRenderbuffer(c.toInt(0), c.toInt(1), c.toInt(2), renderbuffer);
    return c.undefined();
}
JSValueRef framebufferTexture2D(Ctx& gl, Call& c) {
    NIMBO_ARG(WebGLTexture, texture, 3, true)
    gl.framebufferTexture2D(c.toInt(0), c.toInt(1), c.toInt(2), texture, c.toInt(4));
    return c.undefined();
}
JSValueRef bindAttribLocation(Ctx& gl, Call& c) {
    NIMBO_ARG(WebGLProgram, program, 0, false)
    std::string name = c.toString(2);
    gl.bindAttribLocation(program, c.toInt(1), name.c_str());
    return c.undefined();
}
JSValueRef shaderSource(Ctx& gl, Call& c) {
    NIMBO_ARG(WebGLShader, shader, 0, false)
    gl.shaderSource(shader, c.toString(1));
    return c.undefined();
}

// --- Array calls: the count handed on is the number of values the view really holds ---

// WebGL 1 takes shared memory wherever it takes a view, never a resizable buffer. Every
// argument is converted before a view of the call's bytes is made (TypedArrayView).
constexpr TypedArrayView::Accepts kViews = TypedArrayView::SharedMemory;

#define NIMBO_FV(name)                                                           \
    JSValueRef name(Ctx& gl, Call& c) {                                          \
        UniformLocationArg location;                                             \
        GLint at = -1;                                                           \
        if (!uniformLocationArg(gl, c, location) || !valuesArg(c, 1)) return c.undefined(); \
        Float32ArrayView values(c, 1, kViews);                                   \
        if (!values.refused && uniformLocationTarget(gl, c, location, at))       \
            gl.name(at, values.floats(), countOf(values.count()));              \
        return c.undefined();                                                    \
    }
#define NIMBO_IV(name)                                                           \
    JSValueRef name(Ctx& gl, Call& c) {                                          \
        UniformLocationArg location;                                             \
        GLint at = -1;                                                           \
        if (!uniformLocationArg(gl, c, location) || !valuesArg(c, 1)) return c.undefined(); \
        Int32ArrayView values(c, 1, kViews);                                     \
        if (!values.refused && uniformLocationTarget(gl, c, location, at))       \
            gl.name(at, values.ints(), countOf(values.count()));                \
        return c.undefined();                                                    \
    }
#define NIMBO_MATRIX(name)                                                                \
    JSValueRef name(Ctx& gl, Call& c) {                                                   \
        UniformLocationArg location;                                                      \
        GLint at = -1;                                                                    \
        if (!uniformLocationArg(gl, c, location)) return c.undefined();                   \
        const bool transpose = c.toBool(1);                                               \
        if (!valuesArg(c, 2)) return c.undefined();                                       \
        Float32ArrayView values(c, 2, kViews);                                            \
        if (!values.refused && uniformLocationTarget(gl, c, location, at))                \
            gl.name(at, transpose, values.floats(), countOf(values.count()));             \
        return c.undefined();                                                             \
    }
#define NIMBO_ATTRIB_V(name)                                                     \
    JSValueRef name(Ctx& gl, Call& c) {                                          \
        const GLuint index = c.toInt(0);                                         \
        if (!valuesArg(c, 1)) return c.undefined();                              \
        Float32ArrayView values(c, 1, kViews);                                   \
        if (!values.refused) gl.name(index, values.floats(), countOf(values.count())); \
        return c.undefined();                                                    \
    }
NIMBO_FV(uniform1fv)
NIMBO_FV(uniform2fv)
NIMBO_FV(uniform3fv)
NIMBO_FV(uniform4fv)
NIMBO_IV(uniform1iv)
NIMBO_IV(uniform2iv)
NIMBO_IV(uniform3iv)
NIMBO_IV(uniform4iv)
NIMBO_MATRIX(uniformMatrix2fv)
NIMBO_MATRIX(uniformMatrix3fv)
NIMBO_MATRIX(uniformMatrix4fv)
NIMBO_ATTRIB_V(vertexAttrib1fv)
NIMBO_ATTRIB_V(vertexAttrib2fv)
NIMBO_ATTRIB_V(vertexAttrib3fv)
NIMBO_ATTRIB_V(vertexAttrib4fv)

// bufferData(target, size or data, usage): null or undefined data is refused like a negative
// size; a buffer source (an ArrayBuffer, a typed array or a DataView) uploads its bytes; any
// other value is a size converted as a number (NaN and the infinities as 0, fractions
// truncated).
JSValueRef bufferData(Ctx& gl, Call& c) {
    const GLenum target = c.toInt(0);
    JSValueRef data = c.arg(1);
    if (!data || JSValueIsUndefined(c.ctx, data) || JSValueIsNull(c.ctx, data)) {
        gl.bufferData(target, GLsizeiptr{-1}, c.toInt(2));
        return c.undefined();
    }
    if (TypedArrayView::kindOf(c.ctx, data) == TypedArrayView::None) {
        double size = c.toNumber(1);
        if (!std::isfinite(size)) size = 0;
        const GLenum usage = c.toInt(2);
        // Sizes beyond what a double holds exactly become -1, which the context refuses like
        // any negative size.
        gl.bufferData(target, std::fabs(size) < 9.0e15 ? static_cast<GLsizeiptr>(size) : GLsizeiptr{-1}, usage);
        return c.undefined();
    }
    const GLenum usage = c.toInt(2);
    TypedArrayView view(c, 1, kViews);
    if (!view.refused) gl.bufferData(target, arrayOf(view), usage);
    return c.undefined();
}
// Data that is no buffer source (null included) throws a TypeError.
JSValueRef bufferSubData(Ctx& gl, Call& c) {
    const GLenum target = c.toInt(0);
    const GLintptr offset = static_cast<GLintptr>(c.toInt64(1));
    TypedArrayView view(c, 2, kViews);
    if (view.refused) return c.undefined();
    if (view.elementKind == TypedArrayView::None) return c.throwTypeError("WebGL: the data is not an ArrayBuffer or a view");
    gl.bufferSubData(target, offset, arrayOf(view));
    return c.undefined();
}
JSValueRef compressedTexImage2D(Ctx& gl, Call& c) {
    GLint a[6];
    for (size_t i = 0; i < 6; ++i) a[i] = c.toInt(i);
    TypedArrayView view(c, 6, kViews);
    if (!view.refused) gl.compressedTexImage2D(a[0], a[1], a[2], a[3], a[4], a[5], arrayOf(view));
    return c.undefined();
}
JSValueRef compressedTexSubImage2D(Ctx& gl, Call& c) {
    GLint a[7];
    for (size_t i = 0; i < 7; ++i) a[i] = c.toInt(i);
    TypedArrayView view(c, 7, kViews);
    if (!view.refused) gl.compressedTexSubImage2D(a[0], a[1], a[2], a[3], a[4], a[5], a[6], arrayOf(view));
    return c.undefined();
}
JSValueRef drawElements(Ctx& gl, Call& c) {
    gl.drawElements(c.toInt(0), c.toInt(1), c.toInt(2), static_cast<GLintptr>(c.toInt64(3)));
    return c.undefined();
}
JSValueRef vertexAttribPointer(Ctx& gl, Call& c) {
    gl.vertexAttribPointer(c.toInt(0), c.toInt(1), c.toInt(2), c.toBool(3), c.toInt(4),
                           static_cast<GLintptr>(c.toInt64(5)));
    return c.undefined();
}
JSValueRef readPixels(Ctx& gl, Call& c) {
    if (!c.numbers(6)) return c.undefined();
    GLint a[6];
    for (size_t i = 0; i < 6; ++i) a[i] = c.toInt(i);
    // No array to write into (null) is the script's mistake, not an array of the wrong kind.
    JSValueRef target = c.arg(6);
    if (!target || JSValueIsNull(c.ctx, target) || JSValueIsUndefined(c.ctx, target)) {
        gl.readPixels(a[0], a[1], a[2], a[3], a[4], a[5], nullptr);
        return c.undefined();
    }
    WritableTypedArrayView pixels(c, 6, kViews);
    if (pixels.refused) return c.undefined();
    gl.readPixels(a[0], a[1], a[2], a[3], a[4], a[5], arrayOf(pixels));
    return c.undefined();
}

// The pixels of texImage2D and texSubImage2D (`view`, of argument i): null (or undefined)
// gives none; a typed array or DataView gives its bytes and kind (a DataView's kind is none of
// the typed arrays'); anything else, an ArrayBuffer included, is no ArrayBufferView and
// throws a TypeError. False when the call stops.
bool pixelsArg(Call& c, size_t i, const TypedArrayView& view, WebGLArray& pixels, bool& given) {
    JSValueRef value = c.arg(i);
    given = value && !JSValueIsUndefined(c.ctx, value) && !JSValueIsNull(c.ctx, value);
    if (!given) return true;
    if (view.refused) return false;
    if (view.elementKind == TypedArrayView::ArrayBuffer || view.elementKind == TypedArrayView::None) {
        c.throwTypeError("WebGL: the pixels are not an ArrayBufferView");
        return false;
    }
    pixels = arrayOf(view);
    return true;
}

// The element source of the image forms: an image, or the 2D or WebGL context of a canvas.
template <class Upload>
void withElementSource(Call& c, size_t i, Upload upload) {
    if (auto* canvas = c.object<CanvasRenderingContext2D>(i)) {
        upload(*canvas);
        return;
    }
    if (auto* webgl = c.object<WebGLRenderingContextBase>(i)) {
        upload(*webgl);
        return;
    }
    upload(c.object<Image>(i));
}

// texImage2D and texSubImage2D: the pixel form or the image form by argument count; any
// other count does nothing.
JSValueRef texImage2D(Ctx& gl, Call& c) {
    if (c.argc == 9) {
        if (!c.numbers(8)) return c.undefined();
        GLint a[8];
        for (size_t i = 0; i < 8; ++i) a[i] = c.toInt(i);
        TypedArrayView view(c, 8, kViews);
        WebGLArray pixels;
        bool given = false;
        if (!pixelsArg(c, 8, view, pixels, given)) return c.undefined();
        gl.texImage2D(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], given ? &pixels : nullptr);
    } else if (c.argc == 6) {
        if (!c.numbers(5)) return c.undefined();
        withElementSource(c, 5, [&](auto&& source) {
            gl.texImage2D(c.toInt(0), c.toInt(1), c.toInt(2), c.toInt(3), c.toInt(4), source);
        });
    }
    return c.undefined();
}
JSValueRef texSubImage2D(Ctx& gl, Call& c) {
    if (c.argc == 9) {
        if (!c.numbers(8)) return c.undefined();
        GLint a[8];
        for (size_t i = 0; i < 8; ++i) a[i] = c.toInt(i);
        TypedArrayView view(c, 8, kViews);
        WebGLArray pixels;
        bool given = false;
        if (!pixelsArg(c, 8, view, pixels, given)) return c.undefined();
        gl.texSubImage2D(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], given ? &pixels : nullptr);
    } else if (c.argc == 7) {
        if (!c.numbers(6)) return c.undefined();
        withElementSource(c, 6, [&](auto&& source) {
            gl.texSubImage2D(c.toInt(0), c.toInt(1), c.toInt(2), c.toInt(3), c.toInt(4), c.toInt(5), source);
        });
    }
    return c.undefined();
}

// The picture of image data (straight RGBA of width x height) or, with null, of a canvas
// without a context (transparent black): `texImageRGBA(target, level, internalformat,
// format, type, width, height, pixels)` and `texSubImageRGBA(target, level, x, y, format,
// type, width, height, pixels)`. Pixels that do not hold the size throw a TypeError.
bool pictureArg(Call& c, size_t i, const TypedArrayView& view, TexturePicture& picture) {
    const std::int64_t width = c.toInt64(i - 2), height = c.toInt64(i - 1);
    JSValueRef value = c.arg(i);
    const bool blank = !value || JSValueIsUndefined(c.ctx, value) || JSValueIsNull(c.ctx, value);
    if (width < 0 || height < 0 || width > 0x7fffffff || height > 0x7fffffff ||
        (!blank && (view.refused || view.elementKind != TypedArrayView::Uint8 ||
                    static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4 != view.byteLength))) {
        if (!view.refused) c.throwTypeError("WebGL: the image data does not hold its size");
        return false;
    }
    picture = {blank ? nullptr : static_cast<const std::uint8_t*>(view.data), static_cast<GLsizei>(width),
               static_cast<GLsizei>(height), false};
    return true;
}
JSValueRef texImageRGBA(Ctx& gl, Call& c) {
    if (!c.numbers(7)) return c.undefined();
    TypedArrayView view(c, 7);
    TexturePicture picture;
    if (pictureArg(c, 7, view, picture))
        gl.texImage2D(c.toInt(0), c.toInt(1), c.toInt(2), c.toInt(3), c.toInt(4), picture);
    return c.undefined();
}
JSValueRef texSubImageRGBA(Ctx& gl, Call& c) {
    if (!c.numbers(8)) return c.undefined();
    TypedArrayView view(c, 8);
    TexturePicture picture;
    if (pictureArg(c, 8, view, picture))
        gl.texSubImage2D(c.toInt(0), c.toInt(1), c.toInt(2), c.toInt(3), c.toInt(4), c.toInt(5), picture);
    return c.undefined();
}

// --- Creation ---

JSValueRef createBuffer(Ctx& gl, Call& c) { return handOut(c, gl.createBuffer()); }
JSValueRef createFramebuffer(Ctx& gl, Call& c) { return handOut(c, gl.createFramebuffer()); }
JSValueRef createProgram(Ctx& gl, Call& c) { return handOut(c, gl.createProgram()); }
JSValueRef createRenderbuffer(Ctx& gl, Call& c) { return handOut(c, gl.createRenderbuffer()); }
JSValueRef createTexture(Ctx& gl, Call& c) { return handOut(c, gl.createTexture()); }
JSValueRef createShader(Ctx& gl, Call& c) { return handOut(c, gl.createShader(c.toInt(0))); }

// --- Queries ---

JSValueRef checkFramebufferStatus(Ctx& gl, Call& c) {
    return c.number(static_cast<GLuint>(gl.checkFramebufferStatus(c.toInt(0))));
}
JSValueRef getError(Ctx& gl, Call& c) { return c.number(static_cast<GLuint>(gl.getError())); }

// A query answers null when the context refused it (its error is recorded).
#define NIMBO_GET_II(name)                                                       \
    JSValueRef name(Ctx& gl, Call& c) {                                          \
        unsigned refusals = gl.refusalCount();                                   \
        auto value = gl.name(c.toInt(0), c.toInt(1));                            \
        if (gl.refusalCount() != refusals) return c.null();                      \
        return c.number(static_cast<double>(value));                             \
    }
NIMBO_GET_II(getBufferParameter)
NIMBO_GET_II(getRenderbufferParameter)
NIMBO_GET_II(getTexParameter)
NIMBO_GET_II(getVertexAttribOffset)

JSValueRef getProgramParameter(Ctx& gl, Call& c) {
    NIMBO_ARG_OR(WebGLProgram, program, 0, false, c.null())
    GLenum pname = c.toInt(1);
    unsigned refusals = gl.refusalCount();
    GLint value = gl.getProgramParameter(program, pname);
    if (gl.refusalCount() != refusals) return c.null();
    // A link the GL took but WebGL refused (attributes sharing a slot) reads as failed.
    if (pname == GL_LINK_STATUS && value == 1 && !program->linked()) value = 0;
    return makeParameterValue(c.ctx, pname, value);
}
JSValueRef getShaderParameter(Ctx& gl, Call& c) {
    NIMBO_ARG_OR(WebGLShader, shader, 0, false, c.null())
    GLenum pname = c.toInt(1);
    unsigned refusals = gl.refusalCount();
    GLint value = gl.getShaderParameter(shader, pname);
    if (gl.refusalCount() != refusals) return c.null();
    return makeParameterValue(c.ctx, pname, value);
}
JSValueRef getAttribLocation(Ctx& gl, Call& c) {
    NIMBO_ARG_OR(WebGLProgram, program, 0, false, c.number(-1))
    std::string name = c.toString(1);
    return c.number(gl.getAttribLocation(program, name.c_str()));
}
JSValueRef getUniformLocation(Ctx& gl, Call& c) {
    NIMBO_ARG_OR(WebGLProgram, program, 0, false, c.null())
    return handOut(c, gl.getUniformLocationObject(program, c.toString(1)));
}
JSValueRef getUniform(Ctx& gl, Call& c) {
    NIMBO_ARG_OR(WebGLProgram, program, 0, false, c.null())
    NIMBO_ARG_OR(WebGLUniformLocation, location, 1, false, c.null())
    Ctx::UniformValue value;
    if (!gl.getUniform(program, location, value)) return c.null();
    return makeUniformValue(c.ctx, value.type, value.components, value.floats, value.ints);
}
JSValueRef getVertexAttrib(Ctx& gl, Call& c) {
    NativeValue value = gl.getVertexAttrib(c.toInt(0), c.toInt(1));
    JSValueRef result = c.value(value);
    NativeValue::release(value);
    return result;
}
JSValueRef getFramebufferAttachmentParameter(Ctx& gl, Call& c) {
    NativeValue value = gl.getFramebufferAttachmentParameter(c.toInt(0), c.toInt(1), c.toInt(2));
    JSValueRef result = c.value(value);
    NativeValue::release(value);
    return result;
}
JSValueRef getAttachedShaders(Ctx& gl, Call& c) {
    NIMBO_ARG_OR(WebGLProgram, program, 0, false, c.null())
    std::vector<WebGLShader*> shaders;
    if (!gl.getAttachedShaders(program, shaders)) return c.null();
    JSValueRef items[2];
    for (size_t i = 0; i < shaders.size() && i < 2; ++i) items[i] = c.object(shaders[i]);
    return JSObjectMakeArray(c.ctx, shaders.size(), items, nullptr);
}
JSValueRef isEnabled(Ctx& gl, Call& c) { return c.boolean(gl.isEnabled(c.toInt(0))); }
JSValueRef isContextLost(Ctx& gl, Call& c) { return c.boolean(gl.isContextLost()); }
JSValueRef getProgramInfoLog(Ctx& gl, Call& c) {
    NIMBO_ARG_OR(WebGLProgram, program, 0, false, c.null())
    return c.string(gl.getProgramInfoLog(program));
}
JSValueRef getShaderInfoLog(Ctx& gl, Call& c) {
    NIMBO_ARG_OR(WebGLShader, shader, 0, false, c.null())
    return c.string(gl.getShaderInfoLog(shader));
}
JSValueRef getShaderSource(Ctx& gl, Call& c) {
    NIMBO_ARG_OR(WebGLShader, shader, 0, false, c.null())
    return c.string(gl.getShaderSource(shader));
}

JSValueRef getActiveAttrib(Ctx& gl, Call& c) {
    NIMBO_ARG_OR(WebGLProgram, program, 0, false, c.null())
    return makeActiveInfo(c.ctx, gl.getActiveAttrib(program, c.toInt(1)));
}
JSValueRef getActiveUniform(Ctx& gl, Call& c) {
    NIMBO_ARG_OR(WebGLProgram, program, 0, false, c.null())
    return makeActiveInfo(c.ctx, gl.getActiveUniform(program, c.toInt(1)));
}
JSValueRef getShaderPrecisionFormat(Ctx& gl, Call& c) {
    return makeShaderPrecisionFormat(c.ctx, gl.getShaderPrecisionFormat(c.toInt(0), c.toInt(1)));
}
JSValueRef getParameter(Ctx& gl, Call& c) {
    GLenum pname = c.toInt(0);
    if (pname == GL_COLOR_WRITEMASK) {
        bool mask[4];
        gl.colorWriteMask(mask);
        JSValueRef items[4];
        for (int i = 0; i < 4; ++i) items[i] = c.boolean(mask[i]);
        return JSObjectMakeArray(c.ctx, 4, items, nullptr);
    }
    NativeValue value = gl.getParameter(pname);
    JSValueRef result = c.value(value);
    NativeValue::release(value);
    return result;
}
// The context keeps each extension it enabled for its life; its script object keeps the
// extension's object as well, in a private property the collector sees through it. Otherwise
// a collection would take the object of an extension the page did not hold just then, and
// the next getExtension would make a new one without what the page set on the first.
JSValueRef getExtension(Ctx& gl, Call& c) {
    WebGLExtension* extension = gl.getExtension(c.toString(0));
    const int kind = extension ? extension->kind() : kExtensionNone;
    JSValueRef result = handOut(c, extension);
    if (kind != kExtensionNone && JSValueIsObject(c.ctx, result)) {
        JSStringRef name = JSStringCreateWithUTF8CString(("extension" + std::to_string(kind)).c_str());
        JSObjectSetPrivateProperty(c.ctx, c.thisObject, name, result);
        JSStringRelease(name);
    }
    return result;
}
JSValueRef getSupportedExtensions(Ctx& gl, Call& c) { return makeStringArray(c.ctx, gl.getSupportedExtensions()); }

// Answered by the page script's context members; undefined here.
JSValueRef answerUndefined(Ctx&, Call& c) { return c.undefined(); }

// --- Frame, drawing buffer and exports ---

JSValueRef finish(Ctx& gl, Call& c) {
    gl.finish();
    return c.undefined();
}
JSValueRef flush(Ctx& gl, Call& c) {
    gl.flush();
    return c.undefined();
}
JSValueRef drawToDrawingBuffer(Ctx& gl, Call& c) {
    gl.drawToDrawingBuffer();
    return c.undefined();
}
JSValueRef toDataURL(Ctx& gl, Call& c) { return c.string(gl.toDataURL()); }
JSValueRef toTempFilePathSync(Ctx& gl, Call& c) {
    return c.string(gl.toTempFilePathSync(c.toInt(0), c.toInt(1), c.toInt(2), c.toInt(3), c.toInt(4), c.toInt(5),
                                          c.toBool(6), c.toFloat(7)));
}

#undef NIMBO_I1
#undef NIMBO_I2
#undef NIMBO_I3
#undef NIMBO_I4
#undef NIMBO_I8
#undef NIMBO_O1
#undef NIMBO_IS
#undef NIMBO_FV
#undef NIMBO_IV
#undef NIMBO_ATTRIB_V
#undef NIMBO_UNIFORM
#undef NIMBO_BIND
#undef NIMBO_MATRIX
#undef NIMBO_GET_II
#undef NIMBO_ARG
#undef NIMBO_ARG_OR

// What a call on a lost context answers without reaching the context, as WebGL answers it.
enum class LostAnswer { Call, Undefined, Null, False, Zero, MinusOne, Unsupported, NoPicture, NoFile };
constexpr LostAnswer lostAnswer(std::string_view name) {
    if (name == "isContextLost" || name == "getError") return LostAnswer::Call;
    if (name == "getDrawingBufferWidth" || name == "getDrawingBufferHeight") return LostAnswer::Zero;
    if (name == "getAttribLocation") return LostAnswer::MinusOne;
    if (name == "checkFramebufferStatus") return LostAnswer::Unsupported;
    if (name == "toDataURL") return LostAnswer::NoPicture;
    if (name == "toTempFilePathSync") return LostAnswer::NoFile;
    if (name.starts_with("is")) return LostAnswer::False;
    if (name.starts_with("get") || name.starts_with("create")) return LostAnswer::Null;
    return LostAnswer::Undefined;
}
template <JSValueRef (*Fn)(Ctx&, Call&), LostAnswer answer>
JSValueRef unlessLost(Ctx& gl, Call& c) {
    if (answer == LostAnswer::Call || !gl.isContextLost()) return Fn(gl, c);
    switch (answer) {
        case LostAnswer::Null: return c.null();
        case LostAnswer::False: return c.boolean(false);
        case LostAnswer::Zero: return c.number(0);
        case LostAnswer::MinusOne: return c.number(-1);
        case LostAnswer::Unsupported: return c.number(GL_FRAMEBUFFER_UNSUPPORTED);
        case LostAnswer::NoPicture: return c.string("data:,");
        case LostAnswer::NoFile: return c.string("");
        default: return c.undefined();
    }
}

#define NIMBO_FN(name) {#name, bindMethod<Ctx, unlessLost<name, lostAnswer(#name)>>}

// Outside the class's scope, so that the names find the binding functions, not the context's.
ScriptClass& contextClass() {
    static ScriptClass cls(
        "WebGLRenderingContext",
        {
            NIMBO_FN(drawToDrawingBuffer), NIMBO_FN(setCanvasWidth), NIMBO_FN(setCanvasHeight),
            NIMBO_FN(getDrawingBufferWidth), NIMBO_FN(getDrawingBufferHeight),
            NIMBO_FN(activeTexture), NIMBO_FN(attachShader), NIMBO_FN(bindAttribLocation), NIMBO_FN(bindBuffer),
            NIMBO_FN(bindFramebuffer), NIMBO_FN(bindRenderbuffer), NIMBO_FN(bindTexture), NIMBO_FN(blendColor),
            NIMBO_FN(blendEquation), NIMBO_FN(blendEquationSeparate), NIMBO_FN(blendFunc),
            NIMBO_FN(blendFuncSeparate), NIMBO_FN(bufferData), NIMBO_FN(bufferSubData),
            NIMBO_FN(checkFramebufferStatus), NIMBO_FN(clear), NIMBO_FN(clearColor), NIMBO_FN(clearDepth),
            NIMBO_FN(clearStencil), NIMBO_FN(colorMask), NIMBO_FN(compileShader), NIMBO_FN(compressedTexImage2D),
            NIMBO_FN(compressedTexSubImage2D), NIMBO_FN(copyTexImage2D), NIMBO_FN(copyTexSubImage2D),
            NIMBO_FN(createBuffer), NIMBO_FN(createFramebuffer), NIMBO_FN(createProgram),
            NIMBO_FN(createRenderbuffer), NIMBO_FN(createShader), NIMBO_FN(createTexture), NIMBO_FN(cullFace),
            NIMBO_FN(deleteBuffer), NIMBO_FN(deleteFramebuffer), NIMBO_FN(deleteProgram),
            NIMBO_FN(deleteRenderbuffer), NIMBO_FN(deleteShader), NIMBO_FN(deleteTexture), NIMBO_FN(depthFunc),
            NIMBO_FN(depthMask), NIMBO_FN(depthRange), NIMBO_FN(detachShader), NIMBO_FN(disable),
            NIMBO_FN(disableVertexAttribArray), NIMBO_FN(drawArrays), NIMBO_FN(drawElements), NIMBO_FN(enable),
            NIMBO_FN(enableVertexAttribArray), NIMBO_FN(finish), NIMBO_FN(flush),
            NIMBO_FN(framebufferRenderbuffer), NIMBO_FN(framebufferTexture2D), NIMBO_FN(frontFace),
            NIMBO_FN(generateMipmap), NIMBO_FN(getActiveAttrib), NIMBO_FN(getActiveUniform),
            NIMBO_FN(getAttachedShaders), NIMBO_FN(getAttribLocation),
            NIMBO_FN(getBufferParameter), {"getContextAttributes", bindMethod<Ctx, unlessLost<answerUndefined, LostAnswer::Null>>},
            NIMBO_FN(getError), NIMBO_FN(getExtension),
            NIMBO_FN(getFramebufferAttachmentParameter), NIMBO_FN(getParameter),
            NIMBO_FN(getProgramInfoLog), NIMBO_FN(getProgramParameter), NIMBO_FN(getRenderbufferParameter),
            NIMBO_FN(getShaderInfoLog), NIMBO_FN(getShaderParameter), NIMBO_FN(getShaderPrecisionFormat),
            NIMBO_FN(getShaderSource), NIMBO_FN(getSupportedExtensions), NIMBO_FN(getTexParameter),
            NIMBO_FN(getUniform), NIMBO_FN(getUniformLocation),
            NIMBO_FN(getVertexAttrib), NIMBO_FN(getVertexAttribOffset),
            NIMBO_FN(hint), NIMBO_FN(isBuffer), NIMBO_FN(isContextLost), NIMBO_FN(isEnabled),
            NIMBO_FN(isFramebuffer), NIMBO_FN(isProgram), NIMBO_FN(isRenderbuffer), NIMBO_FN(isShader),
            NIMBO_FN(isTexture), NIMBO_FN(lineWidth), NIMBO_FN(linkProgram), NIMBO_FN(pixelStorei),
            NIMBO_FN(polygonOffset), NIMBO_FN(readPixels), NIMBO_FN(renderbufferStorage),
            NIMBO_FN(sampleCoverage), NIMBO_FN(scissor), NIMBO_FN(shaderSource), NIMBO_FN(stencilFunc),
            NIMBO_FN(stencilFuncSeparate), NIMBO_FN(stencilMask), NIMBO_FN(stencilMaskSeparate),
            NIMBO_FN(stencilOp), NIMBO_FN(stencilOpSeparate), NIMBO_FN(texImage2D), NIMBO_FN(texParameterf),
            NIMBO_FN(texParameteri), NIMBO_FN(texSubImage2D), NIMBO_FN(texImageRGBA), NIMBO_FN(texSubImageRGBA),
            NIMBO_FN(uniform1f),
            NIMBO_FN(uniform1fv),
            NIMBO_FN(uniform1i), NIMBO_FN(uniform1iv), NIMBO_FN(uniform2f), NIMBO_FN(uniform2fv),
            NIMBO_FN(uniform2i), NIMBO_FN(uniform2iv), NIMBO_FN(uniform3f), NIMBO_FN(uniform3fv),
            NIMBO_FN(uniform3i), NIMBO_FN(uniform3iv), NIMBO_FN(uniform4f), NIMBO_FN(uniform4fv),
            NIMBO_FN(uniform4i), NIMBO_FN(uniform4iv), NIMBO_FN(uniformMatrix2fv), NIMBO_FN(uniformMatrix3fv),
            NIMBO_FN(uniformMatrix4fv), NIMBO_FN(useProgram), NIMBO_FN(validateProgram),
            NIMBO_FN(vertexAttrib1f), NIMBO_FN(vertexAttrib1fv), NIMBO_FN(vertexAttrib2f),
            NIMBO_FN(vertexAttrib2fv), NIMBO_FN(vertexAttrib3f), NIMBO_FN(vertexAttrib3fv),
            NIMBO_FN(vertexAttrib4f), NIMBO_FN(vertexAttrib4fv), NIMBO_FN(vertexAttribPointer),
            NIMBO_FN(viewport), NIMBO_FN(toDataURL), NIMBO_FN(toTempFilePathSync),
            NIMBO_FN(copyTexImage2DToCurrentTexture), NIMBO_FN(copyTexSubImage2DToCurrentTexture),
        });
    return cls;
}

#undef NIMBO_FN

}  // namespace

ScriptClass& WebGLRenderingContextBase::scriptClass() { return contextClass(); }

void WebGLRenderingContextBase::createScriptObject(JSContextRef ctx) { createBinding(ctx, scriptClass(), this); }

void installWebGLContextCreate(JSContextRef ctx, JSObjectRef constructor) {
    static const ScriptFunctionEntry entry{"create", bindFunction<create>};
    ScriptValue::defineFunctions(ctx, constructor, &entry, 1);
}

}  // namespace nimbo
