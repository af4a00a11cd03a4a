/*
 * Keeps the main GL context, runtime mode and texture cache in file-scope variables; each getter
 * returns exactly what its setter last stored, starting from null and 0.
 */
#include "runtime/graphics/webgl/WebGLHost.h"

namespace nimbo {

namespace {
GLContext* g_mainContext = nullptr;
int g_runtimeMode = 0;
WebGLTextureCache* g_textureCache = nullptr;
}  // namespace

GLContext* WebGLHost::mainContext() { return g_mainContext; }
void WebGLHost::setMainContext(GLContext* context) { g_mainContext = context; }
int WebGLHost::runtimeMode() { return g_runtimeMode; }
void WebGLHost::setRuntimeMode(int mode) { g_runtimeMode = mode; }
WebGLTextureCache* WebGLHost::textureCache() { return g_textureCache; }
void WebGLHost::setTextureCache(WebGLTextureCache* cache) { g_textureCache = cache; }

}  // namespace nimbo
