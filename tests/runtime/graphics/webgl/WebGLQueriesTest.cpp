// getParameter, the object queries and the extensions, answered by the recording GL with
// set values and a made-up extension string.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include "WebGLFixture.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/gl/RecordingGL.h"
#include "support/LogCapture.h"

namespace {

using namespace nimbo;
using webgltest::adopt;
using Texts = std::vector<std::string>;

// A value as text: "undefined", "null", numbers with %g, booleans, strings quoted, typed
// arrays as "Int32Array[1 2]", objects as "object".
std::string describe(NativeValue v) {
    std::string text;
    char buffer[32];
    auto list = [&](const char* kind, auto* values) {
        text = kind;
        text += "[";
        for (uint32_t i = 0; i < v.length; ++i) {
            std::snprintf(buffer, sizeof buffer, "%s%g", i ? " " : "", static_cast<double>(values[i]));
            text += buffer;
        }
        text += "]";
    };
    switch (v.tag) {
        case NativeValue::Undefined: text = "undefined"; break;
        case NativeValue::Number: std::snprintf(buffer, sizeof buffer, "%g", v.payload.number); text = buffer; break;
        case NativeValue::Bool: text = v.payload.boolean ? "true" : "false"; break;
        case NativeValue::String: text = "\"" + NativeValue::toString(v) + "\""; break;
        case NativeValue::Object: text = v.payload.object ? "object" : "null"; break;
        case NativeValue::Int32Array: list("Int32Array", static_cast<const int32_t*>(v.payload.bytes)); break;
        case NativeValue::Uint32Array: list("Uint32Array", static_cast<const uint32_t*>(v.payload.bytes)); break;
        case NativeValue::Float32Array: list("Float32Array", static_cast<const float*>(v.payload.bytes)); break;
        default: text = "tag " + std::to_string(v.tag); break;
    }
    NativeValue::release(v);
    return text;
}

class WebGLQueriesTest : public webgltest::RecordedContextTest {
protected:
    void prepare(RecordingGL& recording) override {
        recording.setString(GL_VERSION, "OpenGL ES 2.0 Test");
        recording.setString(GL_VENDOR, "Tester");
        recording.setString(GL_EXTENSIONS,
                            "GL_OES_standard_derivatives GL_EXT_other GL_OES_texture_float  "
                            "GL_IMG_texture_compression_pvrtc");
    }
};

TEST_F(WebGLQueriesTest, GetParameterAnswersFromTheGLTheContextOrTheCache) {
    gl->setInteger(GL_STENCIL_VALUE_MASK, -1);
    gl->setInteger(GL_STENCIL_REF, -3);
    gl->setInteger(GL_LINE_WIDTH, 2);
    gl->setInteger(GL_BLEND, 1);
    gl->setInteger(GL_MAX_TEXTURE_SIZE, 1234);  // read after attachment: not what the context holds
    context->viewport(1, 2, 30, 40);
    auto program = adopt(context->createProgram());
    program->setLinkResult(true, {});  // only a linked program can be used
    context->useProgram(program.get());
    auto texture = adopt(context->createTexture());
    context->activeTexture(GL_TEXTURE1);
    context->bindTexture(GL_TEXTURE_2D, texture.get());

    struct Row {
        GLenum pname;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {GL_VERSION, "\"WebGL 1.0 (OpenGL ES 2.0 Test)\""},
        {GL_VENDOR, "\"Tester\""},
        {GL_VIEWPORT, "Int32Array[1 2 30 40]"},
        {GL_MAX_TEXTURE_SIZE, "4096"},
        {GL_STENCIL_VALUE_MASK, "4.29497e+09"},  // unsigned
        {GL_STENCIL_REF, "-3"},                  // signed
        {GL_LINE_WIDTH, "2"},
        {GL_BLEND, "true"},
        {GL_DEPTH_TEST, "false"},
        {0x9240, "true"},    // UNPACK_FLIP_Y_WEBGL: kept by the context, the GL does not know it
        {0x9243, "37444"},   // UNPACK_COLORSPACE_CONVERSION_WEBGL: BROWSER_DEFAULT_WEBGL
        {GL_COMPRESSED_TEXTURE_FORMATS, "Uint32Array[]"},  // no compressed-texture extension enabled
        {GL_GENERATE_MIPMAP_HINT, "4352"},                 // DONT_CARE
        {0x8B8B, "null"},  // the derivative hint is not a name before its extension is enabled
        {GL_COLOR_CLEAR_VALUE, "Float32Array[0 0 0 0]"},
        {GL_CURRENT_PROGRAM, "object"},
        {GL_ARRAY_BUFFER_BINDING, "null"},
        {GL_TEXTURE_BINDING_2D, "object"},
        {GL_TEXTURE_BINDING_CUBE_MAP, "null"},
        {GL_COLOR_WRITEMASK, "undefined"},
        {GL_CURRENT_VERTEX_ATTRIB, "null"},  // not a name of getParameter
    };
    context->pixelStorei(0x9240, 1);
    for (const Row& row : rows) EXPECT_EQ(describe(context->getParameter(row.pname)), row.expected) << row.pname;

    NativeValue bound = context->getParameter(GL_TEXTURE_BINDING_2D);
    EXPECT_EQ(bound.payload.object, texture.get());
    NativeValue::release(bound);
    EXPECT_EQ(texture->refCount(), 2);  // the answer's reference went with it
}

TEST_F(WebGLQueriesTest, ObjectQueriesGuardMissingObjects) {
    gl->setInteger(GL_RENDERBUFFER_WIDTH, 64);
    gl->setInteger(GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->setInteger(GL_LINK_STATUS, 1);
    // Nothing bound: refused, not the GL's default object.
    EXPECT_EQ(context->getRenderbufferParameter(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH), -1);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_OPERATION));
    EXPECT_EQ(context->getTexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), -1);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_OPERATION));

    auto renderbuffer = adopt(context->createRenderbuffer());
    auto texture = adopt(context->createTexture());
    context->bindRenderbuffer(GL_RENDERBUFFER, renderbuffer.get());
    context->bindTexture(GL_TEXTURE_2D, texture.get());
    // The runtime's own renderbuffer binding (a screen stencil) does not answer for the script's.
    GLCalls::glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer->name() + 100);
    gl->clear();
    EXPECT_EQ(context->getRenderbufferParameter(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH), 64);
    EXPECT_EQ(gl->texts({"glBindRenderbuffer"}),
              (Texts{"glBindRenderbuffer(36161, " + std::to_string(renderbuffer->name()) + ")"}));
    EXPECT_EQ(context->getTexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    // Names WebGL 1 does not know: INVALID_ENUM (the script gets null).
    for (GLenum pname : {0x8CABu /* RENDERBUFFER_SAMPLES */, 0u}) {
        EXPECT_EQ(context->getRenderbufferParameter(GL_RENDERBUFFER, pname), -1);
        EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_ENUM)) << pname;
    }
    for (GLenum pname : {0x84FEu /* TEXTURE_MAX_ANISOTROPY_EXT */, 0x8191u /* GENERATE_MIPMAP */, 0u}) {
        EXPECT_EQ(context->getTexParameter(GL_TEXTURE_2D, pname), -1);
        EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_ENUM)) << pname;
    }

    auto program = adopt(context->createProgram());
    EXPECT_EQ(context->getProgramParameter(program.get(), GL_LINK_STATUS), 1);
    gl->clear();
    EXPECT_EQ(context->getProgramParameter(nullptr, GL_LINK_STATUS), -1);
    EXPECT_EQ(context->getShaderParameter(nullptr, GL_COMPILE_STATUS), -1);
    EXPECT_EQ(context->getProgramInfoLog(nullptr), "");
    EXPECT_EQ(context->getAttribLocation(nullptr, "a"), -1);
    EXPECT_EQ(context->getUniformLocation(nullptr, "u"), -1);
    EXPECT_FALSE(context->isProgram(nullptr));
    GLActiveInfo info = context->getActiveUniform(nullptr, 0);
    EXPECT_EQ(info.name, "");
    EXPECT_EQ(info.size, 0);
    EXPECT_TRUE(gl->calls().empty());

    // A program the GL knows no entry of answers the empty entry.
    info = context->getActiveAttrib(program.get(), 3);
    EXPECT_EQ(info.name, "");
    EXPECT_EQ(info.type, 0u);
}

