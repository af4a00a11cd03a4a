#include "runtime/graphics/path/GLPathBackend.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include "runtime/core/foundation/Log.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/path/PathContext.h"

namespace nimbo {

namespace {

namespace G = GLCalls;

// Colour fills are convex fills in plain colours whose colour comes with each vertex: any
// run of them is one call, drawn path by path in one list of triangles.
// Circle strokes are whole circles stroked in a plain colour, each a few triangles whose
// pixels compute their coverage from their distance to the circle's centre. A cover is an
// opaque plain colour over the whole view (a game's background fill), drawn as a clear of
// the viewport: a software GL clears memory many times faster than it shades pixels.
enum CallType : int { kCallFill = 1, kCallConvexFill = 2, kCallStroke = 3, kCallClip = 5, kCallRestoreClip = 6,
                      kCallText = 7, kCallImage = 8, kCallColourFill = 9, kCallCircleStroke = 10, kCallCover = 11 };

// Each shader type is a program of its own (the type fixed when it is compiled), so that a
// software GL runs only the type's own work for each pixel. Colour paints the paint's plain
// colour (strokes, stencil fills), open colour the same without a scissor (it reads neither
// the place nor the vertex colour, so the GL interpolates less for every triangle and
// pixel); vertex colour paints the colour of the vertices alone,
// their antialiased coverage already in it (colour fills): it has no uniforms, discards
// nothing and lets the GL write whole opaque blocks without reading the target. Circle
// stroke paints the plain colour times the coverage of a circle's band.
enum ShaderType : int { kShaderGradient = 0, kShaderImage = 1, kShaderStencil = 2, kShaderTriangles = 3,
                        kShaderRamp = 4, kShaderText = 5, kShaderLayer = 6, kShaderColour = 7,
                        kShaderVertexColour = 8, kShaderOpenColour = 9, kShaderCircleStroke = 10,
                        kShaderTypeCount = 11 };

// A circle stroke's outline: circles whose band reaches at most this far from the centre
// are drawn as a square around it; larger ones as a band of a polygon outside the circle's
// band and a polygon inside it, with sides enough that neither strays more than the slack
// from the band, so that few pixels outside the stroke are shaded.
constexpr float kCircleSquareReach = 32.0f;
constexpr float kCircleSlack = 4.0f;
constexpr int kCircleMaxSides = 64;
constexpr float kPi = std::numbers::pi_v<float>;

// Indexed draws address vertices with 16 bits from a call's first vertex; a call spanning
// more is drawn path by path without indices.
constexpr int kMaxIndexedSpan = 65536;

// The vertex attributes of the program.
enum Attribute : GLuint { kAttribVertex = 0, kAttribTexCoord = 1, kAttribColour = 2 };

const char* kShaderHeader = "#version 100\n#define UNIFORMARRAY_SIZE 11\n\n";

const char* kVertexShader = R"(
uniform vec2 viewSize;
uniform int flipY;
attribute vec2 vertex;
attribute vec2 tcoord;
attribute vec4 colour;
varying vec2 ftcoord;
varying vec2 fpos;
varying vec4 fcolour;
void main(void) {
    ftcoord = tcoord;
    fpos = vertex;
    fcolour = colour;
#ifdef ON_SCREEN
    float y = 1.0 - 2.0 * vertex.y / viewSize.y;
#else
    float y = 2.0 * vertex.y / viewSize.y - 1.0;
#endif
    if (flipY > 0) y = -y;
    gl_Position = vec4(2.0 * vertex.x / viewSize.x - 1.0, y, 0.0, 1.0);
}
)";

const char* kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform vec4 frag[UNIFORMARRAY_SIZE];
uniform sampler2D tex;
varying vec2 ftcoord;
varying vec2 fpos;
varying vec4 fcolour;  // premultiplied; white where the uniforms carry the whole paint
#define scissorMat mat3(frag[0].xyz, frag[1].xyz, frag[2].xyz)
#define paintMat mat3(frag[3].xyz, frag[4].xyz, frag[5].xyz)
#define innerCol frag[6]
#define outerCol frag[7]
#define scissorExt frag[8].xy
#define scissorScale frag[8].zw
#define extent frag[9].xy
#define radius frag[9].z
#define feather frag[9].w
#define strokeMult frag[10].x
#define strokeThr frag[10].y
#define texType int(frag[10].z)

float sdroundrect(vec2 pt, vec2 ext, float rad) {
    vec2 ext2 = ext - vec2(rad, rad);
    vec2 d = abs(pt) - ext2;
    return min(max(d.x, d.y), 0.0) + length(max(d, 0.0)) - rad;
}

float scissorMask(vec2 p) {
    vec2 sc = abs((scissorMat * vec3(p, 1.0)).xy) - scissorExt;
    sc = vec2(0.5, 0.5) - sc * scissorScale;
    return clamp(sc.x, 0.0, 1.0) * clamp(sc.y, 0.0, 1.0);
}

vec4 texel(vec2 uv) {
    vec4 color = texture2D(tex, uv);
    if (texType == 1) color = vec4(color.xyz * color.w, color.w);
    if (texType == 2) color = vec4(color.x);
    return color;
}

// Only the types that paint path edges compute their coverage (and may discard by it): a
// program that never discards lets the GL skip work for the pixels it covers whole.
#if type == 0 || type == 1 || type == 4 || type == 7 || type == 9
#define EDGE_COVERAGE 1
#endif

void main(void) {
#if type == 8
    gl_FragColor = fcolour;
#elif type == 9
    // A plain colour without a scissor (strokes, stencil covers): the colour times the
    // edge coverage. The GL then interpolates the texture coordinates alone.
#if defined(EDGE_AA)
    float strokeAlpha = min(1.0, (1.0 - abs(ftcoord.x * 2.0 - 1.0)) * strokeMult) * min(1.0, ftcoord.y);
    if (strokeAlpha < strokeThr) discard;
    gl_FragColor = innerCol * strokeAlpha;
#else
    gl_FragColor = innerCol;
#endif
#elif type == 10
    // A circle's stroke: the texture coordinates are the place relative to the circle's
    // centre, and the vertex colour carries the circle's radius and the band's half width
    // with half a fringe, all in fringe widths. The coverage falls from 1 to 0 across the
    // fringe at either edge of the band. Pixels off the band are left as they are, also
    // under blendings that would change them with a transparent colour.
    float coverage = clamp(fcolour.y - abs(length(ftcoord) - fcolour.x), 0.0, 1.0);
    if (coverage <= 0.0) discard;
    gl_FragColor = innerCol * coverage;
#elif type == 5 || type == 6
    // Text and image quads, and the clip layer: the texture times the alpha that comes
    // with the vertices. The core sets no scissor on them (clips go through the layer).
    gl_FragColor = texture2D(tex, ftcoord) * fcolour;
#else
    vec4 result;
    float scissor = scissorMask(fpos);
#if defined(EDGE_AA) && defined(EDGE_COVERAGE)
    float strokeAlpha = min(1.0, (1.0 - abs(ftcoord.x * 2.0 - 1.0)) * strokeMult) * min(1.0, ftcoord.y);
    if (strokeAlpha < strokeThr) discard;
#else
    float strokeAlpha = 1.0;
#endif
    if (type == 0) {
        vec2 pt = (paintMat * vec3(fpos, 1.0)).xy;
        float d = clamp((sdroundrect(pt, extent, radius) + feather * 0.5) / feather, 0.0, 1.0);
        result = mix(innerCol, outerCol, d) * strokeAlpha * scissor;
    } else if (type == 1) {
        vec2 pt = (paintMat * vec3(fpos, 1.0)).xy / extent;
        result = texel(pt) * innerCol * strokeAlpha * scissor;
    } else if (type == 2) {
        result = vec4(1.0, 1.0, 1.0, 1.0);
    } else if (type == 3) {
        result = texel(ftcoord) * scissor * innerCol;
    } else if (type == 4) {
        // The largest t whose circle, between (c0, r0) and (c1, r1), passes through the point
        // with a radius of at least 0; no such circle leaves the point unpainted.
        vec2 pt = (paintMat * vec3(fpos, 1.0)).xy;
        vec2 c0 = frag[9].xy;
        float r0 = frag[9].z;
        vec2 cd = frag[7].xy - c0;
        float dr = frag[7].z - r0;
        vec2 pd = pt - c0;
        float a = dot(cd, cd) - dr * dr;
        float b = dot(pd, cd) + r0 * dr;
        float c = dot(pd, pd) - r0 * r0;
        float t = 0.0;
        bool painted = true;
        if (abs(a) < 1e-6) {
            painted = abs(b) > 1e-6;
            if (painted) t = c / (2.0 * b);
            painted = painted && r0 + t * dr >= 0.0;
        } else {
            float disc = b * b - a * c;
            painted = disc >= 0.0;
            if (painted) {
                float root = sqrt(disc);
                float hi = max((b + root) / a, (b - root) / a);
                float lo = min((b + root) / a, (b - root) / a);
                if (r0 + hi * dr >= 0.0) t = hi;
                else if (r0 + lo * dr >= 0.0) t = lo;
                else painted = false;
            }
        }
        t = clamp(t, 0.0, 1.0);
        result = painted ? texel(vec2(t, 0.5)) * innerCol * strokeAlpha * scissor : vec4(0.0);
    } else {
        result = innerCol * strokeAlpha * scissor;
    }
    gl_FragColor = result * fcolour;
#endif
}
)";

struct Texture {
    int id = 0;
    GLuint tex = 0;
    int width = 0, height = 0, type = 0, flags = 0;
};

// A vertex's colour, premultiplied.
struct Colour {
    float r, g, b, a;
};
constexpr Colour kWhite = {1, 1, 1, 1};

struct Call {
    int type = 0;
    int fillRule = kFillNonZero;
    int image = 0;  // texture id; for text and image calls the index of the command
    int pathOffset = 0, pathCount = 0;
    int triangleOffset = 0, triangleCount = 0;
    int uniformOffset = 0;  // index of the first uniform block
    GLenum blend[4] = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    int fillIndexOffset = 0, fillIndexCount = 0;
    int strokeIndexOffset = 0, strokeIndexCount = 0;
    int indexBudget = 0;
    int vertexBase = 0;  // indices count from this vertex
    bool perPath = false;  // too many vertices for 16-bit indices: drawn path by path
    // Colour fills whose every pixel is replaced (opaque colours without a fringe drawn
    // over the target): drawn with blending off, the GL does not read the target.
    bool opaque = false;
    // Strokes in an opaque paint whose colour depends only on the place: where the stroke
    // overlaps itself, drawing a pixel again gives the same colour, so it needs no stencil.
    bool overlapsHarmless = false;
    // Text and image quads: the texture, the quad's alpha, and for the first call of a run
    // of quads drawn as one, the run's call count (0 for the others and for no quad).
    GLuint texture = 0;
    float alpha = 1;
    int runLength = 0;
    // Quads whose texels fall one to one on whole pixels: sampled without filtering.
    bool texelsOnPixels = false;
};

