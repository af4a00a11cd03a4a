#pragma once
// The shadow of one GL context's state: what the runtime bound and set in that context,
// kept so that the runtime reads its state back without querying GL, so that one recorded
// state can be applied over another (restoreAll), and so that the texture objects bound to
// texture units stay alive. Each GLContext owns one; `GLStateCache::current` is the cache
// of the current context.
//
// The cache changes only through the GLCalls wrappers (GLCalls.h) and the code that records
// for itself after a direct GL call; it never re-reads GL. Main thread only.
#include <cstdint>
#include <vector>

#include "runtime/graphics/gl/GLApi.h"

namespace nimbo {

class ScriptObject;

struct VertexAttribRecord {
    bool enabled = false;
    GLint size = 4;
    GLenum type = 0x1406;  // GL_FLOAT
    bool normalized = false;
    GLint stride = 0;
    std::uintptr_t pointer = 0;
    // The array buffer bound when the pointer was set, which it reads from; -1 when not
    // known (then the buffer bound at the time).
    std::int64_t buffer = -1;
};

// The texture objects bound to one texture unit, each holding a reference.
struct TextureUnitRecord {
    enum Slot { Texture2D, TextureCubeMap, Texture3D, Texture2DArray, SlotCount };
    ScriptObject* textures[SlotCount] = {};
};

class GLStateCache {
public:
    // The nine capabilities the cache records, in its order.
    enum Capability {
        Blend,
        CullFace,
        DepthTest,
        Dither,
        PolygonOffsetFill,
        SampleAlphaToCoverage,
        SampleCoverage,
        ScissorTest,
        StencilTest,
        CapabilityCount
    };
    enum Face { Front, Back };

    // GL's initial state; reads GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS from the current context.
    GLStateCache();
    // Drops the texture references; stops being current.
    ~GLStateCache();
    GLStateCache(const GLStateCache&) = delete;
    GLStateCache& operator=(const GLStateCache&) = delete;

    // The cache of the current context; none at start.
    static GLStateCache* current;

    // Reads GL_MAX_VERTEX_ATTRIBS and makes that many default attribute records.
    void initVertexAttribs();

    // Makes `cache` current. With apply, first sends GL the difference from the current
    // cache (restoreAll). Nothing when it is current already.
    static void bind(GLStateCache* cache, bool apply);
    // Sends GL the state of `next` where the steps below compare it with `previous`.
    static void restoreAll(const GLStateCache& next, const GLStateCache& previous);
    static void applyCapabilities(const GLStateCache& next, const GLStateCache& previous);

    // In the current cache: the texture object for the active unit under the recorded
    // texture target (2D, cube map, 3D, 2D array; other targets: nothing). Takes a
    // reference and drops the previous one.
    static void setTextureBinding(ScriptObject* texture);
    // In the current cache: every unit slot holding the object drops it.
    static void releaseTexture(ScriptObject* texture);
    // In the current cache; enums other than the nine capabilities are ignored.
    static void recordEnable(GLenum capability);
    static void recordDisable(GLenum capability);
    // GL_FRONT, GL_BACK or GL_FRONT_AND_BACK; other faces are ignored.
    static void recordStencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask);
    static void recordStencilOpSeparate(GLenum face, GLenum fail, GLenum depthFail, GLenum pass);
    static void recordStencilMaskSeparate(GLenum face, GLuint mask);

    // The capability index of a GL enum, or -1.
    static int capabilityIndex(GLenum capability);
    bool isEnabled(GLenum capability) const;
    // The texture object bound on `unit` for a target (GL_TEXTURE_2D, ...), or none.
    ScriptObject* boundTexture(int unit, GLenum target) const;

    GLint activeTexture = 0;
    GLuint arrayBuffer = 0;
    GLuint elementArrayBuffer = 0;
    GLuint framebuffer = 0;
    GLuint renderbuffer = 0;
    GLenum textureTarget = 0;
    GLuint texture = 0;
    // The unit that last binding was made on; -1 when not known (then the active unit).
    GLint textureUnit = -1;
    GLuint program = 0;
    bool capabilities[CapabilityCount] = {false, false, false, true, false, false, false, false, false};
    GLenum blendSrcRGB;
    GLenum blendSrcAlpha;
    GLenum blendDstRGB;
    GLenum blendDstAlpha;
    GLenum stencilFunc[2];
    GLint stencilRef[2] = {0, 0};
    GLuint stencilValueMask[2] = {0xffffffffu, 0xffffffffu};
    GLuint stencilWriteMask[2] = {0xffffffffu, 0xffffffffu};
    GLenum stencilFail[2];
    GLenum stencilDepthFail[2];
    GLenum stencilPass[2];
    GLfloat clearColor[4] = {0, 0, 0, 0};
    bool colorMask[4] = {true, true, true, true};
    GLint scissorBox[4] = {0, 0, -1, -1};
    GLint viewport[4] = {0, 0, -1, -1};
    GLint maxVertexAttribs = 0;
    std::vector<VertexAttribRecord> vertexAttribs;
    GLenum cullFaceMode;
    GLenum frontFace;
    GLint packAlignment = 4;
    GLint unpackAlignment = 4;
    bool unpackFlipY = false;
    GLint maxTextureUnits = 0;
    std::vector<TextureUnitRecord> textureUnits;
};

}  // namespace nimbo
