#pragma once
// The geometry core of the vector path renderer: a command list of path operations, a
// stack of drawing states, and the flattening of the commands into polylines that are
// expanded into fill and stroke triangles for the backend (RenderParams). Flattening is
// incremental: repeated fills and strokes of a growing path flatten only the new commands.
// Main thread only.
#include <memory>
#include <unordered_map>
#include <vector>

#include "runtime/graphics/path/PathTypes.h"

namespace nimbo {

struct PathState {
    CompositeState composite;
    Paint fill;
    Paint stroke;
    float strokeWidth;
    float miterLimit;
    int lineJoin;
    int lineCap;
    float alpha;
    float transform[6];
    Scissor scissor;
    int clipSet;  // clips in force in this state: its own and those it was saved with
};

struct PathCache {
    std::vector<PathPoint> points;
    std::vector<FlatPath> paths;
    std::vector<Vertex> vertices;
    float bounds[4] = {0, 0, 0, 0};

    void clear() {
        points.clear();
        paths.clear();
    }
};

// A clip's outline as the backend is given it: the paths' points in target units, one fan
// each, and the blending of the state that made it. A state holds its clips for as long as
// they are in force, across the flushes of the frame, so that the backend can be given them
// again after each flush.
//
// A clip also holds the clip that was in force under it when it was made: the last clip in
// force stands for all of them, so that a saved state keeps its clips in one reference,
// whatever their number.
struct ClipShape {
    CompositeState composite;
    std::vector<Vertex> vertices;
    std::vector<FlatPath> paths;  // each path's `clip` points into `vertices`
    std::shared_ptr<const ClipShape> below;  // none for the first clip
    std::size_t depth = 1;                   // the clips in force with this one, itself included
    // Its outline alone is where every clip in force with it lets drawing through (a
    // rectangle cut to the rectangles under it): the backend need not draw those with it.
    bool alone = false;
    ClipShape() = default;
    ClipShape(const ClipShape&) = delete;
    ClipShape& operator=(const ClipShape&) = delete;
    // Lets go of the clips below one at a time, not in a recursion as deep as they are many.
    ~ClipShape();
};
// The clips in force, the first made first.
using ClipList = std::vector<std::shared_ptr<const ClipShape>>;

enum PathCommand : int { kCmdMove = 0, kCmdLine = 1, kCmdBezier = 2, kCmdClose = 3, kCmdWinding = 4 };

class PathContext {
public:
    // The saves in force at once. Each holds a copy of the drawing state, so a page that
    // saves in a loop and never restores stays within bounded memory; past the limit a save
    // is ignored. The stack holds the frame's own state below them.
    static constexpr int kMaxSaves = 4096;
    static constexpr int kMaxStates = kMaxSaves + 1;

    // Calls params.create; none when it fails (the backend is then deleted).
    static std::unique_ptr<PathContext> create(const RenderParams& params);
    ~PathContext();
    PathContext(const PathContext&) = delete;
    PathContext& operator=(const PathContext&) = delete;

    void beginFrame(int width, int height, float ratio);
    void endFrame(bool flipY);
    // Ends the frame drawing nothing: what it recorded is forgotten.
    void discardFrame();

    void save();
    void restore();
    void reset();

    void setStrokeWidth(float width);
    void setMiterLimit(float limit);
    void setLineCap(int cap);
    void setLineJoin(int join);
    void setGlobalAlpha(float alpha);
    void setFillColour(const float rgba[4]);
    void setStrokeColour(const float rgba[4]);
    void setFillPaint(const Paint& paint);
    void setStrokePaint(const Paint& paint);
    void setComposite(const CompositeState& composite);

    void resetTransform();
    void transform(float a, float b, float c, float d, float e, float f);
    void translate(float x, float y);
    void rotate(float angle);
    void scale(float x, float y);

    void beginPath();
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    void quadTo(float cx, float cy, float x, float y);
    void arc(int direction, float cx, float cy, float r, float a0, float a1);
    void rect(float x, float y, float w, float h);
    void closePath();
    void pathWinding(int winding);

