#include "platform/gl/EAGLContext.h"

#include <EGL/egl.h>
#include <malloc.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>
#include <map>
#include <sstream>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/X11Display.h"

namespace gl {

namespace {

constexpr const char* kTag = "gl";

bool hasWord(const char* list, const char* word) {
    if (!list) return false;
    std::size_t n = std::strlen(word);
    for (const char* p = list; (p = std::strstr(p, word)) != nullptr; p += n) {
        bool startOk = p == list || p[-1] == ' ';
        bool endOk = p[n] == '\0' || p[n] == ' ';
        if (startOk && endOk) return true;
    }
    return false;
}

// The process's EGL display, opened once.
struct Display {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;  // EGL_NO_CONFIG_KHR when contexts need no config
    bool surfaceless = false;    // contexts can be current without a surface
    bool robustAccess = false;   // contexts can be asked for robust buffer access
    std::string platform;
    void* x11 = nullptr;         // the X connection under an "x11" display
    std::string x11Name;         // the name of its server, empty for the default one

    bool ok() const { return display != EGL_NO_DISPLAY; }
};

// Names of GL ES 3 that ES 2's headers lack; Mesa's ES 2 contexts are ES 3 contexts.
constexpr GLenum kReadFramebuffer = 0x8CA8;
constexpr GLenum kDrawFramebuffer = 0x8CA9;
constexpr GLenum kReadFramebufferBinding = 0x8CAA;
constexpr GLenum kDrawFramebufferBinding = 0x8CA6;
using BlitFramebuffer = void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);

BlitFramebuffer blitFramebuffer() {
    static auto blit = reinterpret_cast<BlitFramebuffer>(eglGetProcAddress("glBlitFramebuffer"));
    return blit;
}

// Every frame, the software GL allocates and frees large blocks for its vertices and its
// binned scene. By default the C library gives such blocks back to the system as soon as
// they are freed and maps them again on the next frame: each round trip faults every page
// in afresh and makes the kernel flush the address translations of all the process's
// threads (the rasteriser's among them). Blocks up to 16 MB come from the heap instead, and
// up to 64 MB of free heap stays with the process for the next frame. Set when the display
// opens, so that every process that draws (the app, the runner, tests and benchmarks) keeps
// its frame memory.
void keepFrameMemory() {
    mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

EGLDisplay tryInitialise(EGLDisplay display) {
    if (display == EGL_NO_DISPLAY) return EGL_NO_DISPLAY;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) return EGL_NO_DISPLAY;
    return display;
}

// Opens the display on the X server (`x11` is a connection to it), or, without one, on the
// first platform that answers.
Display openDisplay(void* x11) {
    keepFrameMemory();
    Display d;
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (x11 && getPlatformDisplay &&
        (hasWord(client, "EGL_EXT_platform_x11") || hasWord(client, "EGL_KHR_platform_x11"))) {
        d.display = tryInitialise(getPlatformDisplay(EGL_PLATFORM_X11_EXT, x11, nullptr));
        if (d.display != EGL_NO_DISPLAY) {
            d.platform = "x11";
            d.x11 = x11;
        }
    }
    if (d.display == EGL_NO_DISPLAY && getPlatformDisplay && hasWord(client, "EGL_MESA_platform_surfaceless")) {
        d.display = tryInitialise(getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr));
        if (d.display != EGL_NO_DISPLAY) d.platform = "surfaceless";
    }
    if (d.display == EGL_NO_DISPLAY && getPlatformDisplay && hasWord(client, "EGL_EXT_platform_device")) {
        auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
        EGLDeviceEXT devices[8];
        EGLint count = 0;
        if (queryDevices && queryDevices(8, devices, &count) && count > 0) {
            d.display = tryInitialise(getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[0], nullptr));
            if (d.display != EGL_NO_DISPLAY) d.platform = "device";
        }
    }
    if (d.display == EGL_NO_DISPLAY) {
        d.display = tryInitialise(eglGetDisplay(EGL_DEFAULT_DISPLAY));
        if (d.display != EGL_NO_DISPLAY) d.platform = "default";
    }
    if (d.display == EGL_NO_DISPLAY) {
        foundation::logf(foundation::LogLevel::Error, kTag, "EGL: no display (error 0x%X)", eglGetError());
        return d;
    }
    const char* ext = eglQueryString(d.display, EGL_EXTENSIONS);
    d.surfaceless = hasWord(ext, "EGL_KHR_surfaceless_context");
    d.robustAccess = hasWord(ext, "EGL_EXT_create_context_robustness");
    // Without surfaceless contexts every context needs a pbuffer, and so a config.
    if (d.surfaceless && hasWord(ext, "EGL_KHR_no_config_context")) {
        d.config = EGL_NO_CONFIG_KHR;
    } else {
        // On a window system the one config serves the window surfaces too.
        const EGLint surfaces = d.x11 ? EGL_PBUFFER_BIT | EGL_WINDOW_BIT : EGL_PBUFFER_BIT;
        const EGLint attributes[] = {EGL_SURFACE_TYPE, surfaces, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                     EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
        EGLint count = 0;
        if (!eglChooseConfig(d.display, attributes, &d.config, 1, &count) || count < 1) {
            foundation::log(foundation::LogLevel::Error, kTag, "EGL: no OpenGL ES 2 config");
            d.display = EGL_NO_DISPLAY;
        }
    }
    return d;
}