struct Path {
    bool reversed = false;  // the fan runs against the direction the path was drawn in
    int fillIndexOffset = 0, fillCount = 0;
    int strokeIndexOffset = 0, strokeCount = 0;
    int fillVertexOffset = 0, strokeVertexOffset = 0;
};

struct FragUniforms {
    float scissorMat[12];
    float paintMat[12];
    float innerCol[4];
    float outerCol[4];
    float scissorExt[2];
    float scissorScale[2];
    float extent[2];
    float radius;
    float feather;
    float strokeMult;
    float strokeThr;
    float texType;
    float type;
};
static_assert(sizeof(FragUniforms) == 44 * sizeof(float));

struct ClipTarget {
    GLuint framebuffer = 0;
    GLuint texture = 0;
    int width = 0, height = 0;
    bool active = false;
    bool dirty = false;
    int quadOffset = -1;
};

struct QueuedCommand {
    TextCommand* text = nullptr;
    ImageCommand* image = nullptr;
    void release() {
        delete text;
        delete image;
        text = nullptr;
        image = nullptr;
    }
};

void xformToMat3x4(float* m3, const float* t) {
    m3[0] = t[0]; m3[1] = t[1]; m3[2] = 0; m3[3] = 0;
    m3[4] = t[2]; m3[5] = t[3]; m3[6] = 0; m3[7] = 0;
    m3[8] = t[4]; m3[9] = t[5]; m3[10] = 1; m3[11] = 0;
}

void premultiplied(float* out, const float* c) {
    out[0] = c[0] * c[3];
    out[1] = c[1] * c[3];
    out[2] = c[2] * c[3];
    out[3] = c[3];
}

// The share of a fill's pixel that an antialiased edge vertex covers, from its texture
// coordinates: it falls from 1 on the path to 0 one fringe outside. Linear between a
// convex fill's vertices, so the GL's interpolation of it gives the coverage of each pixel.
float fringeCoverage(const Vertex& v) {
    return std::min(1.0f, 1.0f - std::fabs(v.s * 2.0f - 1.0f)) * std::min(1.0f, v.t);
}

bool wholeNumber(float v) { return std::fabs(v - std::nearbyint(v)) < 1e-3f; }

// Whether the quad, in target pixels, is an axis-aligned rectangle on whole pixels that
// shows its texels one to one: every pixel centre then falls on a texel centre, where
// filtered and unfiltered sampling give the same colour.
bool texelsOnPixels(const TexturedQuad& q) {
    if (q.textureWidth <= 0 || q.textureHeight <= 0) return false;
    const float* c = q.corners;  // bottom-left, top-left, bottom-right, top-right
    if (c[0] != c[2] || c[4] != c[6] || c[1] != c[5] || c[3] != c[7]) return false;
    for (int i = 0; i < 8; ++i)
        if (!wholeNumber(c[i])) return false;
    const float w = q.ds * static_cast<float>(q.textureWidth), h = q.dt * static_cast<float>(q.textureHeight);
    return std::fabs(std::fabs(c[4] - c[0]) - std::fabs(w)) < 1e-3f &&
           std::fabs(std::fabs(c[1] - c[3]) - std::fabs(h)) < 1e-3f &&
           wholeNumber(q.s0 * static_cast<float>(q.textureWidth)) &&
           wholeNumber(q.t0 * static_cast<float>(q.textureHeight));
}

GLenum blendFactor(int bit) {
    switch (bit) {
    case kBlendZero: return GL_ZERO;
    case kBlendOne: return GL_ONE;
    case kBlendSrcColour: return GL_SRC_COLOR;
    case kBlendOneMinusSrcColour: return GL_ONE_MINUS_SRC_COLOR;
    case kBlendDstColour: return GL_DST_COLOR;
    case kBlendOneMinusDstColour: return GL_ONE_MINUS_DST_COLOR;
    case kBlendSrcAlpha: return GL_SRC_ALPHA;
    case kBlendOneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDstAlpha: return GL_DST_ALPHA;
    case kBlendOneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case kBlendSrcAlphaSaturate: return GL_SRC_ALPHA_SATURATE;
    default: return GL_INVALID_ENUM;
    }
}

void blendFactors(GLenum* out, const CompositeState& c) {
    out[0] = blendFactor(c.srcRGB);
    out[1] = blendFactor(c.dstRGB);
    out[2] = blendFactor(c.srcAlpha);
    out[3] = blendFactor(c.dstAlpha);
    if (out[0] == GL_INVALID_ENUM || out[1] == GL_INVALID_ENUM || out[2] == GL_INVALID_ENUM ||
        out[3] == GL_INVALID_ENUM) {
        out[0] = GL_ONE;
        out[1] = GL_ONE_MINUS_SRC_ALPHA;
        out[2] = GL_ONE;
        out[3] = GL_ONE_MINUS_SRC_ALPHA;
    }
}

bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

unsigned g_flushSerial = 0;

class Backend {
public:
    Backend(int flags, bool onScreen, GLuint framebuffer, GLuint stencil)
        : m_flags(flags),
          m_onScreen(onScreen),
          m_frontFace(onScreen ? GL_CCW : GL_CW),
          m_framebuffer(framebuffer),
          m_stencilRenderbuffer(stencil) {}
    ~Backend();

    bool create();
    int createTexture(int type, int w, int h, int flags, const unsigned char* data);
    void deleteTexture(int id);
    void viewport(int w, int h) {
        m_view[0] = static_cast<float>(w);
        m_view[1] = static_cast<float>(h);
    }
    void fill(const Paint& paint, const CompositeState& composite, const Scissor& scissor, float fringe,
              const float bounds[4], const FlatPath* paths, int npaths, int fillRule);
    void stroke(const Paint& paint, const CompositeState& composite, const Scissor& scissor, float fringe,
                float strokeWidth, const FlatPath* paths, int npaths);
    void strokeCircle(const Paint& paint, const CompositeState& composite, float fringe, float cx, float cy,
                      float radius, float halfWidth);
    void clip(const CompositeState& composite, const FlatPath* paths, int npaths);
    void restoreClip();
    void queueCommand(int type, TextCommand* text, ImageCommand* image, const Paint& paint, const Scissor& scissor);
    void flush(int flipY);
    void markStencilDirty() { m_stencilDirty = true; }

private:
    void checkError(const char* label);
    bool buildVertexShader();
    bool buildProgram(int type);
    // Makes the program of the shader type current, set up for this flush; false when it
    // cannot be built.
    bool useProgram(int type);
    Texture* findTexture(int id);
    void convertPaint(FragUniforms& frag, const Paint& paint, const Scissor& scissor, float width, float fringe,
                      float strokeThr);
    void setUniforms(int uniformOffset, int image, bool withTexture);
    void bindTexture(GLuint tex);
    void setStencilMask(GLuint mask);
    void setStencilFunc(GLenum func, GLint ref, GLuint mask);
    void setBlend(const GLenum* blend);
    void setBlendEnabled(bool enabled);
    void pointAttributes(int base);
    // Gives the buffer bound to target room for `bytes`, keeping its storage from flush to
    // flush: new storage costs the GL an allocation and a clear of every byte.
    void reserveBuffer(GLenum target, std::size_t& capacity, std::size_t bytes);
    void drawArrays(GLenum mode, int first, int count);
    void drawIndexed(const Call& call, GLenum mode, int offset, int count);
    void drawFills(const Call& call);
    // The stencil operations of a fill's fans: counting windings by facing (turned round
    // for a fan that runs against its path) or flipping the parity.
    void setFanStencil(int fillRule, bool reversed);
    void drawFringes(const Call& call);
    void finishLastCall();
    void finishColourFill(Call& call);
    int appendVertices(int count);
    // Room for `more` indices, growing the storage by at least half again: calls reserve
    // their indices one after another, many times a frame.
    void reserveIndices(std::size_t more);
    bool fitsIndexed(const Call& call, int extraVertices) const;
    bool mergesWithLast(int type, const Paint& paint, const CompositeState& composite, const Scissor& scissor,
                        float fringe, float strokeWidth, int extraVertices, bool opaque = false) const;
    // Copies count vertices to offset and advances it; gives the first one's index.
    int copyVertices(const Vertex* source, int count, int& offset);
    void addPaintCall(Call& call, const Paint& paint, const CompositeState& composite, const Scissor& scissor,
                      float fringe, float strokeWidth);
    void drawFill(const Call& call);
    void drawConvexFill(const Call& call);
    void drawStroke(const Call& call);
    void drawClipCall(const Call& call);
    // Sets the stencil where every clip on the stack covers the target.
    void stencilClips();
    void drawRestoreCall();
    void drawColourFill(const Call& call);
    void drawCircleStrokes(const Call& call);
    void drawCover(const Call& call);
    // Asks every text and image command for its quad, before anything is drawn (texture
    // uploads between draws make the GL wait), and joins consecutive quads that draw alike.
    void prepareQuads();
    void drawQuadRun(const Call& call);
    void applyClip();
    void clearLayer();
    void ensureClipTarget();
    void resetFrame();
    void markDirty() {
        if (m_clip && m_clip->active) m_clip->dirty = true;
    }

    int m_flags;
    bool m_onScreen;
    GLenum m_frontFace;
    GLuint m_framebuffer, m_stencilRenderbuffer;

    struct Program {
        GLuint program = 0, fragShader = 0;
        GLint locViewSize = -1, locTex = -1, locFrag = -1, locFlipY = -1;
        unsigned setUpInFlush = 0;  // the flush whose view and flip it has
        bool failed = false;
    };
    GLuint m_vertShader = 0;
    Program m_programs[kShaderTypeCount];
    int m_currentProgram = -1;
    float m_view[2] = {0, 0};
    std::vector<Texture> m_textures;
    int m_lastTextureId = 0;
    GLuint m_vertexBuffer = 0, m_indexBuffer = 0;
    std::size_t m_vertexBufferBytes = 0, m_indexBufferBytes = 0;  // the sizes of their storage

    std::vector<Call> m_calls;
    std::vector<Path> m_paths;
    std::vector<Vertex> m_vertices;
    std::vector<Colour> m_colours;  // one per vertex
    std::vector<GLushort> m_indices;
    std::vector<FragUniforms> m_uniforms;
    int m_unfinished = -1;  // the last call, when its indices are still to be built