// Attribute and uniform names reach the GL only when they are of the shading language's
// character set and not reserved; the refusals are WebGL 1's errors.
TEST_F(WebGLQueriesTest, AttributeAndUniformNamesAreChecked) {
    auto program = adopt(context->createProgram());
    program->setLinkResult(true, {});
    gl->setReturn("glGetAttribLocation", 2);
    gl->setReturn("glGetUniformLocation", 3);
    struct Row {
        std::string name;
        GLenum bindError;  // bindAttribLocation's; the two lookups give INVALID_VALUE or nothing
        bool found;
    };
    const Row rows[] = {
        {"a_position", GL_NO_ERROR, true},
        {"u[0].x + y\t\n", GL_NO_ERROR, true},  // symbols and white space of the set
        {"a\"", GL_INVALID_VALUE, false},
        {"a$", GL_INVALID_VALUE, false},
        {"a'", GL_INVALID_VALUE, false},
        {"a@", GL_INVALID_VALUE, false},
        {"a\\", GL_INVALID_VALUE, false},
        {"a`", GL_INVALID_VALUE, false},
        {"a\x01", GL_INVALID_VALUE, false},
        {"a\xc3\xa9", GL_INVALID_VALUE, false},  // not ASCII
        {std::string(257, 'a'), GL_INVALID_VALUE, false},
        {std::string(256, 'a'), GL_NO_ERROR, true},
        {"webgl_x", GL_INVALID_OPERATION, false},
        {"_webgl_x", GL_INVALID_OPERATION, false},
    };
    for (const Row& row : rows) {
        gl->clear();
        const GLenum lookupError = row.bindError == GL_INVALID_VALUE ? GL_INVALID_VALUE : GL_NO_ERROR;
        context->bindAttribLocation(program.get(), 1, row.name.c_str());
        EXPECT_EQ(context->getError(), row.bindError) << row.name;
        EXPECT_EQ(context->getAttribLocation(program.get(), row.name.c_str()), row.found ? 2 : -1) << row.name;
        EXPECT_EQ(context->getError(), lookupError) << row.name;
        ObjectRef<WebGLUniformLocation> location = adopt(context->getUniformLocationObject(program.get(), row.name));
        EXPECT_EQ(location.get() != nullptr, row.found) << row.name;
        EXPECT_EQ(context->getError(), lookupError) << row.name;
        EXPECT_EQ(gl->count("glBindAttribLocation"), row.found ? 1 : 0) << row.name;
    }
}

