#pragma once
// The native objects behind the script's WebGL objects: buffers, framebuffers,
// renderbuffers, shaders, programs and textures. Each wraps one GL object name and is
// reference-counted as a ScriptObject; a created object starts with one reference, which
// passes to its script object. A name of 0 means the object was deleted (or the GL gave
// none); a deleted object can still be passed around and then acts on name 0.
//
// When the last reference goes, an object that still has a name deletes its GL object in
// whatever GL context is current: every context shares its objects with the on-screen one,
// but for framebuffers, which are deleted in the GL context that made them.
// Main thread only.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "runtime/core/script/ScriptObject.h"
#include "runtime/core/script/ScriptTypes.h"
#include "runtime/graphics/gl/GLApi.h"
#include "runtime/graphics/image/ImageCache.h"
#include "runtime/graphics/webgl/WebGLShaderChecks.h"

namespace nimbo {

class GLStateCache;
class ScriptClass;

class WebGLObject;

// The objects one context made, in a ring whose head the context keeps: when the context is
// lost or goes away its objects' GL objects go with it, as WebGL's do.
struct WebGLObjectRing {
    WebGLObjectRing* prev = this;
    WebGLObjectRing* next = this;
    WebGLObject* object = nullptr;  // none in the head
    WebGLObjectRing() = default;
    WebGLObjectRing(const WebGLObjectRing&) = delete;
    WebGLObjectRing& operator=(const WebGLObjectRing&) = delete;
    ~WebGLObjectRing() { leave(); }
    void join(WebGLObjectRing& head) {
        leave();
        prev = head.prev;
        next = &head;
        head.prev->next = this;
        head.prev = this;
    }
    void leave() {
        prev->next = next;
        next->prev = prev;
        prev = next = this;
    }
};

class WebGLObject : public ScriptObject {
public:
    explicit WebGLObject(GLuint name) : name_(name) { ring_.object = this; }
    // The script class of the base, which the six object classes derive from.
    static ScriptClass& scriptClass();
    GLuint name() const { return name_; }
    // The GL object was deleted: the name becomes 0, the native lives on while referenced.
    void clearName() { name_ = 0; }
    // The serial of the context that made the object (0: made outside any context, taken by
    // every context). A script's object is refused by every other context.
    unsigned contextSerial() const { return contextSerial_; }
    void setContextSerial(unsigned serial) { contextSerial_ = serial; }
    // The id of the command batch's object that made it (0: made by a direct call), so that a
    // query's answer can be the script's record of it.
    std::int64_t batchId() const { return batchId_; }
    void setBatchId(std::int64_t id) { batchId_ = id; }
    // Joins the ring of the objects of the context that made it.
    void joinRing(WebGLObjectRing& head) { ring_.join(head); }
    // Its context was lost or went away: the GL object is deleted now (a texture also leaves
    // the state caches' units and the image cache) and the name becomes 0, as for the
    // script's delete call; the native lives on while referenced.
    virtual void releaseGLObject() = 0;

protected:
    GLuint name_ = 0;
    unsigned contextSerial_ = 0;
    std::int64_t batchId_ = 0;

private:
    WebGLObjectRing ring_;
};

class WebGLBuffer : public WebGLObject {
public:
    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override;
    using WebGLObject::WebGLObject;
    // Through the wrapper that also unbinds the name from the cached buffer bindings.
    ~WebGLBuffer() override;
    void releaseGLObject() override;

    // The target of the first bind (0 before): WebGL keeps a buffer to one target.
    GLenum boundTarget() const { return boundTarget_; }
    void setBoundTarget(GLenum target) { boundTarget_ = target; }
    // The bytes of the buffer's data store, as the last bufferData gave it.
    std::int64_t byteSize() const { return byteSize_; }
    // A new data store: its size and, for an index buffer, a copy of its bytes (none: zeros).
    // Gives the bytes the store (and the copy) grew by, which the calling context reports to
    // the script's collector: a buffer the page dropped then goes once its storage mounts up.
    std::size_t storeData(std::int64_t size, const void* data);
    // bufferSubData on the copy of an index buffer; the range lies within the store.
    void storeSubData(std::int64_t offset, const void* data, std::size_t length);
    // The largest index of `count` indices of the type from `offset`, from the copy of an
    // index buffer; -1 when there are none.
    std::int64_t maxIndex(GLenum type, std::int64_t offset, std::int64_t count);

private:
    GLenum boundTarget_ = 0;
    std::int64_t byteSize_ = 0;
    std::vector<std::uint8_t> indices_;
    // The last answers of maxIndex, valid until the data changes.
    struct IndexRange {
        GLenum type;
        std::int64_t offset, count, max;
    };
    std::vector<IndexRange> ranges_;
};

class WebGLFramebuffer : public WebGLObject {
public:
    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override;
    // A framebuffer name of the current GL context.
    explicit WebGLFramebuffer(GLuint name);
    ~WebGLFramebuffer() override;
    void releaseGLObject() override;

