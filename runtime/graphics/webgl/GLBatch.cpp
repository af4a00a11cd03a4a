// The command batch: batch objects, targets and the executor that replays a buffer of
// command words on the selected WebGL or canvas 2D context.
#include "runtime/graphics/webgl/GLBatch.h"

#include <GLES2/gl2.h>

#include <cstring>
#include <memory>

#include "runtime/core/foundation/Log.h"
#include "runtime/core/tasks/ImageSystem.h"
#include "runtime/graphics/webgl/WebGLRenderingContextBase.h"

namespace nimbo {

// --- Batch objects and targets ---

BatchObject::BatchObject(GLBatch* batch) : batch_(batch) { id_ = batch->objectTable().add(this); }

// A holder whose id is −1 has no slot to free, so removal from the object table is skipped for it.
BatchObject::~BatchObject() {
    if (id_ != -1) batch_->objectTable().remove(id_);
}

// Takes over one reference that the caller already holds on `adopted`. It clears any uniform
// location, so the holder holds one kind of thing at a time. It then stamps the object with this
// holder's id, which lets holderOf find the same holder again later.
void BatchObject::setCreated(int type, WebGLObject* adopted) {
    object_ = ObjectRef<WebGLObject>::adopt(adopted);
    location_.reset();
    type_ = type;
    if (adopted) adopted->setBatchId(id_);
}

// The uniform-location counterpart of setCreated: it adopts the caller's reference, drops any
// WebGL object held before, and marks the holder as a location. No batch id is stamped on a
// location.
void BatchObject::setLocation(WebGLUniformLocation* adopted) {
    location_ = ObjectRef<WebGLUniformLocation>::adopt(adopted);
    object_.reset();
    type_ = UniformLocation;
}

namespace {

// Matches the object's dynamic type against six WebGL classes in this order, and the first match
// decides. Any other object gives NotCreated, which holderOf treats as "cannot be held".
int batchTypeOf(WebGLObject* object) {
    if (dynamic_cast<WebGLBuffer*>(object)) return BatchObject::Buffer;
    if (dynamic_cast<WebGLFramebuffer*>(object)) return BatchObject::Framebuffer;
    if (dynamic_cast<WebGLProgram*>(object)) return BatchObject::Program;
    if (dynamic_cast<WebGLRenderbuffer*>(object)) return BatchObject::Renderbuffer;
    if (dynamic_cast<WebGLShader*>(object)) return BatchObject::Shader;
    if (dynamic_cast<WebGLTexture*>(object)) return BatchObject::Texture;
    return BatchObject::NotCreated;
}

}  // namespace

// Returns a holder for `object` with one reference added for the caller. It returns null for a
// null object or for a type that batchTypeOf does not know.
BatchObject* GLBatch::holderOf(WebGLObject* object) {
    if (!object) return nullptr;
    // The id stamped on the object is trusted only if its slot still exists and still holds this
    // very object. A slot that has since been reused for something else fails the comparison and
    // falls through to a new holder.
    if (BatchObject* holder = object->batchId() ? batchObject(object->batchId()) : nullptr;
        holder && holder->object() == object) {
        holder->addRef();
        return holder;
    }
    const int type = batchTypeOf(object);
    if (type == BatchObject::NotCreated) return nullptr;
    // A new holder registers itself in the object table when constructed. The extra addRef is the
    // reference that setCreated adopts, so the object survives as long as the holder.
    auto* holder = new BatchObject(this);
    object->addRef();
    holder->setCreated(type, object);
    return holder;
}

// Registers the target in the batch's target table. The returned id is the one that select-target
// commands in a buffer name.
BatchTarget::BatchTarget(GLBatch* batch, WebGLRenderingContextBase* webgl, CanvasRenderingContext2D* canvas)
    : batch_(batch), webgl_(webgl), canvas_(canvas) {
    id_ = batch->targetTable().add(this);
}

// Unregisters through the batch, so no table or current pointer keeps the target after it is
// destroyed.
BatchTarget::~BatchTarget() { batch_->targetDeleted(this); }

void BatchTarget::makeCurrent() const {
    if (webgl_) webgl_->ensureCurrent();
    if (canvas_) canvas_->ensureContext();
}

void GLBatch::targetDeleted(BatchTarget* target) {
    // Clearing the current target forces the next flush to begin with a select-target command (see
    // GLBatch::flush).
    if (current_ == target) current_ = nullptr;
    if (target->id() != -1) targets_.remove(target->id());
    // The context key is the WebGL context when there is one, otherwise the canvas, which matches
    // how the two addTarget overloads fill byContext_.
    const void* context = target->webgl() ? static_cast<const void*>(target->webgl()) : target->canvas();
    auto known = byContext_.find(context);
    // The map entry is erased only if it points to this target. An entry for the same context that
    // already names another target is left alone.
    if (known != byContext_.end() && known->second == target) byContext_.erase(known);
}

// A context keeps one target of each batch that draws on it: another batch asking for the
// context's id (a second GLBatch of a page or a plug-in) gets a target of its own, and the
// targets of the others, whose ids their buffers name, stay.
std::uint32_t GLBatch::addTarget(WebGLRenderingContextBase* webgl) {
    // A context seen before by this batch gets back the id of its existing target, so repeated
    // calls never make duplicates.
    if (auto known = byContext_.find(webgl); known != byContext_.end())
        return static_cast<std::uint32_t>(known->second->id());
    auto target = std::make_unique<BatchTarget>(this, webgl, nullptr);
    // The id and the map entry are taken before ownership moves to the context, because `target`
    // is empty after the move.
    auto id = static_cast<std::uint32_t>(target->id());
    byContext_[webgl] = target.get();
    // The context owns the target from here on. When the context destroys it, BatchTarget's
    // destructor calls targetDeleted, which drops the raw pointer kept in byContext_.
    webgl->addBatchTarget(std::move(target));
    return id;
}

// Same as the WebGL overload, keyed by the canvas context.
std::uint32_t GLBatch::addTarget(CanvasRenderingContext2D* canvas) {
    if (auto known = byContext_.find(canvas); known != byContext_.end())
        return static_cast<std::uint32_t>(known->second->id());
    auto target = std::make_unique<BatchTarget>(this, nullptr, canvas);
    auto id = static_cast<std::uint32_t>(target->id());
    byContext_[canvas] = target.get();
    canvas->addBatchTarget(std::move(target));
    return id;
}

// --- The executor ---

namespace {

// Total words of each command, 0 for ids that name no command. The commands with a string
// or a count give the words before their string or after their id.
int fixedWords(std::uint32_t id) {
    // Indexed directly by command id. A zero entry marks an id that is not a command, and run
    // stops the whole buffer at such an id.
    static const unsigned char webgl[99] = {
        0,                                      // 0
        2, 3, 3, 3, 3, 3, 5, 2, 3, 3,           // 1-10
        5, 2, 5, 2, 2, 5, 2, 9, 9, 2,           // 11-20
        2, 2, 2, 2, 2, 2, 2, 2, 3, 3,           // 21-30
        2, 2, 4, 5, 2, 2, 0, 0, 5, 6,           // 31-40
        2, 2, 3, 2, 2, 3, 3, 5, 3, 5,           // 41-50
        4, 5, 2, 3, 4, 5, 4, 4, 3, 3,           // 51-60
        3, 3, 4, 4, 4, 4, 5, 5, 5, 5,           // 61-70
        6, 6, 6, 6, 7, 12, 19, 2, 2, 3,         // 71-80
        3, 4, 4, 5, 5, 6, 6, 7, 5, 2,           // 81-90
        2, 2, 2, 3, 2, 7, 8, 3,                 // 91-98
    };
    // Indexed by id − 3000. The zero entries are ids that run rejects as unknown.
    static const unsigned char canvas[43] = {
        0,                                      // 3000
        2, 3, 3, 7, 7, 1, 1, 0, 4, 5,           // 3001-3010
        1, 1, 3, 3, 1, 0, 1, 7, 5, 7,           // 3011-3020
        0, 1, 0, 1, 1, 0, 2, 2, 2, 2,           // 3021-3030
        2, 2, 4, 5, 1, 5, 5, 3, 3, 1,           // 3031-3040
        2, 2,                                   // 3041-3042
    };
    // Indexed by id − 4000. Entry 0 is zero, so id 4000 is not a command.
    static const unsigned char control[6] = {0, 2, 4, 1, 2, 2};
    // Ids fall into three ranges: 0–98, 3000–3042 and 4000–4005. Any id outside them, for example
    // 99 or 5000, yields 0 and ends the buffer as unknown.
    if (id <= 98) return webgl[id];
    if (id >= 3000 && id <= 3042) return canvas[id - 3000];
    if (id >= 4000 && id <= 4005) return control[id - 4000];
    return 0;
}

// These commands carry a NUL-terminated string right after their fixed words. run extends their
// length to cover it, and their handlers read it with str().
bool hasString(std::uint32_t id) { return id == 98 || id == 3022 || id == 3024 || id == 3025 || id == 3038 || id == 3039; }

// The buffer's words, read without assuming the memory is aligned.
struct Words {
    const unsigned char* bytes;