    GLuint m_boundTexture = 0;
    GLuint m_stencilMask = 0xffffffff;
    GLenum m_stencilFunc = GL_ALWAYS;
    GLint m_stencilFuncRef = 0;
    GLuint m_stencilFuncMask = 0xffffffff;
    GLenum m_blendFunc[4] = {GL_INVALID_ENUM, GL_INVALID_ENUM, GL_INVALID_ENUM, GL_INVALID_ENUM};
    bool m_blendEnabled = true;
    int m_attribBase = 0;
    std::uintptr_t m_colourBytes = 0;  // where the colours start in the vertex buffer
    int m_flipY = 0;
    bool m_unitIsPixel = false;  // the viewport shows one unit of the view as one pixel
    GLint m_glViewport[4] = {0, 0, 0, 0};  // the GL's viewport at the flush
    int m_clipCalls = 0;  // clips recorded since the last flush
    // The target's stencil may not be zero. Stencil fills and stencil strokes need it zero
    // (and leave it so); a masked clear of the stencil beside the depth costs a software GL
    // a pass over every pixel, so it is cleared only for frames that use it.
    bool m_stencilDirty = false;

    ClipTarget* m_clip = nullptr;
    std::vector<Call> m_clipStack;
    std::vector<QueuedCommand> m_commands;

    Paint m_lastPaint{};
    CompositeState m_lastComposite{};
    Scissor m_lastScissor{};
    float m_lastFringe = 0;
    float m_lastStrokeWidth = 0;
    float m_mergedBounds[4] = {0, 0, 0, 0};
};

Backend::~Backend() {
    for (QueuedCommand& c : m_commands) c.release();
    if (m_clip) {
        if (m_clip->framebuffer) glApi().glDeleteFramebuffers(1, &m_clip->framebuffer);
        if (m_clip->texture) G::glDeleteTextures(m_clip->texture);
        delete m_clip;
    }
    for (Program& p : m_programs) {
        if (p.program) G::glDeleteProgram(p.program);
        if (p.fragShader) G::glDeleteShader(p.fragShader);
    }
    if (m_vertShader) G::glDeleteShader(m_vertShader);
    if (m_vertexBuffer) G::glDeleteBuffers(m_vertexBuffer);
    if (m_indexBuffer) G::glDeleteBuffers(m_indexBuffer);
    for (Texture& t : m_textures)
        if (t.tex && !(t.flags & kTextureNoDelete)) G::glDeleteTextures(t.tex);
}

void Backend::checkError(const char* label) {
    if (!(m_flags & kPathErrorChecks)) return;
    GLenum err = G::glGetError();
    if (err != GL_NO_ERROR) Log::print(Log::Error, "Error %08x after %s\n", err, label);
}

bool Backend::buildVertexShader() {
    const char* aa = (m_flags & kPathAntialias) ? "#define EDGE_AA 1\n" : "";
    const char* screen = m_onScreen ? "#define ON_SCREEN 1\n" : "";
    GLuint vert = G::glCreateShader(GL_VERTEX_SHADER);
    const char* vsrc[4] = {kShaderHeader, aa, screen, kVertexShader};
    G::glShaderSource(vert, 4, vsrc);
    GLint status = 0;
    G::glCompileShader(vert);
    G::glGetShaderiv(vert, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        Log::print(Log::Error, "Shader %s/%s error:\n%s\n", "shader", "vert", getShaderInfoLog(vert).c_str());
        G::glDeleteShader(vert);
        return false;
    }
    m_vertShader = vert;
    return true;
}

bool Backend::buildProgram(int type) {
    const char* aa = (m_flags & kPathAntialias) ? "#define EDGE_AA 1\n" : "";
    const std::string typeDefine = "#define type " + std::to_string(type) + "\n";
    GLuint program = G::glCreateProgram();
    GLuint frag = G::glCreateShader(GL_FRAGMENT_SHADER);
    const char* fsrc[4] = {kShaderHeader, aa, typeDefine.c_str(), kFragmentShader};
    G::glShaderSource(frag, 4, fsrc);

    auto fail = [&]() {
        G::glDeleteShader(frag);
        G::glDeleteProgram(program);
        return false;
    };
    GLint status = 0;
    G::glCompileShader(frag);
    G::glGetShaderiv(frag, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        Log::print(Log::Error, "Shader %s/%s error:\n%s\n", "shader", "frag", getShaderInfoLog(frag).c_str());
        return fail();
    }
    G::glAttachShader(program, m_vertShader);
    G::glAttachShader(program, frag);
    G::glBindAttribLocation(program, kAttribVertex, "vertex");
    G::glBindAttribLocation(program, kAttribTexCoord, "tcoord");
    G::glBindAttribLocation(program, kAttribColour, "colour");
    G::glLinkProgram(program);
    G::glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        Log::print(Log::Error, "Program %s error:\n%s\n", "shader", getProgramInfoLog(program).c_str());
        return fail();
    }
    Program& p = m_programs[type];
    p.program = program;
    p.fragShader = frag;
    p.locViewSize = G::glGetUniformLocation(program, "viewSize");
    p.locTex = G::glGetUniformLocation(program, "tex");
    p.locFlipY = G::glGetUniformLocation(program, "flipY");
    p.locFrag = G::glGetUniformLocation(program, "frag");
    return true;
}

bool Backend::useProgram(int type) {
    if (type < 0 || type >= kShaderTypeCount) type = kShaderGradient;
    Program& p = m_programs[type];
    if (!p.program && !p.failed) p.failed = !buildProgram(type);
    if (p.failed) {
        G::glUseProgram(0);
        m_currentProgram = -1;
        return false;
    }
    if (m_currentProgram != type) {
        G::glUseProgram(p.program);
        m_currentProgram = type;
    }
    if (p.setUpInFlush != g_flushSerial) {
        p.setUpInFlush = g_flushSerial;
        G::glUniform1i(p.locTex, 0);
        G::glUniform2fv(p.locViewSize, 1, m_view);
        G::glUniform1i(p.locFlipY, m_flipY);
    }
    return true;
}

bool Backend::create() {
    checkError("init");
    // The vertex colour program is built at once, so that a GL that cannot build the
    // programs gives no renderer; the others when first drawn with.
    if (!buildVertexShader() || !buildProgram(kShaderVertexColour)) return false;
    checkError("uniform locations");
    m_vertexBuffer = G::glGenBuffers();
    m_indexBuffer = G::glGenBuffers();
    G::glFinish();
    checkError("create done");
    return true;
}

Texture* Backend::findTexture(int id) {
    if (id == 0) return nullptr;
    for (Texture& t : m_textures)
        if (t.id == id) return &t;
    return nullptr;
}

int Backend::createTexture(int type, int w, int h, int flags, const unsigned char* data) {
    Texture* tex = nullptr;
    for (Texture& t : m_textures)
        if (t.id == 0) {
            tex = &t;
            break;
        }
    if (!tex) {
        try {
            if (m_textures.size() == m_textures.capacity())
                m_textures.reserve(std::max(m_textures.size() + 1, std::size_t{4}) + m_textures.capacity() / 2);
            m_textures.emplace_back();
        } catch (const std::bad_alloc&) {
            return 0;
        }
        tex = &m_textures.back();
    }
    *tex = Texture{};
    if (!powerOfTwo(w) || !powerOfTwo(h)) {
        if (flags & (kTextureRepeatX | kTextureRepeatY)) {
            Log::print(Log::Warning, "Repeat X/Y is not supported for non power-of-two textures (%d x %d)\n", w, h);
            flags &= ~(kTextureRepeatX | kTextureRepeatY);
        }
        if (flags & kTextureGenerateMipmaps) {
            Log::print(Log::Warning, "Mip-maps is not support for non power-of-two textures (%d x %d)\n", w, h);
            flags &= ~kTextureGenerateMipmaps;
        }
    }
    tex->tex = G::glGenTextures();
    tex->width = w;
    tex->height = h;
    tex->type = type;
    tex->flags = flags;
    tex->id = ++m_lastTextureId;
    G::glBindTexture(GL_TEXTURE_2D, tex->tex);
    G::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLenum format = type == kTextureRGBA ? GL_RGBA : GL_LUMINANCE;
    G::glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), w, h, 0, format, GL_UNSIGNED_BYTE, data);
    bool nearest = flags & kTextureNearest;
    GLint minFilter = (flags & kTextureGenerateMipmaps) ? (nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR)
                                                         : (nearest ? GL_NEAREST : GL_LINEAR);
    G::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    G::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    G::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (flags & kTextureRepeatX) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    G::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (flags & kTextureRepeatY) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    G::glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (flags & kTextureGenerateMipmaps) G::glGenerateMipmap(GL_TEXTURE_2D);
    checkError("create tex");
    G::glBindTexture(GL_TEXTURE_2D, 0);
    m_boundTexture = 0;
    return tex->id;
}

void Backend::deleteTexture(int id) {
    Texture* tex = findTexture(id);
    if (!tex) return;
    if (tex->tex && !(tex->flags & kTextureNoDelete)) G::glDeleteTextures(tex->tex);
    if (m_boundTexture == tex->tex) m_boundTexture = 0;
    *tex = Texture{};
}

void Backend::convertPaint(FragUniforms& frag, const Paint& paint, const Scissor& scissor, float width, float fringe,
                           float strokeThr) {
    std::memset(&frag, 0, sizeof frag);
    premultiplied(frag.innerCol, paint.innerColour);
    premultiplied(frag.outerCol, paint.outerColour);
    if (scissor.extent[0] < -0.5f || scissor.extent[1] < -0.5f) {
        frag.scissorExt[0] = frag.scissorExt[1] = 1.0f;
        frag.scissorScale[0] = frag.scissorScale[1] = 1.0f;
    } else {
        float inv[6];
        const float* t = scissor.transform;
        transformInverse(inv, t);
        xformToMat3x4(frag.scissorMat, inv);
        frag.scissorExt[0] = scissor.extent[0];
        frag.scissorExt[1] = scissor.extent[1];
        frag.scissorScale[0] = std::sqrt(t[0] * t[0] + t[2] * t[2]) / fringe;
        frag.scissorScale[1] = std::sqrt(t[1] * t[1] + t[3] * t[3]) / fringe;
    }
    frag.extent[0] = paint.extent[0];
    frag.extent[1] = paint.extent[1];
    frag.strokeMult = (width * 0.5f + fringe * 0.5f) / fringe;
    frag.strokeThr = strokeThr;

    float inv[6];
    Texture* tex = paint.image ? findTexture(paint.image) : nullptr;
    if (tex) {
        float xform[6];
        std::memcpy(xform, paint.transform, sizeof xform);
        if (tex->flags & kTextureFlipY) {
            float m1[6], m2[6];
            transformTranslate(m1, 0.0f, frag.extent[1] * 0.5f);
            transformMultiply(m1, paint.transform);
            transformScale(m2, 1.0f, -1.0f);
            transformMultiply(m2, m1);
            transformTranslate(m1, 0.0f, -frag.extent[1] * 0.5f);
            transformMultiply(m1, m2);
            std::memcpy(xform, m1, sizeof xform);
        }
        if (paint.kind == static_cast<int>(PaintKind::RadialRamp)) {
            // The start circle in (extent, radius), the end circle in the outer colour,
            // which the ramp does not use.
            frag.type = kShaderRamp;
            frag.extent[0] = paint.circles[0];
            frag.extent[1] = paint.circles[1];
            frag.radius = paint.circles[2];
            frag.outerCol[0] = paint.circles[3];
            frag.outerCol[1] = paint.circles[4];
            frag.outerCol[2] = paint.circles[5];
            frag.outerCol[3] = 0;
            transformInverse(inv, paint.transform);
        } else {
            frag.type = kShaderImage;
            transformInverse(inv, xform);
        }
        if (tex->type == kTextureRGBA)
            frag.texType = (tex->flags & kTexturePremultiplied) ? 0.0f : 1.0f;
        else
            frag.texType = 2.0f;
    } else if (isColourPaint(paint)) {
        frag.type = hasScissor(scissor) ? kShaderColour : kShaderOpenColour;
    } else {
        frag.type = kShaderGradient;
        frag.radius = paint.radius;
        frag.feather = paint.feather;
        transformInverse(inv, paint.transform);
    }
    xformToMat3x4(frag.paintMat, inv);
}

