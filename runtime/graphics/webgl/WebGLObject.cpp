/*
 * Implements the native WebGL objects. Buffers, framebuffers, renderbuffers, shaders, programs and
 * textures each wrap one GL name, and each has a release path that deletes the GL object and sets
 * the name to 0. Shaders and programs count attachments and uses, so deleteShader and
 * deleteProgram take effect only when the last holder lets go. Textures record their specified
 * levels and sampling parameters to decide whether WebGL 1 samples them as incomplete. On a GL
 * with swizzle control, applySampling swizzles such textures to (0, 0, 0, 1).
 */
#include "runtime/graphics/webgl/WebGLObject.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>

#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLContext.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/webgl/WebGLHost.h"
#include "runtime/graphics/webgl/WebGLValidation.h"

namespace nimbo {

WebGLBuffer::~WebGLBuffer() {
    if (name_) GLCalls::glDeleteBuffers(name_);
}

// The size, index copy and cached ranges are cleared along with the name, so a later maxIndex
// finds no indices.
void WebGLBuffer::releaseGLObject() {
    if (name_) GLCalls::glDeleteBuffers(name_);
    name_ = 0;
    byteSize_ = 0;
    indices_ = {};
    ranges_.clear();
}

// The returned growth counts both the store and the index copy. For example, an element buffer
// going from 100 to 200 bytes has before = 100 + 100 and after = 200 + 200, so it returns 200.
// Shrinking returns 0. Only a buffer whose recorded target is ELEMENT_ARRAY_BUFFER keeps a copy; a
// buffer never bound (target 0) keeps none. The cached maxima are dropped because the data
// changed.
std::size_t WebGLBuffer::storeData(std::int64_t size, const void* data) {
    const std::int64_t before = byteSize_ + static_cast<std::int64_t>(indices_.size());
    byteSize_ = size;
    ranges_.clear();
    if (boundTarget_ != GL_ELEMENT_ARRAY_BUFFER) {
        indices_.clear();
    } else {
        indices_.assign(static_cast<std::size_t>(size), 0);
        if (data && size > 0) std::memcpy(indices_.data(), data, static_cast<std::size_t>(size));
    }
    const std::int64_t after = byteSize_ + static_cast<std::int64_t>(indices_.size());
    return after > before ? static_cast<std::size_t>(after - before) : 0;
}

// The cache is cleared even when there is no copy to update. The offset is not checked here; the
// caller keeps it within the store.
void WebGLBuffer::storeSubData(std::int64_t offset, const void* data, std::size_t length) {
    ranges_.clear();
    if (indices_.empty() || !data || length == 0) return;
    std::memcpy(indices_.data() + offset, data, length);
}

// A cached answer is reused only for an exact match of type, offset and count. Any type other than
// UNSIGNED_BYTE is read as 16-bit indices. For example, bytes {3, 7, 2} read as UNSIGNED_BYTE with
// count 3 give 7, and a count of 0 gives -1.
std::int64_t WebGLBuffer::maxIndex(GLenum type, std::int64_t offset, std::int64_t count) {
    for (const IndexRange& r : ranges_) {
        if (r.type == type && r.offset == offset && r.count == count) return r.max;
    }
    std::int64_t max = -1;
    const std::uint8_t* start = indices_.data() + offset;
    if (type == GL_UNSIGNED_BYTE) {
        for (std::int64_t i = 0; i < count; ++i) max = std::max<std::int64_t>(max, start[i]);
    } else {
        for (std::int64_t i = 0; i < count; ++i) {
            std::uint16_t index;
            // Each index is copied out byte-wise because an odd offset would leave a 16-bit read
            // misaligned.
            std::memcpy(&index, start + 2 * i, 2);
            max = std::max<std::int64_t>(max, index);
        }
    }
    // A few ranges cover the usual draws (a renderer's quads, a game's meshes).
    if (ranges_.size() >= 8) ranges_.erase(ranges_.begin());
    ranges_.push_back({type, offset, count, max});
    return max;
}

// Records which GL context was current at creation, so the name can later be deleted in that
// context.
WebGLFramebuffer::WebGLFramebuffer(GLuint name)
    : WebGLObject(name), glContextId_(GLContext::current ? GLContext::current->id() : 0) {}

WebGLFramebuffer::~WebGLFramebuffer() { releaseGLObject(); }

// Clearing the attachments drops the references to attached objects even when the name is already
// 0. A framebuffer made with no current context is deleted through the current API instead.
void WebGLFramebuffer::releaseGLObject() {
    attachments_.clear();
    if (!name_) return;
    if (glContextId_ == 0)
        glApi().glDeleteFramebuffers(1, &name_);
    else
        GLContext::deleteFramebufferOf(glContextId_, name_);
    name_ = 0;
}

// Any earlier attachment at the point is removed first, so each point holds at most one object. A
// null object only detaches.
void WebGLFramebuffer::attach(GLenum point, WebGLObject* object, GLenum objectType, GLint level,
                              GLenum textureTarget) {
    attachments_.erase(std::remove_if(attachments_.begin(), attachments_.end(),
                                      [point](const Attachment& a) { return a.point == point; }),
                       attachments_.end());
    if (!object) return;
    Attachment a;
    a.point = point;
    a.object.reset(object);
    a.objectType = objectType;
    a.level = level;
    a.textureTarget = textureTarget;
    attachments_.push_back(std::move(a));
}

const WebGLFramebuffer::Attachment* WebGLFramebuffer::attachment(GLenum point) const {
    for (const Attachment& a : attachments_) {
        if (a.point == point) return &a;
    }
    return nullptr;
}

// Removes every point that holds the object, not just the first.
void WebGLFramebuffer::detachObject(const WebGLObject* object) {
    attachments_.erase(std::remove_if(attachments_.begin(), attachments_.end(),
                                      [object](const Attachment& a) { return a.object.get() == object; }),
                       attachments_.end());
}

bool WebGLFramebuffer::hasTextureAttached() const {
    return std::any_of(attachments_.begin(), attachments_.end(),
                       [](const Attachment& a) { return a.objectType == GL_TEXTURE; });
}

bool WebGLFramebuffer::attaches(const ScriptObject* object) const {
    return object && std::any_of(attachments_.begin(), attachments_.end(),
                                 [object](const Attachment& a) { return a.object.get() == object; });
}

WebGLRenderbuffer::~WebGLRenderbuffer() { releaseGLObject(); }

void WebGLRenderbuffer::releaseGLObject() {
    if (name_) glApi().glDeleteRenderbuffers(1, &name_);
    name_ = 0;
}

WebGLShader::~WebGLShader() { free(); }

void WebGLShader::releaseGLObject() { free(); }

// Zeroing the name makes repeated calls from the destructor, the release path and deletion
// harmless.
void WebGLShader::free() {
    if (name_) GLCalls::glDeleteShader(name_);
    name_ = 0;
}

// The GL shader survives while any program still counts it as attached.
void WebGLShader::markForDeletion() {
    deletePending_ = true;
    if (attachments_ == 0) free();
}

// Every attached() call must be balanced by exactly one detached(). The shader is freed on the
// last detach only if deleteShader already came.
void WebGLShader::detached() {
    if (--attachments_ == 0 && deletePending_) free();
}

WebGLProgram::~WebGLProgram() { free(); }

// Unlike free, this also resets the link status, so a released program reads as unlinked.
void WebGLProgram::releaseGLObject() {
    free();
    linked_ = false;
}

// The GL program is deleted before the shaders are let go. Each slot is moved into a local
// reference, which empties the slot and keeps the shader alive while detached() may free its GL
// shader.
void WebGLProgram::free() {
    if (name_) GLCalls::glDeleteProgram(name_);
    name_ = 0;
    for (ObjectRef<WebGLShader>* slot : {&vertexShader_, &fragmentShader_}) {
        if (!*slot) continue;
        ObjectRef<WebGLShader> shader = std::move(*slot);
        shader->detached();
    }
}

void WebGLProgram::markForDeletion() {
    deletePending_ = true;
    if (uses_ == 0) free();
}

// Pairs with used(). A deleted program is freed when the last context moves off it.
void WebGLProgram::unused() {
    if (--uses_ == 0 && deletePending_) free();
}

// The slot is chosen by shader type. An occupied slot refuses a second shader even if it is the
// same one, so attached() is never counted twice.
bool WebGLProgram::attach(WebGLShader* shader) {
    if (!shader || shader->name() == 0) return false;
    ObjectRef<WebGLShader>* slot = shader->type() == GL_FRAGMENT_SHADER ? &fragmentShader_
                                   : shader->type() == GL_VERTEX_SHADER ? &vertexShader_
                                                                        : nullptr;
    if (!slot || *slot) return false;
    slot->reset(shader);
    shader->attached();
    return true;
}

bool WebGLProgram::detach(WebGLShader* shader) {
    if (!shader || shader->name() == 0) return false;
    ObjectRef<WebGLShader>* slot = shader->type() == GL_FRAGMENT_SHADER ? &fragmentShader_
                                   : shader->type() == GL_VERTEX_SHADER ? &vertexShader_
                                                                        : nullptr;
    // Only the exact shader stored for its type can be detached. A different shader of the same
    // type returns false and changes nothing.
    if (!slot || slot->get() != shader) return false;
    // Kept for the call: the slot may hold the last reference.
    ObjectRef<WebGLShader> held = std::move(*slot);
    held->detached();
    return true;
}

const WebGLProgram::Sampler* WebGLProgram::samplerAt(GLint location) const {
    for (const Sampler& sampler : samplers_) {
        if (sampler.location == location) return &sampler;
    }
    return nullptr;
}

// Walks forward from the location's entry while the entries belong to the same uniform. For
// example, with a sampler array at locations 5, 6 and 7, setting from 6 with count 3 updates only
// 6 and 7. A location that is not a sampler changes nothing.
void WebGLProgram::setSamplerUnits(GLint location, const GLint* units, GLsizei count) {
    const Sampler* first = samplerAt(location);
    if (!first) return;
    auto at = samplers_.begin() + (first - samplers_.data());
    for (GLsizei k = 0; k < count && at != samplers_.end() && at->uniform == first->uniform; ++k, ++at)
        at->unit = units[k];
}

// The image cache is told first, so it drops its record even when the name is already 0.
WebGLTexture::~WebGLTexture() {
    // Also a texture whose name was taken away: the cache may still have it as the bound one.
    if (ImageCache* cache = WebGLHost::imageCache()) cache->removeTexture(this);
    if (name_ != 0) GLCalls::glDeleteTextures(name_);
}

// The name is zeroed before the GL delete and the cache calls, so anything they reach sees a
// deleted texture. The cleared levels make level() answer none afterwards.
void WebGLTexture::releaseGLObject() {
    // Kept for the call: the units may hold the last references.
    ObjectRef<WebGLTexture> keep(this);
    const GLuint name = name_;
    name_ = 0;
    if (name != 0) GLCalls::glDeleteTextures(name);
    GLStateCache::releaseTexture(this);
    if (ImageCache* cache = WebGLHost::imageCache()) cache->removeTexture(this);
    for (std::vector<Level>& levels : levels_) levels.clear();
}

namespace {

// The slot of a 2D target or a cube face among a texture's six level lists.
int faceOf(GLenum target) {
    // The six cube faces map to slots 0 to 5 in order; a 2D target, or any other target, uses slot
    // 0.
    return target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z
               ? static_cast<int>(target - GL_TEXTURE_CUBE_MAP_POSITIVE_X)
               : 0;
}

// For example, 64 gives 64 & 63 = 0, so true. 48 gives 48 & 47 = 32, so false. 0 is refused
// outright.
bool isPowerOfTwo(GLsizei n) { return n > 0 && (n & (n - 1)) == 0; }

constexpr GLenum kTextureSwizzleR = 0x8E42;  // TEXTURE_SWIZZLE_R, then G, B and A
bool g_swizzleControl = false;

}  // namespace

void WebGLTexture::setSwizzleControl(bool available) { g_swizzleControl = available; }

// A cube face or the cube map target both look up the cube map binding. The dynamic_cast gives
// null when the bound object is not a WebGLTexture.
WebGLTexture* WebGLTexture::boundOn(const GLStateCache& cache, GLenum target) {
    const GLenum bindTarget = target == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP;
    return dynamic_cast<WebGLTexture*>(cache.boundTexture(cache.activeTexture, bindTarget));
}

template <class Apply>
void WebGLTexture::withBound(Apply apply) const {
    GLint bound = 0;
    const GLenum binding = bindTarget_ == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_CUBE_MAP;
    glApi().glGetIntegerv(binding, &bound);
    if (static_cast<GLuint>(bound) != name_) glApi().glBindTexture(bindTarget_, name_);
    apply();
    if (static_cast<GLuint>(bound) != name_) glApi().glBindTexture(bindTarget_, static_cast<GLuint>(bound));
}

// Nothing happens when the answer has not changed, when swizzle control is off, or when the
// texture is deleted or never bound. In those cases markedIncomplete_ keeps its old value, so a
// later call retries the change.
void WebGLTexture::applySampling() {
    const bool incomplete = samplesAsIncomplete();
    if (incomplete == markedIncomplete_ || !g_swizzleControl || name_ == 0 || bindTarget_ == 0) return;
    markedIncomplete_ = incomplete;
    // Every read gives (0, 0, 0, 1) while marked; the texture's own components otherwise.
    const GLint marked[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_ONE};
    const GLint own[4] = {0x1903, 0x1904, 0x1905, GL_ALPHA};  // RED, GREEN, BLUE, ALPHA
    // Rare (only when the answer changes), so the binding is read from the GL.
    withBound([&] {
        for (GLenum i = 0; i < 4; ++i) {
            glApi().glTexParameteri(bindTarget_, kTextureSwizzleR + i, incomplete ? marked[i] : own[i]);
        }
    });
}

// Acts only when the 2D texture bound on the active unit has this GL name. It records level 0 as
// RGBA/UNSIGNED_BYTE, reports the growth, and restores the script's four parameters that the
// drawing overwrote. Sampling is reapplied because the size may have changed completeness.
void WebGLTexture::canvasImageDrawn(const GLStateCache& cache, GLuint name, GLsizei width, GLsizei height) {
    WebGLTexture* texture = boundOn(cache, GL_TEXTURE_2D);
    if (!texture || texture->name_ != name || name == 0) return;
    texture->reportMemoryCost(texture->setLevel(GL_TEXTURE_2D, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE));
    texture->withBound([&] {
        const GLApi& gl = glApi();
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, texture->minFilter_);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, texture->magFilter_);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, texture->wrapS_);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, texture->wrapT_);
    });
    texture->applySampling();
}

