#pragma once
// One OpenGL ES 2 rendering context of the platform with its default framebuffer, its
// state cache and, when it shows another context's picture, its drawing buffer.
//
// The runtime makes one on-screen main context (GLContextIOS, no parent). Every other
// context is a secondary context made with a parent, in the parent's sharegroup, so
// textures and buffers are shared: off-screen 2D canvases share one secondary context
// (getSharedGLContext), and a WebGL context that cannot draw to the screen has its own.
// All GL work first makes its context current (makeCurrent). Main thread only.
#include <memory>
#include <vector>

#include "runtime/graphics/gl/GLApi.h"

namespace gl {
class EAGLContext;
}

namespace nimbo {

class DrawingBuffer;
class GLStateCache;

// The rendering context (a canvas 2D or WebGL context) that draws into a GL context's
// default framebuffer, as the GL context sees it.
class GLContextOwner {
public:
    struct Rect {
        GLint x = 0;
        GLint y = 0;
        GLint width = 0;
        GLint height = 0;
    };
    // A rendering context that goes away is no GL context's state user any more.
    virtual ~GLContextOwner();
    // In canvas pixels.
    virtual Rect ownerViewport() const = 0;
    virtual Rect ownerScissor() const = 0;
    virtual bool isWebGLContext() const = 0;
    // The 2D canvas's end-of-frame flush; called by endFrame for owners that are no WebGL
    // context.
    virtual void flushFrame() {}
    // Whether the picture stays in the drawing buffer after it was shown (a WebGL context
    // made with preserveDrawingBuffer); otherwise the next frame starts from a cleared one.
    virtual bool preservesDrawingBuffer() const { return false; }
    // The owner's drawing buffer was shown through this context's drawing buffer (endFrame).
    virtual void drawingBufferShown() {}
    // Before the frame's picture is shown: an owner that makes its drawing buffer late (at its
    // first use after a resize) makes it now.
    virtual void settleDrawingBuffer() {}
    // At the end of a frame that drew, with no drawing buffer to show: an owner that draws
    // into a buffer of its own in this context copies it onto the default framebuffer and
    // says so; the others draw on the default framebuffer directly.
    virtual bool presentOwnBuffer() { return false; }
    // Whether the owner draws into a buffer of its own that presentOwnBuffer copies onto the
    // screen: the screen's depth and stencil are then none of its.
    virtual bool drawsInOwnBuffer() const { return false; }
    // Rendering contexts that share one GL context take turns with its state (see
    // GLContext::useStateOf): the state the GL holds for this one is kept before another one
    // uses the GL context, and given back to the GL when this one uses it again. Nothing here:
    // the context sets what it needs each time.
    virtual void saveGLState() {}
    virtual void restoreGLState() {}
};

class GLContext {
public:
    // A main context without a parent, else a secondary context in the parent's sharegroup.
    explicit GLContext(GLContext* parent);
    virtual ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // The context made current last; none at start.
    static GLContext* current;

    // A rendering context that stops drawing (it went away or was lost) is no GL context's
    // state user any more.
    static void forgetStateUser(const GLContextOwner* user);

    // Deletes a framebuffer name that the context with the id made. Framebuffers are not
    // shared between GL contexts, so the name means another framebuffer (or none) in every
    // other one: it is deleted now when its context is current, else the next time that
    // context is made current, and not at all when that context is gone (its framebuffers
    // went with it).
    static void deleteFramebufferOf(int contextId, GLuint name);

    // Makes this the current context, platform context and state cache; nothing when it is
    // current already. Leaving a secondary context finishes its GL work first (glFinish).
    void makeCurrent();

    GLuint defaultFramebuffer() const { return defaultFramebuffer_; }
    // The stencil renderbuffer; the main context makes one of the drawable size on first use.
    GLuint stencilRenderbuffer();
    // Records a new stencil size; the next attachStencil then resets the viewport to it.
    void setStencilSize(GLint width, GLint height);
    // Gives the stencil renderbuffer storage of the size and attaches it to the bound
    // framebuffer.
    void attachStencil(GLint width, GLint height);

    // Sets the owner's viewport and scissor: scaled to the drawable when drawing goes to the
    // main context's default framebuffer, unscaled otherwise. Without force a rectangle is
    // sent only when the destination switched between screen and off-screen.
    void applyViewportAndScissor(bool force);

