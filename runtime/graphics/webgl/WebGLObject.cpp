#include "runtime/graphics/webgl/WebGLObject.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>

#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/webgl/WebGLHost.h"

namespace nimbo {

WebGLBuffer::~WebGLBuffer() {
    if (name_) GLCalls::glDeleteBuffers(name_);
}

void WebGLBuffer::storeData(std::int64_t size, const void* data) {
    byteSize_ = size;
    ranges_.clear();
    if (boundTarget_ != GL_ELEMENT_ARRAY_BUFFER) {
        indices_.clear();
        return;
    }
    indices_.assign(static_cast<std::size_t>(size), 0);
    if (data && size > 0) std::memcpy(indices_.data(), data, static_cast<std::size_t>(size));
}

void WebGLBuffer::storeSubData(std::int64_t offset, const void* data, std::size_t length) {
    ranges_.clear();
    if (indices_.empty() || !data || length == 0) return;
    std::memcpy(indices_.data() + offset, data, length);
}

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
            std::memcpy(&index, start + 2 * i, 2);
            max = std::max<std::int64_t>(max, index);
        }
    }
    // A few ranges cover the usual draws (a renderer's quads, a game's meshes).
    if (ranges_.size() >= 8) ranges_.erase(ranges_.begin());
    ranges_.push_back({type, offset, count, max});
    return max;
}

WebGLFramebuffer::~WebGLFramebuffer() {
    if (name_) glApi().glDeleteFramebuffers(1, &name_);
}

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

void WebGLFramebuffer::detachObject(const WebGLObject* object) {
    attachments_.erase(std::remove_if(attachments_.begin(), attachments_.end(),
                                      [object](const Attachment& a) { return a.object.get() == object; }),
                       attachments_.end());
}

WebGLRenderbuffer::~WebGLRenderbuffer() {
    if (name_) glApi().glDeleteRenderbuffers(1, &name_);
}

WebGLShader::~WebGLShader() { free(); }

void WebGLShader::free() {
    if (name_) GLCalls::glDeleteShader(name_);
    name_ = 0;
}

void WebGLShader::markForDeletion() {
    deletePending_ = true;
    if (attachments_ == 0) free();
}

void WebGLShader::detached() {
    if (--attachments_ == 0 && deletePending_) free();
}

WebGLProgram::~WebGLProgram() { free(); }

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

void WebGLProgram::unused() {
    if (--uses_ == 0 && deletePending_) free();
}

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
    if (!slot || slot->get() != shader) return false;
    // Kept for the call: the slot may hold the last reference.
    ObjectRef<WebGLShader> held = std::move(*slot);
    held->detached();
    return true;
}

WebGLTexture::~WebGLTexture() {
    // Also a texture whose name was taken away: the cache may still have it as the bound one.
    if (ImageCache* cache = WebGLHost::imageCache()) cache->removeTexture(this);
    if (name_ != 0) GLCalls::glDeleteTextures(name_);
}

}  // namespace nimbo
