#include "runtime/graphics/gl/GLStateCache.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "runtime/core/script/ScriptObject.h"

namespace nimbo {

namespace {

constexpr GLenum kCapabilities[GLStateCache::CapabilityCount] = {
    GL_BLEND,           GL_CULL_FACE,        GL_DEPTH_TEST,   GL_DITHER,       GL_POLYGON_OFFSET_FILL,
    GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_COVERAGE, GL_SCISSOR_TEST, GL_STENCIL_TEST};

constexpr GLenum kTexture3D = 0x806F;
constexpr GLenum kTexture2DArray = 0x8C1A;

int textureSlot(GLenum target) {
    switch (target) {
        case GL_TEXTURE_2D: return TextureUnitRecord::Texture2D;
        case GL_TEXTURE_CUBE_MAP: return TextureUnitRecord::TextureCubeMap;
        case kTexture3D: return TextureUnitRecord::Texture3D;
        case kTexture2DArray: return TextureUnitRecord::Texture2DArray;
        default: return -1;
    }
}

// Calls `apply(face)` for GL_FRONT, GL_BACK or both.
template <class F>
void forFaces(GLenum face, F apply) {
    if (face == GL_FRONT || face == GL_FRONT_AND_BACK) apply(GLStateCache::Front);
    if (face == GL_BACK || face == GL_FRONT_AND_BACK) apply(GLStateCache::Back);
}

}  // namespace

GLStateCache* GLStateCache::current = nullptr;

GLStateCache::GLStateCache()
    : blendSrcRGB(GL_ONE),
      blendSrcAlpha(GL_ONE),
      blendDstRGB(GL_ZERO),
      blendDstAlpha(GL_ZERO),
      stencilFunc{GL_ALWAYS, GL_ALWAYS},
      stencilFail{GL_KEEP, GL_KEEP},
      stencilDepthFail{GL_KEEP, GL_KEEP},
      stencilPass{GL_KEEP, GL_KEEP},
      cullFaceMode(GL_BACK),
      frontFace(GL_CCW) {
    GLint units = 0;
    glApi().glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    maxTextureUnits = units > 0 ? units : 0;
    textureUnits.resize(static_cast<std::size_t>(maxTextureUnits));
}

GLStateCache::~GLStateCache() {
    if (current == this) current = nullptr;
    // Dropping a reference may destroy a texture object, which may record in whatever
    // cache is current; this one is no longer reachable.
    std::vector<TextureUnitRecord> units;
    units.swap(textureUnits);
    for (TextureUnitRecord& unit : units) {
        for (ScriptObject*& texture : unit.textures) {
            if (texture) texture->releaseRef();
            texture = nullptr;
        }
    }
}

void GLStateCache::initVertexAttribs() {
    GLint count = 0;
    glApi().glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &count);
    maxVertexAttribs = count > 0 ? count : 0;
    vertexAttribs.assign(static_cast<std::size_t>(maxVertexAttribs), VertexAttribRecord{});
}

void GLStateCache::bind(GLStateCache* cache, bool apply) {
    if (cache == current) return;
    // Applying compares with the current cache; without one there is nothing to compare.
    if (apply && cache && current) restoreAll(*cache, *current);
    current = cache;
}

void GLStateCache::applyCapabilities(const GLStateCache& next, const GLStateCache& previous) {
    const GLApi& gl = glApi();
    for (int i = 0; i < CapabilityCount; ++i) {
        if (next.capabilities[i] == previous.capabilities[i]) continue;
        if (next.capabilities[i]) {
            gl.glEnable(kCapabilities[i]);
        } else {
            gl.glDisable(kCapabilities[i]);
        }
    }
}

