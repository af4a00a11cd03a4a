// The GL path backend: its callback table, its creation and its teardown.
#include "runtime/graphics/path/GLPathBackend.h"

#include "runtime/graphics/path/GLPathBackendImpl.h"

namespace nimbo {

namespace pathgl {

// Frees what the backend still holds: the commands queued since the last flush, the clip layer's
// framebuffer and texture, both geometry buffers, and each texture not flagged kTextureNoDelete.
// The shared program set is released with m_shared after this body.
Backend::~Backend() {
    for (QueuedCommand& c : m_commands) c.release();
    if (m_clip) {
        if (m_clip->framebuffer) glApi().glDeleteFramebuffers(1, &m_clip->framebuffer);
        if (m_clip->texture) G::glDeleteTextures(m_clip->texture);
        delete m_clip;
    }
    if (m_vertexBuffer) G::glDeleteBuffers(m_vertexBuffer);
    if (m_indexBuffer) G::glDeleteBuffers(m_indexBuffer);
    for (const auto& [id, t] : m_textures)
        if (t.tex && !(t.flags & kTextureNoDelete)) G::glDeleteTextures(t.tex);
}

// Builds only the shared vertex shader and the vertex colour program, then the backend's own
// vertex and index buffers; false stops the renderer from being created.
bool Backend::create() {
    checkError("init");
    // The vertex colour program is built at once (unless another canvas built it), so that
    // a GL that cannot build the programs gives no renderer; the others when first drawn with.
    m_shared = sharedPrograms((m_flags & kPathAntialias) != 0, m_onScreen);
    // The vertex shader lives in the shared set, so a second backend of the same set finds it
    // built and skips this.
    if (!m_shared->vertShader && !buildVertexShader()) return false;
    ProgramSet::Program& first = m_shared->programs[kShaderVertexColour];
    // A program that failed before is not compiled again: its failed flag makes create fail at
    // once.
    if (!first.program && (first.failed || !buildProgram(kShaderVertexColour))) return false;
    checkError("uniform locations");
    m_vertexBuffer = G::glGenBuffers();
    m_indexBuffer = G::glGenBuffers();
    G::glFinish();
    checkError("create done");
    return true;
}

}  // namespace pathgl

namespace {

using pathgl::Backend;

// Every callback's user pointer is the Backend allocated in makeGLPathBackend, so this cast is the
// only way back to it.
Backend* self(void* user) { return static_cast<Backend*>(user); }

}  // namespace

unsigned pathFlushSerial() { return pathgl::g_flushSerial; }

RenderParams makeGLPathBackend(int flags, bool onScreen, GLuint framebuffer, GLuint stencilRenderbuffer) {
    RenderParams p;
    p.user = new Backend(flags, onScreen, framebuffer, stencilRenderbuffer);
    // The same flag chooses the antialiased program set in create, so the core and the shaders
    // agree on fringes.
    p.edgeAntiAlias = (flags & kPathAntialias) ? 1 : 0;
    // The table speaks in ints: create's bool becomes 1 or 0.
    p.create = [](void* u) { return self(u)->create() ? 1 : 0; };
    p.createTexture = [](void* u, int type, int w, int h, int flags, const unsigned char* data) {
        return self(u)->createTexture(type, w, h, flags, data);
    };
    p.deleteTexture = [](void* u, int id) { self(u)->deleteTexture(id); };
    // The third argument is ignored; only width and height are kept in m_view.
    p.viewport = [](void* u, int w, int h, float) { self(u)->viewport(w, h); };
    p.flush = [](void* u, int flipY) { self(u)->flush(flipY); };
    p.discard = [](void* u) { self(u)->resetFrame(); };
    p.stencilDirty = [](void* u) { self(u)->markStencilDirty(); };
    p.recordedBytes = [](void* u) { return self(u)->recordedBytes(); };
    p.fill = [](void* u, const Paint& paint, const CompositeState& composite, const Scissor& scissor, float fringe,
                const float bounds[4], const FlatPath* paths, int npaths, int fillRule) {
        self(u)->fill(paint, composite, scissor, fringe, bounds, paths, npaths, fillRule);
    };
    p.stroke = [](void* u, const Paint& paint, const CompositeState& composite, const Scissor& scissor, float fringe,
                  float width, const FlatPath* paths, int npaths) {
        self(u)->stroke(paint, composite, scissor, fringe, width, paths, npaths);
    };
    p.strokeCircle = [](void* u, const Paint& paint, const CompositeState& composite, float fringe, float cx, float cy,
                        float radius, float halfWidth) {
        self(u)->strokeCircle(paint, composite, fringe, cx, cy, radius, halfWidth);
    };
    p.clip = [](void* u, const CompositeState& composite, const FlatPath* paths, int npaths, int alone) {
        self(u)->clip(composite, paths, npaths, alone != 0);
    };
    p.restoreClip = [](void* u) { self(u)->restoreClip(); };
    p.text = [](void* u, TextCommand* command, const Paint& paint, const Scissor& scissor) {
        // A text command queues with no image command and an image command with no text one. The
        // destructor's release deletes whichever entries remain in m_commands.
        self(u)->queueCommand(pathgl::kCallText, command, nullptr, paint, scissor);
    };
    p.image = [](void* u, ImageCommand* command, const Paint& paint, const Scissor& scissor) {
        self(u)->queueCommand(pathgl::kCallImage, nullptr, command, paint, scissor);
    };
    // The only place the Backend is deleted; the table is unusable afterwards.
    p.destroy = [](void* u) { delete self(u); };
    return p;
}

}  // namespace nimbo