    void fill(int fillRule = kFillNonZero);
    void stroke();
    // Narrows the clip to the path. The clip stays in force, through any flush, until a
    // restore ends the state it was made in or a new frame begins.
    void clip();
    const ClipList& clips() const { return m_clips; }
    // The last clip in force, which stands for them all; none without clips.
    std::shared_ptr<const ClipShape> lastClip() const { return m_clips.empty() ? nullptr : m_clips.back(); }
    // Puts exactly the clips that `last` stands for in force in the current state (a state
    // made before this frame began, whose clips the frame does not hold). Clips in force that
    // are its first ones stay: a state saved in this frame costs only the clips made since.
    void setClips(const std::shared_ptr<const ClipShape>& last);
    void fillRect(float x, float y, float w, float h);
    // Whether one unit is one pixel of the target (no scale between them). Rectangles whose
    // edges then lie on whole pixels draw without their antialiased fringe, which would
    // change no pixel: pixels inside are covered whole and those outside not at all.
    void setUnitIsPixel(bool unitIsPixel) { m_unitIsPixel = unitIsPixel; }
    // The target's stencil may not be zero (it was not cleared for this frame): the backend
    // clears it before the first draw that needs it, and not at all for frames that need none.
    void markStencilDirty() {
        if (m_params.stencilDirty) m_params.stencilDirty(m_params.user);
    }
    // The bytes the backend holds for what the frame recorded so far (0 when it does not say).
    std::size_t recordedBytes() const { return m_params.recordedBytes ? m_params.recordedBytes(m_params.user) : 0; }
    void clearRect(float x, float y, float w, float h);
    // The backend takes ownership of the command.
    void text(TextCommand* command);
    void image(ImageCommand* command);

    // A gradient paint from its header and stops (offset, 0xRRGGBBAA); linear when the
    // header has 4 floats (x0, y0, x1, y1), radial between two circles for 6 (x0, y0, r0,
    // x1, y1, r1). Bakes the stops into a ramp texture.
    Paint linearGradient(float x0, float y0, float x1, float y1, const float* offsets, const std::uint32_t* colours,
                         int count);
    Paint radialGradient(float x0, float y0, float r0, float x1, float y1, float r1, const float* offsets,
                         const std::uint32_t* colours, int count);
    // The 1024 × 1 RGBA ramp of the stops, taken in the order of their offsets (stops of one
    // offset in the order given).
    static std::vector<unsigned char> gradientRamp(const float* offsets, const std::uint32_t* colours, int count);
    static constexpr int kRampWidth = 1024;

    PathState& state() { return m_states.back(); }
    int stateCount() const { return static_cast<int>(m_states.size()); }
    const PathCache& cache() const { return *m_cache; }
    const std::vector<float>& commands() const { return m_commands; }
    const RenderParams& params() const { return m_params; }
    float tessTol() const { return m_tessTol; }
    float distTol() const { return m_distTol; }
    float fringeWidth() const { return m_fringeWidth; }
    // The last ramp texture made (0 once it is deleted).
    int gradientTexture() const { return m_gradientTexture; }

    // Flattens the commands not yet flattened and finishes every path (exposed for tests).
    void flattenPaths();

private:
    explicit PathContext(const RenderParams& params);