void GLStateCache::restoreAll(const GLStateCache& next, const GLStateCache& previous) {
    const GLApi& gl = glApi();
    if (next.activeTexture != previous.activeTexture) gl.glActiveTexture(GL_TEXTURE0 + next.activeTexture);
    gl.glBindBuffer(GL_ARRAY_BUFFER, next.arrayBuffer);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, next.elementArrayBuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, next.framebuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, next.renderbuffer);
    if (next.textureTarget != 0) {
        // The last binding goes back to the unit it was made on: a game that bound on one
        // unit and then made another active keeps each unit's texture.
        const bool otherUnit = next.textureUnit >= 0 && next.textureUnit != next.activeTexture;
        if (otherUnit) gl.glActiveTexture(GL_TEXTURE0 + next.textureUnit);
        gl.glBindTexture(next.textureTarget, next.texture);
        if (otherUnit) gl.glActiveTexture(GL_TEXTURE0 + next.activeTexture);
    }
    gl.glUseProgram(next.program);
    applyCapabilities(next, previous);

    if (next.blendSrcRGB != previous.blendSrcRGB || next.blendDstRGB != previous.blendDstRGB ||
        next.blendSrcAlpha != previous.blendSrcAlpha || next.blendDstAlpha != previous.blendDstAlpha) {
        gl.glBlendFuncSeparate(next.blendSrcRGB, next.blendDstRGB, next.blendSrcAlpha, next.blendDstAlpha);
    }
    const GLenum faces[2] = {GL_FRONT, GL_BACK};
    for (int f = Front; f <= Back; ++f) {
        if (next.stencilFunc[f] != previous.stencilFunc[f] || next.stencilRef[f] != previous.stencilRef[f] ||
            next.stencilValueMask[f] != previous.stencilValueMask[f]) {
            gl.glStencilFuncSeparate(faces[f], next.stencilFunc[f], next.stencilRef[f], next.stencilValueMask[f]);
        }
    }
    for (int f = Front; f <= Back; ++f) {
        if (next.stencilWriteMask[f] != previous.stencilWriteMask[f]) {
            gl.glStencilMaskSeparate(faces[f], next.stencilWriteMask[f]);
        }
    }
    for (int f = Front; f <= Back; ++f) {
        if (next.stencilFail[f] != previous.stencilFail[f] || next.stencilDepthFail[f] != previous.stencilDepthFail[f] ||
            next.stencilPass[f] != previous.stencilPass[f]) {
            gl.glStencilOpSeparate(faces[f], next.stencilFail[f], next.stencilDepthFail[f], next.stencilPass[f]);
        }
    }
    if (std::memcmp(next.clearColor, previous.clearColor, sizeof next.clearColor) != 0) {
        gl.glClearColor(next.clearColor[0], next.clearColor[1], next.clearColor[2], next.clearColor[3]);
    }
    if (std::memcmp(next.colorMask, previous.colorMask, sizeof next.colorMask) != 0) {
        gl.glColorMask(next.colorMask[0], next.colorMask[1], next.colorMask[2], next.colorMask[3]);
    }
    if (next.scissorBox[2] >= 0 && next.scissorBox[3] >= 0) {
        gl.glScissor(next.scissorBox[0], next.scissorBox[1], next.scissorBox[2], next.scissorBox[3]);
    }
    if (next.viewport[2] >= 0 && next.viewport[3] >= 0) {
        gl.glViewport(next.viewport[0], next.viewport[1], next.viewport[2], next.viewport[3]);
    }
    if (next.cullFaceMode != previous.cullFaceMode) gl.glCullFace(next.cullFaceMode);
    if (next.frontFace != previous.frontFace) gl.glFrontFace(next.frontFace);
    if (next.packAlignment != previous.packAlignment) gl.glPixelStorei(GL_PACK_ALIGNMENT, next.packAlignment);
    if (next.unpackAlignment != previous.unpackAlignment) gl.glPixelStorei(GL_UNPACK_ALIGNMENT, next.unpackAlignment);
    // Each attribute reads from the buffer it was pointed into, which need not be the one
    // bound now: it is bound for the pointer, and the bound one is bound again after.
    bool otherBuffer = false;
    for (std::size_t i = 0; i < next.vertexAttribs.size(); ++i) {
        const VertexAttribRecord& a = next.vertexAttribs[i];
        if (!a.enabled) continue;
        gl.glEnableVertexAttribArray(static_cast<GLuint>(i));
        if (a.buffer >= 0 && static_cast<GLuint>(a.buffer) != next.arrayBuffer) {
            gl.glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(a.buffer));
            otherBuffer = true;
        } else if (otherBuffer) {
            gl.glBindBuffer(GL_ARRAY_BUFFER, next.arrayBuffer);
            otherBuffer = false;
        }
        gl.glVertexAttribPointer(static_cast<GLuint>(i), a.size, a.type, a.normalized, a.stride,
                                 reinterpret_cast<const void*>(a.pointer));
    }
    if (otherBuffer) gl.glBindBuffer(GL_ARRAY_BUFFER, next.arrayBuffer);
}

