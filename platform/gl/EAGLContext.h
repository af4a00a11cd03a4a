#pragma once
// OpenGL ES 2 rendering contexts on EGL. Contexts of one sharegroup share textures,
// buffers, renderbuffers and programs. A context draws into framebuffers it makes
// itself; its colour renderbuffer gets storage from a layer and is presented into it.
//
// The EGL display is opened once, by the first context or window surface. A window opened
// on X11 before any context puts EGL on that X server, so that frames go to the window
// through an EGL window surface: a present copies the renderbuffer into it on the GPU,
// draws the layer's overlay over it and swaps. Otherwise the display is the surfaceless
// platform (Mesa's software rasteriser when there is no GPU), else the device platform,
// else the default display, and a present reads the renderbuffer back for the layer's
// frame sink when the sink wants the pixels. The process makes no other GL context.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/gl/Frame.h"

namespace gl {

class CAEAGLLayer;
class EAGLContext;
struct PresentTarget;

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

// The EGL surface of a desktop window. Contexts present into it one at a time: the surface
// is current only during a present.
class EAGLWindowSurface {
public:
    // The surface of an X11 window (the server's display name, the window's id); null
    // (logged) when EGL runs on another platform in this process or refuses the window.
    static std::unique_ptr<EAGLWindowSurface> createForX11Window(const char* displayName, unsigned long window);
    ~EAGLWindowSurface();
    EAGLWindowSurface(const EAGLWindowSurface&) = delete;
    EAGLWindowSurface& operator=(const EAGLWindowSurface&) = delete;

    // The surface's size in pixels: the window's as the window system last told it, else
    // as EGL reports it (which may lag a resize by a frame).
    int width() const;
    int height() const;
    void setWindowSize(int width, int height) {
        windowWidth_ = width;
        windowHeight_ = height;
    }
    // Presents swapped into the surface so far.
    std::uint64_t swapCount() const { return swaps_; }

private:
    friend class EAGLContext;
    EAGLWindowSurface() = default;
    void* surface_ = nullptr;  // EGLSurface
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    bool intervalSet_ = false;
    std::uint64_t swaps_ = 0;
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
    // Shows the contents of the renderbuffer bound to `target` in its layer, with the
    // layer's overlay drawn over them on the way (the renderbuffer itself is left as it
    // was). The context must be current. False when the renderbuffer has no layer storage
    // or cannot be read.
    bool presentRenderbuffer(unsigned target);

    // Whether the context's GL offers an extension (GL_EXT_discard_framebuffer, ...).
    bool hasExtension(std::string_view name);

    // Which EGL display serves the contexts ("x11", "surfaceless", "device" or
    // "default"); empty when EGL could not be initialised.
    static std::string displayPlatform();
    // The name of the X server under an "x11" display (empty for the default server).
    static std::string x11DisplayName();
    // Opens EGL on the named X server (the default one when empty) unless it is open
    // already: a process that compiles shaders for another one (platform/gl's shader
    // compile helper) uses the GL that one draws with.
    static void openDisplayOnX11(const std::string& name);

    // After GL contexts or large images went away: gives the memory they held back to the
    // system. The GL's storage comes from the process heap, where freed blocks between live
    // ones stay with the process; the heap's free top up to the frame memory stays too.
    static void returnFreedMemory();

private:
    EAGLContext() = default;
    bool makeCurrentRaw() const;
    void loadExtensions();
    // The steps of a present: into a window surface, or read back for a sink.
    bool presentToWindow(unsigned renderbuffer, int width, int height, CAEAGLLayer& layer,
                         EAGLWindowSurface& surface);
    // `layerPixels`: the layer's own picture too, when its overlay went over the frame.
    bool readBack(unsigned renderbuffer, int width, int height, CAEAGLLayer& layer, Frame& frame,
                  bool layerPixels);
    // Binds the read framebuffer with the renderbuffer attached; false when incomplete.
    bool bindRenderbufferForReading(unsigned renderbuffer);
    // Copies the renderbuffer into the framebuffer `target` (scaled to its size) and draws
    // the layer's overlay over it.
    bool compose(unsigned renderbuffer, int width, int height, CAEAGLLayer& layer, const PresentTarget& target);

    int api_ = 0;
    std::shared_ptr<EAGLSharegroup> sharegroup_;
    void* context_ = nullptr;   // EGLContext
    void* surface_ = nullptr;   // EGLSurface: a 1×1 pbuffer where surfaceless contexts are missing
    bool ownsContext_ = true;   // false for the sharegroup's anchor, which the group destroys
    unsigned readFramebuffer_ = 0;
    // The picture with the overlay over it, for a read-back (made when first needed).
    unsigned composeFramebuffer_ = 0;
    unsigned composeRenderbuffer_ = 0;
    int composeWidth_ = 0;
    int composeHeight_ = 0;
    Frame presentFrame_;  // reused by every present of this context
    bool extensionsLoaded_ = false;
    std::unordered_set<std::string> extensions_;
};

}  // namespace gl
