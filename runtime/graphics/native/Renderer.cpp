#include "runtime/graphics/native/Renderer.h"

#include "runtime/graphics/canvas/CanvasRenderingContext2D.h"
#include "runtime/graphics/native/NativeRenderer.h"
#include "runtime/graphics/native/RenderTarget.h"

namespace nimbo {

Renderer* Renderer::current = nullptr;

Renderer::Renderer()
    : vertices(new float[kVertexFloats]()), indices(new std::uint16_t[kIndexCapacity]()) {
    current = this;
}

Renderer::~Renderer() {
    if (rootRenderTarget) releaseRenderTarget(rootRenderTarget);
    rootRenderTarget = nullptr;
    currentRenderTarget = nullptr;
    if (current == this) current = nullptr;
}

void Renderer::clear() { commands.writeClearScreen(); }

void Renderer::begin() {
    commands.reset();
    vertexCount = segmentFloats = indexCount = segmentIndices = frameFloats = frameIndices = 1;
    offsetX = offsetY = 0;
    commands.writeIndexMode();
    commands.writeUploadSegment(1, 1);
}

void Renderer::end() { commands.closeSegment(vertexCount, indexCount); }

void Renderer::resize(float width, float height) {
    if (!rootRenderTarget) return;
    rootRenderTarget->width = width;
    rootRenderTarget->height = height;
}

void Renderer::initGL() { makeRootTarget(); }

void Renderer::makeRootTarget() {
    RenderTarget* old = rootRenderTarget;
    rootRenderTarget = currentRenderTarget = new RenderTarget();
    if (old) releaseRenderTarget(old);
}

void Renderer::releaseRenderTarget(RenderTarget* target) {
    if (!target) return;
    if (currentRenderTarget == target) currentRenderTarget = rootRenderTarget == target ? nullptr : rootRenderTarget;
    if (target->renderBufferId > 0) NativeRenderer::queueRenderBufferRelease(target->renderBufferId);
    delete target;
}

}  // namespace nimbo
