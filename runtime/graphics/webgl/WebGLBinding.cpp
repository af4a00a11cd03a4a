// The script face of the WebGL context: `WebGLRenderingContext.create` and the class's
// functions. Each converts its arguments by position with fixed rules (integers, floats,
// booleans, offsets, strings, natives of the expected class, typed-array views), calls the
// context's operation of the same name and converts the result. A call whose `this` is not
// a WebGL context (bindMethod's class check) returns undefined without converting anything;
// an object argument of another class passes as no object. Nothing here throws.
#include <JavaScriptCore/JavaScript.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/core/script/ScriptClass.h"
#include "runtime/core/script/ScriptValue.h"
#include "runtime/core/script/TypedArrayView.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/webgl/WebGLClasses.h"
#include "runtime/graphics/webgl/WebGLRenderingContext.h"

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

// A native handed out for the first time: its JS object takes over the creator's reference.
JSValueRef handOut(Call& c, ScriptObject* native) {
    JSValueRef result = c.object(native);
    if (native) native->releaseRef();
    return result;
}

// --- create (on the constructor) ---

JSValueRef create(Call& c) {
    return handOut(c, WebGLRenderingContext::create(c.toBool(0)));
}

// --- Integer-only calls ---

#define NIMBO_I1(name)                                                           \
    JSValueRef name(Ctx& gl, Call& c) {                                          \
        gl.name(c.toInt(0));                                                     \
        return c.undefined();                                                    \
    }
#define NIMBO_I2(name)                                                           \
    JSValueRef name(Ctx& gl, Call& c) {                                          \
        gl.name(c.toInt(0), c.toInt(1));                                         \
        return c.undefined();                                                    \
    }
#define NIMBO_I3(name)                                                           \
    JSValueRef name(Ctx& gl, Call& c) {                                          \
        gl.name(c.toInt(0), c.toInt(1), c.toInt(2));                             \
        return c.undefined();                                                    \
    }
#define NIMBO_I4(name)                                                           \
    JSValueRef name(Ctx& gl, Call& c) {                                          \
        gl.name(c.toInt(0), c.toInt(1), c.toInt(2), c.toInt(3));                 \
        return c.undefined();                                                    \
    }
