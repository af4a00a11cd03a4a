#pragma once
// The vector path renderer of one canvas: the entry points through which a canvas draws
// paths, rectangles, gradients, clips, text and images with OpenGL ES 2. Colours are
// 0xRRGGBBAA. Main thread, with the canvas's GL context current.
#include <cstdint>
#include <memory>

#include "runtime/graphics/path/PathTypes.h"

namespace nimbo {

class PathContext;

class PathRenderer {
public:
    // The renderer drawing into `framebuffer` (with its stencil renderbuffer); none when
    // the GL program cannot be built. An on-screen renderer draws for the bottom-left
    // origin of the drawable, an off-screen one with row 0 at the canvas's top.
    static std::unique_ptr<PathRenderer> create(bool onScreen, unsigned framebuffer, unsigned stencilRenderbuffer);
    // A renderer on another backend (tests, other targets).
    static std::unique_ptr<PathRenderer> create(const RenderParams& params);
    ~PathRenderer();

    void beginFrame(int width, int height);
    // One unit is one pixel of the target: rectangles on whole pixels need no antialiasing.
    void setUnitIsPixel(bool unitIsPixel);
    // The target's stencil was not cleared: it is cleared before the first draw that needs it.
    void markStencilDirty();
    // Draws everything recorded since beginFrame; flipY turns the picture upside down.
    void endFrame(bool flipY);
    // Forgets everything recorded since beginFrame, drawing nothing.
    void discardFrame();
    // The bytes held for what was recorded since the frame began or last ended.
    std::size_t recordedBytes() const;

    void setFillColour(std::uint32_t rgba);
    void setStrokeColour(std::uint32_t rgba);
    // kind 0: linear, header x0, y0, x1, y1; other kinds: radial between the circles of
    // the header x0, y0, r0, x1, y1, r1. Then pairs of (offset float, colour 0xRRGGBBAA) words. Becomes the fill paint.
    void setGradient(int kind, int byteLength, const std::uint32_t* words);
    // 1 round, 2 square, anything else butt.
    void setLineCap(int cap);
    void setLineJoin(int join);
    void setMiterLimit(float limit);
    void setStrokeWidth(float width);
    float strokeWidth() const;
    void setGlobalAlpha(float alpha);
    void setComposite(const CompositeState& composite);

    void setTransform(float a, float b, float c, float d, float e, float f);
    void transform(float a, float b, float c, float d, float e, float f);
    void translate(float x, float y);
    void rotate(float angle);
    void scale(float x, float y);
    void save();
    void restore();

    void beginPath();
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void quadTo(float cx, float cy, float x, float y);
    void bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    void closePath();
    void rect(float x, float y, float w, float h);
    void arc(bool counterClockwise, float x, float y, float r, float a0, float a1);

    // Non-zero winding, or kFillEvenOdd.
    void fill(int fillRule = kFillNonZero);
    void stroke();
    void clip();
    void fillRect(float x, float y, float w, float h);
    void clearRect(float x, float y, float w, float h);
    // The renderer takes the command and deletes it once drawn.
    void text(TextCommand* command);
    void image(ImageCommand* command);

    PathContext& context() { return *m_context; }

private:
    explicit PathRenderer(std::unique_ptr<PathContext> context);
    std::unique_ptr<PathContext> m_context;
};

}  // namespace nimbo
