#pragma once
// Vector drawing of the native display list. A GraphicsNode keeps the paths made by the
// script's graphics commands (fills, gradient fills and strokes over lines, curves,
// rectangles, rounded rectangles, circles, ellipses and arcs) and the extent they cover.
// When it is drawn after a change, the renderer's canvas rasterises the paths into a
// texture of the extent's size, and the node is drawn as one textured quad over it. An
// extent larger than a texture may be (the renderer's limit) is rasterised only around the
// part of it the target shows, and again when that part moves out of what was drawn.
// A SpriteNode is a container that owns one GraphicsNode, drawn below its children.
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/core/script/ScriptObject.h"
#include "runtime/graphics/native/DisplayNode.h"
#include "runtime/graphics/native/NodeTexture.h"

namespace nimbo {

class CanvasRenderingContext2D;
class CanvasTextureHolder;

struct GraphicsPath {
    enum Type : std::int32_t { kFill = 1, kGradientFill = 2, kStroke = 3 };
    enum Command : std::int32_t { kMove = 1, kLine = 2, kQuadratic = 3, kCubic = 4 };

    std::int32_t type = kFill;
    // The point an arc continues from (no move is added when the arc starts there).
    float arcX = 0, arcY = 0;
    // Command codes, each followed by its coordinates.
    std::vector<float> commands;
    // Fill and stroke colour, 0xRRGGBBAA.
    std::uint32_t colour = 0;
    std::int32_t thickness = 0;
    // Gradient: 0 linear, 1 radial; matrix (a, b, c, d, tx, ty), then per stop its ratio
    // and its 0xRRGGBBAA colour.
    std::int32_t gradientType = 0;
    float matrix[6] = {1, 0, 0, 1, 0, 0};
    std::vector<std::pair<float, std::uint32_t>> stops;

    void moveTo(float x, float y) { commands.insert(commands.end(), {float(kMove), x, y}); }
    void lineTo(float x, float y) { commands.insert(commands.end(), {float(kLine), x, y}); }
    void curveTo(float cx, float cy, float x, float y) {
        commands.insert(commands.end(), {float(kQuadratic), cx, cy, x, y});
    }
    void cubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
        commands.insert(commands.end(), {float(kCubic), c1x, c1y, c2x, c2y, x, y});
    }
    // An elliptic arc as at most four cubic curves, preceded by a move to its start unless
    // the path already stands at (arcX, arcY) there.
    void arc(float cx, float cy, float rx, float ry, float start, float end, bool anticlockwise);
    // A whole ellipse, clockwise from angle 0: a shape of its own, which always starts with a
    // move (never joined to the path's last point, wherever it starts).
    void ellipse(float cx, float cy, float rx, float ry);
    void roundRect(float x, float y, float w, float h, float ellipseWidth, float ellipseHeight);
};

class GraphicsNode : public DisplayNode, public NodeTexture {
public:
    // `ownerNode`: the node whose id the draw commands carry (the sprite that owns this
    // graphics); none for a graphics node of its own or a text field's decorations.
    explicit GraphicsNode(DisplayNode* ownerNode = nullptr);
    ~GraphicsNode() override;

    DisplayNode* graphics() override { return this; }
    void applyCommand(std::int32_t commandId, const CommandArgs& args) override;
    void measureContent(RectF& out) override;
    std::int32_t drawContent(Renderer& renderer, float dx, float dy) override;
    WebGLTexture* readyTexture() override;

    // The id used in the draw commands.
    std::int32_t ownerId() const { return ownerNode_ ? ownerNode_->id : id; }

    // The drawing operations of the graphics commands. Colours are 0xRRGGBBAA.
    void beginFill(std::uint32_t rgba);
    void beginGradientFill(std::int32_t type, const float matrix[6],
                           std::vector<std::pair<float, std::uint32_t>> stops);
    void endFill();
    void lineStyle(std::int32_t thickness, std::uint32_t rgba);
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void curveTo(float cx, float cy, float x, float y);
    void cubicCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    void drawRect(float x, float y, float w, float h);
    void drawRoundRect(float x, float y, float w, float h, float ellipseWidth, float ellipseHeight);
    void drawCircle(float x, float y, float r);
    void drawEllipse(float x, float y, float w, float h);
    void drawArc(float x, float y, float r, float start, float end, bool anticlockwise);
    // Destroys every path; the extent and the bounds stay, and nothing is drawn into the
    // freed paths afterwards (no current fill or stroke).
    void clear();
    // Drops the drawn texture and asks for a redraw.
    void dispose();

    // Rasterises the paths of `area` (a part of the extent) into the node's texture with the
    // canvas; false (nothing drawn) without a canvas, an empty area or paths.
    bool redraw(CanvasRenderingContext2D* canvas, const RectF& area);
    // Replays the paths on the canvas in list order.
    void replay(CanvasRenderingContext2D& canvas) const;

    // The extent in local space: (x, y) and whole-unit width and height.
    RectF extent;
    bool textureReady = true;
    bool needsRedraw = false;
    std::vector<std::unique_ptr<GraphicsPath>> paths;
    GraphicsPath* currentFill = nullptr;
    GraphicsPath* currentStroke = nullptr;
    float lastX = 0, lastY = 0;
    float minX = 4096, minY = 4096, maxX = -4096, maxY = -4096;
    std::int32_t strokeBefore = 0, strokeAfter = 0;
    bool positionInBounds = true;

    // The script's colour and alpha as 0xRRGGBBAA.
    static std::uint32_t rgba(std::int32_t rgb, float alpha);

private:
    void extendX(float v);
    void extendY(float v);
    void extend(float x, float y) { extendX(x), extendY(y); }
    void moveCurrent(float x, float y);
    void arcBounds(float x, float y, float r, float from, float to);
    void invalidate();
    template <class F>
    void inBoth(F&& f) {
        if (currentFill) f(*currentFill);
        if (currentStroke) f(*currentStroke);
    }

    // The part of the extent the texture holds.
    RectF drawnArea_;
    // The part of the extent the renderer's target shows, and the part to draw for it (with
    // a margin); false when the target shows none.
    bool seenArea(const Renderer& renderer, RectF& seen, RectF& drawn) const;

    DisplayNode* ownerNode_;
    ObjectRef<CanvasTextureHolder> holder_;
    ObjectRef<WebGLTexture> texture_;
    // The size of the texture's picture as last prepared.
    int pictureWidth_ = 0, pictureHeight_ = 0;
};

class SpriteNode : public ContainerNode {
public:
    SpriteNode() : ContainerNode(kSpriteNode), graphics_(this) {}
    DisplayNode* graphics() override { return &graphics_; }
    void measureContent(RectF& out) override { graphics_.measureContent(out); }
    std::int32_t drawContent(Renderer& renderer, float dx, float dy) override {
        return graphics_.drawContent(renderer, dx, dy);
    }

private:
    GraphicsNode graphics_;
};

}  // namespace nimbo
