#include "runtime/graphics/webgl/GLBatch.h"

#include "runtime/core/ScriptClass.h"

namespace nimbo {

namespace {
GLBatch* constructBatch(ScriptCall&) { return new GLBatch(); }
}  // namespace

ScriptClass& GLBatch::scriptClass() {
    // The batch's functions join this table with the command-batch executor.
    static ScriptClass cls("GLBatch");
    return cls;
}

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