    // What is attached at one attachment point: a texture (with its level and face target)
    // or a renderbuffer, held so that getFramebufferAttachmentParameter can name it.
    struct Attachment {
        GLenum point = 0;
        ObjectRef<WebGLObject> object;
        GLenum objectType = 0;  // TEXTURE or RENDERBUFFER
        GLint level = 0;
        GLenum textureTarget = 0;
    };
    // Replaces what is attached at the point (none detaches).
    void attach(GLenum point, WebGLObject* object, GLenum objectType, GLint level, GLenum textureTarget);
    // The attachment at the point, or none.
    const Attachment* attachment(GLenum point) const;
    // Detaches the object from every point it is attached to (it was deleted).
    void detachObject(const WebGLObject* object);
    // Whether a texture is attached at some point, and whether the object is.
    bool hasTextureAttached() const;
    bool attaches(const ScriptObject* object) const;

private:
    std::vector<Attachment> attachments_;
    int glContextId_;  // the GL context whose name it is (0: none was current)
};

class WebGLRenderbuffer : public WebGLObject {
public:
    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override;
    using WebGLObject::WebGLObject;
    ~WebGLRenderbuffer() override;
    void releaseGLObject() override;

    // The storage the script gave it (format 0 before): a copy from a framebuffer reads in
    // the format of its colour attachment.
    GLenum internalFormat() const { return internalFormat_; }
    // Gives the bytes the storage grew by (reported as a buffer's are).
    std::size_t setStorage(GLenum internalFormat, GLsizei width, GLsizei height) {
        const auto bytes = [](GLsizei w, GLsizei h) {
            return w > 0 && h > 0 ? std::size_t(w) * std::size_t(h) * 4 : 0;
        };
        const std::size_t before = bytes(width_, height_), after = bytes(width, height);
        internalFormat_ = internalFormat, width_ = width, height_ = height;
        return after > before ? after - before : 0;
    }
    GLsizei width() const { return width_; }
    GLsizei height() const { return height_; }

private:
    GLenum internalFormat_ = 0;
    GLsizei width_ = 0;
    GLsizei height_ = 0;
};

// Shaders and programs die as WebGL says: a deleted shader lives on (usable, its delete
// status true) while a program holds it attached, a deleted program while a context uses it.
// The GL object is deleted only when the last of those ends, so a live name is never one
// the GL has freed (and may hand out again).
class WebGLShader : public WebGLObject {
public:
    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override;
    WebGLShader(GLuint name, GLenum type) : WebGLObject(name), type_(type) {}
    ~WebGLShader() override;
    void releaseGLObject() override;
    // The type given to createShader.
    GLenum type() const { return type_; }
    // The source the script gave, as given (getShaderSource answers it).
    const std::string& source() const { return source_; }
    void setSource(std::string source) { source_ = std::move(source); }
    // Whether the last compile passed the WebGL checks (the GL's own status aside), and the
    // log of the checks that failed.
    bool checksPassed() const { return checksPassed_; }
    const std::string& checkLog() const { return checkLog_; }
    void setCheckResult(bool passed, std::string log, webgl1::ShaderSummary summary) {
        checksPassed_ = passed;
        checkLog_ = std::move(log);
        summary_ = std::move(summary);
    }
    // What the last compile that passed the checks told of the shader for a link, with the
    // text the GL compiled.
    const webgl1::ShaderSummary& summary() const { return summary_; }
    // Whether the GL shader holds the checked text of the script's source (not the stand-in
    // of a refused one).
    bool glHasSource() const { return glHasSource_; }
    void setGLHasSource(bool has) { glHasSource_ = has; }

