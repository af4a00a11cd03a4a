/*
 * Runs the display list on a WebGL-style context. The context, the buffers, the standard texture
 * program and the text canvas are made lazily by initGL, on the first begin() or the first request
 * for the text context. resize and activeBuffer choose the framebuffer and set the viewport and
 * projection to match. Drawing binds a texture, picks a cached program by key and feeds it
 * uniforms, optionally from a filter's value slots. Textures for bitmap data are made on first
 * request according to the record's source kind and kept on the record.
 */
#include "runtime/graphics/native/OpenGLRenderer.h"

#include <GLES2/gl2.h>

#include <cmath>


#include "runtime/core/foundation/Log.h"
#include "runtime/core/tasks/ImageSystem.h"
#include "runtime/graphics/canvas/CanvasRenderingContext2D.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/native/CustomImage.h"
#include "runtime/graphics/native/FilterData.h"
#include "runtime/graphics/native/NativeRenderer.h"
#include "runtime/graphics/native/RenderBuffer.h"
#include "runtime/graphics/native/RenderTarget.h"
#include "runtime/graphics/native/RendererLimits.h"
#include "runtime/graphics/native/RendererShaders.h"
#include "runtime/graphics/native/ShaderProgram.h"
#include "runtime/graphics/webgl/WebGLRenderingContext.h"