struct DisplaySlot {
    Display display;
    bool opened = false;
};

DisplaySlot& displaySlot() {
    static DisplaySlot slot;
    return slot;
}

Display& display() {
    DisplaySlot& slot = displaySlot();
    if (!slot.opened) {
        slot.display = openDisplay(nullptr);
        slot.opened = true;
    }
    return slot.display;
}

// The display on the named X server when EGL is not open yet, else the display as it is.
Display& displayForX11(const char* name) {
    DisplaySlot& slot = displaySlot();
    if (!slot.opened) {
        if (void* x11 = x11::processDisplay(name)) slot.display = openDisplay(x11);
        if (slot.display.x11 && name) slot.display.x11Name = name;
        if (!slot.display.ok()) slot.display = openDisplay(nullptr);
        slot.opened = true;
    }
    return slot.display;
}

// The window config whose X visual is the window's, else the first one for windows.
EGLConfig windowConfig(const Display& d, unsigned long window) {
    if (d.config != EGL_NO_CONFIG_KHR) return d.config;
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                 EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLConfig configs[64];
    EGLint count = 0;
    if (!eglChooseConfig(d.display, attributes, configs, 64, &count) || count < 1) return nullptr;
    const unsigned long visual = x11::windowVisual(d.x11, window);
    for (EGLint i = 0; i < count; ++i) {
        EGLint id = 0;
        if (eglGetConfigAttrib(d.display, configs[i], EGL_NATIVE_VISUAL_ID, &id) && static_cast<unsigned long>(id) == visual)
            return configs[i];
    }
    return configs[0];
}

thread_local std::shared_ptr<EAGLContext> tCurrent;

// Reads the bound framebuffer's width x height pixels into `out`, top row first (GL's rows
// run bottom up; frames run top down). The pack alignment must be 1.
void readRowsTopDown(int width, int height, std::vector<std::uint8_t>& out) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    out.resize(row * height);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    std::vector<std::uint8_t> swap(row);
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* top = out.data() + row * y;
        std::uint8_t* bottom = out.data() + row * (height - 1 - y);
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
}

}  // namespace

struct EAGLSharegroup::Impl {
    EGLContext anchor = EGL_NO_CONTEXT;
    // Renderbuffers that got their storage from a layer.
    std::map<GLuint, std::weak_ptr<CAEAGLLayer>> drawables;
};

