// The WebGL state calls, bindings and object lifetimes as they reach the recording GL: the
// filters on arguments, the refusals, the state cache and the image cache's hooks.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <functional>

#include "WebGLFixture.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/gl/RecordingGL.h"
#include "runtime/graphics/image/ImageCache.h"
#include "support/LogCapture.h"

namespace {

using namespace nimbo;
using webgltest::adopt;
using Texts = std::vector<std::string>;

using WebGLCallsTest = webgltest::RecordedContextTest;

TEST_F(WebGLCallsTest, CallsReachTheGLAsFiltered) {
    static const GLfloat values[32] = {};
    struct Case {
        const char* what;
        std::function<void(WebGLRenderingContext&)> call;
        Texts expected;
    };
    const std::vector<Case> cases = {
        {"uniform3fv: whole vectors", [](auto& c) { c.uniform3fv(5, values, 6); }, {"glUniform3fv(5, 2, *)"}},
        {"uniform3fv: a part vector is refused", [](auto& c) { c.uniform3fv(5, values, 7); }, {}},
        {"uniform1iv", [](auto& c) { c.uniform1iv(5, reinterpret_cast<const GLint*>(values), 3); }, {"glUniform1iv(5, 3, *)"}},
        {"uniformMatrix4fv", [](auto& c) { c.uniformMatrix4fv(1, false, values, 32); }, {"glUniformMatrix4fv(1, 2, 0, *)"}},
        {"uniformMatrix3fv short", [](auto& c) { c.uniformMatrix3fv(1, false, values, 8); }, {}},
        {"vertexAttrib4fv with 3 values", [](auto& c) { c.vertexAttrib4fv(0, values, 3); }, {}},
        {"vertexAttrib2fv", [](auto& c) { c.vertexAttrib2fv(1, values, 2); }, {"glVertexAttrib2fv(1, *)"}},
        {"pixelStorei alignment 3", [](auto& c) { c.pixelStorei(GL_UNPACK_ALIGNMENT, 3); }, {}},
        {"pixelStorei alignment 8", [](auto& c) { c.pixelStorei(GL_PACK_ALIGNMENT, 8); }, {"glPixelStorei(3333, 8)"}},
        {"pixelStorei unknown", [](auto& c) { c.pixelStorei(0x0CF3, 1); }, {}},
        {"hint", [](auto& c) { c.hint(GL_GENERATE_MIPMAP_HINT, GL_NICEST); }, {}},
        {"finish flushes", [](auto& c) { c.finish(); }, {"glFlush()"}},
        {"bindFramebuffer other target", [](auto& c) { c.bindFramebuffer(GL_RENDERBUFFER, nullptr); }, {}},
        {"bindRenderbuffer other target", [](auto& c) { c.bindRenderbuffer(GL_FRAMEBUFFER, nullptr); }, {}},
        {"bindRenderbuffer none", [](auto& c) { c.bindRenderbuffer(GL_RENDERBUFFER, nullptr); }, {"glBindRenderbuffer(36161, 0)"}},
        {"useProgram none", [](auto& c) { c.useProgram(nullptr); }, {"glUseProgram(0)"}},
        {"compileShader none", [](auto& c) { c.compileShader(nullptr); }, {}},
        {"clearDepth", [](auto& c) { c.clearDepth(0.5f); }, {"glClearDepthf(0.5)"}},
        {"depthRange", [](auto& c) { c.depthRange(0.25f, 0.25f); }, {"glDepthRangef(0.25, 0.25)"}},
        {"depthRange with near past far", [](auto& c) { c.depthRange(0.5f, 0.25f); }, {}},
        {"vertexAttribPointer without a buffer at 0",
         [](auto& c) { c.vertexAttribPointer(0, 2, GL_FLOAT, false, 8, 0); }, {"glVertexAttribPointer(0, 2, 5126, 0, 8, 0)"}},
        {"vertexAttribPointer without a buffer at 8", [](auto& c) { c.vertexAttribPointer(0, 2, GL_FLOAT, false, 8, 8); }, {}},
        {"vertexAttrib4fv past the last attribute", [](auto& c) { c.vertexAttrib4fv(4096, values, 4); }, {}},
        {"vertexAttrib1f past the last attribute", [](auto& c) { c.vertexAttrib1f(4096, 1); }, {}},
        {"drawElements without a buffer", [](auto& c) { c.drawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, 0); }, {}},
    };
    for (const Case& c : cases) {
        gl->clear();
        c.call(*context);
        Texts texts;
        for (const GLCall& call : gl->calls()) {
            std::string text = call.text();
            // Pointer arguments (the last one of the vector calls) vary: show them as '*'.
            if (std::string(call.name).find("fv") != std::string::npos ||
                std::string(call.name).find("iv") != std::string::npos) {
                text = text.substr(0, text.rfind(", ") + 2) + "*)";
            }
            texts.push_back(text);
        }
        EXPECT_EQ(texts, c.expected) << c.what;
    }
    EXPECT_EQ(GLStateCache::current->packAlignment, 8);
    EXPECT_EQ(GLStateCache::current->unpackAlignment, 4);
    EXPECT_EQ(context->clearDepthValue(), 0.5f);
    // Each kind of refusal is reported once: the unknown pixel-store name, the short vector,
    // alignment of 3 and attribute indices, then the pointer and the draw without buffers.
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_ENUM));
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_VALUE));
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_OPERATION));
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(WebGLCallsTest, UnpackFlagsLiveInTheContextAndTheCache) {
    context->pixelStorei(0x9240, 2);  // UNPACK_FLIP_Y_WEBGL
    context->pixelStorei(0x9241, 1);  // UNPACK_PREMULTIPLY_ALPHA_WEBGL
    EXPECT_TRUE(GLStateCache::current->unpackFlipY);
    EXPECT_TRUE(context->unpackPremultiplyAlpha());
    EXPECT_TRUE(gl->calls().empty());
    context->pixelStorei(0x9240, 0);
    EXPECT_FALSE(GLStateCache::current->unpackFlipY);
}