namespace nimbo {

namespace {

// Passed to pixelStorei with 1 before each image upload.
constexpr GLenum kUnpackPremultiplyAlpha = 0x9241;

// Linear filtering and clamped edges for the texture bound to GL_TEXTURE_2D.
void setTextureParameters(WebGLRenderingContextBase* gl) {
    gl->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

OpenGLRenderer::OpenGLRenderer() = default;

// The buffers, custom images, render buffers and cached programs are torn down only when a context
// was ever made. The cached pointers are then nulled so none of them outlives the context.
OpenGLRenderer::~OpenGLRenderer() {
    if (gl) {
        gl->deleteBuffer(vertexBuffer.get());
        gl->deleteBuffer(indexBuffer.get());
        vertexBuffer = {};
        indexBuffer = {};
        activeBuffer_ = nullptr;
        CustomImages::clear();
        clearRenderBuffers();
        clearProgramCache();
        boundRenderBuffer_ = nullptr;
        currentGLProgram_ = nullptr;
        currentProgram_ = nullptr;
        gl = {};
    }
    textContext = {};
}

void OpenGLRenderer::initGL() {
    gl = ObjectRef<WebGLRenderingContextBase>::adopt(WebGLRenderingContext::createAtScreenResolution());
    // The root target is made right after the context, before any sizing.
    makeRootTarget();

    gl->disable(GL_DEPTH_TEST);
    gl->disable(GL_CULL_FACE);
    gl->enable(GL_BLEND);
    // Source colors are treated as already multiplied by alpha, which matches the premultiply flag
    // set on image uploads.
    gl->blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl->colorMask(true, true, true, true);
    gl->activeTexture(GL_TEXTURE0);

    vertexBuffer = ObjectRef<WebGLBuffer>::adopt(gl->createBuffer());
    // This vertex buffer stays bound, and the attribute pointers that useShaderProgram sets refer
    // to it.
    gl->bindBuffer(GL_ARRAY_BUFFER, vertexBuffer.get());
    indexBuffer = ObjectRef<WebGLBuffer>::adopt(gl->createBuffer());
    gl->bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer.get());
    uploadDefaultQuadIndices();
    defaultIndicesBound = true;

    // A program of the old context cannot be used with the new one.
    clearProgramCache();
    // Both pointers are cleared so that useShaderProgram does not skip the new program because the
    // old one looked current.
    currentProgram_ = nullptr;
    currentGLProgram_ = nullptr;
    ShaderProgram* program =
        getShaderProgram(gl.get(), "texture", RendererShaders::kStandardVertex, RendererShaders::kTextureFragment);
    useShaderProgram(program);
    // With no filter the sizes are -1, so the program's uTextureSize, if it has one, gets (-1,
    // -1).
    applyUniforms(program, nullptr, -1, -1);

    // A size recorded through setPendingSize while there was no context is applied now, since
    // resize refuses to run without one.
    if (pendingResize) resize(pendingWidth, pendingHeight);

    textContext = ObjectRef<CanvasRenderingContext2D>::adopt(CanvasRenderingContext2D::create(false));
    textContext->nativeSetFontPath("Arial");
    textContext->nativeSetTextAlign("left");
    textContext->setTextBaselineCode(kBaselineLineMiddle);
}

void OpenGLRenderer::setPendingSize(float width, float height) {
    pendingWidth = width;
    pendingHeight = height;
    pendingResize = true;
}

void OpenGLRenderer::begin() {
    // The first frame builds the context.
    if (!gl) initGL();
    Renderer::begin();
}

void OpenGLRenderer::end() {
    Renderer::end();
    // The base class closes the frame first, and only then are the queued commands run.
    execute();
}

CanvasRenderingContext2D* OpenGLRenderer::getTextContext() {
    // Asking for the text context before any frame also builds the whole GL state.
    if (!gl) initGL();
    return textContext.get();
}

void OpenGLRenderer::resize(float width, float height) {
    if (!gl) {
        Log::print(Log::Error, "OpenGLRenderer::resize: gl context is null");
        return;
    }
    // The stage's size comes from the script: not a number, infinite or negative is refused.
    if (!std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0) {
        Log::print(Log::Error, "OpenGLRenderer::resize: invalid size %f, %f", static_cast<double>(width),
                   static_cast<double>(height));
        return;
    }
    // The screen framebuffer is bound again, so the new size applies to the screen rather than to
    // a render buffer left bound.
    boundRenderBuffer_ = nullptr;
    gl->bindFramebuffer(GL_FRAMEBUFFER, nullptr);
    Renderer::resize(width, height);
    setViewport(width, height);
    Log::print(Log::Info, "resize: %f, %f", static_cast<double>(width), static_cast<double>(height));
}

void OpenGLRenderer::setViewport(float width, float height) {
    if (!gl) {
        Log::print(Log::Error, "OpenGLRenderer::setViewport: gl context is null");
        return;
    }
    viewWidth = width;
    viewHeight = height;
    // Only the program in use gets the new projection here; any other program gets it from
    // applyUniforms when it is next used.
    if (currentGLProgram_) {
        GLint location = gl->getUniformLocation(currentGLProgram_, "projectionVector");
        // For an 800 by 600 view this gives (400, -300); the negative y turns the y axis downward.
        gl->uniform2f(location, width * 0.5f, height * -0.5f);
    }
    gl->viewport(0, 0, pixelsOf(width), pixelsOf(height));
}

void OpenGLRenderer::activeBuffer(RenderBuffer* buffer) {
    if (!gl) {
        Log::print(Log::Error, "OpenGLRenderer::activeBuffer: gl context is null");
        return;
    }
    if (buffer) {
        boundRenderBuffer_ = buffer;
        gl->bindFramebuffer(GL_FRAMEBUFFER, buffer->framebuffer.get());
        setViewport(static_cast<float>(buffer->width), static_cast<float>(buffer->height));
    } else {
        boundRenderBuffer_ = nullptr;
        gl->bindFramebuffer(GL_FRAMEBUFFER, nullptr);
        // Without a root target the viewport falls to 0 by 0.
        setViewport(rootRenderTarget ? rootRenderTarget->width : 0, rootRenderTarget ? rootRenderTarget->height : 0);
    }
}

void OpenGLRenderer::setActiveBuffer(std::int32_t id, std::int32_t width, std::int32_t height) {
    // Ids below 1, or ids with no buffer, send drawing back to the screen.
    RenderBuffer* buffer = id >= 1 ? getRenderBuffer(id) : nullptr;
    // The buffer is resized before it is bound, so its framebuffer already has the requested size.
    if (buffer) buffer->resize(width, height);
    activeBuffer_ = buffer;
    activeBuffer(buffer);
}

void OpenGLRenderer::forgetRenderBuffer(RenderBuffer* buffer) {
    // Both pointers are cleared, so a buffer that is going away is no longer referenced as active
    // or bound.
    if (activeBuffer_ == buffer) activeBuffer_ = nullptr;
    if (boundRenderBuffer_ == buffer) boundRenderBuffer_ = nullptr;
}

void OpenGLRenderer::getPixels(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, void* dst,
                               size_t dstBytes) {
    if (!gl) {
        Log::print(Log::Error, "OpenGLRenderer::getPixels: gl context is null");
        return;
    }
    // Empty sizes, a null destination or a context that cannot be made current return without a
    // log.
    if (width <= 0 || height <= 0 || !dst || !gl->ensureCurrent()) return;
    // The rows come tight whatever the pack alignment.
    std::uint64_t needed = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4;
    if (needed > dstBytes) {
        Log::print(Log::Error, "OpenGLRenderer::getPixels: %d x %d pixels need %llu bytes, the array has %zu", width,
                   height, static_cast<unsigned long long>(needed), dstBytes);
        return;
    }
    gl->readPixelsInto(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, dst, dstBytes, 1);
}

std::int32_t OpenGLRenderer::addCustomImage(const void* bytes, size_t size, std::int32_t width, std::int32_t height,
                                            std::int32_t mipmapCount, std::int32_t format) {
    return CustomImages::add(bytes, size, width, height, mipmapCount, format);
}

void OpenGLRenderer::deleteCustomImage(std::int32_t id) { CustomImages::remove(id); }

RenderBufferBase* OpenGLRenderer::createRenderBuffer() { return new RenderBuffer(gl.get()); }

// Programs and drawing

void OpenGLRenderer::useShaderProgram(ShaderProgram* program) {
    // Choosing the program already in use does nothing, which is why initGL clears currentProgram_
    // after a new context.
    if (!program || program == currentProgram_ || !gl) return;
    currentGLProgram_ = program->program.get();
    gl->useProgram(currentGLProgram_);
    for (const ShaderAttribute& attribute : program->attributes) {
        GLint size;
        GLenum type;
        bool normalized;
        GLintptr offset;
        // Each vertex is 20 bytes: a float position at offset 0, a float texture coordinate at 8
        // and four normalized color bytes at 16.
        if (attribute.name == "aVertexPosition") {
            size = 2, type = GL_FLOAT, normalized = false, offset = 0;
        } else if (attribute.name == "aTextureCoord") {
            size = 2, type = GL_FLOAT, normalized = false, offset = 8;
        } else if (attribute.name == "aColor") {
            size = 4, type = GL_UNSIGNED_BYTE, normalized = true, offset = 16;
        } else {
            continue;
        }
        GLint location = gl->getAttribLocation(currentGLProgram_, attribute.name.c_str());
        if (location < 0) continue;
        gl->enableVertexAttribArray(static_cast<GLuint>(location));
        gl->vertexAttribPointer(static_cast<GLuint>(location), size, type, normalized, 20, offset);
    }
    currentProgram_ = program;
}

void OpenGLRenderer::setUniformFloats(const ShaderUniform& uniform, const float* values, std::int32_t count) {
    // The uniform's declared type picks the call, and count is passed through as the number of
    // elements; types not listed are ignored.
    switch (uniform.type) {
        case GL_FLOAT:
            gl->uniform1fv(uniform.location, values, count);
            break;
        case GL_FLOAT_VEC2:
            gl->uniform2fv(uniform.location, values, count);
            break;
        case GL_FLOAT_VEC3:
            gl->uniform3fv(uniform.location, values, count);
            break;
        case GL_FLOAT_VEC4:
            gl->uniform4fv(uniform.location, values, count);
            break;
        case GL_FLOAT_MAT3:
            gl->uniformMatrix3fv(uniform.location, false, values, count);
            break;
        case GL_FLOAT_MAT4:
            gl->uniformMatrix4fv(uniform.location, false, values, count);
            break;
        default:
            break;
    }
}

void OpenGLRenderer::applyUniforms(ShaderProgram* program, FilterData* filter, std::int32_t textureWidth,
                                   std::int32_t textureHeight) {
    if (!program || !gl) return;
    // projectionVector, uTextureSize and uSampler are set for every program. Any other uniform is
    // filled only when there is a filter and is otherwise left as it was.
    for (const ShaderUniform& uniform : program->uniforms) {
        if (uniform.name == "projectionVector") {
            gl->uniform2f(uniform.location, viewWidth * 0.5f, viewHeight * -0.5f);
        } else if (uniform.name == "uTextureSize") {
            gl->uniform2f(uniform.location, static_cast<float>(textureWidth), static_cast<float>(textureHeight));
        } else if (uniform.name == "uSampler") {
            // The sampler reads texture unit 0, the only unit initGL activates.
            gl->uniform1i(uniform.location, 0);
        } else if (filter) {
            auto it = filter->uniformIndex.find(uniform.name);
            // A name the filter does not define, or an index outside its slots, is logged as a
            // warning and skipped.
            if (it == filter->uniformIndex.end() || it->second < 0 ||
                static_cast<size_t>(it->second) >= filter->slots.size()) {
                Log::print(Log::Warning, "%s%s", "filter custom: uniform not defined: ", uniform.name.c_str());
                continue;
            }
            const FilterData::Slot& slot = filter->slots[static_cast<size_t>(it->second)];
            // A slot whose range runs past the values is skipped without a log; for example,
            // offset 4 and count 2 over 5 values needs 6 and is skipped.
            if (slot.offset < 0 || slot.count < 0 ||
                static_cast<size_t>(slot.offset) + static_cast<size_t>(slot.count) > filter->values.size()) {
                continue;
            }
            setUniformFloats(uniform, filter->values.data() + slot.offset, slot.count);
        }
    }
}

void OpenGLRenderer::drawTextured(WebGLTexture* texture, std::int32_t triangles, std::int32_t indexOffset) {
    if (!gl) return;
    gl->bindTexture(GL_TEXTURE_2D, texture);
    ShaderProgram* program =
        getShaderProgram(gl.get(), "texture", RendererShaders::kStandardVertex, RendererShaders::kTextureFragment);
    useShaderProgram(program);
    applyUniforms(program, nullptr, -1, -1);
    // The offset counts 16-bit indices, so it is doubled into bytes: indexOffset 6 with 2
    // triangles draws 6 indices starting at byte 12.
    gl->drawElements(GL_TRIANGLES, triangles * 3, GL_UNSIGNED_SHORT, static_cast<GLintptr>(indexOffset) * 2);
}

std::int32_t OpenGLRenderer::drawFiltered(WebGLTexture* texture, std::int32_t triangles, std::int32_t indexOffset,
                                          FilterData* filter, std::int32_t textureWidth,
                                          std::int32_t textureHeight) {
    if (!gl || !filter) return 0;
    const char* fragment;
    std::string key;
    // Types 1 to 3 use built-in fragments under fixed keys, type 4 uses the filter's own sources,
    // and any other type draws nothing and returns 0.
    switch (filter->type) {
        case 1:
            key = "colorTransform";
            fragment = RendererShaders::kColorTransformFragment;
            break;
        case 2:
            key = "blur";
            fragment = RendererShaders::kBlurFragment;
            break;
        case 3:
            key = "glow";
            fragment = RendererShaders::kGlowFragment;
            break;
        case 4:
            fragment = nullptr;
            break;
        default:
            return 0;
    }
    gl->bindTexture(GL_TEXTURE_2D, texture);
    ShaderProgram* program;
    if (fragment) {
        program = getShaderProgram(gl.get(), key, RendererShaders::kStandardVertex, fragment);
    } else {
        // Each pair of custom sources has its own program.
        key = "custom";
        // The NUL separators keep keys apart: vertex "ab" with fragment "c" and vertex "a" with
        // fragment "bc" get different keys.
        key += '\0';
        key += filter->vertexSource;
        key += '\0';
        key += filter->fragmentSource;
        program = getShaderProgram(gl.get(), key, filter->vertexSource.c_str(), filter->fragmentSource.c_str(),
                                   "custom");
    }
    useShaderProgram(program);
    applyUniforms(program, filter, textureWidth, textureHeight);
    gl->drawElements(GL_TRIANGLES, triangles * 3, GL_UNSIGNED_SHORT, static_cast<GLintptr>(indexOffset) * 2);
    // The return value is the number of indices drawn, or 0 when nothing was drawn.
    return triangles * 3;
}

// Bitmap-data textures

WebGLTexture* OpenGLRenderer::getTexture(std::int32_t bitmapDataId) {
    // The id -1 never names a texture.
    if (bitmapDataId == -1) return nullptr;
    BitmapData* data = NativeRenderer::bitmapData(bitmapDataId);
    if (!data) return nullptr;
    // A texture already made is reused. A holder of any other kind falls through to makeTexture,
    // which replaces it.
    if (auto* made = dynamic_cast<GLBitmapTexture*>(data->texture.get())) return made->texture.get();
    // Without a context no texture is made, and the record stays as it was so a later call can try
    // again.
    if (!gl) return nullptr;
    return makeTexture(data);
}

WebGLTexture* OpenGLRenderer::makeTexture(BitmapData* data) {
    ObjectRef<WebGLTexture> texture;
    switch (data->sourceKind) {
        case BitmapData::kImage: {
            Image* image = ImageSystem::findImage(static_cast<unsigned>(data->sourceId));
            // A missing image leaves no texture on the record, so the next request looks the image
            // up again.
            if (!image) return nullptr;
            texture = ObjectRef<WebGLTexture>::adopt(gl->createTexture());
            gl->bindTexture(GL_TEXTURE_2D, texture.get());
            gl->pixelStorei(kUnpackPremultiplyAlpha, 1);
            setTextureParameters(gl.get());
            gl->texImage2D(GL_TEXTURE_2D, 0, image->glInternalFormat(), image->glFormat(), image->glType(), image);
            break;
        }
        case BitmapData::kRenderBuffer: {
            RenderBuffer* buffer = getRenderBuffer(data->sourceId);
            if (!buffer) {
                Log::print(Log::Warning, "%s getTexture id=%d type =%ld error ", "getTexture", data->id,
                           static_cast<long>(data->sourceKind));
                return nullptr;
            }
            // A buffer that was never sized has no texture yet; it is looked up again later.
            if (!buffer->texture) return nullptr;
            // The render buffer's own texture is shared, so the bitmap data shows whatever was
            // last rendered into that buffer.
            texture = buffer->texture;
            break;
        }
        case BitmapData::kCustomImage: {
            // Even when the image is missing, an empty texture is made and stored on the record,
            // so the image is not looked up again.
            CustomImage* image = CustomImages::find(data->sourceId);
            texture = ObjectRef<WebGLTexture>::adopt(gl->createTexture());
            gl->bindTexture(GL_TEXTURE_2D, texture.get());
            setTextureParameters(gl.get());
            // Without the image there is nothing to upload: the texture stays empty.
            if (image) {
                // The renderer's context takes compressed formats as a page's does, once their
                // extension is on; it turns it on itself (nothing happens where the GL lacks it).
                gl->getExtension(image->format == 0x8D64 ? "WEBGL_compressed_texture_etc1"
                                                         : "WEBGL_compressed_texture_pvrtc");
                gl->compressedTexImage2D(GL_TEXTURE_2D, image->mipmapCount - 1, static_cast<GLenum>(image->format),
                                         image->width, image->height, 0,
                                         WebGLArray{image->bytes.data(), image->bytes.size(), TypedArrayView::Uint8});
            }
            // The texture is stored on the record before the custom image is deleted on the next
            // line.
            data->texture = std::make_unique<GLBitmapTexture>(texture);
            // Only the texture keeps the picture now.
            deleteCustomImage(data->sourceId);
            return texture.get();
        }
        default:
            Log::print(Log::Warning, "%s getTexture id=%d type =%ld error ", "getTexture", data->id,
                       static_cast<long>(data->sourceKind));
            return nullptr;
    }
    // The image and render-buffer cases both end here, storing their texture on the record.
    data->texture = std::make_unique<GLBitmapTexture>(texture);
    return texture.get();
}

}  // namespace nimbo