    // memcpy copies the four bytes without requiring 4-byte alignment. Word i starts at byte i·4
    // and is read in the host's byte order.
    std::uint32_t u(std::size_t i) const {
        std::uint32_t w;
        std::memcpy(&w, bytes + i * 4, 4);
        return w;
    }
    GLint i(std::size_t k) const { return static_cast<GLint>(u(k)); }
    // Reinterprets the word's bits as a float rather than converting the integer value.
    GLfloat f(std::size_t k) const {
        GLfloat v;
        std::memcpy(&v, bytes + k * 4, 4);
        return v;
    }
    bool nonZero(std::size_t k) const { return u(k) != 0; }
    // Only the lowest byte decides. For example 0x100 reads as false and 0x1 reads as true.
    bool lowByte(std::size_t k) const { return (u(k) & 0xff) != 0; }
    // Only the exact value 1 is true, so a word holding 2 reads as false.
    bool one(std::size_t k) const { return u(k) == 1; }
    // Points straight into the buffer with no copy. run has already checked that a NUL lies inside
    // the buffer before a string command runs.
    const char* str(std::size_t k) const { return reinterpret_cast<const char*>(bytes + k * 4); }
    template <std::size_t N>
    void floats(std::size_t k, GLfloat (&out)[N], std::size_t n) const {
        std::memcpy(out, bytes + k * 4, n * 4);
    }
    template <std::size_t N>
    void ints(std::size_t k, GLint (&out)[N], std::size_t n) const {
        std::memcpy(out, bytes + k * 4, n * 4);
    }
};

void logBatchObjectLost() { Log::print(Log::Error, "glbatch: batch object is lost"); }
void logWebGLObjectLost() { Log::print(Log::Error, "glbatch: webgl object is lost"); }

// Replays one buffer of command words against the batch's current target. It keeps its own copies
// of the WebGL and canvas context pointers, and a select-target command updates both.
class Executor {
public:
    Executor(GLBatch& batch, Words words, std::size_t count) : batch_(batch), w_(words), count_(count) {}