void Backend::bindTexture(GLuint tex) {
    if (m_boundTexture != tex) {
        m_boundTexture = tex;
        G::glBindTexture(GL_TEXTURE_2D, tex);
    }
}

void Backend::setUniforms(int uniformOffset, int image, bool withTexture) {
    const FragUniforms& frag = m_uniforms[uniformOffset];
    if (useProgram(static_cast<int>(frag.type)) && m_programs[m_currentProgram].locFrag >= 0)
        G::glUniform4fv(m_programs[m_currentProgram].locFrag, 11, reinterpret_cast<const GLfloat*>(&frag));
    if (withTexture && image != 0) {
        Texture* tex = findTexture(image);
        bindTexture(tex ? tex->tex : 0);
        checkError("tex paint tex");
    } else {
        bindTexture(0);
    }
}

void Backend::setStencilMask(GLuint mask) {
    if (m_stencilMask != mask) {
        m_stencilMask = mask;
        G::glStencilMask(mask);
    }
}

void Backend::setStencilFunc(GLenum func, GLint ref, GLuint mask) {
    if (m_stencilFunc != func || m_stencilFuncRef != ref || m_stencilFuncMask != mask) {
        m_stencilFunc = func;
        m_stencilFuncRef = ref;
        m_stencilFuncMask = mask;
        G::glStencilFunc(func, ref, mask);
    }
}

void Backend::setBlendEnabled(bool enabled) {
    if (m_blendEnabled == enabled) return;
    m_blendEnabled = enabled;
    if (enabled)
        G::glEnable(GL_BLEND);
    else
        G::glDisable(GL_BLEND);
}

void Backend::setBlend(const GLenum* blend) {
    if (std::equal(blend, blend + 4, m_blendFunc)) return;
    std::copy(blend, blend + 4, m_blendFunc);
    G::glBlendFuncSeparate(blend[0], blend[1], blend[2], blend[3]);
}

void Backend::pointAttributes(int base) {
    m_attribBase = base;
    // Offsets into the bound buffer, made from integers (not by pointer arithmetic on null).
    const std::uintptr_t offset = static_cast<std::uintptr_t>(base) * sizeof(Vertex);
    G::glVertexAttribPointer(kAttribVertex, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offset));
    G::glVertexAttribPointer(kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                             reinterpret_cast<const void*>(offset + 2 * sizeof(float)));
    const std::uintptr_t colours = m_colourBytes + static_cast<std::uintptr_t>(base) * sizeof(Colour);
    G::glVertexAttribPointer(kAttribColour, 4, GL_FLOAT, GL_FALSE, sizeof(Colour), reinterpret_cast<const void*>(colours));
}

void Backend::reserveBuffer(GLenum target, std::size_t& capacity, std::size_t bytes) {
    constexpr std::size_t kMinimum = 64 * 1024;
    // Storage far larger than the frame needs (after one huge frame) is given back.
    const bool farTooLarge = capacity > kMinimum && bytes < capacity / 8;
    if (bytes <= capacity && !farTooLarge) return;
    capacity = std::max(bytes + bytes / 2, kMinimum);
    G::glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
}

void Backend::drawArrays(GLenum mode, int first, int count) {
    if (first < m_attribBase) pointAttributes(0);
    G::glDrawArrays(mode, first - m_attribBase, count);
}

void Backend::drawIndexed(const Call& call, GLenum mode, int offset, int count) {
    if (count <= 0) return;
    if (m_attribBase != call.vertexBase) pointAttributes(call.vertexBase);
    G::glDrawElements(mode, count, GL_UNSIGNED_SHORT,
                      reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset) * sizeof(GLushort)));
}

// The fans of a call's paths as triangles.
void Backend::drawFills(const Call& call) {
    if (!call.perPath) {
        drawIndexed(call, GL_TRIANGLES, call.fillIndexOffset, call.fillIndexCount);
        return;
    }
    // A fan that runs against its path's drawn direction counts the other way round.
    const bool counting = call.type == kCallFill || call.type == kCallClip;
    for (int i = 0; i < call.pathCount; ++i) {
        const Path& p = m_paths[call.pathOffset + i];
        if (p.fillCount <= 2) continue;
        if (counting && p.reversed) setFanStencil(call.fillRule, true);
        drawArrays(GL_TRIANGLE_FAN, p.fillVertexOffset, p.fillCount);
        if (counting && p.reversed) setFanStencil(call.fillRule, false);
    }
}

// The strips of a call's paths.
void Backend::drawFringes(const Call& call) {
    if (!call.perPath) {
        drawIndexed(call, GL_TRIANGLE_STRIP, call.strokeIndexOffset, call.strokeIndexCount);
        return;
    }
    for (int i = 0; i < call.pathCount; ++i) {
        const Path& p = m_paths[call.pathOffset + i];
        if (p.strokeCount > 0) drawArrays(GL_TRIANGLE_STRIP, p.strokeVertexOffset, p.strokeCount);
    }
}

int Backend::appendVertices(int count) {
    int offset = static_cast<int>(m_vertices.size());
    std::size_t needed = m_vertices.size() + count;
    if (needed > m_vertices.capacity()) {
        std::size_t capacity = std::max<std::size_t>(needed, 4096) + m_vertices.capacity() / 2;
        m_vertices.reserve(capacity);
        m_colours.reserve(capacity);
    }
    m_vertices.resize(needed);
    try {
        m_colours.resize(needed, kWhite);
    } catch (const std::bad_alloc&) {
        m_vertices.resize(offset);
        throw;
    }
    return offset;
}

void Backend::reserveIndices(std::size_t more) {
    if (m_indices.size() + more > m_indices.capacity())
        m_indices.reserve(std::max(m_indices.size() + more, m_indices.capacity() + m_indices.capacity() / 2));
}

// Whether the call's vertices, with `extraVertices` more, stay within 16-bit indices.
bool Backend::fitsIndexed(const Call& call, int extraVertices) const {
    return static_cast<int>(m_vertices.size()) + extraVertices - call.vertexBase <= kMaxIndexedSpan;
}

void Backend::finishLastCall() {
    if (m_unfinished < 0) return;
    Call& call = m_calls[m_unfinished];
    m_unfinished = -1;
    if (call.type == kCallColourFill) {
        finishColourFill(call);
        return;
    }
    if (call.type != kCallFill && call.type != kCallConvexFill && call.type != kCallStroke) return;

    int lastVertex = static_cast<int>(m_vertices.size());
    call.perPath = lastVertex - call.vertexBase > kMaxIndexedSpan;
    if (!call.perPath) {
        std::size_t reserve = call.type == kCallStroke ? call.indexBudget + 2 * call.pathCount : 2 * call.indexBudget;
        reserveIndices(reserve);
        auto index = [&](int v) { m_indices.push_back(static_cast<GLushort>(v - call.vertexBase)); };
        if (call.type != kCallStroke) {
            call.fillIndexOffset = static_cast<int>(m_indices.size());
            for (int i = 0; i < call.pathCount; ++i) {
                Path& p = m_paths[call.pathOffset + i];
                p.fillIndexOffset = static_cast<int>(m_indices.size());
                if (p.fillCount < 3) continue;
                // A reversed path's triangles are wound back to its drawn direction, so that
                // the stencil counts its winding as drawn (a convex fill draws them as they
                // face).
                const bool back = p.reversed && call.type == kCallFill;
                int f = p.fillVertexOffset;
                for (int k = 0; k + 2 < p.fillCount; ++k) {
                    index(f);
                    index(back ? f + 2 + k : f + 1 + k);
                    index(back ? f + 1 + k : f + 2 + k);
                }
                call.fillIndexCount += 3 * (p.fillCount - 2);
            }
        }
        // All strips of the call as one, joined by degenerate triangles. Every strip has an
        // even count, so each keeps its facing.
        call.strokeIndexOffset = static_cast<int>(m_indices.size());
        int stripPaths = 0, written = 0;
        for (int i = 0; i < call.pathCount; ++i)
            if (m_paths[call.pathOffset + i].strokeCount > 0) ++stripPaths;
        for (int i = 0; i < call.pathCount; ++i) {
            Path& p = m_paths[call.pathOffset + i];
            if (p.strokeCount <= 0) continue;
            p.strokeIndexOffset = static_cast<int>(m_indices.size());
            int first = p.strokeVertexOffset, last = first + p.strokeCount - 1;
            if (written > 0) {
                index(first);
                ++call.strokeIndexCount;
            }
            for (int k = 0; k < p.strokeCount; ++k) index(first + k);
            call.strokeIndexCount += p.strokeCount;
            if (++written < stripPaths) {
                index(last);
                ++call.strokeIndexCount;
            }
        }
    }
    if (call.type != kCallStroke) {
        // The cover quad over the merged bounds.
        const float* b = m_mergedBounds;
        int offset = appendVertices(6);
        Vertex* q = &m_vertices[offset];
        q[0] = {b[0], b[3], 0.5f, 1.0f};
        q[1] = {b[2], b[3], 0.5f, 1.0f};
        q[2] = {b[2], b[1], 0.5f, 1.0f};
        q[3] = {b[0], b[3], 0.5f, 1.0f};
        q[4] = {b[2], b[1], 0.5f, 1.0f};
        q[5] = {b[0], b[1], 0.5f, 1.0f};
        call.triangleOffset = offset;
        call.triangleCount = 6;
    }
}

