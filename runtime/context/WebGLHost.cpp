/*
 * Resolves the main GL context, the runtime mode and the image cache for the WebGL code. A value
 * set through its setter wins; otherwise the value comes from the current NativeContext, with null
 * or mode 0 when there is none.
 */
#include "runtime/graphics/webgl/WebGLHost.h"

#include "runtime/context/NativeContext.h"
#include "runtime/core/tasks/ScreenGLContext.h"

namespace nimbo {

namespace {
GLContext* g_mainContext = nullptr;
int g_runtimeMode = -1;
ImageCache* g_imageCache = nullptr;
}  // namespace

GLContext* WebGLHost::mainContext() {
    if (g_mainContext) return g_mainContext;
    NativeContext* runtime = NativeContext::current();
    return runtime && runtime->glContext ? runtime->glContext->context() : nullptr;
}

int WebGLHost::runtimeMode() {
    // -1 means unset, so setting a negative mode brings back the runtime's own mode.
    if (g_runtimeMode >= 0) return g_runtimeMode;
    NativeContext* runtime = NativeContext::current();
    return runtime ? runtime->runtimeMode() : 0;
}

ImageCache* WebGLHost::imageCache() {
    if (g_imageCache) return g_imageCache;
    NativeContext* runtime = NativeContext::current();
    return runtime ? runtime->imageCache.get() : nullptr;
}

void WebGLHost::setMainContext(GLContext* context) { g_mainContext = context; }
void WebGLHost::setRuntimeMode(int mode) { g_runtimeMode = mode; }
void WebGLHost::setImageCache(ImageCache* cache) { g_imageCache = cache; }

}  // namespace nimbo
