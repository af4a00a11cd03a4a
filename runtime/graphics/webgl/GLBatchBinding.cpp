// The script face of the command batch: `new GLBatch`, its functions and the class
// `BatchObject`. A call whose `this` is not a batch returns undefined (bindMethod's class
// check); a batch-object argument that is not a BatchObject passes as none.
//
// The queries run on the WebGL context of the current target (the one the last select-target
// command chose); without one, or when it was lost, they answer as a lost context's direct
// calls do (null, false, -1).
#include <JavaScriptCore/JavaScript.h>
#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/foundation/Log.h"
#include "runtime/core/script/ScriptClass.h"
#include "runtime/core/script/ScriptValue.h"
#include "runtime/core/script/TypedArrayView.h"
#include "runtime/graphics/webgl/GLBatch.h"
#include "runtime/graphics/webgl/WebGLClasses.h"
#include "runtime/graphics/webgl/WebGLRenderingContextBase.h"

namespace nimbo {

namespace {

using Call = ScriptCall;

GLBatch* constructBatch(Call&) { return new GLBatch(); }

// The WebGL object of a batch-object argument when it has the type, else none.
template <class T>
T* objectArg(Call& c, size_t i, int type) {
    BatchObject* object = c.object<BatchObject>(i);
    return object ? static_cast<T*>(object->objectOf(type)) : nullptr;
}

// The WebGL object of a batch-object argument for a query on `gl`: false (INVALID_OPERATION
// recorded, as the direct query records it) when another context made it.
template <class T>
bool queryArg(WebGLRenderingContextBase& gl, Call& c, size_t i, int type, T*& out) {
    out = objectArg<T>(c, i, type);
    if (!out || gl.owns(out)) return true;
    gl.refuseForeignObject();
    out = nullptr;
    return false;
}

// The selected target's WebGL context, unless it was lost (its queries then answer undefined).
WebGLRenderingContextBase* currentWebGL(GLBatch& batch) {
    BatchTarget* target = batch.currentTarget();
    WebGLRenderingContextBase* gl = target ? target->webgl() : nullptr;
    return gl && !gl->isContextLost() ? gl : nullptr;
}

// The word count is converted before the buffer is viewed (a view ends page script in the
// call).
JSValueRef nativeFlushCmd(GLBatch& batch, Call& c) {
    const std::int64_t words = c.toInt64(1);
    TypedArrayView buffer(c, 0);
    if (!buffer.refused) batch.flush(buffer.data, buffer.byteLength, words);
    return c.undefined();
}

// The most batch objects one call makes: the batch writer asks for a few dozen at a time, and
// a count from script is checked before anything is made for it (each object is a native, a
// script object and a slot of the batch's table).
constexpr std::int64_t kMaxBatchObjectsPerCall = 4096;

JSValueRef nativeCreateBatchObj(GLBatch& batch, Call& c) {
    const std::int64_t asked = c.toInt64(0);
    if (c.threw()) return c.undefined();
    if (asked > kMaxBatchObjectsPerCall)
        return c.throwRangeError("nativeCreateBatchObj: more than 4096 objects asked for");
    const int count = asked < 0 ? 0 : static_cast<int>(asked);
    std::vector<ScriptObject*> objects;
    std::vector<int> ids;
    for (int k = 0; k < count; ++k) {
        auto* object = new BatchObject(&batch);
        objects.push_back(object);
        ids.push_back(static_cast<int>(object->id()));
    }
    return makeObjectNumberArray(c.ctx, objects.size(), objects.data(), ids.data());
}

JSValueRef getContextBatchId(GLBatch& batch, Call& c) {
    if (c.toBool(1)) {
        if (auto* webgl = c.object<WebGLRenderingContextBase>(0)) return c.number(batch.addTarget(webgl));
    } else if (auto* canvas = c.object<CanvasRenderingContext2D>(0)) {
        return c.number(batch.addTarget(canvas));
    }
    return c.number(0);
}

JSValueRef bindBuffer(GLBatch& batch, Call& c) {
    BatchTarget* target = batch.target(c.toInt64(0));
    if (!target) {
        Log::print(Log::Error, "get context failed: context lost");
        return c.undefined();
    }
    if (target != batch.currentTarget()) target->makeCurrent();
    // The buffer the script last bound to the target: null (the script unbound it) unbinds,
    // so that the upload that follows is refused rather than landing in the buffer bound
    // before; a batch object that is not a created buffer, or another context's buffer (whose
    // bind the context refuses), leaves the binding as it is.
    JSValueRef given = c.arg(2);
    const bool none = !given || JSValueIsNull(c.ctx, given) || JSValueIsUndefined(c.ctx, given);
    WebGLBuffer* buffer = objectArg<WebGLBuffer>(c, 2, BatchObject::Buffer);
    WebGLRenderingContextBase* gl = target->webgl();
    if (gl && !gl->isContextLost() && (none || (buffer && gl->owns(buffer))))
        gl->bindBuffer(c.toUInt(1), buffer);
    return c.undefined();
}

JSValueRef getActiveAttrib(GLBatch& batch, Call& c) {
    WebGLRenderingContextBase* gl = currentWebGL(batch);
    if (!gl) return c.null();
    WebGLProgram* program;
    if (!queryArg(*gl, c, 0, BatchObject::Program, program)) return c.null();
    return makeActiveInfo(c.ctx, gl->getActiveAttrib(program, c.toUInt(1)));
}
JSValueRef getActiveUniform(GLBatch& batch, Call& c) {
    WebGLRenderingContextBase* gl = currentWebGL(batch);
    if (!gl) return c.null();
    WebGLProgram* program;
    if (!queryArg(*gl, c, 0, BatchObject::Program, program)) return c.null();
    return makeActiveInfo(c.ctx, gl->getActiveUniform(program, c.toUInt(1)));
}
JSValueRef getAttribLocation(GLBatch& batch, Call& c) {
    WebGLRenderingContextBase* gl = currentWebGL(batch);
    if (!gl) return c.number(-1);
    WebGLProgram* program;
    if (!queryArg(*gl, c, 0, BatchObject::Program, program)) return c.number(-1);
    std::string name = c.toString(1);
    return c.number(gl->getAttribLocation(program, name.c_str()));
}
// getUniformLocation(program, name, holder): the location goes into the given batch object
// (one the script took from its pool, whose record it hands out); false when there is none
// (a name the program has no uniform of, a refused name or program), as the direct call
// answers null then.
JSValueRef getUniformLocation(GLBatch& batch, Call& c) {
    WebGLRenderingContextBase* gl = currentWebGL(batch);
    if (!gl) return c.boolean(false);
    WebGLProgram* program;
    if (!queryArg(*gl, c, 0, BatchObject::Program, program)) return c.boolean(false);
    BatchObject* holder = c.object<BatchObject>(2);
    WebGLUniformLocation* location = holder ? gl->getUniformLocationObject(program, c.toString(1)) : nullptr;
    if (!location) return c.boolean(false);
    holder->setLocation(location);
    return c.boolean(true);
}
JSValueRef getUniform(GLBatch& batch, Call& c) {
    WebGLRenderingContextBase* gl = currentWebGL(batch);
    if (!gl) return c.null();
    WebGLProgram* program;
    if (!queryArg(*gl, c, 0, BatchObject::Program, program)) return c.null();
    BatchObject* holder = c.object<BatchObject>(1);
    WebGLRenderingContextBase::UniformValue value;
    if (!holder || !gl->getUniform(program, holder->location(), value)) return c.null();
    return makeUniformValue(c.ctx, value.type, value.components, value.floats, value.ints);
}
// The attached shaders as [batch object, id, ...] (the script answers its records of them).
JSValueRef getAttachedShaders(GLBatch& batch, Call& c) {
    WebGLRenderingContextBase* gl = currentWebGL(batch);
    if (!gl) return c.null();
    WebGLProgram* program;
    if (!queryArg(*gl, c, 0, BatchObject::Program, program)) return c.null();
    std::vector<WebGLShader*> shaders;
    if (!gl->getAttachedShaders(program, shaders)) return c.null();
    ScriptObject* holders[2];
    int ids[2];
    size_t count = 0;
    for (WebGLShader* shader : shaders) {
        BatchObject* holder = count < 2 ? batch.holderOf(shader) : nullptr;
        if (!holder) continue;
        holders[count] = holder;
        ids[count++] = static_cast<int>(holder->id());
    }
    return makeObjectNumberArray(c.ctx, count, holders, ids);
}
JSValueRef getProgramInfoLog(GLBatch& batch, Call& c) {
    WebGLRenderingContextBase* gl = currentWebGL(batch);
    if (!gl) return c.null();
    WebGLProgram* program;
    if (!queryArg(*gl, c, 0, BatchObject::Program, program)) return c.null();
    return c.string(gl->getProgramInfoLog(program));
}
JSValueRef getShaderInfoLog(GLBatch& batch, Call& c) {
    WebGLRenderingContextBase* gl = currentWebGL(batch);
    if (!gl) return c.null();
    WebGLShader* shader;
    if (!queryArg(*gl, c, 0, BatchObject::Shader, shader)) return c.null();
    return c.string(gl->getShaderInfoLog(shader));
}
JSValueRef getProgramParameter(GLBatch& batch, Call& c) {
    WebGLRenderingContextBase* gl = currentWebGL(batch);
    if (!gl) return c.null();
    // Answered as the direct call answers: booleans for the status names, null for a refusal.
    WebGLProgram* program;
    if (!queryArg(*gl, c, 0, BatchObject::Program, program)) return c.null();
    const GLenum pname = c.toUInt(1);
    const unsigned refusals = gl->refusalCount();
    GLint value = gl->getProgramParameter(program, pname);
    if (gl->refusalCount() != refusals) return c.null();
    if (pname == GL_LINK_STATUS && value == 1 && program && !program->linked()) value = 0;
    return makeParameterValue(c.ctx, pname, value);
}
JSValueRef getShaderParameter(GLBatch& batch, Call& c) {
    WebGLRenderingContextBase* gl = currentWebGL(batch);
    if (!gl) return c.null();
    WebGLShader* shader;
    if (!queryArg(*gl, c, 0, BatchObject::Shader, shader)) return c.null();
    const GLenum pname = c.toUInt(1);
    const unsigned refusals = gl->refusalCount();
    const GLint value = gl->getShaderParameter(shader, pname);
    if (gl->refusalCount() != refusals) return c.null();
    return makeParameterValue(c.ctx, pname, value);
}
JSValueRef shaderSource(GLBatch& batch, Call& c) {
    WebGLRenderingContextBase* gl = currentWebGL(batch);
    WebGLShader* shader;
    if (gl && queryArg(*gl, c, 0, BatchObject::Shader, shader)) gl->shaderSource(shader, c.toString(1));
    return c.undefined();
}

#define NIMBO_IS(name, Kind, type)                                                              \
    JSValueRef name(GLBatch& batch, Call& c) {                                                  \
        WebGLRenderingContextBase* gl = currentWebGL(batch);                                    \
        if (!gl) return c.boolean(false);                                                       \
        /* An object of another context is no object of this one: false, without an error. */  \
        Kind* object = objectArg<Kind>(c, 0, BatchObject::type);                                \
        return c.boolean(gl->owns(object) && gl->name(object));                                 \
    }
NIMBO_IS(isBuffer, WebGLBuffer, Buffer)
NIMBO_IS(isFramebuffer, WebGLFramebuffer, Framebuffer)
NIMBO_IS(isProgram, WebGLProgram, Program)
NIMBO_IS(isRenderbuffer, WebGLRenderbuffer, Renderbuffer)
NIMBO_IS(isShader, WebGLShader, Shader)
NIMBO_IS(isTexture, WebGLTexture, Texture)
#undef NIMBO_IS

// [the batch object that holds a WebGL object (as a direct query answers it), its id], or
// null: the script answers its record of that batch object in its place.
JSValueRef batchObjectOf(GLBatch& batch, Call& c) {
    BatchObject* holder = batch.holderOf(c.object<WebGLObject>(0));
    if (!holder) return c.null();
    ScriptObject* object = holder;
    const int id = static_cast<int>(holder->id());
    return makeObjectNumberArray(c.ctx, 1, &object, &id);
}

JSValueRef getShaderSource(GLBatch& batch, Call& c) {
    WebGLRenderingContextBase* gl = currentWebGL(batch);
    WebGLShader* shader;
    if (!gl || !queryArg(*gl, c, 0, BatchObject::Shader, shader) || !shader) return c.null();
    return c.string(gl->getShaderSource(shader));
}

#define NIMBO_FN(name) {#name, bindMethod<GLBatch, name>}

ScriptClass& batchClass() {
    static ScriptClass cls("GLBatch", {
                                          NIMBO_FN(nativeFlushCmd),
                                          NIMBO_FN(nativeCreateBatchObj),
                                          NIMBO_FN(bindBuffer),
                                          NIMBO_FN(getActiveAttrib),
                                          NIMBO_FN(getActiveUniform),
                                          NIMBO_FN(getAttachedShaders),
                                          NIMBO_FN(getAttribLocation),
                                          NIMBO_FN(getUniformLocation),
                                          NIMBO_FN(getProgramInfoLog),
                                          NIMBO_FN(getShaderInfoLog),
                                          NIMBO_FN(getProgramParameter),
                                          NIMBO_FN(getShaderParameter),
                                          NIMBO_FN(getShaderSource),
                                          NIMBO_FN(getUniform),
                                          NIMBO_FN(isBuffer),
                                          NIMBO_FN(isFramebuffer),
                                          NIMBO_FN(isProgram),
                                          NIMBO_FN(isRenderbuffer),
                                          NIMBO_FN(isShader),
                                          NIMBO_FN(isTexture),
                                          NIMBO_FN(shaderSource),
                                          NIMBO_FN(getContextBatchId),
                                          NIMBO_FN(batchObjectOf),
                                      });
    return cls;
}

#undef NIMBO_FN

}  // namespace

ScriptClass& GLBatch::scriptClass() { return batchClass(); }

void GLBatch::createScriptObject(JSContextRef ctx) { createBinding(ctx, scriptClass(), this); }

ScriptClass& BatchObject::scriptClass() {
    static ScriptClass cls("BatchObject");
    return cls;
}

void BatchObject::createScriptObject(JSContextRef ctx) { createBinding(ctx, scriptClass(), this); }

void registerGLBatchClasses(JSContextRef ctx, JSObjectRef target) {
    if (!target) {
        BatchObject::scriptClass().classRef();
        GLBatch::scriptClass().classRef();
        return;
    }
    BatchObject::scriptClass().install(ctx, target);
    GLBatch::scriptClass().install(ctx, target, bindConstructor<GLBatch, constructBatch>);
}

}  // namespace nimbo