    void run() {
        // Starts on the target selected by an earlier flush, if any. GLBatch::flush refuses a
        // buffer that has no current target unless its first word selects one.
        if (BatchTarget* target = batch_.currentTarget()) {
            gl_ = liveWebGL(target);
            canvas_ = target->canvas();
        }
        std::size_t pos = 0;
        while (pos < count_) {
            const std::uint32_t id = w_.u(pos);
            // `remaining` counts the words from this command's id word to the end of the buffer,
            // the id included.
            const std::size_t remaining = count_ - pos;
            std::size_t words = static_cast<std::size_t>(fixedWords(id));
            // An unknown id stops the rest of the buffer, because its length cannot be known and
            // nothing after it can be found.
            if (words == 0) {
                Log::print(Log::Debug, "glbatch unknown command: %u", id);
                return;
            }
            // The fixed words must fit before anything is read. For example, a command of 5 words
            // with 3 left stops the buffer.
            if (words > remaining) return overrun(id);
            if (hasString(id)) {
                const char* text = w_.str(pos + words);
                // The NUL is searched only within the bytes left after the fixed words, so the
                // search never reads past the buffer.
                const std::size_t room = (remaining - words) * 4;
                const void* end = std::memchr(text, 0, room);
                if (!end) {
                    Log::print(Log::Error, "glbatch: string of command %u has no end in the buffer", id);
                    return;
                }
                // The string occupies its bytes plus the NUL, rounded up to whole words. For
                // example "abc" (length 3) adds (3+4)>>2 = 1 word, while "abcd" (length 4) adds
                // (4+4)>>2 = 2 words, because its NUL spills into a second word.
                words += (static_cast<std::size_t>(static_cast<const char*>(end) - text) + 4) >> 2;
            } else if (id == 3027) {
                // n is widened to 64 bits so that n + 2 cannot wrap around when n is near 2³²−1.
                const std::uint64_t n = w_.u(pos + 1);
                if (n + 2 > remaining) return overrun(id);
                words = static_cast<std::size_t>(n + 2);
            }
            // The command runs only after its full length is known to lie in the buffer. A false
            // return ends the buffer, and only a failed select-target returns false.
            if (!execute(id, pos)) return;
            pos += words;
        }
    }

private:
    // The target's WebGL context; none when it has none or it was lost (its commands then do
    // nothing, as the script's calls on it do).
    static WebGLRenderingContextBase* liveWebGL(BatchTarget* target) {
        // A lost context counts as none, so commands aimed at it are skipped while the buffer goes
        // on.
        WebGLRenderingContextBase* gl = target->webgl();
        return gl && !gl->isContextLost() ? gl : nullptr;
    }
    void overrun(std::uint32_t id) {
        Log::print(Log::Error, "glbatch: command %u runs past the end of the buffer", id);
    }

