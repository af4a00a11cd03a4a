// The GL path backend's programs, built per shader type when first used and shared by the
// backends of a sharegroup that draw alike, and a paint turned into the uniform block of its
// program.
#include "runtime/graphics/path/GLPathBackendImpl.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl/EAGLContext.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/graphics/path/GLPathShaders.h"
#include "runtime/graphics/path/PathContext.h"

namespace nimbo::pathgl {

namespace {

using GLPathShaders::kFragmentShader;
using GLPathShaders::kShaderHeader;
using GLPathShaders::kVertexShader;

// A 2×3 affine transform becomes three columns of four floats each. The third column is (e, f, 1),
// and the fourth float of each column is padding.
void xformToMat3x4(float* m3, const float* t) {
    m3[0] = t[0]; m3[1] = t[1]; m3[2] = 0; m3[3] = 0;
    m3[4] = t[2]; m3[5] = t[3]; m3[6] = 0; m3[7] = 0;
    m3[8] = t[4]; m3[9] = t[5]; m3[10] = 1; m3[11] = 0;
}

}  // namespace

// Zero handles are skipped. The single vertex shader is shared by every program, so it is deleted
// once, after them.
ProgramSet::~ProgramSet() {
    for (Program& p : programs) {
        if (p.program) G::glDeleteProgram(p.program);
        if (p.fragShader) G::glDeleteShader(p.fragShader);
    }
    if (vertShader) G::glDeleteShader(vertShader);
}

// Sets are shared only between backends on the same sharegroup with the same antialias and
// onScreen settings, the inputs that change the shader defines. With no current context or
// sharegroup, the caller gets a new unshared set.
std::shared_ptr<ProgramSet> sharedPrograms(bool antialias, bool onScreen) {
    struct Entry {
        std::weak_ptr<gl::EAGLSharegroup> group;
        bool antialias, onScreen;
        std::weak_ptr<ProgramSet> set;
    };
    // The list holds only weak references, so a set lives only as long as some backend holds it.
    static std::vector<Entry> entries;
    std::shared_ptr<gl::EAGLContext> current = gl::EAGLContext::currentContext();
    std::shared_ptr<gl::EAGLSharegroup> group = current ? current->sharegroup() : nullptr;
    if (!group) return std::make_shared<ProgramSet>();
    // A set whose sharegroup or last backend went away is forgotten: its programs went with
    // them (a new sharegroup may even come at the old one's address).
    std::erase_if(entries, [](const Entry& e) { return e.group.expired() || e.set.expired(); });
    for (const Entry& e : entries)
        if (e.antialias == antialias && e.onScreen == onScreen && e.group.lock() == group)
            if (std::shared_ptr<ProgramSet> set = e.set.lock()) return set;
    auto set = std::make_shared<ProgramSet>();
    entries.push_back({group, antialias, onScreen, set});
    return set;
}

// Each optional define is an empty string when its feature is off, so the four-part source is
// always the same shape. On failure the shader is deleted and vertShader stays unset.
bool Backend::buildVertexShader() {
    const char* aa = (m_flags & kPathAntialias) ? "#define EDGE_AA 1\n" : "";
    const char* screen = m_onScreen ? "#define ON_SCREEN 1\n" : "";
    GLuint vert = G::glCreateShader(GL_VERTEX_SHADER);
    const char* vsrc[4] = {kShaderHeader, aa, screen, kVertexShader};
    G::glShaderSource(vert, 4, vsrc);
    GLint status = 0;
    G::glCompileShader(vert);
    G::glGetShaderiv(vert, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        Log::print(Log::Error, "Shader %s/%s error:\n%s\n", "shader", "vert", getShaderInfoLog(vert).c_str());
        G::glDeleteShader(vert);
        return false;
    }
    m_shared->vertShader = vert;
    return true;
}

bool Backend::buildProgram(int type) {
    const char* aa = (m_flags & kPathAntialias) ? "#define EDGE_AA 1\n" : "";
    // Selects the fragment shader's branch: one program is built per shader type.
    const std::string typeDefine = "#define type " + std::to_string(type) + "\n";
    GLuint program = G::glCreateProgram();
    GLuint frag = G::glCreateShader(GL_FRAGMENT_SHADER);
    const char* fsrc[4] = {kShaderHeader, aa, typeDefine.c_str(), kFragmentShader};
    G::glShaderSource(frag, 4, fsrc);

    auto fail = [&]() {
        G::glDeleteShader(frag);
        G::glDeleteProgram(program);
        return false;
    };
    GLint status = 0;
    G::glCompileShader(frag);
    G::glGetShaderiv(frag, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        Log::print(Log::Error, "Shader %s/%s error:\n%s\n", "shader", "frag", getShaderInfoLog(frag).c_str());
        return fail();
    }
    // The shared vertex shader must already be built.
    G::glAttachShader(program, m_shared->vertShader);
    G::glAttachShader(program, frag);
    // Locations are bound before linking so they match the kAttrib indices used by
    // pointAttributes.
    G::glBindAttribLocation(program, kAttribVertex, "vertex");
    G::glBindAttribLocation(program, kAttribTexCoord, "tcoord");
    G::glBindAttribLocation(program, kAttribColour, "colour");
    G::glLinkProgram(program);
    G::glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        Log::print(Log::Error, "Program %s error:\n%s\n", "shader", getProgramInfoLog(program).c_str());
        return fail();
    }
    ProgramSet::Program& p = m_shared->programs[type];
    p.program = program;
    p.fragShader = frag;
    // A name missing from the linked program gives -1; setUniforms checks this for frag.
    p.locViewSize = G::glGetUniformLocation(program, "viewSize");
    p.locTex = G::glGetUniformLocation(program, "tex");
    p.locFlipY = G::glGetUniformLocation(program, "flipY");
    p.locFrag = G::glGetUniformLocation(program, "frag");
    return true;
}