// A colour fill's paths one after another, each its fan and then its fringe strip, as one
// list of triangles: drawn in one go, they give the pixels of the paths drawn one by one.
void Backend::finishColourFill(Call& call) {
    call.perPath = static_cast<int>(m_vertices.size()) - call.vertexBase > kMaxIndexedSpan;
    if (call.perPath) return;
    std::size_t reserve = 0;
    for (int i = 0; i < call.pathCount; ++i) {
        const Path& p = m_paths[call.pathOffset + i];
        reserve += 3 * (std::max(p.fillCount - 2, 0) + std::max(p.strokeCount - 2, 0));
    }
    reserveIndices(reserve);
    auto index = [&](int v) { m_indices.push_back(static_cast<GLushort>(v - call.vertexBase)); };
    call.fillIndexOffset = static_cast<int>(m_indices.size());
    for (int i = 0; i < call.pathCount; ++i) {
        const Path& p = m_paths[call.pathOffset + i];
        for (int f = p.fillVertexOffset, k = 0; k + 2 < p.fillCount; ++k) {
            index(f);
            index(f + 1 + k);
            index(f + 2 + k);
        }
        // A strip's odd triangles run the other way round, as the strip draws them.
        for (int f = p.strokeVertexOffset, k = 0; k + 2 < p.strokeCount; ++k) {
            index(f + k + (k & 1));
            index(f + k + 1 - (k & 1));
            index(f + k + 2);
        }
    }
    call.fillIndexCount = static_cast<int>(m_indices.size()) - call.fillIndexOffset;
}

// Whether a draw of the paint leaves the same pixels however often it covers them: an
// opaque colour drawn over the target.
bool paintsOpaque(const Paint& paint, const CompositeState& composite) {
    const CompositeState over = CompositeState::sourceOver();
    return paint.image == 0 && paint.innerColour[3] >= 1.0f && paint.outerColour[3] >= 1.0f &&
           std::memcmp(&composite, &over, sizeof over) == 0;
}

// Whether an opaque colour fill of one path replaces every pixel of a view of the size:
// its outline is the four corners of a box that holds the whole view. Corners count within
// the tolerance of whole-pixel rectangles, whose turned corners come off by rounding.
bool coversView(const FlatPath& path, const float view[2]) {
    constexpr float kSlack = 1e-3f;
    if (path.nfill != 4 || path.nstroke > 0 || !path.fill) return false;
    float box[4] = {path.fill[0].x, path.fill[0].y, path.fill[0].x, path.fill[0].y};
    for (int i = 1; i < 4; ++i) {
        box[0] = std::min(box[0], path.fill[i].x);
        box[1] = std::min(box[1], path.fill[i].y);
        box[2] = std::max(box[2], path.fill[i].x);
        box[3] = std::max(box[3], path.fill[i].y);
    }
    // A box beyond the numbers (a script's infinite rectangle) is left to the drawing.
    if (!std::isfinite(box[0]) || !std::isfinite(box[1]) || !std::isfinite(box[2]) || !std::isfinite(box[3]))
        return false;
    if (!(box[0] <= kSlack && box[1] <= kSlack && box[2] >= view[0] - kSlack && box[3] >= view[1] - kSlack))
        return false;
    unsigned corners = 0;
    for (int i = 0; i < 4; ++i) {
        const Vertex& v = path.fill[i];
        const bool left = v.x - box[0] <= kSlack, right = box[2] - v.x <= kSlack;
        const bool top = v.y - box[1] <= kSlack, bottom = box[3] - v.y <= kSlack;
        if (left == right || top == bottom) return false;
        corners |= 1u << ((right ? 1 : 0) + (bottom ? 2 : 0));
    }
    return corners == 0xf;
}

// Merged draws share one stencil and one set of uniforms, so only draws that give the same
// pixels merged as apart may merge: colour fills of one blending (each path is drawn whole
// before the next), and convex fills (no stencil) and strokes of one opaque paint, for
// strokes of one width (their antialiasing depends on it). Overlapping translucent draws
// of one call would composite their overlap once, and stencil fills must count their own
// windings.
bool Backend::mergesWithLast(int type, const Paint& paint, const CompositeState& composite, const Scissor& scissor,
                             float fringe, float strokeWidth, int extraVertices, bool opaque) const {
    if (m_unfinished < 0 || type == kCallFill) return false;
    const Call& last = m_calls[m_unfinished];
    if (type == kCallColourFill)
        return last.type == type && last.opaque == opaque &&
               std::memcmp(&composite, &m_lastComposite, sizeof composite) == 0 &&
               std::memcmp(&scissor, &m_lastScissor, sizeof scissor) == 0 && fringe == m_lastFringe &&
               fitsIndexed(last, extraVertices);
    // Circle strokes draw each circle's pixels once, one circle after the other, whatever
    // their paint's alpha; their colour is a uniform.
    if (type == kCallCircleStroke)
        return last.type == type && std::memcmp(&paint, &m_lastPaint, sizeof paint) == 0 &&
               std::memcmp(&composite, &m_lastComposite, sizeof composite) == 0 && fitsIndexed(last, extraVertices);
    if (!paintsOpaque(paint, composite)) return false;
    return last.type == type && std::memcmp(&paint, &m_lastPaint, sizeof paint) == 0 &&
           std::memcmp(&composite, &m_lastComposite, sizeof composite) == 0 &&
           std::memcmp(&scissor, &m_lastScissor, sizeof scissor) == 0 && fringe == m_lastFringe &&
           strokeWidth == m_lastStrokeWidth && fitsIndexed(last, extraVertices);
}

int Backend::copyVertices(const Vertex* source, int count, int& offset) {
    if (count <= 0) return 0;
    std::memcpy(&m_vertices[offset], source, sizeof(Vertex) * count);
    int at = offset;
    offset += count;
    return at;
}

void Backend::addPaintCall(Call& call, const Paint& paint, const CompositeState& composite, const Scissor& scissor,
                           float fringe, float strokeWidth) {
    call.image = paint.image;
    blendFactors(call.blend, composite);
    m_calls.push_back(call);
    m_unfinished = static_cast<int>(m_calls.size()) - 1;
    m_lastPaint = paint;
    m_lastComposite = composite;
    m_lastScissor = scissor;
    m_lastFringe = fringe;
    m_lastStrokeWidth = strokeWidth;
}

void Backend::fill(const Paint& paint, const CompositeState& composite, const Scissor& scissor, float fringe,
                   const float bounds[4], const FlatPath* paths, int npaths, int fillRule) {
    try {
        int type = (npaths == 1 && paths[0].convex) ? kCallConvexFill : kCallFill;
        const bool colourFill = type == kCallConvexFill && isColourPaint(paint) && !hasScissor(scissor);
        if (colourFill) type = kCallColourFill;
        int nverts = 0, fringeVerts = 0;
        for (int i = 0; i < npaths; ++i) {
            nverts += paths[i].nfill + paths[i].nstroke;
            fringeVerts += std::max(paths[i].nstroke, 0);
        }
        const bool opaque = colourFill && fringeVerts == 0 && paintsOpaque(paint, composite);
        if (opaque && npaths == 1 && m_clipCalls == 0 && coversView(paths[0], m_view)) {
            finishLastCall();
            Call call;
            call.type = kCallCover;
            call.opaque = true;
            call.uniformOffset = static_cast<int>(m_uniforms.size());
            FragUniforms frag;
            std::memset(&frag, 0, sizeof frag);
            premultiplied(frag.innerCol, paint.innerColour);
            m_uniforms.push_back(frag);
            m_calls.push_back(call);
            return;
        }
        int budget = nverts + 2 * npaths;
        bool merge = mergesWithLast(type, paint, composite, scissor, fringe, 0, nverts + 6, opaque);
        if (!merge) finishLastCall();

        // All fans first, then all fringes.
        int pathOffset = static_cast<int>(m_paths.size());
        m_paths.resize(m_paths.size() + npaths);
        int offset = appendVertices(nverts), base = offset;
        for (int i = 0; i < npaths; ++i) {
            Path& p = m_paths[pathOffset + i];
            p = Path{};
            p.reversed = paths[i].reversed;
            p.fillCount = std::max(paths[i].nfill, 0);
            p.fillVertexOffset = copyVertices(paths[i].fill, paths[i].nfill, offset);
        }
        for (int i = 0; i < npaths; ++i) {
            Path& p = m_paths[pathOffset + i];
            p.strokeCount = std::max(paths[i].nstroke, 0);
            p.strokeVertexOffset = copyVertices(paths[i].stroke, paths[i].nstroke, offset);
        }
        if (colourFill) {
            // The paths' fans take the colour, their fringes the colour times their coverage.
            Colour colour;
            premultiplied(&colour.r, paint.innerColour);
            const bool antialiased = m_flags & kPathAntialias;
            for (int i = 0; i < npaths; ++i) {
                const Path& p = m_paths[pathOffset + i];
                std::fill_n(m_colours.begin() + p.fillVertexOffset, p.fillCount, colour);
                for (int k = 0; k < p.strokeCount; ++k) {
                    const int v = p.strokeVertexOffset + k;
                    const float c = antialiased ? fringeCoverage(m_vertices[v]) : 1.0f;
                    m_colours[v] = {colour.r * c, colour.g * c, colour.b * c, colour.a * c};
                }
            }
        }

        if (merge) {
            Call& last = m_calls[m_unfinished];
            last.pathCount += npaths;
            last.indexBudget += budget;
            m_mergedBounds[0] = std::min(m_mergedBounds[0], bounds[0]);
            m_mergedBounds[1] = std::min(m_mergedBounds[1], bounds[1]);
            m_mergedBounds[2] = std::max(m_mergedBounds[2], bounds[2]);
            m_mergedBounds[3] = std::max(m_mergedBounds[3], bounds[3]);
            return;
        }

        Call call;
        call.type = type;
        call.fillRule = fillRule == kFillEvenOdd ? kFillEvenOdd : kFillNonZero;
        call.pathOffset = pathOffset;
        call.pathCount = npaths;
        call.indexBudget = budget;
        call.vertexBase = base;
        call.uniformOffset = static_cast<int>(m_uniforms.size());
        if (type == kCallFill) {
            FragUniforms stencil;
            std::memset(&stencil, 0, sizeof stencil);
            stencil.strokeThr = -1.0f;
            stencil.type = kShaderStencil;
            m_uniforms.push_back(stencil);
        }
        FragUniforms frag;
        convertPaint(frag, paint, scissor, fringe, fringe, -1.0f);
        // The colour and the edges' coverage come with the vertices.
        if (colourFill) frag.type = kShaderVertexColour;
        call.opaque = opaque;
        m_uniforms.push_back(frag);
        addPaintCall(call, paint, composite, scissor, fringe, 0);
        std::copy(bounds, bounds + 4, m_mergedBounds);
    } catch (const std::bad_alloc&) {
        // The fill is abandoned.
    }
}