    // A batch object of the type that the command needs; false (logged) when its slot is
    // lost or it holds no object of that type. Id 0 is null where `nullAllowed`.
    template <class T>
    bool require(std::uint32_t id, int type, T*& out, bool nullAllowed = false) {
        // `out` is cleared first, so every failing path leaves it null.
        out = nullptr;
        // Id 0 means a null object only for commands that accept one, such as the bind and
        // attach-to-framebuffer commands. Elsewhere id 0 is looked up like any other id.
        if (id == 0 && nullAllowed) return true;
        BatchObject* object = batch_.batchObject(id);
        if (!object) {
            logBatchObjectLost();
            return false;
        }
        // objectOf is asked for the type the command needs. A slot that holds another type or a
        // location gives null and is logged as a lost WebGL object.
        WebGLObject* webgl = object->objectOf(type);
        if (!webgl) {
            logWebGLObjectLost();
            return false;
        }
        if (foreign(webgl)) return false;
        out = static_cast<T*>(webgl);
        return true;
    }
    // The delete commands: none for a lost slot or id 0, no object for another type.
    template <class T>
    bool forDelete(std::uint32_t id, int type, T*& out) {
        // Unlike require, a missing slot is not logged here. The slot's object, which is null when
        // it holds another type, is checked for ownership before the delete runs.
        BatchObject* object = batch_.batchObject(id);
        out = object ? static_cast<T*>(object->objectOf(type)) : nullptr;
        return object != nullptr && !foreign(out);
    }
    // An object another context made is refused with INVALID_OPERATION and the command does
    // nothing, as the direct call refuses it.
    bool foreign(const WebGLObject* object) {
        // Dereferences gl_, which is valid here because every caller runs inside executeWebGL, and
        // that is reached only when gl_ is set.
        if (gl_->owns(object)) return false;
        gl_->refuseForeignObject("a batched call");
        return true;
    }
    // The GL location a uniform command sets, from its location's batch object: none for id
    // 0 (a null location sets nothing, silently); a location of another program or an
    // earlier link is refused with INVALID_OPERATION, as the direct call refuses it.
    bool uniformAt(std::uint32_t id, GLint& at) {
        // A null location (id 0) skips the uniform call without logging anything.
        if (id == 0) return false;
        BatchObject* object = batch_.batchObject(id);
        if (!object) {
            logBatchObjectLost();
            return false;
        }
        if (!object->location()) {
            logWebGLObjectLost();
            return false;
        }
        // The context decides whether the location is usable for the current program and fills
        // `at`. A false result skips the uniform call.
        return gl_->uniformTarget(object->location(), at);
    }
    // Hands the freshly created object to the slot named by the command, and setCreated adopts the
    // reference that the create call returned.
    void create(std::uint32_t id, int type, WebGLObject* made) {
        if (BatchObject* object = batch_.batchObject(id)) {
            object->setCreated(type, made);
        } else {
            logBatchObjectLost();
            // With no slot to adopt it, the reference from the create call is released here so the
            // object is not kept alive.
            if (made) made->releaseRef();
        }
    }

    // Runs the command at pos; false ends the buffer.
    bool execute(std::uint32_t id, std::size_t p) {
        // Dispatches by id range. WebGL and canvas commands are skipped, though still stepped
        // over, when the current target has no live context of that kind.
        if (id < 3000) return gl_ ? executeWebGL(id, p) : true;
        if (id < 4000) return canvas_ ? executeCanvas(id, p) : true;
        return executeControl(id, p);
    }

    bool executeControl(std::uint32_t id, std::size_t p) {
        switch (id) {
            // Word 1 is the target id that GLBatch::addTarget returned.
            case glbatch::kSelectTarget: {
                BatchTarget* target = batch_.target(w_.i(p + 1));
                if (!target) {
                    // A stale id must not leave the batch on a context that is gone or on
                    // the previous one: nothing runs until a live target is selected.
                    Log::print(Log::Error, "glbatch: gl context is lost");
                    batch_.setCurrentTarget(nullptr);
                    return false;
                }
                // Both context pointers are refreshed together, so commands after the switch go to
                // the new target's WebGL or canvas context, or to neither.
                batch_.setCurrentTarget(target);
                gl_ = liveWebGL(target);
                canvas_ = target->canvas();
                // The canvas context is made ready at selection time, before any canvas command of
                // this buffer runs on it.
                if (canvas_) canvas_->ensureContext();
                return true;
            }
            // Control commands check gl_ themselves, because execute sends them here whether or
            // not a WebGL context is live.
            case glbatch::kCopyTexImage2DToCurrentTexture:
                if (gl_) gl_->copyTexImage2DToCurrentTexture(w_.u(p + 1), w_.i(p + 2), w_.u(p + 3));
                return true;
            case glbatch::kDrawToDrawingBuffer:
                if (gl_) gl_->drawToDrawingBuffer();
                return true;
            case glbatch::kSetCanvasWidth:
                if (gl_) gl_->setCanvasWidth(w_.i(p + 1));
                return true;
            case glbatch::kSetCanvasHeight:
                if (gl_) gl_->setCanvasHeight(w_.i(p + 1));
                return true;
            // Control ids without a case have a length in fixedWords and are stepped over without
            // effect.
            default:
                return true;
        }
    }

