// The GL path backend's textures, made and deleted by id for the paints that use them.
#include "runtime/graphics/path/GLPathBackendImpl.h"

#include <new>

#include "runtime/core/foundation/Log.h"

namespace nimbo::pathgl {

namespace {

// True only for positive values with a single set bit: 64 & 63 is 0, while 48 & 47 is 32, and 0 or
// negatives fail the first test.
bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

}  // namespace

Texture* Backend::findTexture(int id) {
    // Id 0 stands for no texture and yields null without a lookup; so does an id not in the map.
    if (id == 0) return nullptr;
    auto found = m_textures.find(id);
    return found == m_textures.end() ? nullptr : &found->second;
}

int Backend::createTexture(int type, int w, int h, int flags, const unsigned char* data) {
    Texture* tex = nullptr;
    try {
        // The entry is inserted under the next id before any GL work; the counter itself only
        // moves once the texture is set up, and an allocation failure returns 0.
        tex = &m_textures[m_lastTextureId + 1];
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Non-power-of-two sizes lose repeat and mipmaps with a warning, so a 100 x 64 texture asking
    // for repeat X is clamped to its edge instead.
    if (!powerOfTwo(w) || !powerOfTwo(h)) {
        if (flags & (kTextureRepeatX | kTextureRepeatY)) {
            Log::print(Log::Warning, "Repeat X/Y is not supported for non power-of-two textures (%d x %d)\n", w, h);
            flags &= ~(kTextureRepeatX | kTextureRepeatY);
        }
        if (flags & kTextureGenerateMipmaps) {
            Log::print(Log::Warning, "Mip-maps is not support for non power-of-two textures (%d x %d)\n", w, h);
            flags &= ~kTextureGenerateMipmaps;
        }
    }
    tex->tex = G::glGenTextures();
    tex->width = w;
    tex->height = h;
    tex->type = type;
    tex->flags = flags;
    tex->id = ++m_lastTextureId;
    G::glBindTexture(GL_TEXTURE_2D, tex->tex);
    // Rows are read tightly packed, as a width of 3 luminance bytes is not a multiple of 4; the
    // default of 4 is put back after the upload.
    G::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLenum format = type == kTextureRGBA ? GL_RGBA : GL_LUMINANCE;
    G::glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), w, h, 0, format, GL_UNSIGNED_BYTE, data);
    bool nearest = flags & kTextureNearest;
    GLint minFilter = (flags & kTextureGenerateMipmaps) ? (nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR)
                                                         : (nearest ? GL_NEAREST : GL_LINEAR);
    G::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    G::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    G::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (flags & kTextureRepeatX) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    G::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (flags & kTextureRepeatY) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    G::glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (flags & kTextureGenerateMipmaps) G::glGenerateMipmap(GL_TEXTURE_2D);
    checkError("create tex");
    // The binding is cleared and its cached value zeroed together, so the cache matches the GL
    // state.
    G::glBindTexture(GL_TEXTURE_2D, 0);
    m_boundTexture = 0;
    return tex->id;
}

void Backend::deleteTexture(int id) {
    Texture* tex = findTexture(id);
    if (!tex) return;
    // A texture flagged NoDelete keeps its GL name, but its entry is still erased.
    if (tex->tex && !(tex->flags & kTextureNoDelete)) G::glDeleteTextures(tex->tex);
    if (m_boundTexture == tex->tex) m_boundTexture = 0;
    m_textures.erase(id);
}

}  // namespace nimbo::pathgl