void Backend::stroke(const Paint& paint, const CompositeState& composite, const Scissor& scissor, float fringe,
                     float strokeWidth, const FlatPath* paths, int npaths) {
    try {
        int nverts = 0;
        for (int i = 0; i < npaths; ++i) nverts += paths[i].nstroke;
        int budget = nverts + 2 * npaths;
        bool merge = mergesWithLast(kCallStroke, paint, composite, scissor, fringe, strokeWidth, nverts);
        if (!merge) finishLastCall();

        int pathOffset = static_cast<int>(m_paths.size());
        m_paths.resize(m_paths.size() + npaths);
        int offset = appendVertices(nverts), base = offset;
        for (int i = 0; i < npaths; ++i) {
            Path& p = m_paths[pathOffset + i];
            p = Path{};
            p.strokeCount = std::max(paths[i].nstroke, 0);
            p.strokeVertexOffset = copyVertices(paths[i].stroke, paths[i].nstroke, offset);
        }
        if (merge) {
            Call& last = m_calls[m_unfinished];
            last.pathCount += npaths;
            last.indexBudget += budget;
            return;
        }

        Call call;
        call.type = kCallStroke;
        call.overlapsHarmless = paintsOpaque(paint, composite);
        call.pathOffset = pathOffset;
        call.pathCount = npaths;
        call.indexBudget = budget;
        call.vertexBase = base;
        call.uniformOffset = static_cast<int>(m_uniforms.size());
        FragUniforms frag;
        convertPaint(frag, paint, scissor, strokeWidth, fringe, -1.0f);
        m_uniforms.push_back(frag);
        if (m_flags & kPathStencilStrokes) {
            convertPaint(frag, paint, scissor, strokeWidth, fringe, 1.0f - 0.5f / 255.0f);
            m_uniforms.push_back(frag);
        }
        addPaintCall(call, paint, composite, scissor, fringe, strokeWidth);
    } catch (const std::bad_alloc&) {
    }
}

void Backend::strokeCircle(const Paint& paint, const CompositeState& composite, float fringe, float cx, float cy,
                           float radius, float halfWidth) {
    const float outer = radius + halfWidth + fringe * 0.5f, inner = radius - halfWidth - fringe * 0.5f;
    if (!(fringe > 0) || !std::isfinite(outer) || !std::isfinite(cx) || !std::isfinite(cy)) return;
    int sides = 0;  // 0: a square
    if (outer > kCircleSquareReach) {
        // The side count whose outer corners stray no more than the slack from the band.
        const float needed = kPi / std::acos(outer / (outer + kCircleSlack));
        sides = needed < static_cast<float>(kCircleMaxSides) ? std::max(8, static_cast<int>(std::ceil(needed)))
                                                              : kCircleMaxSides;
    }
    const bool band = sides > 0 && inner > 0;
    const int nverts = sides == 0 ? 4 : (band ? 2 * sides : sides);
    const int nindices = sides == 0 ? 6 : (band ? 6 * sides : 3 * (sides - 2));
    try {
        const bool merge = mergesWithLast(kCallCircleStroke, paint, composite, Scissor{}, fringe, 0, nverts);
        if (!merge) finishLastCall();
        // Room for the indices first: once the vertices are in, nothing may fail half way.
        reserveIndices(nindices);
        const int offset = appendVertices(nverts);
        if (!merge) {
            Call call;
            call.type = kCallCircleStroke;
            call.vertexBase = offset;
            call.fillIndexOffset = static_cast<int>(m_indices.size());
            call.uniformOffset = static_cast<int>(m_uniforms.size());
            FragUniforms frag;
            Scissor none{};
            none.extent[0] = none.extent[1] = -1.0f;
            convertPaint(frag, paint, none, fringe, fringe, -1.0f);
            frag.type = kShaderCircleStroke;
            m_uniforms.push_back(frag);
            addPaintCall(call, paint, composite, none, fringe, 0);
        }
        Call& call = m_calls[m_unfinished];
        // Each vertex: its place, its place from the centre and the circle in fringe widths.
        const Colour circle = {radius / fringe, (halfWidth + fringe * 0.5f) / fringe, 0, 0};
        auto put = [&](int i, float x, float y) {
            m_vertices[offset + i] = {cx + x, cy + y, x / fringe, y / fringe};
            m_colours[offset + i] = circle;
        };
        const int first = offset - call.vertexBase;
        auto index = [&](int a, int b, int c) {
            for (int v : {a, b, c}) m_indices.push_back(static_cast<GLushort>(first + v));
        };
        if (sides == 0) {
            put(0, -outer, -outer);
            put(1, outer, -outer);
            put(2, outer, outer);
            put(3, -outer, outer);
            index(0, 1, 2);
            index(0, 2, 3);
        } else {
            // The outer polygon's edges touch the band's outer circle; the inner polygon's
            // corners lie on its inner circle.
            const float corner = outer / std::cos(kPi / static_cast<float>(sides));
            for (int k = 0; k < sides; ++k) {
                const float a = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(sides);
                const float c = std::cos(a), s = std::sin(a);
                put(k, c * corner, s * corner);
                if (band) put(sides + k, c * inner, s * inner);
            }
            for (int k = 0; k < sides; ++k) {
                const int next = (k + 1) % sides;
                if (band) {
                    index(k, next, sides + k);
                    index(next, sides + next, sides + k);
                } else if (k > 0 && next > 0) {
                    index(0, k, next);
                }
            }
        }
        call.fillIndexCount = static_cast<int>(m_indices.size()) - call.fillIndexOffset;
    } catch (const std::bad_alloc&) {
        // The circle is abandoned.
    }
}

void Backend::ensureClipTarget() {
    int width, height;
    if (m_onScreen) {
        width = CanvasLayout::drawableWidth();
        height = CanvasLayout::drawableHeight();
        if (width <= 0 || height <= 0) {
            width = static_cast<int>(m_view[0]);
            height = static_cast<int>(m_view[1]);
        }
    } else {
        width = static_cast<int>(m_view[0]);
        height = static_cast<int>(m_view[1]);
    }
    auto attach = [&](ClipTarget& t) {
        G::glBindTexture(GL_TEXTURE_2D, t.texture);
        G::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        G::glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
        G::glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
        G::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_stencilRenderbuffer);
        G::glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        G::glBindTexture(GL_TEXTURE_2D, 0);
        m_boundTexture = 0;
    };
    if (!m_clip) {
        m_clip = new ClipTarget;
        m_clip->framebuffer = G::glGenFramebuffers();
        m_clip->texture = G::glGenTextures();
        m_clip->width = width;
        m_clip->height = height;
        G::glBindTexture(GL_TEXTURE_2D, m_clip->texture);
        G::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        G::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        G::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        G::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        G::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        attach(*m_clip);
        m_clip->quadOffset = -1;
    } else if (!m_onScreen && (m_clip->width != width || m_clip->height != height)) {
        m_clip->width = width;
        m_clip->height = height;
        attach(*m_clip);
    }
    if (m_clip->quadOffset < 0) {
        // The compositing quad covers the view; its texture coordinates are set at the flush,
        // when the viewport and the flip are known.
        m_clip->quadOffset = appendVertices(6);
        float w = m_view[0], h = m_view[1];
        Vertex* q = &m_vertices[m_clip->quadOffset];
        q[0] = {0, h, 0, 0};
        q[1] = {w, h, 1, 0};
        q[2] = {w, 0, 1, 1};
        q[3] = {0, h, 0, 0};
        q[4] = {w, 0, 1, 1};
        q[5] = {0, 0, 0, 1};
    }
}

void Backend::clip(const CompositeState& composite, const FlatPath* paths, int npaths) {
    finishLastCall();
    ++m_clipCalls;
    std::size_t callCount = m_calls.size();
    try {
        Call call;
        call.type = kCallClip;
        blendFactors(call.blend, composite);
        call.pathOffset = static_cast<int>(m_paths.size());
        call.pathCount = npaths;
        int nverts = 0, nindices = 0;
        for (int i = 0; i < npaths; ++i) {
            nverts += paths[i].nclip;
            if (paths[i].nclip > 2) nindices += 3 * (paths[i].nclip - 2);
        }
        call.vertexBase = static_cast<int>(m_vertices.size());
        call.perPath = nverts > kMaxIndexedSpan;
        reserveIndices(nindices);
        m_paths.resize(m_paths.size() + npaths);
        int offset = appendVertices(nverts);
        call.fillIndexOffset = static_cast<int>(m_indices.size());
        for (int i = 0; i < npaths; ++i) {
            Path& p = m_paths[call.pathOffset + i];
            p = Path{};
            if (paths[i].nclip <= 0) continue;
            p.fillIndexOffset = static_cast<int>(m_indices.size());
            p.fillCount = paths[i].nclip;
            p.fillVertexOffset = offset;
            std::memcpy(&m_vertices[offset], paths[i].clip, sizeof(Vertex) * paths[i].nclip);
            if (!call.perPath && p.fillCount > 2) {
                for (int k = 0; k + 2 < p.fillCount; ++k) {
                    m_indices.push_back(static_cast<GLushort>(offset - call.vertexBase));
                    m_indices.push_back(static_cast<GLushort>(offset + 1 + k - call.vertexBase));
                    m_indices.push_back(static_cast<GLushort>(offset + 2 + k - call.vertexBase));
                }
                call.fillIndexCount += 3 * (p.fillCount - 2);
            }
            offset += p.fillCount;
        }
        call.uniformOffset = static_cast<int>(m_uniforms.size());
        FragUniforms frag;
        std::memset(&frag, 0, sizeof frag);
        frag.strokeThr = -1.0f;
        frag.type = kShaderStencil;
        m_uniforms.push_back(frag);
        // The block that composites the layer.
        frag.innerCol[3] = 1.0f;
        frag.type = kShaderLayer;
        m_uniforms.push_back(frag);
        m_calls.push_back(call);
        ensureClipTarget();
    } catch (const std::bad_alloc&) {
        m_calls.resize(callCount);
    }
}

void Backend::restoreClip() {
    finishLastCall();
    try {
        Call call;
        call.type = kCallRestoreClip;
        m_calls.push_back(call);
    } catch (const std::bad_alloc&) {
    }
}