// Slots created by a resize for a higher level have format 0, so they answer none just like levels
// never reached.
const WebGLTexture::Level* WebGLTexture::level(GLenum target, GLint level) const {
    const std::vector<Level>& levels = levels_[faceOf(target)];
    if (level < 0 || static_cast<std::size_t>(level) >= levels.size()) return nullptr;
    const Level& l = levels[static_cast<std::size_t>(level)];
    return l.format == 0 ? nullptr : &l;
}

// Levels outside 0..31 are not recorded and report 0. The bytes lambda uses 4 per texel whenever
// bytesPerPixel gives no positive size. For example, a format at 4 bytes per texel specified as
// 256 x 256 returns 262144; re-specifying it as 128 x 128 returns 0.
std::size_t WebGLTexture::setLevel(GLenum target, GLint level, GLsizei width, GLsizei height, GLenum format,
                                   GLenum type) {
    if (level < 0 || level > 31) return 0;
    std::vector<Level>& levels = levels_[faceOf(target)];
    if (levels.size() <= static_cast<std::size_t>(level)) levels.resize(static_cast<std::size_t>(level) + 1);
    Level& slot = levels[static_cast<std::size_t>(level)];
    // The GL's storage of the level, 4 bytes a texel where the format does not say (a
    // compressed one).
    const auto bytes = [](const Level& l) {
        const int texel = webgl1::bytesPerPixel(l.format, l.type);
        return l.width > 0 && l.height > 0 ? std::size_t(l.width) * std::size_t(l.height) * (texel > 0 ? texel : 4) : 0;
    };
    const std::size_t before = slot.format ? bytes(slot) : 0;
    slot = {width, height, format, type};
    const std::size_t after = bytes(slot);
    return after > before ? after - before : 0;
}