void GLStateCache::setTextureBinding(ScriptObject* texture) {
    GLStateCache* cache = current;
    if (!cache) return;
    int slot = textureSlot(cache->textureTarget);
    if (slot < 0 || cache->activeTexture < 0 ||
        static_cast<std::size_t>(cache->activeTexture) >= cache->textureUnits.size()) {
        return;
    }
    ScriptObject*& held = cache->textureUnits[static_cast<std::size_t>(cache->activeTexture)].textures[slot];
    if (texture) texture->addRef();
    ScriptObject* previous = held;
    held = texture;
    if (previous) previous->releaseRef();
}

void GLStateCache::releaseTexture(ScriptObject* texture) {
    GLStateCache* cache = current;
    if (!cache || !texture) return;
    // Count first, then release: the last release may destroy the object.
    int references = 0;
    for (TextureUnitRecord& unit : cache->textureUnits) {
        for (ScriptObject*& held : unit.textures) {
            if (held == texture) {
                held = nullptr;
                ++references;
            }
        }
    }
    while (references-- > 0) texture->releaseRef();
}

int GLStateCache::capabilityIndex(GLenum capability) {
    for (int i = 0; i < CapabilityCount; ++i) {
        if (kCapabilities[i] == capability) return i;
    }
    return -1;
}

void GLStateCache::recordEnable(GLenum capability) {
    int index = capabilityIndex(capability);
    if (current && index >= 0) current->capabilities[index] = true;
}

void GLStateCache::recordDisable(GLenum capability) {
    int index = capabilityIndex(capability);
    if (current && index >= 0) current->capabilities[index] = false;
}

bool GLStateCache::isEnabled(GLenum capability) const {
    int index = capabilityIndex(capability);
    return index >= 0 && capabilities[index];
}

ScriptObject* GLStateCache::boundTexture(int unit, GLenum target) const {
    int slot = textureSlot(target);
    if (slot < 0 || unit < 0 || static_cast<std::size_t>(unit) >= textureUnits.size()) return nullptr;
    return textureUnits[static_cast<std::size_t>(unit)].textures[slot];
}

void GLStateCache::recordStencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask) {
    GLStateCache* cache = current;
    if (!cache) return;
    forFaces(face, [&](int f) {
        cache->stencilFunc[f] = func;
        cache->stencilRef[f] = ref;
        cache->stencilValueMask[f] = mask;
    });
}

void GLStateCache::recordStencilOpSeparate(GLenum face, GLenum fail, GLenum depthFail, GLenum pass) {
    GLStateCache* cache = current;
    if (!cache) return;
    forFaces(face, [&](int f) {
        cache->stencilFail[f] = fail;
        cache->stencilDepthFail[f] = depthFail;
        cache->stencilPass[f] = pass;
    });
}

void GLStateCache::recordStencilMaskSeparate(GLenum face, GLuint mask) {
    GLStateCache* cache = current;
    if (!cache) return;
    forFaces(face, [&](int f) { cache->stencilWriteMask[f] = mask; });
}

}  // namespace nimbo
