#pragma once
// The WebGL command batch. With the runtime option "nativeGLBatch" on, the built-in engine
// script writes most WebGL and canvas 2D calls as 32-bit words into one shared ArrayBuffer
// and hands it over in one call (`nativeFlushCmd`); the executor here replays the words on
// the contexts the buffer selects, through the same context operations as the direct calls.
//
//   GLBatch       the batch (script class `GLBatch`): a table of batch objects, a table of
//                 targets and the current target.
//   BatchObject   one WebGL object made through the batch (script class `BatchObject`): its
//                 type (6 until its create command ran) and its WebGL object; or a uniform
//                 location (type 7), which the uniform commands name.
//   BatchTarget   one context that draws through the batch; owned by that context.
//
// The buffers come from downloaded scripts, so the executor checks the word count against
// the buffer and every command's words (strings up to their NUL, the drawImage argument
// count) against the count: a violation ends that buffer with a log line.
//
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "runtime/core/script/ScriptObject.h"
#include "runtime/core/script/ScriptTypes.h"
#include "runtime/graphics/canvas/CanvasRenderingContext2D.h"
#include "runtime/services/files/HandleTable.h"

namespace nimbo {

class ScriptClass;
class WebGLObject;
class WebGLRenderingContextBase;
class WebGLUniformLocation;
class GLBatch;

// Command ids of the buffer.
namespace glbatch {
constexpr std::uint32_t kSelectTarget = 4001;
constexpr std::uint32_t kCopyTexImage2DToCurrentTexture = 4002;
constexpr std::uint32_t kDrawToDrawingBuffer = 4003;
constexpr std::uint32_t kSetCanvasWidth = 4004;
constexpr std::uint32_t kSetCanvasHeight = 4005;
// Words of the shared buffer the script writes into.
constexpr std::size_t kBufferWords = 80000;
}  // namespace glbatch

class BatchObject : public ScriptObject {
public:
    // A uniform location (7) is not created by a command: getUniformLocation fills a batch
    // object with it, and the uniform commands name that object.
    enum Type {
        Buffer = 0,
        Framebuffer = 1,
        Program = 2,
        Renderbuffer = 3,
        Shader = 4,
        Texture = 5,
        NotCreated = 6,
        UniformLocation = 7
    };

    // A new object of type 6, registered in the batch's object table.
    explicit BatchObject(GLBatch* batch);
    ~BatchObject() override;
    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override;

    int type() const { return type_; }
    std::int64_t id() const { return id_; }
    WebGLObject* object() const { return object_.get(); }
    // The object when the type matches, else none.
    WebGLObject* objectOf(int type) const { return type_ == type ? object_.get() : nullptr; }
    // The create command: takes over one reference of the new object.
    void setCreated(int type, WebGLObject* adopted);
    // The location of a uniform location's object, else none.
    WebGLUniformLocation* location() const { return location_.get(); }
    // Makes the object a uniform location's: takes over one reference of it.
    void setLocation(WebGLUniformLocation* adopted);

private:
    ObjectRef<GLBatch> batch_;  // first in, last out: the table outlives the id's removal
    int type_ = NotCreated;
    ObjectRef<WebGLObject> object_;
    ObjectRef<WebGLUniformLocation> location_;
    std::int64_t id_ = -1;
};

// One context of a batch; deleted by its context (canvas 2D or WebGL).
class BatchTarget : public CanvasBatchTarget {
public:
    BatchTarget(GLBatch* batch, WebGLRenderingContextBase* webgl, CanvasRenderingContext2D* canvas);
    ~BatchTarget() override;

    std::int64_t id() const { return id_; }
    WebGLRenderingContextBase* webgl() const { return webgl_; }
    CanvasRenderingContext2D* canvas() const { return canvas_; }
    // Makes the target's context current (a WebGL context gets its GL context when missing).
    void makeCurrent() const;

private:
    ObjectRef<GLBatch> batch_;
    std::int64_t id_ = -1;
    WebGLRenderingContextBase* webgl_;
    CanvasRenderingContext2D* canvas_;
};

class GLBatch : public ScriptObject {
public:
    GLBatch() = default;
    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override;

    // Runs the first `count` words of the buffer (byteLength bytes at data). See the header.
    void flush(const void* data, std::size_t byteLength, std::int64_t count);

    // The id of the batch's target for the context: a new target the first time (the context
    // keeps it beside the targets other batches made for it), the same one after.
    std::uint32_t addTarget(WebGLRenderingContextBase* webgl);
    std::uint32_t addTarget(CanvasRenderingContext2D* canvas);

    HandleTable& objectTable() { return objects_; }
    HandleTable& targetTable() { return targets_; }
    BatchTarget* currentTarget() const { return current_; }
    void setCurrentTarget(BatchTarget* target) { current_ = target; }
    BatchTarget* target(std::int64_t id) const { return targets_.get<BatchTarget>(id); }
    BatchObject* batchObject(std::int64_t id) const { return objects_.get<BatchObject>(id); }
    // The batch object that holds a WebGL object, with a new reference for the caller: the
    // one that made it while it lives, else a new one that holds it (the script let go of
    // the first, and a query hands the object out again). None for none.
    BatchObject* holderOf(WebGLObject* object);
    // Called by a target that goes away.
    void targetDeleted(BatchTarget* target);

private:
    HandleTable objects_;
    HandleTable targets_;
    // The target of each context, by the context's address.
    std::unordered_map<const void*, BatchTarget*> byContext_;
    BatchTarget* current_ = nullptr;
};

// Installs the constructors `BatchObject` and `GLBatch` on target (none: only makes the classes).
void registerGLBatchClasses(JSContextRef ctx, JSObjectRef target);

}  // namespace nimbo