void Backend::queueCommand(int type, TextCommand* text, ImageCommand* image, const Paint& paint,
                           const Scissor& scissor) {
    finishLastCall();
    std::size_t callCount = m_calls.size();
    try {
        Call call;
        call.type = type;
        call.image = static_cast<int>(m_commands.size());
        if (image && image->replace) {
            const GLenum copy[4] = {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO};
            std::copy(copy, copy + 4, call.blend);
        }
        m_commands.push_back(QueuedCommand{text, image});
        text = nullptr;
        image = nullptr;
        call.uniformOffset = static_cast<int>(m_uniforms.size());
        FragUniforms frag;
        convertPaint(frag, paint, scissor, 1.0f, 1.0f, -1.0f);
        frag.type = type == kCallText ? kShaderText : kShaderLayer;
        // The quad's alpha goes with its vertices, so that quads of other alphas draw along.
        call.alpha = frag.innerCol[3];
        std::fill(frag.innerCol, frag.innerCol + 4, 1.0f);
        std::fill(frag.outerCol, frag.outerCol + 4, 1.0f);
        m_uniforms.push_back(frag);
        m_calls.push_back(call);
    } catch (const std::bad_alloc&) {
        m_calls.resize(callCount);
        delete text;
        delete image;
    }
}

void Backend::clearLayer() {
    G::glBindFramebuffer(GL_FRAMEBUFFER, m_clip->framebuffer);
    G::glClearColor(0, 0, 0, 0);
    glApi().glClearStencil(0);
    setStencilMask(0xff);
    G::glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Backend::stencilClips() {
    const Call& top = m_clipStack.back();
    setStencilMask(0xff);
    G::glClear(GL_STENCIL_BUFFER_BIT);
    setUniforms(top.uniformOffset, 0, false);
    checkError("clip");
    if (m_clipStack.size() == 1) {
        // One clip: its winding numbers; the layer goes where they are not zero.
        setStencilFunc(GL_ALWAYS, 0, 0xff);
        setFanStencil(kFillNonZero, false);
        drawFills(top);
        setStencilFunc(GL_NOTEQUAL, 0, 0xff);
        return;
    }
    // Nested clips intersect. Bit 0x80 marks the pixels inside every clip so far; the low
    // bits count the next clip's winding there, and the pixels where it is zero leave.
    glApi().glClearStencil(0x80);
    G::glClear(GL_STENCIL_BUFFER_BIT);
    glApi().glClearStencil(0);
    for (const Call& clip : m_clipStack) {
        setStencilMask(0x7f);
        setStencilFunc(GL_EQUAL, 0x80, 0x80);
        setFanStencil(kFillNonZero, false);
        drawFills(clip);
        setStencilMask(0xff);
        setStencilFunc(GL_EQUAL, 0, 0x7f);
        G::glStencilOp(GL_KEEP, GL_KEEP, GL_ZERO);
        drawArrays(GL_TRIANGLES, m_clip->quadOffset, 6);
        setStencilFunc(GL_NOTEQUAL, 0x80, 0x7f);
        G::glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        drawArrays(GL_TRIANGLES, m_clip->quadOffset, 6);
    }
    setStencilFunc(GL_EQUAL, 0x80, 0xff);
}

void Backend::applyClip() {
    if (!m_clip || !m_clip->active || !m_clip->dirty || m_clipStack.empty()) return;
    const Call& clip = m_clipStack.back();
    G::glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    setBlendEnabled(true);
    G::glEnable(GL_STENCIL_TEST);
    G::glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    G::glDisable(GL_CULL_FACE);
    stencilClips();
    G::glEnable(GL_CULL_FACE);
    G::glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    G::glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    // The layer holds premultiplied colour: it goes over the target with the clip's own
    // blending, whatever the last call inside the clip used.
    setBlend(clip.blend);
    setUniforms(clip.uniformOffset + 1, 0, false);
    G::glDisable(GL_CULL_FACE);
    bindTexture(m_clip->texture);
    drawArrays(GL_TRIANGLES, m_clip->quadOffset, 6);
    G::glDisable(GL_STENCIL_TEST);
    m_clip->dirty = false;
}

void Backend::setFanStencil(int fillRule, bool reversed) {
    if (fillRule == kFillEvenOdd) {
        G::glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
        return;
    }
    G::glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, reversed ? GL_DECR_WRAP : GL_INCR_WRAP);
    G::glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, reversed ? GL_INCR_WRAP : GL_DECR_WRAP);
}

void Backend::drawFill(const Call& call) {
    // The winding numbers (non-zero) or their parity (even-odd) in the stencil, then the
    // fringes where it is empty and the cover where it is set.
    const GLuint ruleMask = call.fillRule == kFillEvenOdd ? 0x01 : 0xff;
    G::glEnable(GL_STENCIL_TEST);
    setStencilMask(0xff);
    setStencilFunc(GL_ALWAYS, 0, 0xff);
    G::glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    setUniforms(call.uniformOffset, 0, false);
    checkError("fill simple");
    setFanStencil(call.fillRule, false);
    G::glDisable(GL_CULL_FACE);
    drawFills(call);
    G::glEnable(GL_CULL_FACE);
    G::glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    setUniforms(call.uniformOffset + 1, call.image, true);
    checkError("fill fill");
    if (m_flags & kPathAntialias) {
        setStencilFunc(GL_EQUAL, 0, ruleMask);
        G::glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        drawFringes(call);
    }
    setStencilFunc(GL_NOTEQUAL, 0, ruleMask);
    G::glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    drawArrays(GL_TRIANGLES, call.triangleOffset, call.triangleCount);
    G::glDisable(GL_STENCIL_TEST);
}

void Backend::drawConvexFill(const Call& call) {
    setUniforms(call.uniformOffset, call.image, true);
    checkError("convex fill");
    drawFills(call);
    if (m_flags & kPathAntialias) drawFringes(call);
}

void Backend::drawStroke(const Call& call) {
    if ((m_flags & kPathStencilStrokes) && !call.overlapsHarmless) {
        G::glEnable(GL_STENCIL_TEST);
        setStencilMask(0xff);
        // The stroke's body without overlap.
        setStencilFunc(GL_EQUAL, 0, 0xff);
        G::glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        setUniforms(call.uniformOffset + 1, call.image, true);
        checkError("stroke fill 0");
        drawFringes(call);
        // Its antialiased edges.
        setUniforms(call.uniformOffset, call.image, true);
        setStencilFunc(GL_EQUAL, 0, 0xff);
        G::glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        drawFringes(call);
        // The stencil cleared again.
        G::glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        setStencilFunc(GL_ALWAYS, 0, 0xff);
        G::glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
        checkError("stroke fill 1");
        drawFringes(call);
        G::glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        G::glDisable(GL_STENCIL_TEST);
    } else {
        setUniforms(call.uniformOffset, call.image, true);
        checkError("stroke fill");
        drawFringes(call);
    }
}

void Backend::drawClipCall(const Call& call) {
    applyClip();
    m_clipStack.push_back(call);
    m_clip->active = true;
    clearLayer();
}

void Backend::drawRestoreCall() {
    applyClip();
    if (!m_clip) return;
    if (!m_clipStack.empty()) m_clipStack.pop_back();
    if (m_clipStack.empty()) {
        m_clip->active = false;
        G::glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    } else if (m_clip->active) {
        clearLayer();
    }
}

void Backend::drawColourFill(const Call& call) {
    setUniforms(call.uniformOffset, 0, false);
    checkError("colour fill");
    if (!call.perPath) {
        drawIndexed(call, GL_TRIANGLES, call.fillIndexOffset, call.fillIndexCount);
        return;
    }
    for (int i = 0; i < call.pathCount; ++i) {
        const Path& p = m_paths[call.pathOffset + i];
        if (p.fillCount > 2) drawArrays(GL_TRIANGLE_FAN, p.fillVertexOffset, p.fillCount);
        if (p.strokeCount > 2) drawArrays(GL_TRIANGLE_STRIP, p.strokeVertexOffset, p.strokeCount);
    }
}

void Backend::drawCover(const Call& call) {
    // The clear goes through the viewport alone, and leaves the clear colour and scissor box
    // that the context had.
    GLfloat clearColour[4] = {0, 0, 0, 0};
    GLint scissorBox[4] = {0, 0, 0, 0};
    GLStateCache* cache = GLStateCache::current;
    if (cache) {
        std::copy(cache->clearColor, cache->clearColor + 4, clearColour);
        std::copy(cache->scissorBox, cache->scissorBox + 4, scissorBox);
    } else {
        glApi().glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    }
    // A cache that has not seen a scissor box yet holds a negative size: the GL knows it.
    if (!cache || scissorBox[2] < 0 || scissorBox[3] < 0) glApi().glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    const float* c = m_uniforms[call.uniformOffset].innerCol;
    G::glEnable(GL_SCISSOR_TEST);
    G::glScissor(m_glViewport[0], m_glViewport[1], m_glViewport[2], m_glViewport[3]);
    G::glClearColor(c[0], c[1], c[2], c[3]);
    G::glClear(GL_COLOR_BUFFER_BIT);
    G::glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    G::glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    G::glDisable(GL_SCISSOR_TEST);
    checkError("cover");
}

void Backend::drawCircleStrokes(const Call& call) {
    setUniforms(call.uniformOffset, 0, false);
    checkError("circle stroke");
    // A transform that mirrors turns the outlines round: both faces are drawn.
    G::glDisable(GL_CULL_FACE);
    drawIndexed(call, GL_TRIANGLES, call.fillIndexOffset, call.fillIndexCount);
    G::glEnable(GL_CULL_FACE);
}