    // Only reached with gl_ set. fv holds up to 16 floats, enough for a 4×4 matrix, and iv holds
    // up to 4 ints, enough for the widest integer vector command.
    bool executeWebGL(std::uint32_t id, std::size_t p) {
        WebGLRenderingContextBase& gl = *gl_;
        const Words& w = w_;
        GLfloat fv[16];
        GLint iv[4];
        GLint at = -1;
        switch (id) {
            case 1: gl.activeTexture(w.u(p + 1)); break;
            // Attach and detach share one decode: a program id in word 1 and a shader id in word
            // 2, and both must resolve before either call.
            case 2:
            case 30: {
                WebGLProgram* program;
                WebGLShader* shader;
                if (!require(w.u(p + 1), BatchObject::Program, program)) break;
                if (!require(w.u(p + 2), BatchObject::Shader, shader)) break;
                if (id == 2) gl.attachShader(program, shader);
                else gl.detachShader(program, shader);
                break;
            }
            case 3: {
                WebGLBuffer* o;
                // Id 0 in word 2 resolves to null, so the bind call receives a null object. The
                // target enum is in word 1.
                if (require(w.u(p + 2), BatchObject::Buffer, o, true)) gl.bindBuffer(w.u(p + 1), o);
                break;
            }
            case 4: {
                WebGLFramebuffer* o;
                if (require(w.u(p + 2), BatchObject::Framebuffer, o, true)) gl.bindFramebuffer(w.u(p + 1), o);
                break;
            }
            case 5: {
                WebGLRenderbuffer* o;
                if (require(w.u(p + 2), BatchObject::Renderbuffer, o, true)) gl.bindRenderbuffer(w.u(p + 1), o);
                break;
            }
            case 6: {
                WebGLTexture* o;
                if (require(w.u(p + 2), BatchObject::Texture, o, true)) gl.bindTexture(w.u(p + 1), o);
                break;
            }
            case 7: gl.blendColor(w.f(p + 1), w.f(p + 2), w.f(p + 3), w.f(p + 4)); break;
            case 8: gl.blendEquation(w.u(p + 1)); break;
            case 9: gl.blendEquationSeparate(w.u(p + 1), w.u(p + 2)); break;
            case 10: gl.blendFunc(w.u(p + 1), w.u(p + 2)); break;
            case 11: gl.blendFuncSeparate(w.u(p + 1), w.u(p + 2), w.u(p + 3), w.u(p + 4)); break;
            case 12: gl.clear(w.u(p + 1)); break;
            case 13: gl.clearColor(w.f(p + 1), w.f(p + 2), w.f(p + 3), w.f(p + 4)); break;
            case 14: gl.clearDepth(w.f(p + 1)); break;
            case 15: gl.clearStencil(w.i(p + 1)); break;
            // Any non-zero word enables the channel.
            case 16: gl.colorMask(w.nonZero(p + 1), w.nonZero(p + 2), w.nonZero(p + 3), w.nonZero(p + 4)); break;
            case 17: {
                WebGLShader* o;
                if (require(w.u(p + 1), BatchObject::Shader, o)) gl.compileShader(o);
                break;
            }
            case 18:
                gl.copyTexImage2D(w.u(p + 1), w.i(p + 2), w.u(p + 3), w.i(p + 4), w.i(p + 5), w.i(p + 6), w.i(p + 7),
                                  w.i(p + 8));
                break;
            case 19:
                gl.copyTexSubImage2D(w.u(p + 1), w.i(p + 2), w.i(p + 3), w.i(p + 4), w.i(p + 5), w.i(p + 6),
                                     w.i(p + 7), w.i(p + 8));
                break;
            case 20: gl.cullFace(w.u(p + 1)); break;
            case 21: {
                WebGLBuffer* o;
                if (forDelete(w.u(p + 1), BatchObject::Buffer, o)) gl.deleteBuffer(o);
                break;
            }
            case 22: {
                WebGLFramebuffer* o;
                if (forDelete(w.u(p + 1), BatchObject::Framebuffer, o)) gl.deleteFramebuffer(o);
                break;
            }
            case 23: {
                WebGLProgram* o;
                if (forDelete(w.u(p + 1), BatchObject::Program, o)) gl.deleteProgram(o);
                break;
            }
            case 24: {
                WebGLRenderbuffer* o;
                if (forDelete(w.u(p + 1), BatchObject::Renderbuffer, o)) gl.deleteRenderbuffer(o);
                break;
            }
            case 25: {
                WebGLShader* o;
                if (forDelete(w.u(p + 1), BatchObject::Shader, o)) gl.deleteShader(o);
                break;
            }
            case 26: {
                WebGLTexture* o;
                if (forDelete(w.u(p + 1), BatchObject::Texture, o)) gl.deleteTexture(o);
                break;
            }
            case 27: gl.depthFunc(w.u(p + 1)); break;
            // Only the low byte of the flag word decides, as with the other boolean flags read
            // through lowByte.
            case 28: gl.depthMask(w.lowByte(p + 1)); break;
            case 29: gl.depthRange(w.f(p + 1), w.f(p + 2)); break;
            case 31: gl.disable(w.u(p + 1)); break;
            case 32: gl.disableVertexAttribArray(w.u(p + 1)); break;
            case 33: gl.drawArrays(w.u(p + 1), w.i(p + 2), w.i(p + 3)); break;
            case 34: gl.drawElements(w.u(p + 1), w.i(p + 2), w.u(p + 3), w.i(p + 4)); break;
            case 35: gl.enable(w.u(p + 1)); break;
            case 36: gl.enableVertexAttribArray(w.u(p + 1)); break;
            case 39: {
                WebGLRenderbuffer* o;
                if (require(w.u(p + 4), BatchObject::Renderbuffer, o, true))
                    gl.framebufferRenderbuffer(w.u(p + 1), w.u(p + 2), w.u(p + 3), o);
                break;
            }
            case 40: {
                WebGLTexture* o;
                if (require(w.u(p + 4), BatchObject::Texture, o, true))
                    gl.framebufferTexture2D(w.u(p + 1), w.u(p + 2), w.u(p + 3), o, w.i(p + 5));
                break;
            }
            case 41: gl.frontFace(w.u(p + 1)); break;
            case 42: gl.generateMipmap(w.u(p + 1)); break;
            case 43: gl.hint(w.u(p + 1), w.u(p + 2)); break;
            case 44: gl.lineWidth(w.f(p + 1)); break;
            case 45: {
                WebGLProgram* o;
                if (require(w.u(p + 1), BatchObject::Program, o)) gl.linkProgram(o);
                break;
            }
            case 46: gl.pixelStorei(w.u(p + 1), w.i(p + 2)); break;
            case 47: gl.polygonOffset(w.f(p + 1), w.f(p + 2)); break;
            case 48: gl.renderbufferStorage(w.u(p + 1), w.u(p + 2), w.i(p + 3), w.i(p + 4)); break;
            case 49: gl.sampleCoverage(w.f(p + 1), w.lowByte(p + 2)); break;
            case 50: gl.scissor(w.i(p + 1), w.i(p + 2), w.i(p + 3), w.i(p + 4)); break;
            case 51: gl.stencilFunc(w.u(p + 1), w.i(p + 2), w.u(p + 3)); break;
            case 52: gl.stencilFuncSeparate(w.u(p + 1), w.u(p + 2), w.i(p + 3), w.u(p + 4)); break;
            case 53: gl.stencilMask(w.u(p + 1)); break;
            case 54: gl.stencilMaskSeparate(w.u(p + 1), w.u(p + 2)); break;
            case 55: gl.stencilOp(w.u(p + 1), w.u(p + 2), w.u(p + 3)); break;
            case 56: gl.stencilOpSeparate(w.u(p + 1), w.u(p + 2), w.u(p + 3), w.u(p + 4)); break;
            case 57: gl.texParameterf(w.u(p + 1), w.u(p + 2), w.f(p + 3)); break;
            case 58: gl.texParameteri(w.u(p + 1), w.u(p + 2), w.i(p + 3)); break;
            case 59: if (uniformAt(w.u(p + 1), at)) gl.uniform1f(at, w.f(p + 2)); break;
            // The comma operator copies the value out of the buffer first, then passes it to the
            // array form of the call.
            case 60: if (uniformAt(w.u(p + 1), at)) w.floats(p + 2, fv, 1), gl.uniform1fv(at, fv, 1); break;
            case 61: if (uniformAt(w.u(p + 1), at)) gl.uniform1i(at, w.i(p + 2)); break;
            case 62: if (uniformAt(w.u(p + 1), at)) w.ints(p + 2, iv, 1), gl.uniform1iv(at, iv, 1); break;
            case 63: if (uniformAt(w.u(p + 1), at)) gl.uniform2f(at, w.f(p + 2), w.f(p + 3)); break;
            case 64: if (uniformAt(w.u(p + 1), at)) w.floats(p + 2, fv, 2), gl.uniform2fv(at, fv, 2); break;
            case 65: if (uniformAt(w.u(p + 1), at)) gl.uniform2i(at, w.i(p + 2), w.i(p + 3)); break;
            case 66: if (uniformAt(w.u(p + 1), at)) w.ints(p + 2, iv, 2), gl.uniform2iv(at, iv, 2); break;
            case 67:
                if (uniformAt(w.u(p + 1), at)) gl.uniform3f(at, w.f(p + 2), w.f(p + 3), w.f(p + 4));
                break;
            case 68: if (uniformAt(w.u(p + 1), at)) w.floats(p + 2, fv, 3), gl.uniform3fv(at, fv, 3); break;
            case 69:
                if (uniformAt(w.u(p + 1), at)) gl.uniform3i(at, w.i(p + 2), w.i(p + 3), w.i(p + 4));
                break;
            case 70: if (uniformAt(w.u(p + 1), at)) w.ints(p + 2, iv, 3), gl.uniform3iv(at, iv, 3); break;
            case 71:
                if (uniformAt(w.u(p + 1), at)) gl.uniform4f(at, w.f(p + 2), w.f(p + 3), w.f(p + 4), w.f(p + 5));
                break;
            case 72: if (uniformAt(w.u(p + 1), at)) w.floats(p + 2, fv, 4), gl.uniform4fv(at, fv, 4); break;
            case 73:
                if (uniformAt(w.u(p + 1), at)) gl.uniform4i(at, w.i(p + 2), w.i(p + 3), w.i(p + 4), w.i(p + 5));
                break;
            case 74: if (uniformAt(w.u(p + 1), at)) w.ints(p + 2, iv, 4), gl.uniform4iv(at, iv, 4); break;
            case 75:
                // For the matrix commands, word 2 is the transpose flag and the matrix values
                // start at word 3. The value counts are 4, 9 and 16.
                if (uniformAt(w.u(p + 1), at)) w.floats(p + 3, fv, 4), gl.uniformMatrix2fv(at, w.lowByte(p + 2), fv, 4);
                break;
            case 76:
                if (uniformAt(w.u(p + 1), at)) w.floats(p + 3, fv, 9), gl.uniformMatrix3fv(at, w.lowByte(p + 2), fv, 9);
                break;
            case 77:
                if (uniformAt(w.u(p + 1), at)) w.floats(p + 3, fv, 16), gl.uniformMatrix4fv(at, w.lowByte(p + 2), fv, 16);
                break;
            case 78: {
                // The slot is looked up directly instead of through require. A slot that holds no
                // program is therefore not logged, and its object, null or not, goes through the
                // ownership check before useProgram.
                BatchObject* object = batch_.batchObject(w.u(p + 1));
                if (!object) {
                    logBatchObjectLost();
                } else if (WebGLObject* program = object->objectOf(BatchObject::Program); !foreign(program)) {
                    gl.useProgram(static_cast<WebGLProgram*>(program));
                }
                break;
            }
            case 79: {
                WebGLProgram* o;
                if (require(w.u(p + 1), BatchObject::Program, o)) gl.validateProgram(o);
                break;
            }
            case 80: gl.vertexAttrib1f(w.u(p + 1), w.f(p + 2)); break;
            // The vector attribute commands take the attribute index in word 1 and the values from
            // word 2 on.
            case 81: w.floats(p + 2, fv, 1), gl.vertexAttrib1fv(w.u(p + 1), fv, 1); break;
            case 82: gl.vertexAttrib2f(w.u(p + 1), w.f(p + 2), w.f(p + 3)); break;
            case 83: w.floats(p + 2, fv, 2), gl.vertexAttrib2fv(w.u(p + 1), fv, 2); break;
            case 84: gl.vertexAttrib3f(w.u(p + 1), w.f(p + 2), w.f(p + 3), w.f(p + 4)); break;
            case 85: w.floats(p + 2, fv, 3), gl.vertexAttrib3fv(w.u(p + 1), fv, 3); break;
            case 86: gl.vertexAttrib4f(w.u(p + 1), w.f(p + 2), w.f(p + 3), w.f(p + 4), w.f(p + 5)); break;
            case 87: w.floats(p + 2, fv, 4), gl.vertexAttrib4fv(w.u(p + 1), fv, 4); break;
            case 88:
                gl.vertexAttribPointer(w.u(p + 1), w.i(p + 2), w.u(p + 3), w.lowByte(p + 4), w.i(p + 5), w.i(p + 6));
                break;
            case 89: gl.viewport(w.i(p + 1), w.i(p + 2), w.i(p + 3), w.i(p + 4)); break;
            // Each create command names in word 1 the batch slot that receives the new object, and
            // the object is made on the current context.
            case 90: create(w.u(p + 1), BatchObject::Buffer, gl.createBuffer()); break;
            case 91: create(w.u(p + 1), BatchObject::Framebuffer, gl.createFramebuffer()); break;
            case 92: create(w.u(p + 1), BatchObject::Program, gl.createProgram()); break;
            case 93: create(w.u(p + 1), BatchObject::Renderbuffer, gl.createRenderbuffer()); break;
            case 94: create(w.u(p + 1), BatchObject::Shader, gl.createShader(w.u(p + 2))); break;
            case 95: create(w.u(p + 1), BatchObject::Texture, gl.createTexture()); break;
            case 96:
                // The last word is an image id that ImageSystem resolves to the source image.
                gl.texImage2D(w.u(p + 1), w.i(p + 2), w.u(p + 3), w.u(p + 4), w.u(p + 5),
                              ImageSystem::findImage(w.u(p + 6)));
                break;
            case 97:
                gl.texSubImage2D(w.u(p + 1), w.i(p + 2), w.i(p + 3), w.i(p + 4), w.u(p + 5), w.u(p + 6),
                                 ImageSystem::findImage(w.u(p + 7)));
                break;
            case 98: {
                WebGLProgram* o;
                // The attribute name is the string that follows the program id and index words,
                // and run checked its NUL before this point.
                if (require(w.u(p + 1), BatchObject::Program, o)) gl.bindAttribLocation(o, w.u(p + 2), w.str(p + 3));
                break;
            }
            default: break;
        }
        return true;
    }