#define NIMBO_I8(name)                                                                                       \
    JSValueRef name(Ctx& gl, Call& c) {                                                                      \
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
NIMBO_I4(blendFuncSeparate)
NIMBO_I4(renderbufferStorage)
NIMBO_I4(scissor)
NIMBO_I4(stencilFuncSeparate)
NIMBO_I4(stencilOpSeparate)
NIMBO_I4(viewport)
NIMBO_I8(copyTexImage2D)
NIMBO_I8(copyTexSubImage2D)
NIMBO_I2(uniform1i)
NIMBO_I3(uniform2i)
NIMBO_I4(uniform3i)

JSValueRef uniform4i(Ctx& gl, Call& c) {
    gl.uniform4i(c.toInt(0), c.toInt(1), c.toInt(2), c.toInt(3), c.toInt(4));
    return c.undefined();
}

// --- Float calls ---

JSValueRef blendColor(Ctx& gl, Call& c) {
    gl.blendColor(c.toFloat(0), c.toFloat(1), c.toFloat(2), c.toFloat(3));
    return c.undefined();
}
JSValueRef clearColor(Ctx& gl, Call& c) {
    gl.clearColor(c.toFloat(0), c.toFloat(1), c.toFloat(2), c.toFloat(3));
    return c.undefined();
}
JSValueRef clearDepth(Ctx& gl, Call& c) {
    gl.clearDepth(c.toFloat(0));
    return c.undefined();
}
JSValueRef lineWidth(Ctx& gl, Call& c) {
    gl.lineWidth(c.toFloat(0));
    return c.undefined();
}
JSValueRef depthRange(Ctx& gl, Call& c) {
    gl.depthRange(c.toFloat(0), c.toFloat(1));
    return c.undefined();
}
JSValueRef polygonOffset(Ctx& gl, Call& c) {
    gl.polygonOffset(c.toFloat(0), c.toFloat(1));
    return c.undefined();
}
JSValueRef texParameterf(Ctx& gl, Call& c) {
    gl.texParameterf(c.toInt(0), c.toInt(1), c.toFloat(2));
    return c.undefined();
}
JSValueRef uniform1f(Ctx& gl, Call& c) {
    gl.uniform1f(c.toInt(0), c.toFloat(1));
    return c.undefined();
}
JSValueRef uniform2f(Ctx& gl, Call& c) {
    gl.uniform2f(c.toInt(0), c.toFloat(1), c.toFloat(2));
    return c.undefined();
}
JSValueRef uniform3f(Ctx& gl, Call& c) {
    gl.uniform3f(c.toInt(0), c.toFloat(1), c.toFloat(2), c.toFloat(3));
    return c.undefined();
}
JSValueRef uniform4f(Ctx& gl, Call& c) {
    gl.uniform4f(c.toInt(0), c.toFloat(1), c.toFloat(2), c.toFloat(3), c.toFloat(4));
    return c.undefined();
}
JSValueRef vertexAttrib1f(Ctx& gl, Call& c) {
    gl.vertexAttrib1f(c.toInt(0), c.toFloat(1));
    return c.undefined();
}
JSValueRef vertexAttrib2f(Ctx& gl, Call& c) {
    gl.vertexAttrib2f(c.toInt(0), c.toFloat(1), c.toFloat(2));
    return c.undefined();
}
JSValueRef vertexAttrib3f(Ctx& gl, Call& c) {
    gl.vertexAttrib3f(c.toInt(0), c.toFloat(1), c.toFloat(2), c.toFloat(3));
    return c.undefined();
}
JSValueRef vertexAttrib4f(Ctx& gl, Call& c) {
    gl.vertexAttrib4f(c.toInt(0), c.toFloat(1), c.toFloat(2), c.toFloat(3), c.toFloat(4));
    return c.undefined();
}

// --- Boolean calls ---

JSValueRef sampleCoverage(Ctx& gl, Call& c) {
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
    gl.attachShader(c.object<WebGLProgram>(0), c.object<WebGLShader>(1));
    return c.undefined();
}
JSValueRef detachShader(Ctx& gl, Call& c) {
    gl.detachShader(c.object<WebGLProgram>(0), c.object<WebGLShader>(1));
    return c.undefined();
}
JSValueRef bindBuffer(Ctx& gl, Call& c) {
    gl.bindBuffer(c.toInt(0), c.object<WebGLBuffer>(1));
    return c.undefined();
}
JSValueRef bindFramebuffer(Ctx& gl, Call& c) {
    gl.bindFramebuffer(c.toInt(0), c.object<WebGLFramebuffer>(1));
    return c.undefined();
}
JSValueRef bindRenderbuffer(Ctx& gl, Call& c) {
    gl.bindRenderbuffer(c.toInt(0), c.object<WebGLRenderbuffer>(1));
    return c.undefined();
}
JSValueRef bindTexture(Ctx& gl, Call& c) {
    gl.bindTexture(c.toInt(0), c.object<WebGLTexture>(1));
    return c.undefined();
}

#define NIMBO_O1(name, Kind)                                                     \
    JSValueRef name(Ctx& gl, Call& c) {                                          \
        gl.name(c.object<Kind>(0));                                              \
        return c.undefined();                                                    \
    }
NIMBO_O1(compileShader, WebGLShader)
NIMBO_O1(linkProgram, WebGLProgram)
NIMBO_O1(useProgram, WebGLProgram)
NIMBO_O1(validateProgram, WebGLProgram)
NIMBO_O1(deleteBuffer, WebGLBuffer)
NIMBO_O1(deleteFramebuffer, WebGLFramebuffer)
NIMBO_O1(deleteProgram, WebGLProgram)
NIMBO_O1(deleteRenderbuffer, WebGLRenderbuffer)
NIMBO_O1(deleteShader, WebGLShader)
NIMBO_O1(deleteTexture, WebGLTexture)

#define NIMBO_IS(name, Kind)                                                     \
    JSValueRef name(Ctx& gl, Call& c) { return c.boolean(gl.name(c.object<Kind>(0))); }
NIMBO_IS(isBuffer, WebGLBuffer)
NIMBO_IS(isFramebuffer, WebGLFramebuffer)
NIMBO_IS(isProgram, WebGLProgram)
NIMBO_IS(isRenderbuffer, WebGLRenderbuffer)
NIMBO_IS(isShader, WebGLShader)
NIMBO_IS(isTexture, WebGLTexture)

JSValueRef framebufferRenderbuffer(Ctx& gl, Call& c) {
    gl.framebufferRenderbuffer(c.toInt(0), c.toInt(1), c.toInt(2), c.object<WebGLRenderbuffer>(3));
    return c.undefined();
}
JSValueRef framebufferTexture2D(Ctx& gl, Call& c) {
    gl.framebufferTexture2D(c.toInt(0), c.toInt(1), c.toInt(2), c.object<WebGLTexture>(3), c.toInt(4));
    return c.undefined();
}
JSValueRef bindAttribLocation(Ctx& gl, Call& c) {
    std::string name = c.toString(2);
    gl.bindAttribLocation(c.object<WebGLProgram>(0), c.toInt(1), name.c_str());
    return c.undefined();
}
JSValueRef shaderSource(Ctx& gl, Call& c) {
    gl.shaderSource(c.object<WebGLShader>(0), c.toString(1));
    return c.undefined();
}

// --- Array calls: the count handed on is the number of values the view really holds ---

#define NIMBO_FV(name)                                                           \
    JSValueRef name(Ctx& gl, Call& c) {                                          \
        Float32ArrayView values(c.ctx, c.arg(1));                                \
        gl.name(c.toInt(0), values.floats(), countOf(values.count()));           \
        return c.undefined();                                                    \
    }
#define NIMBO_IV(name)                                                           \
    JSValueRef name(Ctx& gl, Call& c) {                                          \
        Int32ArrayView values(c.ctx, c.arg(1));                                  \
        gl.name(c.toInt(0), values.ints(), countOf(values.count()));             \
        return c.undefined();                                                    \
    }
#define NIMBO_MATRIX(name)                                                                \
    JSValueRef name(Ctx& gl, Call& c) {                                                   \
        Float32ArrayView values(c.ctx, c.arg(2));                                         \
        gl.name(c.toInt(0), c.toBool(1), values.floats(), countOf(values.count()));       \
        return c.undefined();                                                             \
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
NIMBO_FV(vertexAttrib1fv)
NIMBO_FV(vertexAttrib2fv)
NIMBO_FV(vertexAttrib3fv)
NIMBO_FV(vertexAttrib4fv)

JSValueRef bufferData(Ctx& gl, Call& c) {
    GLenum target = c.toInt(0);
    GLenum usage = c.toInt(2);
    JSValueRef data = c.arg(1);
    if (data && ScriptValue::typeOf(c.ctx, data) == ScriptValue::Number) {
        double size = ScriptValue::toNumber(c.ctx, data);
        // Out-of-range sizes become -1, which the context refuses like any negative size.
        GLsizeiptr bytes = std::isfinite(size) && std::fabs(size) < 9.0e15 ? static_cast<GLsizeiptr>(size) : -1;
        gl.bufferData(target, bytes, usage);
        return c.undefined();
    }
    TypedArrayView view(c.ctx, data);
    if (view.elementKind != TypedArrayView::None) gl.bufferData(target, arrayOf(view), usage);
    return c.undefined();
}
JSValueRef bufferSubData(Ctx& gl, Call& c) {
    TypedArrayView view(c.ctx, c.arg(2));
    gl.bufferSubData(c.toInt(0), static_cast<GLintptr>(c.toInt64(1)), arrayOf(view));
    return c.undefined();
}
JSValueRef compressedTexImage2D(Ctx& gl, Call& c) {
    TypedArrayView view(c.ctx, c.arg(6));
    gl.compressedTexImage2D(c.toInt(0), c.toInt(1), c.toInt(2), c.toInt(3), c.toInt(4), c.toInt(5), arrayOf(view));
    return c.undefined();
}
JSValueRef compressedTexSubImage2D(Ctx& gl, Call& c) {
    TypedArrayView view(c.ctx, c.arg(7));
    gl.compressedTexSubImage2D(c.toInt(0), c.toInt(1), c.toInt(2), c.toInt(3), c.toInt(4), c.toInt(5), c.toInt(6),
                               arrayOf(view));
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
    // The view ends after the call, so a fallback copy reaches the array.
    WritableTypedArrayView pixels(c.ctx, c.arg(6));
    gl.readPixels(c.toInt(0), c.toInt(1), c.toInt(2), c.toInt(3), c.toInt(4), c.toInt(5), arrayOf(pixels));
    return c.undefined();
}

// texImage2D and texSubImage2D: the pixel form or the image form by argument count; any
// other count does nothing.
JSValueRef texImage2D(Ctx& gl, Call& c) {
    if (c.argc == 9) {
        TypedArrayView view(c.ctx, c.arg(8));
        WebGLArray pixels = arrayOf(view);
        gl.texImage2D(c.toInt(0), c.toInt(1), c.toInt(2), c.toInt(3), c.toInt(4), c.toInt(5), c.toInt(6),
                      c.toInt(7), view.data ? &pixels : nullptr);
    } else if (c.argc == 6) {
        gl.texImage2D(c.toInt(0), c.toInt(1), c.toInt(2), c.toInt(3), c.toInt(4), c.object<Image>(5));
    }
    return c.undefined();
}
JSValueRef texSubImage2D(Ctx& gl, Call& c) {
    if (c.argc == 9) {
        TypedArrayView view(c.ctx, c.arg(8));
        WebGLArray pixels = arrayOf(view);
        gl.texSubImage2D(c.toInt(0), c.toInt(1), c.toInt(2), c.toInt(3), c.toInt(4), c.toInt(5), c.toInt(6),
                         c.toInt(7), view.data ? &pixels : nullptr);
    } else if (c.argc == 7) {
        gl.texSubImage2D(c.toInt(0), c.toInt(1), c.toInt(2), c.toInt(3), c.toInt(4), c.toInt(5), c.object<Image>(6));
    }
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

#define NIMBO_GET_II(name)                                                       \
    JSValueRef name(Ctx& gl, Call& c) { return c.number(static_cast<double>(gl.name(c.toInt(0), c.toInt(1)))); }
NIMBO_GET_II(getBufferParameter)
NIMBO_GET_II(getRenderbufferParameter)
NIMBO_GET_II(getTexParameter)
NIMBO_GET_II(getVertexAttribOffset)

JSValueRef getProgramParameter(Ctx& gl, Call& c) {
    return c.number(gl.getProgramParameter(c.object<WebGLProgram>(0), c.toInt(1)));
}
JSValueRef getShaderParameter(Ctx& gl, Call& c) {
    return c.number(gl.getShaderParameter(c.object<WebGLShader>(0), c.toInt(1)));
}
JSValueRef getAttribLocation(Ctx& gl, Call& c) {
    std::string name = c.toString(1);
    return c.number(gl.getAttribLocation(c.object<WebGLProgram>(0), name.c_str()));
}
JSValueRef getUniformLocation(Ctx& gl, Call& c) {
    std::string name = c.toString(1);
    return c.number(gl.getUniformLocation(c.object<WebGLProgram>(0), name.c_str()));
}
JSValueRef isEnabled(Ctx& gl, Call& c) { return c.boolean(gl.isEnabled(c.toInt(0))); }
JSValueRef isContextLost(Ctx&, Call& c) { return c.boolean(false); }
JSValueRef getProgramInfoLog(Ctx& gl, Call& c) { return c.string(gl.getProgramInfoLog(c.object<WebGLProgram>(0))); }
JSValueRef getShaderInfoLog(Ctx& gl, Call& c) { return c.string(gl.getShaderInfoLog(c.object<WebGLShader>(0))); }
JSValueRef getShaderSource(Ctx&, Call& c) { return c.string(std::string()); }

JSValueRef activeInfo(Call& c, const GLActiveInfo& info) { return makeActiveInfo(c.ctx, info); }
JSValueRef getActiveAttrib(Ctx& gl, Call& c) {
    return activeInfo(c, gl.getActiveAttrib(c.object<WebGLProgram>(0), c.toInt(1)));
}
JSValueRef getActiveUniform(Ctx& gl, Call& c) {
    return activeInfo(c, gl.getActiveUniform(c.object<WebGLProgram>(0), c.toInt(1)));
}
JSValueRef getShaderPrecisionFormat(Ctx& gl, Call& c) {
    WebGLShaderPrecisionFormat format = gl.getShaderPrecisionFormat(c.toInt(0), c.toInt(1));
    JSObjectRef result = ScriptValue::makeObject(c.ctx);
    ScriptValue::setProperty(c.ctx, result, internedName(kNameRangeMin), c.number(format.rangeMin));
    ScriptValue::setProperty(c.ctx, result, internedName(kNameRangeMax), c.number(format.rangeMax));
    ScriptValue::setProperty(c.ctx, result, internedName(kNamePrecision), c.number(format.precision));
    return result;
}
JSValueRef getParameter(Ctx& gl, Call& c) {
    NativeValue value = gl.getParameter(c.toInt(0));
    JSValueRef result = c.value(value);
    NativeValue::release(value);
    return result;
}
JSValueRef getExtension(Ctx& gl, Call& c) { return handOut(c, gl.getExtension(c.toString(0))); }
JSValueRef getSupportedExtensions(Ctx& gl, Call& c) { return makeStringArray(c.ctx, gl.getSupportedExtensions()); }
// Not offered: always undefined, the context is not asked.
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
#undef NIMBO_MATRIX
#undef NIMBO_GET_II

#define NIMBO_FN(name) {#name, bindMethod<Ctx, name>}

// Outside the class's scope, so that the names find the binding functions, not the context's.
ScriptClass& contextClass() {
    static ScriptClass cls(
        "WebGLRenderingContext",
        {
            NIMBO_FN(drawToDrawingBuffer), NIMBO_FN(setCanvasWidth), NIMBO_FN(setCanvasHeight),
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
            {"getAttachedShaders", bindMethod<Ctx, answerUndefined>}, NIMBO_FN(getAttribLocation),
            NIMBO_FN(getBufferParameter), {"getContextAttributes", bindMethod<Ctx, answerUndefined>},
            NIMBO_FN(getError), NIMBO_FN(getExtension),
            {"getFramebufferAttachmentParameter", bindMethod<Ctx, answerUndefined>}, NIMBO_FN(getParameter),
            NIMBO_FN(getProgramInfoLog), NIMBO_FN(getProgramParameter), NIMBO_FN(getRenderbufferParameter),
            NIMBO_FN(getShaderInfoLog), NIMBO_FN(getShaderParameter), NIMBO_FN(getShaderPrecisionFormat),
            NIMBO_FN(getShaderSource), NIMBO_FN(getSupportedExtensions), NIMBO_FN(getTexParameter),
            {"getUniform", bindMethod<Ctx, answerUndefined>}, NIMBO_FN(getUniformLocation),
            {"getVertexAttrib", bindMethod<Ctx, answerUndefined>}, NIMBO_FN(getVertexAttribOffset),
            NIMBO_FN(hint), NIMBO_FN(isBuffer), NIMBO_FN(isContextLost), NIMBO_FN(isEnabled),
            NIMBO_FN(isFramebuffer), NIMBO_FN(isProgram), NIMBO_FN(isRenderbuffer), NIMBO_FN(isShader),
            NIMBO_FN(isTexture), NIMBO_FN(lineWidth), NIMBO_FN(linkProgram), NIMBO_FN(pixelStorei),
            NIMBO_FN(polygonOffset), NIMBO_FN(readPixels), NIMBO_FN(renderbufferStorage),
            NIMBO_FN(sampleCoverage), NIMBO_FN(scissor), NIMBO_FN(shaderSource), NIMBO_FN(stencilFunc),
            NIMBO_FN(stencilFuncSeparate), NIMBO_FN(stencilMask), NIMBO_FN(stencilMaskSeparate),
            NIMBO_FN(stencilOp), NIMBO_FN(stencilOpSeparate), NIMBO_FN(texImage2D), NIMBO_FN(texParameterf),
            NIMBO_FN(texParameteri), NIMBO_FN(texSubImage2D), NIMBO_FN(uniform1f), NIMBO_FN(uniform1fv),
            NIMBO_FN(uniform1i), NIMBO_FN(uniform1iv), NIMBO_FN(uniform2f), NIMBO_FN(uniform2fv),
            NIMBO_FN(uniform2i), NIMBO_FN(uniform2iv), NIMBO_FN(uniform3f), NIMBO_FN(uniform3fv),
            NIMBO_FN(uniform3i), NIMBO_FN(uniform3iv), NIMBO_FN(uniform4f), NIMBO_FN(uniform4fv),
            NIMBO_FN(uniform4i), NIMBO_FN(uniform4iv), NIMBO_FN(uniformMatrix2fv), NIMBO_FN(uniformMatrix3fv),
            NIMBO_FN(uniformMatrix4fv), NIMBO_FN(useProgram), NIMBO_FN(validateProgram),
            NIMBO_FN(vertexAttrib1f), NIMBO_FN(vertexAttrib1fv), NIMBO_FN(vertexAttrib2f),
            NIMBO_FN(vertexAttrib2fv), NIMBO_FN(vertexAttrib3f), NIMBO_FN(vertexAttrib3fv),
            NIMBO_FN(vertexAttrib4f), NIMBO_FN(vertexAttrib4fv), NIMBO_FN(vertexAttribPointer),
            NIMBO_FN(viewport), NIMBO_FN(toDataURL), NIMBO_FN(toTempFilePathSync),
            NIMBO_FN(copyTexImage2DToCurrentTexture),
        });
    return cls;
}

#undef NIMBO_FN

}  // namespace

ScriptClass& WebGLRenderingContextBase::scriptClass() { return contextClass(); }

void WebGLRenderingContextBase::createScriptObject(JSContextRef ctx) { createBinding(ctx, scriptClass(), this); }

JSValueRef makeActiveInfo(JSContextRef ctx, const GLActiveInfo& info) {
    JSObjectRef result = ScriptValue::makeObject(ctx);
    ScriptValue::setProperty(ctx, result, internedName(kNameName), ScriptValue::makeString(ctx, info.name));
    ScriptValue::setProperty(ctx, result, internedName(kNameSize), ScriptValue::makeNumber(ctx, info.size));
    ScriptValue::setProperty(ctx, result, internedName(kNameType), ScriptValue::makeNumber(ctx, info.type));
    return result;
}

void installWebGLContextCreate(JSContextRef ctx, JSObjectRef constructor) {
    static const ScriptFunctionEntry entry{"create", bindFunction<create>};
    ScriptValue::defineFunctions(ctx, constructor, &entry, 1);
}

}  // namespace nimbo
