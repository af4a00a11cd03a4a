#pragma once
// The records shared by the vector path renderer's geometry core (PathContext) and its
// drawing backend (GLPathBackend): vertices, paints, blend states, flattened paths and the
// backend's callback table. The core only computes geometry and hands it to the backend
// through RenderParams; it never touches GL.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace nimbo {

struct Vertex {
    float x, y, s, t;
};

// An affine transform (a, b, c, d, e, f): x' = a·x + c·y + e, y' = b·x + d·y + f.
using Transform = float[6];

enum class PaintKind : int { Plain = 0, RadialRamp = 1 };

struct Paint {
    float transform[6];
    float extent[2];
    float radius;
    float feather;
    float innerColour[4];  // straight-alpha RGBA, 0..1
    float outerColour[4];
    int image;             // texture id, 0 none
    int kind;              // PaintKind
    // A radial ramp's two circles, in the coordinates that the paint transform maps to the
    // target: x0, y0, r0 (the start circle) and x1, y1, r1 (the end circle).
    float circles[6];
};

// Blend factors, one bit each.
enum BlendFactor : int {
    kBlendZero = 1,
    kBlendOne = 2,
    kBlendSrcColour = 4,
    kBlendOneMinusSrcColour = 8,
    kBlendDstColour = 16,
    kBlendOneMinusDstColour = 32,
    kBlendSrcAlpha = 64,
    kBlendOneMinusSrcAlpha = 128,
    kBlendDstAlpha = 256,
    kBlendOneMinusDstAlpha = 512,
    kBlendSrcAlphaSaturate = 1024,
};

struct CompositeState {
    int srcRGB, dstRGB, srcAlpha, dstAlpha;
    static CompositeState sourceOver() { return {kBlendOne, kBlendOneMinusSrcAlpha, kBlendOne, kBlendOneMinusSrcAlpha}; }
    static CompositeState copy() { return {kBlendOne, kBlendZero, kBlendOne, kBlendZero}; }
    // Keeps the target where the source is not: erasing by the source's alpha.
    static CompositeState destinationOut() {
        return {kBlendZero, kBlendOneMinusSrcAlpha, kBlendZero, kBlendOneMinusSrcAlpha};
    }
};

// A scissor rectangle; extent (−1, −1) means none.
struct Scissor {
    float transform[6];
    float extent[2];
};

// A plain colour: the paint is the same everywhere, whatever its transform.
inline bool isColourPaint(const Paint& paint) {
    return paint.image == 0 && paint.feather > 0 &&
           std::memcmp(paint.innerColour, paint.outerColour, sizeof paint.innerColour) == 0;
}

inline bool hasScissor(const Scissor& scissor) { return scissor.extent[0] >= -0.5f && scissor.extent[1] >= -0.5f; }

enum LineCap : int { kCapButt = 0, kCapRound = 1, kCapSquare = 2 };
enum LineJoin : int { kJoinRound = 1, kJoinBevel = 3, kJoinMiter = 4 };
// A path's winding as set explicitly; paths without one keep the direction they were drawn in.
enum Winding : int { kWindingAsDrawn = 0, kWindingSolid = 1, kWindingHole = 2 };  // -, counter-clockwise, clockwise
// Which points a fill covers: a non-zero winding number, or an odd one.
enum FillRule : int { kFillNonZero = 0, kFillEvenOdd = 1 };
enum ArcDirection : int { kArcCounterClockwise = 1, kArcClockwise = 2 };

// Texture types and flags of RenderParams::createTexture.
enum TextureType : int { kTextureAlpha = 1, kTextureRGBA = 2 };
enum TextureFlags : int {
    kTextureGenerateMipmaps = 1,
    kTextureRepeatX = 2,
    kTextureRepeatY = 4,
    kTextureFlipY = 8,
    kTexturePremultiplied = 16,
    kTextureNearest = 32,
    kTextureNoDelete = 65536,
};

enum PointFlags : std::uint8_t { kPointCorner = 1, kPointLeft = 2, kPointBevel = 4, kPointInnerBevel = 8 };

struct PathPoint {
    float x, y;
    float dx, dy;  // unit direction to the next point
    float len;
    float dmx, dmy;  // join extrusion
    std::uint8_t flags;
};