TEST_F(WebGLCallsTest, BindingsHoldTheirObjects) {
    auto a = adopt(context->createBuffer());
    auto b = adopt(context->createBuffer());
    context->bindBuffer(GL_ARRAY_BUFFER, a.get());
    EXPECT_EQ(a->refCount(), 2);
    gl->clear();
    context->bindBuffer(GL_ARRAY_BUFFER, nullptr);  // no buffer unbinds
    EXPECT_EQ(gl->texts(), (Texts{"glBindBuffer(34962, 0)"}));
    EXPECT_EQ(context->boundArrayBuffer(), nullptr);
    EXPECT_EQ(a->refCount(), 1);
    context->bufferData(GL_ARRAY_BUFFER, 4, GL_STATIC_DRAW);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_OPERATION));
    context->bindBuffer(GL_ARRAY_BUFFER, a.get());

    context->bindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.get());
    context->vertexAttribPointer(1, 2, GL_FLOAT, false, 16, 8);
    EXPECT_EQ(gl->texts({"glVertexAttribPointer"}), (Texts{"glVertexAttribPointer(1, 2, 5126, 0, 16, 8)"}));
    EXPECT_EQ(GLStateCache::current->vertexAttribs[1].stride, 16);

    // Deleting the bound array buffer unbinds it in the context and the cache (attribute 1
    // still points at it); a later pointer is refused.
    context->deleteBuffer(a.get());
    EXPECT_EQ(a->name(), 0u);
    EXPECT_EQ(context->boundArrayBuffer(), nullptr);
    EXPECT_EQ(a->refCount(), 2);
    EXPECT_EQ(GLStateCache::current->arrayBuffer, 0u);
    EXPECT_EQ(context->boundElementArrayBuffer(), b.get());
    gl->clear();
    context->vertexAttribPointer(1, 2, GL_FLOAT, false, 16, 8);
    EXPECT_EQ(gl->count("glVertexAttribPointer"), 0);

    // The current program: deleting it keeps it in use, in the context and in the GL, until
    // another program is used; only then does the GL program go.
    auto program = webgltest::useLinkedProgram(*context);
    const GLuint name = program->name();
    gl->clear();
    context->deleteProgram(program.get());
    EXPECT_EQ(context->currentProgram(), program.get());
    EXPECT_EQ(program->name(), name);
    EXPECT_EQ(context->getProgramParameter(program.get(), GL_DELETE_STATUS), 1);
    EXPECT_EQ(gl->count("glDeleteProgram"), 0);
    context->useProgram(nullptr);
    EXPECT_EQ(gl->texts({"glDeleteProgram"}), (Texts{"glDeleteProgram(" + std::to_string(name) + ")"}));
    EXPECT_EQ(program->name(), 0u);
    EXPECT_EQ(program->refCount(), 1);
}