    // deleteShader: the GL shader goes now, or when the last program lets it go.
    void markForDeletion();
    bool deletePending() const { return deletePending_; }
    // A program took or let go of the shader.
    void attached() { ++attachments_; }
    void detached();

private:
    void free();
    GLenum type_;
    std::string source_;
    bool checksPassed_ = true;
    std::string checkLog_;
    webgl1::ShaderSummary summary_;
    bool glHasSource_ = false;
    bool deletePending_ = false;
    int attachments_ = 0;
};

class WebGLProgram : public WebGLObject {
public:
    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override;
    using WebGLObject::WebGLObject;
    ~WebGLProgram() override;
    void releaseGLObject() override;

    // Stores the shader in the slot of its type; false (and nothing stored) for no shader, a
    // deleted one, a slot already taken or a type that is neither vertex nor fragment.
    bool attach(WebGLShader* shader);
    // Clears the shader's slot; false when it is not the shader stored for its type.
    bool detach(WebGLShader* shader);

    // The attached shaders. The program holds them: an attached shader lives while the
    // program does, whatever became of its script object.
    WebGLShader* vertexShader() const { return vertexShader_.get(); }
    WebGLShader* fragmentShader() const { return fragmentShader_.get(); }

    // deleteProgram: the GL program goes now, or when no context uses it any more.
    void markForDeletion();
    bool deletePending() const { return deletePending_; }
    // A context made the program its current one, or moved on from it.
    void used() { ++uses_; }
    void unused();

    // What the last link left: whether it succeeded and the locations of the attributes the
    // program reads (the ones a draw fetches from their buffers).
    bool linked() const { return linked_; }
    const std::vector<GLint>& attribLocations() const { return attribLocations_; }
    void setLinkResult(bool linked, std::vector<GLint> locations) {
        linked_ = linked;
        attribLocations_ = std::move(locations);
        ++linkCount_;
    }
    // How many links the program went through: a uniform location names the link it came from.
    unsigned linkCount() const { return linkCount_; }
    // The sampler uniforms of the last link, one per element of an array (the elements of one
    // array side by side, in order), with the texture unit each was last given.
    struct Sampler {
        GLint location = -1;
        bool cube = false;  // samplerCube, else sampler2D
        int uniform = 0;    // the active uniform it belongs to
        GLint unit = 0;
    };
    bool isSamplerLocation(GLint location) const { return samplerAt(location) != nullptr; }
    const std::vector<Sampler>& samplers() const { return samplers_; }
    void setSamplers(std::vector<Sampler> samplers) { samplers_ = std::move(samplers); }
    // uniform1i or uniform1iv set `count` units from the sampler at the location on (the
    // elements that follow it in its array).
    void setSamplerUnits(GLint location, const GLint* units, GLsizei count);
    // Why the last link was refused before it reached the GL (empty when it was not).
    const std::string& linkCheckLog() const { return linkCheckLog_; }
    void setLinkCheckLog(std::string log) { linkCheckLog_ = std::move(log); }
    // The location bindAttribLocation last gave each attribute name: the next link places
    // the attributes by them.
    const std::map<std::string, GLuint>& attribBindings() const { return attribBindings_; }
    void bindAttrib(const std::string& name, GLuint location) { attribBindings_[name] = location; }

private:
    // Deletes the GL program (which detaches its shaders there) and lets the shaders go.
    void free();
    bool linked_ = false;
    unsigned linkCount_ = 0;
    std::string linkCheckLog_;
    std::map<std::string, GLuint> attribBindings_;
    std::vector<GLint> attribLocations_;
    const Sampler* samplerAt(GLint location) const;
    std::vector<Sampler> samplers_;
    ObjectRef<WebGLShader> vertexShader_;
    ObjectRef<WebGLShader> fragmentShader_;
    bool deletePending_ = false;
    int uses_ = 0;
};

// A texture. The image cache keeps its record of the last image upload on it (the
// CachedTexture part). The texture also keeps what WebGL's rules ask of it: the size, format
// and type of each image level the script specified (per cube face), and the sampling
// parameters that decide whether WebGL samples it at all.
class WebGLTexture : public WebGLObject, public CachedTexture {
public:
    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override;
    // A new texture made by createTexture.
    explicit WebGLTexture(GLuint name) : WebGLObject(name) {}
    // Wraps a GL texture that someone else made (a canvas's own texture); such a texture is
    // not registered with the image cache.
    static WebGLTexture* wrapExisting(GLuint name) { return new WebGLTexture(name); }
    // Leaves the image cache and deletes the GL texture when it still has a name.
    ~WebGLTexture() override;
    void releaseGLObject() override;