    // Ends the frame: what it recorded drawn (`draw`) or forgotten.
    void finishFrame(bool draw, bool flipY);
    void appendCommands(float* values, int count);
    void addPath();
    void addPoint(float x, float y, int flags);
    void closeLastPath();
    void setLastPathWinding(int winding);
    void tesselateBezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int level,
                         int type);
    void finishPaths();
    // Each path's direction and length to its next point.
    void pathDirections(FlatPath& path);
    // Turns the path's points round (and marks it so that its fill still counts as drawn).
    void reversePath(FlatPath& path);
    // Turns each path so that its filled side under the rule is the side its fill fringe
    // grows away from; marks paths whose edges bound no filled region.
    void orientPaths(int fillRule);
    void calculateJoins(float w, int lineJoin, float miterLimit);
    bool expandFill(float w, int lineJoin, float miterLimit);
    bool expandStroke(float w, float fringe, int lineCap, int lineJoin, float miterLimit);
    bool expandClip();
    // Gives the backend the clips in force that it was not given since its last flush,
    // before it records a drawing.
    void recordClips();
    // Ends the clips the backend was given beyond the first `keep`.
    void endRecordedClips(std::size_t keep);
    Vertex* allocVertices(int count);
    // Hands a path that is one whole circle to the backend's circle stroke; false when the
    // path, the paint or the backend does not allow it.
    bool strokeCircle(const Paint& paint, float width);
    void setTolerances(float ratio);
    void drawRect(float x, float y, float w, float h, bool clear);
    // A rectangle whose corners lie on whole pixels along the axes (p: its four corners in
    // target pixels), handed to the fill without flattening; false when it has no area.
    bool fillWholePixelRect(const float p[8], const Paint& paint, const CompositeState& composite);
    int createRampTexture(const float* offsets, const std::uint32_t* colours, int count);
    // A state's fill paint begins or ends filling with its ramp (none for other paints).
    void holdRamp(const Paint& paint);
    void releaseRamp(const Paint& paint);
    // Whether the triangles the GL is to cover for the expanded paths (the fans of a fill or
    // clip from each path's first point, the strips of a stroke), each counted for its part
    // inside the view however they overlap, stay within kMaxCoverage times the view's area
    // (a shape far larger than the view costs what the view shows of it) (and at least within
    // kCoverageFloor, so that small views keep room for detailed shapes). One call could
    // otherwise make the frame cover the view thousands of times over (a path of many points
    // across it, each adding a triangle or a segment as large as the view): such a call is
    // refused, as a line of text wider than a texture is, with one log line a frame.
    bool coverageFits(const char* call, bool strips);
    // A white paint of the alpha, for texts and images.
    Paint commandPaint(float alpha);

    RenderParams m_params;
    std::vector<float> m_commands;
    float m_commandX = 0, m_commandY = 0;
    // Never empty: the frame's own state first, then one copy per save in force.
    std::vector<PathState> m_states;
    PathCache m_mainCache;
    PathCache m_rectCache;
    PathCache* m_cache = &m_mainCache;
    bool m_unitIsPixel = false;
    float m_tessTol = 0.25f, m_distTol = 0.01f, m_fringeWidth = 1.0f, m_devicePixelRatio = 1.0f;
    // The last ramp made and its stops (offset and colour words in turn).
    int m_gradientTexture = 0;
    std::vector<std::uint32_t> m_gradientStops;
    // Each ramp texture kept, with the number of states (the current and the saved ones)
    // that fill with it. One that no state fills with is deleted after the next flush, since
    // calls recorded before still sample it.
    std::unordered_map<int, int> m_rampUsers;
    std::size_t m_flattenedTo = 0;
    static constexpr double kMaxCoverage = 64;
    static constexpr double kCoverageFloor = 16777216;  // 4096 x 4096
    double m_viewWidth = 0, m_viewHeight = 0, m_viewArea = 0;
    bool m_refusalLogged = false;
    // When the commands are one whole circle (an arc of a full turn, alone or after a move
    // to its start, perhaps closed): their count after the arc, 0 otherwise; and the circle
    // in target units (centre and radius). Commands only grow until they are cleared.
    std::size_t m_circleEnd = 0;
    float m_circle[3] = {0, 0, 0};
    // The path's current subpath as the web keeps it, across frame ends (which clear the
    // commands but not the path): whether there is one, its first point (in target units,
    // and as given for the curves' last point), and whether it was closed with nothing
    // drawn since. A segment after a close starts a new subpath at that first point.
    bool m_hasSubpath = false;
    bool m_subpathClosed = false;
    float m_subpathStart[2] = {0, 0};
    float m_subpathStartGiven[2] = {0, 0};
    // The clips in force (as many as the state's clipSet), and how many of them the backend
    // holds since its last flush.
    ClipList m_clips;
    std::size_t m_clipsRecorded = 0;
};

// Transform helpers (row vectors: a point p maps to p·T).
void transformIdentity(float* t);
void transformTranslate(float* t, float x, float y);
void transformScale(float* t, float x, float y);
void transformRotate(float* t, float angle);
// t = t × s
void transformMultiply(float* t, const float* s);
// t = s × t
void transformPremultiply(float* t, const float* s);
// The inverse; the identity when the determinant lies within ±1e-6. False then.
bool transformInverse(float* inverse, const float* t);
void transformPoint(float* dx, float* dy, const float* t, float x, float y);

}  // namespace nimbo
