#pragma once
// The class of the GL ES 2 path backend and the types its files share. Only the backend's
// own files include it: the rest of the runtime reaches the backend through
// GLPathBackend.h. The folder's README.md says which file holds which part of the work.
#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/path/GLPathBackend.h"
#include "runtime/graphics/path/PathTypes.h"

namespace nimbo::pathgl {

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

// Indexed draws address vertices with 16 bits from a call's first vertex; a call spanning
// more is drawn path by path without indices.
constexpr int kMaxIndexedSpan = 65536;

// The vertex attributes of the program.
enum Attribute : GLuint { kAttribVertex = 0, kAttribTexCoord = 1, kAttribColour = 2 };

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

// Premultiplied source over the target: the blending of every call but those that erase
// (clearRect) or replace (put pixels).
constexpr GLenum kSourceOver[4] = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA};

struct Call {
    int type = 0;
    int fillRule = kFillNonZero;
    int image = 0;  // texture id; for text and image calls the index of the command
    int pathOffset = 0, pathCount = 0;
    int triangleOffset = 0, triangleCount = 0;
    int uniformOffset = 0;  // index of the first uniform block
    GLenum blend[4] = {kSourceOver[0], kSourceOver[1], kSourceOver[2], kSourceOver[3]};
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
    // A clip whose outline alone is where every clip in force with it lets drawing through.
    bool clipAlone = false;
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

inline void premultiplied(float* out, const float* c) {
    out[0] = c[0] * c[3];
    out[1] = c[1] * c[3];
    out[2] = c[2] * c[3];
    out[3] = c[3];
}

// The GL blend factors of a composite state; source-over for a factor it does not know.
void blendFactors(GLenum* out, const CompositeState& c);

// The backend flushes begun in this process (pathFlushSerial()).
extern unsigned g_flushSerial;

// The compiled programs of the backends of one sharegroup that draw alike (with the same
// antialiasing, on or off the screen). The GL shares programs between the contexts of a
// sharegroup, so the canvases build them once between them, not each canvas its own: a
// program's compiled code is most of what a canvas costs the GL. The last backend that uses
// them deletes them, on the GL context current then.
struct ProgramSet {
    struct Program {
        GLuint program = 0, fragShader = 0;
        GLint locViewSize = -1, locTex = -1, locFrag = -1, locFlipY = -1;
        unsigned setUpInFlush = 0;  // the flush whose view and flip it has
        bool failed = false;
    };
    ProgramSet() = default;
    ~ProgramSet();
    ProgramSet(const ProgramSet&) = delete;
    ProgramSet& operator=(const ProgramSet&) = delete;

    GLuint vertShader = 0;
    Program programs[kShaderTypeCount];
};

// The programs of the backends of the current context's sharegroup that draw alike; a set of
// their own for a backend without a platform context current (nothing to share with).
std::shared_ptr<ProgramSet> sharedPrograms(bool antialias, bool onScreen);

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
    void clip(const CompositeState& composite, const FlatPath* paths, int npaths, bool alone);
    void restoreClip();
    void queueCommand(int type, TextCommand* text, ImageCommand* image, const Paint& paint, const Scissor& scissor);
    void flush(int flipY);
    // Forgets the frame's calls and commands, drawing nothing.
    void resetFrame();
    // The bytes held for the calls and commands recorded since the last flush.
    std::size_t recordedBytes() const;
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
    // The skeleton of fills and strokes. Unless the paths merge with the last call, that
    // call is finished; then the paths go in with their vertices, for a fill all fans first
    // and then all fringe strips. Merged paths join the last call; others set up `call` as a
    // call of the type over them, for the caller to give its paint. Gives the first path's
    // index.
    int addPaths(int type, bool merge, const FlatPath* paths, int npaths, int nverts, bool withFans, Call& call);
    // A colour fill's vertices: the paths' fans take the colour, their fringes the colour
    // times their coverage.
    void colourPaths(int pathOffset, int npaths, const Paint& paint);
    void drawFill(const Call& call);
    void drawConvexFill(const Call& call);
    void drawStroke(const Call& call);
    void drawClipCall(const Call& call);
    // Sets the stencil where every clip on the stack covers the target: from the last clip
    // that stands alone for those under it, up.
    void stencilClips();
    void drawRestoreCall();
    void drawColourFill(const Call& call);
    void drawCircleStrokes(const Call& call);
    void drawCover(const Call& call);
    // Asks every text and image command for its quad, before anything is drawn (texture
    // uploads between draws make the GL wait), and joins consecutive quads that draw alike.
    void prepareQuads();
    void drawQuadRun(const Call& call);
    // The layer onto the target through the clips, with the blending given (the clip's own
    // when none), when anything was drawn on it since it was cleared.
    void applyClip(const GLenum* blend = nullptr);
    void clearLayer();
    bool layerIsClear() const;
    // A call under a clip that does not draw over the target. Pixels put in place go
    // straight onto the target, as the clip does not apply to them; an erasing call draws
    // its coverage on a fresh layer, which then erases the target through the clips.
    void drawUnderClip(const Call& call);
    void ensureClipTarget();
    // The steps of a flush that has calls to draw, in their order.
    void setUpFlushState(int flipY);
    // Clears the target's stencil when it may not be zero and a call of this flush needs it so.
    void clearStencilIfNeeded();
    // The clip layer's compositing quad gets the texture coordinates of the viewport.
    void placeLayerQuad(int flipY);
    void uploadGeometry();
    void drawCall(const Call& call);
    void drawCallWith(const Call& call, const GLenum* blend);
    void restoreFlushState();
    void markDirty() {
        if (m_clip && m_clip->active) m_clip->dirty = true;
    }

    int m_flags;
    bool m_onScreen;
    GLenum m_frontFace;
    GLuint m_framebuffer, m_stencilRenderbuffer;

    std::shared_ptr<ProgramSet> m_shared;
    int m_currentProgram = -1;
    float m_view[2] = {0, 0};
    // By id (ids are never used again): a look-up costs the same however many there are.
    std::unordered_map<int, Texture> m_textures;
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

}  // namespace nimbo::pathgl