TEST_F(WebGLQueriesTest, ExtensionsAreOfferedWhereTheGLHasThem) {
    testsupport::LogCapture log;
    EXPECT_EQ(context->getSupportedExtensions(),
              (Texts{"WEBGL_compressed_texture_pvrtc", "OES_texture_float", "OES_standard_derivatives"}));
    struct Row {
        std::string name;
        int kind;  // 0: null
    };
    const std::vector<Row> rows = {
        {"OES_texture_float", kExtensionTextureFloat},
        {"WEBKIT_WEBGL_compressed_texture_pvrtc", kExtensionCompressedTexturePVRTC},
        {"MOZ_OES_standard_derivatives", kExtensionStandardDerivatives},
        {"OP_OES_texture_float", kExtensionTextureFloat},
        {"oes_TEXTURE_float", kExtensionTextureFloat},  // names are compared without regard to case
        {"webkit_oes_texture_float", kExtensionTextureFloat},
        {"MOZ_WEBKIT_OES_texture_float", 0},  // one prefix only
        {"WEBGL_compressed_texture_etc1", 0}, // the GL lacks it
        {"EXT_other", 0},
        {"", 0},
    };
    for (const Row& row : rows) {
        auto extension = adopt(context->getExtension(row.name));
        if (row.kind == 0) {
            EXPECT_EQ(extension.get(), nullptr) << row.name;
            EXPECT_TRUE(log.contains("WARNING", "WebGLRenderingContextBase::getExtension " + row.name +
                                                    " not implemented!"))
                << row.name;
            continue;
        }
        ASSERT_NE(extension.get(), nullptr) << row.name;
        EXPECT_EQ(extension->kind(), row.kind);
        EXPECT_EQ(extension->context(), context.get());
    }
    EXPECT_EQ(log.count("WARNING"), 4);

    // One object per extension for the context's life: the script's expandos and identity hold.
    auto a = adopt(context->getExtension("OES_texture_float"));
    auto b = adopt(context->getExtension("WEBKIT_OES_TEXTURE_FLOAT"));
    EXPECT_EQ(a.get(), b.get());
    EXPECT_STREQ(a->name(), "OES_texture_float");
    // The GL's list is read once per context.
    EXPECT_EQ(gl->texts({"glGetString"}).size(), 1u);
}

