#pragma once
// The natives behind the script classes `GLBatch` (a command batch: the script fills it with
// WebGL calls and hands it to native code to run) and `BatchObject` (one slot of a batch's
// object table, through which a batch names the WebGL objects it creates).
//
// Here they are only what the class registration needs: `new GLBatch` makes a batch whose
// script object owns it, and a batch object gets its script object on first hand-out. The
// batch's functions and its executor belong to the command-batch binding, which fills in
// GLBatch's function table (GLBatch.cpp) and the members below.
#include "runtime/core/ScriptObject.h"
#include "runtime/core/ScriptTypes.h"

namespace nimbo {

class ScriptClass;

class GLBatch : public ScriptObject {
public:
    GLBatch() = default;
    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override;
};

class BatchObject : public ScriptObject {
public:
    BatchObject() = default;
    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override;
};

// Installs the constructors `BatchObject` and `GLBatch` on target (none: only makes the classes).
void registerGLBatchClasses(JSContextRef ctx, JSObjectRef target);

}  // namespace nimbo