TEST_F(WebGLCallsTest, TexturesReachTheUnitsAndTheImageCache) {
    ImageCache cache(main.get());
    WebGLHost::setImageCache(&cache);
    auto texture = adopt(context->createTexture());
    EXPECT_EQ(cache.textures(), (std::vector<CachedTexture*>{texture.get()}));
    context->activeTexture(GL_TEXTURE2);
    context->bindTexture(GL_TEXTURE_2D, texture.get());
    EXPECT_EQ(GLStateCache::current->boundTexture(2, GL_TEXTURE_2D), texture.get());
    EXPECT_EQ(cache.boundTexture(), texture.get());
    EXPECT_EQ(texture->refCount(), 2);

    // drawElements goes through the image cache, which marks the texture used, draws and
    // counts.
    auto indices = adopt(context->createBuffer());
    context->bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.get());
    context->bufferData(GL_ELEMENT_ARRAY_BUFFER, 12, GL_STATIC_DRAW);
    auto program = webgltest::useLinkedProgram(*context);
    context->drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 0);
    EXPECT_EQ(drawCallCount, 1);
    EXPECT_EQ(gl->count("glDrawElements"), 1);
    EXPECT_TRUE(texture->cacheEntry.used);

    // Deleting drops it from every unit and from the cache; the native lives on, named 0.
    context->deleteTexture(texture.get());
    EXPECT_EQ(texture->name(), 0u);
    EXPECT_EQ(GLStateCache::current->boundTexture(2, GL_TEXTURE_2D), nullptr);
    EXPECT_EQ(texture->refCount(), 1);
    EXPECT_TRUE(cache.textures().empty());
    EXPECT_EQ(cache.boundTexture(), nullptr);

    // A texture that dies with its name leaves the cache and deletes its GL texture.
    auto other = adopt(context->createTexture());
    EXPECT_EQ(cache.textures().size(), 1u);
    gl->clear();
    other = {};
    EXPECT_TRUE(cache.textures().empty());
    EXPECT_EQ(gl->count("glDeleteTextures"), 1);
    WebGLHost::setImageCache(nullptr);
}

TEST_F(WebGLCallsTest, FramebufferAttachmentsNeedABoundFramebuffer) {
    auto texture = adopt(context->createTexture());
    auto renderbuffer = adopt(context->createRenderbuffer());
    auto framebuffer = adopt(context->createFramebuffer());
    // The on-screen context binds 0 only when its default framebuffer is 0: bind 0 directly.
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl->clear();
    context->framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.get(), 0);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_OPERATION));
    context->framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffer.get());
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_OPERATION));
    // Nor may the default framebuffer's attachment be taken away.
    context->framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, nullptr, 0);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_OPERATION));
    EXPECT_TRUE(gl->calls().empty());

    context->bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    gl->clear();
    context->framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.get(), 0);
    context->framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffer.get());
    // No texture detaches the point.
    context->framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, nullptr, 0);
    EXPECT_EQ(gl->texts(),
              (Texts{"glFramebufferTexture2D(36160, 36064, 3553, " + std::to_string(texture->name()) + ", 0)",
                     "glFramebufferRenderbuffer(36160, 36096, 36161, " + std::to_string(renderbuffer->name()) + ")",
                     "glFramebufferTexture2D(36160, 36064, 3553, 0, 0)"}));
    // An empty point answers its type only: its name is INVALID_ENUM.
    NativeValue type = context->getFramebufferAttachmentParameter(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE);
    EXPECT_EQ(type.tag, NativeValue::Number);
    EXPECT_EQ(type.payload.number, GL_NONE);
    NativeValue name = context->getFramebufferAttachmentParameter(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME);
    EXPECT_EQ(name.tag, NativeValue::Object);
    EXPECT_EQ(name.payload.object, nullptr);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_ENUM));
}