// What an extension adds is refused until getExtension enabled it: float textures, the
// compressed formats, the derivative hint.
TEST_F(WebGLQueriesTest, ExtensionsAddNothingBeforeTheyAreEnabled) {
    auto texture = adopt(context->createTexture());
    context->bindTexture(GL_TEXTURE_2D, texture.get());
    std::vector<float> texel(4);
    WebGLArray floats{texel.data(), 16, TypedArrayView::Float32};
    std::vector<std::uint8_t> block(32);  // one 8 x 8 PVRTC 4bpp image
    WebGLArray compressed{block.data(), block.size(), TypedArrayView::Uint8};
    constexpr GLenum kPvrtcRgba4 = 0x8C02;
    constexpr GLenum kDerivativeHint = 0x8B8B;
    auto tryAll = [&] {
        std::vector<GLenum> errors;
        context->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_FLOAT, &floats);
        errors.push_back(context->getError());
        context->compressedTexImage2D(GL_TEXTURE_2D, 0, kPvrtcRgba4, 8, 8, 0, compressed);
        errors.push_back(context->getError());
        context->hint(kDerivativeHint, GL_NICEST);
        errors.push_back(context->getError());
        return errors;
    };
    gl->clear();
    EXPECT_EQ(tryAll(), (std::vector<GLenum>{GL_INVALID_ENUM, GL_INVALID_ENUM, GL_INVALID_ENUM}));
    EXPECT_EQ(gl->count("glTexImage2D") + gl->count("glCompressedTexImage2D"), 0);
    EXPECT_EQ(describe(context->getParameter(GL_COMPRESSED_TEXTURE_FORMATS)), "Uint32Array[]");

    for (const char* name : {"OES_texture_float", "WEBGL_compressed_texture_pvrtc", "OES_standard_derivatives"}) {
        adopt(context->getExtension(name));
    }
    gl->clear();
    EXPECT_EQ(tryAll(), (std::vector<GLenum>{GL_NO_ERROR, GL_NO_ERROR, GL_NO_ERROR}));
    EXPECT_EQ(gl->count("glTexImage2D"), 1);
    EXPECT_EQ(gl->count("glCompressedTexImage2D"), 1);
    EXPECT_EQ(describe(context->getParameter(GL_COMPRESSED_TEXTURE_FORMATS)), "Uint32Array[35840 35841 35842 35843]");
    EXPECT_EQ(describe(context->getParameter(kDerivativeHint)), "4354");  // NICEST, as set
    // The hints are kept by the context; the GL's are left alone.
    context->hint(GL_GENERATE_MIPMAP_HINT, GL_FASTEST);
    EXPECT_EQ(describe(context->getParameter(GL_GENERATE_MIPMAP_HINT)), "4353");
    EXPECT_EQ(gl->count("glHint"), 0);
}

TEST_F(WebGLQueriesTest, DepthStencilStorageNeedsThePackedFormat) {
    // Storage needs a bound renderbuffer.
    context->renderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, 8, 8);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_OPERATION));
    auto renderbuffer = adopt(context->createRenderbuffer());
    context->bindRenderbuffer(GL_RENDERBUFFER, renderbuffer.get());
    gl->clear();
    context->renderbufferStorage(GL_RENDERBUFFER, 0x84F9, 8, 8);  // DEPTH_STENCIL
    context->renderbufferStorage(GL_RENDERBUFFER, GL_RGBA, 8, 8);  // not a renderbuffer format
    context->renderbufferStorage(GL_TEXTURE_2D, GL_RGBA4, 8, 8);
    context->renderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, 5000, 8);  // past the limit
    context->renderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, 8, 8);
    EXPECT_EQ(gl->texts({"glRenderbufferStorage"}), (Texts{"glRenderbufferStorage(36161, 32854, 8, 8)"}));
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_ENUM));
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_VALUE));

    // A context on a GL with packed depth-stencil.
    gl->setString(GL_EXTENSIONS, "GL_OES_packed_depth_stencil");
    auto other = adopt(WebGLRenderingContext::create(false));
    auto otherRenderbuffer = adopt(other->createRenderbuffer());
    other->bindRenderbuffer(GL_RENDERBUFFER, otherRenderbuffer.get());
    gl->clear();
    other->renderbufferStorage(GL_RENDERBUFFER, 0x84F9, 8, 8);
    EXPECT_EQ(gl->texts({"glRenderbufferStorage"}), (Texts{"glRenderbufferStorage(36161, 35056, 8, 8)"}));
}

}  // namespace