    // Only reached with canvas_ set. Ids between handled cases fall to the default and do nothing,
    // though run has already counted their length.
    bool executeCanvas(std::uint32_t id, std::size_t p) {
        CanvasRenderingContext2D& cv = *canvas_;
        const Words& w = w_;
        switch (id) {
            case 3001: cv.rotate(w.f(p + 1)); break;
            case 3002: cv.scale(w.f(p + 1), w.f(p + 2)); break;
            case 3003: cv.translate(w.f(p + 1), w.f(p + 2)); break;
            case 3004: cv.transform(w.f(p + 1), w.f(p + 2), w.f(p + 3), w.f(p + 4), w.f(p + 5), w.f(p + 6)); break;
            case 3005:
                cv.setTransform(w.f(p + 1), w.f(p + 2), w.f(p + 3), w.f(p + 4), w.f(p + 5), w.f(p + 6));
                break;
            case 3006: cv.save(); break;
            case 3007: cv.restore(); break;
            case 3009: cv.copyTexImage2DToCurrentTexture(w.i(p + 1), w.i(p + 2), w.i(p + 3)); break;
            case 3010: cv.copyTexSubImage2DToCurrentTexture(w.i(p + 1), w.i(p + 2), w.i(p + 3), w.i(p + 4)); break;
            case 3011: cv.beginPath(); break;
            case 3012: cv.closePath(); break;
            case 3013: cv.moveTo(w.f(p + 1), w.f(p + 2)); break;
            case 3014: cv.lineTo(w.f(p + 1), w.f(p + 2)); break;
            case 3015: cv.fill(); break;
            case 3017: cv.stroke(); break;
            case 3018:
                cv.bezierCurveTo(w.f(p + 1), w.f(p + 2), w.f(p + 3), w.f(p + 4), w.f(p + 5), w.f(p + 6));
                break;
            case 3019: cv.quadraticCurveTo(w.f(p + 1), w.f(p + 2), w.f(p + 3), w.f(p + 4)); break;
            // The last word counts as true only when it is exactly 1.
            case 3020: cv.nativeArc(w.f(p + 1), w.f(p + 2), w.f(p + 3), w.f(p + 4), w.f(p + 5), w.one(p + 6)); break;
            case 3022: cv.nativeSetFontPath(w.str(p + 1)); break;
            case 3024: cv.nativeSetTextBaseline(w.str(p + 1)); break;
            case 3025: cv.nativeSetTextAlign(w.str(p + 1)); break;
            case 3027: {
                const std::uint32_t n = w.u(p + 1);
                // Only n of 3, 5 or 9 picks an overload. Any other n draws nothing, but run still
                // advances by n + 2 words.
                if (n != 3 && n != 5 && n != 9) break;
                Image* image = ImageSystem::findImage(w.u(p + 2));
                // n counts the image word plus the floats. For example n = 5 reads the image and
                // four floats from words 3–6.
                if (n == 3) cv.nativeDrawImage(image, w.f(p + 3), w.f(p + 4));
                else if (n == 5) cv.nativeDrawImage(image, w.f(p + 3), w.f(p + 4), w.f(p + 5), w.f(p + 6));
                else
                    cv.nativeDrawImage(image, w.f(p + 3), w.f(p + 4), w.f(p + 5), w.f(p + 6), w.f(p + 7), w.f(p + 8),
                                       w.f(p + 9), w.f(p + 10));
                break;
            }
            case 3028: cv.nativeSetGlobalAlpha(w.f(p + 1)); break;
            case 3029: cv.nativeSetFillStyle(w.u(p + 1)); break;
            case 3030: cv.nativeSetLineWidth(w.f(p + 1)); break;
            case 3031: cv.nativeSetLineCap(w.i(p + 1)); break;
            case 3032: cv.nativeSetStrokeStyle(w.u(p + 1)); break;
            case 3033: cv.nativeSetFontInfo(w.f(p + 1), w.one(p + 2), w.one(p + 3)); break;
            case 3034:
                // The rectangle arrives as integer words and is converted to float for clearRect.
                cv.clearRect(static_cast<float>(w.i(p + 1)), static_cast<float>(w.i(p + 2)),
                             static_cast<float>(w.i(p + 3)), static_cast<float>(w.i(p + 4)));
                break;
            case 3035: cv.clip(); break;
            case 3036: cv.fillRect(w.f(p + 1), w.f(p + 2), w.f(p + 3), w.f(p + 4)); break;
            case 3037: cv.rect(w.f(p + 1), w.f(p + 2), w.f(p + 3), w.f(p + 4)); break;
            // For the text commands, the position comes first (words 1 and 2) and the string
            // starts at word 3.
            case 3038: cv.strokeText(w.str(p + 3), w.f(p + 1), w.f(p + 2)); break;
            case 3039: cv.fillText(w.str(p + 3), w.f(p + 1), w.f(p + 2)); break;
            case 3040: cv.drawToDrawingBuffer(); break;
            case 3041: cv.setCanvasWidth(w.i(p + 1)); break;
            case 3042: cv.setCanvasHeight(w.i(p + 1)); break;
            default: break;
        }
        return true;
    }

