#pragma once
// The native objects behind the script's WebGL objects: buffers, framebuffers,
// renderbuffers, shaders, programs and textures. Each wraps one GL object name and is
// reference-counted as a ScriptObject; a created object starts with one reference, which
// passes to its script object. A name of 0 means the object was deleted (or the GL gave
// none); a deleted object can still be passed around and then acts on name 0.
//
// When the last reference goes, an object that still has a name deletes its GL object in
// whatever GL context is current: every context shares its objects with the on-screen one.
// Main thread only.
#include <string>

#include "runtime/core/ScriptObject.h"
#include "runtime/core/ScriptTypes.h"
#include "runtime/graphics/gl/GLApi.h"
#include "runtime/graphics/image/ImageCache.h"

namespace nimbo {

class ScriptClass;

class WebGLObject : public ScriptObject {
public:
    explicit WebGLObject(GLuint name) : name_(name) {}
    // The script class of the base, which the six object classes derive from.
    static ScriptClass& scriptClass();
    GLuint name() const { return name_; }
    // The GL object was deleted: the name becomes 0, the native lives on while referenced.
    void clearName() { name_ = 0; }

protected:
    GLuint name_ = 0;
};

class WebGLBuffer : public WebGLObject {
public:
    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override;
    using WebGLObject::WebGLObject;
    // Through the wrapper that also unbinds the name from the cached buffer bindings.
    ~WebGLBuffer() override;
};

class WebGLFramebuffer : public WebGLObject {
public:
    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override;
    using WebGLObject::WebGLObject;
    ~WebGLFramebuffer() override;
};

class WebGLRenderbuffer : public WebGLObject {
public:
    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override;
    using WebGLObject::WebGLObject;
    ~WebGLRenderbuffer() override;
};

class WebGLShader : public WebGLObject {
public:
    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override;
    WebGLShader(GLuint name, GLenum type) : WebGLObject(name), type_(type) {}
    ~WebGLShader() override;
    // The type given to createShader.
    GLenum type() const { return type_; }

private:
    GLenum type_;
};

class WebGLProgram : public WebGLObject {
public:
    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override;
    using WebGLObject::WebGLObject;
    ~WebGLProgram() override;

    // Stores the shader in the slot of its type; false (and nothing stored) for no shader, a
    // deleted one, a slot already taken or a type that is neither vertex nor fragment.
    bool attach(WebGLShader* shader);
    // Clears the shader's slot; false when it is not the shader stored for its type.
    bool detach(WebGLShader* shader);

    // The attached shaders; plain pointers, a program does not hold its shaders.
    WebGLShader* vertexShader() const { return vertexShader_; }
    WebGLShader* fragmentShader() const { return fragmentShader_; }

private:
    WebGLShader* vertexShader_ = nullptr;
    WebGLShader* fragmentShader_ = nullptr;
};

// A texture. The image cache keeps its record of the last image upload on it (the
// CachedTexture part).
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

    unsigned textureName() const override { return name_; }
};

}  // namespace nimbo