    unsigned textureName() const override { return name_; }

    // The target of the first bind (0 before): WebGL keeps a texture to one target.
    GLenum bindTarget() const { return bindTarget_; }
    void setBindTarget(GLenum target) { bindTarget_ = target; }

    // One specified image level. A compressed level has type 0.
    struct Level {
        GLsizei width = 0;
        GLsizei height = 0;
        GLenum format = 0;
        GLenum type = 0;
    };
    // The level of a 2D target or a cube face; none when the script never specified it.
    const Level* level(GLenum target, GLint level) const;
    // Records an image specified at the level (a level outside 0..31 is not recorded). Gives
    // the bytes the level grew by (reported as a buffer's are).
    std::size_t setLevel(GLenum target, GLint level, GLsizei width, GLsizei height, GLenum format, GLenum type);
    // generateMipmap: the levels below level 0 of every face, halved down to 1 x 1.
    void setMipmapChain();

    // The sampling parameters as set (GL's initial values before).
    void setParameter(GLenum pname, GLint value);
    // Whether WebGL 1 samples this texture as incomplete, as (0, 0, 0, 1): level 0 of a side
    // that is not a power of two with a wrap other than CLAMP_TO_EDGE or a mipmap filter, or
    // float texels with linear filtering.
    bool samplesAsIncomplete() const;
    // The GL under the contexts samples such textures as they are: after an image or a
    // parameter changed, this makes every read of the texture give (0, 0, 0, 1) exactly while
    // WebGL 1 does not sample it (its components are swizzled to zero and one meanwhile). The
    // texture is bound for the call on the active unit of the current context and the binding
    // put back.
    void applySampling();
    // A canvas drew its picture into the texture of GL name `name` at level 0 of TEXTURE_2D
    // (an RGBA image of width x height) when that texture is the one the script bound on the
    // active unit of `cache`: the texture records the image, and its sampling parameters
    // become the script's again (the drawing set its own).
    static void canvasImageDrawn(const GLStateCache& cache, GLuint name, GLsizei width, GLsizei height);
    // The texture the script bound on the active unit of a state cache for a texture target
    // or a cube face (which names the cube map); none when nothing is bound there.
    static WebGLTexture* boundOn(const GLStateCache& cache, GLenum target);
    // Whether the GL takes a texture's component swizzle (OpenGL ES 3 and later); set once
    // the GL is known. Without it textures sample as the GL decides.
    static void setSwizzleControl(bool available);

private:
    GLenum bindTarget_ = 0;
    std::vector<Level> levels_[6];
    GLint minFilter_ = 0x2702;  // NEAREST_MIPMAP_LINEAR
    GLint magFilter_ = 0x2601;  // LINEAR
    GLint wrapS_ = 0x2901;      // REPEAT
    GLint wrapT_ = 0x2901;
    bool markedIncomplete_ = false;

    // Binds the texture on the current context's active unit for `apply` (the GL's own
    // binding is read and put back).
    template <class Apply>
    void withBound(Apply apply) const;
};

// A uniform's location in one link of one program (the script's WebGLUniformLocation): it is
// valid only while that program is in use and has not been linked again.
class WebGLUniformLocation : public ScriptObject {
public:
    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override;
    WebGLUniformLocation(WebGLProgram* program, GLint location)
        : program_(program), linkCount_(program->linkCount()), location_(location) {}

    WebGLProgram* program() const { return program_.get(); }
    unsigned linkCount() const { return linkCount_; }
    GLint location() const { return location_; }

private:
    ObjectRef<WebGLProgram> program_;
    unsigned linkCount_;
    GLint location_;
};

}  // namespace nimbo