void Backend::prepareQuads() {
    // A run takes at most this many quads, so that its indices stay within 16 bits.
    constexpr int kMaxRunQuads = kMaxIndexedSpan / 4;
    Call* run = nullptr;  // the first call of the run being built
    for (Call& call : m_calls) {
        if (call.type != kCallText && call.type != kCallImage) {
            run = nullptr;
            continue;
        }
        TexturedQuad quad;
        bool drawn = false;
        if (call.image >= 0 && call.image < static_cast<int>(m_commands.size())) {
            QueuedCommand& command = m_commands[call.image];
            if (command.text) {
                drawn = command.text->prepare(quad);
            } else if (ImageCommand* image = command.image) {
                std::copy(image->corners, image->corners + 8, quad.corners);
                quad.s0 = image->s0;
                quad.t0 = image->t0;
                quad.ds = image->ds;
                quad.dt = image->dt;
                quad.texture = image->texture();
                quad.textureWidth = image->textureWidth;
                quad.textureHeight = image->textureHeight;
                drawn = true;
            }
        }
        if (!drawn) {
            run = nullptr;
            continue;
        }
        call.texture = quad.texture;
        call.texelsOnPixels = m_unitIsPixel && texelsOnPixels(quad);
        const bool joins = run && run->type == call.type && run->texture == call.texture &&
                           run->texelsOnPixels == call.texelsOnPixels &&
                           std::equal(call.blend, call.blend + 4, run->blend) &&
                           std::memcmp(&m_uniforms[call.uniformOffset], &m_uniforms[run->uniformOffset],
                                       sizeof(FragUniforms)) == 0 &&
                           run->runLength < kMaxRunQuads;
        const int offset = appendVertices(4);
        if (!joins) {
            run = &call;
            call.vertexBase = offset;
            call.fillIndexOffset = static_cast<int>(m_indices.size());
            call.fillIndexCount = 0;
        }
        ++run->runLength;
        const float* c = quad.corners;
        Vertex* v = &m_vertices[offset];
        v[0] = {c[0], c[1], quad.s0, quad.t0 + quad.dt};
        v[1] = {c[2], c[3], quad.s0, quad.t0};
        v[2] = {c[4], c[5], quad.s0 + quad.ds, quad.t0 + quad.dt};
        v[3] = {c[6], c[7], quad.s0 + quad.ds, quad.t0};
        std::fill(m_colours.begin() + offset, m_colours.begin() + offset + 4,
                  Colour{call.alpha, call.alpha, call.alpha, call.alpha});
        const int q = offset - run->vertexBase;
        for (int k : {2, 1, 0, 1, 2, 3}) m_indices.push_back(static_cast<GLushort>(q + k));
        run->fillIndexCount += 6;
    }
}

void Backend::drawQuadRun(const Call& call) {
    setUniforms(call.uniformOffset, 0, false);
    checkError(call.type == kCallText ? "textCmd" : "imageCmd");
    bindTexture(call.texture);
    // Texels one to one on pixels need no filtering, which a software GL spends most of a
    // textured pixel's time on; the texture's own filters are put back afterwards.
    GLint filters[2] = {GL_NEAREST, GL_NEAREST};
    if (call.texelsOnPixels) {
        glApi().glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filters[0]);
        glApi().glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filters[1]);
        if (filters[0] != GL_NEAREST) G::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        if (filters[1] != GL_NEAREST) G::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    // Quads may be mirrored by their transform: both faces are drawn.
    G::glDisable(GL_CULL_FACE);
    drawIndexed(call, GL_TRIANGLES, call.fillIndexOffset, call.fillIndexCount);
    G::glEnable(GL_CULL_FACE);
    if (filters[0] != GL_NEAREST) G::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filters[0]);
    if (filters[1] != GL_NEAREST) G::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filters[1]);
    markDirty();
}

void Backend::resetFrame() {
    m_vertices.clear();
    m_colours.clear();
    m_indices.clear();
    m_paths.clear();
    m_calls.clear();
    m_uniforms.clear();
    m_clipStack.clear();
    for (QueuedCommand& c : m_commands) c.release();
    m_commands.clear();
    m_unfinished = -1;
    m_clipCalls = 0;
    if (m_clip) {
        m_clip->quadOffset = -1;
        // Clip mode ends with the frame, so that the next frame draws to the target.
        m_clip->active = false;
        m_clip->dirty = false;
    }
}

void Backend::flush(int flipY) {
    ++g_flushSerial;
    finishLastCall();
    if (!m_calls.empty()) {
        GLint viewport[4] = {0, 0, 0, 0};
        glApi().glGetIntegerv(GL_VIEWPORT, viewport);
        m_unitIsPixel = viewport[2] == static_cast<GLint>(m_view[0]) && viewport[3] == static_cast<GLint>(m_view[1]);
        std::copy(viewport, viewport + 4, m_glViewport);
        prepareQuads();
        m_flipY = flipY;
        m_currentProgram = -1;  // each program is made current with its first draw
        G::glEnable(GL_CULL_FACE);
        G::glCullFace(GL_BACK);
        GLenum front = m_frontFace;
        if (flipY) front = front == GL_CCW ? GL_CW : GL_CCW;
        G::glFrontFace(front);
        G::glEnable(GL_BLEND);
        G::glDisable(GL_DEPTH_TEST);
        G::glDisable(GL_SCISSOR_TEST);
        G::glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        G::glStencilMask(0xffffffff);
        G::glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        G::glStencilFunc(GL_ALWAYS, 0, 0xffffffff);
        G::glActiveTexture(GL_TEXTURE0);
        G::glBindTexture(GL_TEXTURE_2D, 0);
        m_boundTexture = 0;
        m_stencilMask = 0xffffffff;
        m_stencilFunc = GL_ALWAYS;
        m_stencilFuncRef = 0;
        m_stencilFuncMask = 0xffffffff;
        std::fill(m_blendFunc, m_blendFunc + 4, GL_INVALID_ENUM);
        m_blendEnabled = true;
        if (m_stencilDirty) {
            const bool stencilStrokes = m_flags & kPathStencilStrokes;
            const bool needed = std::any_of(m_calls.begin(), m_calls.end(), [&](const Call& call) {
                return call.type == kCallFill || (call.type == kCallStroke && stencilStrokes && !call.overlapsHarmless);
            });
            if (needed) {
                glApi().glClearStencil(0);
                G::glClear(GL_STENCIL_BUFFER_BIT);
                m_stencilDirty = false;
            }
        }

        if (m_clip && m_clip->quadOffset >= 0) {
            // The layer texture under the viewport, rows in the order this backend draws them.
            float s0 = 0, s1 = 1, tTop = m_onScreen ? 1.0f : 0.0f, tBottom = 1.0f - tTop;
            if (GLStateCache* cache = GLStateCache::current) {
                const GLint* vp = cache->viewport;
                if (vp[2] > 0 && vp[3] > 0 && m_clip->width > 0 && m_clip->height > 0) {
                    s0 = static_cast<float>(vp[0]) / m_clip->width;
                    s1 = static_cast<float>(vp[0] + vp[2]) / m_clip->width;
                    float lo = static_cast<float>(vp[1]) / m_clip->height;
                    float hi = static_cast<float>(vp[1] + vp[3]) / m_clip->height;
                    tTop = m_onScreen ? hi : lo;
                    tBottom = m_onScreen ? lo : hi;
                }
            }
            if (flipY) std::swap(tTop, tBottom);
            Vertex* q = &m_vertices[m_clip->quadOffset];
            q[0].s = s0, q[0].t = tBottom;
            q[1].s = s1, q[1].t = tBottom;
            q[2].s = s1, q[2].t = tTop;
            q[3].s = s0, q[3].t = tBottom;
            q[4].s = s1, q[4].t = tTop;
            q[5].s = s0, q[5].t = tTop;
        }

        // The positions and texture coordinates, then the colours.
        const std::size_t vertexBytes = m_vertices.size() * sizeof(Vertex);
        const std::size_t colourBytes = m_colours.size() * sizeof(Colour);
        m_colourBytes = vertexBytes;
        G::glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
        reserveBuffer(GL_ARRAY_BUFFER, m_vertexBufferBytes, vertexBytes + colourBytes);
        glApi().glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexBytes), m_vertices.data());
        glApi().glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(vertexBytes), static_cast<GLsizeiptr>(colourBytes),
                                m_colours.data());
        G::glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
        const std::size_t indexBytes = m_indices.size() * sizeof(GLushort);
        reserveBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBufferBytes, indexBytes);
        glApi().glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes), m_indices.data());
        G::glEnableVertexAttribArray(kAttribVertex);
        G::glEnableVertexAttribArray(kAttribTexCoord);
        G::glEnableVertexAttribArray(kAttribColour);
        pointAttributes(0);

        for (const Call& call : m_calls) {
            if (call.type != kCallRestoreClip) {
                setBlendEnabled(!call.opaque);
                setBlend(call.blend);
            }
            switch (call.type) {
            case kCallFill:
                drawFill(call);
                markDirty();
                break;
            case kCallConvexFill:
                drawConvexFill(call);
                markDirty();
                break;
            case kCallStroke:
                drawStroke(call);
                markDirty();
                break;
            case kCallClip:
                drawClipCall(call);
                break;
            case kCallRestoreClip:
                drawRestoreCall();
                break;
            case kCallColourFill:
                drawColourFill(call);
                markDirty();
                break;
            case kCallCircleStroke:
                drawCircleStrokes(call);
                markDirty();
                break;
            case kCallCover:
                drawCover(call);
                break;
            case kCallText:
            case kCallImage:
                if (call.runLength > 0) drawQuadRun(call);
                break;
            default:
                break;
            }
        }
        applyClip();
        if (m_clip && m_clip->active) G::glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        setBlendEnabled(true);

        G::glDisableVertexAttribArray(kAttribVertex);
        G::glDisableVertexAttribArray(kAttribTexCoord);
        G::glDisableVertexAttribArray(kAttribColour);
        G::glDisable(GL_CULL_FACE);
        G::glBindBuffer(GL_ARRAY_BUFFER, 0);
        G::glUseProgram(0);
        G::glBindTexture(GL_TEXTURE_2D, 0);
        m_boundTexture = 0;
        checkError("after draw");
    }
    resetFrame();
}

Backend* self(void* user) { return static_cast<Backend*>(user); }

}  // namespace

unsigned pathFlushSerial() { return g_flushSerial; }

RenderParams makeGLPathBackend(int flags, bool onScreen, GLuint framebuffer, GLuint stencilRenderbuffer) {
    RenderParams p;
    p.user = new Backend(flags, onScreen, framebuffer, stencilRenderbuffer);
    p.edgeAntiAlias = (flags & kPathAntialias) ? 1 : 0;
    p.create = [](void* u) { return self(u)->create() ? 1 : 0; };
    p.createTexture = [](void* u, int type, int w, int h, int flags, const unsigned char* data) {
        return self(u)->createTexture(type, w, h, flags, data);
    };
    p.deleteTexture = [](void* u, int id) { self(u)->deleteTexture(id); };
    p.viewport = [](void* u, int w, int h, float) { self(u)->viewport(w, h); };
    p.flush = [](void* u, int flipY) { self(u)->flush(flipY); };
    p.stencilDirty = [](void* u) { self(u)->markStencilDirty(); };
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
    p.clip = [](void* u, const CompositeState& composite, const FlatPath* paths, int npaths) {
        self(u)->clip(composite, paths, npaths);
    };
    p.restoreClip = [](void* u) { self(u)->restoreClip(); };
    p.text = [](void* u, TextCommand* command, const Paint& paint, const Scissor& scissor) {
        self(u)->queueCommand(kCallText, command, nullptr, paint, scissor);
    };
    p.image = [](void* u, ImageCommand* command, const Paint& paint, const Scissor& scissor) {
        self(u)->queueCommand(kCallImage, nullptr, command, paint, scissor);
    };
    p.destroy = [](void* u) { delete self(u); };
    return p;
}

}  // namespace nimbo