EAGLSharegroup::~EAGLSharegroup() {
    if (impl_ && impl_->anchor != EGL_NO_CONTEXT && display().ok()) {
        eglDestroyContext(display().display, impl_->anchor);
    }
}

std::shared_ptr<EAGLContext> EAGLContext::create(int api) { return create(api, nullptr); }

std::shared_ptr<EAGLContext> EAGLContext::create(int api, const std::shared_ptr<EAGLSharegroup>& sharegroup) {
    if (api != kEAGLRenderingAPIOpenGLES2) {
        foundation::logf(foundation::LogLevel::Error, kTag, "EAGLContext: unsupported API %d", api);
        return nullptr;
    }
    Display& d = display();
    if (!d.ok()) return nullptr;
    eglBindAPI(EGL_OPENGL_ES_API);

    std::shared_ptr<EAGLSharegroup> group = sharegroup;
    if (!group) {
        group.reset(new EAGLSharegroup());
        group->impl_ = std::make_unique<EAGLSharegroup::Impl>();
    }
    // Robust buffer access where EGL offers it: draws that reach past a buffer's end read
    // zeros instead of other memory (script-driven WebGL draws with any offsets and counts).
    EGLContext context = EGL_NO_CONTEXT;
    if (d.robustAccess) {
        const EGLint robust[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_CONTEXT_OPENGL_ROBUST_ACCESS_EXT, EGL_TRUE,
                                 EGL_NONE};
        context = eglCreateContext(d.display, d.config, group->impl_->anchor, robust);
    }
    if (context == EGL_NO_CONTEXT) {
        const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        context = eglCreateContext(d.display, d.config, group->impl_->anchor, attributes);
    }
    if (context == EGL_NO_CONTEXT) {
        foundation::logf(foundation::LogLevel::Error, kTag, "EAGLContext: eglCreateContext failed (0x%X)",
                         eglGetError());
        return nullptr;
    }
    std::shared_ptr<EAGLContext> result(new EAGLContext());
    result->api_ = api;
    result->sharegroup_ = group;
    result->context_ = context;
    // The first context of a group anchors it: later members share with it, so the group
    // keeps it until the last member goes.
    if (group->impl_->anchor == EGL_NO_CONTEXT) {
        group->impl_->anchor = context;
        result->ownsContext_ = false;
    }
    if (!d.surfaceless) {
        const EGLint pbuffer[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        result->surface_ = eglCreatePbufferSurface(d.display, d.config, pbuffer);
    }
    return result;
}

EAGLContext::~EAGLContext() {
    Display& d = display();
    if (!d.ok()) return;
    if (composeRenderbuffer_ && context_) {
        // The compose renderbuffer lives in the sharegroup: delete it with this context current.
        EGLContext previous = eglGetCurrentContext();
        EGLSurface draw = eglGetCurrentSurface(EGL_DRAW), read = eglGetCurrentSurface(EGL_READ);
        if (makeCurrentRaw()) {
            glDeleteRenderbuffers(1, &composeRenderbuffer_);
            if (composeFramebuffer_) glDeleteFramebuffers(1, &composeFramebuffer_);
            if (previous != EGL_NO_CONTEXT) {
                eglMakeCurrent(d.display, draw, read, previous);
            } else {
                eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            }
        }
    }
    if (context_ && eglGetCurrentContext() == static_cast<EGLContext>(context_)) {
        eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    if (context_ && ownsContext_) eglDestroyContext(d.display, static_cast<EGLContext>(context_));
    if (surface_) eglDestroySurface(d.display, static_cast<EGLSurface>(surface_));
}

bool EAGLContext::makeCurrentRaw() const {
    Display& d = display();
    EGLSurface surface = surface_ ? static_cast<EGLSurface>(surface_) : EGL_NO_SURFACE;
    eglBindAPI(EGL_OPENGL_ES_API);
    return eglMakeCurrent(d.display, surface, surface, static_cast<EGLContext>(context_)) == EGL_TRUE;
}

bool EAGLContext::setCurrentContext(const std::shared_ptr<EAGLContext>& context) {
    Display& d = display();
    if (!context) {
        if (d.ok()) eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        tCurrent.reset();
        return true;
    }
    if (!context->makeCurrentRaw()) {
        foundation::logf(foundation::LogLevel::Error, kTag, "EAGLContext: eglMakeCurrent failed (0x%X)",
                         eglGetError());
        return false;
    }
    tCurrent = context;
    return true;
}

std::shared_ptr<EAGLContext> EAGLContext::currentContext() { return tCurrent; }

std::string EAGLContext::displayPlatform() { return display().platform; }

std::string EAGLContext::x11DisplayName() { return display().x11Name; }

void EAGLContext::openDisplayOnX11(const std::string& name) { displayForX11(name.c_str()); }

void EAGLContext::returnFreedMemory() { malloc_trim(64 * 1024 * 1024); }

void EAGLContext::loadExtensions() {
    if (extensionsLoaded_) return;
    bool wasCurrent = tCurrent.get() == this;
    if (!wasCurrent && !makeCurrentRaw()) return;
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (list) {
        std::istringstream words(list);
        std::string word;
        while (words >> word) extensions_.insert(word);
        extensionsLoaded_ = true;
    }
    if (!wasCurrent) {
        if (tCurrent) {
            tCurrent->makeCurrentRaw();
        } else {
            eglMakeCurrent(display().display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
    }
}

bool EAGLContext::hasExtension(std::string_view name) {
    loadExtensions();
    return extensions_.count(std::string(name)) > 0;
}

bool EAGLContext::renderbufferStorageFromDrawable(unsigned target, const std::shared_ptr<CAEAGLLayer>& drawable) {
    if (tCurrent.get() != this || target != GL_RENDERBUFFER || !drawable) return false;
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    int width = drawable->pixelWidth();
    int height = drawable->pixelHeight();
    if (bound == 0 || width <= 0 || height <= 0) return false;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (width > maxSize || height > maxSize) {
        foundation::logf(foundation::LogLevel::Error, kTag, "EAGLContext: drawable %dx%d exceeds %d", width, height,
                         maxSize);
        return false;
    }
    GLenum format = GL_RGBA4;
    if (drawable->drawableProperties().colorFormat == kEAGLColorFormatRGB565) {
        format = GL_RGB565;
    } else if (hasExtension("GL_OES_rgb8_rgba8")) {
        format = GL_RGBA8_OES;
    }
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    if (glGetError() != GL_NO_ERROR) return false;
    sharegroup_->impl_->drawables[static_cast<GLuint>(bound)] = drawable;
    return true;
}

bool EAGLContext::presentRenderbuffer(unsigned target) {
    if (tCurrent.get() != this || target != GL_RENDERBUFFER) return false;
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    auto& drawables = sharegroup_->impl_->drawables;
    auto it = drawables.find(static_cast<GLuint>(bound));
    if (bound == 0 || it == drawables.end()) return false;
    std::shared_ptr<CAEAGLLayer> layer = it->second.lock();
    if (!layer) {
        drawables.erase(it);
        return false;
    }
    std::shared_ptr<FrameSink> sink = layer->frameSink();
    if (!sink) {
        // Nothing shows the layer: the present succeeds without reading pixels back.
        Frame nothing;
        layer->showFrame(nothing);
        return true;
    }
    GLint width = 0, height = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    if (width <= 0 || height <= 0) return false;

    if (EAGLWindowSurface* surface = sink->windowSurface()) {
        return presentToWindow(static_cast<GLuint>(bound), width, height, *layer, *surface);
    }
    Frame& frame = presentFrame_;
    if (!sink->wantsPixels()) {
        // Nobody looks at the pixels of this present: its size and count are all it shows.
        frame.width = width;
        frame.height = height;
        frame.rgba.clear();
        frame.layerRgba.clear();
        layer->showFrame(frame);
        return true;
    }
    if (!readBack(static_cast<GLuint>(bound), width, height, *layer, frame, sink->wantsLayerPixels()))
        return false;
    layer->showFrame(frame);
    return true;
}

bool EAGLContext::compose(unsigned renderbuffer, int width, int height, CAEAGLLayer& layer,
                          const PresentTarget& target) {
    BlitFramebuffer blit = blitFramebuffer();
    if (!blit) {
        static bool logged = false;
        if (!logged) foundation::log(foundation::LogLevel::Error, kTag, "EAGLContext: no framebuffer blit");
        logged = true;
        return false;
    }
    if (readFramebuffer_ == 0) glGenFramebuffers(1, &readFramebuffer_);
    glBindFramebuffer(kReadFramebuffer, readFramebuffer_);
    glFramebufferRenderbuffer(kReadFramebuffer, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    glBindFramebuffer(kDrawFramebuffer, target.framebuffer);
    // A blit passes the scissor test: the whole picture goes over.
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST);
    if (scissor) glDisable(GL_SCISSOR_TEST);
    const bool scaled = target.width != width || target.height != height;
    blit(0, 0, width, height, 0, 0, target.width, target.height, GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glFramebufferRenderbuffer(kReadFramebuffer, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    if (const auto& overlay = layer.overlay(); overlay && overlay->visible()) overlay->drawOver(target);
    return true;
}

bool EAGLContext::presentToWindow(unsigned renderbuffer, int width, int height, CAEAGLLayer& layer,
                                  EAGLWindowSurface& surface) {
    Display& d = display();
    EGLSurface window = static_cast<EGLSurface>(surface.surface_);
    GLint previousRead = 0, previousDraw = 0;
    glGetIntegerv(kReadFramebufferBinding, &previousRead);
    glGetIntegerv(kDrawFramebufferBinding, &previousDraw);
    eglBindAPI(EGL_OPENGL_ES_API);
    if (!eglMakeCurrent(d.display, window, window, static_cast<EGLContext>(context_))) {
        foundation::logf(foundation::LogLevel::Error, kTag, "EAGLContext: window surface not current (0x%X)",
                         eglGetError());
        makeCurrentRaw();
        return false;
    }
    if (!surface.intervalSet_) {
        // The display link paces the frames; a swap never waits for the screen.
        eglSwapInterval(d.display, 0);
        surface.intervalSet_ = true;
    }
    PresentTarget target;
    target.framebuffer = 0;
    target.width = surface.width();
    target.height = surface.height();
    target.layerWidth = width;
    target.layerHeight = height;
    bool ok = target.width > 0 && target.height > 0 && compose(renderbuffer, width, height, layer, target);
    if (ok) {
        ok = eglSwapBuffers(d.display, window) == EGL_TRUE;
        if (ok) ++surface.swaps_;
    }
    // The window surface is current only during a present.
    makeCurrentRaw();
    glBindFramebuffer(kReadFramebuffer, static_cast<GLuint>(previousRead));
    glBindFramebuffer(kDrawFramebuffer, static_cast<GLuint>(previousDraw));
    if (ok) layer.countPresent();
    return ok;
}

bool EAGLContext::bindRenderbufferForReading(unsigned renderbuffer) {
    if (readFramebuffer_ == 0) glGenFramebuffers(1, &readFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, readFramebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

bool EAGLContext::readBack(unsigned renderbuffer, int width, int height, CAEAGLLayer& layer, Frame& frame,
                           bool layerPixels) {
    // Reads through a framebuffer of this context's own, leaving the caller's framebuffer
    // binding and pack alignment as they were.
    GLint previousFramebuffer = 0, previousAlignment = 4;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    bool ok = false;
    frame.layerRgba.clear();
    const auto& overlay = layer.overlay();
    if (overlay && overlay->visible()) {
        // The overlay goes over a copy: the renderbuffer keeps the layer's own picture.
        if (composeFramebuffer_ == 0) glGenFramebuffers(1, &composeFramebuffer_);
        if (composeRenderbuffer_ == 0) glGenRenderbuffers(1, &composeRenderbuffer_);
        GLint previousRenderbuffer = 0;
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &previousRenderbuffer);
        if (composeWidth_ != width || composeHeight_ != height) {
            glBindRenderbuffer(GL_RENDERBUFFER, composeRenderbuffer_);
            glRenderbufferStorage(GL_RENDERBUFFER, hasExtension("GL_OES_rgb8_rgba8") ? GL_RGBA8_OES : GL_RGBA4, width,
                                  height);
            glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previousRenderbuffer));
            composeWidth_ = width;
            composeHeight_ = height;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, composeFramebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, composeRenderbuffer_);
        PresentTarget target;
        target.framebuffer = composeFramebuffer_;
        target.width = target.layerWidth = width;
        target.height = target.layerHeight = height;
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
             compose(renderbuffer, width, height, layer, target);
        glBindFramebuffer(GL_FRAMEBUFFER, composeFramebuffer_);
    }
    // The picture the sink shows, read from the bound framebuffer: the composition, or the
    // renderbuffer itself when nothing went over it.
    const bool composed = ok;
    if (!ok) ok = bindRenderbufferForReading(renderbuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (ok) {
        frame.width = width;
        frame.height = height;
        readRowsTopDown(width, height, frame.rgba);
    }
    // Asked for, the layer's own picture under what went over it.
    if (ok && composed && layerPixels && bindRenderbufferForReading(renderbuffer))
        readRowsTopDown(width, height, frame.layerRgba);
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
    if (readFramebuffer_) {
        glBindFramebuffer(GL_FRAMEBUFFER, readFramebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    return ok;
}

std::unique_ptr<EAGLWindowSurface> EAGLWindowSurface::createForX11Window(const char* displayName,
                                                                         unsigned long window) {
    Display& d = displayForX11(displayName);
    if (!d.ok() || d.platform != "x11" || !window) {
        foundation::logf(foundation::LogLevel::Info, kTag, "EGL on %s: the window shows read-back frames",
                         d.ok() ? d.platform.c_str() : "no display");
        return nullptr;
    }
    EGLConfig config = windowConfig(d, window);
    EGLSurface surface = EGL_NO_SURFACE;
    auto createPlatform = reinterpret_cast<PFNEGLCREATEPLATFORMWINDOWSURFACEEXTPROC>(
        eglGetProcAddress("eglCreatePlatformWindowSurfaceEXT"));
    if (config && createPlatform) {
        unsigned long native = window;
        surface = createPlatform(d.display, config, &native, nullptr);
    }
    if (config && surface == EGL_NO_SURFACE) {
        surface = eglCreateWindowSurface(d.display, config, static_cast<EGLNativeWindowType>(window), nullptr);
    }
    if (surface == EGL_NO_SURFACE) {
        foundation::logf(foundation::LogLevel::Error, kTag, "EGL: no window surface (0x%X)", eglGetError());
        return nullptr;
    }
    std::unique_ptr<EAGLWindowSurface> result(new EAGLWindowSurface());
    result->surface_ = surface;
    return result;
}

EAGLWindowSurface::~EAGLWindowSurface() {
    Display& d = display();
    if (surface_ && d.ok()) eglDestroySurface(d.display, static_cast<EGLSurface>(surface_));
}

int EAGLWindowSurface::width() const {
    if (windowWidth_ > 0) return windowWidth_;
    EGLint value = 0;
    eglQuerySurface(display().display, static_cast<EGLSurface>(surface_), EGL_WIDTH, &value);
    return value;
}

int EAGLWindowSurface::height() const {
    if (windowHeight_ > 0) return windowHeight_;
    EGLint value = 0;
    eglQuerySurface(display().display, static_cast<EGLSurface>(surface_), EGL_HEIGHT, &value);
    return value;
}

}  // namespace gl