    // Shows the texture through a new drawing buffer, replacing any earlier one; its first
    // row is its bottom row unless `topRowFirst`.
    void useDrawingBuffer(GLuint texture, bool topRowFirst = false);
    // Shows no drawing buffer any more: the owner draws on the default framebuffer itself.
    void stopDrawingBuffer();
    // End of the frame: the 2D owner's flush; when the frame drew, the drawing buffer's blit
    // and the roll of the draw-call count.
    void endFrame();
    // Presents the default framebuffer; nothing here, the on-screen context presents.
    virtual void swapBuffers() {}
    // Whether the colour buffer the default framebuffer draws into is transparent black: it
    // was cleared (screenCleared) and no clear or draw went to any framebuffer since. Only
    // the on-screen context, whose buffers are its own, can tell.
    virtual bool screenIsClear() const { return false; }
    // Records that the colour buffer drawn into was just cleared to transparent black.
    virtual void screenCleared() {}

    // Set by an owner that sent its viewport or scissor itself: whether it sent the screen
    // (scaled) form.
    void setViewportScaled(bool scaled);
    void setScissorScaled(bool scaled);
    // Sends the owner's viewport and scissor to the screen again when the canvas layout
    // scaled or moved the canvas since they were sent (a resized canvas keeps its viewport in
    // canvas units, which now cover other screen pixels).
    void followLayout();
    bool viewportScaled() const { return viewportScaled_; }
    bool scissorScaled() const { return scissorScaled_; }

    // The rendering context whose state the GL holds now, of those that take turns with this
    // GL context (WebGL contexts, and the canvas and frame work that leave their state behind
    // on the screen's context); none at first and after it went away.
    GLContextOwner* stateUser() const { return stateUser_; }
    // Before the user's GL work: when another one used the GL context last, that one keeps its
    // state (saveGLState) and the user's comes back (restoreGLState). Nothing when the user
    // used it last.
    void useStateOf(GLContextOwner* user) {
        if (stateUser_ != user) switchStateUser(user);
    }

    bool isMain() const { return isMain_; }
    int id() const { return id_; }
    GLint maxTextureSize() const { return maxTextureSize_; }
    // The side of the largest texture the GL takes: the current context's, read when it was
    // made, else asked of the GL; 0 when the GL does not say.
    static GLint largestTextureSide();
    GLStateCache* stateCache() const { return stateCache_.get(); }
    DrawingBuffer* drawingBuffer() const { return drawingBuffer_.get(); }
    gl::EAGLContext* platformContext() const { return platformContext_.get(); }
    const std::shared_ptr<gl::EAGLContext>& sharedPlatformContext() const { return platformContext_; }

    // The rendering context that draws into the default framebuffer; set by that context.
    GLContextOwner* owner = nullptr;
    // Set when WebGL cleared or drew into the main context's default framebuffer this frame;
    // cleared by the frame loop before the game's frame callback.
    bool drawn = false;

private:
    friend class GLContextOwner;
    void createDefaultFramebuffer();
    void switchStateUser(GLContextOwner* user);

    GLint maxTextureSize_ = 0;
    GLuint defaultFramebuffer_ = 0;
    GLuint stencilRenderbuffer_ = 0;
    std::shared_ptr<gl::EAGLContext> platformContext_;
    std::unique_ptr<GLStateCache> stateCache_;
    bool isMain_ = false;
    bool viewportScaled_ = false;
    bool scissorScaled_ = false;
    // The canvas layout's mapping when the scaled rectangles were sent: where it puts a
    // reference rectangle.
    GLContextOwner::Rect sentLayout_;
    int id_ = 0;
    GLint stencilWidth_ = 0;
    GLint stencilHeight_ = 0;
    bool stencilSizeChanged_ = false;
    // The size of the stencil renderbuffer's storage.
    GLint stencilStorageWidth_ = 0;
    GLint stencilStorageHeight_ = 0;
    std::unique_ptr<DrawingBuffer> drawingBuffer_;
    GLContextOwner* stateUser_ = nullptr;
    // Framebuffer names of this context whose objects went away while another was current.
    std::vector<GLuint> orphanFramebuffers_;
};

// Rebinds a context's recorded framebuffer at the start of a frame (issued to GL even when
// the cache already holds it) and re-applies its owner's viewport and scissor.
class ContextFramebufferBinder {
public:
    explicit ContextFramebufferBinder(GLContext* context) : context_(context) {}
    ContextFramebufferBinder& bind();

private:
    GLContext* context_;
};

}  // namespace nimbo
