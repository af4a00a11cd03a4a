#pragma once
// OpenGL ES 2 rendering contexts on EGL. Contexts of one sharegroup share textures,
// buffers, renderbuffers and programs. A context draws into framebuffers it makes
// itself; its colour renderbuffer gets storage from a layer and is presented into it.
//
// The EGL display is opened on first use: the surfaceless platform (Mesa's software
// rasteriser when there is no GPU), else the device platform, else the default display.
// Contexts never draw to a window surface: presents read the renderbuffer back and hand
// the pixels to the layer's frame sink (the window, or the headless keeper).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/gl/Frame.h"

namespace gl {

class CAEAGLLayer;
class EAGLContext;

enum EAGLRenderingAPI { kEAGLRenderingAPIOpenGLES2 = 2 };

// The objects shared by a group of contexts. Kept alive by each of its contexts.
class EAGLSharegroup {
public:
    ~EAGLSharegroup();
    EAGLSharegroup(const EAGLSharegroup&) = delete;
    EAGLSharegroup& operator=(const EAGLSharegroup&) = delete;

private:
    friend class EAGLContext;
    EAGLSharegroup() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class EAGLContext : public std::enable_shared_from_this<EAGLContext> {
public:
    // A context with a sharegroup of its own; null (logged) when the API is not
    // OpenGL ES 2 or EGL cannot make a context.
    static std::shared_ptr<EAGLContext> create(int api);
    // A context in the given sharegroup (its own one when null).
    static std::shared_ptr<EAGLContext> create(int api, const std::shared_ptr<EAGLSharegroup>& sharegroup);
    ~EAGLContext();
    EAGLContext(const EAGLContext&) = delete;
    EAGLContext& operator=(const EAGLContext&) = delete;

    int API() const { return api_; }
    const std::shared_ptr<EAGLSharegroup>& sharegroup() const { return sharegroup_; }

    // Makes the context current on the calling thread (null: no context current). The
    // current context is kept alive until another one replaces it.
    static bool setCurrentContext(const std::shared_ptr<EAGLContext>& context);
    static std::shared_ptr<EAGLContext> currentContext();

    // Gives the renderbuffer bound to `target` (GL_RENDERBUFFER) colour storage of the
    // layer's pixel size and format, and ties it to the layer for presents. The context
    // must be current. False when no renderbuffer is bound, the layer has no size or GL
    // refuses the storage.
    bool renderbufferStorageFromDrawable(unsigned target, const std::shared_ptr<CAEAGLLayer>& drawable);
    // Shows the contents of the renderbuffer bound to `target` in its layer. The context
    // must be current. False when the renderbuffer has no layer storage or cannot be read.
    bool presentRenderbuffer(unsigned target);

    // Whether the context's GL offers an extension (GL_EXT_discard_framebuffer, ...).
    bool hasExtension(std::string_view name);

    // Which EGL display serves the contexts ("surfaceless", "device" or "default"); empty
    // when EGL could not be initialised.
    static std::string displayPlatform();

private:
    EAGLContext() = default;
    bool makeCurrentRaw() const;
    void loadExtensions();

    int api_ = 0;
    std::shared_ptr<EAGLSharegroup> sharegroup_;
    void* context_ = nullptr;   // EGLContext
    void* surface_ = nullptr;   // EGLSurface: a 1×1 pbuffer where surfaceless contexts are missing
    bool ownsContext_ = true;   // false for the sharegroup's anchor, which the group destroys
    unsigned readFramebuffer_ = 0;
    Frame presentFrame_;  // reused by every present of this context
    bool extensionsLoaded_ = false;
    std::unordered_set<std::string> extensions_;
};

}  // namespace gl
