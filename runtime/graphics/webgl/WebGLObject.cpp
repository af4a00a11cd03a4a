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

WebGLShader::~WebGLShader() {
    if (name_) GLCalls::glDeleteShader(name_);
}

WebGLProgram::~WebGLProgram() {
    if (name_) GLCalls::glDeleteProgram(name_);
}

bool WebGLProgram::attach(WebGLShader* shader) {
    if (!shader || shader->name() == 0) return false;
    if (shader->type() == GL_FRAGMENT_SHADER && !fragmentShader_) {
        fragmentShader_ = shader;
        return true;
    }
    if (shader->type() == GL_VERTEX_SHADER && !vertexShader_) {
        vertexShader_ = shader;
        return true;
    }
    return false;
}

bool WebGLProgram::detach(WebGLShader* shader) {
    if (!shader || shader->name() == 0) return false;
    if (shader->type() == GL_FRAGMENT_SHADER && fragmentShader_ == shader) {
        fragmentShader_ = nullptr;
        return true;
    }
    if (shader->type() == GL_VERTEX_SHADER && vertexShader_ == shader) {
        vertexShader_ = nullptr;
        return true;
    }
    return false;
}

WebGLTexture::~WebGLTexture() {
    if (name_ == 0) return;
    if (ImageCache* cache = WebGLHost::imageCache()) cache->removeTexture(this);
    GLCalls::glDeleteTextures(name_);
}

}  // namespace nimbo