    GLBatch& batch_;
    Words w_;
    std::size_t count_;
    WebGLRenderingContextBase* gl_ = nullptr;
    CanvasRenderingContext2D* canvas_ = nullptr;
};

}  // namespace

// Replays `count` words of `data` on the batch's targets. Any bytes past the last whole word are
// ignored; for example, 10 bytes give 2 words.
void GLBatch::flush(const void* data, std::size_t byteLength, std::int64_t count) {
    const std::size_t available = data ? byteLength / 4 : 0;
    Words words{static_cast<const unsigned char*>(data)};
    // With no current target, the buffer must start by selecting one. Otherwise it is refused
    // whole, and nothing in it runs.
    if (!current_ && (available < 1 || words.u(0) != glbatch::kSelectTarget)) {
        Log::print(Log::Error, "glbatch: gl context is lost");
        return;
    }
    // A count of zero or below does nothing.
    if (count < 1) return;
    // The count must fit in the buffer, so run never reads past `byteLength`. For example, a count
    // of 5 against 16 bytes (4 words) is refused.
    if (static_cast<std::uint64_t>(count) > available) {
        Log::print(Log::Error, "glbatch: %lld words exceed the buffer of %zu words", static_cast<long long>(count),
                   available);
        return;
    }
    Executor(*this, words, static_cast<std::size_t>(count)).run();
}

}  // namespace nimbo
