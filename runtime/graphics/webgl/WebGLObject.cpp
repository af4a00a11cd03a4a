#include "runtime/graphics/webgl/WebGLObject.h"

#include <GLES2/gl2.h>

#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/webgl/WebGLHost.h"

namespace nimbo {

WebGLBuffer::~WebGLBuffer() {
    if (name_) GLCalls::glDeleteBuffers(name_);
}

WebGLFramebuffer::~WebGLFramebuffer() {
    if (name_) glApi().glDeleteFramebuffers(1, &name_);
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
