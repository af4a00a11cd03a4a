/*
 * Forwards a canvas's drawing calls to the owned PathContext, adapting their arguments on the way:
 * packed 0xRRGGBBAA colours become four floats, gradient word buffers are split into header floats
 * and (offset, colour) stop arrays, line caps are narrowed to the three known values, and the arc
 * direction flag becomes the context's constant. The GL-backed create builds the backend first and
 * then the context; the renderer exists only when the context does. Frame, state, path and drawing
 * calls pass straight through, so their order rules are the context's.
 */
#include "runtime/graphics/path/PathRenderer.h"

#include <cstring>
#include <vector>

#include "runtime/graphics/path/GLPathBackend.h"
#include "runtime/graphics/path/PathContext.h"

namespace nimbo {

namespace {

// Red comes from the top byte and alpha from the lowest, each scaled into 0..1; 0xff000080 gives
// (1, 0, 0, 128/255 ≈ 0.502).
void unpackColour(std::uint32_t rgba, float out[4]) {
    out[0] = ((rgba >> 24) & 0xff) / 255.0f;
    out[1] = ((rgba >> 16) & 0xff) / 255.0f;
    out[2] = ((rgba >> 8) & 0xff) / 255.0f;
    out[3] = (rgba & 0xff) / 255.0f;
}

// Takes the word's bits as a float rather than converting its value; gradient buffers carry raw
// float bits. memcpy avoids the aliasing a pointer cast would break.
float wordFloat(std::uint32_t word) {
    float f;
    std::memcpy(&f, &word, sizeof f);
    return f;
}

}  // namespace

PathRenderer::PathRenderer(std::unique_ptr<PathContext> context) : m_context(std::move(context)) {}
PathRenderer::~PathRenderer() = default;

// The GL backend is built with antialiasing, stencil-tested strokes and GL error checks, then
// handed to the params overload.
std::unique_ptr<PathRenderer> PathRenderer::create(bool onScreen, unsigned framebuffer, unsigned stencilRenderbuffer) {
    return create(makeGLPathBackend(kPathAntialias | kPathStencilStrokes | kPathErrorChecks, onScreen, framebuffer,
                                    stencilRenderbuffer));
}

// The renderer is only made around a context that was created; a failed create yields null and no
// renderer.
std::unique_ptr<PathRenderer> PathRenderer::create(const RenderParams& params) {
    std::unique_ptr<PathContext> context = PathContext::create(params);
    if (!context) return nullptr;
    return std::unique_ptr<PathRenderer>(new PathRenderer(std::move(context)));
}

// The device pixel ratio is always 1 here, so the context's tolerances are set for one unit per
// target pixel.
void PathRenderer::beginFrame(int width, int height) { m_context->beginFrame(width, height, 1.0f); }
void PathRenderer::endFrame(bool flipY) { m_context->endFrame(flipY); }
void PathRenderer::discardFrame() { m_context->discardFrame(); }
std::size_t PathRenderer::recordedBytes() const { return m_context->recordedBytes(); }
void PathRenderer::setUnitIsPixel(bool unitIsPixel) { m_context->setUnitIsPixel(unitIsPixel); }
void PathRenderer::markStencilDirty() { m_context->markStencilDirty(); }

void PathRenderer::setFillColour(std::uint32_t rgba) {
    float c[4];
    unpackColour(rgba, c);
    m_context->setFillColour(c);
}

void PathRenderer::setStrokeColour(std::uint32_t rgba) {
    float c[4];
    unpackColour(rgba, c);
    m_context->setStrokeColour(c);
}

// A buffer shorter than its header leaves the fill paint as it was. Trailing bytes short of a
// word, and a last word without a partner, are ignored.
void PathRenderer::setGradient(int kind, int byteLength, const std::uint32_t* words) {
    int header = kind == 0 ? 4 : 6;
    int wordCount = byteLength / 4;
    if (!words || wordCount < header) return;
    // For kind 0 and byteLength 40: 10 words, header 4, so (10 − 4) / 2 = 3 stops at words 4/5,
    // 6/7 and 8/9. A header with no stops passes a count of 0.
    int stops = (wordCount - header) / 2;
    std::vector<float> offsets(stops);
    std::vector<std::uint32_t> colours(stops);
    for (int i = 0; i < stops; ++i) {
        offsets[i] = wordFloat(words[header + 2 * i]);
        colours[i] = words[header + 2 * i + 1];
    }
    // Sized for the larger radial header; a linear header fills only its first four entries.
    float h[6];
    for (int i = 0; i < header; ++i) h[i] = wordFloat(words[i]);
    Paint paint = kind == 0 ? m_context->linearGradient(h[0], h[1], h[2], h[3], offsets.data(), colours.data(), stops)
                            : m_context->radialGradient(h[0], h[1], h[2], h[3], h[4], h[5], offsets.data(),
                                                        colours.data(), stops);
    // Only the fill paint takes the gradient; the stroke paint is unchanged.
    m_context->setFillPaint(paint);
}

// Any value other than round or square, including out-of-range ones, is stored as butt.
void PathRenderer::setLineCap(int cap) { m_context->setLineCap(cap == kCapRound || cap == kCapSquare ? cap : kCapButt); }
void PathRenderer::setLineJoin(int join) { m_context->setLineJoin(join); }
void PathRenderer::setMiterLimit(float limit) { m_context->setMiterLimit(limit); }
void PathRenderer::setStrokeWidth(float width) { m_context->setStrokeWidth(width); }
float PathRenderer::strokeWidth() const { return m_context->state().strokeWidth; }
void PathRenderer::setGlobalAlpha(float alpha) { m_context->setGlobalAlpha(alpha); }
void PathRenderer::setComposite(const CompositeState& composite) { m_context->setComposite(composite); }

// Replaces rather than composes: the transform is reset to the identity and then multiplied by the
// given matrix.
void PathRenderer::setTransform(float a, float b, float c, float d, float e, float f) {
    m_context->resetTransform();
    m_context->transform(a, b, c, d, e, f);
}
void PathRenderer::transform(float a, float b, float c, float d, float e, float f) { m_context->transform(a, b, c, d, e, f); }
void PathRenderer::translate(float x, float y) { m_context->translate(x, y); }
void PathRenderer::rotate(float angle) { m_context->rotate(angle); }
void PathRenderer::scale(float x, float y) { m_context->scale(x, y); }
void PathRenderer::save() { m_context->save(); }
void PathRenderer::restore() { m_context->restore(); }

void PathRenderer::beginPath() { m_context->beginPath(); }
void PathRenderer::moveTo(float x, float y) { m_context->moveTo(x, y); }
void PathRenderer::lineTo(float x, float y) { m_context->lineTo(x, y); }
void PathRenderer::quadTo(float cx, float cy, float x, float y) { m_context->quadTo(cx, cy, x, y); }
void PathRenderer::bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    m_context->bezierTo(c1x, c1y, c2x, c2y, x, y);
}
void PathRenderer::closePath() { m_context->closePath(); }
void PathRenderer::rect(float x, float y, float w, float h) { m_context->rect(x, y, w, h); }
void PathRenderer::arc(bool counterClockwise, float x, float y, float r, float a0, float a1) {
    m_context->arc(counterClockwise ? kArcCounterClockwise : kArcClockwise, x, y, r, a0, a1);
}

void PathRenderer::fill(int fillRule) { m_context->fill(fillRule); }
void PathRenderer::stroke() { m_context->stroke(); }
void PathRenderer::clip() { m_context->clip(); }
void PathRenderer::fillRect(float x, float y, float w, float h) { m_context->fillRect(x, y, w, h); }
void PathRenderer::clearRect(float x, float y, float w, float h) { m_context->clearRect(x, y, w, h); }
void PathRenderer::text(TextCommand* command) { m_context->text(command); }
void PathRenderer::image(ImageCommand* command) { m_context->image(command); }

}  // namespace nimbo