TEST_F(WebGLCallsTest, ShadersAttachOncePerTypeAndTheGLHearsEveryCall) {
    testsupport::LogCapture log;
    auto program = adopt(context->createProgram());
    auto vertex = adopt(context->createShader(GL_VERTEX_SHADER));
    auto vertex2 = adopt(context->createShader(GL_VERTEX_SHADER));
    auto fragment = adopt(context->createShader(GL_FRAGMENT_SHADER));
    gl->clear();
    context->attachShader(program.get(), vertex.get());
    context->attachShader(program.get(), fragment.get());
    EXPECT_EQ(log.count("ERROR"), 0);
    context->attachShader(program.get(), vertex2.get());
    EXPECT_TRUE(log.contains("ERROR", "attachShader attachShader error"));
    EXPECT_EQ(gl->count("glAttachShader"), 3);
    EXPECT_EQ(program->vertexShader(), vertex.get());

    context->detachShader(program.get(), vertex2.get());
    EXPECT_TRUE(log.contains("ERROR", "detachShader detachShader error"));
    context->detachShader(program.get(), vertex.get());
    EXPECT_EQ(program->vertexShader(), nullptr);
    EXPECT_EQ(gl->count("glDetachShader"), 2);

    // Missing objects are never touched.
    context->attachShader(nullptr, vertex.get());
    context->detachShader(program.get(), nullptr);
    EXPECT_EQ(gl->count("glAttachShader"), 3);
    EXPECT_EQ(gl->count("glDetachShader"), 2);

    // A deleted shader that a program holds lives on (its delete status true) until the
    // program lets it go: the GL detaches it first, then deletes it.
    const std::string fragmentName = std::to_string(fragment->name());
    gl->clear();
    context->deleteShader(fragment.get());
    EXPECT_EQ(gl->count("glDeleteShader"), 0);
    EXPECT_EQ(context->getShaderParameter(fragment.get(), GL_DELETE_STATUS), 1);
    context->detachShader(program.get(), fragment.get());
    EXPECT_EQ(gl->texts({"glDetachShader", "glDeleteShader"}),
              (Texts{"glDetachShader(" + std::to_string(program->name()) + ", " + fragmentName + ")",
                     "glDeleteShader(" + fragmentName + ")"}));
    EXPECT_EQ(fragment->name(), 0u);
    // An unattached shader goes at once; deleting it again changes nothing.
    context->deleteShader(vertex2.get());
    context->deleteShader(vertex2.get());
    EXPECT_EQ(gl->count("glDeleteShader"), 2);
}

TEST_F(WebGLCallsTest, AProgramHoldsItsShadersUntilItGoes) {
    // The script drops its shaders (their script objects are collected) while a program
    // holds them: the program keeps them alive and answers them.
    auto program = adopt(context->createProgram());
    WebGLShader* vertex = context->createShader(GL_VERTEX_SHADER);
    WebGLShader* fragment = context->createShader(GL_FRAGMENT_SHADER);
    context->attachShader(program.get(), vertex);
    context->attachShader(program.get(), fragment);
    context->deleteShader(vertex);
    vertex->releaseRef();
    fragment->releaseRef();
    std::vector<WebGLShader*> shaders;
    ASSERT_TRUE(context->getAttachedShaders(program.get(), shaders));
    ASSERT_EQ(shaders.size(), 2u);
    EXPECT_EQ(shaders[0]->type(), static_cast<GLenum>(GL_VERTEX_SHADER));
    EXPECT_NE(shaders[0]->name(), 0u);
    EXPECT_EQ(shaders[1]->refCount(), 1);

    // Deleting the program (not in use) deletes it, then the shader that was deleted before
    // and the one whose script object is gone.
    const std::string programName = std::to_string(program->name());
    const std::string vertexName = std::to_string(vertex->name());
    const std::string fragmentName = std::to_string(fragment->name());
    gl->clear();
    context->deleteProgram(program.get());
    EXPECT_EQ(gl->texts({"glDeleteProgram", "glDeleteShader"}),
              (Texts{"glDeleteProgram(" + programName + ")", "glDeleteShader(" + vertexName + ")", "glDeleteShader(" + fragmentName + ")"}));
    EXPECT_EQ(program->name(), 0u);
}

}  // namespace