// Each face's list is cut to level 0 and then rebuilt by halving each side, never below 1. For
// example, 8 x 2 gives 4 x 1, 2 x 1 and 1 x 1. Faces with no level 0 are skipped.
void WebGLTexture::setMipmapChain() {
    for (std::vector<Level>& levels : levels_) {
        if (levels.empty() || levels[0].format == 0) continue;
        const Level base = levels[0];
        GLsizei w = base.width, h = base.height;
        levels.resize(1);
        while (w > 1 || h > 1) {
            w = std::max(w / 2, 1);
            h = std::max(h / 2, 1);
            levels.push_back({w, h, base.format, base.type});
        }
    }
}

// Parameters other than the two filters and the two wraps are not tracked.
void WebGLTexture::setParameter(GLenum pname, GLint value) {
    switch (pname) {
        case GL_TEXTURE_MIN_FILTER: minFilter_ = value; break;
        case GL_TEXTURE_MAG_FILTER: magFilter_ = value; break;
        case GL_TEXTURE_WRAP_S: wrapS_ = value; break;
        case GL_TEXTURE_WRAP_T: wrapT_ = value; break;
        default: break;
    }
}

// With no specified level 0 the texture is not judged incomplete. Any minification filter other
// than NEAREST or LINEAR counts as mipmapped. This includes the initial NEAREST_MIPMAP_LINEAR, so
// a 100 x 64 texture with default parameters is incomplete until it gets a non-mipmap filter and
// CLAMP_TO_EDGE on both wraps.
bool WebGLTexture::samplesAsIncomplete() const {
    // Level 0 of the first specified face stands for the texture (a cube map's faces are
    // square and alike when it is complete at all; the GL judges the rest).
    const Level* base = nullptr;
    for (const std::vector<Level>& levels : levels_) {
        if (!levels.empty() && levels[0].format != 0) {
            base = &levels[0];
            break;
        }
    }
    if (!base) return false;
    const bool mipmapped = minFilter_ != GL_NEAREST && minFilter_ != GL_LINEAR;
    if (!isPowerOfTwo(base->width) || !isPowerOfTwo(base->height)) {
        if (mipmapped || wrapS_ != GL_CLAMP_TO_EDGE || wrapT_ != GL_CLAMP_TO_EDGE) return true;
    }
    // Float texels filter only as NEAREST (linear filtering of floats is an extension of its own).
    if (base->type == GL_FLOAT) {
        // A float base level passes only with a NEAREST magnification filter and a minification
        // filter of NEAREST or NEAREST_MIPMAP_NEAREST.
        if (magFilter_ != GL_NEAREST || (minFilter_ != GL_NEAREST && minFilter_ != GL_NEAREST_MIPMAP_NEAREST)) {
            return true;
        }
    }
    return false;
}

}  // namespace nimbo