bool Backend::useProgram(int type) {
    // An out-of-range type falls back to the gradient program.
    if (type < 0 || type >= kShaderTypeCount) type = kShaderGradient;
    ProgramSet::Program& p = m_shared->programs[type];
    // Built lazily on first use. A failure is remembered in p.failed, so the build is never
    // retried.
    if (!p.program && !p.failed) p.failed = !buildProgram(type);
    if (p.failed) {
        G::glUseProgram(0);
        m_currentProgram = -1;
        return false;
    }
    if (m_currentProgram != type) {
        G::glUseProgram(p.program);
        m_currentProgram = type;
    }
    // Programs are shared, so this per-flush upload is keyed to the flush serial rather than to
    // this backend.
    if (p.setUpInFlush != g_flushSerial) {
        p.setUpInFlush = g_flushSerial;
        G::glUniform1i(p.locTex, 0);
        G::glUniform2fv(p.locViewSize, 1, m_view);
        G::glUniform1i(p.locFlipY, m_flipY);
    }
    return true;
}

void Backend::convertPaint(FragUniforms& frag, const Paint& paint, const Scissor& scissor, float width, float fringe,
                           float strokeThr) {
    // Zeroing first means any field a branch does not set reads as 0 in the shader.
    std::memset(&frag, 0, sizeof frag);
    premultiplied(frag.innerCol, paint.innerColour);
    premultiplied(frag.outerCol, paint.outerColour);
    // An extent below -0.5 means no scissor: extent and scale of 1.
    if (scissor.extent[0] < -0.5f || scissor.extent[1] < -0.5f) {
        frag.scissorExt[0] = frag.scissorExt[1] = 1.0f;
        frag.scissorScale[0] = frag.scissorScale[1] = 1.0f;
    } else {
        float inv[6];
        const float* t = scissor.transform;
        transformInverse(inv, t);
        xformToMat3x4(frag.scissorMat, inv);
        frag.scissorExt[0] = scissor.extent[0];
        frag.scissorExt[1] = scissor.extent[1];
        // Example: t[0] = 2 and t[2] = 0 with fringe 1 give an x scale of 2.
        frag.scissorScale[0] = std::sqrt(t[0] * t[0] + t[2] * t[2]) / fringe;
        frag.scissorScale[1] = std::sqrt(t[1] * t[1] + t[3] * t[3]) / fringe;
    }
    frag.extent[0] = paint.extent[0];
    frag.extent[1] = paint.extent[1];
    // Example: width 3 with fringe 1 gives (1.5 + 0.5) / 1 = 2.
    frag.strokeMult = (width * 0.5f + fringe * 0.5f) / fringe;
    frag.strokeThr = strokeThr;

    float inv[6];
    Texture* tex = paint.image ? findTexture(paint.image) : nullptr;
    if (tex) {
        float xform[6];
        std::memcpy(xform, paint.transform, sizeof xform);
        // For textures marked as flipped, the paint transform is combined with a translation by
        // half the extent's height, a vertical mirror and the translation back, so the image is
        // mirrored about the middle of its extent.
        if (tex->flags & kTextureFlipY) {
            float m1[6], m2[6];
            transformTranslate(m1, 0.0f, frag.extent[1] * 0.5f);
            transformMultiply(m1, paint.transform);
            transformScale(m2, 1.0f, -1.0f);
            transformMultiply(m2, m1);
            transformTranslate(m1, 0.0f, -frag.extent[1] * 0.5f);
            transformMultiply(m1, m2);
            std::memcpy(xform, m1, sizeof xform);
        }
        if (paint.kind == static_cast<int>(PaintKind::RadialRamp)) {
            // The start circle in (extent, radius), the end circle in the outer colour,
            // which the ramp does not use.
            frag.type = kShaderRamp;
            frag.extent[0] = paint.circles[0];
            frag.extent[1] = paint.circles[1];
            frag.radius = paint.circles[2];
            frag.outerCol[0] = paint.circles[3];
            frag.outerCol[1] = paint.circles[4];
            frag.outerCol[2] = paint.circles[5];
            frag.outerCol[3] = 0;
            transformInverse(inv, paint.transform);
        } else {
            frag.type = kShaderImage;
            transformInverse(inv, xform);
        }
        // texType: 0 for premultiplied RGBA, 1 for straight RGBA, 2 for any other texture type.
        if (tex->type == kTextureRGBA)
            frag.texType = (tex->flags & kTexturePremultiplied) ? 0.0f : 1.0f;
        else
            frag.texType = 2.0f;
    } else if (isColourPaint(paint)) {
        frag.type = hasScissor(scissor) ? kShaderColour : kShaderOpenColour;
    } else {
        frag.type = kShaderGradient;
        frag.radius = paint.radius;
        frag.feather = paint.feather;
        transformInverse(inv, paint.transform);
    }
    xformToMat3x4(frag.paintMat, inv);
}

// The block is sent as 11 vec4s, so the shader reads FragUniforms in that float layout. Nothing is
// sent when the program failed or lacks frag. Without a texture to use, or when the image is not
// found, texture 0 is bound.
void Backend::setUniforms(int uniformOffset, int image, bool withTexture) {
    const FragUniforms& frag = m_uniforms[uniformOffset];
    if (useProgram(static_cast<int>(frag.type)) && m_shared->programs[m_currentProgram].locFrag >= 0)
        G::glUniform4fv(m_shared->programs[m_currentProgram].locFrag, 11, reinterpret_cast<const GLfloat*>(&frag));
    if (withTexture && image != 0) {
        Texture* tex = findTexture(image);
        bindTexture(tex ? tex->tex : 0);
        checkError("tex paint tex");
    } else {
        bindTexture(0);
    }
}

}  // namespace nimbo::pathgl
