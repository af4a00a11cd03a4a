// OpenGLRenderer: execution of a frame's render commands, the target binding, the stencil
// mask quads and the default quad indices.
#include <GLES2/gl2.h>

#include <cstdio>
#include <vector>

#include "runtime/core/foundation/Log.h"
#include "runtime/graphics/native/DisplayNode.h"
#include "runtime/graphics/native/FilterData.h"
#include "runtime/graphics/native/NativeRenderer.h"
#include "runtime/graphics/native/NodeTexture.h"
#include "runtime/graphics/native/OpenGLRenderer.h"
#include "runtime/graphics/native/RendererLimits.h"
#include "runtime/graphics/native/RenderBuffer.h"
#include "runtime/graphics/native/RenderTarget.h"
#include "runtime/graphics/webgl/WebGLRenderingContextBase.h"

namespace nimbo {

namespace {

using Cmd = RenderCommandBuffer;

// Words taken by each command id, the id included; 0 for ids without a command.
int commandWords(std::int32_t id) {
    switch (id) {
        case Cmd::kClearScreen: return 3;
        case Cmd::kTexturedTriangles: return 4;
        case Cmd::kBlendMode: return 2;
        case Cmd::kBindTarget: return 4;
        case Cmd::kResizeTarget: return 4;
        case Cmd::kScissorOn: return 5;
        case Cmd::kScissorOff: return 1;
        case Cmd::kStencilOn: return 1;
        case Cmd::kStencilOff: return 1;
        case Cmd::kPushMask: return 2;
        case Cmd::kPopMask: return 2;
        case Cmd::kClear: return 4;
        case Cmd::kUploadVertices: return 3;
        case Cmd::kDrawRenderBuffer: return 3;
        case Cmd::kFilteredTriangles: return 5;
        case Cmd::kFilteredRenderBuffer: return 4;
        case Cmd::kTextNode: return 3;
        case Cmd::kGraphicsNode: return 3;
        case Cmd::kFilteredTextNode: return 4;
        case Cmd::kFilteredGraphicsNode: return 4;
        case Cmd::kIndexMode: return 2;
        case Cmd::kUploadIndices: return 3;
        default: return 0;
    }
}

}  // namespace

// Builds, once per process, 4096 quads of two triangles that share the 0-2 diagonal. Quad q gives
// 4q, 4q+1, 4q+2, 4q, 4q+2, 4q+3, so q = 1 gives 4, 5, 6, 4, 6, 7. That is 24,576 indices, the
// largest being 16,383, which fits a uint16.
void OpenGLRenderer::uploadDefaultQuadIndices() {
    static const std::vector<std::uint16_t> quadIndices = [] {
        std::vector<std::uint16_t> list;
        list.reserve(4096 * 6);
        for (std::uint16_t q = 0; q < 4096; ++q) {
            auto n = static_cast<std::uint16_t>(q * 4);
            for (std::uint16_t k : {0, 1, 2, 0, 2, 3}) list.push_back(static_cast<std::uint16_t>(n + k));
        }
        return list;
    }();
    // The byte size is twice the index count, since each index is a uint16. The data goes to
    // whichever element buffer is bound, so the caller must bind indexBuffer first, as execute
    // does.
    gl->bufferData(GL_ELEMENT_ARRAY_BUFFER,
                   WebGLArray{quadIndices.data(), quadIndices.size() * 2, TypedArrayView::Uint16}, GL_STATIC_DRAW);
}

void OpenGLRenderer::bindTarget(std::int32_t id, float width, float height) {
    // Only a positive id looks up a render buffer. Id 0 with an active buffer rebinds that
    // buffer's framebuffer at its own size, ignoring width and height, and leaves
    // boundRenderBuffer_ as it was. Any other case binds the screen (framebuffer null), sized by
    // rootRenderTarget, or 0 by 0 without one.
    RenderBuffer* buffer = id > 0 ? getRenderBuffer(id) : nullptr;
    if (id == 0 && activeBuffer_) {
        gl->bindFramebuffer(GL_FRAMEBUFFER, activeBuffer_->framebuffer.get());
        setViewport(static_cast<float>(activeBuffer_->width), static_cast<float>(activeBuffer_->height));
    } else if (buffer) {
        boundRenderBuffer_ = buffer;
        gl->bindFramebuffer(GL_FRAMEBUFFER, buffer->framebuffer.get());
        setViewport(width, height);
    } else {
        boundRenderBuffer_ = nullptr;
        gl->bindFramebuffer(GL_FRAMEBUFFER, nullptr);
        setViewport(rootRenderTarget ? rootRenderTarget->width : 0, rootRenderTarget ? rootRenderTarget->height : 0);
    }
}

// A mask writes only the stencil, with whatever program was last used: no texture stays bound
// for it, so that the target's own texture, bound when the target was sized, is not sampled
// while the target is drawn into (a feedback loop, which the context refuses to draw).
void OpenGLRenderer::pushStencilMask(std::int32_t level, std::int32_t indexOffset) {
    // Color writes are off while the quad is drawn. Pixels where the stencil equals level step up
    // to level + 1, and later draws then pass only there. With level 0, the quad's pixels become 1
    // and the test becomes EQUAL 1. The byte offset is indexOffset * 2 because indices are uint16.
    gl->bindTexture(GL_TEXTURE_2D, nullptr);
    gl->colorMask(false, false, false, false);
    gl->stencilFunc(GL_EQUAL, level, 0xFF);
    gl->stencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    gl->drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, static_cast<GLintptr>(indexOffset) * 2);
    gl->stencilFunc(GL_EQUAL, level + 1, 0xFF);
    gl->colorMask(true, true, true, true);
    gl->stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void OpenGLRenderer::popStencilMask(std::int32_t level, std::int32_t indexOffset) {
    // This undoes pushStencilMask for the pixels the quad covers: stencil level + 1 goes back to
    // level, and the test returns to EQUAL level. It restores the region pushed before only when
    // it is given the same quad.
    gl->bindTexture(GL_TEXTURE_2D, nullptr);
    gl->colorMask(false, false, false, false);
    gl->stencilFunc(GL_EQUAL, level + 1, 0xFF);
    gl->stencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    gl->drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, static_cast<GLintptr>(indexOffset) * 2);
    gl->stencilFunc(GL_EQUAL, level, 0xFF);
    gl->colorMask(true, true, true, true);
    gl->stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

// Commands 21 to 24: the texture a text or graphics node drew itself into.
void OpenGLRenderer::drawNodeTexture(std::int32_t command, std::int32_t nodeId, std::int32_t triangles,
                                     std::int32_t indexOffset, std::int32_t filterId) {
    // A text command needs the node itself to be a text node, while a graphics command uses
    // node->graphics(). Either way, a texture that is not ready or has GL name 0 draws nothing. So
    // does a filtered command whose filter id finds no filter. The -1 sizes are passed in place of
    // a render buffer's size.
    bool text = command == Cmd::kTextNode || command == Cmd::kFilteredTextNode;
    bool filtered = command == Cmd::kFilteredTextNode || command == Cmd::kFilteredGraphicsNode;
    DisplayNode* node = NativeRenderer::node(nodeId);
    DisplayNode* source = nullptr;
    if (node) source = text ? (node->kind == kTextNode ? node : nullptr) : node->graphics();
    if (!source) {
        Log::print(Log::Error, "%s%d", text ? "draw text id error = " : "draw graphic id error = ", nodeId);
        return;
    }
    auto* holder = dynamic_cast<NodeTexture*>(source);
    WebGLTexture* texture = holder ? holder->readyTexture() : nullptr;
    if (!texture || texture->name() == 0) return;
    if (!filtered) {
        drawTextured(texture, triangles, indexOffset);
    } else if (FilterData* filter = NativeRenderer::filter(filterId)) {
        drawFiltered(texture, triangles, indexOffset, filter, -1, -1);
    }
}

void OpenGLRenderer::execute() {
    std::int32_t* words = commands.words();
    const std::int32_t end = commands.count();
    // Word 0 holds the count, and commands start at word 1.
    words[0] = end;
    // This is the index, in indices, at which the next draw starts in the bound index buffer. A
    // draw of t triangles moves it by 3t and a mask quad by 6, and each vertex or index upload
    // resets it to 0. For example, a 2-triangle draw at 0 puts the next mask quad at 6.
    std::int32_t offset = 0;
    bool indexMode = false;

    // Without a context nothing is drawn, but the release lists are still flushed below.
    if (gl) {
        std::int32_t p = 1;
        while (p < end) {
            const std::int32_t id = words[p];
            const int n = commandWords(id);
            // An unknown id is reported and skipped one word at a time, until a known id
            // resynchronises the walk.
            if (n == 0) {
                std::printf("openGLRender undefined cmd id: %d \n", id);
                std::fflush(stdout);
                p += 1;
                continue;
            }
            // A command cut short by the end of the recording ends the walk.
            if (p + n > end) break;
            const std::int32_t* w = words + p;
            switch (id) {
                case Cmd::kClearScreen:
                    gl->clearColor(0, 0, 0, 0);
                    gl->clear(GL_COLOR_BUFFER_BIT);
                    break;
                case Cmd::kTexturedTriangles:
                    // The offset moves on even when the texture is missing, so the draws after it
                    // still find their own indices.
                    if (WebGLTexture* texture = getTexture(w[1])) drawTextured(texture, w[2], offset);
                    offset += 3 * w[2];
                    break;
                case Cmd::kBlendMode:
                    // Only values 0 to 3 change the blend function; any other value keeps the one
                    // in effect.
                    switch (w[1]) {
                        case 0: gl->blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
                        case 1: gl->blendFunc(GL_ONE, GL_ONE); break;
                        case 2: gl->blendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA); break;
                        case 3: gl->blendFunc(GL_ZERO, GL_SRC_ALPHA); break;
                        default: break;
                    }
                    break;
                case Cmd::kBindTarget:
                    // The size words hold float bits, read back with floatAt.
                    bindTarget(w[1], commands.floatAt(p + 2), commands.floatAt(p + 3));
                    break;
                case Cmd::kResizeTarget:
                    if (RenderBuffer* buffer = getRenderBuffer(w[1])) {
                        buffer->resize(pixelsOf(commands.floatAt(p + 2)), pixelsOf(commands.floatAt(p + 3)));
                    }
                    break;
                case Cmd::kScissorOn: {
                    gl->enable(GL_SCISSOR_TEST);
                    // The height is that of the bound render buffer, else the active one, else
                    // viewHeight, and it is added to the recorded y. With a height of 600 and a
                    // recorded -150, the scissor's y is pixelsOf(450).
                    float h = boundRenderBuffer_ ? static_cast<float>(boundRenderBuffer_->height)
                              : activeBuffer_    ? static_cast<float>(activeBuffer_->height)
                                                 : viewHeight;
                    gl->scissor(pixelsOf(commands.floatAt(p + 1)), pixelsOf(h + commands.floatAt(p + 2)),
                                pixelsOf(commands.floatAt(p + 3)), pixelsOf(commands.floatAt(p + 4)));
                    break;
                }
                case Cmd::kScissorOff:
                    gl->disable(GL_SCISSOR_TEST);
                    break;
                case Cmd::kStencilOn:
                    // A render buffer gets its stencil attachment before the test is enabled. The
                    // screen is used as it is.
                    if (boundRenderBuffer_) boundRenderBuffer_->ensureStencil();
                    gl->enable(GL_STENCIL_TEST);
                    break;
                case Cmd::kStencilOff:
                    gl->disable(GL_STENCIL_TEST);
                    break;
                case Cmd::kPushMask:
                    pushStencilMask(w[1], offset);
                    offset += 6;
                    break;
                case Cmd::kPopMask:
                    popStencilMask(w[1], offset);
                    offset += 6;
                    break;
                case Cmd::kClear:
                    // Each nonzero flag clears its own buffer, with a separate clear call each.
                    if (w[1] != 0) gl->clear(GL_COLOR_BUFFER_BIT);
                    if (w[2] != 0) gl->clear(GL_DEPTH_BUFFER_BIT);
                    if (w[3] != 0) gl->clear(GL_STENCIL_BUFFER_BIT);
                    break;
                case Cmd::kUploadVertices: {
                    std::int32_t first = w[1], last = w[2];
                    // first and last are float indices into vertices, and the size in bytes is
                    // (last - first) * 4; a range of 0 to 1200 uploads 4800 bytes. An out-of-range
                    // pair skips the upload, but the index offset still resets.
                    if (first >= 0 && first <= last && last <= kVertexFloats) {
                        gl->bindBuffer(GL_ARRAY_BUFFER, vertexBuffer.get());
                        gl->bufferData(GL_ARRAY_BUFFER,
                                       WebGLArray{vertices.get() + first, static_cast<size_t>(last - first) * 4,
                                                  TypedArrayView::Float32},
                                       GL_DYNAMIC_DRAW);
                    }
                    offset = 0;
                    break;
                }
                case Cmd::kDrawRenderBuffer:
                    if (RenderBuffer* buffer = getRenderBuffer(w[1])) {
                        if (buffer->texture) drawTextured(buffer->texture.get(), w[2], offset);
                    }
                    offset += 3 * w[2];
                    break;
                case Cmd::kFilteredTriangles: {
                    WebGLTexture* texture = getTexture(w[1]);
                    FilterData* filter = NativeRenderer::filter(w[3]);
                    if (texture && filter) drawFiltered(texture, w[2], offset, filter, -1, -1);
                    offset += 3 * w[2];
                    break;
                }
                case Cmd::kFilteredRenderBuffer: {
                    RenderBuffer* buffer = getRenderBuffer(w[1]);
                    FilterData* filter = NativeRenderer::filter(w[3]);
                    if (buffer && buffer->texture && filter) {
                        drawFiltered(buffer->texture.get(), w[2], offset, filter, buffer->width, buffer->height);
                    }
                    offset += 3 * w[2];
                    break;
                }
                case Cmd::kTextNode:
                case Cmd::kGraphicsNode:
                    drawNodeTexture(id, w[1], w[2], offset, 0);
                    offset += 3 * w[2];
                    break;
                case Cmd::kFilteredTextNode:
                case Cmd::kFilteredGraphicsNode:
                    drawNodeTexture(id, w[1], w[2], offset, w[3]);
                    offset += 3 * w[2];
                    break;
                case Cmd::kIndexMode:
                    // Index mode 1 makes later index uploads send the recorded indices. Any other
                    // value makes them restore the default quads.
                    indexMode = w[1] == 1;
                    break;
                case Cmd::kUploadIndices: {
                    // In index mode, the recorded range indices[first, last) is uploaded as 2-byte
                    // values, and the default quads count as replaced. Outside index mode, the
                    // quads are uploaded again only after such a replacement, so repeated default
                    // uploads issue no GL call.
                    if (indexMode) {
                        std::int32_t first = w[1], last = w[2];
                        if (first >= 0 && first <= last && last <= kIndexCapacity) {
                            gl->bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer.get());
                            gl->bufferData(GL_ELEMENT_ARRAY_BUFFER,
                                           WebGLArray{indices.get() + first, static_cast<size_t>(last - first) * 2,
                                                      TypedArrayView::Uint16},
                                           GL_DYNAMIC_DRAW);
                        }
                        defaultIndicesBound = false;
                    } else if (!defaultIndicesBound) {
                        gl->bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer.get());
                        uploadDefaultQuadIndices();
                        defaultIndicesBound = true;
                    }
                    offset = 0;
                    break;
                }
                default:
                    break;
            }
            p += n;
        }
    }
    // While restartingFrame is set, the release lists are kept for a later execute.
    if (!restartingFrame) NativeRenderer::flushReleases();
}

}  // namespace nimbo