struct FlatPath {
    int first = 0;
    int count = 0;
    std::uint8_t closed = 0;
    int nbevel = 0;
    Vertex* fill = nullptr;
    int nfill = 0;
    Vertex* stroke = nullptr;
    int nstroke = 0;
    Vertex* clip = nullptr;
    int nclip = 0;
    int winding = kWindingAsDrawn;
    int convex = 0;
    // The points run against the direction the path was drawn in (turned so that its filled
    // side is the one its fringe grows away from); its fill fan then counts the other way.
    bool reversed = false;
    // The path's edges bound no filled region (the fill lies on both sides or on neither):
    // it gets no antialiased fringe.
    bool noFringe = false;
    int commandStart = -1;  // the command that started the path in this frame's list, −1 none
};

// A textured quad: four corners (already transformed) and the source rectangle in texture
// coordinates. Corner order: bottom-left, top-left, bottom-right, top-right of the
// destination; their texture coordinates are (s0, t0 + dt), (s0, t0), (s0 + ds, t0 + dt),
// (s0 + ds, t0).
struct TexturedQuad {
    float corners[8] = {};
    float s0 = 0, t0 = 0, ds = 1, dt = 1;
    unsigned texture = 0;
    // The texture's size in texels, 0 when not known: a quad that puts its texels one to
    // one on whole pixels then samples them without filtering.
    int textureWidth = 0, textureHeight = 0;
};

// A queued text draw. At the flush, before anything of the frame is drawn, the backend asks
// it for its picture as a textured quad, then draws that quad in its place in the frame and
// deletes the command once the frame is drawn.
class TextCommand {
public:
    virtual ~TextCommand() = default;
    // The alpha of the text's own colour; the global alpha multiplies it.
    float alpha = 1;
    // The text's picture: a texture holding it (premultiplied, kept until the frame is
    // drawn) and where it goes. False when there is nothing to draw.
    virtual bool prepare(TexturedQuad& quad) = 0;
};

// A queued image draw: a textured quad whose texture a subclass may create on first use.
class ImageCommand {
public:
    virtual ~ImageCommand() = default;
    // The GL texture to sample; a subclass may create it on first use.
    virtual unsigned texture() { return textureName; }

    float corners[8] = {};  // in TexturedQuad's order
    float s0 = 0, t0 = 0, ds = 1, dt = 1;
    unsigned textureName = 0;
    int textureWidth = 0, textureHeight = 0;  // as in TexturedQuad
    // The pixels replace what lies under them instead of being blended over it.
    bool replace = false;
};

// The backend's callback table. `user` is handed back to every callback.
struct RenderParams {
    void* user = nullptr;
    int edgeAntiAlias = 1;
    int (*create)(void* user) = nullptr;
    int (*createTexture)(void* user, int type, int width, int height, int flags, const unsigned char* data) = nullptr;
    void (*deleteTexture)(void* user, int id) = nullptr;
    void (*viewport)(void* user, int width, int height, float ratio) = nullptr;
    void (*flush)(void* user, int flipY) = nullptr;
    // Forgets what was recorded since the last flush, drawing nothing. Optional: without
    // it, a frame ended undrawn is flushed.
    void (*discard)(void* user) = nullptr;
    // The target's stencil may hold what another drawer left there: the backend clears it
    // before the first draw that needs it zero. Optional.
    void (*stencilDirty)(void* user) = nullptr;
    // The bytes the backend holds for what was recorded since its last flush (calls, their
    // geometry and queued commands). Optional.
    std::size_t (*recordedBytes)(void* user) = nullptr;
    void (*fill)(void* user, const Paint& paint, const CompositeState& composite, const Scissor& scissor, float fringe,
                 const float bounds[4], const FlatPath* paths, int npaths, int fillRule) = nullptr;
    void (*stroke)(void* user, const Paint& paint, const CompositeState& composite, const Scissor& scissor, float fringe,
                   float strokeWidth, const FlatPath* paths, int npaths) = nullptr;
    // The stroke of a whole circle in a plain colour without a scissor: the band within
    // halfWidth of the circle, its antialiased edges one fringe wide. Optional: without it
    // circles are flattened and stroked as other paths.
    void (*strokeCircle)(void* user, const Paint& paint, const CompositeState& composite, float fringe, float cx,
                         float cy, float radius, float halfWidth) = nullptr;
    // A clip narrowing those in force; `alone`: its outline alone is where they all let
    // drawing through, so that those under it need not be drawn with it.
    void (*clip)(void* user, const CompositeState& composite, const FlatPath* paths, int npaths, int alone) = nullptr;
    void (*restoreClip)(void* user) = nullptr;
    // The backend takes ownership of the command.
    void (*text)(void* user, TextCommand* command, const Paint& paint, const Scissor& scissor) = nullptr;
    void (*image)(void* user, ImageCommand* command, const Paint& paint, const Scissor& scissor) = nullptr;
    void (*destroy)(void* user) = nullptr;
};

}  // namespace nimbo
